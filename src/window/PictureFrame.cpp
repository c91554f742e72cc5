/*
 * Fits the picture into the window once, in the constructor; the other methods only read the
 * result, so a window of another size takes a new frame.
 */
#include "PictureFrame.h"

#include <algorithm>
#include <cmath>

PictureFrame::PictureFrame(QSize windowPixels)
    : window(windowPixels.expandedTo(QSize(1, 1)))
{
    // The tighter side decides: a 1280 × 1024 window gives min(1.25, 1.6) = 1.25, a picture of
    // 1280 × 800 with 112 rows below and above.
    pixelsPerUnit = std::min(double(window.width()) / PictureWidth, double(window.height()) / PictureHeight);
    // The side the picture fills is the window's exactly; the other is
    // rounded to the nearest pixel, which always fits.
    const int width = std::max(1, std::min(window.width(), int(std::lround(PictureWidth * pixelsPerUnit))));
    const int height = std::max(1, std::min(window.height(), int(std::lround(PictureHeight * pixelsPerUnit))));
    picture = QRect((window.width() - width) / 2, (window.height() - height) / 2, width, height);
}

QVector<QRect> PictureFrame::bars() const
{
    QVector<QRect> found;
    const auto add = [&](const QRect& bar) {
        // An odd pixel left over goes to the second bar, so with a single one the first bar is
        // empty and dropped.
        if (!bar.isEmpty())
            found.append(bar);
    };
    if (picture.width() < window.width()) {
        add(QRect(0, 0, picture.left(), window.height()));
        add(QRect(picture.right() + 1, 0, window.width() - picture.right() - 1, window.height()));
    } else {
        add(QRect(0, 0, window.width(), picture.top()));
        add(QRect(0, picture.bottom() + 1, window.width(), window.height() - picture.bottom() - 1));
    }
    return found;
}

QSize PictureFrame::pixelSizeOf(QSize size) const
{
    // Uses the picture's rounded sides, not pixelsPerUnit, so the full 1024 × 640 units give
    // exactly the picture's pixels.
    return QSize(int(std::lround(double(size.width()) * picture.width() / PictureWidth)),
                 int(std::lround(double(size.height()) * picture.height() / PictureHeight)));
}

QRect PictureFrame::pixelsTouchedBy(const QRect& area) const
{
    // Each way a unit is exactly as many pixels as the viewport makes it.
    const double across = double(picture.width()) / PictureWidth;
    const double up = double(picture.height()) / PictureHeight;
    // Low edges round down and high edges up: at 1.25 pixels per unit, x 1 and width 1 span 1.25
    // to 2.5, so pixels 1 and 2.
    const int left = int(std::floor(area.x() * across));
    const int right = int(std::ceil((area.x() + area.width()) * across));
    const int bottom = int(std::floor(area.y() * up));
    const int top = int(std::ceil((area.y() + area.height()) * up));
    return QRect(picture.x() + left, picture.y() + bottom, right - left, top - bottom);
}
