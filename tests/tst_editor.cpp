// The song editor: its keys, its play-back, its saving, and the way its
// edits reach the game.

#include "Game.h"
#include "MainMenu.h"
#include "Song.h"
#include "SongEditor.h"
#include "SongSelect.h"
#include "TestSupport.h"

#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>
#include <SDL_mixer.h>
#include <memory>
#include <sys/stat.h>

namespace {

// Every channel the mixer halts, as SDL_mixer reports it: a note that is
// started again is halted first, a note that goes on is not.
QList<int>& haltedChannels()
{
    static QList<int> halted;
    return halted;
}

void recordHalt(int channel)
{
    haltedChannels() << channel;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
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
    void playBackSoundsTheNotesAsTheyCome();
    void playBackStopsOnPOrAtTheEnd_data();
    void playBackStopsOnPOrAtTheEnd();
    void noteKeysWriteWhilePlaying();
    void savesTheExactFormat();
    void failedSaveShowsAndKeepsTheOldFile_data();
    void failedSaveShowsAndKeepsTheOldFile();
    void messageGoesAfterTwoSeconds();
    void framesShowTheLabels();
    void editsReachTheGame();

private:
    SongEditor* openEditor(Song* song, double position = 0.0);
    Honkarama* window = nullptr;
    qint64 now = 0;
};

void TestEditor::initTestCase()
{
    window = openGameWindow();
    QVERIFY(window);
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
    editor->setClock(std::unique_ptr<Stopwatch>(new ManualClock(&now)));
    window->setScene(editor);
    // The test ticks the editor itself.
    editor->timer.stop();
    editor->position = position;
    return editor;
}

void TestEditor::keyTable_data()
{
    QTest::addColumn<QList<int>>("notes");
    QTest::addColumn<double>("cursor");
    QTest::addColumn<int>("difficulty");
    QTest::addColumn<int>("key");
    QTest::addColumn<QList<int>>("notesAfter");
    QTest::addColumn<double>("cursorAfter");

    const QList<int> rests{ 0, 0, 0 };
    QTest::newRow("Up past the end adds a rest") << rests << 2.0 << 1 << int(Qt::Key_Up) << QList<int>{ 0, 0, 0, 0 } << 3.0;
    QTest::newRow("Up inside the song") << rests << 0.0 << 1 << int(Qt::Key_Up) << rests << 1.0;
    QTest::newRow("Down from past the end drops the empty slot")
        << QList<int>{ 0, 0, 0, 0 } << 3.0 << 1 << int(Qt::Key_Down) << rests << 2.0;
    QTest::newRow("Down keeps a last slot with a note")
        << QList<int>{ 0, 0, 0, 1 } << 3.0 << 1 << int(Qt::Key_Down) << QList<int>{ 0, 0, 0, 1 } << 2.0;
    QTest::newRow("Down from the last slot drops it while empty")
        << rests << 2.0 << 1 << int(Qt::Key_Down) << QList<int>{ 0, 0 } << 1.0;
    QTest::newRow("Down inside the song removes nothing")
        << QList<int>{ 0, 0, 0, 0 } << 1.0 << 1 << int(Qt::Key_Down) << QList<int>{ 0, 0, 0, 0 } << 0.0;
    QTest::newRow("Down on slot 0 stays") << QList<int>{ 1, 2 } << 0.0 << 2 << int(Qt::Key_Down) << QList<int>{ 1, 2 } << 0.0;
    QTest::newRow("Down from a fraction stops at slot 0")
        << QList<int>{ 1, 2 } << 0.5 << 2 << int(Qt::Key_Down) << QList<int>{ 1, 2 } << 0.0;
    QTest::newRow("Home") << QList<int>{ 1, 2, 3 } << 2.0 << 3 << int(Qt::Key_Home) << QList<int>{ 1, 2, 3 } << 0.0;
    QTest::newRow("End") << QList<int>{ 1, 2, 3 } << 0.0 << 3 << int(Qt::Key_End) << QList<int>{ 1, 2, 3 } << 2.0;
    QTest::newRow("Insert") << QList<int>{ 1, 2, 3 } << 1.0 << 3 << int(Qt::Key_Insert) << QList<int>{ 1, 0, 2, 3 } << 1.0;
    QTest::newRow("Delete") << QList<int>{ 1, 2, 3 } << 1.0 << 3 << int(Qt::Key_Delete) << QList<int>{ 1, 3 } << 0.0;
    QTest::newRow("Delete on slot 0") << QList<int>{ 1, 2, 3 } << 0.0 << 3 << int(Qt::Key_Delete) << QList<int>{ 2, 3 } << 0.0;
    QTest::newRow("Delete of the only slot leaves a rest")
        << QList<int>{ 2 } << 0.0 << 2 << int(Qt::Key_Delete) << QList<int>{ 0 } << 0.0;
    QTest::newRow("1 sets a note") << QList<int>{ 1, 1, 2 } << 2.0 << 2 << int(Qt::Key_1) << QList<int>{ 1, 1, 1 } << 2.0;
    QTest::newRow("1 again clears it") << QList<int>{ 1, 1, 1 } << 2.0 << 2 << int(Qt::Key_1) << QList<int>{ 1, 1, 0 } << 2.0;
    QTest::newRow("2 replaces 1") << QList<int>{ 1, 1, 1 } << 1.0 << 2 << int(Qt::Key_2) << QList<int>{ 1, 2, 1 } << 1.0;
    QTest::newRow("3 above the difficulty") << QList<int>{ 1 } << 0.0 << 2 << int(Qt::Key_3) << QList<int>{ 1 } << 0.0;
    QTest::newRow("4 above the difficulty") << QList<int>{ 1 } << 0.0 << 3 << int(Qt::Key_4) << QList<int>{ 1 } << 0.0;
    QTest::newRow("4 at INSANE") << QList<int>{ 1 } << 0.0 << 4 << int(Qt::Key_4) << QList<int>{ 4 } << 0.0;
    QTest::newRow("other keys do nothing") << QList<int>{ 1 } << 0.0 << 4 << int(Qt::Key_A) << QList<int>{ 1 } << 0.0;
    // A cursor beyond the end: note keys and Up extend the song to it,
    // Insert and Delete find only rests there.
    QTest::newRow("note beyond the end") << QList<int>{ 1, 2 } << 4.0 << 2 << int(Qt::Key_1)
                                         << QList<int>{ 1, 2, 0, 0, 1 } << 4.0;
    QTest::newRow("Up from a fraction past the end")
        << QList<int>{ 1, 2 } << 1.5 << 2 << int(Qt::Key_Up) << QList<int>{ 1, 2, 0 } << 2.5;
    QTest::newRow("Insert beyond the end") << QList<int>{ 1, 2 } << 4.0 << 2 << int(Qt::Key_Insert) << QList<int>{ 1, 2 } << 4.0;
    QTest::newRow("Delete beyond the end") << QList<int>{ 1, 2 } << 4.0 << 2 << int(Qt::Key_Delete) << QList<int>{ 1, 2 } << 3.0;
}

void TestEditor::keyTable()
{
    QFETCH(QList<int>, notes);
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
    if (key == Qt::Key_1 && notes == QList<int>{ 1, 1, 2 })
        QCOMPARE(song.notes, (QList<int>{ 1, 1, 0 }));
}

void TestEditor::playBackSoundsTheNotesAsTheyCome()
{
    Song song;
    song.bpm = 120;
    song.difficulty = 2;
    song.notes = { 0, 1, 1, 0, 2 };
    SongEditor* editor = openEditor(&song);
    pressKey(editor, Qt::Key_P);
    QVERIFY(editor->playing);

    // Which note sounds in every slot, and whether it was started afresh.
    QStringList heard;
    int lastSlot = 0;
    while (editor->playing && now < 10000) {
        haltedChannels().clear();
        const int channel = editor->vuvuzela.samples[0]->channel;
        now += 20;
        QMetaObject::invokeMethod(editor, "timeout");
        const int slot = int(std::floor(editor->position));
        if (slot != lastSlot) {
            QString sounding = "silent";
            for (int note = 1; note <= 4; ++note) {
                if (editor->vuvuzela.samples[note - 1]->channel != -1)
                    sounding = QString("note %1").arg(note);
            }
            const bool goesOn = channel != -1 && channel == editor->vuvuzela.samples[0]->channel && haltedChannels().isEmpty();
            heard << QString("%1: %2%3").arg(slot).arg(sounding).arg(goesOn ? " goes on" : "");
            lastSlot = slot;
        }
    }
    QCOMPARE(heard, (QStringList{ "1: note 1", "2: note 1 goes on", "3: silent", "4: note 2" }));
    // Play-back ends on the tick after the last slot is reached, with the
    // cursor still inside it.
    QVERIFY(!editor->playing);
    QCOMPARE(editor->activeNote, 0);
    QVERIFY(editor->position > 4 && editor->position < 4.1);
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
    QCOMPARE(song.notes, (QList<int>{ 0, 1, 0, 1, 0 }));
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
    QCOMPARE(song.notes, (QList<int>{ 0, 0, 1, 0, 0, 0 }));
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

void TestEditor::failedSaveShowsAndKeepsTheOldFile_data()
{
    QTest::addColumn<bool>("readOnlyFolder");
    QTest::newRow("read-only file") << false;
    QTest::newRow("read-only folder") << true;
}

void TestEditor::failedSaveShowsAndKeepsTheOldFile()
{
    QFETCH(bool, readOnlyFolder);
    QTemporaryDir dir;
    const QString path = dir.filePath("old.song");
    const QByteArray old = "NAME Old\nBPM 90\nDIFFICULTY EASY\n0\n1\n";
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(old);
    }
    Song song;
    QVERIFY(song.loadFile(path));
    SongEditor* editor = openEditor(&song, 0.0);
    pressKey(editor, Qt::Key_1);

    chmod(qPrintable(dir.path()), readOnlyFolder ? 0555 : 0777);
    chmod(qPrintable(path), readOnlyFolder ? 0644 : 0444);
    {
        ActAsOrdinaryUser user;
        QVERIFY(user.ok());
        pressKey(editor, Qt::Key_S);
    }
    chmod(qPrintable(dir.path()), 0700);
    QCOMPARE(editor->message, QString("Saving failed"));
    QCOMPARE(readFile(path), old);
    // The song in memory is unchanged and can be saved again.
    QCOMPARE(song.notes, (QList<int>{ 1, 1 }));
    chmod(qPrintable(path), 0644);
    pressKey(editor, Qt::Key_S);
    QCOMPARE(editor->message, QString("Song saved"));
    QCOMPARE(readFile(path), QByteArray("NAME Old\nBPM 90\nDIFFICULTY EASY\n1\n1\n"));
}

void TestEditor::messageGoesAfterTwoSeconds()
{
    QTemporaryDir dir;
    Song song;
    song.fileName = dir.filePath("x.song");
    SongEditor* editor = openEditor(&song);
    pressKey(editor, Qt::Key_S);
    QCOMPARE(editor->message, QString("Song saved"));
    QTRY_VERIFY_WITH_TIMEOUT(editor->message.isEmpty(), 5000);
}

void TestEditor::framesShowTheLabels()
{
    QTemporaryDir dir;
    Song song;
    song.fileName = dir.filePath("x.song");
    song.notes = { 0, 1, 0 };
    SongEditor* editor = openEditor(&song, 12.0);
    const QImage plain = renderFrame(window);
    pressKey(editor, Qt::Key_S);
    const QImage withMessage = renderFrame(window);

    const QColor labelRed(127, 29, 29);
    auto redIn = [&](const QImage& frame, const QRect& area) {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x)
                count += frame.pixel(x, y) == labelRed.rgb();
        }
        return count;
    };
    const QRect topLeft(0, 0, 400, 70);
    const QRect topRight(700, 0, 324, 70);
    QVERIFY(redIn(plain, topRight) > 100);
    QCOMPARE(redIn(plain, topLeft), 0);
    QVERIFY(redIn(withMessage, topLeft) > 100);
}

