// The texts over the picture: a frame that writes what the last one wrote
// lays the same texts again without painting them, and shows exactly what
// painting them would; a frame that writes anything else, or a window of
// another size, paints them anew.

#include "OverlayRecording.h"
#include "SceneBase.h"
#include "TestSupport.h"

#include <QPainter>
#include <QtTest>
#include <functional>

namespace {

using Painting = std::function<void(QPainter&)>;

// Lets the window settle at a new size before a frame is read.
const int WindowSettleMs = 200;

const QColor BarColour(245, 155, 0, 180);
const QColor ClearColour(51, 77, 102);

// A frame of a plain colour with a bar and a line of text over it, written
// either through the window's comparison of frames or, as the reference,
// painted onto the overlay by hand every time.
class TextScene : public SceneBase
{
public:
    QString text = QStringLiteral("Score 1234");
    bool byHand = false;
    int paintings = 0;

    void paint(QSize size) override
    {
        glClearColor(ClearColour.redF(), ClearColour.greenF(), ClearColour.blueF(), 1);
        Honkarama::clearWindow();
        const Painting texts = [&](QPainter& painter) {
            ++paintings;
            painter.setRenderHint(QPainter::Antialiasing);
            painter.fillRect(QRect(0, 0, size.width(), 80), BarColour);
            painter.setFont(QFont("Sans", 40, QFont::Bold));
            host->drawText(painter, QPoint(100, 320), text);
        };
        if (!byHand) {
            host->paintOverlay(texts);
            return;
        }
        QPainter painter(&host->overlay);
        texts(painter);
        painter.end();
        host->paintOverlay();
    }
};

QByteArray recordingOf(const QImage& overlay, const Painting& painting)
{
    OverlayRecording recording(overlay);
    QPainter painter(&recording);
    painting(painter);
    painter.end();
    return recording.operations();
}

QImage overlayOf(QSize size, qreal pixelRatio)
{
    QImage overlay(size, QImage::Format_ARGB32);
    overlay.setDevicePixelRatio(pixelRatio);
    return overlay;
}

Painting text(const QString& words, QPoint at = QPoint(10, 50), QColor colour = Qt::red, int pointSize = 40)
{
    return [=](QPainter& painter) {
        painter.setFont(QFont("Sans", pointSize, QFont::Bold));
        painter.setPen(colour);
        painter.drawText(at, words);
    };
}

Painting bar(QColor colour)
{
    return [=](QPainter& painter) { painter.fillRect(QRect(0, 0, 1024, 80), colour); };
}

Painting both(const Painting& first, const Painting& second)
{
    return [=](QPainter& painter) {
        first(painter);
        second(painter);
    };
}

QImage filled(QRgb colour)
{
    QImage picture(16, 16, QImage::Format_ARGB32_Premultiplied);
    picture.fill(colour);
    return picture;
}

} // namespace

Q_DECLARE_METATYPE(Painting)

class TestOverlay : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void recordingsTellFramesApart_data();
    void recordingsTellFramesApart();
    void recordingMeasuresAsTheOverlay_data();
    void recordingMeasuresAsTheOverlay();
    void unchangedTextsAreLaidAgain_data();
    void unchangedTextsAreLaidAgain();
    void anotherWindowSizePaintsAnew();

private:
    QImage frame();
    QImage frameAt(QSize size);

    Honkarama* window = nullptr;
    TextScene* scene = nullptr;
};

void TestOverlay::initTestCase()
{
    window = openGameWindow();
    QVERIFY(window);
    scene = new TextScene;
    window->setScene(scene);
}

void TestOverlay::cleanupTestCase()
{
    delete window;
}

QImage TestOverlay::frame()
{
    return renderFrame(window);
}

QImage TestOverlay::frameAt(QSize size)
{
    window->setFixedSize(size);
    QTest::qWait(WindowSettleMs);
    return frame();
}

void TestOverlay::recordingsTellFramesApart_data()
{
    QTest::addColumn<Painting>("first");
    QTest::addColumn<Painting>("second");
    QTest::addColumn<QSize>("secondOverlay");
    QTest::addColumn<qreal>("secondPixelRatio");
    QTest::addColumn<bool>("alike");

    const QSize picture(1024, 640);
    const QImage picked = filled(qRgb(200, 0, 0));
    const Painting score = text("Score 10");
    QTest::newRow("the same text") << score << text("Score 10") << picture << 1.0 << true;
    QTest::newRow("another text") << score << text("Score 11") << picture << 1.0 << false;
    QTest::newRow("a unit further") << score << text("Score 10", QPoint(11, 50)) << picture << 1.0 << false;
    QTest::newRow("another colour") << score << text("Score 10", QPoint(10, 50), QColor(200, 0, 0)) << picture
                                    << 1.0 << false;
    QTest::newRow("another size") << score << text("Score 10", QPoint(10, 50), Qt::red, 41) << picture << 1.0
                                  << false;
    QTest::newRow("a bar less opaque") << bar(QColor(245, 155, 0, 180)) << bar(QColor(245, 155, 0, 179)) << picture
                                       << 1.0 << false;
    QTest::newRow("bar and text swapped") << both(bar(Qt::black), score) << both(score, bar(Qt::black)) << picture
                                          << 1.0 << false;
    QTest::newRow("moved half a unit") << score
                                       << Painting([=](QPainter& painter) {
                                              painter.translate(0.5, 0);
                                              score(painter);
                                          })
                                       << picture << 1.0 << false;
    QTest::newRow("faded") << score
                           << Painting([=](QPainter& painter) {
                                  painter.setOpacity(0.5);
                                  score(painter);
                              })
                           << picture << 1.0 << false;
    QTest::newRow("the same picture") << Painting([=](QPainter& painter) { painter.drawImage(0, 0, picked); })
                                      << Painting([=](QPainter& painter) { painter.drawImage(0, 0, picked); })
                                      << picture << 1.0 << true;
    // Alike in size and place: only a pixel differs.
    QImage touched = picked;
    touched.setPixel(0, 0, qRgb(0, 200, 0));
    QTest::newRow("a pixel of the picture changed")
        << Painting([=](QPainter& painter) { painter.drawImage(0, 0, picked); })
        << Painting([=](QPainter& painter) { painter.drawImage(0, 0, touched); }) << picture << 1.0 << false;
    QTest::newRow("a larger overlay") << score << score << QSize(1728, 1080) << 1.6875 << false;
    QTest::newRow("another pixel ratio") << score << score << picture << 2.0 << false;
}

