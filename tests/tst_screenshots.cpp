// The screenshots the README and the metainfo show, made by the real game:
// started as scripts/play starts it, from a folder laid out like the
// repository root with the shipped songs, played through the X server's
// keyboard. Each picture must still show its screen, and the pictures kept
// in docs/screenshots must still look like the game makes them now.
//
// scripts/screenshots runs this test with HONKARAMA_SCREENSHOTS set to
// docs/screenshots to make the pictures anew; without it they go to a
// folder of the test's own and are compared with the kept ones.

#include "FileContent.h"
#include "GameProcess.h"
#include "PlayerStrokes.h"
#include "ScreenKeys.h"
#include "ScreenText.h"
#include "Screens.h"
#include "Settings.h"
#include "Song.h"
#include "SongLibrary.h"
#include "XKeyboard.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

namespace {

const char* const KeptFolder = HONKARAMA_SOURCE_DIR "/docs/screenshots";
const char* const OutputVariable = "HONKARAMA_SCREENSHOTS";
// The song the pictures show: three lanes and held notes.
const QString SongName = QStringLiteral("Greensleeves");
// The game's picture is taken while a held note comes towards the line
// this many beats ahead, once the streak has raised the multiplier.
const int HeldNoteAhead = 3;
const int HitsForSecondMultiplier = 10;
// Clear of the large "2x" that shows for a second after the tenth hit.
const double AfterTheFlashMs = 1500.0;
// The editor's picture shows the song this many beats in; the marked range
// runs back from there, so that it lies ahead of the cursor, in view.
const int EditorBeat = 8;
const int MarkedBeats = 4;
// The calibration's picture is taken with its first notes near the line.
const int CalibrationPictureMs = 1800;
// How far a kept picture may be from a new one, as the mean difference of
// a colour channel over the whole picture (0 to 255). Two runs differ
// where the rays have turned, the highlighted entry sways, the sounding
// instrument jitters and the notes stand a few milliseconds apart; a
// screen laid out anew differs far more.
const double KeptPictureTolerance = 8.0;
const QColor LabelColour(127, 29, 29);
// Song files of the player's that a game cannot play, as a player's first
// tries come out: one the editor can mend, after the others in the list.
const QMap<QString, QByteArray> BrokenSongs{
    { "my-first-try.song", "NAME My First Try\nBPM 100\nDIFICULTY HARD\n0\n1\n2\n3\n" },
    { "sea-shanty.song", "NAME Sea Shanty\nBPM 12O\nDIFFICULTY INSANE\n0\n1\n2\n3\n4\n" },
};
const int LabelRightMargin = 10;
const int LabelBelowTop = 10;

struct Picture
{
    QString file;
    QString what;
    bool (*shows)(const QImage&);
};

double meanChannelDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return 255.0;
    const QImage first = a.convertToFormat(QImage::Format_RGB32);
    const QImage second = b.convertToFormat(QImage::Format_RGB32);
    double total = 0.0;
    for (int y = 0; y < first.height(); ++y) {
        const QRgb* one = reinterpret_cast<const QRgb*>(first.constScanLine(y));
        const QRgb* other = reinterpret_cast<const QRgb*>(second.constScanLine(y));
        for (int x = 0; x < first.width(); ++x) {
            total += qAbs(qRed(one[x]) - qRed(other[x])) + qAbs(qGreen(one[x]) - qGreen(other[x]))
                + qAbs(qBlue(one[x]) - qBlue(other[x]));
        }
    }
    return total / (3.0 * first.width() * first.height());
}

// The game's multiplier, "2x" below the streak.
qint64 multiplierShown(const QImage& shot)
{
    const ScreenText status(QFont("Sans", 30, 75, false));
    return status.readNumber(shot, QPoint(10, 2 * status.lineHeight() + 10));
}

bool showsGameAboveFirstMultiplier(const QImage& shot)
{
    return Screens::showsGame(shot) && multiplierShown(shot) >= 2;
}

// The song list with a record line in a bar along its bottom.
bool showsSongSelectionWithRecord(const QImage& shot)
{
    const QList<QPoint> bottomBarCorners{ { 5, shot.height() - 10 }, { shot.width() - 6, shot.height() - 10 } };
    const QRect bottomBar(0, shot.height() - 60, shot.width(), 60);
    return Screens::showsSongSelection(shot) && Screens::allOf(shot, bottomBarCorners, Screens::isTitleBarOrange)
        && Screens::countPixels(shot, bottomBar, Screens::isTextRed) > Screens::EnoughTextPixels;
}

