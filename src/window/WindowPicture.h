#ifndef WINDOWPICTURE_H
#define WINDOWPICTURE_H

#include "PictureFrame.h"

#include <QImage>

// How the scenes' picture reaches the window: where it lies there, an
// overlay of the same resolution for its texts, and the black bars beside
// it. The scenes draw straight into the window, at its own resolution.
class WindowPicture
{
public:
    // Follows the window's size in device pixels: the frame, and an overlay
    // to match.
    void fit(QSize windowPixels, QImage& overlay);
    // The picture's place in the window.
    const PictureFrame& frame() const { return inWindow; }
    // Points OpenGL's viewport at the picture's place in the window.
    void setViewport() const;
    // Black over the window where the picture is not.
    void paintBars() const;

private:
    PictureFrame inWindow;
};

#endif
