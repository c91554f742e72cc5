#include "ImageTools.h"
#include "Pictures.h"
#include "Prng.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <array>
#include <cmath>

namespace {

// --- Grass ------------------------------------------------------------------

constexpr int kGrassSize = 256;
constexpr int kBladeCount = 1700;

// The floor stretches a tile four times wider than deep and the camera looks
// down at it at a slant, so on screen the picture is pulled sideways and
// squashed in depth. Patches and blades are therefore drawn narrow and tall
// here, to look round and upright on the field.
struct NoiseOctave
{
    int cellsAcross, cellsDown;
    double weight;
};
constexpr std::array<NoiseOctave, 4> kGroundOctaves = {{
    {8, 2, 0.45}, {16, 4, 0.28}, {32, 8, 0.17}, {64, 16, 0.10},
}};

const QColor kDarkGround(46, 98, 30);
const QColor kLightGround(118, 170, 62);
constexpr int kGrainAmplitude = 5;

QColor mix(const QColor &from, const QColor &to, double amount)
{
    const double t = std::clamp(amount, 0.0, 1.0);
    return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * t,
                            from.greenF() + (to.greenF() - from.greenF()) * t,
                            from.blueF() + (to.blueF() - from.blueF()) * t,
                            from.alphaF() + (to.alphaF() - from.alphaF()) * t);
}

int clampByte(int value)
{
    return std::clamp(value, 0, 255);
}

void paintMottledGround(QImage &grass, Prng &random)
{
    std::vector<TileableNoise> octaves;
    for (const NoiseOctave &octave : kGroundOctaves)
        octaves.emplace_back(octave.cellsAcross, octave.cellsDown, random);

    for (int y = 0; y < kGrassSize; ++y) {
        for (int x = 0; x < kGrassSize; ++x) {
            const double u = double(x) / kGrassSize, v = double(y) / kGrassSize;
            double value = 0;
            for (std::size_t i = 0; i < octaves.size(); ++i)
                value += kGroundOctaves[i].weight * octaves[i].at(u, v);
            // Stretch the noise, which gathers around the middle, to full contrast.
            const QColor ground = mix(kDarkGround, kLightGround, (value - 0.5) * 2.2 + 0.5);
            const int grain = int(random.range(-kGrainAmplitude, kGrainAmplitude + 1));
            grass.setPixel(x, y, qRgb(clampByte(ground.red() + grain), clampByte(ground.green() + grain),
                                      clampByte(ground.blue() + grain / 2)));
        }
    }
}

// A tapering blade from its root up to its tip, bending sideways.
QPainterPath bladePath(QPointF root, double height, double lean, double width)
{
    const QPointF tip(root.x() + lean, root.y() - height);
    const QPointF bend(root.x() + lean * 0.2, root.y() - height * 0.6);
    QPainterPath path(QPointF(root.x() - width / 2, root.y()));
    path.quadTo(bend - QPointF(width / 3, 0), tip);
    path.quadTo(bend + QPointF(width / 3, 0), QPointF(root.x() + width / 2, root.y()));
    path.closeSubpath();
    return path;
}

QColor bladeColour(Prng &random)
{
    // Most blades catch the light a little; some stand in the shade.
    static const QColor shade(34, 82, 22), mid(84, 140, 44), lit(150, 196, 80);
    const double light = random.uniform();
    QColor colour = light < 0.35 ? mix(shade, mid, light / 0.35) : mix(mid, lit, (light - 0.35) / 0.65);
    colour.setAlphaF(random.range(0.45, 0.85));
    return colour;
}

void paintBlades(QImage &grass, Prng &random)
{
    QPainter painter(&grass);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < kBladeCount; ++i) {
        const QPointF root(random.range(0, kGrassSize), random.range(0, kGrassSize));
        const QPainterPath blade =
            bladePath(root, random.range(10, 28), random.range(-2.5, 2.5), random.range(1.1, 2.1));
        painter.setBrush(bladeColour(random));
        // Draw every blade again one tile over in each direction, so the blades
        // that cross an edge come back in on the other side and the tile repeats.
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                painter.drawPath(blade.translated(dx * kGrassSize, dy * kGrassSize));
    }
}

// --- Shadow -----------------------------------------------------------------

constexpr int kShadowSize = 128;
constexpr double kShadowCentreAlpha = 0.65;

} // namespace

QImage makeGrass()
{
    Prng random(0x6A55ull);
    QImage grass(kGrassSize, kGrassSize, QImage::Format_RGB32);
    paintMottledGround(grass, random);
    paintBlades(grass, random);
    return grass;
}

QImage makeShadow()
{
    QImage shadow(kShadowSize, kShadowSize, QImage::Format_ARGB32);
    const double centre = (kShadowSize - 1) / 2.0, radius = kShadowSize / 2.0;
    for (int y = 0; y < kShadowSize; ++y) {
        for (int x = 0; x < kShadowSize; ++x) {
            const double r = std::hypot(x - centre, y - centre) / radius;
            // (1 - r^2)^2 falls smoothly and reaches zero, with a flat slope, at the rim.
            const double falloff = r < 1 ? (1 - r * r) * (1 - r * r) : 0.0;
            shadow.setPixel(x, y, qRgba(0, 0, 0, int(std::lround(255 * kShadowCentreAlpha * falloff))));
        }
    }
    return shadow;
}
