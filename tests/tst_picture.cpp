// The game draws with shapes built ahead, leaves out the background under
// the floor and the song list's rows beyond the window, lays the menus'
// pictures straight in, and sends only the painted part of the overlay.
// These tests draw the same frames the straightforward way as well, read
// both back and compare them: identical where the shapes are the same, all
// but identical where a note body is cut into fewer pieces.

#include "BGSpinner.h"
#include "FieldScene.h"
#include "MainMenu.h"
#include "Song.h"
#include "SongListLayout.h"
#include "SongSelect.h"
#include "StraightforwardDrawing.h"
#include "StraightforwardScreens.h"
#include "TestSupport.h"
#include "TitleScreen.h"

#include <QPainter>
#include <QtTest>

namespace {

const QSize WindowSize(1024, 640);
// Where a shape has fewer vertices, at most one pixel in a thousand may
// differ, and none by more than this in any channel, edges aside (below).
const double MostDifferingPixels = 0.001;
const int LargestChannelDifference = 8;
// Tinting a texel as it is drawn and blending a ray over it later may round
// a channel differently.
const int MostChannelRounding = 2;
// Where two rays overlap along their edges, blending tints twice and the
// one-pass backdrop once: thin slivers from the fan's centre, half a
// percent of the window. A picture laid a pixel off differs in over five.
const double MostRayOverlapShare = 0.015;
const float JitterSizes[] = { 1.0f, 1.1f, 1.2f, 1.3f, 1.4f };

// One piece of text on the overlay; an empty text fills `box` instead.
struct OverlayItem
{
    QPoint position;
    QString text;
    int pointSize;
    QRect box;
    QColor fill;
};

// The field, and on top of it the overlay, each drawn either by the game or
// the straightforward way.
class PictureScene : public FieldScene
{
public:
    bool straightforwardField = false;
    bool straightforwardOverlay = false;
    bool withSpinner = false;
    float jitterScale = 1.0f;
    QList<OverlayItem> overlayItems;
    BGSpinner spinner;

    void paint(QSize size) override
    {
        glViewport(0, 0, size.width(), size.height());
        glClearColor(0.9f, 0.4f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (withSpinner && straightforwardField)
            spinner.paint(size);
        else if (withSpinner)
            paintSpinnerBesideFloor(spinner, size);
        if (straightforwardField)
            StraightforwardDrawing::paintField(*host, size, *song, position, activeNote, jitterScale);
        else
            paintField(size);
        paintOverlayItems();
        if (straightforwardOverlay)
            StraightforwardDrawing::paintOverlay(*host);
        else
            host->paintOverlay();
    }

private:
    void paintOverlayItems()
    {
        QPainter painter(&host->overlay);
        painter.setRenderHint(QPainter::Antialiasing);
        for (const OverlayItem& item : qAsConst(overlayItems)) {
            if (item.text.isEmpty()) {
                painter.fillRect(item.box, item.fill);
                continue;
            }
            painter.setFont(QFont("Sans", item.pointSize, 75, false));
            host->drawText(painter, item.position, item.text);
        }
    }
};

struct Difference
{
    int pixels = 0;
    // The most any channel of a pixel lies outside the colours around that
    // pixel in the other picture. A shape's edge that moves by a fraction of
    // a pixel flips the pixels along it from the shape's colour to the
    // background's; both are among their neighbours' colours, so such a
    // pixel counts as differing but adds nothing here.
    int largest = 0;
};

int channel(QRgb pixel, int index)
{
    return index == 0 ? qRed(pixel) : index == 1 ? qGreen(pixel) : qBlue(pixel);
}

int distanceToNeighbours(const QImage& image, int x, int y, QRgb colour)
{
    int distance = 0;
    for (int index = 0; index < 3; ++index) {
        int lowest = 255;
        int highest = 0;
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const QPoint neighbour(x + dx, y + dy);
                if (!image.rect().contains(neighbour))
                    continue;
                const int value = channel(image.pixel(neighbour), index);
                lowest = qMin(lowest, value);
                highest = qMax(highest, value);
            }
        }
        const int value = channel(colour, index);
        distance = qMax(distance, qMax(lowest - value, value - highest));
    }
    return distance;
}

