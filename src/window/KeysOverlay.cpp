/*
 * Lays out and paints the panel of keys from nothing but the picture's size and the number of
 * lines. The box and each text position are worked out anew from panel, so what paint draws agrees
 * with what the other methods answer.
 */
#include "KeysOverlay.h"

#include "OverlayMetrics.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRect>

namespace {

const QColor VeilColour(0, 0, 0, 170);
const QColor PanelColour(40, 20, 10, 235);
const QColor PanelEdgeColour(225, 102, 0);
const QColor TitleColour(255, 190, 90);
const QColor LineColour(255, 240, 220);
const QColor FooterColour(200, 180, 160);
const int Padding = 24;
const int TitleGap = 14;
const int FooterGap = 12;
const int PanelWidth = 900;
const char* const FooterText = "Any key: back to the screen";

QFont titleFont()
{
    return QFont("Sans", KeysOverlay::TitlePointSize, QFont::Bold);
}

QFont lineFont()
{
    return QFont("Sans", KeysOverlay::LinePointSize);
}

} // namespace

QRect KeysOverlay::panel(QSize size, int lineCount)
{
    const QFontMetrics title = overlayMetrics(titleFont());
    const QFontMetrics line = overlayMetrics(lineFont());
    const int height = 2 * Padding + title.height() + TitleGap + (lineCount + 1) * line.height() + FooterGap;
    const int width = qMin(PanelWidth, size.width());
    // A panel taller than the picture starts at the top edge, so its title stays in view and its
    // end runs off the bottom.
    return QRect((size.width() - width) / 2, qMax(0, (size.height() - height) / 2), width, height);
}

int KeysOverlay::titleBaseline(QSize size, int lineCount)
{
    // Text is drawn from its base line, hence the ascent below the padding.
    return panel(size, lineCount).top() + Padding + overlayMetrics(titleFont()).ascent();
}

int KeysOverlay::lineBaseline(QSize size, int lineCount, int index)
{
    // An index equal to lineCount is allowed: it gives the row after the last line, where paint
    // puts the footer.
    const QFontMetrics line = overlayMetrics(lineFont());
    return panel(size, lineCount).top() + Padding + overlayMetrics(titleFont()).height() + TitleGap + index * line.height()
        + line.ascent();
}

int KeysOverlay::textLeft(QSize size, int lineCount)
{
    return panel(size, lineCount).left() + Padding;
}

void KeysOverlay::paint(QPainter& painter, QSize size, const QString& title, const QStringList& lines)
{
    // Paired with the restore at the end, so the caller's pen, brush and font come back unchanged.
    painter.save();
    painter.fillRect(QRect(QPoint(0, 0), size), VeilColour);
    const QRect box = panel(size, lines.size());
    painter.setPen(PanelEdgeColour);
    painter.setBrush(PanelColour);
    painter.drawRect(box);

    const int left = textLeft(size, lines.size());
    painter.setFont(titleFont());
    painter.setPen(TitleColour);
    painter.drawText(QPoint(left, titleBaseline(size, lines.size())), title);
    painter.setFont(lineFont());
    painter.setPen(LineColour);
    for (int index = 0; index < lines.size(); ++index)
        painter.drawText(QPoint(left, lineBaseline(size, lines.size(), index)), lines.at(index));
    painter.setPen(FooterColour);
    painter.drawText(QPoint(left, lineBaseline(size, lines.size(), lines.size()) + FooterGap),
                     QString::fromLatin1(FooterText));
    painter.restore();
}
