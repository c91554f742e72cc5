// The player's settings: the file read strictly, a bad value costing only
// its own setting; the game and the editor on the player's keys; and the
// input offset moving the judging of presses and releases.

#include "BGSpinner.h"
#include "FileContent.h"
#include "GameReplay.h"
#include "MainMenu.h"
#include "Settings.h"
#include "SongEditor.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using Keys = QList<int>;

// The keys of notes 1 to 4 when nothing valid is set. Rows below name Qt::Key_1 to Qt::Key_4
// wherever a note falls back to its own key.
const Keys DefaultKeys{ Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4 };
const Keys DFJK{ Qt::Key_D, Qt::Key_F, Qt::Key_J, Qt::Key_K };

// Puts the key of note 1 at index 0, so one comparison covers all notes in order.
Keys keysOf(const Settings& settings)
{
    Keys keys;
    // Notes count from 1 to NoteCount inclusive; 0 stands for a rest in the songs below.
    for (int note = 1; note <= Settings::NoteCount; ++note)
        keys << settings.keyOfNote(note);
    return keys;
}

// Settings with the play keys named in `keys`, one name after another,
// and the input offset.
Settings playerSettings(const QString& keys, int inputOffsetMs = 0)
{
    // The values go in as text under the names the file uses, so they pass the same checks as a
    // player's own lines without a file being written.
    QVariantMap values;
    // Skipping empty parts makes "" an empty list, so no key is set and the notes keep their
    // defaults. offsetMovesTheJudging relies on this when it presses 1.
    const QStringList names = keys.split(' ', Qt::SkipEmptyParts);
    // Fewer names than notes is fine: "D" sets key1 alone, and "2 1" sets key1 to 2 and key2 to 1.
    for (int note = 1; note <= names.size(); ++note)
        values.insert(QString("key%1").arg(note), names.at(note - 1));
    // The offset is set even when it is 0, which is a valid value and so adds no console line.
    values.insert("inputOffsetMs", QString::number(inputOffsetMs));
    return Settings::fromValues(values);
}

} // namespace

// QtTest runs these slots in the order declared, with initTestCase first and cleanupTestCase last.
// A slot ending in _data fills the table for the slot of the same name, which then runs once per
// row. The replays and the editor share one hidden window; the tests that only read settings do
// not touch it.
class TestSettings : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void readsTheFile_data();
    void readsTheFile();
    void readsTheAudioBuffer_data();
    void readsTheAudioBuffer();
    void noFileGivesTheDefaults();
    void readsTheHitErrorMeter_data();
    void readsTheHitErrorMeter();
    void readsTheBackingSettings_data();
    void readsTheBackingSettings();
    void readsTheOptions_data();
    void readsTheOptions();
    void keepsWhatItRefused();
    void gameFollowsThePlayersKeys_data();
    void gameFollowsThePlayersKeys();
    void editorFollowsThePlayersKeys();
    void offsetMovesTheJudging_data();
    void offsetMovesTheJudging();

private:
    // Owned by this class from initTestCase to cleanupTestCase. The tests change its scene but
    // must not delete it.
    Honkarama* window = nullptr;
};

void TestSettings::initTestCase()
{
    window = openGameWindow();
    // A failure here keeps QtTest from running the test functions, so they may use the window
    // without checking it.
    QVERIFY(window);
    // Ticks repaint nothing while the window is hidden, so replays run fast.
    window->hide();
}

void TestSettings::cleanupTestCase()
{
    // Deleting a null pointer does nothing, so this also holds when the window was never opened.
    delete window;
}

