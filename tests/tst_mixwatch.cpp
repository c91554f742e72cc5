// The mixer watched on its own thread, with SDL's dummy driver and with its
// disk driver: the frames of every buffer, and a clip heard from the first
// buffer mixed after it is played and in none before.

#include "MixWatch.h"
#include "SDLSupport.h"
#include "TestSupport.h"

#include <QTemporaryDir>
#include <QtTest>
#include <SDL.h>
#include <SDL_mixer.h>

namespace {

const char* const Sample = "data/vuvuzela1.wav";

// Opens the mixer on `driver`, closing it again when done, so that every
// row of a test can open it its own way.
class OpenMixer
{
public:
    OpenMixer(const QByteArray& driver, int bufferFrames, const QString& diskFile)
    {
        qputenv("SDL_AUDIODRIVER", driver);
        qputenv("SDL_DISKAUDIOFILE", diskFile.toLocal8Bit());
        opened = initializeSDLAudio(bufferFrames);
    }
    ~OpenMixer()
    {
        if (opened)
            Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    OpenMixer(const OpenMixer&) = delete;
    OpenMixer& operator=(const OpenMixer&) = delete;

    bool opened = false;
};

} // namespace

class TestMixWatch : public QObject
{
    Q_OBJECT
private slots:
    void aClipSoundsFromTheFirstMixAfterItIsPlayed_data();
    void aClipSoundsFromTheFirstMixAfterItIsPlayed();
    void unreadMixesKeepTheNewest();

private:
    QTemporaryDir dir;
};

void TestMixWatch::aClipSoundsFromTheFirstMixAfterItIsPlayed_data()
{
    QTest::addColumn<QByteArray>("driver");
    QTest::addColumn<int>("bufferFrames");
    QTest::addColumn<int>("mixedFrames");
    QTest::addColumn<QStringList>("console");
    const int defaultFrames = Settings::DefaultAudioBufferFrames;
    QTest::newRow("dummy, the default buffer") << QByteArray("dummy") << defaultFrames << defaultFrames << QStringList();
    QTest::newRow("dummy, the smallest buffer") << QByteArray("dummy") << int(Settings::MinAudioBufferFrames)
                                                << int(Settings::MinAudioBufferFrames) << QStringList();
    QTest::newRow("dummy, 1024 frames") << QByteArray("dummy") << 1024 << 1024 << QStringList();
    // Sizes are taken up to a power of two, as most devices mix them.
    QTest::newRow("dummy, a buffer of no power of two")
        << QByteArray("dummy") << 300 << 512
        << QStringList{ "Sound is mixed 512 frames at a time, not the 300 asked for" };
    QTest::newRow("disk, the default buffer") << QByteArray("disk") << defaultFrames << defaultFrames << QStringList();
    QTest::newRow("disk, 1024 frames") << QByteArray("disk") << 1024 << 1024 << QStringList();
}

void TestMixWatch::aClipSoundsFromTheFirstMixAfterItIsPlayed()
{
    QFETCH(QByteArray, driver);
    QFETCH(int, bufferFrames);
    QFETCH(int, mixedFrames);
    ConsoleRecorder console;
    OpenMixer mixer(driver, bufferFrames, dir.filePath("mixed.raw"));
    QVERIFY(mixer.opened);
    // Start-up tells of a size other than the one asked for, and only then.
    QTEST(console.lines(), "console");

    MixWatch& watch = MixWatch::ofTheMixer();
    SDLAudioObject clip(nullptr);
    QVERIFY(clip.load(Sample));
    QTest::qWait(100);
    const QVector<MixWatch::Mix> before = watch.takeMixes();
    QVERIFY(!before.isEmpty());
    const double playing = MixWatch::nowMs();
    clip.play();
    const double played = MixWatch::nowMs();
    const int channel = clip.channel;
    QVERIFY(channel >= 0);
    QTest::qWait(200);
    const QVector<MixWatch::Mix> after = watch.takeMixes();
    clip.stop();

    QVector<MixWatch::Mix> mixes = before + after;
    for (int i = 0; i < mixes.size(); ++i) {
        const MixWatch::Mix& mix = mixes.at(i);
        QCOMPARE(mix.frames, mixedFrames);
        QVERIFY(mix.endedMs >= mix.startedMs && mix.cpuMs >= 0);
        QVERIFY(i == 0 || mix.startedMs > mixes.at(i - 1).startedMs);
        if (mix.startedMs < playing)
            QVERIFY2(mix.channels == 0, "a channel sounds before anything is played");
    }
    int firstAfterThePlay = before.size();
    while (firstAfterThePlay < mixes.size() && mixes.at(firstAfterThePlay).startedMs < played)
        ++firstAfterThePlay;
    QVERIFY2(firstAfterThePlay < mixes.size(), "no mix after the clip was played");
    // From the first mix after the call on, every one holds the clip, which
    // loops until it is stopped; and only the clip.
    for (int i = firstAfterThePlay; i < mixes.size(); ++i)
        QCOMPARE(mixes.at(i).channels, quint64(1) << channel);
}

// Nobody reads the watch for more mixes than it keeps: the oldest go, and
// what is taken is the newest, and the next reading goes on from there.
void TestMixWatch::unreadMixesKeepTheNewest()
{
    OpenMixer mixer("dummy", Settings::MinAudioBufferFrames, QString());
    QVERIFY(mixer.opened);
    MixWatch& watch = MixWatch::ofTheMixer();
    // The smallest buffer lasts 2.9 ms, and the dummy driver sleeps 2 ms
    // for it: the ring is more than full.
    QTest::qWait(MixWatch::KeptMixes * 3 + 1000);
    const QVector<MixWatch::Mix> first = watch.takeMixes();
    QCOMPARE(first.size(), int(MixWatch::KeptMixes));
    QVERIFY(watch.lostMixes() > 0);
    QTest::qWait(50);
    const QVector<MixWatch::Mix> taken = first + watch.takeMixes();
    QVERIFY(taken.size() > first.size());
    // Every mix since the mixer opened was either taken, in order, or
    // counted as lost (the count may also hold one dropped after the last
    // one taken, while it was being read).
    for (int i = 1; i < taken.size(); ++i)
        QVERIFY(taken.at(i).number > taken.at(i - 1).number);
    QVERIFY(quint64(taken.size()) + watch.lostMixes() >= taken.last().number + 1);
}

QTEST_GUILESS_MAIN(TestMixWatch)
#include "tst_mixwatch.moc"