Difference compare(const QImage& actual, const QImage& expected)
{
    Difference difference;
    for (int y = 0; y < actual.height(); ++y) {
        for (int x = 0; x < actual.width(); ++x) {
            const QRgb pixel = actual.pixel(x, y);
            if (pixel == expected.pixel(x, y))
                continue;
            ++difference.pixels;
            difference.largest = qMax(difference.largest, distanceToNeighbours(expected, x, y, pixel));
        }
    }
    return difference;
}

// Notes of one beat each in all four lanes, with rests between some.
QVector<int> singleNotes()
{
    return { 0, 1, 0, 2, 3, 0, 4, 1, 0, 2, 0, 3, 4, 0, 1 };
}

// Every note held for two beats, lane after lane: a body in every slot and a
// head at each end.
QVector<int> heldPairs(int beats)
{
    QVector<int> notes;
    for (int beat = 0; beat < beats; ++beat)
        notes.append(beat / 2 % 4 + 1);
    return notes;
}

// What the OpenGL state machine holds after a frame, as far as the game
// or the window system could notice.
QVector<GLdouble> stateLeftBehind()
{
    QVector<GLdouble> state;
    const GLenum switches[] = { GL_BLEND, GL_DEPTH_TEST, GL_LIGHTING, GL_LIGHT0, GL_CULL_FACE,
                                GL_COLOR_MATERIAL, GL_TEXTURE_2D, GL_NORMALIZE, GL_RESCALE_NORMAL,
                                GL_SCISSOR_TEST };
    for (GLenum name : switches)
        state.append(glIsEnabled(name));
    const GLenum values[] = { GL_CURRENT_RASTER_POSITION, GL_CURRENT_RASTER_POSITION_VALID,
                              GL_CURRENT_COLOR, GL_CURRENT_NORMAL, GL_MODELVIEW_MATRIX,
                              GL_PROJECTION_MATRIX, GL_MATRIX_MODE, GL_BLEND_SRC, GL_BLEND_DST,
                              GL_DEPTH_FUNC, GL_TEXTURE_BINDING_2D, GL_UNPACK_ROW_LENGTH,
                              GL_UNPACK_SKIP_ROWS, GL_UNPACK_SKIP_PIXELS, GL_UNPACK_ALIGNMENT,
                              GL_PIXEL_MAP_R_TO_R_SIZE, GL_ZOOM_X, GL_ZOOM_Y, GL_LIST_INDEX,
                              GL_SCISSOR_BOX, GL_VIEWPORT };
    for (GLenum name : values) {
        GLdouble value[16] = {};
        glGetDoublev(name, value);
        state += QVector<GLdouble>(value, value + 16);
    }
    return state;
}

// The rays over the menus' background picture or over the field's plain
// colour, either blended or laid in one pass.
class BackdropScene : public SceneBase
{
public:
    bool overPicture = true;
    bool blended = false;
    BGSpinner spinner;

    void paint(QSize size) override
    {
        if (overPicture && blended) {
            host->paintMenuBackground(size);
            spinner.paint(size);
        } else if (overPicture) {
            paintMenuBackdrop(spinner, size);
        } else {
            const GLfloat under[] = { 0.9f, 0.4f, 0.0f };
            glClearColor(under[0], under[1], under[2], 1.0f);
            Honkarama::clearWindow();
            if (blended)
                spinner.paint(size);
            else
                spinner.paintOverColour(size, under);
        }
    }
};

} // namespace

Q_DECLARE_METATYPE(QList<OverlayItem>)

class TestPicture : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void fieldAsDrawnStraightforwardly_data();
    void fieldAsDrawnStraightforwardly();
    void soundingInstrumentAtOneOfItsSizes();
    void backgroundBesideTheFloor_data();
    void backgroundBesideTheFloor();
    void songListShowsEveryRowInTheWindow_data();
    void songListShowsEveryRowInTheWindow();
    void menusAsDrawnStraightforwardly_data();
    void menusAsDrawnStraightforwardly();
    void backdropInOnePass_data();
    void backdropInOnePass();
    void overlayAsSentWhole_data();
    void overlayAsSentWhole();
    void overlayTilesSent_data();
    void overlayTilesSent();
    void sameStateLeftBehind();

