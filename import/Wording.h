#ifndef WORDING_H
#define WORDING_H

// How the importer words counts and times for the player.

#include "ConsoleText.h"

#include <QLatin1String>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <algorithm>

// "1 track", "3 tracks".
inline QString plural(int count, const char* singular, const char* several)
{
    return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? singular : several));
}

// "3", "2 and 3", "2, 3 and 4".
inline QString numberList(const QList<int>& numbers)
{
    QStringList words;
    for (int number : numbers)
        words << QString::number(number);
    const QString last = words.isEmpty() ? QString() : words.takeLast();
    return words.isEmpty() ? last : words.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

// A file's path as a line for the player: a control character in it, which
// could break the line or steer the terminal, shows as "?".
inline QString printablePath(const QString& path)
{
    return printable(path);
}

// "4:05" for 245 seconds.
inline QString minutesAndSeconds(double seconds)
{
    // Far beyond any tune, and never a number that wraps around.
    const qint64 whole = qint64(std::clamp(seconds, 0.0, 1e12));
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

#endif
