/*
 * Holds one table of the keys each screen takes, and reads from it both what a key press does and
 * the texts that tell the player about those keys, so that the two agree. A scene such as the
 * results passes its key event to actionOf, which tries the keys named in the table first and then
 * the screen's play keys, typing or any other key. SceneBase::showKeys fetches the same lines as
 * help text. The table is built once and not changed afterwards; the player's own play keys come
 * in through the Settings given to each call, so nothing here has to be rebuilt when they change.
 */
#include "ScreenKeys.h"

#include "ReservedKeys.h"
#include "Settings.h"

#include <QKeyEvent>
#include <QHash>
#include <QKeySequence>

namespace {

using Binding = ScreenKeys::Binding;
using Line = ScreenKeys::Line;
using Keys = ScreenKeys::Keys;
using A = ScreenKeys::Action;

const Qt::KeyboardModifiers NoModifier = Qt::NoModifier;
const Qt::KeyboardModifiers Shift = Qt::ShiftModifier;
const Qt::KeyboardModifiers Ctrl = Qt::ControlModifier;
// Keys held with these are commands, never typed into a name.
const Qt::KeyboardModifiers CommandModifiers = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

// The action stays NoAction because each binding carries its own. A brief left out becomes a null
// string and "" an empty one, and barLines tells them apart: null falls back on `what`, empty
// shows the keys alone.
Line named(const QVector<Binding>& bindings, const char* what, const char* brief = nullptr)
{
    return Line{ ScreenKeys::NamedKeys, bindings, A::NoAction, QString::fromUtf8(what), QString::fromUtf8(brief) };
}

// A line without bindings, so namedBinding never finds it; actionOf recognises the key by the
// line's kind and returns the action held here.
Line kind(ScreenKeys::Kind kind, A action, const char* what, const char* brief = nullptr)
{
    return Line{ kind, {}, action, QString::fromUtf8(what), QString::fromUtf8(brief) };
}

// Shared by several menus. It is made when the program loads, so the table, which copies it, must
// not be asked for from another file's static initialisation.
const Line UpDown = named({ { Qt::Key_Up, NoModifier, A::Previous }, { Qt::Key_Down, NoModifier, A::Next } }, "choose");

// The order of the lines is the order in which the help lists them, and the order in which
// actionOf tries the lines that name no keys.
QVector<Keys> table()
{
    // One entry per value of Screen, filled by index. A new screen needs its entry here too: one
    // left unfilled has no lines, so it takes no key and its help shows only the keys of every
    // screen.
    QVector<Keys> screens(ScreenKeys::ScreenCount);
    screens[ScreenKeys::TitleScreen] = { "Title screen", { kind(ScreenKeys::AnyOtherKey, A::AnyOther, "the main menu") } };
    screens[ScreenKeys::MainMenu] = { "Main menu",
                                      { UpDown,
                                        named({ { Qt::Key_Return, NoModifier, A::Choose } },
                                              "\"Start Game\", \"Song Editor\", \"Options\" or \"Exit\"") } };
    screens[ScreenKeys::SongList] = {
        "Song selection",
        { named({ { Qt::Key_Up, NoModifier, A::Previous }, { Qt::Key_Down, NoModifier, A::Next } }, "choose a song"),
          named({ { Qt::Key_Return, NoModifier, A::Choose } }, "play it, or edit it"),
          // Shift+Tab comes as a key of its own.
          named({ { Qt::Key_Tab, NoModifier, A::NextOrder }, { Qt::Key_Backtab, NoModifier, A::OrderBefore } },
                "the next / the previous order of the list"),
          named({ { Qt::Key_F2, NoModifier, A::PracticeSetUp } }, "practise the song: slower, from a bar, a loop"),
          named({ { Qt::Key_F3, NoModifier, A::LeftOut } }, "the song files left out, and why"),
          kind(ScreenKeys::Typing, A::Type, "find a song by its name"),
          named({ { Qt::Key_Backspace, NoModifier, A::TakeBack } }, "take back a typed character"),
          named({ { Qt::Key_Escape, NoModifier, A::Back } }, "clear what was typed, or back to the menu") }
    };
    // F3 and Escape stand side by side with one action, which keysText joins with "or"; Up and
    // Down differ in action and are parted by a slash.
    screens[ScreenKeys::SongListLeftOut] = {
        "Song selection: files left out",
        { named({ { Qt::Key_Up, NoModifier, A::Previous }, { Qt::Key_Down, NoModifier, A::Next } }, "scroll"),
          named({ { Qt::Key_F3, NoModifier, A::Back }, { Qt::Key_Escape, NoModifier, A::Back } },
                "back") }
    };
    screens[ScreenKeys::Game] = {
        "Game",
        { kind(ScreenKeys::PlayKeys, A::PlayNote, "blow the note of that lane; hold it for a held note"),
          named({ { Qt::Key_Escape, NoModifier, A::Back } }, "pause: the pause menu"),
          named({ { Qt::Key_F5, NoModifier, A::Restart } }, "restart the song from its lead-in") }
    };
    screens[ScreenKeys::PauseMenu] = {
        "Pause menu",
        { UpDown, named({ { Qt::Key_Return, NoModifier, A::Choose } }, "take the choice"),
          named({ { Qt::Key_Escape, NoModifier, A::Back } }, "resume, after a count-in of 3, 2, 1"),
          named({ { Qt::Key_F5, NoModifier, A::Restart } }, "restart the song from its lead-in"),
          named({ { Qt::Key_Y, NoModifier, A::Yes } }, "quit to the main menu") }
    };
    screens[ScreenKeys::Results] = {
        "Results",
        { named({ { Qt::Key_Return, NoModifier, A::Choose } }, "the song list, the song just played chosen"),
          named({ { Qt::Key_R, NoModifier, A::Restart }, { Qt::Key_F5, NoModifier, A::Restart } },
                "play the same song again"),
          named({ { Qt::Key_Escape, NoModifier, A::Back } }, "the main menu") }
    };
    // Up is the next beat here, the reverse of the lists, where it is the previous line. The third
    // text of a line is its brief for the bar. The closing `true` makes Ctrl count: Ctrl+P does
    // not play back, and S and Ctrl+S both save only because both are listed.
    screens[ScreenKeys::Editor] = {
        "Song editor",
        { named({ { Qt::Key_Up, NoModifier, A::Next }, { Qt::Key_Down, NoModifier, A::Previous } },
                "next / previous beat", "beat"),
          named({ { Qt::Key_Up, Shift, A::MarkNext }, { Qt::Key_Down, Shift, A::MarkPrevious } }, "mark beats", "mark"),
          named({ { Qt::Key_Home, NoModifier, A::First }, { Qt::Key_End, NoModifier, A::Last } }, "first / last beat", ""),
          named({ { Qt::Key_Insert, NoModifier, A::InsertRest } }, "insert a rest", "rest"),
          named({ { Qt::Key_Delete, NoModifier, A::Delete } }, "delete the beat, or the marked beats", ""),
          kind(ScreenKeys::PlayKeys, A::PlayNote, "set or clear that note on the beat", "note"),
          named({ { Qt::Key_P, NoModifier, A::PlayBack } }, "play back / stop", "play"),
          named({ { Qt::Key_S, NoModifier, A::Save }, { Qt::Key_S, Ctrl, A::Save } }, "save", "save"),
          named({ { Qt::Key_Z, Ctrl, A::Undo } }, "undo", "undo"),
          named({ { Qt::Key_Y, Ctrl, A::Redo }, { Qt::Key_Z, Ctrl | Shift, A::Redo } }, "redo", "redo"),
          named({ { Qt::Key_X, Ctrl, A::Cut }, { Qt::Key_C, Ctrl, A::Copy }, { Qt::Key_V, Ctrl, A::Paste } },
                "cut / copy / paste beats", "cut, copy, paste"),
          named({ { Qt::Key_E, Ctrl, A::Details } }, "the song's name, tempo and difficulty", "name, tempo, difficulty"),
          named({ { Qt::Key_Escape, NoModifier, A::Back } }, "back to the menu, asking first if not saved", "leave") },
        true
    };
    // The empty briefs keep the bar short: barLines leaves the typing line out altogether, and
    // shows Backspace without words.
    screens[ScreenKeys::EditorDetails] = {
        "Song editor: name, tempo, difficulty",
        { named({ { Qt::Key_Up, NoModifier, A::Previous }, { Qt::Key_Down, NoModifier, A::Next } }, "choose a line",
                "line"),
          kind(ScreenKeys::Typing, A::Type, "the name", ""),
          named({ { Qt::Key_Backspace, NoModifier, A::TakeBack } }, "take back a character of the name", ""),
          named({ { Qt::Key_Left, NoModifier, A::Less }, { Qt::Key_Right, NoModifier, A::More } },
                "the tempo by 1, the difficulty by a step", "change"),
          named({ { Qt::Key_PageDown, NoModifier, A::MuchLess }, { Qt::Key_PageUp, NoModifier, A::MuchMore } },
                "the tempo by 10", "tempo \u00b110"),
          named({ { Qt::Key_Return, NoModifier, A::Choose }, { Qt::Key_Enter, NoModifier, A::Choose } }, "apply",
                "apply"),
          named({ { Qt::Key_Escape, NoModifier, A::Back } }, "drop the changes", "drop the changes") }
    };
    screens[ScreenKeys::EditorSavePrompt] = { "Save changes?",
                                              { named({ { Qt::Key_Y, NoModifier, A::Yes } }, "save and leave"),
                                                named({ { Qt::Key_N, NoModifier, A::No } }, "leave without saving"),
                                                named({ { Qt::Key_Escape, NoModifier, A::Back } }, "stay in the editor") } };
    screens[ScreenKeys::Options] = {
        "Options",
        { named({ { Qt::Key_Up, NoModifier, A::Previous }, { Qt::Key_Down, NoModifier, A::Next } },
                "choose a line; on How to play, scroll"),
          named({ { Qt::Key_Left, NoModifier, A::Less }, { Qt::Key_Right, NoModifier, A::More } },
                "change it, or the page on the top line"),
          named({ { Qt::Key_PageDown, NoModifier, A::MuchLess }, { Qt::Key_PageUp, NoModifier, A::MuchMore } },
                "change it ten steps at a time; on How to play, scroll a page"),
          named({ { Qt::Key_Return, NoModifier, A::Choose } },
                "choose a new key or button, calibrate, or switch on or off"),
          named({ { Qt::Key_Escape, NoModifier, A::Back } }, "back to the menu; every change is kept") }
    };
    // Escape still means Back although the line for any other key stands first, because actionOf
    // looks through the named keys of the whole screen before it tries the other kinds.
    screens[ScreenKeys::OptionsNewKey] = { "Options: a lane's new key",
                                           { kind(ScreenKeys::AnyOtherKey, A::AnyOther, "the lane's new key"),
                                             named({ { Qt::Key_Escape, NoModifier, A::Back } }, "keep the key it has") } };
    // No line takes other keys, so a key press other than Escape gives NoAction and the screen
    // goes on waiting for a button.
    screens[ScreenKeys::OptionsNewButton] = { "Options: a lane's new button",
                                              { named({ { Qt::Key_Escape, NoModifier, A::Back } },
                                                      "keep the buttons it has; the controller's button "
                                                      "pressed takes the lane") } };
    screens[ScreenKeys::Calibration] = {
        "Calibrate",
        { kind(ScreenKeys::PlayKeys, A::PlayNote, "press on every beat"),
          named({ { Qt::Key_Escape, NoModifier, A::Back } }, "back to the options, the offset as it was") }
    };
    screens[ScreenKeys::CalibrationOutcome] = {
        "Calibrate: the offset found",
        { UpDown, named({ { Qt::Key_Return, NoModifier, A::Choose } }, "use this offset, or try again"),
          named({ { Qt::Key_Escape, NoModifier, A::Back } }, "back to the options, the offset as it was") }
    };
    screens[ScreenKeys::Practice] = {
        "Practice",
        { named({ { Qt::Key_Up, NoModifier, A::Previous }, { Qt::Key_Down, NoModifier, A::Next } }, "choose a line"),
          named({ { Qt::Key_Left, NoModifier, A::Less }, { Qt::Key_Right, NoModifier, A::More } },
                "change it: the speed by 5 %, a bar by one, the loop on or off"),
          named({ { Qt::Key_Return, NoModifier, A::Choose }, { Qt::Key_Enter, NoModifier, A::Choose } },
                "start the practice"),
          named({ { Qt::Key_Escape, NoModifier, A::Back } }, "back to the song list") }
    };
    return screens;
}

QString bindingText(const Binding& binding)
{
    // The key Shift+Tab gives is named as the keys the player holds.
    if (binding.key == Qt::Key_Backtab)
        return QKeySequence(int(binding.modifiers | Shift) | Qt::Key_Tab).toString(QKeySequence::NativeText);
    return QKeySequence(int(binding.modifiers) | binding.key).toString(QKeySequence::NativeText);
}

} // namespace

