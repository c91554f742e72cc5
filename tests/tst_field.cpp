// The note field as the player sees it, read back pixel by pixel: lanes and
// notes in their colours, floor stripes that move with the song, and no
// slot drawn that is not in the song.

#include "BGSpinner.h"
#include "FieldScene.h"
#include "GameReplay.h"
#include "Song.h"
#include "TestSupport.h"

#include <QMatrix4x4>
#include <QtTest>

namespace {

const QSize WindowSize(1024, 640);

// A scene that shows nothing but the note field on the game's orange.
class FieldOnly : public FieldScene
{
public:
    void paint(QSize size) override
    {
        glViewport(0, 0, size.width(), size.height());
        glClearColor(0.9f, 0.4f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        paintField(size);
        host->paintOverlay();
    }
};

// Where a point of the field's world lands on the screen.
QPoint project(const QVector3D& point)
{
    QMatrix4x4 camera;
    camera.perspective(45, float(WindowSize.width()) / WindowSize.height(), 0.1f, 100);
    camera.lookAt(QVector3D(0, 5, -5), QVector3D(0, 0, 0), QVector3D(0, 1, 0));
    camera.translate(0, 0, -2);
    const QVector3D ndc = camera.map(point);
    return QPoint(qRound((ndc.x() + 1) / 2 * WindowSize.width()), qRound((1 - ndc.y()) / 2 * WindowSize.height()));
}

enum Hue { Green, Blue, Red, Yellow, Other };

Hue hueAround(const QImage& frame, const QPoint& centre)
{
    double red = 0, green = 0, blue = 0;
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
            const QRgb pixel = frame.pixel(centre + QPoint(dx, dy));
            red += qRed(pixel);
            green += qGreen(pixel);
            blue += qBlue(pixel);
        }
    }
    const double most = qMax(red, qMax(green, blue));
    if (green == most && red < green / 2 && blue < green / 2)
        return Green;
    if (blue == most && red < blue / 2 && green < blue / 2)
        return Blue;
    if (red == most && green < red / 3 && blue < red / 3)
        return Red;
    if (blue < red / 3 && qAbs(red - green) < red / 5)
        return Yellow;
    return Other;
}

// Where a note of lane 2 of 2 stands: its blue, clear of the grass, the
// instruments and everything nearer than `nearestZ` to the line.
QImage blueAbove(const QImage& frame, float nearestZ)
{
    const int bottom = project(QVector3D(0, 0, nearestZ)).y();
    QImage mask(frame.size(), QImage::Format_Mono);
    mask.fill(0);
    for (int y = 0; y < bottom; ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            const QRgb pixel = frame.pixel(x, y);
            if (qBlue(pixel) > 60 && qBlue(pixel) > 2 * qRed(pixel) && qBlue(pixel) > 2 * qGreen(pixel))
                mask.setPixel(x, y, 1);
        }
    }
    return mask;
}

int pixelsSet(const QImage& mask)
{
    int count = 0;
    for (int y = 0; y < mask.height(); ++y) {
        for (int x = 0; x < mask.width(); ++x)
            count += mask.pixelIndex(x, y);
    }
    return count;
}

// The colour-blind palette's lanes: blue, orange, sky blue, vermilion,
// each told by its colour scaled to its largest channel.
int nearestPaletteColour(const QImage& frame, const QPoint& centre)
{
    const QVector<QVector3D> palette{ { 0, 114, 178 }, { 230, 159, 0 }, { 86, 180, 233 }, { 213, 94, 0 } };
    QVector3D sum;
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
            const QRgb pixel = frame.pixel(centre + QPoint(dx, dy));
            sum += QVector3D(qRed(pixel), qGreen(pixel), qBlue(pixel));
        }
    }
    const auto scaled = [](const QVector3D& colour) {
        return colour / qMax(colour.x(), qMax(colour.y(), colour.z()));
    };
    int nearest = 0;
    for (int i = 1; i < palette.size(); ++i) {
        if ((scaled(palette.at(i)) - scaled(sum)).length() < (scaled(palette.at(nearest)) - scaled(sum)).length())
            nearest = i;
    }
    return (scaled(palette.at(nearest)) - scaled(sum)).length() < 0.2 ? nearest + 1 : 0;
}

} // namespace