private:
    QImage draw(bool straightforward);
    Honkarama* window = nullptr;
    PictureScene* scene = nullptr;
    Song song;
};

void TestPicture::initTestCase()
{
    window = openGameWindow();
    QVERIFY(window);
    scene = new PictureScene;
    window->setScene(scene);
}

void TestPicture::init()
{
    song = songOf({ 0 }, 4);
    scene->setSong(&song);
    scene->position = 0.0;
    scene->activeNote = 0;
    scene->withSpinner = false;
    scene->overlayItems.clear();
}

void TestPicture::cleanupTestCase()
{
    delete window;
}

QImage TestPicture::draw(bool straightforward)
{
    scene->straightforwardField = straightforward;
    scene->straightforwardOverlay = straightforward;
    return renderFrame(window);
}

void TestPicture::fieldAsDrawnStraightforwardly_data()
{
    QTest::addColumn<QVector<int>>("notes");
    QTest::addColumn<int>("difficulty");
    QTest::addColumn<double>("position");
    QTest::addColumn<bool>("sameShapes");

    const QVector<int> singles = singleNotes();
    QTest::newRow("four instruments, no notes") << QVector<int>{ 0 } << 4 << 0.0 << true;
    QTest::newRow("one instrument") << QVector<int>{ 0 } << 1 << 0.0 << true;
    QTest::newRow("single notes at a fraction") << singles << 4 << 1.37 << true;
    QTest::newRow("single notes in the lead-in") << singles << 4 << -3.6 << true;
    QTest::newRow("held notes at a fraction") << heldPairs(40) << 4 << 7.37 << false;
    QTest::newRow("held notes on a whole beat") << heldPairs(40) << 4 << 8.0 << false;
    QTest::newRow("held note just past the line") << QVector<int>{ 0, 2, 2, 2, 2, 0 } << 2 << 1.02 << false;
    QTest::newRow("held note almost gone") << QVector<int>{ 0, 2, 2, 2, 2, 0 } << 2 << 4.97 << false;
    QTest::newRow("held notes of three lanes") << QVector<int>{ 1, 1, 1, 3, 3, 2, 2, 2, 2, 1, 1 } << 3 << 0.5
                                               << false;
}

void TestPicture::fieldAsDrawnStraightforwardly()
{
    QFETCH(QVector<int>, notes);
    QFETCH(int, difficulty);
    QFETCH(double, position);
    QFETCH(bool, sameShapes);
    song = songOf(notes, difficulty);
    scene->position = position;

    const Difference difference = compare(draw(false), draw(true));
    if (sameShapes) {
        QCOMPARE(difference.pixels, 0);
        return;
    }
    const int pixels = WindowSize.width() * WindowSize.height();
    QVERIFY2(difference.pixels <= MostDifferingPixels * pixels, qPrintable(QString::number(difference.pixels)));
    QVERIFY2(difference.largest <= LargestChannelDifference, qPrintable(QString::number(difference.largest)));
}

void TestPicture::soundingInstrumentAtOneOfItsSizes()
{
    song = songOf({ 0 }, 4);
    scene->activeNote = 3;
    const QImage game = draw(false);
    bool matched = false;
    for (float size : JitterSizes) {
        scene->jitterScale = size;
        matched = matched || compare(game, draw(true)).pixels == 0;
    }
    QVERIFY(matched);
}

void TestPicture::backgroundBesideTheFloor_data()
{
    QTest::addColumn<double>("angle");
    QTest::addColumn<double>("position");

    QTest::newRow("still, on a whole beat") << 0.0 << 0.0;
    QTest::newRow("turned, just past a beat") << -37.25 << 3.01;
    QTest::newRow("turned far, just before a beat") << -1234.5 << 6.99;
    QTest::newRow("in the lead-in") << -90.0 << -4.5;
}

