#ifndef SCREENKEYS_H
#define SCREENKEYS_H

#include <QString>
#include <QStringList>
#include <QVector>
#include <Qt>

class QKeyEvent;
class Settings;

// Every screen's keys and what they do, in one table: each screen asks it
// what a key does there, and F1 shows the same table over the screen, so
// the keys the help names are the keys the screen takes. The keys the game
// keeps for itself on every screen (ReservedKeys) come on top: the window
// takes F1, F11 and Alt+Enter before any screen sees them.
class ScreenKeys
{
public:
    // The screens, and the states of a screen that take keys of their own.
    enum Screen {
        TitleScreen,
        MainMenu,
        SongList,
        SongListLeftOut,
        Game,
        PauseMenu,
        Results,
        Editor,
        EditorDetails,
        EditorSavePrompt,
        Options,
        OptionsNewKey,
        OptionsNewButton,
        Calibration,
        CalibrationOutcome,
        Practice,
        ScreenCount
    };

    // What a key does; each screen gives the words its own meaning.
    enum Action {
        NoAction,
        Previous,
        Next,
        Less,
        More,
        MuchLess,
        MuchMore,
        Choose,
        Back,
        TakeBack,
        Type,
        PlayNote,
        AnyOther,
        Yes,
        No,
        MarkPrevious,
        MarkNext,
        First,
        Last,
        InsertRest,
        Delete,
        PlayBack,
        Save,
        Undo,
        Redo,
        Cut,
        Copy,
        Paste,
        Details,
        NextOrder,
        OrderBefore,
        LeftOut,
        PracticeSetUp,
        Restart
    };

    // A key, with the modifiers held with it, and what it does.
    struct Binding
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        Action action;
    };

    // One line of a screen's keys: the keys named in the table, the
    // player's play keys, any key that types, or any key not named above.
    enum Kind { NamedKeys, PlayKeys, Typing, AnyOtherKey };
    struct Line
    {
        Kind kind;
        QVector<Binding> bindings;
        // What the line's keys do, when they are not named keys.
        Action action;
        QString what;
        // The same in a word or two, for the editor's bar along the bottom:
        // none (a null string) takes `what`, an empty one leaves the keys
        // alone.
        QString brief;
    };

    struct Keys
    {
        QString name;
        QVector<Line> lines;
        // In the editor a key held with Ctrl is a command, never a note.
        bool ctrlMakesCommands = false;
    };

    static const Keys& of(Screen screen);
    // What the key of `event` does on `screen`, with the player's keys.
    static Action actionOf(Screen screen, const QKeyEvent* event, const Settings& settings);
    // The note a key blows, or sets, on `screen`: 0 for none.
    static int noteOf(Screen screen, int key, const Settings& settings);
    // The key that blows or sets `note` on `screen`, 0 for none: a play
    // key; in the editor, where the play key is one of the editor's own,
    // the note's digit, 1 to 4, unless another note plays on it.
    static int noteKey(Screen screen, int note, const Settings& settings);
    // The screen's keys as the help writes them, one line each, "Up /
    // Down: choose", with the keys of every screen after them.
    static QStringList helpLines(Screen screen, const Settings& settings);
    // The same for every screen, its name above its lines, as "How to play"
    // writes them.
    static QStringList everyScreensLines(const Settings& settings);
    // A line's keys as the help names them: "Up / Down", "S or Ctrl+S",
    // "D F J K".
    static QString keysText(Screen screen, const Line& line, const Settings& settings);
    // The keys the window takes on every screen, as the help names them.
    static QStringList everyScreenLines();
    // The screen's keys in brief, as the editor's bar along the bottom
    // writes them: "Ctrl+Z undo", the arrows as arrows, the play keys of
    // the song's `laneCount` lanes; the keys without Ctrl on the first
    // line, the commands with it on the second.
    static QStringList barLines(Screen screen, const Settings& settings, int laneCount);

private:
    static QString briefKeysText(Screen screen, const Line& line, const Settings& settings, int laneCount);
    static const Binding* namedBinding(Screen screen, int key, Qt::KeyboardModifiers modifiers);
};

#endif