// The table is built at the first call and lives until the program ends, so references and the
// binding pointers taken from it stay valid. `screen` must be below ScreenCount.
const ScreenKeys::Keys& ScreenKeys::of(Screen screen)
{
    static const QVector<Keys> screens = table();
    return screens.at(screen);
}

// A binding held with Shift is taken before one without, which takes the
// key with Shift too; where Ctrl makes commands it must be held exactly
// as the binding gives it, and elsewhere it does not count.
const ScreenKeys::Binding* ScreenKeys::namedBinding(Screen screen, int key, Qt::KeyboardModifiers modifiers)
{
    const Keys& keys = of(screen);
    const Binding* withoutShift = nullptr;
    for (const Line& line : keys.lines) {
        for (const Binding& binding : line.bindings) {
            if (binding.key != key)
                continue;
            // In the editor Ctrl+Home finds nothing, as Home is listed without Ctrl. On the
            // results Ctrl+R still finds R. Alt and Meta are not compared on either.
            if (keys.ctrlMakesCommands && (binding.modifiers & Ctrl) != (modifiers & Ctrl))
                continue;
            // An exact match on Shift ends the search at once. With Ctrl+Shift+Z in the editor,
            // undo's Ctrl+Z comes first and is only remembered below; the search goes on to redo's
            // Ctrl+Shift+Z and returns that.
            if ((binding.modifiers & Shift) == (modifiers & Shift))
                return &binding;
            // Only the first such binding is kept. A binding that asks for Shift is never a
            // fallback, so a key pressed without Shift cannot reach it.
            if (!(binding.modifiers & Shift) && !withoutShift)
                withoutShift = &binding;
        }
    }
    return withoutShift;
}

