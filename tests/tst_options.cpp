// The options screen: its pages and rows, each change applied at once and
// written into the player's settings file, which keeps every line the
// player wrote; a lane's new key, refused with why where the lane cannot
// have it; a setting refused at start-up marked with the console's line;
// and a change that cannot be written said so on the screen.

#include "BGSpinner.h"
#include "FileContent.h"
#include "Game.h"
#include "GameFolders.h"
#include "MainMenu.h"
#include "OptionsScreen.h"
#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using Row = OptionsScreen::Row;

// A file as a player keeps it: a comment, a setting given twice, a name no
// setting has, and a section of another tool's.
const QByteArray PlayersFile = "# mine: the TV needs its offset\r\n"
                               "inputOffsetMs=10\r\n"
                               "volume=11\r\n"
                               "inputOffsetMs = 20\r\n"
                               "[window]\r\n"
                               "inputOffsetMs=99\r\n";

} // namespace

class TestOptions : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void theMenuOpensItAndEscapeGoesBack();
    void eachRowChangesItsSetting_data();
    void eachRowChangesItsSetting();
    void aLaneTakesANewKey();
    void theFileKeepsThePlayersLines();
    void aRefusedSettingIsMarked();
    void aChangeThatCannotBeWrittenSaysSo();
    void soundAndDisplayTakeTheirChangesAtOnce();

private:
    OptionsScreen* open(OptionsScreen::Page page, Row row);
    void press(const QString& keys);
    QString settingsFile() const { return GameFolders::ofThisRun().settingsFile(); }

    Honkarama* window = nullptr;
    QTemporaryDir config;
};

void TestOptions::initTestCase()
{
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    window = openGameWindow();
    QVERIFY(window);
}

void TestOptions::init()
{
    QFile::remove(settingsFile());
    Settings::setForThisRun(Settings());
}

void TestOptions::cleanupTestCase()
{
    window->setScene(new MainMenu(new BGSpinner));
    delete window;
    Settings::setForThisRun(Settings());
}

OptionsScreen* TestOptions::open(OptionsScreen::Page page, Row row)
{
    auto* options = new OptionsScreen(new BGSpinner, page);
    window->setScene(options);
    options->selected = qMax(0, options->rows().indexOf(row));
    return options;
}

// Each key goes down and comes up again through the window, as a player's.
void TestOptions::press(const QString& keys)
{
    for (const QString& name : keys.split(QStringLiteral(", "), Qt::SkipEmptyParts)) {
        const int key = QKeySequence::fromString(name, QKeySequence::PortableText)[0];
        const QString text = name.size() == 1 ? name.toLower() : QString();
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
        QMetaObject::invokeMethod(window, "keyPressEvent", Q_ARG(QKeyEvent*, &down));
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QMetaObject::invokeMethod(window, "keyReleaseEvent", Q_ARG(QKeyEvent*, &up));
    }
}

void TestOptions::theMenuOpensItAndEscapeGoesBack()
{
    window->setScene(new MainMenu(new BGSpinner));
    QCOMPARE(MainMenu::itemToText(static_cast<MainMenu*>(window->currentScene)->items.at(2)), QString("Options"));
    press("Down, Down, Return");
    auto* options = qobject_cast<OptionsScreen*>(window->currentScene);
    QVERIFY(options);
    QCOMPARE(options->page, OptionsScreen::KeysPage);
    press("Right, Right, Left");
    QCOMPARE(options->page, OptionsScreen::TimingPage);
    press("Left, Left");
    QCOMPARE(options->page, OptionsScreen::HowToPlayPage);
    QVERIFY(options->howToPlayLines().contains("Song editor"));
    press("Escape");
    QVERIFY(qobject_cast<MainMenu*>(window->currentScene));
}

