// The song editor: its keys, its play-back, its saving, the question
// before unsaved changes are left, and the way its edits reach the game.

#include "FileContent.h"
#include "Game.h"
#include "GameFolders.h"
#include "MainMenu.h"
#include "Song.h"
#include "SongEditor.h"
#include "SongSelect.h"
#include "ScreenText.h"
#include "Screens.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>
#include <SDL_mixer.h>
#include <SDL_thread.h>
#include <memory>
#include <sys/stat.h>

namespace {

// Every channel the mixer halts at once, as SDL_mixer reports it: a note
// that is started again is halted first, a note that goes on is not. A
// halt is reported on the thread that asks for it; a fade ends on the
// mixer's own thread, and is not counted here.
const QByteArray TuneHeader = "NAME Tune\nBPM 120\nDIFFICULTY EASY\n";

QVector<int>& haltedChannels()
{
    static QVector<int> halted;
    return halted;
}

SDL_threadID& mainThread()
{
    static SDL_threadID thread = SDL_ThreadID();
    return thread;
}

// The library holds one song, read from the file `path`, written first
// with the given notes.
bool libraryOfOneSong(const QString& path, const QByteArray& notes)
{
    Song song;
    if (!writeFile(path, TuneHeader + notes) || !song.loadFile(path))
        return false;
    SongLibrary::ofThisRun().setSongs({ song });
    return true;
}

void recordHalt(int channel)
{
    if (SDL_ThreadID() == mainThread())
        haltedChannels() << channel;
}

} // namespace

class TestEditor : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void keyTable_data();
    void keyTable();
    void playBackSoundsTheNotesAsTheyCome_data();
    void playBackSoundsTheNotesAsTheyCome();
    void playBackStopsOnPOrAtTheEnd_data();
    void playBackStopsOnPOrAtTheEnd();
    void noteKeysWriteWhilePlaying();
    void savesTheExactFormat();
    void saveThroughPermissions_data();
    void saveThroughPermissions();
    void messageGoesAfterTwoSeconds();
    void framesShowTheLabels();
    void commandsAndMarks_data();
    void commandsAndMarks();
    void detailsFormChangesTheSongAtOnce();
    void helpLineNamesTheKeysOfTheMoment_data();
    void helpLineNamesTheKeysOfTheMoment();
    void framesShowTheMarkTheFormAndThePrompt();
    void leavingWithUnsavedChanges_data();
    void leavingWithUnsavedChanges();
    void closingTheWindowAsksTheSame();
    void newSongLeftWithYOrN_data();
    void newSongLeftWithYOrN();
    void theGamePlaysWhatTheFileHolds_data();
    void theGamePlaysWhatTheFileHolds();
    void fileThatBecameAFifoIsNotReadBack();

private:
    SongEditor* openEditor(Song* song, double position = 0.0);
    // Moves the editor's clock on, and lets its timers go off.
    void pass(qint64 ms);

    Honkarama* window = nullptr;
    qint64 now = 0;
    ManualClock* clock = nullptr;
};

void TestEditor::pass(qint64 ms)
{
    now += ms;
    clock->fireDue();
}

void TestEditor::initTestCase()
{
    // The window is closed and shown again here; the test goes on.
    QApplication::setQuitOnLastWindowClosed(false);
    window = openGameWindow();
    QVERIFY(window);
    mainThread() = SDL_ThreadID();
    Mix_ChannelFinished(recordHalt);
}

void TestEditor::cleanupTestCase()
{
    Mix_ChannelFinished(nullptr);
    delete window;
}

SongEditor* TestEditor::openEditor(Song* song, double position)
{
    SongEditor* editor = new SongEditor;
    editor->setSong(song);
    clock = new ManualClock(&now);
    editor->setClock(std::unique_ptr<Stopwatch>(clock));
    window->setScene(editor);
    // The test ticks the editor itself.
    editor->timer.stop();
    editor->position = position;
    return editor;
}