// The song files left out, each with why, in the list's place.
bool showsLeftOutView(const QImage& shot)
{
    const ScreenText title(QFont("Sans", 40, 75, false));
    const QString heading = QStringLiteral("%1 song files left out").arg(BrokenSongs.size());
    return Screens::allOf(shot, Screens::TitleBarCorners, Screens::isTitleBarOrange)
        && title.shows(shot, heading, QPoint(int(shot.width() / 2.0 - title.width(heading) / 2.0), title.lineHeight()));
}

// The options' keys, shown over them by F1.
bool showsOptionsKeys(const QImage& shot)
{
    return Screens::showsKeysPanel(shot, ScreenKeys::helpLines(ScreenKeys::Options, Settings()).size());
}

// "Marked 4–8" under the editor's beat label.
bool showsMarkedRange(const QImage& shot)
{
    const ScreenText label(QFont("Sans", 30, 75, false), LabelColour.rgb());
    const QString text = QStringLiteral("Marked %1\u2013%2").arg(EditorBeat - MarkedBeats).arg(EditorBeat);
    const int top = label.lineHeight() + LabelBelowTop;
    const QPoint origin(shot.width() - label.width(text) - LabelRightMargin, top + label.lineHeight());
    return Screens::showsEditor(shot) && label.shows(shot, text, origin);
}

const QList<Picture>& pictures()
{
    static const QList<Picture> all{
        { "title.png", "the title screen", Screens::showsTitleScreen },
        { "game.png", "a game at the second multiplier with a held note coming", showsGameAboveFirstMultiplier },
        { "results.png", "the results of the song", Screens::showsResults },
        { "song-selection.png", "the song list with the song's record", showsSongSelectionWithRecord },
        { "song-list-left-out.png", "the song files left out, with why", showsLeftOutView },
        { "editor.png", "the song editor", Screens::showsEditor },
        { "editor-marked.png", "the song editor with beats marked", showsMarkedRange },
        { "options.png", "the options screen", Screens::showsOptions },
        { "calibration.png", "the calibration's beat", Screens::showsCalibration },
        { "keys.png", "the options' keys over them", showsOptionsKeys },
    };
    return all;
}

// The library as the game lists it from `folder`: the index of the song
// named `name`, or -1.
int listIndexOf(const QString& folder, const QString& name)
{
    const QString before = QDir::currentPath();
    QDir::setCurrent(folder);
    SongLibrary::ofThisRun().clear();
    SongLibrary::ofThisRun().follow(GameFolders::ofThisRun());
    QDir::setCurrent(before);
    for (int i = 0; i < SongLibrary::ofThisRun().size(); ++i) {
        if (SongLibrary::ofThisRun().at(i).name == name)
            return i;
    }
    return -1;
}

// The beat at which the game's picture is taken: a held note comes
// towards the line, the streak has raised the multiplier, and its flash is
// over. -1 where the song has no such moment.
double pictureBeat(const Song& song, const QList<PlayerStrokes::Stroke>& strokes)
{
    if (strokes.size() <= HitsForSecondMultiplier)
        return -1;
    const double raisedAt = strokes.at(HitsForSecondMultiplier - 1).downAt;
    const double flashBeats = AfterTheFlashMs / PlayerStrokes::beatMs(song);
    for (int i = HitsForSecondMultiplier; i < strokes.size(); ++i) {
        const double beat = strokes.at(i).firstSlot - HeldNoteAhead;
        if (strokes.at(i).lastSlot > strokes.at(i).firstSlot && beat >= raisedAt + flashBeats)
            return beat;
    }
    return -1;
}

} // namespace

using namespace Screens;

class TestScreenshots : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void screensOfARealGame();
    void keptPicturesAreTodaysGame();

private:
    bool take(const QString& file, bool (*shows)(const QImage&), const QString& what);
    void playUntilHeldNoteComes(const Song& song);

    QTemporaryDir outputOfTheTest;
    QString output;
    GameProcess* game = nullptr;
    QString window;
};

