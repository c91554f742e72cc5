// The editor's model without a window: each change to a song, its undo and
// its redo; marking, copying and pasting; the name, tempo and difficulty
// and their form; saving and leaving without saving.

#include "FileContent.h"
#include "GameFolders.h"
#include "Song.h"
#include "SongDetailsForm.h"
#include "SongEditing.h"
#include "TestSupport.h"

#include <QKeyEvent>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Calls on the model by the names the rows use.
void act(SongEditing& editing, const QString& action)
{
    // The first word picks the call and the second, where there is one, is its number: "note 2"
    // calls switchNote(2). value(1) gives an empty string for a missing word, so a bare "note"
    // would switch note 0. An unknown verb records a failure but returns only from here, so the
    // calling test runs on.
    const QStringList words = action.split(' ');
    const QString& verb = words.first();
    if (verb == "up")
        editing.stepUp();
    else if (verb == "down")
        editing.stepDown();
    else if (verb == "home")
        editing.toFirstBeat();
    else if (verb == "end")
        editing.toLastBeat();
    else if (verb == "shift-up")
        editing.markUp();
    else if (verb == "shift-down")
        editing.markDown();
    else if (verb == "note")
        editing.switchNote(words.value(1).toInt());
    else if (verb == "insert")
        editing.insertRest();
    else if (verb == "delete")
        editing.deleteBeats();
    else if (verb == "copy")
        editing.copyBeats();
    else if (verb == "cut")
        editing.cutBeats();
    else if (verb == "paste")
        editing.pasteBeats();
    else
        QFAIL(qPrintable("no such action: " + action));
}

QVector<int> repeated(int count, int key)
{
    QVector<int> keys;
    for (int i = 0; i < count; ++i)
        keys << key;
    return keys;
}

// The form takes a pointer to the event, so callers keep the result in a variable before passing
// it on. Key and text are separate: Backspace needs no text, while a typed letter has to bring its
// own.
QKeyEvent keyEvent(int key, const QString& text = QString())
{
    return QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text);
}

} // namespace

// QtTest runs the slots in the order they are declared, and init and cleanup around each row of a
// _data slot, not once for each test.
class TestSongEditing : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void eachChangeAndItsUndo_data();
    void eachChangeAndItsUndo();
    void movesAloneAreNoChanges();
    void redoAfterANewChangeIsDropped();
    void markRunsFromWhereItStartedToTheCursor();
    void detailsChangeAndItsUndo();
    void difficultyBelowTheSongsNotesIsRefused_data();
    void difficultyBelowTheSongsNotesIsRefused();
    void savingMarksTheStateAndKeepsTheHistory();
    void droppingChangesLeavesTheSongAsItsFileHolds_data();
    void droppingChangesLeavesTheSongAsItsFileHolds();
    void formKeys_data();
    void formKeys();
    void typingNeverCutsALongName();

private:
    // One directory for the whole run: files written by one row are still there for the next, so
    // tests use names of their own or remove the file first.
    QTemporaryDir dir;
};

// The library and the copied beats belong to the process, not to one SongEditing, so what an
// earlier row left would show up in the next.
void TestSongEditing::init()
{
    SongLibrary::ofThisRun().clear();
    SongEditing::copiedBeats.clear();
}

void TestSongEditing::cleanup()
{
    SongLibrary::ofThisRun().clear();
}