void TestEditor::keyTable_data()
{
    QTest::addColumn<QVector<int>>("notes");
    QTest::addColumn<double>("cursor");
    QTest::addColumn<int>("difficulty");
    QTest::addColumn<int>("key");
    QTest::addColumn<QVector<int>>("notesAfter");
    QTest::addColumn<double>("cursorAfter");

    const QVector<int> rests{ 0, 0, 0 };
    QTest::newRow("Up past the end adds a rest") << rests << 2.0 << 1 << int(Qt::Key_Up) << QVector<int>{ 0, 0, 0, 0 } << 3.0;
    QTest::newRow("Up inside the song") << rests << 0.0 << 1 << int(Qt::Key_Up) << rests << 1.0;
    QTest::newRow("Down from past the end drops the empty slot")
        << QVector<int>{ 0, 0, 0, 0 } << 3.0 << 1 << int(Qt::Key_Down) << rests << 2.0;
    QTest::newRow("Down keeps a last slot with a note")
        << QVector<int>{ 0, 0, 0, 1 } << 3.0 << 1 << int(Qt::Key_Down) << QVector<int>{ 0, 0, 0, 1 } << 2.0;
    QTest::newRow("Down from the last slot drops it while empty")
        << rests << 2.0 << 1 << int(Qt::Key_Down) << QVector<int>{ 0, 0 } << 1.0;
    QTest::newRow("Down inside the song removes nothing")
        << QVector<int>{ 0, 0, 0, 0 } << 1.0 << 1 << int(Qt::Key_Down) << QVector<int>{ 0, 0, 0, 0 } << 0.0;
    QTest::newRow("Down on slot 0 stays") << QVector<int>{ 1, 2 } << 0.0 << 2 << int(Qt::Key_Down) << QVector<int>{ 1, 2 } << 0.0;
    QTest::newRow("Down from a fraction stops at slot 0")
        << QVector<int>{ 1, 2 } << 0.5 << 2 << int(Qt::Key_Down) << QVector<int>{ 1, 2 } << 0.0;
    QTest::newRow("Home") << QVector<int>{ 1, 2, 3 } << 2.0 << 3 << int(Qt::Key_Home) << QVector<int>{ 1, 2, 3 } << 0.0;
    QTest::newRow("End") << QVector<int>{ 1, 2, 3 } << 0.0 << 3 << int(Qt::Key_End) << QVector<int>{ 1, 2, 3 } << 2.0;
    QTest::newRow("Insert") << QVector<int>{ 1, 2, 3 } << 1.0 << 3 << int(Qt::Key_Insert) << QVector<int>{ 1, 0, 2, 3 } << 1.0;
    QTest::newRow("Delete") << QVector<int>{ 1, 2, 3 } << 1.0 << 3 << int(Qt::Key_Delete) << QVector<int>{ 1, 3 } << 0.0;
    QTest::newRow("Delete on slot 0") << QVector<int>{ 1, 2, 3 } << 0.0 << 3 << int(Qt::Key_Delete) << QVector<int>{ 2, 3 } << 0.0;
    QTest::newRow("Delete of the only slot leaves a rest")
        << QVector<int>{ 2 } << 0.0 << 2 << int(Qt::Key_Delete) << QVector<int>{ 0 } << 0.0;
    QTest::newRow("1 sets a note") << QVector<int>{ 1, 1, 2 } << 2.0 << 2 << int(Qt::Key_1) << QVector<int>{ 1, 1, 1 } << 2.0;
    QTest::newRow("1 again clears it") << QVector<int>{ 1, 1, 1 } << 2.0 << 2 << int(Qt::Key_1) << QVector<int>{ 1, 1, 0 } << 2.0;
    QTest::newRow("2 replaces 1") << QVector<int>{ 1, 1, 1 } << 1.0 << 2 << int(Qt::Key_2) << QVector<int>{ 1, 2, 1 } << 1.0;
    QTest::newRow("3 above the difficulty") << QVector<int>{ 1 } << 0.0 << 2 << int(Qt::Key_3) << QVector<int>{ 1 } << 0.0;
    QTest::newRow("4 above the difficulty") << QVector<int>{ 1 } << 0.0 << 3 << int(Qt::Key_4) << QVector<int>{ 1 } << 0.0;
    QTest::newRow("4 at INSANE") << QVector<int>{ 1 } << 0.0 << 4 << int(Qt::Key_4) << QVector<int>{ 4 } << 0.0;
    QTest::newRow("other keys do nothing") << QVector<int>{ 1 } << 0.0 << 4 << int(Qt::Key_A) << QVector<int>{ 1 } << 0.0;
    // A cursor beyond the end: note keys and Up extend the song to it,
    // Insert and Delete find only rests there.
    QTest::newRow("note beyond the end") << QVector<int>{ 1, 2 } << 4.0 << 2 << int(Qt::Key_1)
                                         << QVector<int>{ 1, 2, 0, 0, 1 } << 4.0;
    QTest::newRow("Up from a fraction past the end")
        << QVector<int>{ 1, 2 } << 1.5 << 2 << int(Qt::Key_Up) << QVector<int>{ 1, 2, 0 } << 2.5;
    QTest::newRow("Insert beyond the end") << QVector<int>{ 1, 2 } << 4.0 << 2 << int(Qt::Key_Insert) << QVector<int>{ 1, 2 } << 4.0;
    QTest::newRow("Delete beyond the end") << QVector<int>{ 1, 2 } << 4.0 << 2 << int(Qt::Key_Delete) << QVector<int>{ 1, 2 } << 3.0;
}

