#ifndef PICTUREFRAME_H
#define PICTUREFRAME_H

#include <QRect>
#include <QSize>
#include <QVector>

// Where the game's picture lies in the window. Every screen lays itself out
// in a picture of 1024 × 640 units; the window shows that picture as large
// as it fits, centred and in its own shape, and leaves black bars along
// the two sides it does not reach. At 1024 × 640 pixels a unit is a pixel
// and there are no bars.
//
// Rectangles here are in OpenGL's window coordinates, rows counted from the
// bottom, as glViewport and glScissor take them.
class PictureFrame
{
public:
    static constexpr int PictureWidth = 1024;
    static constexpr int PictureHeight = 640;
    // The picture's size in units, the size every scene paints.
    static QSize pictureSize() { return QSize(PictureWidth, PictureHeight); }

    // A frame for a window of `windowPixels` device pixels.
    explicit PictureFrame(QSize windowPixels = pictureSize());

    QSize windowPixels() const { return window; }
    // The window's pixels the picture covers.
    QRect pictureRect() const { return picture; }
    // Pixels per unit of the picture.
    double scale() const { return pixelsPerUnit; }
    // Whether a unit of the picture is one pixel of the window.
    bool isOneToOne() const { return picture.size() == pictureSize(); }
    // The window's pixels outside the picture: none, or one bar on either
    // side of it.
    QVector<QRect> bars() const;
    // The pixels `size` units of the picture take in the window, to the
    // nearest pixel each way.
    QSize pixelSizeOf(QSize size) const;
    // The window's pixels that `area`, in units of the picture counted
    // from its bottom left corner, touches: every pixel that any part of
    // the area falls on.
    QRect pixelsTouchedBy(const QRect& area) const;

private:
    QSize window;
    QRect picture;
    double pixelsPerUnit;
};

#endif