// In "notes" the index is the beat and the value the note on it, 0 being a rest. "copied" is put
// straight onto the clipboard, "setUp" may only move, mark and copy, and "change" is the one
// action whose undo and redo are checked.
void TestSongEditing::eachChangeAndItsUndo_data()
{
    QTest::addColumn<QVector<int>>("notes");
    QTest::addColumn<double>("cursor");
    QTest::addColumn<QVector<int>>("copied");
    QTest::addColumn<QStringList>("setUp");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QVector<int>>("notesAfter");
    QTest::addColumn<double>("cursorAfter");

    const QVector<int> none;
    QTest::newRow("set a note") << QVector<int>{ 0, 0, 0 } << 1.0 << none << QStringList() << "note 2"
                                << QVector<int>{ 0, 2, 0 } << 1.0;
    // Switching the note a beat already holds turns it into a rest, so the same key sets and
    // clears.
    QTest::newRow("clear a note") << QVector<int>{ 0, 2, 0 } << 1.0 << none << QStringList() << "note 2"
                                  << QVector<int>{ 0, 0, 0 } << 1.0;
    // The cursor may stand beyond the song. Two beats grow to five: beats 2 and 3 are filled with
    // rests and the note lands on beat 4.
    QTest::newRow("a note beyond the end") << QVector<int>{ 1, 2 } << 4.0 << none << QStringList() << "note 1"
                                           << QVector<int>{ 1, 2, 0, 0, 1 } << 4.0;
    // The rest goes in before the beat under the cursor, and the cursor stays on it while notes 2
    // and 3 move up by one.
    QTest::newRow("insert a rest") << QVector<int>{ 1, 2, 3 } << 1.0 << none << QStringList() << "insert"
                                   << QVector<int>{ 1, 0, 2, 3 } << 1.0;
    QTest::newRow("delete a beat") << QVector<int>{ 1, 2, 3 } << 1.0 << none << QStringList() << "delete"
                                   << QVector<int>{ 1, 3 } << 0.0;
    // A song never gets shorter than one beat: deleting the last one left leaves a rest in its
    // place.
    QTest::newRow("delete the only beat") << QVector<int>{ 2 } << 0.0 << none << QStringList() << "delete"
                                          << QVector<int>{ 0 } << 0.0;
    // Stepping up from the last beat is a change, not only a move: it appends a rest and so has an
    // undo of its own.
    QTest::newRow("Up past the end adds a beat") << QVector<int>{ 0, 1, 0 } << 2.0 << none << QStringList() << "up"
                                                 << QVector<int>{ 0, 1, 0, 0 } << 3.0;
    // The reverse of the row above: stepping down from a last beat that is a rest takes that beat
    // away, 4 beats to 3.
    QTest::newRow("Down drops the empty last beat") << QVector<int>{ 0, 1, 0, 0 } << 3.0 << none << QStringList()
                                                    << "down" << QVector<int>{ 0, 1, 0 } << 2.0;
    QTest::newRow("paste at the start") << QVector<int>{ 0, 3, 0 } << 0.0 << QVector<int>{ 1, 2 } << QStringList()
                                        << "paste" << QVector<int>{ 1, 2, 0, 3, 0 } << 0.0;
    // Pasting inserts before the beat under the cursor, so the old last note 4 ends up behind the
    // pasted beats.
    QTest::newRow("paste on the last beat") << QVector<int>{ 0, 3, 4 } << 2.0 << QVector<int>{ 1, 2 } << QStringList()
                                            << "paste" << QVector<int>{ 0, 3, 1, 2, 4 } << 2.0;
    // Beat 2 does not exist yet and becomes a rest, so that the pasted beats start exactly at the
    // cursor, on beat 3.
    QTest::newRow("paste beyond the end") << QVector<int>{ 0, 3 } << 3.0 << QVector<int>{ 1, 2 } << QStringList()
                                          << "paste" << QVector<int>{ 0, 3, 0, 1, 2 } << 3.0;
    // From beat 1 two steps mark beats 1 to 3, which hold 1, 1, 2. "end" then moves to beat 4 and
    // drops the mark, and the copy goes in before the final rest.
    QTest::newRow("paste what was copied") << QVector<int>{ 0, 1, 1, 2, 0 } << 1.0 << none
                                           << QStringList{ "shift-up", "shift-up", "copy", "end" } << "paste"
                                           << QVector<int>{ 0, 1, 1, 2, 1, 1, 2, 0 } << 4.0;
    // The cursor steps back onto the beat before the ones deleted.
    QTest::newRow("delete marked beats at the start")
        << QVector<int>{ 1, 2, 3, 4, 0 } << 0.0 << none << QStringList{ "shift-up", "shift-up" } << "delete"
        << QVector<int>{ 4, 0 } << 0.0;
    // The mark runs downwards here, from beat 4 to beat 2. The cursor goes to beat 1, the one
    // before the lowest beat deleted, whichever way the mark was made.
    QTest::newRow("delete marked beats at the end")
        << QVector<int>{ 1, 2, 3, 4, 0 } << 4.0 << none << QStringList{ "shift-down", "shift-down" } << "delete"
        << QVector<int>{ 1, 2 } << 1.0;
    // With no beat left before the deleted ones, the cursor stays at 0 on the single rest that
    // remains.
    QTest::newRow("delete every beat, marked") << QVector<int>{ 1, 2, 3 } << 2.0 << none
                                               << QStringList{ "shift-down", "shift-down" } << "delete"
                                               << QVector<int>{ 0 } << 0.0;
    QTest::newRow("cut marked beats") << QVector<int>{ 1, 2, 3, 4 } << 1.0 << none << QStringList{ "shift-up" } << "cut"
                                      << QVector<int>{ 1, 4 } << 0.0;
    // Without a mark, cutting takes the one beat under the cursor, as deleting does.
    QTest::newRow("cut the beat under the cursor") << QVector<int>{ 1, 2, 3 } << 2.0 << none << QStringList() << "cut"
                                                   << QVector<int>{ 1, 2 } << 1.0;
}

