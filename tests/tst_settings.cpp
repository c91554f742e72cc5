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

const Keys DefaultKeys{ Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4 };
const Keys DFJK{ Qt::Key_D, Qt::Key_F, Qt::Key_J, Qt::Key_K };

Keys keysOf(const Settings& settings)
{
    Keys keys;
    for (int note = 1; note <= Settings::NoteCount; ++note)
        keys << settings.keyOfNote(note);
    return keys;
}

// Settings with the play keys named in `keys`, one name after another,
// and the input offset.
Settings playerSettings(const QString& keys, int inputOffsetMs = 0)
{
    QVariantMap values;
    const QStringList names = keys.split(' ', Qt::SkipEmptyParts);
    for (int note = 1; note <= names.size(); ++note)
        values.insert(QString("key%1").arg(note), names.at(note - 1));
    values.insert("inputOffsetMs", QString::number(inputOffsetMs));
    return Settings::fromValues(values);
}

} // namespace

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
    void gameFollowsThePlayersKeys_data();
    void gameFollowsThePlayersKeys();
    void editorFollowsThePlayersKeys();
    void offsetMovesTheJudging_data();
    void offsetMovesTheJudging();

private:
    Honkarama* window = nullptr;
};

void TestSettings::initTestCase()
{
    window = openGameWindow();
    QVERIFY(window);
    // Ticks repaint nothing while the window is hidden, so replays run fast.
    window->hide();
}

void TestSettings::cleanupTestCase()
{
    delete window;
}

