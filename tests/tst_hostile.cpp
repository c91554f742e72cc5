// Songs that load but push the game to its edges: tempos of nothing, of
// less than nothing and of the largest number, one slot or a hundred
// thousand, notes the difficulty has no key for, a name of ten thousand
// characters. Each is read from a file, then played (to its results where
// it ends), edited and listed; none may crash, hang or read outside its
// notes, and a game that never ends can always be quit.

#include "BGSpinner.h"
#include "FileContent.h"
#include "GameReplay.h"
#include "MainMenu.h"
#include "ResultsScreen.h"
#include "SongEditor.h"
#include "SongSelect.h"

#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

namespace {

const int GameTicks = 400;
const int LateTickEvery = 40;
const qint64 LateTickMs = 1500;
const int FrameEvery = 50;
const int PauseEvery = 97;
const int PlayKeys = 4;
const int PlayBackTicks = 150;
const int PlayBackLateTickEvery = 50;
const qint64 PlayBackLateTickMs = 3000;
const qint64 PastTheEndMs = 5000;
const int MostDeletes = 64;
const int HighestNote = 4;

QByteArray songFile(const QByteArray& head, int slotCount, const QVector<int>& pattern)
{
    QByteArray text = head;
    for (int slot = 0; slot < slotCount; ++slot)
        text += QByteArray::number(pattern.at(slot % pattern.size())) + '\n';
    return text;
}

QByteArray longName()
{
    const QByteArray piece = "Honk ";
    return piece.repeated(10000 / piece.size());
}

// The record the game would hold after reading the file at start-up.
bool loadSong(const QTemporaryDir& dir, const QByteArray& content, Song& song)
{
    const QString path = dir.filePath("hostile.song");
    return writeFile(path, content) && song.loadFile(path);
}

// The window stays on screen, so a frame can be drawn, but draws only
// where the test asks: not at each of the hundreds of ticks.
QImage drawFrame(Honkarama* window)
{
    window->setUpdatesEnabled(true);
    const QImage frame = renderFrame(window);
    window->setUpdatesEnabled(false);
    return frame;
}

int keyForTick(int tick)
{
    return Qt::Key_1 + tick % PlayKeys;
}

QStringList notesOutOfRange(const Song& song)
{
    QStringList problems;
    if (song.notes.isEmpty())
        problems << "the song has no slot left";
    for (int note : song.notes) {
        if (note < 0 || note > HighestNote) {
            problems << QString("note %1 in the song").arg(note);
            break;
        }
    }
    return problems;
}

// An editor on the song, driven by keys and ticks of a clock the test
// moves, which notes whatever it finds wrong after every step.
class EditorSession
{
public:
    EditorSession(Honkarama* window, Song* song)
        : window(window)
        , song(song)
    {
        editor = new SongEditor;
        editor->setSong(song);
        editor->setClock(std::unique_ptr<Stopwatch>(new ManualClock(&now)));
        window->setScene(editor);
        editor->timer.stop();
    }

    void keys(const QVector<int>& keys)
    {
        for (int key : keys) {
            pressKey(editor, key);
            releaseKey(editor, key);
            check(QString("after key %1").arg(key, 0, 16));
        }
    }

    void tick(qint64 ms)
    {
        now += ms;
        QMetaObject::invokeMethod(editor, "timeout");
        check("after a tick");
    }

    void check(const QString& when)
    {
        QStringList found = notesOutOfRange(*song);
        if (!std::isfinite(editor->position) || editor->position < 0)
            found << QString("cursor at %1").arg(editor->position);
        for (const QString& problem : found)
            problems << problem + " " + when;
    }

    void frame() { drawFrame(window); }

    Honkarama* window;
    Song* song;
    SongEditor* editor;
    qint64 now = 0;
    QStringList problems;
};

} // namespace

class TestHostileSongs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void gameEndsOrCanBeQuit_data();
    void gameEndsOrCanBeQuit();
    void editorKeepsToTheNotes_data();
    void editorKeepsToTheNotes();
    void songSelectionDrawsTheSong_data();
    void songSelectionDrawsTheSong();
    void songsNoGameCanEndGoToTheEditorOnly_data();
    void songsNoGameCanEndGoToTheEditorOnly();