// The change gives the song and cursor of the row; undo gives back the
// song and the cursor exactly as they were before it, and redo the change.
void TestSongEditing::eachChangeAndItsUndo()
{
    QFETCH(QVector<int>, notes);
    // QFETCH makes a local copy, so the model can move this cursor without touching the row.
    QFETCH(double, cursor);
    QFETCH(QVector<int>, copied);
    QFETCH(QStringList, setUp);
    QFETCH(QString, change);
    // The rows use notes up to 4, so the song gets the difficulty that has a lane for each of
    // them.
    Song song = songOf(notes, 4);
    SongEditing::copiedBeats = copied;
    // The model works on the caller's song and cursor through these pointers, so both must outlive
    // it, and the checks below read them directly.
    SongEditing editing(&song, &cursor);
    for (const QString& action : setUp)
        act(editing, action);
    // A set-up that changed the song would leave a step of its own in the history, and the check
    // for exactly one undo below would fail.
    QVERIFY(!editing.hasUnsavedChanges());
    // Taken after the set-up, since undo returns to the moment before the change: in "paste what
    // was copied" that is cursor 4, not the row's 1.
    const QVector<int> notesBefore = song.notes;
    const double cursorBefore = cursor;

    act(editing, change);
    QTEST(song.notes, "notesAfter");
    QTEST(cursor, "cursorAfter");
    QVERIFY(editing.hasUnsavedChanges());
    // A change uses up the mark: beats marked before a delete or a cut are gone, so their numbers
    // would point at other beats.
    QVERIFY(!editing.hasMark());

    // Away from the change, undo comes back to it.
    act(editing, "home");
    // undo returns the text of the step it took back, and an empty string when there was none.
    QVERIFY(!editing.undo().isEmpty());
    QCOMPARE(song.notes, notesBefore);
    QCOMPARE(cursor, cursorBefore);
    QVERIFY(!editing.hasUnsavedChanges());
    // One action is one step, even where it does several things, such as filling in rests and
    // setting a note beyond the end.
    QVERIFY(editing.undo().isEmpty());

    // Moved away once more, so that redo has to bring the cursor back from the step and cannot
    // just find it in place.
    act(editing, "home");
    QVERIFY(!editing.redo().isEmpty());
    QTEST(song.notes, "notesAfter");
    QTEST(cursor, "cursorAfter");
    QVERIFY(editing.redo().isEmpty());
    // Changes to notes leave the name, tempo and difficulty that songOf gave the song alone.
    QCOMPARE(song.name, QString("Test Song"));
    QCOMPARE(song.bpm, 120);
    QCOMPARE(song.difficulty, 4);
}