void TestSettings::readsTheFile_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<Keys>("keys");
    QTest::addColumn<int>("inputOffsetMs");
    QTest::addColumn<QStringList>("console");

    QTest::newRow("four keys and an offset")
        << QByteArray("key1=D\nkey2=F\nkey3=J\nkey4=K\ninputOffsetMs=-40\n") << DFJK << -40 << QStringList();
    QTest::newRow("in the General section, lower case, the extremes of the offset")
        << QByteArray("[General]\nkey1=d\nkey4=Space\ninputOffsetMs=300\n")
        << Keys{ Qt::Key_D, Qt::Key_2, Qt::Key_3, Qt::Key_Space } << 300 << QStringList();
    QTest::newRow("two notes trade keys") << QByteArray("key1=2\nkey2=1\ninputOffsetMs=-300\n")
                                         << Keys{ Qt::Key_2, Qt::Key_1, Qt::Key_3, Qt::Key_4 } << -300 << QStringList();

    QTest::newRow("keys as the README names them, comments, spaces and Windows line ends")
        << QByteArray("# My keys\r\n; for the right hand\n\n  key1 = PgUp  \r\nkey2=Space\nkey3=Tab\nkey4=F5\n"
                      "inputOffsetMs = -12\n")
        << Keys{ Qt::Key_PageUp, Qt::Key_Space, Qt::Key_Tab, Qt::Key_F5 } << -12 << QStringList();
    QTest::newRow("\";\" as a key") << QByteArray("key1=;\n") << Keys{ Qt::Key_Semicolon, Qt::Key_2, Qt::Key_3, Qt::Key_4 }
                                   << 0 << QStringList();
    QTest::newRow("\"\\\" as a key, the next line read on its own")
        << QByteArray("key1=\\\nkey2=F\n") << Keys{ Qt::Key_Backslash, Qt::Key_F, Qt::Key_3, Qt::Key_4 } << 0
        << QStringList();
    QTest::newRow("\"=\" as a key") << QByteArray("key1==\n") << Keys{ Qt::Key_Equal, Qt::Key_2, Qt::Key_3, Qt::Key_4 }
                                   << 0 << QStringList();
    QTest::newRow("\"#\" as a key") << QByteArray("key1=#\n") << Keys{ Qt::Key_NumberSign, Qt::Key_2, Qt::Key_3, Qt::Key_4 }
                                   << 0 << QStringList();
    QTest::newRow("a quote as a key") << QByteArray("key4=\"\n") << Keys{ Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_QuoteDbl }
                                      << 0 << QStringList();
    QTest::newRow("a setting given twice: the last line counts")
        << QByteArray("key1=D\nkey1=F\nkey2=J\nkey2=Foo\n") << Keys{ Qt::Key_F, Qt::Key_2, Qt::Key_3, Qt::Key_4 } << 0
        << QStringList{ "Setting key2 \"Foo\": not the name of one key; using 2" };

    QTest::newRow("a bad line before a good one: a key and a backslash")
        << QByteArray("key1=D\\\nkey2=F\n") << Keys{ Qt::Key_1, Qt::Key_F, Qt::Key_3, Qt::Key_4 } << 0
        << QStringList{ "Setting key1 \"D\\\": not the name of one key; using 1" };
    QTest::newRow("a bad line before a good one: an open quote")
        << QByteArray("key1=\"D\nkey2=F\n") << Keys{ Qt::Key_1, Qt::Key_F, Qt::Key_3, Qt::Key_4 } << 0
        << QStringList{ "Setting key1 \"\"D\": not the name of one key; using 1" };
    QTest::newRow("a bad line before a good one: no \"=\"")
        << QByteArray("key1 D\nkey2=F\n") << Keys{ Qt::Key_1, Qt::Key_F, Qt::Key_3, Qt::Key_4 } << 0
        << QStringList{ "Setting key1 D is not a name, \"=\" and a value; ignored" };
    QTest::newRow("not keys") << QByteArray("key1=Foo\nkey2=Ctrl+D\nkey3=D, F\nkey4=\n") << DefaultKeys << 0
                              << QStringList{ "Setting key1 \"Foo\": not the name of one key; using 1",
                                              "Setting key2 \"Ctrl+D\": not the name of one key; using 2",
                                              "Setting key3 \"D, F\": not the name of one key; using 3",
                                              "Setting key4 \"\": not the name of one key; using 4" };
    QTest::newRow("a list is not a key")
        << QByteArray("key1=D,F\nkey2=F\n") << Keys{ Qt::Key_1, Qt::Key_F, Qt::Key_3, Qt::Key_4 } << 0
        << QStringList{ "Setting key1 \"D,F\": not the name of one key; using 1" };
    QTest::newRow("the menus' keys") << QByteArray("key1=Up\nkey2=Down\nkey3=Left\nkey4=Right\n") << DefaultKeys << 0
                                     << QStringList{ "Setting key1 \"Up\": a key the screens use; using 1",
                                                     "Setting key2 \"Down\": a key the screens use; using 2",
                                                     "Setting key3 \"Left\": a key the screens use; using 3",
                                                     "Setting key4 \"Right\": a key the screens use; using 4" };
    QTest::newRow("the editor's keys") << QByteArray("key1=Home\nkey2=End\nkey3=Ins\nkey4=Del\n") << DefaultKeys << 0
                                       << QStringList{ "Setting key1 \"Home\": a key the screens use; using 1",
                                                       "Setting key2 \"End\": a key the screens use; using 2",
                                                       "Setting key3 \"Ins\": a key the screens use; using 3",
                                                       "Setting key4 \"Del\": a key the screens use; using 4" };
    QTest::newRow("letters and keys the screens use")
        << QByteArray("key1=P\nkey2=s\nkey3=Y\nkey4=Return\n") << DefaultKeys << 0
        << QStringList{ "Setting key1 \"P\": a key the screens use; using 1",
                        "Setting key2 \"s\": a key the screens use; using 2",
                        "Setting key3 \"Y\": a key the screens use; using 3",
                        "Setting key4 \"Return\": a key the screens use; using 4" };
    QTest::newRow("Escape and F11, and a good key beside them")
        << QByteArray("key1=Esc\nkey2=F\nkey3=F11\n") << Keys{ Qt::Key_1, Qt::Key_F, Qt::Key_3, Qt::Key_4 } << 0
        << QStringList{ "Setting key1 \"Esc\": a key the screens use; using 1",
                        "Setting key3 \"F11\": a key the screens use; using 3" };

    QTest::newRow("two notes on one key: the later gives way")
        << QByteArray("key1=D\nkey2=D\n") << Keys{ Qt::Key_D, Qt::Key_2, Qt::Key_3, Qt::Key_4 } << 0
        << QStringList{ "Setting key2 \"D\": also the key of key1; using 2" };
    QTest::newRow("a moved note on another note's own key gives way")
        << QByteArray("key1=2\nkey2=2\n") << DefaultKeys << 0
        << QStringList{ "Setting key1 \"2\": also the key of key2; using 1" };
    QTest::newRow("a note that gives way meets another")
        << QByteArray("key1=D\nkey2=3\nkey3=D\n") << Keys{ Qt::Key_D, Qt::Key_2, Qt::Key_3, Qt::Key_4 } << 0
        << QStringList{ "Setting key3 \"D\": also the key of key1; using 3",
                        "Setting key2 \"3\": also the key of key3; using 2" };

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
    QTest::newRow("offset not whole") << QByteArray("inputOffsetMs=12.5\n") << DefaultKeys << 0
                                      << QStringList{ "Setting inputOffsetMs \"12.5\": not a whole number of "
                                                      "milliseconds from -300 to 300; using 0" };
    QTest::newRow("offset far beyond any int") << QByteArray("inputOffsetMs=99999999999\n") << DefaultKeys << 0
                                               << QStringList{ "Setting inputOffsetMs \"99999999999\": not a whole "
                                                               "number of milliseconds from -300 to 300; using 0" };

    QTest::newRow("unknown settings are named and ignored")
        << QByteArray("kye1=D\n[keys]\nkey2=F\n") << DefaultKeys << 0
        << QStringList{ "Setting kye1 is unknown; ignored", "Setting keys/key2 is unknown; ignored" };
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
    QFile written(path);
    QVERIFY(written.open(QIODevice::WriteOnly) && written.write(file) == file.size());
    written.close();

    ConsoleRecorder recorder;
    const Settings settings = Settings::fromFile(path);
    QTEST(keysOf(settings), "keys");
    QTEST(settings.inputOffsetMs(), "inputOffsetMs");
    console.replaceInStrings("@", path);
    QCOMPARE(recorder.lines(), console);
    // The game only ever reads the file.
    QFile read(path);
    QVERIFY(read.open(QIODevice::ReadOnly));
    QCOMPARE(read.readAll(), file);
}