// From its default, a row changed with Left, Right, Page Up, Page Down or
// Return: the run's settings and the file hold the new value.
void TestOptions::eachRowChangesItsSetting_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("shown");

    QTest::newRow("offset a millisecond at a time") << int(OptionsScreen::TimingPage) << int(OptionsScreen::InputOffset)
                                                    << "Right, Right, Right" << "inputOffsetMs" << "3" << "+3 ms";
    QTest::newRow("offset ten at a time, early") << int(OptionsScreen::TimingPage) << int(OptionsScreen::InputOffset)
                                                 << "PgDown, PgDown, Left" << "inputOffsetMs" << "-21" << "-21 ms";
    QTest::newRow("the meter") << int(OptionsScreen::TimingPage) << int(OptionsScreen::HitErrorMeter) << "Return"
                               << "hitErrorMeter" << "on" << "on";
    QTest::newRow("the horn's volume") << int(OptionsScreen::SoundPage) << int(OptionsScreen::HornVolume)
                                       << "Left, Left" << "hornVolume" << "90" << "90 %";
    QTest::newRow("no louder than full") << int(OptionsScreen::SoundPage) << int(OptionsScreen::MenuVolume) << "Right"
                                         << "menuVolume" << "100" << "100 %";
    QTest::newRow("the backing's volume") << int(OptionsScreen::SoundPage) << int(OptionsScreen::BackingVolume)
                                          << "PgDown" << "backingVolume" << "30" << "30 %";
    QTest::newRow("the count-in") << int(OptionsScreen::SoundPage) << int(OptionsScreen::CountIn) << "Left"
                                  << "countIn" << "off" << "off";
    QTest::newRow("a larger buffer") << int(OptionsScreen::SoundPage) << int(OptionsScreen::AudioBuffer) << "Right"
                                     << "audioBufferFrames" << "512" << "512 frames, 11.6 ms";
    QTest::newRow("scroll speed") << int(OptionsScreen::DisplayPage) << int(OptionsScreen::ScrollSpeed)
                                  << "Right, Right" << "scrollSpeed" << "1.2" << "1.2\u00d7";
    QTest::newRow("scroll speed at its least") << int(OptionsScreen::DisplayPage) << int(OptionsScreen::ScrollSpeed)
                                               << "PgDown, Left" << "scrollSpeed" << "0.5" << "0.5\u00d7";
    QTest::newRow("constant speed") << int(OptionsScreen::DisplayPage) << int(OptionsScreen::ScrollMode) << "Return"
                                    << "constantSpeed" << "on" << "constant speed";
    QTest::newRow("colour-blind palette") << int(OptionsScreen::DisplayPage) << int(OptionsScreen::Palette) << "Right"
                                          << "colourBlindPalette" << "on" << "colour-blind";
    QTest::newRow("fewer flashes") << int(OptionsScreen::DisplayPage) << int(OptionsScreen::FewerFlashes) << "Return"
                                   << "fewerFlashes" << "on" << "on";
}

void TestOptions::eachRowChangesItsSetting()
{
    QFETCH(int, page);
    QFETCH(int, row);
    QFETCH(QString, keys);
    QFETCH(QString, setting);
    QFETCH(QString, value);
    OptionsScreen* options = open(OptionsScreen::Page(page), Row(row));
    QCOMPARE(int(options->selectedRow()), row);
    press(keys);
    QCOMPARE(Settings::ofThisRun().valueText(setting), value);
    QTEST(options->valueOf(Row(row)), "shown");
    const QByteArray written = readFile(settingsFile());
    if (value == Settings().valueText(setting))
        QCOMPARE(written, QByteArray());
    else
        QCOMPARE(written, (setting + "=" + value + "\n").toUtf8());
    QCOMPARE(Settings::fromFile(settingsFile()).valueText(setting), value);
}

