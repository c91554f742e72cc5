#ifndef RESERVEDKEYS_H
#define RESERVEDKEYS_H

#include <QString>
#include <QVector>
#include <Qt>

class QKeyEvent;

// The keys the game keeps for itself on every screen and in every song,
// so that no play key can take them away: Escape goes back (in a song, it
// pauses), Return chooses, F1 shows the keys of the screen, F5 restarts
// a song at once, and F11 or Alt+Enter switch fullscreen. Every other key is the player's to play
// with: the song list's letters and the menus' arrows count only outside a
// song, where play keys count for nothing.
class ReservedKeys
{
public:
    enum Use { Back, Choose, Help, Restart, FullScreen };

    // A key with the modifiers that must be held with it.
    struct Chord
    {
        int key;
        Qt::KeyboardModifiers modifiers;
    };

    struct Reserved
    {
        // As the screens name it: "Esc", "Alt+Enter".
        QString name;
        // What it does, in a few words: "fullscreen on or off".
        QString does;
        Use use;
        QVector<Chord> chords;
    };

    static const QVector<Reserved>& all();
    // The reserved key a play key on `key` would take, nullptr for a key
    // that is the player's.
    static const Reserved* takenBy(int key);
    // Whether the key of `event` is reserved for `use`, its modifiers held.
    static bool isFor(Use use, const QKeyEvent* event);
};

#endif
