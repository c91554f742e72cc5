#ifndef WINDOWPICTURE_H
#define WINDOWPICTURE_H

#include "DrawingScale.h"
#include "PictureFrame.h"

#include <QGLFramebufferObject>
#include <QImage>
#include <memory>

// How the scenes' picture reaches the window. The scenes draw it either
// straight into the window, in the picture's place there, or, where the
// window shows it larger than the machine can draw it in time (see
// DrawingScale), into a canvas of its own that is then scaled up into that
// place. The text overlay is sized to the picture in the window either
// way, so texts are drawn at the window's resolution.
class WindowPicture
{
public:
    // Follows the window's size in device pixels: the frames, the canvas
    // and an overlay to match. Needs the window's context where a canvas
    // is made.
    void fit(QSize windowPixels, QImage& overlay);
    // The picture's place in the window.
    const PictureFrame& shown() const { return inWindow; }
    // Where the scenes draw: the picture's place in the window, or the
    // whole canvas.
    const PictureFrame& drawn() const { return drawing; }
    // Keeps the scenes drawing at `scale` pixels per unit, or at most the
    // window's, whatever the frames take; 0 lets the frames decide again.
    void fixDrawingScale(double scale);
    // A frame took `ms` from the start of its drawing until it was shown.
    void frameTook(double ms);

    // Starts a frame: the scenes draw from here on.
    void begin();
    // Points OpenGL's viewport at where the scenes draw.
    void setViewport() const;
    // The scenes' drawing is done: a canvas is laid into the window, and
    // the viewport points at the picture's place there.
    void finish();
    // Black over the window where the picture is not.
    void paintBars() const;

private:
    void paintCanvas() const;
    void reportCanvas();

    PictureFrame inWindow;
    PictureFrame drawing;
    DrawingScale drawingScale;
    bool fitted = false;
    std::unique_ptr<QGLFramebufferObject> canvas;
    QSize reportedCanvas;
};

#endif