void TestEditor::keyTable()
{
    QFETCH(QVector<int>, notes);
    QFETCH(double, cursor);
    QFETCH(int, difficulty);
    QFETCH(int, key);
    Song song;
    song.difficulty = difficulty;
    song.notes = notes;
    SongEditor* editor = openEditor(&song, cursor);
    pressKey(editor, key);
    QTEST(song.notes, "notesAfter");
    QTEST(editor->position, "cursorAfter");

    // An auto-repeated key counts as a press of its own.
    pressKey(editor, key, true);
    if (key == Qt::Key_1 && notes == QVector<int>{ 1, 1, 2 })
        QCOMPARE(song.notes, (QVector<int>{ 1, 1, 0 }));
}

void TestEditor::playBackSoundsTheNotesAsTheyCome_data()
{
    QTest::addColumn<QVector<int>>("notes");
    QTest::addColumn<QStringList>("heard");
    QTest::newRow("from a rest") << QVector<int>{ 0, 1, 1, 0, 2 }
                                 << QStringList{ "1: note 1", "2: note 1 goes on", "3: note 1 fades", "4: note 2" };
    // The slot play-back starts on is not sounded, and the same note
    // entered next goes on without an attack.
    QTest::newRow("from a note") << QVector<int>{ 1, 1, 0, 2 } << QStringList{ "1: silent", "2: silent", "3: note 2" };
}

void TestEditor::playBackSoundsTheNotesAsTheyCome()
{
    QFETCH(QVector<int>, notes);
    Song song;
    song.bpm = 120;
    song.difficulty = 2;
    song.notes = notes;
    SongEditor* editor = openEditor(&song);
    pressKey(editor, Qt::Key_P);
    QVERIFY(editor->playing);

    // Which note sounds in every slot, whether it was started afresh, and
    // whether a note that ended faded out or was cut off.
    QStringList heard;
    int lastSlot = 0;
    int lastNote = 0;
    while (editor->playing && now < 10000) {
        haltedChannels().clear();
        const int channel = lastNote ? editor->vuvuzela.samples[lastNote - 1]->channel : -1;
        now += 20;
        QMetaObject::invokeMethod(editor, "timeout");
        const int slot = int(std::floor(editor->position));
        if (slot == lastSlot)
            continue;
        int sounding = 0;
        for (int note = 1; note <= Vuvuzela::NoteCount; ++note) {
            if (editor->vuvuzela.samples[note - 1]->channel != -1)
                sounding = note;
        }
        QString entry = sounding ? QString("note %1").arg(sounding) : QString("silent");
        if (sounding && sounding == lastNote && editor->vuvuzela.samples[sounding - 1]->channel == channel
            && haltedChannels().isEmpty())
            entry += " goes on";
        if (!sounding && channel != -1)
            entry = QString("note %1 %2").arg(lastNote).arg(haltedChannels().contains(channel) ? "stops" : "fades");
        heard << QString("%1: %2").arg(slot).arg(entry);
        lastSlot = slot;
        lastNote = sounding;
    }
    QTEST(heard, "heard");
    // Play-back ends on the tick after the last slot is reached, with the
    // cursor still inside it, and the last note stops at once.
    QVERIFY(!editor->playing);
    QCOMPARE(editor->activeNote, 0);
    QVERIFY(editor->position >= notes.size() - 1 && editor->position < notes.size() - 0.9);
    QCOMPARE(haltedChannels().size(), 1);
    for (SDLAudioObject* sample : editor->vuvuzela.samples)
        QCOMPARE(sample->channel, -1);
}

void TestEditor::playBackStopsOnPOrAtTheEnd_data()
{
    QTest::addColumn<int>("bpm");
    QTest::addColumn<int>("ticks");
    QTest::addColumn<bool>("pressP");
    QTest::addColumn<double>("cursorAfter");
    QTest::newRow("P stops at the whole beat") << 120 << 40 << true << 1.0;
    QTest::newRow("tempo 0 stands still") << 0 << 40 << false << 0.0;
    QTest::newRow("the largest tempo stops on the last slot") << 2147483647 << 3 << false << 4.0;
    QTest::newRow("backwards stops at the start") << -120 << 3 << false << 0.0;
}

