#ifndef WORDING_H
#define WORDING_H

// How the importer words counts and times for the player.

#include <QLatin1String>
#include <QString>

// "1 track", "3 tracks".
inline QString plural(int count, const char* singular, const char* several)
{
    return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? singular : several));
}

// A file's path as a line for the player: a control character in it, which
// could break the line or steer the terminal, shows as "?".
inline QString printablePath(const QString& path)
{
    QString printable = path;
    for (QChar& character : printable) {
        if (character.category() == QChar::Other_Control)
            character = QLatin1Char('?');
    }
    return printable;
}

// "4:05" for 245 seconds.
inline QString minutesAndSeconds(double seconds)
{
    const int whole = int(seconds);
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

#endif
