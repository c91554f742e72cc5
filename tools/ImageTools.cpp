/*
 * Supplies the picture makers with a soft blur, noise that tiles and the outline of a horn. The
 * blur runs box averages over rows and then columns, several times over, through one shared line
 * routine. The noise fills a grid with random values once and afterwards only blends between them,
 * so equal coordinates give equal results. The horn is built from its measurements along the x
 * axis, and callers place it with their own transform.
 */
#include "ImageTools.h"

#include "Prng.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr int kBoxPasses = 3;
constexpr int kComponents = 4;

using Pixel = std::array<int, kComponents>;

Pixel unpack(QRgb value)
{
    return {qAlpha(value), qRed(value), qGreen(value), qBlue(value)};
}

QRgb pack(const Pixel &p)
{
    return qRgba(p[1], p[2], p[3], p[0]);
}

// One running-sum box pass along a line of pixels.
void boxLine(std::vector<QRgb> &line, int radius)
{
    const int length = int(line.size());
    const int window = 2 * radius + 1;
    // The window still needs original values behind it after those pixels have been overwritten,
    // hence the copy.
    std::vector<QRgb> source = line;
    auto sampleAt = [&](int i) { return unpack(source[std::size_t(std::clamp(i, 0, length - 1))]); };
    Pixel sum{};
    for (int i = -radius; i <= radius; ++i) {
        const Pixel p = sampleAt(i);
        for (int c = 0; c < kComponents; ++c)
            sum[c] += p[c];
    }
    for (int i = 0; i < length; ++i) {
        Pixel average;
        // Adding half the window rounds to the nearest value: with a window of 3, a sum of 5 gives
        // 2 and a sum of 4 gives 1.
        for (int c = 0; c < kComponents; ++c)
            average[c] = (sum[c] + window / 2) / window;
        line[std::size_t(i)] = pack(average);
        // Sliding the window swaps one pixel for another, so the cost per pixel does not grow with
        // the radius.
        const Pixel leaving = sampleAt(i - radius), entering = sampleAt(i + radius + 1);
        for (int c = 0; c < kComponents; ++c)
            sum[c] += entering[c] - leaving[c];
    }
}

// The cast needs 32-bit pixels, which softBlur() ensures by converting first.
void blurRows(QImage &image, int radius)
{
    std::vector<QRgb> line(std::size_t(image.width()));
    for (int y = 0; y < image.height(); ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        std::copy(row, row + image.width(), line.begin());
        boxLine(line, radius);
        std::copy(line.begin(), line.end(), row);
    }
}

void blurColumns(QImage &image, int radius)
{
    std::vector<QRgb> line(std::size_t(image.height()));
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y)
            line[std::size_t(y)] = image.pixel(x, y);
        boxLine(line, radius);
        for (int y = 0; y < image.height(); ++y)
            reinterpret_cast<QRgb *>(image.scanLine(y))[x] = line[std::size_t(y)];
    }
}

// Eases 0..1 with a flat slope at both ends, so cells of noise meet without creases; 0.25 becomes
// about 0.16.
double smoothStep(double t)
{
    return t * t * (3 - 2 * t);
}

} // namespace

void softBlur(QImage &image, int radius)
{
    // Premultiplied colours are weighted by their alpha, so transparent pixels do not tint the
    // edges as they are averaged.
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The spreads of repeated passes add up as squares, so each takes the radius over the root of
    // their number: 3 gives 1.73, rounded to 2. Even a radius of 0 blurs by one pixel.
    const int boxRadius = std::max(1, int(std::lround(radius / std::sqrt(double(kBoxPasses)))));
    for (int pass = 0; pass < kBoxPasses; ++pass) {
        blurRows(image, boxRadius);
        blurColumns(image, boxRadius);
    }
}

TileableNoise::TileableNoise(int cellsAcross, int cellsDown, Prng &random)
    : cellsAcross(cellsAcross), cellsDown(cellsDown), values(std::size_t(cellsAcross * cellsDown))
{
    for (double &value : values)
        value = random.uniform();
}

double TileableNoise::lattice(int column, int row) const
{
    // The remainder of a negative number is negative in C++, so the size is added and wrapped
    // again. Of 8 columns, -1 reads column 7 and 8 reads column 0, which is what makes the tile
    // repeat.
    const int wrappedColumn = ((column % cellsAcross) + cellsAcross) % cellsAcross;
    const int wrappedRow = ((row % cellsDown) + cellsDown) % cellsDown;
    return values[std::size_t(wrappedRow * cellsAcross + wrappedColumn)];
}

double TileableNoise::at(double x, double y) const
{
    // With 8 cells, x = 0.3 falls at 2.4: column 2, and a fraction of 0.4 that is eased to 0.352.
    const double u = x * cellsAcross, v = y * cellsDown;
    const int column = int(std::floor(u)), row = int(std::floor(v));
    const double fx = smoothStep(u - column), fy = smoothStep(v - row);
    const double top = lattice(column, row) * (1 - fx) + lattice(column + 1, row) * fx;
    const double bottom = lattice(column, row + 1) * (1 - fx) + lattice(column + 1, row + 1) * fx;
    return top * (1 - fy) + bottom * fy;
}

double HornProfile::radius(double t) const
{
    // For t in 0..1. A tube of 5, a bell of 22 and a flare of 4 give only about 6.1 halfway along.
    return tubeRadius + (bellRadius - tubeRadius) * std::pow(t, flare);
}

QPainterPath HornProfile::outline() const
{
    QPolygonF side;
    // Out along the upper side and back along the lower, so the polygon never crosses itself.
    // steps must be at least 1.
    for (int i = 0; i <= steps; ++i) {
        const double t = double(i) / steps;
        side << QPointF(t * length, -radius(t));
    }
    for (int i = steps; i >= 0; --i) {
        const double t = double(i) / steps;
        side << QPointF(t * length, radius(t));
    }
    QPainterPath horn;
    horn.addPolygon(side);
    horn.closeSubpath();
    horn.addRoundedRect(QRectF(-mouthpieceBack, -tubeRadius - mouthpieceLip, mouthpieceWidth,
                               2 * tubeRadius + 2 * mouthpieceLip),
                        mouthpieceCorner, mouthpieceCorner);
    horn.addEllipse(QPointF(length, 0), rimWidth, bellRadius + rimLip);
    // The mouthpiece and rim overlap the tube; the default odd-even rule would leave holes there.
    horn.setFillRule(Qt::WindingFill);
    return horn;
}