// Named keys win over the other kinds: a play key that is also named on the screen acts as the
// named key.
ScreenKeys::Action ScreenKeys::actionOf(Screen screen, const QKeyEvent* event, const Settings& settings)
{
    if (const Binding* binding = namedBinding(screen, event->key(), event->modifiers()))
        return binding->action;
    const Keys& keys = of(screen);
    for (const Line& line : keys.lines) {
        switch (line.kind) {
        case PlayKeys:
            // Where Ctrl makes commands, a play key held with it sets no note, so an unlisted Ctrl
            // combination in the editor does not change the beat.
            if (!(keys.ctrlMakesCommands && (event->modifiers() & Ctrl)) && noteOf(screen, event->key(), settings) > 0)
                return line.action;
            break;
        case Typing: {
            bool printable = false;
            // Keys such as Backspace can carry a control character as their text, so having a text
            // is not enough: at least one character must be printable. Shift is not among the
            // command modifiers, so capitals count as typing.
            for (const QChar character : event->text())
                printable = printable || character.isPrint();
            if (printable && !(event->modifiers() & CommandModifiers))
                return line.action;
            break;
        }
        case AnyOtherKey:
            // Takes whatever gets this far, so a play key or typing line placed after one of this
            // kind would never be reached.
            return line.action;
        case NamedKeys:
            break;
        }
    }
    return NoAction;
}