void TestEditor::playBackStopsOnPOrAtTheEnd()
{
    QFETCH(int, bpm);
    QFETCH(int, ticks);
    QFETCH(bool, pressP);
    Song song;
    song.bpm = bpm;
    song.notes = { 0, 1, 0, 1, 0 };
    SongEditor* editor = openEditor(&song);
    pressKey(editor, Qt::Key_P);
    for (int tick = 0; tick < ticks; ++tick) {
        now += 20;
        QMetaObject::invokeMethod(editor, "timeout");
    }
    if (pressP)
        pressKey(editor, Qt::Key_P);
    QCOMPARE(editor->playing, bpm == 0);
    QTEST(editor->position, "cursorAfter");
    QCOMPARE(song.notes, (QVector<int>{ 0, 1, 0, 1, 0 }));
    if (bpm == 0) {
        QCOMPARE(editor->activeNote, 0);
        pressKey(editor, Qt::Key_P);
    }
    for (SDLAudioObject* sample : editor->vuvuzela.samples)
        QCOMPARE(sample->channel, -1);
}

void TestEditor::noteKeysWriteWhilePlaying()
{
    Song song;
    song.bpm = 120;
    song.notes = { 0, 0, 0, 0, 0, 0 };
    SongEditor* editor = openEditor(&song);
    pressKey(editor, Qt::Key_P);
    for (int tick = 0; tick < 60; ++tick) {
        now += 20;
        QMetaObject::invokeMethod(editor, "timeout");
    }
    QCOMPARE(int(editor->position), 2);
    pressKey(editor, Qt::Key_1);
    QVERIFY(editor->playing);
    QCOMPARE(song.notes, (QVector<int>{ 0, 0, 1, 0, 0, 0 }));
}

void TestEditor::savesTheExactFormat()
{
    QTemporaryDir dir;
    Song song;
    song.fileName = dir.filePath("demo.song");
    song.name = "Demo Song";
    song.bpm = 120;
    song.difficulty = 2;
    song.notes = { 0, 1, 1, 0 };
    SongEditor* editor = openEditor(&song, 4.0);
    pressKey(editor, Qt::Key_2);
    pressKey(editor, Qt::Key_S);
    QCOMPARE(editor->message, QString("Song saved"));
    QCOMPARE(readFile(song.fileName), QByteArray("NAME Demo Song\nBPM 120\nDIFFICULTY MEDIUM\n0\n1\n1\n0\n2\n"));
}

void TestEditor::saveThroughPermissions_data()
{
    QTest::addColumn<int>("fileMode");
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<bool>("saves");
    QTest::newRow("read-only file") << 0444 << 0777 << false;
    QTest::newRow("read-only file in a read-only folder") << 0444 << 0555 << false;
    // No new file can be made beside it, and the song is never written in
    // place, where a full disk or an interruption would cut it short: it
    // would go to the player's own copy, in a folder this player cannot
    // write either (tst_savefaults saves such a copy).
    QTest::newRow("writable file in a read-only folder") << 0666 << 0555 << false;
}

void TestEditor::saveThroughPermissions()
{
    QFETCH(int, fileMode);
    QFETCH(int, folderMode);
    QFETCH(bool, saves);
    QTemporaryDir dir;
    const QString path = dir.filePath("old.song");
    const QByteArray old = "NAME Old\nBPM 90\nDIFFICULTY EASY\n0\n1\n";
    const QByteArray edited = "NAME Old\nBPM 90\nDIFFICULTY EASY\n1\n1\n";
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(old);
    }
    Song song;
    QVERIFY(song.loadFile(path));
    SongEditor* editor = openEditor(&song, 0.0);
    pressKey(editor, Qt::Key_1);

    chmod(qPrintable(path), mode_t(fileMode));
    chmod(qPrintable(dir.path()), mode_t(folderMode));
    {
        ActAsOrdinaryUser user;
        QVERIFY(user.ok());
        pressKey(editor, Qt::Key_S);
    }
    chmod(qPrintable(dir.path()), 0700);
    QCOMPARE(editor->message, QString(saves ? "Song saved" : "Saving failed"));
    QCOMPARE(readFile(path), saves ? edited : old);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{ "old.song" });
    if (saves)
        return;
    // The song in memory is unchanged and can be saved again.
    QCOMPARE(song.notes, (QVector<int>{ 1, 1 }));
    chmod(qPrintable(path), 0644);
    pressKey(editor, Qt::Key_S);
    QCOMPARE(editor->message, QString("Song saved"));
    QCOMPARE(readFile(path), edited);
}

void TestEditor::messageGoesAfterTwoSeconds()
{
    QTemporaryDir dir;
    Song song;
    song.fileName = dir.filePath("x.song");
    SongEditor* editor = openEditor(&song);
    pressKey(editor, Qt::Key_S);
    QCOMPARE(editor->message, QString("Song saved"));
    pass(1999);
    QCOMPARE(editor->message, QString("Song saved"));
    pass(1);
    QVERIFY(editor->message.isEmpty());

    // Every save times its own clearing: the first one takes a second
    // message away early.
    pressKey(editor, Qt::Key_S);
    pass(1500);
    pressKey(editor, Qt::Key_S);
    pass(500);
    QVERIFY(editor->message.isEmpty());
}

