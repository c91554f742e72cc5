#include "ProgressBar.h"

#include <QtGlobal>

namespace {

const int BarCells = 20;
// Back to the line's start, and erase from there to its end.
const char* const EraseLine = "\r\033[K";

} // namespace

ProgressBar::ProgressBar(QTextStream& stream, int columns, int total)
    : stream(stream)
    , columns(columns)
    , total(qMax(1, total))
{
}

void ProgressBar::show(int number, const QString& current)
{
    if (columns <= 0)
        return;
    const int filled = qBound(0, (number - 1) * BarCells / total, BarCells);
    QString bar = QString(filled, QLatin1Char('='));
    if (filled < BarCells)
        bar += QLatin1Char('>') + QString(BarCells - filled - 1, QLatin1Char(' '));
    const int width = QString::number(total).size();
    QString line = QStringLiteral("[%1] %2/%3  %4").arg(bar).arg(number, width).arg(total).arg(current);
    // One column short of the width, so that the terminal never wraps.
    line.truncate(qMax(0, columns - 1));
    stream << EraseLine << line;
    stream.flush();
    shown = true;
}

void ProgressBar::clear()
{
    if (!shown)
        return;
    stream << EraseLine;
    stream.flush();
    shown = false;
}
