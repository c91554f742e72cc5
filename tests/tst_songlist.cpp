// The song list of the real game, read back from screenshots of its window
// as a player sees it: each row says what its song is, the list keeps its
// order and its place across plays and starts, takes in a song written
// while it was closed, shows the files it leaves out and why, and lays out
// its texts, in a window of 1024 x 640 and fullscreen on 1920 x 1080, with
// none over another and none cut by the window's edge.

#include "FileContent.h"
#include "GameProcess.h"
#include "ImporterProcess.h"
#include "LeftOutView.h"
#include "MidiFixture.h"
#include "PlayerStrokes.h"
#include "Records.h"
#include "Screens.h"
#include "SongListReading.h"
#include "SongSelect.h"
#include "WindowManager.h"

#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <sys/stat.h>

using namespace Screens;
using SongListReading::Picture;
using SongListReading::Reader;

namespace {

const QSize FullScreen(1920, 1080);
// The picture on the whole screen: 1024 x 640's shape, centred.
const QTransform FullScreenPicture(1080.0 / 640, 0, 0, 1080.0 / 640, 96, 0);
const int StillMs = 600;
const int SizeTimeoutMs = 10000;
const int SongEndTimeoutMs = 30000;
const QStringList Levels{ "easy", "medium", "hard", "insane" };
const QString TuneName = QStringLiteral("Harbour Test");
// The edge of the highlighted row's bar, and how far in from its ends it
// is looked for.
const QRgb HighlightEdge = qRgb(225, 102, 0);
const int EdgeTolerance = 30;
const double InkOutsideBox = 2.0;

// A tune of six pitches at 100 quarters a minute: a song at every level.
QByteArray harbourTune()
{
    MidiFixture midi(1);
    const int title = midi.addTrack(TuneName.toUtf8());
    midi.setTempo(title, 100);
    QList<QPair<int, long>> melody;
    for (int round = 0; round < 2; ++round) {
        for (int pitch : { 60, 62, 64, 65, 67, 69, 67, 65 })
            melody << qMakePair(pitch, long(MidiFixture::Quarter));
    }
    midi.addMelody(midi.addTrack("Melody"), 0, melody);
    return midi.bytes();
}

// What a row should say of the song in `path`, worked out from the file.
struct RowOfFile
{
    QString name;
    QString difficulty;
    QString tempo;
    QString length;
};

RowOfFile rowOfFile(const QString& path)
{
    Song song;
    if (!song.loadFile(path))
        return RowOfFile{};
    const long seconds = std::lround(song.notes.size() * 60.0 / song.bpm);
    return RowOfFile{ song.name, Song::difficultyToText(song.difficulty), QString("%1 BPM").arg(song.bpm),
                      QString("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QChar('0')) };
}

bool writeRecords(const QString& path, const QList<QPair<QString, Records::Best>>& records)
{
    QByteArray text = "{\n    \"records\": {\n";
    for (int index = 0; index < records.size(); ++index) {
        Song song;
        if (!song.loadFile(records.at(index).first))
            return false;
        text += QString("        \"%1\": { \"score\": %2, \"streak\": %3 }%4\n")
                    .arg(Records::keyOf(song))
                    .arg(records.at(index).second.score)
                    .arg(records.at(index).second.streak)
                    .arg(index + 1 < records.size() ? "," : "")
                    .toUtf8();
    }
    return writeFile(path, text + "    },\n    \"version\": 1\n}\n");
}

bool isHighlightEdge(QRgb pixel)
{
    return qAbs(qRed(pixel) - qRed(HighlightEdge)) < EdgeTolerance && qAbs(qGreen(pixel) - qGreen(HighlightEdge)) < EdgeTolerance
        && qAbs(qBlue(pixel) - qBlue(HighlightEdge)) < EdgeTolerance;
}

// Whether the bar that marks the highlighted row stands around the row
// `offset` rows from the middle: its edge along the row's left and right
// ends, standing still whatever the row's sway.
bool barAroundRow(const QImage& shot, int offset, bool leftOutLine)
{
    const QRect bar = SongListLayout::highlightBar(Picture, leftOutLine);
    const int middle = SongListLayout::rowTop(Picture, leftOutLine, offset) + SongListLayout::rowHeight() / 2;
    const auto edgeNear = [&](int x) {
        return isHighlightEdge(shot.pixel(x - 1, middle)) || isHighlightEdge(shot.pixel(x, middle))
            || isHighlightEdge(shot.pixel(x + 1, middle));
    };
    return edgeNear(bar.left()) && edgeNear(bar.left() + bar.width());
}

QSize sizeOf(const QString& window)
{
    const QString geometry = GameProcess::run({ "getwindowgeometry", window }).section("Geometry: ", 1).trimmed();
    return QSize(geometry.section('x', 0, 0).toInt(), geometry.section('x', 1).toInt());
}

} // namespace

class TestSongList : public QObject
{
    Q_OBJECT
private slots:
    void rowsSayWhatEachSongIs();
    void filesLeftOutAreShownWithWhy();
    void noTextOverAnotherAtEitherSize();

private:
    bool start(GameProcess& process);
    bool openSongList();
    QImage stillShot();
    // Checks the texts found in the list: each inside the picture, none
    // over another, none of the rows' over a bar, and no other text
    // anywhere.
    void checkLayout(const Reader& reader, const QRect& picture);

    GameProcess* game = nullptr;
    QString window;
};

bool TestSongList::start(GameProcess& process)
{
    game = &process;
    if (!game->start())
        return false;
    window = game->waitForWindow();
    return !window.isEmpty() && waitForScreen(*game, window, "title screen", showsTitleScreen);
}

bool TestSongList::openSongList()
{
    game->keys(window, { "space" });
    if (!waitForScreen(*game, window, "main menu", showsMainMenu))
        return false;
    game->keys(window, { "Return" });
    return waitForScreen(*game, window, "song list", showsSongSelection);
}

QImage TestSongList::stillShot()
{
    QTest::qWait(StillMs);
    return screenshot(window);
}

// Four imported levels of one tune: four rows of one name, each with its
// level, tempo and length as its file has them, the highlighted one marked
// in a still frame. Then a song played to its end shows its best on its
// row; a song written while the list was closed is there when it opens;
// after Escape and Y in the third song the list opens on it; and the order
// chosen, by name, holds after a restart.
void TestSongList::rowsSayWhatEachSongIs()
{
    QTemporaryDir dir;
    QVERIFY(prepareGameDirectory(dir.path(), {}));
    QVERIFY(writeFile(dir.filePath("harbour.mid"), harbourTune()));
    const ImporterRun imported = runImporter({ dir.filePath("harbour.mid"), "--difficulty", "all" }, dir.filePath("player-data"));
    QVERIFY2(imported.exitCode == 0, qPrintable(imported.errors));
    const QString own = dir.filePath("player-data/honkarama/songs/");
    QStringList levelFiles;
    for (const QString& level : Levels)
        levelFiles << own + "harbour-test-" + level + ".song";
    QVERIFY(writeFile(own + "tiny.song", PlayerStrokes::songText("Tiny Tune", 600, "INSANE", { 0, 1, 0, 2, 0, 3, 0, 4 })));

    GameProcess process(dir.path());
    QVERIFY(start(process));
    QVERIFY(openSongList());
    // By name: the four levels together, easiest first, then the tiny tune.
    game->keys(window, { "Tab", "Down" });
    QImage shot = stillShot();
    const QString savedRows = QDir::temp().filePath("honkarama-songlist-levels.png");
    shot.save(savedRows);
    {
        Reader reader(shot);
        QSet<QString> words;
        for (int offset = -1; offset <= 2; ++offset) {
            const RowOfFile row = rowOfFile(levelFiles.at(offset + 1));
            QCOMPARE(row.name, TuneName);
            const std::optional<int> sway = reader.swayOfRow(row.name, offset);
            QVERIFY2(sway, qPrintable(QString("row %1: %2").arg(offset).arg(savedRows)));
            QVERIFY2(reader.showsDetails(offset, *sway, row.difficulty, row.tempo, row.length, QString()),
                     qPrintable(QString("row %1 does not show %2: %3").arg(offset).arg(reader.missing, savedRows)));
            words << row.difficulty;
            QCOMPARE(barAroundRow(shot, offset, false), offset == 0);
        }
        QCOMPARE(words.size(), 4);
        const ScreenText order = reader.orderText();
        const QString label = "By name (Tab)";
        QVERIFY(reader.find(order, label, QPoint(SongListLayout::orderRight(Picture) - order.width(label),
                                                 SongListLayout::orderBaseline())));
    }

    // The tiny tune to its end, no note struck: its best is 0.
    game->keys(window, { "Down", "Down", "Down", "Return" });
    QVERIFY(waitForScreen(*game, window, "the tiny tune's game", showsGame));
    QElapsedTimer played;
    played.start();
    while (!showsResults(screenshot(window)) && played.elapsed() < SongEndTimeoutMs)
        QTest::qWait(PollMs);
    QVERIFY(waitForScreen(*game, window, "the tiny tune's results", showsResults));
    game->keys(window, { "Return" });
    QVERIFY(waitForScreen(*game, window, "the list after the results", showsSongSelection));
    shot = stillShot();
    {
        Reader reader(shot);
        const std::optional<int> sway = reader.swayOfRow("Tiny Tune", 0);
        QVERIFY(sway);
        QVERIFY(reader.showsDetails(0, *sway, "INSANE", "600 BPM", "0:01", "Best 0"));
        QVERIFY(showsRecord(shot, 0, 0));
    }

    // Written while the list is closed, found when it opens.
    game->keys(window, { "Escape" });
    QVERIFY(waitForScreen(*game, window, "main menu after the list", showsMainMenu));
    QVERIFY(writeFile(own + "added.song", PlayerStrokes::songText("Added Later", 120, "EASY", { 0, 1, 0 })));
    game->keys(window, { "Return" });
    QVERIFY(waitForScreen(*game, window, "the list again", showsSongSelection));
    game->keys(window, { "a", "d", "d", "e", "d" });
    shot = stillShot();
    {
        Reader reader(shot);
        const std::optional<int> sway = reader.swayOfRow("Added Later", 0);
        QVERIFY2(sway, "the song written while the list was closed is not listed");
        QVERIFY(reader.showsDetails(0, *sway, "EASY", "120 BPM", "0:02", QString()));
    }
    QVERIFY(game->console().contains("Song  \"Added Later\"  loaded"));

    // The third song, quit with Escape and Y: the list opens on it.
    game->keys(window, { "Escape", "Down", "Down", "Return" });
    QVERIFY(waitForScreen(*game, window, "the third song's game", showsGame));
    game->keys(window, { "Escape", "y" });
    QVERIFY(waitForScreen(*game, window, "main menu after quitting", showsMainMenu));
    game->keys(window, { "Return" });
    QVERIFY(waitForScreen(*game, window, "the list after quitting", showsSongSelection));
    shot = stillShot();
    {
        Reader reader(shot);
        const std::optional<int> sway = reader.swayOfRow(TuneName, 0);
        QVERIFY(sway);
        const RowOfFile third = rowOfFile(levelFiles.at(1));
        QVERIFY(reader.showsDetails(0, *sway, third.difficulty, third.tempo, third.length, QString()));
        QVERIFY(reader.showsRow("Added Later", -2));
    }
    game->keys(window, { "Escape" });
    QVERIFY(waitForScreen(*game, window, "main menu before leaving", showsMainMenu));
    game->keys(window, { "Up", "Return" });
    QVERIFY(game->waitForFinished());
    QCOMPARE(game->exitCode(), 0);

    // Started again: by name, on the song played last.
    GameProcess again(dir.path());
    QVERIFY(start(again));
    QVERIFY(openSongList());
    shot = stillShot();
    const QString savedRestart = QDir::temp().filePath("honkarama-songlist-restart.png");
    shot.save(savedRestart);
    Reader reader(shot);
    const ScreenText order = reader.orderText();
    const QString label = "By name (Tab)";
    QVERIFY2(reader.find(order, label, QPoint(SongListLayout::orderRight(Picture) - order.width(label),
                                              SongListLayout::orderBaseline())),
             qPrintable(savedRestart));
    QVERIFY(reader.showsRow("Added Later", -2));
    for (int offset = -1; offset <= 2; ++offset) {
        const RowOfFile row = rowOfFile(levelFiles.at(offset + 1));
        const std::optional<int> sway = reader.swayOfRow(TuneName, offset);
        QVERIFY2(sway, qPrintable(QString("row %1 after the restart: %2").arg(offset).arg(savedRestart)));
        QVERIFY(reader.showsDetails(offset, *sway, row.difficulty, row.tempo, row.length, QString()));
    }
}

// Each file a game cannot play has its line on the console, stays out of
// the game's list, is counted under it and shown with why by F3; those the
// editor opens are in its list, marked.
void TestSongList::filesLeftOutAreShownWithWhy()
{
    QTemporaryDir dir;
    QVERIFY(prepareGameDirectory(dir.path(), { { "good.song", PlayerStrokes::songText("Good", 120, "MEDIUM", { 0, 1, 2 }) } }));
    const QString own = dir.filePath("player-data/honkarama/songs/");
    QVERIFY(QDir().mkpath(own));
    QVERIFY(writeFile(own + "empty.song", QByteArray()));
    QVERIFY(writeFile(own + "tempo.song", "NAME Stuck Tempo\nBPM fast\nDIFFICULTY INSANE\n0\n1\n2\n"));
    QVERIFY(writeFile(own + "wide.song", "NAME Too Wide\nBPM 120\nDIFFICULTY HARD\n0\n4\n0\n"));
    QVERIFY(writeFile(own + "broken.song", "NAME Broken\nBPM 120\nWHAT 1\n"));
    QVERIFY(mkfifo(QFile::encodeName(own + "waiting.song").constData(), 0644) == 0);
    const QString editorMends = " (mend it in the editor)";
    const QList<QPair<QString, QString>> leftOut{
        { "broken.song", "syntax error on line 3" },
        { "empty.song", "no notes" + editorMends },
        { "tempo.song", "its tempo is not from 1 to 1000 BPM" + editorMends },
        { "waiting.song", "cannot be opened (is a FIFO)" },
        { "wide.song", "note 4 on beat 1 lies beyond its 3 lanes" + editorMends },
    };

    GameProcess process(dir.path());
    QVERIFY(start(process));
    const QString forEditor = " (the song is offered to the editor only, where it can be mended)";
    const QStringList lines{
        "Syntax error in  \"" + own + "broken.song\" on line  3",
        "No notes in  \"" + own + "empty.song\"" + forEditor,
        "Tempo is not a whole number from 1 to 1000 in  \"" + own + "tempo.song\" on line  2" + forEditor,
        "Failed to open file '" + own + "waiting.song' (is a FIFO)",
        "Note 4 on beat 1 lies beyond the 3 lanes of HARD in  \"" + own + "wide.song\" on line  5" + forEditor,
    };
    const QStringList console = game->console();
    for (const QString& line : lines)
        QVERIFY2(console.count(line) == 1, qPrintable(line + "\n--- the console:\n" + console.join('\n')));

    // The game's list: the one song a game can play, and the line.
    QVERIFY(openSongList());
    game->keys(window, { "Down" });
    QImage shot = stillShot();
    const QString savedList = QDir::temp().filePath("honkarama-songlist-left-out.png");
    shot.save(savedList);
    {
        Reader reader(shot, true);
        QVERIFY2(reader.showsRow("Good", 0), qPrintable(savedList));
        for (int offset : { -2, -1, 1, 2 }) {
            const QRect row(0, SongListLayout::rowTop(Picture, true, offset), Picture.width(), SongListLayout::rowHeight());
            QVERIFY(!reader.nameText().showsAnyTextIn(shot, row));
        }
        const ScreenText style = reader.lineText();
        const QString line = "5 song files left out: F3 shows why";
        QVERIFY2(reader.find(style, line, QPoint(Picture.width() / 2 - style.width(line) / 2, SongListLayout::leftOutBaseline(Picture))),
                 qPrintable(savedList));
    }

    // F3: the files, by name, each with why.
    game->keys(window, { "F3" });
    shot = stillShot();
    const QString savedView = QDir::temp().filePath("honkarama-songlist-left-out-view.png");
    shot.save(savedView);
    {
        Reader reader(shot, true);
        const ScreenText title = reader.titleText();
        const QString heading = "5 song files left out";
        QVERIFY2(reader.find(title, heading, QPoint(int(Picture.width() / 2.0 - title.width(heading) / 2.0), title.lineHeight())),
                 qPrintable(savedView));
        for (int index = 0; index < leftOut.size(); ++index) {
            const int top = LeftOutView::entryTop(Picture, index);
            const QString path = LeftOutView::shownPath(own + leftOut.at(index).first, Picture);
            const QString why = LeftOutView::shownWhy(leftOut.at(index).second, Picture);
            QVERIFY2(reader.find(reader.lineText(), path, QPoint(LeftOutView::TextMargin, LeftOutView::pathBaseline(top))),
                     qPrintable(path + ": " + savedView));
            QVERIFY2(reader.find(reader.detailsText(), why, QPoint(LeftOutView::TextMargin, LeftOutView::whyBaseline(top))),
                     qPrintable(why + ": " + savedView));
        }
    }

    // The editor's list: the songs it opens, marked, and the two files it
    // cannot open counted.
    game->keys(window, { "Escape", "Escape" });
    QVERIFY(waitForScreen(*game, window, "main menu after the view", showsMainMenu));
    game->keys(window, { "Down", "Return" });
    QVERIFY(waitForScreen(*game, window, "the editor's list", showsSongSelection));
    game->keys(window, { "Down", "Down", "Down" });
    shot = stillShot();
    const QString savedEditor = QDir::temp().filePath("honkarama-songlist-editor.png");
    shot.save(savedEditor);
    {
        Reader reader(shot, true);
        const struct
        {
            int offset;
            QString file;
            QString name;
        } marked[] = { { -2, "empty.song", "empty.song" }, { 0, "wide.song", "Too Wide" }, { 1, "tempo.song", "Stuck Tempo" } };
        for (const auto& row : marked) {
            Song song;
            QVERIFY(song.loadFile(own + row.file));
            const std::optional<int> sway = reader.swayOfRow(row.name, row.offset);
            QVERIFY2(sway, qPrintable(row.name + ": " + savedEditor));
            QVERIFY2(reader.showsProblem(row.offset, *sway, SongSelect::rowTextsOf(&song, row.name, Picture).problem),
                     qPrintable(row.name + ": " + savedEditor));
        }
        QVERIFY(reader.showsRow("Good", -1));
        QVERIFY(reader.showsDetails(-1, 0, "MEDIUM", "120 BPM", "0:02", QString()));
        const ScreenText style = reader.lineText();
        const QString line = "2 song files left out: F3 shows why";
        QVERIFY(reader.find(style, line, QPoint(Picture.width() / 2 - style.width(line) / 2, SongListLayout::leftOutBaseline(Picture))));
    }
    game->keys(window, { "Escape" });
    QVERIFY(waitForScreen(*game, window, "main menu before leaving", showsMainMenu));
    game->keys(window, { "Up", "Return" });
    QVERIFY(game->waitForFinished());
    QCOMPARE(game->exitCode(), 0);
}

void TestSongList::checkLayout(const Reader& reader, const QRect& picture)
{
    const QRect titleBar = reader.toShot.mapRect(QRect(0, 0, Picture.width(), SongListLayout::titleBarHeight()));
    const QRect recordBar = reader.toShot.mapRect(SongListLayout::recordBar(Picture));
    // Boxes meet where one line ends and the next begins; on a scaled
    // picture they are rounded out by a pixel.
    const auto inner = [](const QRect& box) { return box.adjusted(1, 1, -1, -1); };
    for (int one = 0; one < reader.found.size(); ++one) {
        const Reader::Found& text = reader.found.at(one);
        QVERIFY2(picture.contains(text.box), qPrintable(text.text + " is cut by the window's edge"));
        const bool inTitleBar = titleBar.contains(text.box);
        const bool inRecordBar = recordBar.contains(text.box);
        QVERIFY2(inTitleBar || !inner(text.box).intersects(titleBar), qPrintable(text.text + " lies over the title bar"));
        QVERIFY2(inRecordBar || !inner(text.box).intersects(recordBar), qPrintable(text.text + " lies over the record bar"));
        for (int other = one + 1; other < reader.found.size(); ++other) {
            QVERIFY2(!inner(text.box).intersects(inner(reader.found.at(other).box)),
                     qPrintable(text.text + " lies over " + reader.found.at(other).text));
        }
    }
    // No text but those found, anywhere: a glyph's ink may stand a little
    // outside its box, as the tail of a J does.
    const int inkOutside = int(std::ceil(InkOutsideBox * reader.toShot.m11()));
    QRegion boxes;
    for (const Reader::Found& text : reader.found)
        boxes += text.box.adjusted(-inkOutside, -inkOutside, inkOutside, inkOutside);
    QStringList stray;
    for (int y = 0; y < reader.shot.height(); ++y) {
        for (int x = 0; x < reader.shot.width(); ++x) {
            if ((reader.shot.pixel(x, y) & 0xffffff) == (SongListReading::TextRed & 0xffffff) && !boxes.contains(QPoint(x, y)))
                stray << QString("%1,%2").arg(x).arg(y);
        }
    }
    QStringList found;
    for (const Reader::Found& text : reader.found)
        found << QString("%1 (%2,%3 %4x%5)").arg(text.text).arg(text.box.x()).arg(text.box.y()).arg(text.box.width()).arg(text.box.height());
    QVERIFY2(stray.isEmpty(), qPrintable("text where none was found: " + stray.join(' ') + "; found: " + found.join(", ")));
}

// The longest texts the list writes, in a window of 1024 x 640 and
// fullscreen: names wider than the window, the widest figures, the longest
// order, the line under the list and the record bar.
void TestSongList::noTextOverAnotherAtEitherSize()
{
    WindowManager windowManager;
    QVERIFY(windowManager.start());
    QTemporaryDir dir;
    QVERIFY(prepareGameDirectory(dir.path(), {}));
    const QString data = dir.filePath("player-data/honkarama/");
    const QString own = data + "songs/";
    QVERIFY(QDir().mkpath(own));
    const QString longest = "Variations on a Theme That Goes On and On and On Without an End in Sight, Forever";
    struct Listed
    {
        QString file;
        QByteArray text;
        QString best;
    };
    const QList<Listed> rows{
        { "king.song", PlayerStrokes::songText("In the Hall of the Mountain King", 320, "HARD", { 0, 1, 2, 3 }), "Best 1234567" },
        { "descenders.song", PlayerStrokes::songText("Jiggy Quipping Pygmy Jays", 60, "EASY", { 0, 1 }), QString() },
        { "slowest.song", PlayerStrokes::songText("Slowest", 1, "MEDIUM", QVector<int>(1000, 1)), "Best 7654321" },
        { "variations.song", PlayerStrokes::songText(qPrintable(longest), 120, "HARD", { 0, 3 }), QString() },
        { "fastest.song", PlayerStrokes::songText("Fastest", 1000, "INSANE", { 0, 4 }), QString() },
    };
    for (const Listed& row : rows)
        QVERIFY(writeFile(own + row.file, row.text));
    QVERIFY(writeFile(own + "broken.song", "NAME Broken\nWHAT 1\n"));
    QVERIFY(writeRecords(data + "records.json", { { own + "king.song", { 1234567, 89 } }, { own + "slowest.song", { 7654321, 999 } } }));
    // Recently played first, the king played last: the list opens on it.
    QVERIFY(writeFile(data + "song-list.json",
                      "{ \"lastPlayedMs\": { \"king.song\": 1000 }, \"order\": \"recently played\", \"version\": 1 }"));

    GameProcess process(dir.path());
    QVERIFY(start(process));
    QVERIFY(openSongList());
    game->keys(window, { "Down", "Down" });
    for (const QSize size : { Picture, FullScreen }) {
        const QTransform toShot = size == Picture ? QTransform() : FullScreenPicture;
        if (size == FullScreen) {
            game->keys(window, { "F11" });
            QElapsedTimer waited;
            waited.start();
            while (sizeOf(window) != FullScreen && waited.elapsed() < SizeTimeoutMs)
                QTest::qWait(PollMs);
            QCOMPARE(sizeOf(window), FullScreen);
        }
        const QImage shot = stillShot();
        const QString saved = QDir::temp().filePath(QString("honkarama-songlist-%1x%2.png").arg(size.width()).arg(size.height()));
        shot.save(saved);
        QCOMPARE(shot.size(), size);
        Reader reader(shot, true, toShot);
        for (int offset = -2; offset <= 2; ++offset) {
            const RowOfFile row = rowOfFile(own + rows.at(offset + 2).file);
            const std::optional<int> sway = reader.swayOfRow(row.name, offset);
            QVERIFY2(sway, qPrintable(row.name + ": " + saved));
            QVERIFY2(reader.showsDetails(offset, *sway, row.difficulty, row.tempo, row.length, rows.at(offset + 2).best),
                     qPrintable(row.name + " does not show " + reader.missing + ": " + saved));
        }
        QVERIFY(SongListReading::shownName(longest).endsWith(QChar(0x2026)));
        const ScreenText title = reader.titleText();
        QVERIFY(reader.find(title, "Select Song", QPoint(int(Picture.width() / 2.0 - title.width("Select Song") / 2.0),
                                                         title.lineHeight())));
        const ScreenText line = reader.lineText();
        const ScreenText orderStyle = reader.orderText();
        const QString order = "Recent first (Tab)";
        QVERIFY(reader.find(orderStyle, order,
                            QPoint(SongListLayout::orderRight(Picture) - orderStyle.width(order), SongListLayout::orderBaseline())));
        const QString leftOut = "1 song file left out: F3 shows why";
        QVERIFY(reader.find(line, leftOut, QPoint(Picture.width() / 2 - line.width(leftOut) / 2, SongListLayout::leftOutBaseline(Picture))));
        const ScreenText record = reader.recordText();
        const QString best = "Best: 7654321 points, streak 999";
        QVERIFY2(reader.find(record, best, QPoint(int(Picture.width() / 2.0 - record.width(best) / 2.0),
                                                  SongListLayout::recordBar(Picture).top() + record.lineHeight())),
                 qPrintable(saved));
        checkLayout(reader, toShot.mapRect(QRect(QPoint(0, 0), Picture)));
    }

    // Every order's label keeps clear of the title.
    for (const QString order : { "By difficulty (Tab)", "By name (Tab)", "By best score (Tab)", "Recent first (Tab)" }) {
        game->keys(window, { "Tab" });
        const QImage shot = stillShot();
        Reader reader(shot, true, FullScreenPicture);
        const ScreenText title = reader.titleText();
        const ScreenText label = reader.orderText();
        QVERIFY(reader.find(title, "Select Song", QPoint(int(Picture.width() / 2.0 - title.width("Select Song") / 2.0),
                                                         title.lineHeight())));
        QVERIFY2(reader.find(label, order, QPoint(SongListLayout::orderRight(Picture) - label.width(order), SongListLayout::orderBaseline())),
                 qPrintable(order));
        QVERIFY2(!reader.found.at(0).box.intersects(reader.found.at(1).box), qPrintable(order));
    }
}

HONKARAMA_TEST_MAIN_ON_OWN_DISPLAY(TestSongList, QSize(1920, 1080))
#include "tst_songlist.moc"
