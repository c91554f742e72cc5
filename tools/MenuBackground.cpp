/*
 * Paints the menu's backdrop from back to front: sky, two floodlights, confetti, then two rows of
 * supporters. Sky and lights go straight onto the picture, while the confetti and each crowd row
 * are drawn on a transparent layer of their own, blurred, and then laid over it. One generator is
 * handed by reference through the confetti and the crowd, so an extra, missing or reordered draw
 * changes everything random that follows it.
 */
#include "ImageTools.h"
#include "Pictures.h"
#include "Prng.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 640;
constexpr double kPi = 3.14159265358979323846;

// Light and warm, so that the orange rays turning over it stay gentle and
// the dark red menu texts read well.
const QColor kSkyTop(255, 249, 228);
const QColor kSkyMiddle(255, 231, 176);
const QColor kSkyBottom(255, 200, 126);

// --- Sky and floodlights ----------------------------------------------------

void paintSky(QPainter &painter)
{
    QLinearGradient sky(0, 0, 0, kHeight);
    sky.setColorAt(0.0, kSkyTop);
    sky.setColorAt(0.55, kSkyMiddle);
    sky.setColorAt(1.0, kSkyBottom);
    painter.fillRect(0, 0, kWidth, kHeight, sky);

    // A bright haze behind the logo and the menu.
    QRadialGradient haze(kWidth / 2.0, kHeight * 0.5, kWidth * 0.5);
    // The haze has a radius of 512, half the width, so it has faded to nothing by the left and
    // right edges.
    haze.setColorAt(0.0, QColor(255, 255, 245, 120));
    haze.setColorAt(1.0, QColor(255, 255, 245, 0));
    painter.fillRect(0, 0, kWidth, kHeight, haze);
}

constexpr int kLampColumns = 4;
constexpr int kLampRows = 2;
constexpr double kLampSpacing = 22;
const QColor kMastColour(150, 104, 52, 70);

void paintFloodlight(QPainter &painter, QPointF centre)
{
    // The gradient reaches zero alpha at its radius of 190, which is also half the filled square's
    // side, so the square's edges don't show. All three numbers must change together.
    QRadialGradient halo(centre, 190);
    halo.setColorAt(0.0, QColor(255, 255, 238, 230));
    halo.setColorAt(0.35, QColor(255, 250, 215, 110));
    halo.setColorAt(1.0, QColor(255, 245, 200, 0));
    painter.fillRect(QRectF(centre.x() - 190, centre.y() - 190, 380, 380), halo);

    const QSizeF panel(kLampColumns * kLampSpacing + 10, kLampRows * kLampSpacing + 10);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kMastColour);
    // The mast runs down behind the stands.
    QPolygonF mast;
    mast << QPointF(centre.x() - 3, centre.y()) << QPointF(centre.x() + 3, centre.y())
         << QPointF(centre.x() + 6, kHeight) << QPointF(centre.x() - 6, kHeight);
    painter.drawPolygon(mast);
    painter.drawRoundedRect(QRectF(centre - QPointF(panel.width() / 2, panel.height() / 2), panel), 5, 5);

    painter.setBrush(QColor(255, 255, 250));
    for (int row = 0; row < kLampRows; ++row)
        for (int column = 0; column < kLampColumns; ++column) {
            // Offsets are taken from the middle of the grid: four columns land at -33, -11, 11 and
            // 33 pixels, two rows at -11 and 11.
            const QPointF lamp(centre.x() + (column - (kLampColumns - 1) / 2.0) * kLampSpacing,
                               centre.y() + (row - (kLampRows - 1) / 2.0) * kLampSpacing);
            painter.drawEllipse(lamp, 7.5, 7.5);
        }
}

// --- Confetti ---------------------------------------------------------------

constexpr int kConfettiCount = 150;
const std::array<QColor, 5> kConfettiColours = {
    QColor(60, 190, 70), QColor(60, 110, 230), QColor(230, 60, 60), QColor(250, 210, 30),
    QColor(235, 90, 190)};

// Confetti keeps away from the middle column, where the texts are.
double confettiDensity(double x)
{
    const double distance = std::abs(x - kWidth / 2.0);
    const double t = std::clamp((distance - 170) / 220, 0.0, 1.0);
    // A smoothstep from 0.15 to 1: up to 170 pixels from the centre it gives 0.15, at 280 t is 0.5
    // and it gives 0.575, from 390 on it gives 1. The result scales a piece's opacity, not the
    // number of pieces.
    return 0.15 + 0.85 * t * t * (3 - 2 * t);
}

void paintConfettiPiece(QPainter &painter, Prng &random)
{
    const QPointF at(random.range(0, kWidth), random.range(0, kHeight * 0.8));
    QColor colour = kConfettiColours[std::size_t(random.next() % kConfettiColours.size())];
    colour.setAlphaF(random.range(0.35, 0.6) * confettiDensity(at.x()));
    // Without the save and restore, each piece would be moved and turned relative to the one
    // before.
    painter.save();
    painter.translate(at);
    painter.rotate(random.range(0, 180));
    painter.setBrush(colour);
    const double size = random.range(5, 11);
    if (random.uniform() < 0.3)
        painter.drawEllipse(QPointF(0, 0), size / 2.5, size / 2.5);
    else
        painter.drawRect(QRectF(-size / 2, -size / 4, size, size / 2));
    painter.restore();
}