void TestEditor::framesShowTheLabels()
{
    QTemporaryDir dir;
    Song song;
    song.fileName = dir.filePath("x.song");
    song.notes = { 0, 1, 0 };
    SongEditor* editor = openEditor(&song, 12.75);
    // The rays stand still, so both frames differ only where the labels do.
    editor->spinner.timer.stop();
    const QImage plain = renderFrame(window);
    pressKey(editor, Qt::Key_S);
    const QImage withMessage = renderFrame(window);

    // The labels' own style: RGB(127, 29, 29), the message's shadow straight
    // below it, the beat's 3 px right of and below it, both 10 px under a
    // line's height from the top.
    const QRgb labelColour = qRgb(127, 29, 29);
    const ScreenText message(FieldScene::textFont(30), labelColour, QPointF(0.0, 3.0));
    const ScreenText beat(FieldScene::textFont(30), labelColour, QPointF(3.0, 3.0));
    const int top = beat.lineHeight() + 10;
    const int width = plain.width();
    for (const QImage& frame : { plain, withMessage })
        QVERIFY(beat.shows(frame, "Beat 12", QPointF(width - beat.width("Beat 12") - 10, top)));
    QVERIFY(!message.shows(plain, "Song saved", QPointF(20, top)));
    QVERIFY(message.shows(withMessage, "Song saved", QPointF(20, top)));
}

void TestEditor::commandsAndMarks_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QVector<int>>("notesAfter");
    QTest::addColumn<double>("cursorAfter");
    QTest::addColumn<QString>("messageAfter");

    // The player's keys are Z X C V: the letters of the commands.
    const QVector<int> song{ 0, 1, 2, 3, 0 };
    QTest::newRow("Z is a note") << "Z" << QVector<int>{ 0, 0, 2, 3, 0 } << 1.0 << "";
    QTest::newRow("Ctrl+Z undoes") << "Z, Up, Ctrl+Z" << song << 1.0 << "Undone: clear note 1";
    QTest::newRow("Ctrl+Shift+Z redoes") << "Z, Ctrl+Z, Ctrl+Shift+Z" << QVector<int>{ 0, 0, 2, 3, 0 } << 1.0
                                         << "Redone: clear note 1";
    QTest::newRow("Ctrl+Y redoes") << "Z, Ctrl+Z, Ctrl+Y" << QVector<int>{ 0, 0, 2, 3, 0 } << 1.0
                                   << "Redone: clear note 1";
    QTest::newRow("nothing to undo") << "Ctrl+Z" << song << 1.0 << "Nothing to undo";
    QTest::newRow("nothing to paste") << "Ctrl+V" << song << 1.0 << "Nothing to paste";
    QTest::newRow("mark, copy, paste") << "Shift+Up, Shift+Up, Ctrl+C, End, Ctrl+V" << QVector<int>{ 0, 1, 2, 3, 1, 2, 3, 0 }
                                       << 4.0 << "Pasted 3 beats";
    QTest::newRow("mark and cut") << "Shift+Up, Ctrl+X" << QVector<int>{ 0, 3, 0 } << 0.0 << "Cut 2 beats";
    QTest::newRow("mark and delete") << "Shift+Down, Delete" << QVector<int>{ 2, 3, 0 } << 0.0 << "";
    QTest::newRow("a move without Shift drops the mark") << "Shift+Up, Up, Delete" << QVector<int>{ 0, 1, 2, 0 } << 2.0
                                                         << "";
    QTest::newRow("Ctrl+S saves") << "X, Ctrl+S" << QVector<int>{ 0, 2, 2, 3, 0 } << 1.0 << "Song saved";
}

void TestEditor::commandsAndMarks()
{
    QFETCH(QString, keys);
    QTemporaryDir dir;
    Song song = songOf({ 0, 1, 2, 3, 0 }, 4);
    song.fileName = dir.filePath("commands.song");
    SongEditing::copiedBeats.clear();
    SongEditor* editor = openEditor(&song, 1.0);
    editor->settings = Settings::fromValues({ { "key1", "Z" }, { "key2", "X" }, { "key3", "C" }, { "key4", "V" } });
    pressKeys(editor, keys);
    QTEST(song.notes, "notesAfter");
    QTEST(editor->position, "cursorAfter");
    QTEST(editor->message, "messageAfter");
}