void TestScreenshots::initTestCase()
{
    output = qEnvironmentVariable(OutputVariable);
    if (output.isEmpty())
        output = outputOfTheTest.path();
    QVERIFY(QDir().mkpath(output));
}

// Waits for the screen, lets it settle a moment, and keeps its picture.
bool TestScreenshots::take(const QString& file, bool (*shows)(const QImage&), const QString& what)
{
    QImage shot;
    if (!waitForScreen(*game, window, what, shows, &shot))
        return false;
    QTest::qWait(300);
    shot = screenshot(window);
    if (!shows(shot)) {
        qWarning("%s changed before its picture was taken", qPrintable(what));
        return false;
    }
    return shot.save(QDir(output).filePath(file));
}

// Plays the song from its start until a held note comes towards the line
// with the multiplier raised, takes the game's picture, then plays on to
// the end, the keys around their beats as a player's go.
void TestScreenshots::playUntilHeldNoteComes(const Song& song)
{
    const QList<PlayerStrokes::Stroke> strokes = PlayerStrokes::strokesAroundTheBeats(song.notes, PlayerStrokes::beatMs(song));
    const double beat = pictureBeat(song, strokes);
    QVERIFY2(beat >= 0, "the song has no held note after its tenth");
    const double pictureMs = PlayerStrokes::msAtBeat(song, beat);
    QList<XKeyboard::Stroke> before;
    QList<XKeyboard::Stroke> after;
    for (const XKeyboard::Stroke& stroke : PlayerStrokes::keySchedule(song, strokes))
        (stroke.atMs < pictureMs ? before : after) << stroke;

    XKeyboard keyboard;
    QVERIFY(keyboard.isOpen());
    QElapsedTimer sinceStart;
    sinceStart.start();
    keyboard.play(before);
    QTest::qWait(qMax(0, int(pictureMs - sinceStart.elapsed())));
    const QImage shot = screenshot(window);
    QVERIFY2(showsGameAboveFirstMultiplier(shot), "the game at the second multiplier");
    QVERIFY(shot.save(QDir(output).filePath("game.png")));
    const double resumedAt = sinceStart.elapsed();
    for (XKeyboard::Stroke& stroke : after)
        stroke.atMs = qMax(0.0, stroke.atMs - resumedAt);
    keyboard.play(after);
}

