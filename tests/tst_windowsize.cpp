// Every screen in a window of any size: the picture a scene paints in its
// 1024 x 640 units fills the largest rectangle of its shape in the window,
// centred, with black bars beside it, and shows what the same screen shows
// in a window of 1024 x 640, only larger or smaller. Each screen is drawn
// in the same state at 1024 x 640 and at the size under test; both
// pictures are shrunk to one size and compared, over the whole picture
// and tile by tile, so that a text, a layer or a part of the field out of
// place shows even where it covers little of the picture.

#include "BGSpinner.h"
#include "Game.h"
#include "GameProcess.h"
#include "MainMenu.h"
#include "Records.h"
#include "ResultsScreen.h"
#include "Song.h"
#include "SongEditor.h"
#include "SongSelect.h"
#include "TestSupport.h"
#include "TitleScreen.h"

#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

namespace {

const QSize PictureSize(1024, 640);
// The test's own screen holds the largest window under test.
const QSize ScreenSize(1920, 1080);
// Both pictures are shrunk to this size, and looked at in tiles of this
// many pixels: edges drawn at another resolution than the reference, text
// antialiased at another size, come out all but the same once shrunk.
const QSize ComparedSize(256, 160);
const int ComparedTile = 8;
// The mean absolute difference per colour channel, out of 255, allowed
// over the whole picture and over its worst tile. Measured, the screens
// as they should be stay below 0.6 on the whole and below 12 in any tile
// (a long text drawn at another size ends a pixel or two away). Texts
// left at their 1024 x 640 size give 1.2 to 17 on the whole and 36 to 139
// in a tile; the rays left out beside the floor where they should be
// drawn, 1.4 to 3.4 on the whole; a picture off centre, 20 and more.
const double MostMeanDifference = 1.2;
// The results screen is text over most of its picture, where every glyph
// drawn at another size differs a little: measured, 1.1 to 1.6 on the
// whole, its worst tile below 12 like the others. A text out of place
// still shows in its tile.
const double MostMeanDifferenceOfText = 2.0;
const double MostTileDifference = 16.0;
const int WindowSettleMs = 200;
const int MenuItemsFirstBaseline = PictureSize.height() / 3 + 100;
const double SpinnerAngle = -37.25;

struct Difference
{
    double mean = 0;
    double worstTile = 0;
    QPoint worstTileAt;
};

// The mean absolute difference per channel of two pictures of one size,
// over the whole of them and over their worst tile.
Difference differenceOf(const QImage& actual, const QImage& expected)
{
    Difference difference;
    double total = 0;
    for (int top = 0; top < actual.height(); top += ComparedTile) {
        for (int left = 0; left < actual.width(); left += ComparedTile) {
            double tile = 0;
            int channels = 0;
            for (int y = top; y < qMin(top + ComparedTile, actual.height()); ++y) {
                for (int x = left; x < qMin(left + ComparedTile, actual.width()); ++x) {
                    const QRgb a = actual.pixel(x, y);
                    const QRgb b = expected.pixel(x, y);
                    tile += qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b));
                    channels += 3;
                }
            }
            total += tile;
            if (tile / channels > difference.worstTile) {
                difference.worstTile = tile / channels;
                difference.worstTileAt = QPoint(left, top);
            }
        }
    }
    difference.mean = total / (actual.width() * actual.height() * 3);
    return difference;
}

QImage shrunk(const QImage& image)
{
    return image.scaled(ComparedSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// The picture's place in a frame of the window, top row 0, as a window of
// `size` shows it: the largest rectangle of 1024 x 640's shape, centred.
QRect pictureIn(QSize size)
{
    const double scale = qMin(double(size.width()) / PictureSize.width(), double(size.height()) / PictureSize.height());
    const QSize picture(int(std::lround(PictureSize.width() * scale)), int(std::lround(PictureSize.height() * scale)));
    const int left = (size.width() - picture.width()) / 2;
    // Rows are counted from the bottom in OpenGL: an odd row over goes on top.
    const int bottom = (size.height() - picture.height()) / 2;
    return QRect(QPoint(left, size.height() - bottom - picture.height()), picture);
}

int pixelsNotBlack(const QImage& frame, const QRect& picture)
{
    int found = 0;
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            if (!picture.contains(x, y) && (frame.pixel(x, y) & 0xffffff) != 0)
                ++found;
        }
    }
    return found;
}

// A song with single and held notes in all four lanes.
Song fieldSong()
{
    return songOf({ 0, 1, 0, 2, 2, 2, 3, 0, 4, 4, 1, 0, 3, 3, 2, 0, 4, 1, 1, 1, 0, 2 }, Song::Insane);
}

} // namespace

class TestWindowSize : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void everyScreenFillsTheWindowInItsShape_data();
    void everyScreenFillsTheWindowInItsShape();

private:
    // Shows the screen, still, and gives the rows of the picture where its
    // highlighted item sways with the clock, if it has one.
    QPair<int, int> showStill(const QString& screen);
    QImage frameAt(QSize size);

    Honkarama* window = nullptr;
    BGSpinner spinner;
    Song song = fieldSong();
    QList<Song> library;
    QTemporaryDir playerFolder;
};

void TestWindowSize::initTestCase()
{
    window = openGameWindow();
    QVERIFY(window);
    library = librarySongs();
    SongLibrary::ofThisRun().setSongs({ songOf({ 1 }), songOf({ 1 }), songOf({ 1 }) });
    SongLibrary::ofThisRun().at(0).name = QStringLiteral("Above the highlighted song");
    SongLibrary::ofThisRun().at(1).name = QStringLiteral("Highlighted");
    SongLibrary::ofThisRun().at(2).name = QStringLiteral("Below, with descenders: gjpqy");
    // The highlighted song has a record, shown in a bar of its own.
    Records records = Records::fromFile(playerFolder.filePath("records.json"));
    records.enter(SongLibrary::ofThisRun().at(1), 1461, 11);
    Records::setForThisRun(records);
}