void TestEditor::editsReachTheGame()
{
    QTemporaryDir dir;
    Song song;
    song.fileName = dir.filePath("x.song");
    song.name = "Edited";
    song.notes = { 0, 0, 0 };
    Song::cache = { song };

    // Menu, "Song Editor", the song, an edit, Escape without saving.
    window->setScene(new MainMenu(new BGSpinner));
    for (int key : { int(Qt::Key_Down), int(Qt::Key_Return), int(Qt::Key_Return), int(Qt::Key_Up), int(Qt::Key_1), int(Qt::Key_Escape) })
        pressKey(window, key);
    QVERIFY(qobject_cast<MainMenu*>(window->currentScene));

    // Then "Start Game" on the same song plays the edited notes.
    pressKey(window, Qt::Key_Return);
    pressKey(window, Qt::Key_Return);
    Game* game = qobject_cast<Game*>(window->currentScene);
    QVERIFY(game);
    QCOMPARE(game->song, &Song::cache[0]);
    QCOMPARE(game->song->notes, (QList<int>{ 0, 1, 0 }));
    QVERIFY(!QFile::exists(song.fileName));
    window->setScene(new MainMenu(new BGSpinner));
    Song::cache.clear();
}

QTEST_MAIN(TestEditor)
#include "tst_editor.moc"
