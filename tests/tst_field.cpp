// The note field as the player sees it, read back pixel by pixel: lanes and
// notes in their colours, floor stripes that move with the song, and no
// slot drawn that is not in the song.

#include "FieldScene.h"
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

QTEST_MAIN(TestField)
#include "tst_field.moc"