// The key that plays `note` on this screen: the player's own, except in the editor where that key
// alone is already a command. With S as a play key, S saves there and the note moves to its
// default key. Z stays a play key, since only Ctrl+Z is a command.
int ScreenKeys::noteKey(Screen screen, int note, const Settings& settings)
{
    const int playKey = settings.keyOfNote(note);
    if (screen != Editor || !namedBinding(Editor, playKey, Qt::NoModifier))
        return playKey;
    const int digit = Settings::defaultKeyOfNote(note);
    // The default key is free only if the player has not given it to a note. Otherwise the note
    // has no key in the editor, told by 0, which callers must expect.
    return settings.noteOfKey(digit) == 0 ? digit : 0;
}

// Asks noteKey, not the settings directly, so that the key that plays a note is the one the help
// shows. Notes count from 1, which leaves 0 for no note.
int ScreenKeys::noteOf(Screen screen, int key, const Settings& settings)
{
    for (int note = 1; note <= Settings::NoteCount; ++note) {
        // A note without a key has 0 from noteKey; without this test an event whose key is 0 would
        // play it.
        if (key != 0 && noteKey(screen, note, settings) == key)
            return note;
    }
    return 0;
}

QString ScreenKeys::keysText(Screen screen, const Line& line, const Settings& settings)
{
    switch (line.kind) {
    case PlayKeys: {
        QStringList keys;
        for (int note = 1; note <= Settings::NoteCount; ++note) {
            const int key = noteKey(screen, note, settings);
            // A note without a key keeps its place with a dash, so the n-th text still belongs to
            // the n-th lane.
            keys << (key ? QKeySequence(key).toString(QKeySequence::NativeText) : QStringLiteral("\u2013"));
        }
        return keys.join(QLatin1Char(' '));
    }
    case Typing:
        return QStringLiteral("typing");
    case AnyOtherKey:
        // The title screen has this line alone and says "any key"; the screen for a lane's new key
        // also names Escape, so it says "any other key".
        return of(screen).lines.size() == 1 ? QStringLiteral("any key") : QStringLiteral("any other key");
    case NamedKeys:
        break;
    }
    // Keys that do the same are alternatives; keys that do different
    // things go with the words the line gives them, in their order.
    QStringList groups;
    Action last = NoAction;
    for (const Binding& binding : line.bindings) {
        // Only neighbours with the same action are joined, so a line's alternatives must be listed
        // next to each other. Redo becomes "Ctrl+Y or Ctrl+Shift+Z"; cut, copy and paste are
        // parted by slashes. The empty test guards last() on the first turn.
        if (!groups.isEmpty() && binding.action == last)
            groups.last() += QStringLiteral(" or ") + bindingText(binding);
        else
            groups << bindingText(binding);
        last = binding.action;
    }
    return groups.join(QStringLiteral(" / "));
}