private:
    void addHostileSongs();
    Honkarama* window = nullptr;
};

void TestHostileSongs::initTestCase()
{
    window = openGameWindow();
    QVERIFY(window);
    window->setUpdatesEnabled(false);
}

void TestHostileSongs::cleanupTestCase()
{
    delete window;
}

void TestHostileSongs::addHostileSongs()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("gameEndsByItself");

    QTest::newRow("tempo 0") << songFile("NAME Still\nBPM 0\nDIFFICULTY MEDIUM\n", 6, { 0, 1, 2, 2 }) << false;
    QTest::newRow("negative tempo") << songFile("NAME Back\nBPM -120\nDIFFICULTY MEDIUM\n", 6, { 0, 1, 2, 2 }) << false;
    QTest::newRow("smallest tempo")
        << songFile("NAME Least\nBPM -2147483648\nDIFFICULTY HARD\n", 6, { 0, 1, 2, 3 }) << false;
    QTest::newRow("largest tempo")
        << songFile("NAME Most\nBPM 2147483647\nDIFFICULTY INSANE\n", 8, { 1, 2, 3, 4 }) << true;
    QTest::newRow("a single note") << QByteArray("NAME One\nBPM 120\nDIFFICULTY EASY\n1\n") << true;
    QTest::newRow("an empty file") << QByteArray() << true;
    QTest::newRow("100,000 slots")
        << songFile("NAME Long\nBPM 240\nDIFFICULTY INSANE\n", 100000, { 0, 1, 1, 2, 0, 3, 4, 4, 0 }) << false;
    QTest::newRow("notes above the difficulty")
        << songFile("NAME Above\nBPM 120\nDIFFICULTY EASY\n", 7, { 0, 2, 3, 4, 4, 1, 4 }) << true;
    QTest::newRow("a name of 10,000 characters")
        << songFile("NAME " + longName() + "\nBPM 120\nDIFFICULTY EASY\n", 3, { 0, 1, 0 }) << true;
    QTest::newRow("a name of a million characters")
        << songFile("NAME " + QByteArray(1 << 20, 'W') + "\nBPM 120\nDIFFICULTY EASY\n", 3, { 0, 1, 0 }) << true;
    // In UTF-8, as its mark says: U+0301, the combining acute accent.
    QTest::newRow("a letter under 50,000 accents")
        << songFile("\xef\xbb\xbfNAME a" + QByteArray("\xcc\x81").repeated(50000) + "\nBPM 120\nDIFFICULTY EASY\n", 3,
                    { 0, 1, 0 })
        << true;
}

void TestHostileSongs::gameEndsOrCanBeQuit_data()
{
    addHostileSongs();
}

// Every play key on every tick, now and then a late tick or a pause,
// resumed with its count-in, and a frame drawn every so often.
void TestHostileSongs::gameEndsOrCanBeQuit()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, gameEndsByItself);
    QTemporaryDir dir;
    Song song;
    QVERIFY(loadSong(dir, file, song));

    Replay replay(window, &song);
    for (int tick = 0; tick < GameTicks && replay.alive; ++tick) {
        const int key = keyForTick(tick);
        pressKey(replay.game, key);
        if (tick % PauseEvery == 0)
            replay.play("+Esc +Esc");
        if (tick % FrameEvery == 0)
            drawFrame(window);
        replay.tick(tick % LateTickEvery == LateTickEvery - 1 ? LateTickMs : Replay::TickMs);
        if (!replay.alive)
            break;
        releaseKey(replay.game, key);
        QVERIFY2(replay.game->judge().score >= 0 && replay.game->judge().combo >= 0,
                 qPrintable(QString("score %1, streak %2").arg(replay.game->judge().score).arg(replay.game->judge().combo)));
    }

    QCOMPARE(replay.alive.isNull(), gameEndsByItself);
    if (replay.alive) {
        replay.play("+Esc +Y");
        QVERIFY(replay.alive.isNull());
        QVERIFY(qobject_cast<MainMenu*>(window->currentScene));
    } else {
        // The song's results, whatever the song.
        QVERIFY(qobject_cast<ResultsScreen*>(window->currentScene));
        drawFrame(window);
    }
    QVERIFY(notesOutOfRange(song).isEmpty());
}