void TestPicture::backgroundBesideTheFloor()
{
    QFETCH(double, angle);
    QFETCH(double, position);
    // The rays left out under the floor would show through any gap in it.
    song = songOf(singleNotes(), 4);
    scene->position = position;
    scene->withSpinner = true;
    scene->spinner.angle = angle;
    QCOMPARE(compare(draw(false), draw(true)).pixels, 0);
}

void TestPicture::songListShowsEveryRowInTheWindow_data()
{
    QTest::addColumn<int>("selected");
    QTest::newRow("first song: the list runs off the bottom") << 0;
    QTest::newRow("middle: off both edges") << 20;
    QTest::newRow("last song: the list runs off the top") << 39;
}

void TestPicture::songListShowsEveryRowInTheWindow()
{
    QFETCH(int, selected);
    const QList<Song> library = librarySongs();
    SongLibrary::ofThisRun().clear();
    for (int i = 0; i < 40; ++i)
        SongLibrary::ofThisRun().add(songOf({ 1 }, 1));
    for (int i = 0; i < SongLibrary::ofThisRun().size(); ++i)
        SongLibrary::ofThisRun().at(i).name = QStringLiteral("Song %1, descenders: gjpqy").arg(i);

    auto* list = new SongSelect(new FieldScene, new BGSpinner);
    window->setScene(list);
    list->selected = selected;
    const QImage shown = renderFrame(window);
    auto* everyRow = new StraightforwardScreens::SongList;
    window->setScene(everyRow);
    everyRow->selected = selected;
    const QImage expected = renderFrame(window);
    scene = new PictureScene;
    window->setScene(scene);
    SongLibrary::ofThisRun().setSongs(library);

    // The highlighted row sways with the clock; the rows around it must
    // match pixel for pixel.
    const QRect swaying = SongListLayout::highlightBar(WindowSize, false);
    for (int y = 0; y < WindowSize.height(); ++y) {
        if (y >= swaying.top() && y <= swaying.bottom())
            continue;
        QVERIFY2(memcmp(shown.constScanLine(y), expected.constScanLine(y), shown.bytesPerLine()) == 0,
                 qPrintable(QString("row %1").arg(y)));
    }
}

void TestPicture::menusAsDrawnStraightforwardly_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<double>("angle");

    QTest::newRow("title, rays still") << "title" << 0.0;
    QTest::newRow("title, rays turned far") << "title" << -1234.5;
    QTest::newRow("main menu") << "main menu" << -37.25;
    QTest::newRow("song list") << "song list" << -90.0;
}

void TestPicture::menusAsDrawnStraightforwardly()
{
    QFETCH(QString, screen);
    QFETCH(double, angle);
    const QList<Song> library = librarySongs();
    SongLibrary::ofThisRun().setSongs({ songOf({ 1 }), songOf({ 1 }), songOf({ 1 }) });
    SongLibrary::ofThisRun().at(0).name = QStringLiteral("Above the highlighted song");
    SongLibrary::ofThisRun().at(1).name = QStringLiteral("Highlighted");
    SongLibrary::ofThisRun().at(2).name = QStringLiteral("Below, with descenders: gjpqy");

    // The highlighted item sways with the clock; every row out of its reach
    // must match pixel for pixel.
    const int w = WindowSize.width();
    const int h = WindowSize.height();
    SceneBase* game = nullptr;
    SceneBase* straightforward = nullptr;
    BGSpinner* gameSpinner = new BGSpinner;
    BGSpinner* plainSpinner = nullptr;
    int swayingRow = -1;
    if (screen == "title") {
        game = new TitleScreen(gameSpinner);
        auto* plain = new StraightforwardScreens::Title;
        plainSpinner = &plain->spinner;
        straightforward = plain;
    } else if (screen == "main menu") {
        game = new MainMenu(gameSpinner);
        auto* plain = new StraightforwardScreens::MainMenu;
        plainSpinner = &plain->spinner;
        straightforward = plain;
        swayingRow = h / 3 + 100;
    } else {
        auto* list = new SongSelect(new FieldScene, gameSpinner);
        list->selected = 1;
        game = list;
        auto* plain = new StraightforwardScreens::SongList;
        plain->selected = 1;
        plainSpinner = &plain->spinner;
        straightforward = plain;
        swayingRow = SongListLayout::highlightBar(WindowSize, false).center().y();
    }

    window->setScene(game);
    gameSpinner->timer.stop();
    gameSpinner->angle = angle;
    const QImage shown = renderFrame(window);
    window->setScene(straightforward);
    plainSpinner->angle = angle;
    const QImage expected = renderFrame(window);
    delete gameSpinner;
    scene = new PictureScene;
    window->setScene(scene);
    SongLibrary::ofThisRun().setSongs(library);

    const int lineHeight = screen == "song list" ? SongListLayout::rowHeight() / 2 + 1
                                                 : QFontMetrics(StraightforwardScreens::menuFont(), &window->overlay).height();
    for (int y = 0; y < h; ++y) {
        if (swayingRow >= 0 && y > swayingRow - lineHeight && y < swayingRow + lineHeight)
            continue;
        QVERIFY2(memcmp(shown.constScanLine(y), expected.constScanLine(y), w * 4) == 0,
                 qPrintable(QString("row %1").arg(y)));
    }
}

