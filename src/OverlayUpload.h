#ifndef OVERLAYUPLOAD_H
#define OVERLAYUPLOAD_H

#include <QImage>
#include <QRect>
#include <QVector>

// Lays the text overlay over the frame and leaves it transparent for the
// next one. Most of the overlay stays transparent, and a transparent pixel
// leaves the picture as it is, so only the parts painted on in this frame
// are converted and sent to OpenGL, and only those are cleared.
class OverlayUpload
{
public:
    // Draws the painted parts of `overlay` at their places in the window,
    // which the current raster position and blending apply to, then clears
    // them.
    void sendAndClear(QImage& overlay);

private:
    static QVector<QRect> paintedBands(const QImage& overlay);
    static QVector<QRect> splitAtEmptyColumns(const QImage& overlay, const QRect& band);
    void sendPart(const QImage& overlay, const QRect& part);
    static void clearPart(QImage& overlay, const QRect& part);

    // The rows of the part being sent, bottom row first.
    QVector<QRgb> partPixels;
};

#endif