void TestSongEditing::movesAloneAreNoChanges()
{
    Song song = songOf({ 1, 2, 3 }, 3);
    double cursor = 1.0;
    SongEditing editing(&song, &cursor);
    for (const char* action : { "up", "down", "home", "end", "shift-down", "copy", "down" })
        act(editing, action);
    // A note switched twice, and a delete beyond the end, change nothing
    // in the end either.
    act(editing, "note 3");
    act(editing, "note 3");
    // The moves end on beat 0, which holds note 1 and not 3, so switching note 3 twice does not
    // bring the first song back: it still counts as changed.
    QVERIFY(editing.hasUnsavedChanges());
    QVERIFY(!editing.undo().isEmpty());
    QVERIFY(!editing.undo().isEmpty());
    // Two undos take back the two switches and a third finds nothing, so none of the seven moves,
    // marks and copies before them left a step.
    QVERIFY(editing.undo().isEmpty());
    QCOMPARE(song.notes, (QVector<int>{ 1, 2, 3 }));
    QVERIFY(!editing.hasUnsavedChanges());
}

void TestSongEditing::redoAfterANewChangeIsDropped()
{
    Song song = songOf({ 0, 0, 0 }, 2);
    double cursor = 1.0;
    SongEditing editing(&song, &cursor);
    act(editing, "note 1");
    QCOMPARE(editing.undo(), QString("set note 1"));
    act(editing, "note 2");
    // The new change was made after an undo, so "set note 1" no longer follows from the song as it
    // is. Redoing it would overwrite note 2 on the same beat.
    QCOMPARE(editing.redo(), QString());
    QCOMPARE(song.notes, (QVector<int>{ 0, 2, 0 }));
    QCOMPARE(editing.undo(), QString("set note 2"));
    QCOMPARE(song.notes, (QVector<int>{ 0, 0, 0 }));
    // Only the newer step was left in the history: the undone one is gone from both directions.
    QCOMPARE(editing.undo(), QString());
}

void TestSongEditing::markRunsFromWhereItStartedToTheCursor()
{
    Song song = songOf({ 0, 1, 2, 0 }, 2);
    double cursor = 1.0;
    SongEditing editing(&song, &cursor);
    QVERIFY(!editing.hasMark());
    // Without a mark both ends are the beat under the cursor, so callers can use the range without
    // asking for a mark first.
    QCOMPARE(editing.markedFirst(), 1);
    QCOMPARE(editing.markedLast(), 1);

    // Past the start of the mark and back over it: both ends included.
    act(editing, "shift-up");
    act(editing, "shift-up");
    QCOMPARE(QVector<int>({ editing.markedFirst(), editing.markedLast() }), QVector<int>({ 1, 3 }));
    // Marking never grows the song.
    act(editing, "shift-up");
    // The cursor was already on the last beat, 3. Plain Up would add a beat here, but Shift with
    // Up stays where it is.
    QCOMPARE(song.notes.size(), 4);
    QCOMPARE(cursor, 3.0);
    // Three steps take the cursor from 3 to 0 and the fourth finds no beat below. The mark still
    // starts at beat 1, which is now its upper end.
    for (int step = 0; step < 4; ++step)
        act(editing, "shift-down");
    QCOMPARE(QVector<int>({ editing.markedFirst(), editing.markedLast() }), QVector<int>({ 0, 1 }));
    QCOMPARE(cursor, 0.0);
    // copyBeats returns how many beats it took. They are stored in the song's order although the
    // mark was made downwards.
    QCOMPARE(editing.copyBeats(), 2);
    QCOMPARE(SongEditing::copiedBeats, (QVector<int>{ 0, 1 }));
    QVERIFY(editing.hasMark());

    // A move without Shift drops the mark.
    act(editing, "up");
    QVERIFY(!editing.hasMark());
    QCOMPARE(editing.markedFirst(), 1);
    QCOMPARE(editing.markedLast(), 1);
}