// Help keys get a line each, while the fullscreen keys are gathered into one line that comes last,
// wherever they stand among the reserved keys.
QStringList ScreenKeys::everyScreenLines()
{
    QStringList lines;
    QString fullScreen;
    for (const ReservedKeys::Reserved& reserved : ReservedKeys::all()) {
        if (reserved.use == ReservedKeys::Help)
            lines << QStringLiteral("%1: %2").arg(reserved.name, reserved.does);
        else if (reserved.use == ReservedKeys::FullScreen)
            fullScreen += (fullScreen.isEmpty() ? QString() : QStringLiteral(" or ")) + reserved.name;
    }
    lines << QStringLiteral("%1: fullscreen on or off").arg(fullScreen);
    return lines;
}

QStringList ScreenKeys::helpLines(Screen screen, const Settings& settings)
{
    QStringList lines;
    // Both texts go into a single arg call, so a percent sign in a key's name or in the words is
    // not taken for a place marker.
    for (const Line& line : of(screen).lines)
        lines << QStringLiteral("%1: %2").arg(keysText(screen, line, settings), line.what);
    return lines + everyScreenLines();
}

// In brief: an arrow as an arrow, arrows held with the same modifiers run
// together ("Shift+\u2191\u2193"), and of keys that do the same only the
// first.
QString ScreenKeys::briefKeysText(Screen screen, const Line& line, const Settings& settings, int laneCount)
{
    if (line.kind == PlayKeys) {
        QStringList noteKeys;
        // Only the first `laneCount` notes are shown, and one without a key is left out, where
        // keysText would put a dash.
        for (int note = 1; note <= laneCount; ++note) {
            if (const int key = noteKey(screen, note, settings))
                noteKeys << QKeySequence(key).toString(QKeySequence::NativeText);
        }
        return noteKeys.join(QLatin1Char(' '));
    }
    if (line.kind != NamedKeys)
        return keysText(screen, line, settings);
    const QHash<int, QString> arrows{ { Qt::Key_Up, QStringLiteral("\u2191") },
                                      { Qt::Key_Down, QStringLiteral("\u2193") },
                                      { Qt::Key_Left, QStringLiteral("\u2190") },
                                      { Qt::Key_Right, QStringLiteral("\u2192") } };
    QString text;
    Action last = NoAction;
    for (const Binding& binding : line.bindings) {
        // Of neighbours with one action the first stands for all: save, listed as S and Ctrl+S, is
        // written as S.
        if (binding.action == last)
            continue;
        last = binding.action;
        if (arrows.contains(binding.key)) {
            // The modifiers are written once, before the first arrow, and those of later arrows
            // are not looked at. Arrows on one line must therefore share their modifiers.
            if (text.isEmpty())
                text = QKeySequence(int(binding.modifiers)).toString(QKeySequence::NativeText);
            text += arrows.value(binding.key);
            continue;
        }
        text += (text.isEmpty() ? QString() : QStringLiteral(" ")) + bindingText(binding);
    }
    return text;
}