Q_DECLARE_METATYPE(Hue)

class TestField : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void instrumentsInLaneColours_data();
    void instrumentsInLaneColours();
    void notesInTheirLaneAndColour_data();
    void notesInTheirLaneAndColour();
    void floorStripesAlternateWithTheSong();
    void nothingBeforeSlotZeroOrPastTheEnd_data();
    void nothingBeforeSlotZeroOrPastTheEnd();
    void twiceTheSpeedSpreadsTheSlots();
    void twiceTheSpeedJudgesTheSame();
    void constantSpeedShowsEveryTempoAlike();
    void colourBlindPaletteColoursTheLanes();
    void fewerFlashesCalmTheInstrumentAndTheRays();

private:
    QImage draw(const Song& song, double position, int activeNote = 0);
    Honkarama* window = nullptr;
    FieldOnly* field = nullptr;
};

void TestField::initTestCase()
{
    window = openGameWindow();
    QVERIFY(window);
    field = new FieldOnly;
    window->setScene(field);
}

void TestField::cleanupTestCase()
{
    delete window;
}

QImage TestField::draw(const Song& song, double position, int activeNote)
{
    Song copy = song;
    field->setSong(&copy);
    field->position = position;
    field->activeNote = activeNote;
    return renderFrame(window);
}

void TestField::instrumentsInLaneColours_data()
{
    QTest::addColumn<int>("difficulty");
    QTest::addColumn<QList<Hue>>("hues");
    QTest::newRow("EASY") << 1 << QList<Hue>{ Green };
    QTest::newRow("MEDIUM") << 2 << QList<Hue>{ Green, Blue };
    QTest::newRow("HARD") << 3 << QList<Hue>{ Green, Blue, Red };
    QTest::newRow("INSANE") << 4 << QList<Hue>{ Green, Blue, Red, Yellow };
}

void TestField::instrumentsInLaneColours()
{
    QFETCH(int, difficulty);
    QFETCH(QList<Hue>, hues);
    const QImage frame = draw(songOf({ 0 }, difficulty), 0.0);
    for (int lane = 1; lane <= difficulty; ++lane) {
        // Lane 1 on the left; the tube of each horn just in front of the line.
        const QPoint tube = project(QVector3D(FieldScene::laneCentre(lane, difficulty), 0.5f, -0.8f));
        QCOMPARE(hueAround(frame, tube), hues.at(lane - 1));
    }
    const QPoint left = project(QVector3D(FieldScene::laneCentre(1, difficulty), 0.5f, -0.8f));
    const QPoint right = project(QVector3D(FieldScene::laneCentre(difficulty, difficulty), 0.5f, -0.8f));
    QVERIFY(left.x() <= right.x());
}

void TestField::notesInTheirLaneAndColour_data()
{
    QTest::addColumn<int>("difficulty");
    QTest::addColumn<int>("note");
    QTest::addColumn<double>("position");
    QTest::addColumn<Hue>("hue");
    QTest::newRow("green in lane 1 of 1") << 1 << 1 << 0.0 << Green;
    QTest::newRow("blue in lane 2 of 2") << 2 << 2 << 0.5 << Blue;
    QTest::newRow("red in lane 3 of 4") << 4 << 3 << 0.25 << Red;
    QTest::newRow("yellow in lane 4 of 4") << 4 << 4 << 0.0 << Yellow;
    QTest::newRow("note above the difficulty is not drawn") << 2 << 3 << 0.0 << Other;
}

void TestField::notesInTheirLaneAndColour()
{
    QFETCH(int, difficulty);
    QFETCH(int, note);
    QFETCH(double, position);
    QVector<int> notes(12, 0);
    notes[4] = note;
    const QImage frame = draw(songOf(notes, difficulty), position);
    const float lane = FieldScene::laneCentre(qMin(note, 4), qMax(difficulty, note));
    const QPoint head = project(QVector3D(lane, 0.5f, float(4 - position)));
    QTEST(hueAround(frame, head), "hue");
}