void TestPicture::backdropInOnePass_data()
{
    QTest::addColumn<bool>("overPicture");
    QTest::addColumn<QSize>("windowSize");
    QTest::addColumn<double>("angle");

    QTest::newRow("menus, larger window") << true << QSize(1200, 750) << -37.25;
    QTest::newRow("menus, larger window, another shape") << true << QSize(1100, 800) << -1234.5;
    QTest::newRow("menus, smaller window") << true << QSize(800, 500) << 0.0;
    QTest::newRow("field, larger window") << false << QSize(1200, 750) << -37.25;
    QTest::newRow("field, smaller window") << false << QSize(800, 500) << -1234.5;
}

// On a window that scales the picture, the rays lay the background picture
// themselves, tinted as blending them over it would tint it, or are drawn
// in the colours blending them over the field's colour gives: the same
// picture, but for the slivers where two rays overlap along their edges.
void TestPicture::backdropInOnePass()
{
    QFETCH(bool, overPicture);
    QFETCH(QSize, windowSize);
    QFETCH(double, angle);
    auto* backdrop = new BackdropScene;
    backdrop->overPicture = overPicture;
    backdrop->spinner.angle = angle;
    window->setScene(backdrop);
    window->setFixedSize(windowSize);
    QCoreApplication::processEvents();
    const QImage onePass = renderFrame(window);
    backdrop->blended = true;
    const QImage blended = renderFrame(window);
    window->setFixedSize(WindowSize);
    QCoreApplication::processEvents();
    scene = new PictureScene;
    window->setScene(scene);

    QCOMPARE(onePass.size(), windowSize);
    int differing = 0;
    for (int y = 0; y < onePass.height(); ++y) {
        for (int x = 0; x < onePass.width(); ++x) {
            const QRgb a = onePass.pixel(x, y);
            const QRgb b = blended.pixel(x, y);
            if (qAbs(qRed(a) - qRed(b)) > MostChannelRounding || qAbs(qGreen(a) - qGreen(b)) > MostChannelRounding
                || qAbs(qBlue(a) - qBlue(b)) > MostChannelRounding)
                ++differing;
        }
    }
    const double share = double(differing) / (onePass.width() * onePass.height());
    QVERIFY2(share <= MostRayOverlapShare, qPrintable(QString("%1 of the pixels differ").arg(share)));
}