void TestScreenshots::screensOfARealGame()
{
    QTemporaryDir dir;
    QMap<QString, QByteArray> shipped;
    for (const QFileInfo& file : QDir(HONKARAMA_SOURCE_DIR "/songs").entryInfoList({ "*.song" }, QDir::Files))
        shipped.insert(file.fileName(), readFile(file.filePath()));
    QVERIFY(prepareGameDirectory(dir.path(), shipped));
    const int index = listIndexOf(dir.path(), SongName);
    const QString own = dir.filePath("player-data/honkarama/songs/");
    QVERIFY(QDir().mkpath(own));
    for (auto broken = BrokenSongs.constBegin(); broken != BrokenSongs.constEnd(); ++broken)
        QVERIFY(writeFile(own + broken.key(), broken.value()));
    QVERIFY(index >= 0);
    const Song song = SongLibrary::ofThisRun().at(index);

    GameProcess process(dir.path());
    // The files left out are named from the player's home folder, as "~".
    process.setEnvironment("HOME", dir.path());
    game = &process;
    QVERIFY(game->start());
    window = game->waitForWindow();
    QVERIFY(!window.isEmpty());

    QVERIFY(take("title.png", showsTitleScreen, "title screen"));
    game->keys(window, { "space" });
    QVERIFY(waitForScreen(*game, window, "main menu", showsMainMenu));
    game->keys(window, { "Return" });
    QVERIFY(waitForScreen(*game, window, "song selection", showsSongSelection));
    game->keys(window, QStringList(QVector<QString>(index, "Down").toList()));
    QTest::qWait(300);
    playUntilHeldNoteComes(song);
    QVERIFY(take("results.png", showsResults, "results of the song"));
    game->keys(window, { "Return" });
    QVERIFY(take("song-selection.png", showsSongSelectionWithRecord, "song selection with the record"));
    const QStringList ends = game->console().filter(QRegularExpression("^Score "));
    QCOMPARE(ends.size(), 1);
    const QRegularExpressionMatch best = QRegularExpression("best so far: score (\\d+), longest streak (\\d+)").match(ends.first());
    QVERIFY2(best.hasMatch(), qPrintable(ends.first()));
    QVERIFY2(showsRecord(QImage(QDir(output).filePath("song-selection.png")), best.captured(1).toInt(), best.captured(2).toInt()),
             qPrintable(ends.first()));
    game->keys(window, { "F3" });
    QVERIFY(take("song-list-left-out.png", showsLeftOutView, "the song files left out"));
    game->keys(window, { "Escape" });
    QVERIFY(waitForScreen(*game, window, "song selection after the files left out", showsSongSelection));

    game->keys(window, { "Escape" });
    QVERIFY(waitForScreen(*game, window, "main menu after the song list", showsMainMenu));
    game->keys(window, { "Down", "Return" });
    QVERIFY(waitForScreen(*game, window, "the editor's song selection", showsSongSelection));
    // The editor's list begins with "New song".
    game->keys(window, QStringList(QVector<QString>(index + 1, "Down").toList()) << "Return");
    QVERIFY(waitForScreen(*game, window, "editor", showsEditor));
    game->keys(window, QStringList(QVector<QString>(EditorBeat, "Up").toList()));
    QVERIFY(take("editor.png", showsEditor, "editor"));
    game->keys(window, QStringList(QVector<QString>(MarkedBeats, "shift+Down").toList()));
    QVERIFY(take("editor-marked.png", showsMarkedRange, "editor with beats marked"));

    game->keys(window, { "Escape" });
    QVERIFY(waitForScreen(*game, window, "main menu after the editor", showsMainMenu));
    // The options on their Display page, the scroll speed chosen; the
    // calibration's beat a moment after it starts; the options' keys.
    game->keys(window, { "Down", "Down", "Return" });
    QVERIFY(waitForScreen(*game, window, "options", showsOptions));
    game->keys(window, { "Right", "Right", "Right", "Down", "Down", "Down" });
    QVERIFY(take("options.png", showsOptions, "options"));
    game->keys(window, { "Up", "Up", "Up", "Left", "Left", "Down", "Down", "Return" });
    QVERIFY(waitForScreen(*game, window, "calibration", showsCalibration));
    QTest::qWait(CalibrationPictureMs);
    QVERIFY(take("calibration.png", showsCalibration, "calibration"));
    game->keys(window, { "Escape" });
    QVERIFY(waitForScreen(*game, window, "options after the calibration", showsOptions));
    game->keys(window, { "F1" });
    QVERIFY(take("keys.png", showsOptionsKeys, "the options' keys"));
    game->keys(window, { "Escape", "Escape" });
    QVERIFY(waitForScreen(*game, window, "main menu after the options", showsMainMenu));
    game->keys(window, { "Up", "Return" });
    QVERIFY(game->waitForFinished());
    QCOMPARE(game->exitCode(), 0);
}

// The pictures kept in the repository still show their screens, and look
// like the ones the game made just now.
void TestScreenshots::keptPicturesAreTodaysGame()
{
    if (output == QDir(KeptFolder).absolutePath() || output == QString(KeptFolder))
        QSKIP("the kept pictures were just made anew");
    for (const Picture& picture : pictures()) {
        const QImage kept(QDir(KeptFolder).filePath(picture.file));
        const QImage made(QDir(output).filePath(picture.file));
        QVERIFY2(!kept.isNull(), qPrintable(picture.file + " is not in docs/screenshots"));
        QVERIFY2(!made.isNull(), qPrintable(picture.file + " was not made"));
        QVERIFY2(picture.shows(kept), qPrintable("docs/screenshots/" + picture.file + " does not show " + picture.what));
        const double difference = meanChannelDifference(kept, made);
        qInfo("%s: mean difference %.2f", qPrintable(picture.file), difference);
        QVERIFY2(difference <= KeptPictureTolerance,
                 qPrintable(QString("docs/screenshots/%1 differs from the game's picture by %2 on average; "
                                    "make the pictures anew with scripts/screenshots")
                                .arg(picture.file)
                                .arg(difference)));
    }
}

HONKARAMA_TEST_MAIN_ON_OWN_DISPLAY(TestScreenshots)
#include "tst_screenshots.moc"