// Ctrl+E opens the form; what is typed there names the song and sets no
// note; Return changes the song, and the field, at once.
void TestEditor::detailsFormChangesTheSongAtOnce()
{
    Song song = songOf({ 0, 1, 0, 2, 0 }, 2);
    SongEditor* editor = openEditor(&song, 1.0);
    pressKeys(editor, "Ctrl+E");
    QVERIFY(editor->form);
    pressKeys(editor, "Backspace, Backspace, Backspace, Backspace, 1, Down, PgDown, PgDown, PgDown, Down, Left, Return");
    // Note 2 has no lane at EASY: the form stays, and says why.
    QVERIFY(editor->form);
    QCOMPARE(editor->form->message, QString("The song uses note 2: EASY has only 1 lane"));
    QCOMPARE(song.difficulty, 2);
    pressKeys(editor, "Right, Right, Return");
    QVERIFY(!editor->form);
    QCOMPARE(song.name, QString("Test 1"));
    QCOMPARE(song.bpm, 90);
    QCOMPARE(song.difficulty, 3);
    QCOMPARE(song.notes, (QVector<int>{ 0, 1, 0, 2, 0 }));

    // Play-back runs at the new tempo: 90 beats a minute.
    pressKeys(editor, "P");
    now += 1000;
    QMetaObject::invokeMethod(editor, "timeout");
    QCOMPARE(editor->position, 2.5);
    pressKeys(editor, "P");

    // Escape drops what the form holds; Ctrl+Z takes the change back.
    pressKeys(editor, "Ctrl+E, X, Down, Right, Escape");
    QVERIFY(!editor->form);
    QCOMPARE(song.name, QString("Test 1"));
    QCOMPARE(song.bpm, 90);
    pressKeys(editor, "Ctrl+Z");
    QCOMPARE(song.name, QString("Test Song"));
    QCOMPARE(song.bpm, 120);
    QCOMPARE(song.difficulty, 2);
    QCOMPARE(editor->position, 1.0);
}

void TestEditor::helpLineNamesTheKeysOfTheMoment_data()
{
    QTest::addColumn<int>("difficulty");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("named");
    QTest::newRow("the player's keys, four lanes") << 4 << "" << "D F J K note";
    QTest::newRow("the player's keys, one lane") << 1 << "" << "D note";
    QTest::newRow("the commands") << 2 << "" << "Ctrl+Z undo";
    QTest::newRow("the form's keys") << 2 << "Ctrl+E" << "Return apply";
    QTest::newRow("nothing while asking") << 2 << "D, Escape" << "";
}

void TestEditor::helpLineNamesTheKeysOfTheMoment()
{
    QFETCH(int, difficulty);
    QFETCH(QString, keys);
    QFETCH(QString, named);
    Song song = songOf({ 0, 0 }, difficulty);
    SongEditor* editor = openEditor(&song);
    editor->settings = Settings::fromValues({ { "key1", "D" }, { "key2", "F" }, { "key3", "J" }, { "key4", "K" } });
    pressKeys(editor, keys);
    const QString help = editor->helpLines().join('\n');
    QVERIFY2(named.isEmpty() ? help.isEmpty() : help.contains(named), qPrintable(help));
}

void TestEditor::framesShowTheMarkTheFormAndThePrompt()
{
    // The editor keeps the viewport the menus set, as it comes after them.
    window->setScene(new MainMenu(new BGSpinner));
    renderFrame(window);
    Song song = songOf({ 0, 0, 0, 0, 0, 0 }, 1);
    SongEditor* editor = openEditor(&song, 1.0);
    editor->spinner.timer.stop();
    const auto helpPixels = [](const QImage& frame, int top, int bottom) {
        int count = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = 0; x < frame.width(); ++x)
                count += frame.pixel(x, y) == qRgb(255, 240, 220);
        }
        return count;
    };
    // The floor just beyond the strike line, left of the instrument.
    const QPoint floor(330, 490);
    // Inside the form, below its lines.
    const QPoint formInside(230, 350);

    const QImage plain = renderFrame(window);
    QVERIFY(helpPixels(plain, 590, 640) > 100);
    QCOMPARE(helpPixels(plain, 0, 580), 0);
    QVERIFY2(qGreen(plain.pixel(floor)) > qBlue(plain.pixel(floor)), qPrintable(QColor(plain.pixel(floor)).name()));

    pressKeys(editor, "Shift+Down");
    const QImage marked = renderFrame(window);
    QVERIFY2(qBlue(marked.pixel(floor)) > qBlue(plain.pixel(floor)) + 60, qPrintable(QColor(marked.pixel(floor)).name()));

    pressKeys(editor, "Ctrl+E");
    const QImage form = renderFrame(window);
    QVERIFY(qGray(form.pixel(formInside)) < qGray(plain.pixel(formInside)) / 2);
    QVERIFY(helpPixels(form, 600, 640) > 100);

    pressKeys(editor, "Return, 1, Escape");
    QCOMPARE(editor->prompt, SongEditor::LeavePrompt);
    const QImage prompt = renderFrame(window);
    QCOMPARE(helpPixels(prompt, 0, 640), 0);
    QVERIFY(Screens::showsLeavePrompt(prompt));
    pressKeys(editor, "N");
}

