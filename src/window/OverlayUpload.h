#ifndef OVERLAYUPLOAD_H
#define OVERLAYUPLOAD_H

#include <QGLWidget>
#include <QImage>
#include <QRect>
#include <QVector>
#include <functional>

// Lays the text overlay over the frame and leaves it transparent for the
// next one. Most of the overlay stays transparent, and a transparent pixel
// leaves the picture as it is, so only the tiles painted on in this frame
// are sent to OpenGL, laid over the frame and cleared. That holds where
// the overlay covers the window pixel for pixel; an overlay shrunk to a
// smaller window is sent and laid whole, each pixel of the window drawn
// from the texels around it. The texture keeps what was sent: a frame whose
// overlay would be painted just the same lays it again, sending nothing.
class OverlayUpload
{
public:
    // The size of the square tiles the overlay is looked at in.
    static constexpr int TileSize = 32;

    // Lays the painted tiles of `overlay` over the window's pixels in
    // `target` (in OpenGL's window coordinates), which the current
    // blending, depth test and projection of the unit square apply to,
    // then clears them. Needs the window's context.
    void sendAndClear(QImage& overlay, const QRect& target);
    // Lays what the last sendAndClear laid again, over `target` as it is
    // now: for a frame whose overlay would be painted just the same.
    void layAgain(const QRect& target);
    // The painted tiles of `overlay` in rows of tiles, neighbours joined,
    // clipped to the overlay: in the overlay's coordinates, top row first.
    static QVector<QRect> paintedRuns(const QImage& overlay);

private:
    // Lays `runs` of an overlay of `size` over `target` with `layRuns`,
    // setting up what that takes and putting it back afterwards.
    void layOver(const QRect& target, QSize size, const QVector<QRect>& runs,
                 const std::function<void()>& layRuns);
    void prepareTexture(QSize size, GLint filter);
    void send(const QImage& overlay, const QVector<QRect>& runs);
    static void lay(QSize size, const QVector<QRect>& runs);
    static void clear(QImage& overlay, const QVector<QRect>& runs);

    // A texture the size of the overlay, top row first, of the window's
    // context, so it lasts as long as the window.
    GLuint texture = 0;
    QSize textureSize;
    GLint textureFilter = 0;
    // What the texture holds: the runs last sent, of an overlay of this size.
    QVector<QRect> laidRuns;
    QSize laidSize;
};

#endif