// Each row gives the bytes of a file, the keys and offset expected from it, and the console lines
// in the order they are printed. An empty list means the file must be read without a word.
void TestSettings::readsTheFile_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<Keys>("keys");
    QTest::addColumn<int>("inputOffsetMs");
    QTest::addColumn<QStringList>("console");

    QTest::newRow("four keys and an offset")
        << QByteArray("key1=D\nkey2=F\nkey3=J\nkey4=K\ninputOffsetMs=-40\n") << DFJK << -40 << QStringList();
    // Names of keys are read in any case, [General] counts as the top level, notes 2 and 3 keep
    // their defaults, and 300 is itself within the range.
    QTest::newRow("in the General section, lower case, the extremes of the offset")
        << QByteArray("[General]\nkey1=d\nkey4=Space\ninputOffsetMs=300\n")
        << Keys{ Qt::Key_D, Qt::Key_2, Qt::Key_3, Qt::Key_Space } << 300 << QStringList();
    // Clashes are judged on the keys as they end up, not against the defaults: note 1 may have 2
    // because note 2 has moved to 1. -300 is the lower end, also allowed.
    QTest::newRow("two notes trade keys") << QByteArray("key1=2\nkey2=1\ninputOffsetMs=-300\n")
                                         << Keys{ Qt::Key_2, Qt::Key_1, Qt::Key_3, Qt::Key_4 } << -300 << QStringList();

    // Both comment marks, an empty line, spaces around the name and the value, and line ends with
    // and without a carriage return must leave no trace in the values.
    QTest::newRow("keys as the README names them, comments, spaces and Windows line ends")
        << QByteArray("# My keys\r\n; for the right hand\n\n  key1 = PgUp  \r\nkey2=Space\nkey3=Tab\nkey4=F6\n"
                      "inputOffsetMs = -12\n")
        << Keys{ Qt::Key_PageUp, Qt::Key_Space, Qt::Key_Tab, Qt::Key_F6 } << -12 << QStringList();
    // A semicolon starts a comment at the start of a line, but after the "=" it is the value.
    QTest::newRow("\";\" as a key") << QByteArray("key1=;\n") << Keys{ Qt::Key_Semicolon, Qt::Key_2, Qt::Key_3, Qt::Key_4 }
                                   << 0 << QStringList();
    // A backslash at the end of a line does not join the next line to it, so key2=F still counts.
    QTest::newRow("\"\\\" as a key, the next line read on its own")
        << QByteArray("key1=\\\nkey2=F\n") << Keys{ Qt::Key_Backslash, Qt::Key_F, Qt::Key_3, Qt::Key_4 } << 0
        << QStringList();
    // The line splits at its first "=", so the second one is left as the value.
    QTest::newRow("\"=\" as a key") << QByteArray("key1==\n") << Keys{ Qt::Key_Equal, Qt::Key_2, Qt::Key_3, Qt::Key_4 }
                                   << 0 << QStringList();
    QTest::newRow("\"#\" as a key") << QByteArray("key1=#\n") << Keys{ Qt::Key_NumberSign, Qt::Key_2, Qt::Key_3, Qt::Key_4 }
                                   << 0 << QStringList();
    // A lone quote is a value like another; it neither opens a string nor gets stripped.
    QTest::newRow("a quote as a key") << QByteArray("key4=\"\n") << Keys{ Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_QuoteDbl }
                                      << 0 << QStringList();
    // The last line decides even when it is bad: key2 falls back to its default 2, not to the J
    // given before. The earlier key1=D is replaced without a console line.
    QTest::newRow("a setting given twice: the last line counts")
        << QByteArray("key1=D\nkey1=F\nkey2=J\nkey2=Foo\n") << Keys{ Qt::Key_F, Qt::Key_2, Qt::Key_3, Qt::Key_4 } << 0
        << QStringList{ "Setting key2 \"Foo\": not the name of one key; using 2" };

    // The value is "D\" as written, which names no key. What matters is that key2 on the next line
    // is not swallowed.
    QTest::newRow("a bad line before a good one: a key and a backslash")
        << QByteArray("key1=D\\\nkey2=F\n") << Keys{ Qt::Key_1, Qt::Key_F, Qt::Key_3, Qt::Key_4 } << 0
        << QStringList{ "Setting key1 \"D\\\": not the name of one key; using 1" };
    // The open quote stays part of the value, hence the two quotes in the console line, and ends
    // with its line.
    QTest::newRow("a bad line before a good one: an open quote")
        << QByteArray("key1=\"D\nkey2=F\n") << Keys{ Qt::Key_1, Qt::Key_F, Qt::Key_3, Qt::Key_4 } << 0
        << QStringList{ "Setting key1 \"\"D\": not the name of one key; using 1" };
    // Without "=" there is no name to blame, so the console shows the whole line and note 1 keeps
    // its default.
    QTest::newRow("a bad line before a good one: no \"=\"")
        << QByteArray("key1 D\nkey2=F\n") << Keys{ Qt::Key_1, Qt::Key_F, Qt::Key_3, Qt::Key_4 } << 0
        << QStringList{ "Setting key1 D is not a name, \"=\" and a value; ignored" };
    // An unknown word, a key with a modifier, a sequence of two keys and an empty value are all
    // refused, each with a line of its own.
    QTest::newRow("not keys") << QByteArray("key1=Foo\nkey2=Ctrl+D\nkey3=D, F\nkey4=\n") << DefaultKeys << 0
                              << QStringList{ "Setting key1 \"Foo\": not the name of one key; using 1",
                                              "Setting key2 \"Ctrl+D\": not the name of one key; using 2",
                                              "Setting key3 \"D, F\": not the name of one key; using 3",
                                              "Setting key4 \"\": not the name of one key; using 4" };
    // The comma does not split the value in two; the first key of the list is not taken.
    QTest::newRow("a list is not a key")
        << QByteArray("key1=D,F\nkey2=F\n") << Keys{ Qt::Key_1, Qt::Key_F, Qt::Key_3, Qt::Key_4 } << 0
        << QStringList{ "Setting key1 \"D,F\": not the name of one key; using 1" };
    // Only the few keys in the next rows are kept back. Keys that the menus or the editor also use
    // may be given to notes.
    QTest::newRow("the menus' and the editor's keys are the player's")
        << QByteArray("key1=Up\nkey2=Home\nkey3=P\nkey4=y\n") << Keys{ Qt::Key_Up, Qt::Key_Home, Qt::Key_P, Qt::Key_Y }
        << 0 << QStringList();
    // The names are good keys here, so the refusal gives a different reason: the key and what the
    // game uses it for.
    QTest::newRow("the keys the game keeps for itself")
        << QByteArray("key1=Return\nkey2=Esc\nkey3=F1\nkey4=F11\n") << DefaultKeys << 0
        << QStringList{ "Setting key1 \"Return\": a key the game keeps for itself (Return: choose); using 1",
                        "Setting key2 \"Esc\": a key the game keeps for itself (Esc: back, and the pause in a song); "
                        "using 2",
                        "Setting key3 \"F1\": a key the game keeps for itself (F1: the keys of the screen); using 3",
                        "Setting key4 \"F11\": a key the game keeps for itself (F11: fullscreen on or off); using 4" };
    // The refused F5 costs note 2 alone; the notes before and after it still take D and J.
    QTest::newRow("F5, the restart, beside good keys")
        << QByteArray("key1=D\nkey2=F5\nkey3=J\n") << Keys{ Qt::Key_D, Qt::Key_2, Qt::Key_J, Qt::Key_4 } << 0
        << QStringList{ "Setting key2 \"F5\": a key the game keeps for itself (F5: restart the song); using 2" };
    QTest::newRow("a kept key beside a good one")
        << QByteArray("key1=F1\nkey2=F\n") << Keys{ Qt::Key_1, Qt::Key_F, Qt::Key_3, Qt::Key_4 } << 0
        << QStringList{ "Setting key1 \"F1\": a key the game keeps for itself (F1: the keys of the screen); using 1" };

    // When two notes ask for the same key, the one with the higher number falls back to its
    // default.
    QTest::newRow("two notes on one key: the later gives way")
        << QByteArray("key1=D\nkey2=D\n") << Keys{ Qt::Key_D, Qt::Key_2, Qt::Key_3, Qt::Key_4 } << 0
        << QStringList{ "Setting key2 \"D\": also the key of key1; using 2" };
    // The exception to the row before: 2 is note 2's own default, so note 2 has nothing to fall
    // back to. Note 1 gives way instead, though it comes first, and returns to 1.
    QTest::newRow("a moved note on another note's own key gives way")
        << QByteArray("key1=2\nkey2=2\n") << DefaultKeys << 0
        << QStringList{ "Setting key1 \"2\": also the key of key2; using 1" };
    // One fallback can cause another. Note 3 loses D to note 1 and returns to 3, but note 2 had
    // taken 3, so note 2 returns to 2. A single pass over the notes in order would leave notes 2
    // and 3 on the same key.
    QTest::newRow("a note that gives way meets another")
        << QByteArray("key1=D\nkey2=3\nkey3=D\n") << Keys{ Qt::Key_D, Qt::Key_2, Qt::Key_3, Qt::Key_4 } << 0
        << QStringList{ "Setting key3 \"D\": also the key of key1; using 3",
                        "Setting key2 \"3\": also the key of key3; using 2" };

    // One past the limit falls back to 0; the value is not pulled in to 300.
    QTest::newRow("offset too large") << QByteArray("inputOffsetMs=301\n") << DefaultKeys << 0
                                      << QStringList{ "Setting inputOffsetMs \"301\": not a whole number of milliseconds "
                                                      "from -300 to 300; using 0" };
    QTest::newRow("offset too small, keys still read") << QByteArray("key1=D\ninputOffsetMs=-301\n")
                                                       << Keys{ Qt::Key_D, Qt::Key_2, Qt::Key_3, Qt::Key_4 } << 0
                                                       << QStringList{ "Setting inputOffsetMs \"-301\": not a whole number "
                                                                       "of milliseconds from -300 to 300; using 0" };
    QTest::newRow("offset not a number") << QByteArray("inputOffsetMs=soon\n") << DefaultKeys << 0
                                         << QStringList{ "Setting inputOffsetMs \"soon\": not a whole number of "
                                                         "milliseconds from -300 to 300; using 0" };
    // A fraction is refused, not rounded to 12 or 13.
    QTest::newRow("offset not whole") << QByteArray("inputOffsetMs=12.5\n") << DefaultKeys << 0
                                      << QStringList{ "Setting inputOffsetMs \"12.5\": not a whole number of "
                                                      "milliseconds from -300 to 300; using 0" };
    // The number does not fit in 32 bits. It must be refused as a whole, never cut down to
    // something that happens to lie in the range.
    QTest::newRow("offset far beyond any int") << QByteArray("inputOffsetMs=99999999999\n") << DefaultKeys << 0
                                               << QStringList{ "Setting inputOffsetMs \"99999999999\": not a whole "
                                                               "number of milliseconds from -300 to 300; using 0" };

    // Inside a section a setting is named with the section in front, so key2 under [keys] is not
    // note 2's key and note 2 keeps its default.
    QTest::newRow("unknown settings are named and ignored")
        << QByteArray("kye1=D\n[keys]\nkey2=F\n") << DefaultKeys << 0
        << QStringList{ "Setting kye1 is unknown; ignored", "Setting keys/key2 is unknown; ignored" };
    // Without its closing bracket "[broken" opens no section, so key1=D below it still counts as a
    // top-level setting.
    QTest::newRow("lines that are not settings, around a good one")
        << QByteArray("[broken\nkey1=D\nkey2\n") << Keys{ Qt::Key_D, Qt::Key_2, Qt::Key_3, Qt::Key_4 } << 0
        << QStringList{ "Setting [broken is not a name, \"=\" and a value; ignored",
                        "Setting key2 is not a name, \"=\" and a value; ignored" };
    // A terminal would take these for commands: the game's own lines show
    // them as "?".
    QTest::newRow("terminal escapes in names and values")
        << QByteArray("key1=\x1b[2J\nkey\x1b]0;x\x07=D\n\x1b[31mred\n") << DefaultKeys << 0
        << QStringList{ "Setting ?[31mred is not a name, \"=\" and a value; ignored",
                        "Setting key1 \"?[2J\": not the name of one key; using 1", "Setting key?]0;x? is unknown; ignored" };
}