// Gives one row, or two where the screen has Ctrl commands: the plain keys first, the commands
// below them.
QStringList ScreenKeys::barLines(Screen screen, const Settings& settings, int laneCount)
{
    const QString separator = QStringLiteral("     ");
    QStringList plain;
    QStringList commands;
    for (const Line& line : of(screen).lines) {
        // A brief of no words leaves the keys alone, and typing out.
        if (line.kind == Typing && !line.brief.isNull() && line.brief.isEmpty())
            continue;
        QString text = briefKeysText(screen, line, settings, laneCount);
        if (line.brief.isNull())
            text += QLatin1Char(' ') + line.what;
        else if (!line.brief.isEmpty())
            text += QLatin1Char(' ') + line.brief;
        // The first binding decides the row. Save begins with plain S and goes in the upper row,
        // though Ctrl+S is listed too; undo begins with Ctrl+Z and goes in the lower.
        const bool command = !line.bindings.isEmpty() && (line.bindings.first().modifiers & Ctrl);
        (command ? commands : plain) << text;
    }
    // The row of plain keys is there even when empty, so the result has at least one line.
    QStringList lines{ plain.join(separator) };
    if (!commands.isEmpty())
        lines << commands.join(separator);
    return lines;
}

// The keys of all screens in one text, in the order of the Screen values. The keys that work
// everywhere come once at the end, not under each screen as helpLines gives them.
QStringList ScreenKeys::everyScreensLines(const Settings& settings)
{
    QStringList lines;
    for (int screen = 0; screen < ScreenCount; ++screen) {
        lines << of(Screen(screen)).name;
        for (const Line& line : of(Screen(screen)).lines)
            lines << QStringLiteral("    %1: %2").arg(keysText(Screen(screen), line, settings), line.what);
    }
    lines << QStringLiteral("Every screen");
    for (const QString& line : everyScreenLines())
        lines << QStringLiteral("    ") + line;
    return lines;
}