void TestSongEditing::detailsChangeAndItsUndo()
{
    // In the library among others: the song moves to its difficulty's
    // place and back, and stays at its address throughout.
    SongLibrary::ofThisRun().setSongs({ songOf({ 0 }, 1), songOf({ 1, 0, 1 }, 1), songOf({ 0 }, 2), songOf({ 0 }, 3) });
    // songOf gives each song the same name, so they are numbered to tell them apart once their
    // places change.
    for (int i = 0; i < SongLibrary::ofThisRun().size(); ++i)
        SongLibrary::ofThisRun().at(i).name = QString("Song %1").arg(i);
    // This pointer is used for the rest of the test while the song changes places, so the library
    // must move songs without moving them in memory.
    Song* song = &SongLibrary::ofThisRun().at(1);
    double cursor = 2.0;
    SongEditing editing(song, &cursor);

    // An empty string means the change was accepted; otherwise it is the reason to show the
    // player.
    QCOMPARE(editing.changeDetails("Renamed", 90, Song::Hard), QString());
    QCOMPARE(song->name, QString("Renamed"));
    QCOMPARE(song->bpm, 90);
    QCOMPARE(song->difficulty, int(Song::Hard));
    // The song goes behind those already at its new difficulty: Song 2 and Song 3 move down to
    // places 1 and 2, and it takes place 3.
    QCOMPARE(SongLibrary::ofThisRun().indexOf(song), 3);
    QCOMPARE(SongLibrary::ofThisRun().at(2).name, QString("Song 3"));

    act(editing, "home");
    QCOMPARE(editing.undo(), QString("change name, tempo or difficulty"));
    QCOMPARE(cursor, 2.0);
    QCOMPARE(song->name, QString("Song 1"));
    QCOMPARE(song->bpm, 120);
    QCOMPARE(song->difficulty, int(Song::Easy));
    // Undo puts it back between Song 0, which has the same difficulty, and Song 2, not merely
    // somewhere among the EASY ones.
    QCOMPARE(SongLibrary::ofThisRun().indexOf(song), 1);
    QCOMPARE(song->notes, (QVector<int>{ 1, 0, 1 }));

    QVERIFY(!editing.redo().isEmpty());
    QCOMPARE(SongLibrary::ofThisRun().indexOf(song), 3);
    // Values as they are make no step.
    QCOMPARE(editing.changeDetails("Renamed", 90, Song::Hard), QString());
    // The first undo takes back the redone step and the second finds nothing, so applying equal
    // values added no step.
    QVERIFY(!editing.undo().isEmpty());
    QVERIFY(editing.undo().isEmpty());
}

void TestSongEditing::difficultyBelowTheSongsNotesIsRefused_data()
{
    QTest::addColumn<QVector<int>>("notes");
    QTest::addColumn<int>("difficulty");
    QTest::addColumn<int>("newDifficulty");
    QTest::addColumn<QString>("refusal");
    // The highest note decides: note 3 needs a third lane, and MEDIUM has two.
    QTest::newRow("note 3 at MEDIUM") << QVector<int>{ 0, 3, 1 } << 3 << 2 << "The song uses note 3: MEDIUM has only 2 lanes";
    QTest::newRow("note 2 at EASY") << QVector<int>{ 2, 2, 0 } << 4 << 1 << "The song uses note 2: EASY has only 1 lane";
    QTest::newRow("up to INSANE") << QVector<int>{ 0, 3, 1 } << 3 << 4 << "";
    // The limit is inclusive: note 3 still fits a difficulty of 3.
    QTest::newRow("down to the highest note") << QVector<int>{ 0, 3, 1 } << 4 << 3 << "";
    // A file may hold a note its difficulty has no lane for; a change that
    // leaves the difficulty alone is not refused for it.
    QTest::newRow("the difficulty unchanged") << QVector<int>{ 0, 3 } << 2 << 2 << "";
}

