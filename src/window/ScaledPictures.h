#ifndef SCALEDPICTURES_H
#define SCALEDPICTURES_H

#include <QGLWidget>
#include <QHash>
#include <QImage>
#include <QSize>

// The pictures the menus lay into the window, each also as a copy scaled
// to the size the window shows it at. Laid from such a copy, every texel
// lands on one pixel again: the renderer takes the nearest texel instead
// of filtering four for every pixel of the window, the dearest thing it
// does. A copy is made the first time a size is asked for, and replaced
// when the window's size changes.
class ScaledPictures
{
public:
    explicit ScaledPictures(QGLWidget& window);

    // `texture` was made from `picture`.
    void add(GLuint texture, const QImage& picture);
    // A texture of the picture `texture` was made from, scaled to `size`;
    // `texture` itself where it has that size or was not added. Needs the
    // window's context.
    GLuint scaledTo(GLuint texture, QSize size);

private:
    struct Copy
    {
        QImage picture;
        QSize size;
        GLuint texture = 0;
    };

    QGLWidget& window;
    QHash<GLuint, Copy> copies;
};

#endif
