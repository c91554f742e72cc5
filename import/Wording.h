#ifndef WORDING_H
#define WORDING_H

// How the importer words counts and times for the player.

#include "ConsoleText.h"

#include <QLatin1String>
#include <QString>
#include <QtGlobal>
#include <algorithm>

// "1 track", "3 tracks".
inline QString plural(int count, const char* singular, const char* several)
{
    return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? singular : several));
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