void TestSettings::readsTheFile()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, console);
    QTemporaryDir folder;
    const QString path = folder.filePath("settings.ini");
    // Opened without text mode, so the carriage returns and odd bytes of a row reach the disk
    // unchanged. A short write also fails the check below.
    QFile written(path);
    QVERIFY(written.open(QIODevice::WriteOnly) && written.write(file) == file.size());
    // Closing flushes the buffer; fromFile opens the path on its own and would otherwise find an
    // empty or partial file.
    written.close();

    // The recorder has to exist before the file is read, because the refusals are printed during
    // the reading.
    ConsoleRecorder recorder;
    const Settings settings = Settings::fromFile(path);
    QTEST(keysOf(settings), "keys");
    QTEST(settings.inputOffsetMs(), "inputOffsetMs");
    console.replaceInStrings("@", path);
    // The whole list is compared, so a missing, extra or reordered line fails. Lines that are no
    // settings come first: in the row with the terminal escapes the last line of the file heads
    // the console.
    QCOMPARE(recorder.lines(), console);
    // The game only ever reads the file.
    QFile read(path);
    QVERIFY(read.open(QIODevice::ReadOnly));
    QCOMPARE(read.readAll(), file);
}

// The rows test the limits 128 and 4096 from both sides, and what a second line does to the first.
void TestSettings::readsTheAudioBuffer_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("audioBufferFrames");
    QTest::addColumn<QStringList>("console");

    // Held as an int because the values of a row must have exactly the type of their column.
    const int byDefault = Settings::DefaultAudioBufferFrames;
    // The shared end of the refusals below; each row puts the setting's name and the refused value
    // in front of it.
    const QString reason = QString(": not a whole number of frames from 128 to 4096; using %1").arg(byDefault);
    QTest::newRow("left out") << QByteArray("key1=D\n") << byDefault << QStringList();
    QTest::newRow("raised, beside the other settings")
        << QByteArray("key1=D\naudioBufferFrames=1024\ninputOffsetMs=10\n") << 1024 << QStringList();
    QTest::newRow("the smallest") << QByteArray("audioBufferFrames = 128\n") << 128 << QStringList();
    QTest::newRow("the largest") << QByteArray("audioBufferFrames=4096\n") << 4096 << QStringList();
    // Any whole number in the range is taken as it is, with no rounding to 256 or 512.
    QTest::newRow("no power of two") << QByteArray("audioBufferFrames=300\n") << 300 << QStringList();
    QTest::newRow("too small") << QByteArray("audioBufferFrames=127\n") << byDefault
                               << QStringList{ "Setting audioBufferFrames \"127\"" + reason };
    QTest::newRow("too large") << QByteArray("audioBufferFrames=4097\n") << byDefault
                               << QStringList{ "Setting audioBufferFrames \"4097\"" + reason };
    // Zero has no special meaning such as "choose for me"; it is refused like other numbers below
    // 128.
    QTest::newRow("none") << QByteArray("audioBufferFrames=0\n") << byDefault
                          << QStringList{ "Setting audioBufferFrames \"0\"" + reason };
    // The good last line gives 512, yet the bad line before it is still reported on the console.
    QTest::newRow("not a number, and a good one after it counts")
        << QByteArray("audioBufferFrames=large\naudioBufferFrames=512\n") << 512
        << QStringList{ "Setting audioBufferFrames \"large\"" + reason };
    QTest::newRow("not whole") << QByteArray("audioBufferFrames=256.5\n") << byDefault
                               << QStringList{ "Setting audioBufferFrames \"256.5\"" + reason };
    // Here the last line is the bad one, and the result is the default, not the 512 read just
    // before.
    QTest::newRow("a good one, then a bad one") << QByteArray("audioBufferFrames=512\naudioBufferFrames=-512\n")
                                                << byDefault
                                                << QStringList{ "Setting audioBufferFrames \"-512\"" + reason };
}