void TestOverlay::recordingsTellFramesApart()
{
    QFETCH(Painting, first);
    QFETCH(Painting, second);
    QFETCH(QSize, secondOverlay);
    QFETCH(qreal, secondPixelRatio);
    QFETCH(bool, alike);

    const QByteArray one = recordingOf(overlayOf(QSize(1024, 640), 1.0), first);
    const QByteArray other = recordingOf(overlayOf(secondOverlay, secondPixelRatio), second);
    QCOMPARE(one == other, alike);
}

// What a scene measures on the recording, and how a painter on it scales,
// is what it would measure and get on the overlay: otherwise two frames
// could record alike and paint apart.
void TestOverlay::recordingMeasuresAsTheOverlay_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<qreal>("pixelRatio");
    QTest::newRow("1024 x 640") << QSize(1024, 640) << 1.0;
    QTest::newRow("fullscreen 1920 x 1080") << QSize(1728, 1080) << 1.6875;
    QTest::newRow("pixel ratio 2") << QSize(2048, 1280) << 2.0;
}

void TestOverlay::recordingMeasuresAsTheOverlay()
{
    QFETCH(QSize, size);
    QFETCH(qreal, pixelRatio);

    const QImage overlay = overlayOf(size, pixelRatio);
    OverlayRecording recording(overlay);
    QCOMPARE(recording.width(), overlay.width());
    QCOMPARE(recording.height(), overlay.height());
    QCOMPARE(recording.devicePixelRatioF(), overlay.devicePixelRatioF());
    QCOMPARE(recording.logicalDpiY(), overlay.logicalDpiY());

    const QFont font("Sans", 30, QFont::Bold);
    const QString line = QStringLiteral("Longest streak  59 of 59, \u00b119 ms");
    QCOMPARE(QFontMetricsF(font, &recording).horizontalAdvance(line),
             QFontMetricsF(font, const_cast<QImage*>(&overlay)).horizontalAdvance(line));

    QImage painted = overlay;
    QPainter onOverlay(&painted);
    QPainter onRecording(&recording);
    QCOMPARE(onRecording.deviceTransform(), onOverlay.deviceTransform());
}

void TestOverlay::unchangedTextsAreLaidAgain_data()
{
    QTest::addColumn<QSize>("size");
    // Texts written straight onto the overlay.
    QTest::newRow("1024 x 640") << QSize(1024, 640);
    // Texts laid from pictures of their own, onto tiles of the overlay.
    QTest::newRow("1536 x 960") << QSize(1536, 960);
    // An overlay shrunk to the window, laid whole.
    QTest::newRow("800 x 500") << QSize(800, 500);
}

void TestOverlay::unchangedTextsAreLaidAgain()
{
    QFETCH(QSize, size);
    scene->text = QStringLiteral("Score 1234");
    scene->byHand = true;
    const QImage painted = frameAt(size);

    // After a frame painted by hand the window knows nothing to lay again.
    scene->byHand = false;
    scene->paintings = 0;
    QCOMPARE(frame(), painted);
    QCOMPARE(scene->paintings, 2);
    // Written down to compare, and laid as it was.
    QCOMPARE(frame(), painted);
    QCOMPARE(scene->paintings, 3);

    scene->text = QStringLiteral("Score 1235");
    const QImage changed = frame();
    QCOMPARE(scene->paintings, 5);
    QVERIFY(changed != painted);
    QCOMPARE(frame(), changed);
    QCOMPARE(scene->paintings, 6);

    scene->byHand = true;
    QCOMPARE(frame(), changed);
}

void TestOverlay::anotherWindowSizePaintsAnew()
{
    scene->byHand = false;
    scene->text = QStringLiteral("Same text");
    frameAt(QSize(1024, 640));
    frame();
    // The window repaints as it takes its new size, the texts as they were.
    const QImage larger = frameAt(QSize(1280, 800));
    QCOMPARE(frame(), larger);

    scene->byHand = true;
    QCOMPARE(frame(), larger);
}

QTEST_MAIN(TestOverlay)
#include "tst_overlay.moc"
