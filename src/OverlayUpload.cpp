#include "OverlayUpload.h"

#include <QGLWidget>
#include <algorithm>
#include <iterator>

namespace {

// Transparent columns that split a band of the overlay in two: a narrower
// gap is not worth another upload.
const int MinimumColumnGap = 64;

bool isPainted(QRgb pixel)
{
    return pixel != 0;
}

// Whether no pixel of the row was touched since it was cleared: one OR over
// the whole row, which the compiler turns into wide loads.
bool isTransparentRow(const QRgb* row, int columns)
{
    QRgb any = 0;
    for (int x = 0; x < columns; ++x)
        any |= row[x];
    return any == 0;
}

} // namespace

void OverlayUpload::sendAndClear(QImage& overlay)
{
    // Transparent pixels leave the picture as it is, so only the bands of
    // rows that were painted on this frame need sending.
    glRasterPos2f(0, 0);
    for (const QRect& band : paintedBands(overlay)) {
        for (const QRect& part : splitAtEmptyColumns(overlay, band))
            sendPart(overlay, part);
        clearPart(overlay, band);
    }
}

QVector<QRect> OverlayUpload::paintedBands(const QImage& overlay)
{
    QVector<QRect> bands;
    const int columns = overlay.width();
    QRect band;
    for (int y = 0; y < overlay.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(overlay.constScanLine(y));
        if (isTransparentRow(row, columns)) {
            if (!band.isNull())
                bands.append(band);
            band = QRect();
            continue;
        }
        const int first = int(std::find_if(row, row + columns, isPainted) - row);
        const int last = int(std::find_if(std::reverse_iterator<const QRgb*>(row + columns),
                                          std::reverse_iterator<const QRgb*>(row), isPainted).base() - row) - 1;
        band |= QRect(QPoint(first, y), QPoint(last, y));
    }
    if (!band.isNull())
        bands.append(band);
    return bands;
}

QVector<QRect> OverlayUpload::splitAtEmptyColumns(const QImage& overlay, const QRect& band)
{
    // Texts at both ends of the same rows, like the score and the hit count,
    // leave the middle of their band empty.
    QVector<QRgb> columns(band.width(), 0);
    for (int y = band.top(); y <= band.bottom(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(overlay.constScanLine(y)) + band.left();
        for (int x = 0; x < band.width(); ++x)
            columns[x] |= row[x];
    }

    QVector<QRect> parts;
    const auto addPart = [&](int first, int last) {
        parts.append(QRect(QPoint(band.left() + first, band.top()), QPoint(band.left() + last, band.bottom())));
    };
    int first = -1;
    int last = -1;
    for (int x = 0; x < band.width(); ++x) {
        if (!isPainted(columns.at(x)))
            continue;
        if (first < 0)
            first = x;
        else if (x - last > MinimumColumnGap) {
            addPart(first, last);
            first = x;
        }
        last = x;
    }
    if (first >= 0)
        addPart(first, last);
    return parts;
}

void OverlayUpload::sendPart(const QImage& overlay, const QRect& part)
{
    // OpenGL wants the bottom row first; the overlay keeps the top row first.
    partPixels.resize(part.width() * part.height());
    QRgb* target = partPixels.data();
    for (int y = part.bottom(); y >= part.top(); --y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(overlay.constScanLine(y)) + part.left();
        target = std::copy(row, row + part.width(), target);
    }

    // Move the raster position by whole pixels: a position computed through
    // the matrices could land a fraction of a pixel off.
    const int bottomUp = overlay.height() - 1 - part.bottom();
    glBitmap(0, 0, 0, 0, GLfloat(part.left()), GLfloat(bottomUp), nullptr);
    // An ARGB32 pixel is one 32-bit word with alpha in its top byte, on any
    // byte order.
    glDrawPixels(part.width(), part.height(), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, partPixels.constData());
    glBitmap(0, 0, 0, 0, -GLfloat(part.left()), -GLfloat(bottomUp), nullptr);
}

void OverlayUpload::clearPart(QImage& overlay, const QRect& part)
{
    for (int y = part.top(); y <= part.bottom(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(overlay.scanLine(y)) + part.left();
        std::fill(row, row + part.width(), QRgb(0));
    }
}
