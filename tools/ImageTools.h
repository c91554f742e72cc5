#pragma once

#include <QImage>
#include <QPainterPath>
#include <vector>

class Prng;

// Softens a premultiplied ARGB picture with three box passes (close to a
// Gaussian of the given radius). Edges are clamped.
void softBlur(QImage &image, int radius);

// Smooth value noise in 0..1 that repeats every width x height pixels, so
// textures made from it tile. Cells may differ in width and height.
class TileableNoise
{
public:
    TileableNoise(int cellsAcross, int cellsDown, Prng &random);
    // x and y in 0..1 across the whole tile.
    double at(double x, double y) const;

private:
    double lattice(int column, int row) const;

    int cellsAcross, cellsDown;
    std::vector<double> values;
};

// A vuvuzela from the side, its mouthpiece at the origin and its bell
// `length` along the x axis: a narrow tube that opens only near its end,
// raised to the power `flare`, with a mouthpiece and a rim round the bell.
struct HornProfile
{
    double length;
    double tubeRadius;
    double bellRadius;
    double flare;
    int steps;              // points along each side of the tube
    double mouthpieceBack;  // how far the mouthpiece reaches behind the origin
    double mouthpieceWidth;
    double mouthpieceLip;   // how far it stands out of the tube
    double mouthpieceCorner;
    double rimWidth;        // half the rim's width along the axis
    double rimLip;          // how far it stands out of the bell

    double radius(double t) const;
    QPainterPath outline() const;
};
