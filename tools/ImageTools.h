#pragma once

#include <QImage>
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