void TestSettings::readsTheAudioBuffer()
{
    QFETCH(QByteArray, file);
    QTemporaryDir folder;
    const QString path = folder.filePath("settings.ini");
    QVERIFY(writeFile(path, file));
    ConsoleRecorder recorder;
    const Settings settings = Settings::fromFile(path);
    QTEST(settings.audioBufferFrames(), "audioBufferFrames");
    QTEST(recorder.lines(), "console");
}

// No file is a normal start and stays silent; something at the path that cannot be read gets one
// console line. Both give the defaults.
void TestSettings::noFileGivesTheDefaults()
{
    QTemporaryDir folder;
    ConsoleRecorder recorder;
    // First no path at all, then a path in an existing folder where no file has been made.
    for (const QString& path : { QString(), folder.filePath("settings.ini") }) {
        const Settings settings = Settings::fromFile(path);
        QCOMPARE(keysOf(settings), DefaultKeys);
        QCOMPARE(settings.inputOffsetMs(), 0);
        // The cast gives both sides of the comparison the same type.
        QCOMPARE(settings.audioBufferFrames(), int(Settings::DefaultAudioBufferFrames));
    }
    QVERIFY(recorder.lines().isEmpty());
    // Reading must not leave a new settings file behind.
    QVERIFY(!QFile::exists(folder.filePath("settings.ini")));

    // A folder where the file should be cannot be read: one line says so.
    const QString path = folder.filePath("settings.ini");
    // Makes a folder of the file's own name, so the path exists but cannot be read as a file.
    QVERIFY(QDir().mkpath(path));
    QCOMPARE(keysOf(Settings::fromFile(path)), DefaultKeys);
    // The recorder has been running since the start and was empty above, so this one line comes
    // from the folder.
    QCOMPARE(recorder.lines(),
             QStringList{ "Settings file '" + path + "' cannot be read (is a directory); using the default settings" });
}

