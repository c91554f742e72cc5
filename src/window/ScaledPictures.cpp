#include "ScaledPictures.h"

ScaledPictures::ScaledPictures(QGLWidget& window)
    : window(window)
{
}

void ScaledPictures::add(GLuint texture, const QImage& picture)
{
    copies.insert(texture, Copy{ picture, picture.size(), texture });
}

GLuint ScaledPictures::scaledTo(GLuint texture, QSize size)
{
    const auto found = copies.find(texture);
    if (found == copies.end())
        return texture;
    Copy& copy = found.value();
    if (copy.size == size)
        return copy.texture;
    if (copy.texture != texture)
        window.deleteTexture(copy.texture);
    copy.size = size;
    if (size == copy.picture.size()) {
        copy.texture = texture;
        return texture;
    }
    // Scaled smoothly once, as filtering would scale it in every frame;
    // laid with the nearest texel, as a picture of the window's size is.
    const QImage scaled = copy.picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    copy.texture = window.bindTexture(scaled, GL_TEXTURE_2D, GL_RGBA, QGLContext::InvertedYBindOption);
    return copy.texture;
}
