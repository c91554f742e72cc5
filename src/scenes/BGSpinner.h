#ifndef BGSPINNER_H
#define BGSPINNER_H

#include <GL/gl.h>
#include <QObject>
#include <QSize>
#include <QTimer>

// The turning fan of orange rays behind the menus, the game and the editor.
// One spinner can pass from scene to scene so the rotation never jumps.
class BGSpinner : public QObject
{
    Q_OBJECT
public:
    BGSpinner();

    // The rays blended over whatever the window holds.
    void paint(QSize size);
    // `picture`, covering the viewport texel for pixel, with the rays over
    // it, in one pass: each ray lays the part of the picture it covers
    // already tinted with its colour, as blending would tint it, so the
    // renderer neither fills the window twice nor reads it back. Where two
    // rays overlap along their edges, the later one's tint shows alone.
    void paintOverPicture(QSize size, GLuint picture);
    // The rays over a window of the plain colour `under` (red, green, blue),
    // each ray drawn in the colour that blending it over `under` gives, so
    // the renderer never reads the window back. Where two rays overlap
    // along their edges, the later one's colour shows alone.
    void paintOverColour(QSize size, const GLfloat* under);

    QTimer timer;
    double angle = 0.0;

public slots:
    void start();
    void stop();

protected slots:
    void timeout();

private:
    void setUpRays(QSize size) const;
    // Each ray in its own colour, or in that colour blended over `under`.
    void paintRays(const GLfloat* under = nullptr) const;
};

#endif