void TestEditor::leavingWithUnsavedChanges_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<bool>("failingSave");
    QTest::addColumn<QString>("sceneAfter");
    QTest::addColumn<QVector<int>>("libraryNotes");
    QTest::addColumn<QVector<int>>("fileNotes");
    QTest::addColumn<QString>("messageAfter");

    const QVector<int> asFiled{ 0, 1, 0 };
    const QVector<int> edited{ 0, 1, 1 };
    QTest::newRow("Y saves and leaves") << "Up, Up, 1, Escape, Y" << false << "MainMenu" << edited << edited << "";
    QTest::newRow("N leaves without saving") << "Up, Up, 1, Escape, N" << false << "MainMenu" << asFiled << asFiled << "";
    QTest::newRow("Esc stays") << "Up, Up, 1, Escape, Escape" << false << "SongEditor" << edited << asFiled << "";
    QTest::newRow("nothing changed: Escape leaves at once") << "Up, Escape" << false << "MainMenu" << asFiled
                                                            << asFiled << "";
    QTest::newRow("changed and changed back: the same") << "Up, Up, 1, Ctrl+Z, Escape" << false << "MainMenu" << asFiled
                                                        << asFiled << "";
    QTest::newRow("saved: Escape leaves at once") << "Up, Up, 1, S, Escape" << false << "MainMenu" << edited << edited
                                                  << "";
    QTest::newRow("a failing save stays") << "Up, Up, 1, Escape, Y" << true << "SongEditor" << edited << asFiled
                                          << "Saving failed";
}

void TestEditor::leavingWithUnsavedChanges()
{
    QFETCH(QString, keys);
    QFETCH(bool, failingSave);
    QFETCH(QString, sceneAfter);
    QFETCH(QVector<int>, fileNotes);
    QTemporaryDir dir;
    const QString path = dir.filePath("tune.song");
    QVERIFY(libraryOfOneSong(path, "0\n1\n0\n"));
    SongEditor* editor = openEditor(&SongLibrary::ofThisRun().at(0));
    if (failingSave) {
        chmod(qPrintable(path), 0444);
        chmod(qPrintable(dir.path()), 0555);
        ActAsOrdinaryUser user;
        QVERIFY(user.ok());
        pressKeys(editor, keys);
    } else {
        pressKeys(editor, keys);
    }
    chmod(qPrintable(dir.path()), 0700);

    QTEST(QString(window->currentScene->metaObject()->className()), "sceneAfter");
    QTEST(SongLibrary::ofThisRun().at(0).notes, "libraryNotes");
    QByteArray file = TuneHeader;
    for (int note : fileNotes)
        file += QByteArray::number(note) + '\n';
    QCOMPARE(readFile(path), file);
    if (window->currentScene == editor) {
        QCOMPARE(editor->prompt, SongEditor::NoPrompt);
        QTEST(editor->message, "messageAfter");
    }
    window->setScene(new MainMenu(new BGSpinner));
    SongLibrary::ofThisRun().clear();
}

void TestEditor::closingTheWindowAsksTheSame()
{
    QTemporaryDir dir;
    QVERIFY(libraryOfOneSong(dir.filePath("tune.song"), "0\n1\n0\n"));
    SongEditor* editor = openEditor(&SongLibrary::ofThisRun().at(0));

    // Nothing to lose: the window closes.
    QVERIFY(window->close());
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));

    // A change: the window stays, and asks; Escape goes back to editing.
    pressKeys(editor, "1");
    QVERIFY(!window->close());
    QVERIFY(window->isVisible());
    QCOMPARE(editor->prompt, SongEditor::ClosePrompt);
    pressKeys(editor, "Escape");
    QCOMPARE(editor->prompt, SongEditor::NoPrompt);

    // Asked again, N: the window closes, and the library holds the song
    // as its file does.
    QVERIFY(!window->close());
    pressKeys(editor, "N");
    QVERIFY(!window->isVisible());
    QCOMPARE(SongLibrary::ofThisRun().at(0).notes, (QVector<int>{ 0, 1, 0 }));
    QVERIFY(qobject_cast<MainMenu*>(window->currentScene));

    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    SongLibrary::ofThisRun().clear();
}

void TestEditor::newSongLeftWithYOrN_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("kept");
    QTest::newRow("Y saves it") << "Y" << true;
    QTest::newRow("N drops it") << "N" << false;
}

