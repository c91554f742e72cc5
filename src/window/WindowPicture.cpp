#include "WindowPicture.h"

#include <QGLWidget>

void WindowPicture::fit(QSize windowPixels, QImage& overlay)
{
    if (windowPixels == inWindow.windowPixels() && !overlay.isNull())
        return;
    inWindow = PictureFrame(windowPixels);
    // The scenes paint their texts in the picture's units. Where the
    // picture is at least its own size in pixels, the overlay has a pixel
    // for every pixel of the window under it and the painter scales the
    // texts up to it, so they are drawn sharp at their size. In a window
    // smaller than that, the overlay keeps the picture's size and is
    // shrunk as it is laid.
    const bool pixelForPixel = inWindow.scale() >= 1.0;
    overlay = QImage(pixelForPixel ? inWindow.pictureRect().size() : PictureFrame::pictureSize(),
                     QImage::Format_ARGB32);
    overlay.fill(0);
    overlay.setDevicePixelRatio(pixelForPixel ? inWindow.scale() : 1.0);
}

void WindowPicture::setViewport() const
{
    const QRect picture = inWindow.pictureRect();
    glViewport(picture.x(), picture.y(), picture.width(), picture.height());
}

void WindowPicture::paintBars() const
{
    const QVector<QRect> bars = inWindow.bars();
    if (bars.isEmpty())
        return;
    // The scenes may clear the whole window; the bars are made black again
    // once the picture is drawn, as plain quads in the window's pixels: the
    // software renderer fills a quad faster than it clears with a scissor.
    const QSize window = inWindow.windowPixels();
    glPushAttrib(GL_CURRENT_BIT | GL_ENABLE_BIT | GL_VIEWPORT_BIT | GL_TRANSFORM_BIT);
    glViewport(0, 0, window.width(), window.height());
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, window.width(), 0, window.height(), -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_SCISSOR_TEST);
    glColor3f(0, 0, 0);
    glBegin(GL_QUADS);
    for (const QRect& bar : bars) {
        glVertex2i(bar.left(), bar.top());
        glVertex2i(bar.right() + 1, bar.top());
        glVertex2i(bar.right() + 1, bar.bottom() + 1);
        glVertex2i(bar.left(), bar.bottom() + 1);
    }
    glEnd();
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glPopAttrib();
}