void TestSongEditing::difficultyBelowTheSongsNotesIsRefused()
{
    QFETCH(QVector<int>, notes);
    QFETCH(int, difficulty);
    QFETCH(int, newDifficulty);
    QFETCH(QString, refusal);
    Song song = songOf(notes, difficulty);
    double cursor = 0.0;
    SongEditing editing(&song, &cursor);
    QCOMPARE(editing.changeDetails("Other", 100, newDifficulty), refusal);
    // A refusal is all or nothing: the new name is not taken over either, though nothing is wrong
    // with it, and no step is made.
    QCOMPARE(song.difficulty, refusal.isEmpty() ? newDifficulty : difficulty);
    QCOMPARE(song.name, QString(refusal.isEmpty() ? "Other" : "Test Song"));
    QCOMPARE(editing.hasUnsavedChanges(), refusal.isEmpty());
}

void TestSongEditing::savingMarksTheStateAndKeepsTheHistory()
{
    Song song = songOf({ 0, 0 }, 1);
    song.fileName = dir.filePath("saved.song");
    double cursor = 1.0;
    SongEditing editing(&song, &cursor);
    act(editing, "note 1");
    QVERIFY(editing.save(GameFolders::workingFolder(dir.filePath("player"), dir.filePath("config"))));
    QVERIFY(!editing.hasUnsavedChanges());
    // Three header lines, then one line for each beat from the first, here the rest and the note
    // just set.
    QCOMPARE(readFile(song.fileName), QByteArray("NAME Test Song\nBPM 120\nDIFFICULTY EASY\n0\n1\n"));

    QCOMPARE(editing.undo(), QString("set note 1"));
    // Saving remembers a place in the history rather than emptying it. Undoing past that place
    // makes the song differ from its file, and redoing back to it makes them equal again.
    QVERIFY(editing.hasUnsavedChanges());
    QVERIFY(!editing.redo().isEmpty());
    QVERIFY(!editing.hasUnsavedChanges());
}

void TestSongEditing::droppingChangesLeavesTheSongAsItsFileHolds_data()
{
    // An empty "file" stands for a song made in the editor. "gone" is both the text loaded and the
    // sign to remove the file afterwards.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("saveFirst");
    QTest::addColumn<bool>("staysInLibrary");
    const QByteArray tune = "NAME Tune\nBPM 100\nDIFFICULTY MEDIUM\n0\n2\n0\n";
    QTest::newRow("a song with its file") << tune << false << true;
    QTest::newRow("a new song never saved") << QByteArray() << false << false;
    QTest::newRow("a new song saved") << QByteArray() << true << true;
    QTest::newRow("a song whose file is gone") << QByteArray("gone") << false << false;
}

void TestSongEditing::droppingChangesLeavesTheSongAsItsFileHolds()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, saveFirst);
    QFETCH(bool, staysInLibrary);
    const QString path = dir.filePath("tune.song");
    // The directory outlives the row, so a file left by the one before must go, or a new song
    // would find one at this path.
    QFile::remove(path);
    Song loaded = Song::newSong();
    if (!file.isEmpty()) {
        QVERIFY(writeFile(path, file));
        QVERIFY(loaded.loadFile(path));
    }
    SongLibrary::ofThisRun().setSongs({ songOf({ 0 }, 1), songOf({ 0 }, 2), songOf({ 0 }, 3) });
    Song* song = SongLibrary::ofThisRun().add(loaded);
    // add puts a song behind those of its difficulty: an EASY one after the first song, at 1, and
    // the MEDIUM tune after the second, at 2.
    QCOMPARE(SongLibrary::ofThisRun().indexOf(song), loaded.difficulty == 1 ? 1 : 2);
    const int place = SongLibrary::ofThisRun().indexOf(song);
    double cursor = 1.0;
    SongEditing editing(song, &cursor);
    const GameFolders folders = GameFolders::installed(dir.filePath("share"), dir.filePath("player"), dir.filePath("config"));
    if (saveFirst)
        QVERIFY(editing.save(folders));
    // Copied after the save, so that it includes what saving may set on the song, such as its file
    // name.
    const Song saved = *song;
    // Removed only now, as the song had to be loaded from it first.
    if (file == "gone")
        QVERIFY(QFile::remove(path));

    QCOMPARE(editing.changeDetails("Changed", 200, 4), QString());
    act(editing, "note 4");
    // Difficulty 4 moves the song behind the other three, so dropping the changes has to restore
    // its place as well as its values.
    QCOMPARE(SongLibrary::ofThisRun().indexOf(song), 3);
    ConsoleRecorder console;
    editing.dropChanges();

    QCOMPARE(SongLibrary::ofThisRun().size(), staysInLibrary ? 4 : 3);
    // Without a file to go back to, the song has left the library, so its pointer must not be read
    // from here on.
    if (!staysInLibrary)
        return;
    QCOMPARE(SongLibrary::ofThisRun().indexOf(song), place);
    QCOMPARE(song->name, saved.name);
    QCOMPARE(song->bpm, saved.bpm);
    QCOMPARE(song->difficulty, saved.difficulty);
    QCOMPARE(song->notes, saved.notes);
    QCOMPARE(song->fileName, saved.fileName);
}