// "New song" from the editor's list, a note, Escape and the answer: Y
// writes its file into the player's songs folder, N leaves neither file
// nor song.
void TestEditor::newSongLeftWithYOrN()
{
    QFETCH(QString, answer);
    QFETCH(bool, kept);
    QTemporaryDir player;
    const QByteArray playerDataBefore = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", player.path().toUtf8());
    const QString songsFolder = GameFolders::ofThisRun().playerSongsFolder();
    SongLibrary::ofThisRun().setSongs({ songOf({ 0 }, 2) });

    window->setScene(new MainMenu(new BGSpinner));
    pressKeys(window, "Down, Return, Return");
    SongEditor* editor = qobject_cast<SongEditor*>(window->currentScene);
    QVERIFY(editor);
    QCOMPARE(SongLibrary::ofThisRun().size(), 2);
    pressKeys(editor, "Up, 1, Escape, " + answer);
    qputenv("XDG_DATA_HOME", playerDataBefore);

    QVERIFY(qobject_cast<MainMenu*>(window->currentScene));
    QCOMPARE(SongLibrary::ofThisRun().size(), kept ? 2 : 1);
    QCOMPARE(SongLibrary::ofThisRun().at(kept ? 1 : 0).difficulty, 2);
    const QString file = QDir(songsFolder).filePath("new-song.song");
    QCOMPARE(QFile::exists(file), kept);
    if (kept) {
        QCOMPARE(SongLibrary::ofThisRun().at(0).fileName, file);
        QCOMPARE(readFile(file), QByteArray("NAME New song\nBPM 120\nDIFFICULTY EASY\n0\n1\n0\n0\n1\n0\n0\n0\n"
                                            "0\n0\n0\n0\n0\n0\n0\n0\n"));
    }
    SongLibrary::ofThisRun().clear();
}

void TestEditor::theGamePlaysWhatTheFileHolds_data()
{
    QTest::addColumn<QString>("leaving");
    QTest::addColumn<QVector<int>>("played");
    QTest::newRow("saved") << "S, Escape" << QVector<int>{ 0, 1, 1 };
    QTest::newRow("left unsaved") << "Escape, N" << QVector<int>{ 0, 0, 1 };
}

// Menu, "Song Editor", the song, an edit, then leaving; then "Start Game"
// on the same song plays what its file holds.
void TestEditor::theGamePlaysWhatTheFileHolds()
{
    QFETCH(QString, leaving);
    QFETCH(QVector<int>, played);
    QTemporaryDir dir;
    const QString path = dir.filePath("x.song");
    QVERIFY(libraryOfOneSong(path, "0\n0\n1\n"));

    window->setScene(new MainMenu(new BGSpinner));
    // "New song" comes first in the editor's list.
    pressKeys(window, "Down, Return, Down, Return, Up, 1, " + leaving);
    QVERIFY(qobject_cast<MainMenu*>(window->currentScene));

    pressKeys(window, "Return, Return");
    Game* game = qobject_cast<Game*>(window->currentScene);
    QVERIFY(game);
    QCOMPARE(SongLibrary::ofThisRun().size(), 1);
    QCOMPARE(game->song, &SongLibrary::ofThisRun().at(0));
    QTEST(game->song->notes, "played");
    Song filed;
    QVERIFY(filed.loadFile(path));
    QTEST(filed.notes, "played");
    window->setScene(new MainMenu(new BGSpinner));
    SongLibrary::ofThisRun().clear();
}

// N reads the song's file again, to play what it holds: a FIFO put in its
// place meanwhile is refused at once, and the song, whose file holds no
// song now, leaves the list.
void TestEditor::fileThatBecameAFifoIsNotReadBack()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("changed.song");
    QVERIFY(writeFile(path, "NAME Changed\nBPM 120\nDIFFICULTY EASY\n0\n1\n"));
    SongLibrary::ofThisRun().clear();
    Song* song = SongLibrary::ofThisRun().add(Song());
    QVERIFY(song->loadFile(path));
    SongEditor* editor = openEditor(song);
    pressKeys(editor, "1, Escape");
    QCOMPARE(editor->prompt, SongEditor::LeavePrompt);
    QVERIFY(QFile::remove(path));
    QVERIFY(mkfifo(qPrintable(path), 0644) == 0);

    ConsoleRecorder console;
    pressKeys(editor, "N");
    QVERIFY(qobject_cast<MainMenu*>(window->currentScene));
    QCOMPARE(console.lines(), QStringList{ QString("Failed to open file '%1' (is a FIFO)").arg(path) });
    QVERIFY(SongLibrary::ofThisRun().isEmpty());
}

QTEST_MAIN(TestEditor)
#include "tst_editor.moc"