// Return, then the key: a key another lane has, or one the game keeps, is
// refused with why and the screen waits on; Escape keeps the old key.
void TestOptions::aLaneTakesANewKey()
{
    OptionsScreen* options = open(OptionsScreen::KeysPage, OptionsScreen::LaneKey1);
    press("Return");
    QCOMPARE(options->waitingForLane, 1);
    QCOMPARE(options->valueOf(OptionsScreen::LaneKey1), QString("press a key\u2026"));
    QCOMPARE(options->keysScreen(), ScreenKeys::OptionsNewKey);
    press("D");
    QCOMPARE(options->waitingForLane, 0);
    QCOMPARE(Settings::ofThisRun().keyOfNote(1), int(Qt::Key_D));

    press("Down, Return, D");
    QCOMPARE(options->waitingForLane, 2);
    QCOMPARE(options->message, QString("D cannot be the key of lane 2: also the key of key1"));
    // F1 never reaches a screen; here it stands for the keys the game keeps.
    pressKey(options, Qt::Key_F1);
    QCOMPARE(options->message,
             QString("F1 cannot be the key of lane 2: a key the game keeps for itself (F1: the keys of the screen)"));
    press("Return");
    QCOMPARE(options->message, QString("Return cannot be the key of lane 2: a key the game keeps for itself (Return: "
                                       "choose)"));
    pressKey(options, Qt::Key_F5);
    QCOMPARE(options->message,
             QString("F5 cannot be the key of lane 2: a key the game keeps for itself (F5: restart the song)"));
    pressKey(options, Qt::Key_Shift);
    QCOMPARE(options->message, QString("Shift cannot be the key of lane 2: not a key the settings file can name"));
    press("Escape");
    QCOMPARE(options->waitingForLane, 0);
    QCOMPARE(Settings::ofThisRun().keyOfNote(2), int(Qt::Key_2));
    // A letter the song list types, and an arrow of the menus, are the
    // player's.
    press("Return, F, Down, Return, Up, Down, Return, J");
    QCOMPARE(Settings::ofThisRun().keyOfNote(2), int(Qt::Key_F));
    QCOMPARE(Settings::ofThisRun().keyOfNote(3), int(Qt::Key_Up));
    QCOMPARE(Settings::ofThisRun().keyOfNote(4), int(Qt::Key_J));
    QCOMPARE(readFile(settingsFile()), QByteArray("key1=D\nkey2=F\nkey3=Up\nkey4=J\n"));
    QVERIFY(options->noteText().startsWith("Return, then the lane's new key"));
    press("Up");
    QCOMPARE(options->noteText(), QString("In the editor Up is the editor's own key: note 3 is set there with 3"));

    press("Down, Down, Return");
    QCOMPARE(options->selectedRow(), OptionsScreen::RestoreKeys);
    for (int note = 1; note <= Settings::NoteCount; ++note)
        QCOMPARE(Settings::ofThisRun().keyOfNote(note), Settings::defaultKeyOfNote(note));
    QCOMPARE(readFile(settingsFile()), QByteArray("key1=1\nkey2=2\nkey3=3\nkey4=4\n"));
}

// A setting given twice, a comment, a section, an unknown name and the
// line ends stay as the player wrote them around the changed line, and
// the change reads back.
void TestOptions::theFileKeepsThePlayersLines()
{
    QVERIFY(QDir().mkpath(QFileInfo(settingsFile()).path()));
    QVERIFY(writeFile(settingsFile(), PlayersFile));
    Settings::setForThisRun(Settings::fromFile(settingsFile()));
    QCOMPARE(Settings::ofThisRun().inputOffsetMs(), 20);
    OptionsScreen* options = open(OptionsScreen::TimingPage, OptionsScreen::InputOffset);
    press("Right, Right");
    QCOMPARE(options->valueOf(OptionsScreen::InputOffset), QString("+22 ms"));
    press("Down, Down, Return");
    QCOMPARE(readFile(settingsFile()), QByteArray("# mine: the TV needs its offset\r\n"
                                                  "inputOffsetMs=10\r\n"
                                                  "volume=11\r\n"
                                                  "inputOffsetMs = 22\r\n"
                                                  "hitErrorMeter=on\r\n"
                                                  "[window]\r\n"
                                                  "inputOffsetMs=99\r\n"));
    const Settings read = Settings::fromFile(settingsFile());
    QCOMPARE(read.inputOffsetMs(), 22);
    QVERIFY(read.showsHitErrorMeter());
}