void TestWindowSize::cleanupTestCase()
{
    delete window;
    SongLibrary::ofThisRun().setSongs(library);
    Records::setForThisRun(Records());
}

QPair<int, int> TestWindowSize::showStill(const QString& screen)
{
    const int lineHeight = QFontMetrics(QFont("Sans", 40, 75, false), &window->overlay).height();
    const auto swaying = [&](int baseline) { return qMakePair(baseline - lineHeight, baseline + lineHeight); };
    spinner.angle = SpinnerAngle;
    if (screen == "title") {
        window->setScene(new TitleScreen(&spinner));
    } else if (screen == "main menu") {
        window->setScene(new MainMenu(&spinner));
        spinner.timer.stop();
        return swaying(MenuItemsFirstBaseline);
    } else if (screen == "song selection") {
        auto* selection = new SongSelect(new FieldScene, &spinner);
        selection->selected = 1;
        window->setScene(selection);
        spinner.timer.stop();
        return swaying(PictureSize.height() / 2);
    } else if (screen.startsWith("game")) {
        auto* game = new Game;
        game->setSong(&song);
        window->setScene(game);
        game->timer.stop();
        game->spinner.timer.stop();
        game->spinner.angle = SpinnerAngle;
        game->position = 4.37;
        game->judge().score = 1234;
        game->judge().combo = 12;
        game->paused = screen.endsWith("pause menu");
    } else if (screen == "editor") {
        auto* editor = new SongEditor;
        editor->setSong(&song);
        window->setScene(editor);
        editor->timer.stop();
        editor->spinner.timer.stop();
        editor->spinner.angle = SpinnerAngle;
        editor->position = 7.0;
        editor->message = QStringLiteral("Song saved");
    } else if (screen == "results") {
        ResultsScreen::Play play;
        play.song = &song;
        play.score = 36819;
        play.longestStreak = 14;
        play.tally = PlayTally(song);
        for (int slot : { 1, 3, 6, 8, 10, 12 })
            play.tally.countHit(slot, slot - 0.04);
        play.tally.countFailedBeat();
        play.best = Records::Best{ 36819, 14 };
        play.recordsKept = true;
        play.newBestScore = true;
        window->setScene(new ResultsScreen(play, &spinner));
    }
    spinner.timer.stop();
    return qMakePair(0, -1);
}

QImage TestWindowSize::frameAt(QSize size)
{
    window->setFixedSize(size);
    QTest::qWait(WindowSettleMs);
    return renderFrame(window);
}

void TestWindowSize::everyScreenFillsTheWindowInItsShape_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("mostMean");
    for (const char* screen : { "title", "main menu", "song selection", "game", "game, pause menu", "editor", "results" }) {
        const double mostMean = QByteArray(screen) == "results" ? MostMeanDifferenceOfText : MostMeanDifference;
        QTest::addRow("%s, 1920 x 1080", screen) << QString(screen) << QSize(1920, 1080) << mostMean;
        QTest::addRow("%s, 800 x 800", screen) << QString(screen) << QSize(800, 800) << mostMean;
    }
}

void TestWindowSize::everyScreenFillsTheWindowInItsShape()
{
    QFETCH(QString, screen);
    QFETCH(QSize, size);
    QFETCH(double, mostMean);
    const QPair<int, int> swaying = showStill(screen);
    QImage expected = frameAt(PictureSize);
    const QImage frame = frameAt(size);
    QCOMPARE(frame.size(), size);

    const QRect picture = pictureIn(size);
    QCOMPARE(pixelsNotBlack(frame, picture), 0);
    QImage shown = frame.copy(picture).scaled(PictureSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The highlighted item sways with the clock between the two frames.
    for (int y = qMax(0, swaying.first); y <= qMin(PictureSize.height() - 1, swaying.second); ++y) {
        memset(expected.scanLine(y), 0, expected.bytesPerLine());
        memset(shown.scanLine(y), 0, shown.bytesPerLine());
    }

    const Difference difference = differenceOf(shrunk(shown), shrunk(expected));
    const QString saved = QDir::temp().filePath(QStringLiteral("honkarama-%1-%2x%3.png")
                                                    .arg(QString(screen).replace(' ', '-'))
                                                    .arg(size.width())
                                                    .arg(size.height()));
    frame.save(saved);
    expected.save(QString(saved).replace(QStringLiteral(".png"), QStringLiteral("-reference.png")));
    const QString outcome = QStringLiteral("mean difference %1, worst tile %2 at %3,%4 of %5 x %6; the frame: %7")
                                .arg(difference.mean, 0, 'f', 2).arg(difference.worstTile, 0, 'f', 2)
                                .arg(difference.worstTileAt.x()).arg(difference.worstTileAt.y())
                                .arg(ComparedSize.width()).arg(ComparedSize.height()).arg(saved);
    qInfo("%s", qPrintable(outcome));
    QVERIFY2(difference.mean <= mostMean, qPrintable(outcome));
    QVERIFY2(difference.worstTile <= MostTileDifference, qPrintable(outcome));
}

HONKARAMA_TEST_MAIN_ON_OWN_DISPLAY(TestWindowSize, ScreenSize)
#include "tst_windowsize.moc"
