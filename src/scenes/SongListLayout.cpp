#include "SongListLayout.h"

#include <QImage>
#include <algorithm>

namespace {

const int TitlePointSize = 40;
const int NamePointSize = 30;
const int DetailsPointSize = 18;
const int LinePointSize = 20;
// The record bar is read like the game's score and streak, in their size.
const int RecordPointSize = 30;
const int Bold = 75;
// Each bar is a line of its text high and this much more.
const int BarPadding = 20;
// Between a bar and the rows next to it.
const int ListGap = 6;
// Above and below the two lines of a row, inside its highlight.
const int RowPadding = 4;
// The highlight bar leaves this much of the window either side.
const int HighlightMargin = 24;
// A name at its farthest sway keeps this far from the window's edges.
const int NameMargin = 40;
const int ColumnGap = 28;
const int TagPadding = 10;
const int TitleMargin = 20;
// The widest figures the columns make room for, with a digit to spare
// where shortening would cut one that fits to the pixel; larger ones are
// shortened.
const char* const WidestTempo = "10000 BPM";
const char* const WidestLength = "00000:00";
const char* const WidestBest = "Best 00000000";
const char* const DifficultyWords[] = { "EASY", "MEDIUM", "HARD", "INSANE" };

int tagWidth()
{
    const QFontMetrics metrics = SongListLayout::metricsOf(SongListLayout::detailsFont());
    int widest = 0;
    for (const char* word : DifficultyWords)
        widest = std::max(widest, metrics.horizontalAdvance(QLatin1String(word)));
    return widest + 2 * TagPadding;
}

} // namespace

QFont SongListLayout::titleFont()
{
    return QFont("Sans", TitlePointSize, Bold, false);
}

QFont SongListLayout::nameFont()
{
    return QFont("Sans", NamePointSize, Bold, false);
}

QFont SongListLayout::detailsFont()
{
    return QFont("Sans", DetailsPointSize, Bold, false);
}

QFont SongListLayout::lineFont()
{
    return QFont("Sans", LinePointSize, Bold, false);
}

QFont SongListLayout::orderFont()
{
    return detailsFont();
}

QFont SongListLayout::recordFont()
{
    return QFont("Sans", RecordPointSize, Bold, false);
}

QFontMetrics SongListLayout::metricsOf(const QFont& font)
{
    static const QImage probe(1, 1, QImage::Format_ARGB32);
    return QFontMetrics(font, &probe);
}

int SongListLayout::titleBarHeight()
{
    return metricsOf(titleFont()).height() + BarPadding;
}

QRect SongListLayout::recordBar(QSize size)
{
    const int height = metricsOf(recordFont()).height() + BarPadding;
    return QRect(0, size.height() - height, size.width(), height);
}

QRect SongListLayout::listArea(QSize size, bool leftOutLine)
{
    const int top = titleBarHeight() + ListGap;
    int bottom = recordBar(size).top() - ListGap;
    if (leftOutLine)
        bottom -= metricsOf(lineFont()).height();
    return QRect(0, top, size.width(), bottom - top);
}

int SongListLayout::rowHeight()
{
    return metricsOf(nameFont()).height() + metricsOf(detailsFont()).height() + 2 * RowPadding;
}

int SongListLayout::rowsAround(QSize size, bool leftOutLine)
{
    return std::max(0, (listArea(size, leftOutLine).height() - rowHeight()) / 2 / rowHeight());
}

int SongListLayout::rowTop(QSize size, bool leftOutLine, int offset)
{
    const QRect area = listArea(size, leftOutLine);
    return area.top() + (area.height() - rowHeight()) / 2 + offset * rowHeight();
}

QRect SongListLayout::highlightBar(QSize size, bool leftOutLine)
{
    return QRect(HighlightMargin, rowTop(size, leftOutLine, 0), size.width() - 2 * HighlightMargin, rowHeight());
}

int SongListLayout::nameBaseline(int rowTop)
{
    return rowTop + RowPadding + metricsOf(nameFont()).ascent();
}

int SongListLayout::detailsBaseline(int rowTop)
{
    return rowTop + RowPadding + metricsOf(nameFont()).height() + metricsOf(detailsFont()).ascent();
}

int SongListLayout::nameRoom(QSize size)
{
    return size.width() - 2 * (SwayReach + NameMargin);
}

int SongListLayout::nameLeft(QSize size, int width, double sway)
{
    return int(size.width() / 2 - width / 2 + sway);
}

SongListLayout::Columns SongListLayout::columns(QSize size, double sway)
{
    const QFontMetrics metrics = metricsOf(detailsFont());
    Columns columns;
    columns.tagWidth = tagWidth();
    columns.tempoWidth = metrics.horizontalAdvance(QLatin1String(WidestTempo));
    columns.lengthWidth = metrics.horizontalAdvance(QLatin1String(WidestLength));
    columns.bestWidth = metrics.horizontalAdvance(QLatin1String(WidestBest));
    const int width = columns.tagWidth + columns.tempoWidth + columns.lengthWidth + columns.bestWidth + 3 * ColumnGap;
    columns.tagLeft = int(size.width() / 2 - width / 2 + sway);
    columns.tempoRight = columns.tagLeft + columns.tagWidth + ColumnGap + columns.tempoWidth;
    columns.lengthRight = columns.tempoRight + ColumnGap + columns.lengthWidth;
    columns.bestLeft = columns.lengthRight + ColumnGap;
    columns.right = columns.bestLeft + columns.bestWidth;
    columns.problemLeft = columns.tempoRight - columns.tempoWidth;
    // As far right as a name goes.
    columns.problemWidth = int(size.width() - SwayReach - NameMargin + sway) - columns.problemLeft;
    return columns;
}

QRect SongListLayout::tagBox(const Columns& columns, int rowTop)
{
    const QFontMetrics metrics = metricsOf(detailsFont());
    return QRect(columns.tagLeft, detailsBaseline(rowTop) - metrics.ascent(), columns.tagWidth, metrics.height());
}

int SongListLayout::leftOutBaseline(QSize size)
{
    return recordBar(size).top() - ListGap / 2 - metricsOf(lineFont()).descent();
}

int SongListLayout::orderBaseline()
{
    const QFontMetrics metrics = metricsOf(orderFont());
    return (titleBarHeight() + metrics.ascent() - metrics.descent()) / 2;
}

int SongListLayout::orderRight(QSize size)
{
    return size.width() - TitleMargin;
}