// The values go to Settings as a map, with no file in between. A missing setting and a refused one
// both give off, but only the refused one prints a line.
void TestSettings::readsTheHitErrorMeter_data()
{
    QTest::addColumn<QVariantMap>("values");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QStringList>("console");

    QTest::newRow("off unless asked for") << QVariantMap() << false << QStringList();
    QTest::newRow("on") << QVariantMap{ { "hitErrorMeter", "on" } } << true << QStringList();
    QTest::newRow("off") << QVariantMap{ { "hitErrorMeter", "off" } } << false << QStringList();
    QTest::newRow("neither") << QVariantMap{ { "hitErrorMeter", "yes" } } << false
                             << QStringList{ "Setting hitErrorMeter \"yes\": neither on nor off; using off" };
}

// Covers both ends of the volume, the two switch words, and the defaults of 80 percent and a
// count-in that is heard.
void TestSettings::readsTheBackingSettings_data()
{
    QTest::addColumn<QVariantMap>("values");
    QTest::addColumn<int>("volume");
    QTest::addColumn<bool>("countIn");
    QTest::addColumn<QStringList>("console");

    QTest::newRow("the defaults") << QVariantMap() << 80 << true << QStringList();
    // Volume 0 is a valid choice and must not be mistaken for a setting left out, which would give
    // 80.
    QTest::newRow("quiet, no count-in") << QVariantMap{ { "backingVolume", "0" }, { "countIn", "off" } } << 0 << false
                                        << QStringList();
    QTest::newRow("full") << QVariantMap{ { "backingVolume", "100" }, { "countIn", "on" } } << 100 << true
                          << QStringList();
    // Two bad values in one map give two lines, and each setting returns to its own default. "1"
    // is not another way to write on.
    QTest::newRow("too loud, and neither")
        << QVariantMap{ { "backingVolume", "101" }, { "countIn", "1" } } << 80 << true
        << QStringList{ "Setting backingVolume \"101\": not a whole number of percent from 0 to 100; using 80",
                        "Setting countIn \"1\": neither on nor off; using on" };
}

void TestSettings::readsTheBackingSettings()
{
    QFETCH(QVariantMap, values);
    QFETCH(QStringList, console);
    ConsoleRecorder recorder;
    const Settings settings = Settings::fromValues(values);
    QTEST(settings.backingVolumePercent(), "volume");
    QTEST(settings.countInHeard(), "countIn");
    QCOMPARE(recorder.lines(), console);
}