QImage confettiLayer(Prng &random)
{
    QImage layer(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it must be cleared before anything is blended into
    // it.
    layer.fill(Qt::transparent);
    QPainter painter(&layer);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < kConfettiCount; ++i)
        paintConfettiPiece(painter, random);
    // Painting has to be finished before softBlur works on the pixels.
    painter.end();
    softBlur(layer, 1);
    return layer;
}

// --- Crowd ------------------------------------------------------------------

struct CrowdRow
{
    double shoulderLine;   // y of the shoulders
    double headRadius;
    double spacing;
    QColor colour;
    // Applied to the finished layer, not to each figure.
    double opacity;
    int blur;
};

// The back row sits higher and is smaller, denser, fainter and more blurred than the front one,
// which gives depth.
const CrowdRow kBackRow{575, 13, 31, QColor(196, 112, 40), 0.30, 2};
const CrowdRow kFrontRow{612, 19, 46, QColor(150, 70, 22), 0.36, 1};

void paintRaisedHorn(QPainter &painter, QPointF hand, double length, double angle)
{
    // Angles are in radians, anticlockwise from the right; the sine is negated because y grows
    // downwards, so kPi / 2 points straight up.
    const QPointF direction(std::cos(angle), -std::sin(angle));
    const QPointF across(-direction.y(), direction.x());
    const QPointF bell = hand + direction * length;
    QPolygonF horn;
    const QPointF flare = hand + direction * (length * 0.75);
    // The outline runs up one side and back down the other. The tube barely widens over its first
    // three quarters, then opens to the bell: a length of 80 gives a bell about 26 across.
    horn << hand + across * 1.5 << flare + across * 2.5 << bell + across * (length * 0.16)
         << bell - across * (length * 0.16) << flare - across * 2.5 << hand - across * 1.5;
    painter.drawPolygon(horn);
}

void paintSupporter(QPainter &painter, const CrowdRow &row, double x, Prng &random)
{
    const double r = row.headRadius * random.range(0.88, 1.12);
    const double lift = random.range(-4, 4);
    const QPointF head(x, row.shoulderLine - r * 1.25 + lift);
    painter.drawEllipse(head, r, r * 1.08);
    painter.drawRoundedRect(QRectF(x - r * 1.7, row.shoulderLine + lift - r * 0.1, r * 3.4, r * 4),
                            r * 0.9, r * 0.9);

    // One draw settles the whole pose: below 0.5 no gesture, up to 0.8 a raised arm, above that a
    // horn as well, about one supporter in five.
    const double gesture = random.uniform();
    if (gesture < 0.5)
        return;
    // Some wave an arm, and some of those blow a horn to the sky.
    const double side = random.uniform() < 0.5 ? -1 : 1;
    const QPointF shoulder(x + side * r * 1.3, row.shoulderLine + lift + r * 0.3);
    const QPointF hand = shoulder + QPointF(side * r * random.range(0.2, 0.9), -r * random.range(2.2, 2.9));
    QPainterPath arm(shoulder);
    arm.lineTo(hand);
    // strokePath takes its own pen, so the painter keeps having none and the shapes filled
    // afterwards get no outline.
    painter.strokePath(arm, QPen(row.colour, r * 0.55, Qt::SolidLine, Qt::RoundCap));
    painter.drawEllipse(hand, r * 0.33, r * 0.33);
    // The horn starts near the mouth, not at the hand, and leans 20 to 43 degrees from upright
    // towards the raised arm's side.
    if (gesture > 0.8)
        paintRaisedHorn(painter, head + QPointF(side * r * 0.3, r * 0.2), r * 4.2,
                        kPi / 2 - side * random.range(0.35, 0.75));
}

QImage crowdLayer(const CrowdRow &row, Prng &random)
{
    QImage layer(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    QPainter painter(&layer);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // paintSupporter and paintRaisedHorn rely on this brush and the absent pen.
    painter.setBrush(row.colour);
    // Starting left of the picture and running one spacing past the right leaves no gap at either
    // edge.
    for (double x = random.range(-row.spacing, 0); x < kWidth + row.spacing; x += row.spacing)
        paintSupporter(painter, row, x + random.range(-0.2, 0.2) * row.spacing, random);
    painter.end();
    softBlur(layer, row.blur);
    return layer;
}

void paintCrowd(QPainter &painter, Prng &random)
{
    // Each row is drawn solid and then laid down translucent as a whole, so
    // that overlapping supporters make one even silhouette.
    for (const CrowdRow &row : {kBackRow, kFrontRow}) {
        painter.setOpacity(row.opacity);
        painter.drawImage(0, 0, crowdLayer(row, random));
    }
    painter.setOpacity(1.0);
}

} // namespace

QImage makeMenuBackground()
{
    Prng random(0x3E2B6ull);
    // Needs no clearing, because paintSky covers every pixel with opaque colour and runs first.
    QImage background(kWidth, kHeight, QImage::Format_RGB32);
    QPainter painter(&background);
    painter.setRenderHint(QPainter::Antialiasing);
    paintSky(painter);
    paintFloodlight(painter, QPointF(120, 70));
    paintFloodlight(painter, QPointF(kWidth - 120, 70));
    painter.drawImage(0, 0, confettiLayer(random));
    paintCrowd(painter, random);
    painter.end();
    return background;
}