void TestSettings::readsTheAudioBuffer_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("audioBufferFrames");
    QTest::addColumn<QStringList>("console");

    const int byDefault = Settings::DefaultAudioBufferFrames;
    const QString reason = QString(": not a whole number of frames from 128 to 4096; using %1").arg(byDefault);
    QTest::newRow("left out") << QByteArray("key1=D\n") << byDefault << QStringList();
    QTest::newRow("raised, beside the other settings")
        << QByteArray("key1=D\naudioBufferFrames=1024\ninputOffsetMs=10\n") << 1024 << QStringList();
    QTest::newRow("the smallest") << QByteArray("audioBufferFrames = 128\n") << 128 << QStringList();
    QTest::newRow("the largest") << QByteArray("audioBufferFrames=4096\n") << 4096 << QStringList();
    QTest::newRow("no power of two") << QByteArray("audioBufferFrames=300\n") << 300 << QStringList();
    QTest::newRow("too small") << QByteArray("audioBufferFrames=127\n") << byDefault
                               << QStringList{ "Setting audioBufferFrames \"127\"" + reason };
    QTest::newRow("too large") << QByteArray("audioBufferFrames=4097\n") << byDefault
                               << QStringList{ "Setting audioBufferFrames \"4097\"" + reason };
    QTest::newRow("none") << QByteArray("audioBufferFrames=0\n") << byDefault
                          << QStringList{ "Setting audioBufferFrames \"0\"" + reason };
    QTest::newRow("not a number, and a good one after it counts")
        << QByteArray("audioBufferFrames=large\naudioBufferFrames=512\n") << 512
        << QStringList{ "Setting audioBufferFrames \"large\"" + reason };
    QTest::newRow("not whole") << QByteArray("audioBufferFrames=256.5\n") << byDefault
                               << QStringList{ "Setting audioBufferFrames \"256.5\"" + reason };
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

void TestSettings::noFileGivesTheDefaults()
{
    QTemporaryDir folder;
    ConsoleRecorder recorder;
    for (const QString& path : { QString(), folder.filePath("settings.ini") }) {
        const Settings settings = Settings::fromFile(path);
        QCOMPARE(keysOf(settings), DefaultKeys);
        QCOMPARE(settings.inputOffsetMs(), 0);
        QCOMPARE(settings.audioBufferFrames(), int(Settings::DefaultAudioBufferFrames));
    }
    QVERIFY(recorder.lines().isEmpty());
    QVERIFY(!QFile::exists(folder.filePath("settings.ini")));

    // A folder where the file should be cannot be read: one line says so.
    const QString path = folder.filePath("settings.ini");
    QVERIFY(QDir().mkpath(path));
    QCOMPARE(keysOf(Settings::fromFile(path)), DefaultKeys);
    QCOMPARE(recorder.lines(),
             QStringList{ "Settings file '" + path + "' cannot be read (is a directory); using the default settings" });
}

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