// Marked, with the console's line, until the player changes it.
void TestOptions::aRefusedSettingIsMarked()
{
    QVERIFY(QDir().mkpath(QFileInfo(settingsFile()).path()));
    QVERIFY(writeFile(settingsFile(), "inputOffsetMs=500\nkey2=F11\nno equals sign\n"));
    Settings::setForThisRun(Settings::fromFile(settingsFile()));
    OptionsScreen* options = open(OptionsScreen::TimingPage, OptionsScreen::InputOffset);
    QCOMPARE(options->noteText(), QString("Refused at the start: Setting inputOffsetMs \"500\": not a whole number of "
                                          "milliseconds from -300 to 300; using 0"));
    press("Up");
    QCOMPARE(options->noteText(),
             QString("Not read at the start: Setting no equals sign is not a name, \"=\" and a value; ignored"));
    press("Left");
    QCOMPARE(options->page, OptionsScreen::KeysPage);
    press("Down, Down");
    QVERIFY(options->noteText().startsWith("Refused at the start: Setting key2 \"F11\": a key the game keeps"));
    press("Up, Up, Right, Down, Right");
    QCOMPARE(options->noteText().left(12), QString("Every key ju"));
    QCOMPARE(Settings::ofThisRun().refusalOf("inputOffsetMs"), QString());

    // And on the screen: the mark beside the row, the line along the bottom.
    press("Left");
    const QImage frame = renderFrame(window);
    const int row = options->rows().indexOf(OptionsScreen::InputOffset);
    QVERIFY(frame.pixel(OptionsScreen::markLeft() + 4, OptionsScreen::rowBaseline(row) - 12) != 0);
}

// The settings folder blocked by a file: the change holds for this run,
// the screen says it is not saved, and nothing is written over.
void TestOptions::aChangeThatCannotBeWrittenSaysSo()
{
    const QString folder = QFileInfo(settingsFile()).path();
    QDir(folder).removeRecursively();
    QVERIFY(writeFile(folder, "a file where the folder goes"));
    OptionsScreen* options = open(OptionsScreen::TimingPage, OptionsScreen::InputOffset);
    ConsoleRecorder console;
    press("Right");
    QCOMPARE(Settings::ofThisRun().inputOffsetMs(), 1);
    QVERIFY2(options->message.startsWith("Not saved: the settings file cannot be written ("), qPrintable(options->message));
    QVERIFY(options->message.endsWith("); the change holds until the game ends"));
    QCOMPARE(options->noteText(), options->message);
    QCOMPARE(console.lines().size(), 1);
    QCOMPARE(readFile(folder), QByteArray("a file where the folder goes"));
    QFile::remove(folder);
}

// The menus' noise at its new volume at once, the horn at the next song,
// the sound reopened at its new buffer size, and the next game's field at
// the new speed.
void TestOptions::soundAndDisplayTakeTheirChangesAtOnce()
{
    OptionsScreen* options = open(OptionsScreen::SoundPage, OptionsScreen::MenuVolume);
    press("PgDown");
    QCOMPARE(window->noise->volume, SDLAudioObject::volumeOfPercent(50));
    press("Up, PgDown");
    Game game;
    for (SDLAudioObject* sample : game.vuvuzela.samples)
        QCOMPARE(sample->volume, SDLAudioObject::volumeOfPercent(50));
    press("Down, Down, Down, Down, Left");
    QCOMPARE(Settings::ofThisRun().audioBufferFrames(), 128);
    QCOMPARE(options->message, QString("The sound reopened at once, mixed 128 frames at a time"));
    QVERIFY(window->noise->channel != -1);
    press("Right");
    QCOMPARE(options->message, QString("The sound reopened at once, mixed 256 frames at a time"));

    options = open(OptionsScreen::DisplayPage, OptionsScreen::ScrollMode);
    press("Return");
    QCOMPARE(options->rows().at(3), OptionsScreen::NoteTravel);
    press("Down, Left");
    QCOMPARE(options->valueOf(OptionsScreen::NoteTravel), QString("1.4 s"));
    Game next;
    QVERIFY(next.settings.scrollsAtConstantSpeed());
    QCOMPARE(next.settings.noteTravelMs(), 1400);
}

QTEST_MAIN(TestOptions)
#include "tst_options.moc"
