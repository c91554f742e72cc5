#ifndef OVERLAYMETRICS_H
#define OVERLAYMETRICS_H

#include <QFont>
#include <QFontMetrics>
#include <QImage>

// A font's metrics as on the window's overlay, an image, where every
// screen writes its texts: the screens lay their texts out by these.
inline QFontMetrics overlayMetrics(const QFont& font)
{
    static const QImage probe(1, 1, QImage::Format_ARGB32);
    return QFontMetrics(font, &probe);
}

#endif