void TestSettings::readsTheBackingSettings_data()
{
    QTest::addColumn<QVariantMap>("values");
    QTest::addColumn<int>("volume");
    QTest::addColumn<bool>("countIn");
    QTest::addColumn<QStringList>("console");

    QTest::newRow("the defaults") << QVariantMap() << 80 << true << QStringList();
    QTest::newRow("quiet, no count-in") << QVariantMap{ { "backingVolume", "0" }, { "countIn", "off" } } << 0 << false
                                        << QStringList();
    QTest::newRow("full") << QVariantMap{ { "backingVolume", "100" }, { "countIn", "on" } } << 100 << true
                          << QStringList();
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

void TestSettings::readsTheHitErrorMeter()
{
    QFETCH(QVariantMap, values);
    QFETCH(QStringList, console);
    ConsoleRecorder recorder;
    QTEST(Settings::fromValues(values).showsHitErrorMeter(), "shown");
    QCOMPARE(recorder.lines(), console);
}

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
    QTest::newRow("1 then blows nothing") << lone << 1 << "D F J K" << "@10.2 +1 @11" << 0 << 0 << 1;
    QTest::newRow("K blows note 4") << restsWith(16, { { 10, 4 } }) << 4 << "D F J K" << "@10.2 +K" << 1 << 4 << 0;
    QTest::newRow("4 then blows nothing") << restsWith(16, { { 10, 4 } }) << 4 << "D F J K" << "@10.2 +4 @11" << 0 << 0 << 1;
    QTest::newRow("a key beyond the song's lanes blows nothing")
        << restsWith(16, { { 10, 2 } }) << 1 << "D F J K" << "@10.2 +F @11" << 0 << 0 << 1;
    QTest::newRow("a key of another note's default")
        << restsWith(16, { { 10, 2 } }) << 2 << "2 1" << "@10.2 +1" << 1 << 2 << 0;
    QTest::newRow("letting go of the player's key ends a held note early")
        << restsWith(16, { { 5, 1 }, { 6, 1 }, { 7, 1 } }) << 1 << "D" << "@5.1 +D @6.9 -D @7.9" << 0 << 0 << 1;
    QTest::newRow("letting go of 1 does not end it")
        << restsWith(16, { { 5, 1 }, { 6, 1 }, { 7, 1 } }) << 1 << "D" << "@5.1 +D @6.9 -1 @7.9" << 1 << 1 << 0;
}

void TestSettings::gameFollowsThePlayersKeys()
{
    QFETCH(QVector<int>, notes);
    QFETCH(int, difficulty);
    QFETCH(QString, keys);
    QFETCH(QString, script);
    Song song = songOf(notes, difficulty);
    ConsoleRecorder console;
    Replay replay(window, &song, playerSettings(keys));
    replay.play(script);
    QTEST(replay.game->judge().combo, "combo");
    QTEST(replay.sounding(), "sounding");
    QTEST(console.count("failed beat"), "failedBeats");
}

void TestSettings::editorFollowsThePlayersKeys()
{
    Song song = songOf({ 0, 0, 0 }, 2);
    qint64 now = 0;
    SongEditor* editor = new SongEditor;
    editor->settings = playerSettings("D F J K");
    editor->setSong(&song);
    editor->setClock(std::unique_ptr<Stopwatch>(new ManualClock(&now)));
    window->setScene(editor);
    editor->timer.stop();

    for (int key : { int(Qt::Key_D), int(Qt::Key_Up), int(Qt::Key_F), int(Qt::Key_Up), int(Qt::Key_1), int(Qt::Key_2),
                     int(Qt::Key_J) })
        pressKey(editor, key);
    // D and F set notes 1 and 2; 1, 2 and the third lane's J, on a song of
    // two lanes, set nothing.
    QCOMPARE(song.notes, (QVector<int>{ 1, 2, 0 }));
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

    const double msPerBeat = 500.0;
    const QVector<int> lone = restsWith(16, { { 10, 1 } });
    const int opens = -250;
    const int closes = 250;
    const int margin = 5;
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
            const double at = 10 + (offset + press.ms) / msPerBeat;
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
    QTest::newRow("no offset: a release in the held note's last slot") << 0 << held << "@5.45 +1 @7.1 -1 @9" << 1 << 0;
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
    Replay replay(window, &song, playerSettings("", inputOffsetMs));
    replay.play(script);
    QTEST(replay.game->judge().combo, "combo");
    QTEST(console.count("failed beat"), "failedBeats");
}

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