void TestHostileSongs::editorKeepsToTheNotes_data()
{
    addHostileSongs();
}

// The whole key table, play-back from the start and from the end, the
// song emptied down to its only slot and beyond, and a save that must read
// back as the song in memory.
void TestHostileSongs::editorKeepsToTheNotes()
{
    QFETCH(QByteArray, file);
    QTemporaryDir dir;
    Song song;
    QVERIFY(loadSong(dir, file, song));
    song.fileName = dir.filePath("copy.song");

    EditorSession session(window, &song);
    session.keys({ Qt::Key_Home, Qt::Key_Down, Qt::Key_End, Qt::Key_Up, Qt::Key_Up, Qt::Key_Down, Qt::Key_Down,
                   Qt::Key_Down, Qt::Key_Insert, Qt::Key_Delete, Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4,
                   Qt::Key_End, Qt::Key_4, Qt::Key_3, Qt::Key_2, Qt::Key_1, Qt::Key_Home, Qt::Key_1 });
    session.frame();

    session.keys({ Qt::Key_Home, Qt::Key_P });
    for (int tick = 1; tick <= PlayBackTicks; ++tick)
        session.tick(tick % PlayBackLateTickEvery == 0 ? PlayBackLateTickMs : Replay::TickMs);
    if (session.editor->playing)
        session.keys({ Qt::Key_P });
    session.keys({ Qt::Key_End, Qt::Key_P });
    session.tick(Replay::TickMs);
    session.tick(PastTheEndMs);
    session.keys({ Qt::Key_Up, Qt::Key_1, Qt::Key_Down, Qt::Key_Down });
    session.frame();

    session.keys({ Qt::Key_Home });
    for (int press = 0; press < MostDeletes && song.notes.size() > 1; ++press)
        session.keys({ Qt::Key_Delete });
    session.keys({ Qt::Key_Delete, Qt::Key_Delete, Qt::Key_End, Qt::Key_Delete, Qt::Key_End, Qt::Key_Down,
                   Qt::Key_Up, Qt::Key_Insert, Qt::Key_P });
    for (int tick = 0; tick < 10; ++tick)
        session.tick(Replay::TickMs);
    session.tick(PastTheEndMs);
    session.frame();

    session.keys({ Qt::Key_S });
    QCOMPARE(session.editor->message, QString("Song saved"));
    QVERIFY2(session.problems.isEmpty(), qPrintable(session.problems.mid(0, 5).join('\n')));

    Song saved;
    QVERIFY(saved.loadFile(song.fileName));
    QCOMPARE(saved.name, song.name);
    QCOMPARE(saved.bpm, song.bpm);
    QCOMPARE(saved.difficulty, song.difficulty);
    QCOMPARE(saved.notes, song.notes);
}

void TestHostileSongs::songSelectionDrawsTheSong_data()
{
    addHostileSongs();
}

void TestHostileSongs::songSelectionDrawsTheSong()
{
    QFETCH(QByteArray, file);
    QTemporaryDir dir;
    Song song;
    QVERIFY(loadSong(dir, file, song));
    SongLibrary::ofThisRun().setSongs({ song });

    window->setScene(new SongSelect(new Game, new BGSpinner));
    const QImage frame = drawFrame(window);
    // The bar at the top still stands over the list: orange at both ends.
    for (const QPoint& corner : { QPoint(5, 10), QPoint(frame.width() - 5, 10) }) {
        const QColor colour = frame.pixelColor(corner);
        QVERIFY2(colour.red() > 215 && colour.green() > 105 && colour.green() < 150 && colour.blue() < 70,
                 qPrintable(colour.name()));
    }
    pressKey(window->currentScene, Qt::Key_Escape);
    QVERIFY(qobject_cast<MainMenu*>(window->currentScene));
    SongLibrary::ofThisRun().clear();
}

