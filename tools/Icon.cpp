#include "ImageTools.h"
#include "Pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTransform>
#include <cmath>

// The icon is drawn on a 256 x 256 canvas and scaled to each size as
// vectors, so the small sizes stay sharp. Everything is big and bold: at
// 48 pixels the horn, its stripes and the sound waves must still read.

namespace {

constexpr double kCanvas = 256;
constexpr double kPi = 3.14159265358979323846;

// The tile: the game's orange under turning rays, as behind every screen.
constexpr double kTileMargin = 10;
constexpr double kTileRadius = 46;
constexpr int kRayCount = 16;
const QColor kOrangeLight(255, 168, 40);
const QColor kOrange(232, 110, 0);
const QColor kOrangeDeep(186, 72, 0);
const QColor kRayLight(255, 200, 60, 90);
const QColor kRayDark(150, 70, 0, 60);

// The horn lies across the tile, mouthpiece bottom left, bell top right.
constexpr double kHornAngle = -40;        // degrees from the x axis
const QPointF kMouthpiece(44, 204);
constexpr double kHornLength = 160;
constexpr double kTubeRadius = 11;
constexpr double kBellRadius = 40;
constexpr double kOutlineWidth = 10;
const QColor kOutline(28, 40, 8);

QPainterPath tilePath()
{
    QPainterPath tile;
    tile.addRoundedRect(QRectF(kTileMargin, kTileMargin, kCanvas - 2 * kTileMargin, kCanvas - 2 * kTileMargin),
                        kTileRadius, kTileRadius);
    return tile;
}

void paintTile(QPainter &painter)
{
    const QPainterPath tile = tilePath();
    const QPointF centre(kCanvas * 0.62, kCanvas * 0.38);   // the rays spring from behind the bell

    QRadialGradient glow(centre, kCanvas * 0.85);
    glow.setColorAt(0.0, kOrangeLight);
    glow.setColorAt(0.5, kOrange);
    glow.setColorAt(1.0, kOrangeDeep);
    painter.fillPath(tile, glow);

    painter.save();
    painter.setClipPath(tile);
    for (int i = 0; i < kRayCount; ++i) {
        const double from = 2 * kPi * i / kRayCount, to = 2 * kPi * (i + 0.5) / kRayCount;
        QPainterPath ray(centre);
        ray.lineTo(centre + kCanvas * QPointF(std::cos(from), std::sin(from)));
        ray.lineTo(centre + kCanvas * QPointF(std::cos(to), std::sin(to)));
        ray.closeSubpath();
        painter.fillPath(ray, i % 2 ? kRayDark : kRayLight);
    }
    painter.restore();

    painter.strokePath(tile, QPen(kOrangeDeep.darker(130), 4));
}

QTransform hornPlacement()
{
    QTransform placement;
    placement.translate(kMouthpiece.x(), kMouthpiece.y());
    placement.rotate(kHornAngle);
    return placement;
}


QPainterPath hornPath()
{
    const HornProfile horn{ kHornLength, kTubeRadius, kBellRadius, 3.5, 48, 14, 20, 4, 6, 9, 3 };
    return hornPlacement().map(horn.outline());
}

void paintHorn(QPainter &painter)
{
    const QPainterPath horn = hornPath();
    painter.strokePath(horn, QPen(kOutline, kOutlineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));

    // Lit from above: light along the upper edge, deep blue below.
    QLinearGradient body(hornPlacement().map(QPointF(0, -kBellRadius)), hornPlacement().map(QPointF(0, kBellRadius)));
    body.setColorAt(0.0, QColor(140, 200, 255));
    body.setColorAt(0.45, QColor(30, 115, 240));
    body.setColorAt(1.0, QColor(10, 55, 150));
    painter.fillPath(horn, body);

    // Two wide white rings, the stadium horn's stripes.
    painter.save();
    painter.setClipPath(horn);
    painter.setTransform(hornPlacement(), true);
    for (double t : {0.42, 0.7})
        painter.fillRect(QRectF(t * kHornLength, -kBellRadius - 5, 13, 2 * kBellRadius + 10), QColor(255, 255, 255, 235));
    painter.restore();
}

// Arcs of sound blaring out of the bell.
void paintSoundWaves(QPainter &painter)
{
    QPainterPath waves;
    for (int i = 0; i < 2; ++i) {
        const double reach = 22 + i * 18, height = kBellRadius * (0.7 + 0.25 * i);
        const QRectF arc(kHornLength + reach - height * 0.35, -height, height * 0.7, 2 * height);
        waves.arcMoveTo(arc, 55);
        waves.arcTo(arc, 55, -110);
    }
    waves = hornPlacement().map(waves);
    painter.strokePath(waves, QPen(kOutline, 16, Qt::SolidLine, Qt::RoundCap));
    painter.strokePath(waves, QPen(QColor(255, 236, 40), 8, Qt::SolidLine, Qt::RoundCap));
}

} // namespace

QImage makeIcon(int size)
{
    QImage icon(size, size, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / kCanvas, size / kCanvas);
    paintTile(painter);
    paintSoundWaves(painter);
    paintHorn(painter);
    painter.end();
    return icon.convertToFormat(QImage::Format_ARGB32);
}
