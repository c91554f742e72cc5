// How finely a large window's picture is drawn, from the time its frames
// take: on a machine that draws fast, at the window's own resolution; on
// one that does not, as finely as keeps the frames in their budget, and
// never coarser than the picture's own size. A frame's time here comes
// from a model machine: a part that does not grow with the pixels, and a
// part that does.

#include "DrawingScale.h"

#include <QtTest>

namespace {

const double FullHdScale = 1080.0 / 640.0;
// Enough frames for any scale to be tried and settled on: a minute.
const int Frames = 3000;
// The last ten seconds of frames see no change of scale.
const int SettledFrames = 500;

struct Machine
{
    double fixedMs;
    double msPerPictureArea; // at a scale of 1
    double costAt(double scale) const { return fixedMs + msPerPictureArea * scale * scale; }
};

} // namespace

Q_DECLARE_METATYPE(Machine)

class TestDrawingScale : public QObject
{
    Q_OBJECT
private slots:
    void settlesWhereTheFramesKeepUp_data();
    void settlesWhereTheFramesKeepUp();
    void aBusyMomentDoesNotKeepThePictureCoarse();
    void aWindowResizedKeepsTheScaleItsFramesAllowed();
};

void TestDrawingScale::settlesWhereTheFramesKeepUp_data()
{
    QTest::addColumn<Machine>("machine");
    QTest::addColumn<double>("windowScale");
    QTest::addColumn<double>("lowest");
    QTest::addColumn<double>("highest");

    QTest::newRow("a graphics card: the window's own scale") << Machine{ 1.0, 0.5 } << FullHdScale << FullHdScale
                                                            << FullHdScale;
    QTest::newRow("drawn by the processor: as fine as keeps in the budget")
        << Machine{ 3.0, 5.0 } << FullHdScale << 1.25 << 1.375;
    QTest::newRow("slow even at the picture's size: that size") << Machine{ 10.0, 15.0 } << FullHdScale << 1.0 << 1.0;
    QTest::newRow("a window smaller than the picture: its own scale") << Machine{ 10.0, 15.0 } << 0.75 << 0.75
                                                                     << 0.75;
    QTest::newRow("a high-density display that a card draws in time") << Machine{ 2.0, 0.3 } << 2 * FullHdScale
                                                                    << 2 * FullHdScale << 2 * FullHdScale;
}

void TestDrawingScale::settlesWhereTheFramesKeepUp()
{
    QFETCH(Machine, machine);
    QFETCH(double, windowScale);
    QFETCH(double, lowest);
    QFETCH(double, highest);

    DrawingScale scale;
    scale.setWindowScale(windowScale);
    int lastChange = 0;
    for (int frame = 0; frame < Frames; ++frame) {
        if (scale.frameTook(machine.costAt(scale.current())))
            lastChange = frame;
    }
    QVERIFY2(scale.current() >= lowest && scale.current() <= highest, qPrintable(QString::number(scale.current())));
    QVERIFY2(lastChange < Frames - SettledFrames, qPrintable(QString("changed at frame %1").arg(lastChange)));
    if (scale.current() > 1.0)
        QVERIFY(machine.costAt(scale.current()) <= DrawingScale::BudgetMs);
}

void TestDrawingScale::aBusyMomentDoesNotKeepThePictureCoarse()
{
    const Machine machine{ 1.0, 2.0 };
    DrawingScale scale;
    scale.setWindowScale(FullHdScale);
    for (int frame = 0; frame < 200; ++frame)
        scale.frameTook(machine.costAt(scale.current()));
    QCOMPARE(scale.current(), FullHdScale);
    // Two seconds of every frame five times as slow.
    for (int frame = 0; frame < 100; ++frame)
        scale.frameTook(5 * machine.costAt(scale.current()));
    QVERIFY(scale.current() < FullHdScale);
    for (int frame = 0; frame < Frames; ++frame)
        scale.frameTook(machine.costAt(scale.current()));
    QCOMPARE(scale.current(), FullHdScale);
}

void TestDrawingScale::aWindowResizedKeepsTheScaleItsFramesAllowed()
{
    const Machine machine{ 3.0, 5.0 };
    DrawingScale scale;
    scale.setWindowScale(FullHdScale);
    for (int frame = 0; frame < Frames; ++frame)
        scale.frameTook(machine.costAt(scale.current()));
    const double allowed = scale.current();
    QVERIFY(allowed < FullHdScale);
    // Fullscreen on a larger display: no slow frames at its full scale.
    scale.setWindowScale(2 * FullHdScale);
    QCOMPARE(scale.current(), allowed);
    // A window smaller than that is drawn at its own scale.
    scale.setWindowScale(1.125);
    QCOMPARE(scale.current(), qMin(allowed, 1.125));
    scale.fix(FullHdScale);
    QCOMPARE(scale.current(), 1.125);
}

QTEST_GUILESS_MAIN(TestDrawingScale)
#include "tst_drawingscale.moc"