// Each setting of the options screen read from its line, as the file
// would write it back; a bad value costs its default and a console line.
void TestSettings::readsTheOptions_data()
{
    // "read" is the text expected back from valueText, and "why" the reason inside the refusal. An
    // empty "why" marks a value that must be accepted silently.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("read");
    QTest::addColumn<QString>("why");

    const QString percent = "not a whole number of percent from 0 to 100";
    const QString steps = "not a number from 0.5 to 2.0 in steps of 0.1";
    const QString onOff = "neither on nor off";
    QTest::newRow("horn volume") << "hornVolume" << "50" << "50" << QString();
    QTest::newRow("horn volume silent") << "hornVolume" << "0" << "0" << QString();
    // The result 100 is the default, not 101 cut down to the limit; the reason in the last column
    // is what tells the two apart.
    QTest::newRow("horn volume above full") << "hornVolume" << "101" << "100" << percent;
    QTest::newRow("menu volume") << "menuVolume" << "35" << "35" << QString();
    QTest::newRow("menu volume not whole") << "menuVolume" << "3.5" << "100" << percent;
    QTest::newRow("scroll speed") << "scrollSpeed" << "1.5" << "1.5" << QString();
    // The text is brought to one form: ".5" comes back as "0.5", and "2" in the next row as "2.0".
    QTest::newRow("scroll speed at its least, written shorter") << "scrollSpeed" << ".5" << "0.5" << QString();
    QTest::newRow("scroll speed at its most, a whole number") << "scrollSpeed" << "2" << "2.0" << QString();
    // A value between two steps is refused and gives 1.0; it is not rounded to 1.2 or 1.3.
    QTest::newRow("scroll speed between steps") << "scrollSpeed" << "1.25" << "1.0" << steps;
    QTest::newRow("scroll speed too fast") << "scrollSpeed" << "2.1" << "1.0" << steps;
    QTest::newRow("scroll speed a word") << "scrollSpeed" << "fast" << "1.0" << steps;
    QTest::newRow("constant speed") << "constantSpeed" << "on" << "on" << QString();
    QTest::newRow("constant speed neither") << "constantSpeed" << "yes" << "off" << onOff;
    QTest::newRow("note travel") << "noteTravelMs" << "2250" << "2250" << QString();
    // 499 is one below the least, and falls back to the default 1500 instead of rising to 500.
    QTest::newRow("note travel too short") << "noteTravelMs" << "499" << "1500"
                                           << "not a whole number of milliseconds from 500 to 10000";
    QTest::newRow("colour-blind palette") << "colourBlindPalette" << "on" << "on" << QString();
    // The words on and off must be in lower case, unlike the names of keys, where "d" is as good
    // as "D".
    QTest::newRow("colour-blind palette in capitals") << "colourBlindPalette" << "ON" << "off" << onOff;
    QTest::newRow("fewer flashes") << "fewerFlashes" << "on" << "on" << QString();
    // A setting with nothing after its "=" is a refused value, so it prints a line, unlike a
    // setting left out.
    QTest::newRow("fewer flashes empty") << "fewerFlashes" << "" << "off" << onOff;
}

void TestSettings::readsTheOptions()
{
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(QString, why);
    ConsoleRecorder recorder;
    const Settings settings = Settings::fromValues({ { name, value } });
    QTEST(settings.valueText(name), "read");
    // The line is built from the value in use; the check above has already compared that value
    // with the table, so a wrong fallback cannot hide here.
    const QString line =
        why.isEmpty() ? QString() : QString("Setting %1 \"%2\": %3; using %4").arg(name, value, why, settings.valueText(name));
    // An accepted value must leave an empty refusal, and a refused one the same text as on the
    // console.
    QCOMPARE(settings.refusalOf(name), line);
    QCOMPARE(recorder.lines(), line.isEmpty() ? QStringList() : QStringList{ line });
}

// What the options screen marks: the console's line for each setting whose
// counting line was refused, and the other lines the file gave in vain. A
// refusal ends with a later good line, and with a change on the screen.
void TestSettings::keepsWhatItRefused()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("settings.ini");
    // Refusals that stand (the offset, key1, key3), a line replaced by a later one (key2,
    // hitErrorMeter), an unknown name and a line without "=".
    QVERIFY(writeFile(path, "inputOffsetMs=500\nkey1=Esc\nkey2=5\nkey2=D\nkey3=D\nhitErrorMeter=no\n"
                            "hitErrorMeter=on\nvolume=50\nno equals sign\n"));
    ConsoleRecorder recorder;
    Settings settings = Settings::fromFile(path);
    QCOMPARE(settings.refusalOf("inputOffsetMs"),
             QString("Setting inputOffsetMs \"500\": not a whole number of milliseconds from -300 to 300; using 0"));
    QCOMPARE(settings.refusalOf("key1"), QString("Setting key1 \"Esc\": a key the game keeps for itself (Esc: back, and "
                                                 "the pause in a song); using 1"));
    QCOMPARE(settings.refusalOf("key2"), QString());
    // Note 2 ends up on D through its last line, so the clash is with that and not with the 5
    // given first.
    QCOMPARE(settings.refusalOf("key3"), QString("Setting key3 \"D\": also the key of key2; using 3"));
    // The "no" was refused, but the "on" after it counts, so nothing is left to mark on the
    // screen.
    QCOMPARE(settings.refusalOf("hitErrorMeter"), QString());
    // Lines without "=" come before unknown names, though volume stands first in the file. The
    // outer parentheses keep the macro from splitting its arguments at the comma.
    QCOMPARE(settings.otherRefusals(), (QStringList{ "Setting no equals sign is not a name, \"=\" and a value; ignored",
                                                     "Setting volume is unknown; ignored" }));
    // Three refusals that stand, two other lines, and hitErrorMeter's "no", which the console
    // reported although a later line made up for it. key2=5 adds none, being a good key that was
    // merely replaced.
    QCOMPARE(recorder.lines().size(), 6);

    // Setting a good value clears the refusal of that setting, so the mark disappears with the
    // change.
    settings.setInputOffsetMs(12);
    QCOMPARE(settings.refusalOf("inputOffsetMs"), QString());
    QCOMPARE(settings.valueText("inputOffsetMs"), QString("12"));
}