void TestPicture::overlayAsSentWhole_data()
{
    QTest::addColumn<QList<OverlayItem>>("items");

    const QColor veil(0, 0, 0, 200);
    const QColor opaque(20, 200, 90);
    QTest::newRow("nothing painted") << QList<OverlayItem>{};
    QTest::newRow("status texts and a flash")
        << QList<OverlayItem>{ { QPoint(10, 47), "57 hit", 30, {}, {} },
                               { QPoint(10, 104), "6x", 30, {}, {} },
                               { QPoint(790, 47), "1234567", 30, {}, {} },
                               { QPoint(380, 100), "MISSED", 60, {}, {} } };
    QTest::newRow("text cut off at every edge")
        << QList<OverlayItem>{ { QPoint(-30, 20), "Left", 40, {}, {} },
                               { QPoint(960, 300), "Right", 40, {}, {} },
                               { QPoint(400, 10), "Top", 40, {}, {} },
                               { QPoint(450, 655), "Bottom", 40, {}, {} } };
    QTest::newRow("single pixels in the corners")
        << QList<OverlayItem>{ { {}, {}, 0, QRect(0, 0, 1, 1), opaque },
                               { {}, {}, 0, QRect(1023, 0, 1, 1), opaque },
                               { {}, {}, 0, QRect(0, 639, 1, 1), opaque },
                               { {}, {}, 0, QRect(1023, 639, 1, 1), opaque } };
    QTest::newRow("veil over the whole window")
        << QList<OverlayItem>{ { {}, {}, 0, QRect(0, 0, 1024, 640), veil },
                               { QPoint(413, 110), "Paused", 60, {}, {} } };
}

void TestPicture::overlayAsSentWhole()
{
    QFETCH(QList<OverlayItem>, items);
    // Notes and instruments underneath, so that the blend has something
    // to show.
    song = songOf(heldPairs(20), 4);
    scene->position = 2.5;
    scene->overlayItems = items;
    scene->straightforwardField = false;

    scene->straightforwardOverlay = false;
    const QImage sentInParts = renderFrame(window);
    QImage transparent(WindowSize, QImage::Format_ARGB32);
    transparent.fill(0);
    QCOMPARE(window->overlay, transparent);

    scene->straightforwardOverlay = true;
    const QImage sentWhole = renderFrame(window);
    QCOMPARE(compare(sentInParts, sentWhole).pixels, 0);
}

void TestPicture::overlayTilesSent_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QList<QPoint>>("painted");
    QTest::addColumn<QVector<QRect>>("runs");

    // The overlay is looked at in tiles of 32 by 32 pixels.
    QTest::newRow("nothing painted") << QSize(70, 40) << QList<QPoint>{} << QVector<QRect>{};
    QTest::newRow("last pixel, in a tile cut short both ways")
        << QSize(70, 40) << QList<QPoint>{ { 69, 39 } } << QVector<QRect>{ QRect(64, 32, 6, 8) };
    QTest::newRow("neighbours joined, a gap kept")
        << QSize(100, 20) << QList<QPoint>{ { 0, 0 }, { 40, 5 }, { 99, 19 } }
        << QVector<QRect>{ QRect(0, 0, 64, 20), QRect(96, 0, 4, 20) };
    QTest::newRow("either side of a tile corner")
        << QSize(64, 64) << QList<QPoint>{ { 31, 31 }, { 32, 32 } }
        << QVector<QRect>{ QRect(0, 0, 32, 32), QRect(32, 32, 32, 32) };
}

void TestPicture::overlayTilesSent()
{
    QFETCH(QSize, size);
    QFETCH(QList<QPoint>, painted);
    QFETCH(QVector<QRect>, runs);
    QImage overlay(size, QImage::Format_ARGB32);
    overlay.fill(0);
    // A pixel all but transparent counts as painted.
    for (const QPoint& point : painted)
        overlay.setPixel(point, qRgba(0, 0, 0, 1));
    QCOMPARE(OverlayUpload::paintedRuns(overlay), runs);
}

void TestPicture::sameStateLeftBehind()
{
    song = songOf(heldPairs(20), 4);
    scene->position = 2.5;
    scene->activeNote = 2;
    scene->overlayItems = { { QPoint(300, 300), "Beat 2", 30, {}, {} } };
    scene->withSpinner = true;
    // Both frames start from the same state, one the game never sets itself.
    const auto drawFromOddState = [&](bool straightforward) {
        window->makeCurrent();
        glScissor(1, 2, 300, 400);
        draw(straightforward);
        return stateLeftBehind();
    };
    const QVector<GLdouble> game = drawFromOddState(false);
    QCOMPARE(game, drawFromOddState(true));
}

QTEST_MAIN(TestPicture)
#include "tst_picture.moc"
