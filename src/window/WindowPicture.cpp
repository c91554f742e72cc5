#include "WindowPicture.h"

#include <algorithm>
#include <cmath>

void WindowPicture::fixDrawingScale(double scale)
{
    drawingScale.fix(scale);
    fitted = false;
}

void WindowPicture::frameTook(double ms)
{
    if (drawingScale.frameTook(ms))
        fitted = false;
}

void WindowPicture::fit(QSize windowPixels, QImage& overlay)
{
    if (fitted && windowPixels == inWindow.windowPixels() && !overlay.isNull())
        return;
    fitted = true;
    const bool resized = windowPixels != inWindow.windowPixels() || overlay.isNull();
    inWindow = PictureFrame(windowPixels);
    if (resized)
        drawingScale.setWindowScale(inWindow.scale());
    if (drawingScale.current() < inWindow.scale()) {
        const QSize canvasSize(int(std::lround(PictureFrame::PictureWidth * drawingScale.current())),
                               int(std::lround(PictureFrame::PictureHeight * drawingScale.current())));
        if (!canvas || canvas->size() != canvasSize)
            canvas.reset(new QGLFramebufferObject(canvasSize, QGLFramebufferObject::CombinedDepthStencil));
        drawing = PictureFrame(canvasSize);
    } else {
        canvas.reset();
        drawing = inWindow;
    }
    reportCanvas();
    if (!resized)
        return;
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

void WindowPicture::reportCanvas()
{
    // Said where the picture goes on a canvas, and where it comes off one.
    const QSize canvasSize = canvas ? canvas->size() : QSize();
    if (canvasSize == reportedCanvas)
        return;
    reportedCanvas = canvasSize;
    const QSize drawn = drawing.pictureRect().size();
    const QSize shown = inWindow.pictureRect().size();
    qDebug("Drawing the picture at %d x %d pixels, shown at %d x %d", drawn.width(), drawn.height(), shown.width(),
           shown.height());
}

void WindowPicture::begin()
{
    if (canvas)
        canvas->bind();
    setViewport();
}

void WindowPicture::setViewport() const
{
    const QRect picture = canvas && canvas->isBound() ? drawing.pictureRect() : inWindow.pictureRect();
    glViewport(picture.x(), picture.y(), picture.width(), picture.height());
}

void WindowPicture::finish()
{
    if (!canvas || !canvas->isBound())
        return;
    canvas->release();
    setViewport();
    paintCanvas();
}

void WindowPicture::paintCanvas() const
{
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT | GL_ENABLE_BIT | GL_TEXTURE_BIT | GL_TRANSFORM_BIT);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, 1, 0, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, canvas->texture());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(0, 0);
    glTexCoord2f(1, 0);
    glVertex2f(1, 0);
    glTexCoord2f(1, 1);
    glVertex2f(1, 1);
    glTexCoord2f(0, 1);
    glVertex2f(0, 1);
    glEnd();
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glPopAttrib();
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
