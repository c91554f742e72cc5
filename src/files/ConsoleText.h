#ifndef CONSOLETEXT_H
#define CONSOLETEXT_H

#include <QString>

// A name or a value as the game's own console lines show it: a control
// character in it, which could break the line or steer the terminal,
// shows as "?".
inline QString printable(const QString& text)
{
    QString shown = text;
    for (QChar& character : shown) {
        if (character.category() == QChar::Other_Control)
            character = QLatin1Char('?');
    }
    return shown;
}

#endif