void TestSettings::readsTheHitErrorMeter()
{
    QFETCH(QVariantMap, values);
    QFETCH(QStringList, console);
    ConsoleRecorder recorder;
    QTEST(Settings::fromValues(values).showsHitErrorMeter(), "shown");
    QCOMPARE(recorder.lines(), console);
}

// In a script "@" moves the song to a beat, "+" presses a key and "-" lets it go. The last three
// columns are the state once the script ends: the combo, the note sounding (0 for none) and the
// failed beats.
void TestSettings::gameFollowsThePlayersKeys_data()
{
    QTest::addColumn<QVector<int>>("notes");
    QTest::addColumn<int>("difficulty");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("combo");
    QTest::addColumn<int>("sounding");
    QTest::addColumn<int>("failedBeats");

    const QVector<int> lone = restsWith(16, { { 10, 1 } });
    QTest::newRow("D blows note 1") << lone << 1 << "D F J K" << "@10.2 +D" << 1 << 1 << 0;
    // Giving note 1 the key D takes 1 away from it. The script runs on to beat 11 so that the
    // unplayed note has time to fail.
    QTest::newRow("1 then blows nothing") << lone << 1 << "D F J K" << "@10.2 +1 @11" << 0 << 0 << 1;
    QTest::newRow("K blows note 4") << restsWith(16, { { 10, 4 } }) << 4 << "D F J K" << "@10.2 +K" << 1 << 4 << 0;
    QTest::newRow("4 then blows nothing") << restsWith(16, { { 10, 4 } }) << 4 << "D F J K" << "@10.2 +4 @11" << 0 << 0 << 1;
    // F is the key of note 2, but a song of difficulty 1 has one lane, so the press does nothing
    // and the note fails.
    QTest::newRow("a key beyond the song's lanes blows nothing")
        << restsWith(16, { { 10, 2 } }) << 1 << "D F J K" << "@10.2 +F @11" << 0 << 0 << 1;
    // With the keys swapped, 1 must sound note 2: the key is looked up in the player's settings,
    // not read as a number.
    QTest::newRow("a key of another note's default")
        << restsWith(16, { { 10, 2 } }) << 2 << "2 1" << "@10.2 +1" << 1 << 2 << 0;
    // The note is held over slots 5 to 7. Letting go at 6.9, before the last slot, costs the combo
    // and one failed beat.
    QTest::newRow("letting go of the player's key ends a held note early")
        << restsWith(16, { { 5, 1 }, { 6, 1 }, { 7, 1 } }) << 1 << "D" << "@5.1 +D @6.9 -D @7.9" << 0 << 0 << 1;
    // The same script with the wrong key let go: D is still down, so at 7.9 the note sounds and
    // the combo stands.
    QTest::newRow("letting go of 1 does not end it")
        << restsWith(16, { { 5, 1 }, { 6, 1 }, { 7, 1 } }) << 1 << "D" << "@5.1 +D @6.9 -1 @7.9" << 1 << 1 << 0;
}

void TestSettings::gameFollowsThePlayersKeys()
{
    QFETCH(QVector<int>, notes);
    QFETCH(int, difficulty);
    QFETCH(QString, keys);
    QFETCH(QString, script);
    // The replay is given the song's address, so the song is declared first and outlives it.
    Song song = songOf(notes, difficulty);
    ConsoleRecorder console;
    Replay replay(window, &song, playerSettings(keys));
    replay.play(script);
    QTEST(replay.game->judge().combo, "combo");
    QTEST(replay.sounding(), "sounding");
    QTEST(console.count("failed beat"), "failedBeats");
}