void TestHostileSongs::songsNoGameCanEndGoToTheEditorOnly_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("bpm");

    const QString tempoLine = "Tempo is not a whole number from 1 to 1000 in  \"@\" on line  2 "
                              "(the song is offered to the editor only, where it can be mended)";
    const QString difficultyLine = "Difficulty is not EASY, MEDIUM, HARD or INSANE in  \"@\" on line  3 "
                                   "(the song is offered to the editor only, where it can be mended)";
    const struct
    {
        const char* name;
        const char* bpm;
        int read;
    } tempos[] = { { "a tempo of 0", "0", 0 },          { "a tempo of -120", "-120", -120 },
                   { "a tempo of NaN", "NaN", 0 },       { "a tempo of 120.5", "120.5", 0 },
                   { "a tempo of 1e308", "1e308", 0 },   { "a tempo of nothing", "", 0 },
                   { "a tempo of 1001", "1001", 1001 } };
    for (const auto& tempo : tempos) {
        QTest::newRow(tempo.name) << "NAME Stuck\nBPM " + QByteArray(tempo.bpm) + "\nDIFFICULTY MEDIUM\n0\n1\n2\n"
                                  << tempoLine << tempo.read;
    }
    QTest::newRow("a difficulty not in capitals") << QByteArray("NAME Stuck\nBPM 90\nDIFFICULTY Hard\n0\n1\n3\n")
                                                  << difficultyLine << 90;
    QTest::newRow("a difficulty of nothing") << QByteArray("NAME Stuck\nBPM 90\nDIFFICULTY \n0\n1\n")
                                             << difficultyLine << 90;
    // The line that counts is the last.
    QTest::newRow("a tempo mended by a later line")
        << QByteArray("NAME Mended\nBPM 0\nBPM 90\nDIFFICULTY EASY\n1\n") << QString() << 90;
}

// Such a song cannot end, or runs backwards: its line says which line, the
// game's list leaves it out, and the editor opens it, so that it can be
// mended there, with the lanes its notes need.
void TestHostileSongs::songsNoGameCanEndGoToTheEditorOnly()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, line);
    QFETCH(int, bpm);
    QTemporaryDir dir;
    const QString path = dir.filePath("stuck.song");
    QVERIFY(writeFile(path, file));
    Song song;
    {
        ConsoleRecorder console;
        QVERIFY(song.loadFile(path));
        QCOMPARE(console.lines(), line.isEmpty() ? QStringList() : QStringList{ QString(line).replace('@', path) });
    }
    QCOMPARE(song.bpm, bpm);
    QCOMPARE(song.isPlayable(), line.isEmpty());
    QVERIFY(song.difficulty >= song.notes.last());
    Song playable = songOf({ 0, 1 });
    playable.name = "Playable";
    SongLibrary::ofThisRun().setSongs({ song, playable });

    auto* forGame = new SongSelect(new Game, new BGSpinner);
    window->setScene(forGame);
    QCOMPARE(forGame->shownCount(), line.isEmpty() ? 2 : 1);
    QCOMPARE(forGame->highlightedSong(), &SongLibrary::ofThisRun().at(line.isEmpty() ? 0 : 1));

    auto* forEditor = new SongSelect(new SongEditor, new BGSpinner, SongSelect::NewSongAndLibrarySongs);
    window->setScene(forEditor);
    QCOMPARE(forEditor->shownCount(), 3);
    forEditor->highlightSong(&SongLibrary::ofThisRun().at(0));
    pressKey(forEditor, Qt::Key_Return);
    SongEditor* editor = qobject_cast<SongEditor*>(window->currentScene);
    QVERIFY(editor);
    QCOMPARE(editor->song, &SongLibrary::ofThisRun().at(0));
    QCOMPARE(editor->song->name, song.name);
    drawFrame(window);
    pressKey(editor, Qt::Key_Escape);
    QVERIFY(qobject_cast<MainMenu*>(window->currentScene));
    SongLibrary::ofThisRun().clear();
}

QTEST_MAIN(TestHostileSongs)
#include "tst_hostile.moc"
