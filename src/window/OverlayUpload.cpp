#include "OverlayUpload.h"

#include <algorithm>

namespace {

// Whether no pixel of the row was touched since it was cleared: one OR over
// the whole row, which the compiler turns into wide loads.
bool isTransparent(const QRgb* pixels, int count)
{
    QRgb any = 0;
    for (int x = 0; x < count; ++x)
        any |= pixels[x];
    return any == 0;
}

// A whole tile's row: one OR of a fixed length.
bool isTransparentTileRow(const QRgb* pixels)
{
    return isTransparent(pixels, OverlayUpload::TileSize);
}

} // namespace

void OverlayUpload::sendAndClear(QImage& overlay, const QRect& target)
{
    QVector<QRect> runs = paintedRuns(overlay);
    // A window's pixel under a shrunk overlay mixes the texels around it,
    // some of them in tiles not sent this frame: the whole overlay goes.
    if (!runs.isEmpty() && overlay.size() != target.size())
        runs = { overlay.rect() };
    laidRuns = runs;
    laidSize = overlay.size();
    layOver(target, overlay.size(), runs, [&]() {
        send(overlay, runs);
        lay(overlay.size(), runs);
    });
    clear(overlay, runs);
}

void OverlayUpload::layAgain(const QRect& target)
{
    layOver(target, laidSize, laidRuns, [&]() {
        glBindTexture(GL_TEXTURE_2D, texture);
        lay(laidSize, laidRuns);
    });
}

void OverlayUpload::layOver(const QRect& target, QSize size, const QVector<QRect>& runs,
                            const std::function<void()>& layRuns)
{
    // The raster position is where the whole overlay would be drawn from;
    // it is left there as drawing the whole overlay would leave it.
    glRasterPos2f(0, 0);
    if (runs.isEmpty())
        return;
    // Whatever is set here for the overlay is put back afterwards. The
    // overlay covers its target whatever the viewport, as its pixels drawn
    // from the raster position would cover the window.
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT | GL_ENABLE_BIT | GL_TEXTURE_BIT | GL_VIEWPORT_BIT);
    glViewport(target.x(), target.y(), target.width(), target.height());
    prepareTexture(size, size == target.size() ? GL_NEAREST : GL_LINEAR);
    layRuns();
    glPopAttrib();
}

QVector<QRect> OverlayUpload::paintedRuns(const QImage& overlay)
{
    const int width = overlay.width();
    const int height = overlay.height();
    const int across = (width + TileSize - 1) / TileSize;
    QVector<QRect> runs;
    QVector<bool> painted(across);
    for (int top = 0; top < height; top += TileSize) {
        const int bottom = std::min(top + TileSize, height);
        std::fill(painted.begin(), painted.end(), false);
        for (int y = top; y < bottom; ++y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(overlay.constScanLine(y));
            if (isTransparent(row, width))
                continue;
            for (int tile = 0; tile < across; ++tile) {
                const int left = tile * TileSize;
                if (painted[tile])
                    continue;
                painted[tile] = left + TileSize <= width ? !isTransparentTileRow(row + left)
                                                         : !isTransparent(row + left, width - left);
            }
        }
        for (int tile = 0; tile < across;) {
            if (!painted[tile]) {
                ++tile;
                continue;
            }
            const int first = tile;
            while (tile < across && painted[tile])
                ++tile;
            const int left = first * TileSize;
            runs.append(QRect(left, top, std::min(tile * TileSize, width) - left, bottom - top));
        }
    }
    return runs;
}

void OverlayUpload::prepareTexture(QSize size, GLint filter)
{
    if (texture != 0 && textureSize == size && textureFilter == filter)
        return;
    if (texture == 0)
        glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Where texels land one on one on pixels, the nearest is the one
    // filtering would weigh fully.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    textureFilter = filter;
    if (textureSize == size)
        return;
    textureSize = size;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.width(), size.height(), 0, GL_BGRA,
                 GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
}

void OverlayUpload::send(const QImage& overlay, const QVector<QRect>& runs)
{
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The runs are read straight out of the overlay's rows. An ARGB32 pixel
    // is one 32-bit word with alpha in its top byte, on any byte order.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, overlay.bytesPerLine() / int(sizeof(QRgb)));
    for (const QRect& run : runs) {
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, run.x());
        glPixelStorei(GL_UNPACK_SKIP_ROWS, run.y());
        glTexSubImage2D(GL_TEXTURE_2D, 0, run.x(), run.y(), run.width(), run.height(), GL_BGRA,
                        GL_UNSIGNED_INT_8_8_8_8_REV, overlay.constBits());
    }
    glPopClientAttrib();
}

void OverlayUpload::lay(QSize size, const QVector<QRect>& runs)
{
    // Every texel as it is, as the overlay's pixels would be drawn.
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    // Blended in, a transparent pixel leaves the frame as it is: the
    // renderer may as well drop it, and skips blocks of them whole. Nothing
    // after the overlay looks at the depth it would have written.
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0);
    // The unit square covers the target, bottom row first; the texture
    // keeps the overlay's top row first.
    const GLfloat width = GLfloat(size.width());
    const GLfloat height = GLfloat(size.height());
    glBegin(GL_QUADS);
    for (const QRect& run : runs) {
        const GLfloat left = run.left() / width;
        const GLfloat right = (run.right() + 1) / width;
        const GLfloat top = run.top() / height;
        const GLfloat bottom = (run.bottom() + 1) / height;
        glTexCoord2f(left, bottom);
        glVertex2f(left, 1 - bottom);
        glTexCoord2f(right, bottom);
        glVertex2f(right, 1 - bottom);
        glTexCoord2f(right, top);
        glVertex2f(right, 1 - top);
        glTexCoord2f(left, top);
        glVertex2f(left, 1 - top);
    }
    glEnd();
}

void OverlayUpload::clear(QImage& overlay, const QVector<QRect>& runs)
{
    for (const QRect& run : runs) {
        for (int y = run.top(); y <= run.bottom(); ++y) {
            QRgb* row = reinterpret_cast<QRgb*>(overlay.scanLine(y)) + run.left();
            std::fill(row, row + run.width(), QRgb(0));
        }
    }
}