void TestSongEditing::formKeys_data()
{
    QTest::addColumn<QVector<int>>("keys");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("bpm");
    QTest::addColumn<int>("difficulty");
    QTest::addColumn<int>("outcome");

    const int open = SongDetailsForm::StaysOpen;
    const QVector<int> down{ Qt::Key_Down };
    const QVector<int> toTempo{ Qt::Key_Down };
    // The form's lines are name, tempo and difficulty, one Down apart, and it opens on the name.
    const QVector<int> toDifficulty{ Qt::Key_Down, Qt::Key_Down };
    QTest::newRow("typing") << QVector<int>{} << " Ab 1!" << "Tune Ab 1!" << 120 << 2 << open;
    QTest::newRow("backspace") << QVector<int>{ Qt::Key_Backspace, Qt::Key_Backspace } << "" << "Tu" << 120 << 2 << open;
    QTest::newRow("backspace on an empty name") << repeated(6, Qt::Key_Backspace) << "" << "" << 120 << 2 << open;
    QTest::newRow("no line break or control") << QVector<int>{} << "\n\t\x1b" << "Tune" << 120 << 2 << open;
    // "Tune" takes 4 of the 60 characters, so 56 of the 70 typed fit and the other 14 are ignored.
    QTest::newRow("60 characters at most") << QVector<int>{} << QString(70, 'x') << "Tune" + QString(56, 'x') << 120 << 2
                                           << open;
    QTest::newRow("typing on another line types nothing") << toTempo << "9" << "Tune" << 120 << 2 << open;
    QTest::newRow("tempo by 1") << toTempo + QVector<int>{ Qt::Key_Left, Qt::Key_Left, Qt::Key_Left, Qt::Key_Right }
                                << "" << "Tune" << 118 << 2 << open;
    QTest::newRow("tempo by 10") << toTempo + QVector<int>{ Qt::Key_PageDown, Qt::Key_PageDown, Qt::Key_PageDown }
                                 << "" << "Tune" << 90 << 2 << open;
    // 48 steps of 10 lead from 120 to 600; the other 12 must leave it there.
    QTest::newRow("tempo stops at 600") << toTempo + repeated(60, Qt::Key_PageUp) << "" << "Tune" << 600 << 2 << open;
    // Nine steps of 10 lead from 120 to 30; neither the three after them nor the single step of 1
    // goes lower.
    QTest::newRow("tempo stops at 30") << toTempo + repeated(12, Qt::Key_PageDown) + QVector<int>{ Qt::Key_Left }
                                       << "" << "Tune" << 30 << 2 << open;
    QTest::newRow("difficulty steps") << toDifficulty + QVector<int>{ Qt::Key_Right, Qt::Key_Right, Qt::Key_Right }
                                      << "" << "Tune" << 120 << 4 << open;
    QTest::newRow("difficulty stops at EASY") << toDifficulty + QVector<int>{ Qt::Key_Left, Qt::Key_Left } << ""
                                              << "Tune" << 120 << 1 << open;
    // The lines wrap around: Up from the first one lands on the last, where Right raises the
    // difficulty from 2 to 3.
    QTest::newRow("Up from the name is the difficulty") << QVector<int>{ Qt::Key_Up, Qt::Key_Right } << "" << "Tune"
                                                        << 120 << 3 << open;
    QTest::newRow("Return applies") << QVector<int>{ Qt::Key_Return } << "" << "Tune" << 120 << 2
                                    << int(SongDetailsForm::Applied);
    // Escape does not reset the form, which still shows 121. Only the outcome tells the caller to
    // leave the values unused.
    QTest::newRow("Escape drops") << down + QVector<int>{ Qt::Key_Right, Qt::Key_Escape } << "" << "Tune" << 121 << 2
                                  << int(SongDetailsForm::Dropped);
    QTest::newRow("no name, no Return")
        << repeated(4, Qt::Key_Backspace) + QVector<int>{ Qt::Key_Return } << "" << "" << 120 << 2 << open;
    // The space has to come before Return, so it is sent as a key and not in the typed column. It
    // stays in the name, but a name of spaces alone counts as empty.
    QTest::newRow("a blank name, no Return")
        << repeated(4, Qt::Key_Backspace) + QVector<int>{ Qt::Key_Space, Qt::Key_Return } << "" << " " << 120 << 2
        << open;
}

