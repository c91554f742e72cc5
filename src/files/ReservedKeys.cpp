/*
 * One table pairs each reserved key with its use and its chords, and two searches read it.
 * takenBy() goes by key code, so that Settings can refuse a play key; isFor() goes by use, for a
 * key event at hand.
 */
#include "ReservedKeys.h"

#include <QKeyEvent>

const QVector<ReservedKeys::Reserved>& ReservedKeys::all()
{
    // Enter with Alt is the keypad's Enter or Return: both switch.
    static const QVector<Reserved> table{
        { QStringLiteral("Esc"), QStringLiteral("back, and the pause in a song"), Back,
          { { Qt::Key_Escape, Qt::NoModifier } } },
        { QStringLiteral("Return"), QStringLiteral("choose"), Choose, { { Qt::Key_Return, Qt::NoModifier } } },
        { QStringLiteral("F1"), QStringLiteral("the keys of the screen"), Help, { { Qt::Key_F1, Qt::NoModifier } } },
        { QStringLiteral("F5"), QStringLiteral("restart the song"), Restart, { { Qt::Key_F5, Qt::NoModifier } } },
        { QStringLiteral("F11"), QStringLiteral("fullscreen on or off"), FullScreen,
          { { Qt::Key_F11, Qt::NoModifier } } },
        { QStringLiteral("Alt+Enter"), QStringLiteral("fullscreen on or off"), FullScreen,
          { { Qt::Key_Return, Qt::AltModifier }, { Qt::Key_Enter, Qt::AltModifier } } },
    };
    return table;
}

const ReservedKeys::Reserved* ReservedKeys::takenBy(int key)
{
    // A play key is a key alone: it takes only what needs no modifier.
    for (const Reserved& reserved : all()) {
        // Alt+Enter is passed over here: the keypad's Enter alone stays free, while Return is
        // taken by its own row.
        for (const Chord& chord : reserved.chords) {
            if (chord.key == key && chord.modifiers == Qt::NoModifier)
                return &reserved;
        }
    }
    return nullptr;
}

bool ReservedKeys::isFor(Use use, const QKeyEvent* event)
{
    for (const Reserved& reserved : all()) {
        if (reserved.use != use)
            continue;
        for (const Chord& chord : reserved.chords) {
            // Only the modifiers the chord names are compared, so the keypad's own flag does not
            // get in the way. Alt+Return therefore matches Choose as well as FullScreen.
            if (chord.key == event->key() && (event->modifiers() & chord.modifiers) == chord.modifiers)
                return true;
        }
    }
    return false;
}