void TestField::floorStripesAlternateWithTheSong()
{
    const Song song = songOf({ 0 }, 1);
    const QImage even = draw(song, 0.0);
    const QImage odd = draw(song, 1.0);
    const QImage nextEven = draw(song, 2.0);
    const QImage negativeEven = draw(song, -4.0);
    QCOMPARE(nextEven, even);
    QCOMPARE(negativeEven, even);

    // Slots with an odd index lie on white tiles and the others on grey
    // ones, so the tile under a point turns from white to grey and back as
    // the song moves on by one slot.
    for (int slot : { 1, 2, 3, 4 }) {
        const QPoint floor = project(QVector3D(1.5f, 0, slot));
        const double ratio = double(qGreen(odd.pixel(floor))) / qGreen(even.pixel(floor));
        const double expected = slot % 2 ? 0.8 : 1.25;
        QVERIFY2(qAbs(ratio - expected) < 0.05, qPrintable(QString("slot %1: %2").arg(slot).arg(ratio)));
    }
}

void TestField::nothingBeforeSlotZeroOrPastTheEnd_data()
{
    QTest::addColumn<QVector<int>>("notes");
    QTest::addColumn<double>("position");
    QTest::addColumn<QVector<int>>("sameNotes");
    QTest::addColumn<double>("samePosition");

    const QVector<int> held{ 1, 1, 1, 2, 2, 0, 3 };
    const QVector<int> rests{ 0, 0, 0, 0 };
    QTest::newRow("lead-in: slots before 0 are not drawn") << held << -4.0 << rests + held << 0.0;
    QTest::newRow("lead-in at a fraction") << held << -3.75 << rests + held << 0.25;
    QTest::newRow("the end: nothing past the last slot") << held << 1.5 << held + rests + rests + rests << 1.5;
    QTest::newRow("the last slot alone") << held << 6.5 << held + rests + rests + rests << 6.5;
    QTest::newRow("at the end of the song") << held << 7.0 << QVector<int>{ 0 } << 7.0;
    QTest::newRow("far past the end") << held << 1e9 << QVector<int>{ 0 } << 0.0;
    QTest::newRow("long before the start") << held << -1e9 << QVector<int>{ 0 } << 0.0;
}

void TestField::nothingBeforeSlotZeroOrPastTheEnd()
{
    QFETCH(QVector<int>, notes);
    QFETCH(double, position);
    QFETCH(QVector<int>, sameNotes);
    QFETCH(double, samePosition);
    const QImage frame = draw(songOf(notes, 3), position);
    const QImage same = draw(songOf(sameNotes, 3), samePosition);
    QCOMPARE(frame, same);
}

// At 2x, slot k stands where slot 2k stands at 1x, and the field shows
// half as many slots; the notes and their shadows keep their size.
void TestField::twiceTheSpeedSpreadsTheSlots()
{
    QVector<int> far(12, 0);
    far[6] = 2;
    QVector<int> near(12, 0);
    near[3] = 2;
    const QImage atOne = blueAbove(draw(songOf(far, 2), 0.0), 1.5f);
    field->settings.setScrollSpeedTenths(20);
    const QImage atTwo = blueAbove(draw(songOf(near, 2), 0.0), 1.5f);
    QVERIFY(pixelsSet(atOne) > 100);
    QCOMPARE(atTwo, atOne);
    QCOMPARE(FieldScene::slotsDrawn(2.0), 6);
    QCOMPARE(FieldScene::slotsDrawn(1.0), FieldScene::VisibleSlots);
    QCOMPARE(FieldScene::slotsDrawn(0.5), 21);
    field->settings = Settings();
}