void TestSongEditing::formKeys()
{
    QFETCH(QVector<int>, keys);
    QFETCH(QString, typed);
    Song song = songOf({ 0 }, 2);
    song.name = "Tune";
    SongDetailsForm form(song);
    int outcome = SongDetailsForm::StaysOpen;
    // The keys, then the text typed where they left the form.
    for (int key : keys) {
        QKeyEvent event = keyEvent(key, key == Qt::Key_Space ? " " : "");
        // Each key overwrites the outcome, so only the last one is compared. Rows ending in Return
        // or Escape therefore type no text after it.
        outcome = form.keyPress(&event);
    }
    for (const QChar character : typed) {
        // A key code that stands for no key leaves the text as the only thing the form can go by.
        QKeyEvent event = keyEvent(Qt::Key_unknown, character);
        outcome = form.keyPress(&event);
    }
    QTEST(form.name, "name");
    QTEST(form.bpm, "bpm");
    QTEST(form.difficulty, "difficulty");
    QTEST(outcome, "outcome");
    // The message is expected only when Return was the last key and the name is blank; erasing the
    // name alone brings none.
    const bool refused = form.name.trimmed().isEmpty() && keys.endsWith(Qt::Key_Return);
    QCOMPARE(form.message, QString(refused ? "A song needs a name" : ""));
    // The form changes no song by itself.
    QCOMPARE(song.name, QString("Tune"));
}

// A file may hold a longer name than the form lets a player type: a key
// never cuts it short, and Backspace takes it down to where typing works.
void TestSongEditing::typingNeverCutsALongName()
{
    Song song = songOf({ 0 });
    song.name = QString(62, 'n');
    SongDetailsForm form(song);
    QKeyEvent typed = keyEvent(Qt::Key_X, "x");
    QKeyEvent erase = keyEvent(Qt::Key_Backspace);
    form.keyPress(&typed);
    QCOMPARE(form.name, song.name);
    // 62 less 3 is 59, one below the limit, so the next letter fits and the one after it is
    // ignored again.
    for (int times = 0; times < 3; ++times)
        form.keyPress(&erase);
    form.keyPress(&typed);
    QCOMPARE(form.name, QString(59, 'n') + "x");
    form.keyPress(&typed);
    QCOMPARE(form.name.size(), 60);
}

// No window is needed, since the key events are built by hand and passed straight to the form, so
// the test runs without a display.
QTEST_GUILESS_MAIN(TestSongEditing)
#include "tst_songediting.moc"