// Presses the player's keys and the default ones in the editor, and checks which of them write
// notes.
void TestSettings::editorFollowsThePlayersKeys()
{
    Song song = songOf({ 0, 0, 0 }, 2);
    // The manual clock reads this variable, which stays at 0, so no time passes in the editor
    // during the test.
    qint64 now = 0;
    SongEditor* editor = new SongEditor;
    editor->settings = playerSettings("D F J K");
    editor->setSong(&song);
    editor->setClock(std::unique_ptr<Stopwatch>(new ManualClock(&now)));
    window->setScene(editor);
    // With the timer stopped, only the key presses below act on the editor.
    editor->timer.stop();

    // Traced: D writes 1 in the first slot, Up moves on, F writes 2 in the second, Up moves on
    // again. The last three keys meet the third slot, which must stay 0.
    for (int key : { int(Qt::Key_D), int(Qt::Key_Up), int(Qt::Key_F), int(Qt::Key_Up), int(Qt::Key_1), int(Qt::Key_2),
                     int(Qt::Key_J) })
        pressKey(editor, key);
    // D and F set notes 1 and 2; 1, 2 and the third lane's J, on a song of
    // two lanes, set nothing.
    QCOMPARE(song.notes, (QVector<int>{ 1, 2, 0 }));
    // The song and the clock's time are locals of this function, while the window lives on, so the
    // editor that points to them is taken off the window first.
    window->setScene(new MainMenu(new BGSpinner));
}

// A lone note in slot 10 after two rests, at 120 beats a minute: a press
// is taken from a quarter of a second before beat 10 until a quarter of a
// second after it.
// An offset moves both ends by exactly its milliseconds; the half-beats
// that fail a note not played move with them, so a late press that the
// offset accepts is not also counted as a miss.
void TestSettings::offsetMovesTheJudging_data()
{
    QTest::addColumn<int>("inputOffsetMs");
    QTest::addColumn<QVector<int>>("notes");
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("combo");
    QTest::addColumn<int>("failedBeats");

    // 60000 ms divided by 120 beats; it turns the milliseconds of the table into the beats of a
    // script.
    const double msPerBeat = 500.0;
    const QVector<int> lone = restsWith(16, { { 10, 1 } });
    const int opens = -250;
    const int closes = 250;
    // Presses lie 5 ms to either side of an edge, well clear of the script's rounding to a
    // thousandth of a beat, which is half a millisecond.
    const int margin = 5;
    // The two ends of the allowed offset, a middle value either way, and none; with four presses
    // each this makes 20 rows.
    for (int offset : { -300, -100, 0, 100, 300 }) {
        const struct
        {
            const char* what;
            int ms;
            bool hit;
        } presses[] = { { "before the window opens", opens - margin, false },
                        { "as it opens", opens + margin, true },
                        { "before it closes", closes - margin, true },
                        { "after it closes", closes + margin, false } };
        for (const auto& press : presses) {
            // With an offset of 100 the press before closing is at 10 + (100 + 245) / 500 = 10.69.
            // With -300 the one before opening is at 10 + (-300 - 255) / 500 = 8.89.
            const double at = 10 + (offset + press.ms) / msPerBeat;
            // The script runs to beat 13 because an offset of 300 closes the window as late as
            // 11.1. A hit gives combo 1 and no failed beat, a miss the reverse, so a press counted
            // both ways fails the row.
            QTest::addRow("offset %d ms: %s, %d ms after the beat", offset, press.what, offset + press.ms)
                << offset << lone << QString("@%1 +1 -1 @13").arg(at, 0, 'f', 3) << int(press.hit) << int(!press.hit);
        }
    }

    // Near the end of the song the press is still judged where the offset
    // puts it, though the song itself stands in its last slot.
    QTest::newRow("offset 300 ms: a press in the last slot judged on the note before")
        << 300 << restsWith(12, { { 10, 1 } }) << "@11.05 +1 @12" << 1 << 0;
    // Releases move as presses do: let go in the last slot of a held note
    // costs nothing, let go before it fails the next half-beat.
    const QVector<int> held = restsWith(16, { { 5, 1 }, { 6, 1 }, { 7, 1 } });
    // The press at 5.45 is 225 ms after the beat, still in time, and 7.1 lies in slot 7, the last
    // of the note.
    QTest::newRow("no offset: a release in the held note's last slot") << 0 << held << "@5.45 +1 @7.1 -1 @9" << 1 << 0;
    // 200 ms are 0.4 beats, so the release at 7.1 is judged at 6.7, in slot 6, and fails. The
    // press is judged at 5.05 and is still good.
    QTest::newRow("offset 200 ms: the same release judged in the slot before")
        << 200 << held << "@5.45 +1 @7.1 -1 @9" << 0 << 1;
}

void TestSettings::offsetMovesTheJudging()
{
    QFETCH(int, inputOffsetMs);
    QFETCH(QVector<int>, notes);
    QFETCH(QString, script);
    Song song = songOf(notes);
    ConsoleRecorder console;
    // No keys are named, so note 1 stays on the key 1 that the scripts press.
    Replay replay(window, &song, playerSettings("", inputOffsetMs));
    replay.play(script);
    QTEST(replay.game->judge().combo, "combo");
    QTEST(console.count("failed beat"), "failedBeats");
}

// The window and its scenes need the full application object that this macro creates before
// running the tests.
QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