// The speed is the picture's alone: a play at 2x is judged as at 1x.
void TestField::twiceTheSpeedJudgesTheSame()
{
    Song song = songOf(restsWith(24, { { 10, 1 }, { 11, 1 }, { 14, 2 }, { 18, 1 } }), 2);
    const QString script = "@9.8 +1 @11.5 -1 @13.9 +2 -2 @18.3 +1 -1 @23";
    Settings fast;
    fast.setScrollSpeedTenths(20);
    QList<int> judged[2];
    const Settings settings[] = { Settings(), fast };
    // Hidden, the window draws none of the replays' ticks.
    window->hide();
    for (int run = 0; run < 2; ++run) {
        Replay replay(window, &song, settings[run]);
        replay.play(script);
        const PlayJudge& judge = replay.game->judge();
        judged[run] = { judge.score, judge.combo, judge.tally.notesStruck(), judge.tally.failedBeats(),
                        int(judge.tally.meanMs()) };
    }
    field = new FieldOnly;
    static Song blank = songOf({ 0 }, 1);
    field->setSong(&blank);
    window->setScene(field);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(judged[1], judged[0]);
    QCOMPARE(judged[0].at(2), 3);
}

// At a constant speed a note comes the same way at every tempo: 1.2 s
// before its beat it stands as far from the line in a song of 100 BPM as
// in one of 200, where it is 2 and 4 slots away.
void TestField::constantSpeedShowsEveryTempoAlike()
{
    field->settings.setConstantSpeed(true);
    QVector<int> notes(12, 0);
    notes[8] = 2;
    Song slow = songOf(notes, 2);
    slow.bpm = 100;
    Song fast = songOf(notes, 2);
    fast.bpm = 200;
    const QImage atSlow = blueAbove(draw(slow, 8 - 1200.0 / 600.0), 1.5f);
    const QImage atFast = blueAbove(draw(fast, 8 - 1200.0 / 300.0), 1.5f);
    QVERIFY(pixelsSet(atSlow) > 100);
    QCOMPARE(atFast, atSlow);
    // 1.2 s of the 1.5 the player set: four fifths of the way in.
    const QImage expected = blueAbove(draw(songOf(QVector<int>{ 2 }, 2), -FieldScene::depthInView() * 0.8 / FieldScene::slotSpacing(field->settings, 120)), 1.5f);
    QCOMPARE(expected, atSlow);
    field->settings = Settings();
}

void TestField::colourBlindPaletteColoursTheLanes()
{
    field->settings.setColourBlindPalette(true);
    const QImage frame = draw(songOf({ 0, 1, 2, 3, 4, 0 }, 4), -3.0);
    for (int lane = 1; lane <= 4; ++lane) {
        const QPoint tube = project(QVector3D(FieldScene::laneCentre(lane, 4), 0.5f, -0.8f));
        QCOMPARE(nearestPaletteColour(frame, tube), lane);
        const QPoint head = project(QVector3D(FieldScene::laneCentre(lane, 4), 0.5f, float(lane + 3)));
        QCOMPARE(nearestPaletteColour(frame, head), lane);
    }
    field->settings = Settings();
}

// With fewer flashes the sounding instrument stands still, larger, and the
// rays behind the menus and the field no longer turn.
void TestField::fewerFlashesCalmTheInstrumentAndTheRays()
{
    field->settings.setFewerFlashes(true);
    const Song song = songOf({ 0 }, 2);
    const QImage sounding = draw(song, 0.0, 1);
    for (int frame = 0; frame < 5; ++frame)
        QCOMPARE(draw(song, 0.0, 1), sounding);
    QVERIFY(draw(song, 0.0, 0) != sounding);
    field->settings = Settings();

    Settings calm;
    calm.setFewerFlashes(true);
    Settings::setForThisRun(calm);
    BGSpinner spinner;
    QMetaObject::invokeMethod(&spinner, "timeout");
    QCOMPARE(spinner.angle, 0.0);
    Settings::setForThisRun(Settings());
    QMetaObject::invokeMethod(&spinner, "timeout");
    QVERIFY(spinner.angle < 0.0);
}

QTEST_MAIN(TestField)
#include "tst_field.moc"
