#ifndef SCREENTEXT_H
#define SCREENTEXT_H

// Reads back the texts a screen writes with a shadow: by default in the
// game's text style (a black shadow 3 px right of and below the text, the
// text in RGB(167, 19, 19) on top). Candidates are drawn exactly as the
// game draws them, in the same font on the same display, and compared with
// the screenshot pixel by pixel: a pixel the text covers fully has exactly
// the text's colour in both, whatever lies behind it. (Over a translucent
// bar, a pixel the text covers all but fully can round to its colour too.)
//
// On a picture scaled onto a larger window, as fullscreen shows it, texts
// are placed in the picture's units and drawn at the window's resolution:
// `toShot` takes the units to the screenshot's pixels.

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QTransform>
#include <cmath>

class ScreenText
{
public:
    explicit ScreenText(const QFont& font, QRgb textColour = qRgb(167, 19, 19),
                        QPointF shadowOffset = QPointF(3.0, 3.0), const QTransform& toShot = QTransform())
        : font(font)
        , textColour(textColour | OpaqueAlpha)
        , shadowOffset(shadowOffset)
        , toShot(toShot)
    {
    }

    // The whole number written with the left end of its base line at
    // `origin`, or -1 where no number is written there. With `before`, the
    // number written right after that text, which starts at `origin`.
    qint64 readNumber(const QImage& shot, QPoint origin, const QString& before = QString()) const
    {
        QString digits;
        for (;;) {
            const QString next = nextDigit(shot, origin, before + digits);
            if (next.isEmpty())
                break;
            digits += next;
        }
        return digits.isEmpty() ? -1 : digits.toLongLong();
    }

    // Whether exactly `text` is written with the left end of its base line
    // at `origin`: every pixel it covers fully has its colour, and no other
    // pixel of its box has.
    bool shows(const QImage& shot, const QString& text, QPointF origin) const
    {
        const QRect box = boxOf(text, origin);
        return matches(shot, render(text, origin, shot.size()), box, around(box) & shot.rect());
    }

    // The box, in the screenshot's pixels, of `text` written with the left
    // end of its base line at `origin`: its advance wide and a line high.
    QRect boxOf(const QString& text, QPointF origin) const
    {
        if (toShot.isIdentity())
            return QRect(int(origin.x()), int(origin.y()) - metrics().ascent(), width(text), metrics().height());
        const QPoint at = onShot(origin);
        const qreal scale = toShot.m11();
        return QRect(at.x(), at.y() - int(std::ceil(metrics().ascent() * scale)), int(std::ceil(width(text) * scale)),
                     int(std::ceil(metrics().height() * scale)));
    }

    // Whether any pixel of `area` has exactly the text's colour: some text
    // of this style is written there.
    bool showsAnyTextIn(const QImage& shot, const QRect& area) const
    {
        const QRect inside = area & shot.rect();
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            for (int x = inside.left(); x <= inside.right(); ++x) {
                if (isTextColour(shot.pixel(x, y)))
                    return true;
            }
        }
        return false;
    }

    // The font's line height, as the screens place their texts by it.
    int lineHeight() const { return metrics().height(); }
    int width(const QString& text) const { return metrics().horizontalAdvance(text); }

    bool isTextColour(QRgb pixel) const { return (pixel & RgbMask) == (textColour & RgbMask); }

private:
    static const QRgb ShadowColour = 0xff000000;
    static const QRgb RgbMask = 0x00ffffff;
    static const QRgb OpaqueAlpha = 0xff000000;
    // Room around a text for its shadow and its antialiased edges.
    static constexpr int Margin = 6;
    static constexpr int CoverageStep = 2;

    static QRect around(const QRect& box) { return box.adjusted(-Margin, -Margin, Margin, Margin); }

    // The metrics of a painter on an image, as the screens paint on their
    // overlay image.
    QFontMetrics metrics() const
    {
        QImage probe(1, 1, QImage::Format_ARGB32);
        QPainter painter(&probe);
        painter.setFont(font);
        return painter.fontMetrics();
    }

    // Where a text written at `origin` in units starts in the screenshot:
    // the window lays each text on the pixel nearest its place.
    QPoint onShot(QPointF origin) const
    {
        const QPointF mapped = toShot.map(origin);
        return QPoint(int(std::lround(mapped.x())), int(std::lround(mapped.y())));
    }

    QImage render(const QString& text, QPointF origin, QSize size) const
    {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(0);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setFont(font);
        QPointF at = origin;
        if (!toShot.isIdentity()) {
            painter.translate(onShot(origin));
            painter.scale(toShot.m11(), toShot.m22());
            at = QPointF(0, 0);
        }
        painter.setPen(QColor::fromRgba(ShadowColour));
        painter.drawText(at + shadowOffset, text);
        painter.setPen(QColor::fromRgba(textColour));
        painter.drawText(at, text);
        return image;
    }

    // The digit that follows `known` in the screenshot, or nothing.
    QString nextDigit(const QImage& shot, QPoint origin, const QString& known) const
    {
        QString found;
        for (char digit = '0'; digit <= '9'; ++digit) {
            const QString candidate = known + QLatin1Char(digit);
            const int left = origin.x() + width(known);
            const QRect glyph(left, origin.y() - metrics().ascent(), width(candidate) - width(known),
                              metrics().height());
            const QRect text(origin.x(), glyph.top(), width(candidate), glyph.height());
            if (!matches(shot, render(candidate, origin, shot.size()), glyph, around(text) & shot.rect()))
                continue;
            if (!found.isEmpty())
                return QString(); // two digits fit: not a number in this style
            found = QLatin1Char(digit);
        }
        return found;
    }

    // Whether the candidate covers the pixel all but fully in the text
    // colour: over a translucent layer such a pixel can round to the exact
    // text colour on the screen.
    bool nearlyText(QRgb pixel) const { return qAlpha(pixel) >= 255 - CoverageStep && isNearTextColour(pixel); }

    // Every pixel of `text` that the candidate covers fully in the text
    // colour has that colour on the screen, and inside `box` every pixel of
    // the text colour on the screen belongs to the candidate. The same
    // glyph can come out of Qt's glyph cache with an edge pixel's coverage
    // one step different, so "fully" allows that step.
    bool matches(const QImage& shot, const QImage& rendered, const QRect& box, const QRect& text) const
    {
        if ((box & shot.rect()).isEmpty())
            return false;
        for (int y = text.top(); y <= text.bottom(); ++y) {
            for (int x = text.left(); x <= text.right(); ++x) {
                const QRgb candidate = rendered.pixel(x, y);
                const bool inText = isTextColour(candidate);
                if (inText && qAlpha(candidate) == 255 && !isNearTextColour(shot.pixel(x, y)))
                    return false;
                if (!nearlyText(rendered.pixel(x, y)) && box.contains(x, y) && isTextColour(shot.pixel(x, y)))
                    return false;
            }
        }
        return true;
    }

    bool isNearTextColour(QRgb pixel) const
    {
        return qAbs(qRed(pixel) - qRed(textColour)) <= CoverageStep
            && qAbs(qGreen(pixel) - qGreen(textColour)) <= CoverageStep
            && qAbs(qBlue(pixel) - qBlue(textColour)) <= CoverageStep;
    }

    QFont font;
    QRgb textColour;
    QPointF shadowOffset;
    QTransform toShot;
};

#endif
