// Sound through the real mixer, written to a file by SDL's disk audio
// driver: each clip and each vuvuzela note is heard from the beginning of
// its own sample, stops at once, and fades away when asked to.

#include "SDLSupport.h"
#include "Settings.h"
#include "TestSupport.h"
#include "Vuvuzela.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QVector>
#include <QtTest>
#include <SDL_mixer.h>
#include <cmath>

namespace {

const int BytesPerFrame = 4; // 16-bit stereo
const int FramesPerMs = 44;
const int BufferFrames = Settings::DefaultAudioBufferFrames;
// The disk driver sleeps this long after writing each buffer: the buffer's
// length in whole milliseconds, a little faster than real time.
const int DiskDelayMs = BufferFrames / FramesPerMs;
// stdio's buffer in front of the output file, one block of 4 KB.
const int StdioBufferFrames = 4096 / BytesPerFrame;
// About 60 ms of the disk driver's writing.
const int LateWakeFrames = 3072;
// How far behind a call its effect can show in the written output: stdio's
// buffer, the mixer's buffer and the one being written, and what is written
// while a busy machine keeps the test from making the call right after it
// read the output's length. With the small buffer most of this is the
// test's own slack.
const int EffectLagFrames = StdioBufferFrames + 2 * BufferFrames + LateWakeFrames;
const int ComparedFrames = 2048;

typedef QVector<qint16> Pcm; // interleaved left, right

} // namespace

class TestAudio : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void clipLoopsItsSampleUntilStopped();
    void playingTwiceDoesNotRestart();
    void silentClipsAndFailedLoadsAreHarmless();
    void vuvuzelaPlaysOneNoteAtATime();
    void delayedStopLeavesAFadingTail();
    void vuvuzelaIgnoresNotesItDoesNotHave();
    void hornAtHalfVolumeHasHalfThePeak();
    void clipsPlayOnAfterTheOutputReopens();

private:
    qint64 writtenFrames() const { return QFileInfo(outputPath).size() / BytesPerFrame; }
    Pcm output() const;
    static Pcm samplePcm(const SDLAudioObject* clip);
    static qint64 findStart(const Pcm& out, const Pcm& sample, qint64 fromFrame, qint64 toFrame);
    static double rms(const Pcm& out, qint64 fromFrame, qint64 toFrame);
    static int peak(const Pcm& out, qint64 fromFrame, qint64 toFrame);
    // The loudest value of note 1 held for a while at the horn's volume
    // of `percent`.
    int peakOfNoteAt(int percent);

    QTemporaryDir dir;
    QString outputPath;
};

void TestAudio::initTestCase()
{
    outputPath = dir.filePath("mixed.raw");
    qputenv("SDL_AUDIODRIVER", "disk");
    qputenv("SDL_DISKAUDIOFILE", outputPath.toLocal8Bit());
    qputenv("SDL_DISKAUDIODELAY", QByteArray::number(DiskDelayMs));
    QVERIFY(openAudioOnce());
}

Pcm TestAudio::output() const
{
    QFile file(outputPath);
    if (!file.open(QIODevice::ReadOnly))
        return Pcm();
    const QByteArray bytes = file.readAll();
    Pcm pcm(bytes.size() / 2);
    memcpy(pcm.data(), bytes.constData(), size_t(pcm.size()) * 2);
    return pcm;
}

// The sample as the mixer holds it: already in the output's format.
Pcm TestAudio::samplePcm(const SDLAudioObject* clip)
{
    Pcm pcm(int(clip->chunk->alen / 2));
    memcpy(pcm.data(), clip->chunk->abuf, size_t(pcm.size()) * 2);
    return pcm;
}

// The first frame in [fromFrame, toFrame) where the output starts to play
// `sample` from its beginning, or -1.
qint64 TestAudio::findStart(const Pcm& out, const Pcm& sample, qint64 fromFrame, qint64 toFrame)
{
    const qint64 length = qMin<qint64>(ComparedFrames * 2, sample.size());
    for (qint64 frame = qMax<qint64>(0, fromFrame); frame < toFrame; ++frame) {
        const qint64 at = frame * 2;
        if (at + length > out.size())
            return -1;
        if (std::equal(sample.constBegin(), sample.constBegin() + length, out.constBegin() + at))
            return frame;
    }
    return -1;
}

double TestAudio::rms(const Pcm& out, qint64 fromFrame, qint64 toFrame)
{
    double sum = 0;
    qint64 count = 0;
    for (qint64 i = qMax<qint64>(0, fromFrame) * 2; i < qMin<qint64>(toFrame * 2, out.size()); ++i, ++count)
        sum += double(out.at(int(i))) * out.at(int(i));
    return count ? std::sqrt(sum / count) : 0;
}

int TestAudio::peak(const Pcm& out, qint64 fromFrame, qint64 toFrame)
{
    int loudest = 0;
    for (qint64 i = qMax<qint64>(0, fromFrame) * 2; i < qMin<qint64>(toFrame * 2, out.size()); ++i)
        loudest = qMax(loudest, qAbs(int(out.at(int(i)))));
    return loudest;
}

void TestAudio::clipLoopsItsSampleUntilStopped()
{
    SDLAudioObject clip(nullptr);
    QVERIFY(clip.load("data/noise.wav"));
    const Pcm sample = samplePcm(&clip);

    const qint64 played = writtenFrames();
    clip.play();
    QVERIFY(clip.channel != -1);
    QTest::qWait(400);
    const qint64 stopped = writtenFrames();
    clip.stop();
    QCOMPARE(clip.channel, -1);
    QTest::qWait(300);
    const qint64 end = writtenFrames();

    const Pcm out = output();
    const qint64 start = findStart(out, sample, played, played + EffectLagFrames);
    QVERIFY2(start >= 0, "the clip's sample is not in the output");
    QVERIFY(rms(out, start, stopped) > 100);
    QCOMPARE(rms(out, stopped + EffectLagFrames, end), 0.0);
}

void TestAudio::playingTwiceDoesNotRestart()
{
    SDLAudioObject clip(nullptr);
    QVERIFY(clip.load("data/vuvuzela2.wav"));
    const Pcm sample = samplePcm(&clip);

    const qint64 played = writtenFrames();
    clip.play();
    const int channel = clip.channel;
    QTest::qWait(200);
    const qint64 again = writtenFrames();
    clip.play();
    QCOMPARE(clip.channel, channel);
    QTest::qWait(200);
    const qint64 end = writtenFrames();
    clip.stop();

    // Played again after a stop, it starts from the beginning.
    QTest::qWait(100);
    const qint64 restarted = writtenFrames();
    clip.play();
    QTest::qWait(200);
    clip.stop();
    QTest::qWait(100);

    const Pcm out = output();
    const qint64 start = findStart(out, sample, played, played + EffectLagFrames);
    QVERIFY(start >= 0);
    const qint64 sampleFrames = sample.size() / 2;
    // No second start while it was sounding, other than where its loop
    // comes round again.
    const qint64 second = findStart(out, sample, again, end);
    QVERIFY(second == -1 || (second - start) % sampleFrames == 0);
    QVERIFY(findStart(out, sample, restarted, restarted + EffectLagFrames) >= 0);
}

void TestAudio::silentClipsAndFailedLoadsAreHarmless()
{
    SDLAudioObject music(nullptr);
    QVERIFY(music.load("data/noise.wav"));
    music.play();

    ConsoleRecorder console;
    SDLAudioObject missing(nullptr);
    QVERIFY(!missing.load("data/no-such-sample.wav"));
    QVERIFY(console.lines().value(0).startsWith("Mix_LoadWav:  "));
    missing.play();
    QCOMPARE(missing.channel, -1);
    QVERIFY(console.lines().value(1).startsWith("Mix_PlayChannel:  "));
    missing.pause();
    missing.stop();
    missing.fade(50);

    SDLAudioObject silent(nullptr);
    QVERIFY(silent.load("data/vuvuzela1.wav"));
    silent.stop();
    silent.fade(50);
    QVERIFY(Mix_Playing(music.channel));
    music.stop();
}

void TestAudio::vuvuzelaPlaysOneNoteAtATime()
{
    Vuvuzela vuvuzela;
    const Pcm first = samplePcm(vuvuzela.samples[0]);
    const Pcm second = samplePcm(vuvuzela.samples[1]);

    const qint64 playedFirst = writtenFrames();
    vuvuzela.play(1);
    QTest::qWait(300);
    const qint64 playedSecond = writtenFrames();
    vuvuzela.play(2);
    QVERIFY(vuvuzela.samples[0]->channel == -1 && vuvuzela.samples[1]->channel != -1);
    QTest::qWait(300);
    const qint64 replayedSecond = writtenFrames();
    vuvuzela.play(2);
    QTest::qWait(300);
    const qint64 stopped = writtenFrames();
    vuvuzela.stop();
    QTest::qWait(300);
    const qint64 end = writtenFrames();

    const Pcm out = output();
    QVERIFY(findStart(out, first, playedFirst, playedFirst + EffectLagFrames) >= 0);
    const qint64 secondStart = findStart(out, second, playedSecond, playedSecond + EffectLagFrames);
    QVERIFY2(secondStart >= 0, "note 2 does not take over from note 1");
    QVERIFY2(findStart(out, second, replayedSecond, replayedSecond + EffectLagFrames) >= 0,
             "playing note 2 again does not restart it");
    QCOMPARE(rms(out, stopped + EffectLagFrames, end), 0.0);
}

void TestAudio::delayedStopLeavesAFadingTail()
{
    Vuvuzela vuvuzela;
    const Pcm third = samplePcm(vuvuzela.samples[2]);

    const qint64 played = writtenFrames();
    vuvuzela.play(3);
    QTest::qWait(300);
    const qint64 faded = writtenFrames();
    // The mixer fades by the wall clock, one buffer at a time: a fade long
    // beside that, and beside any hiccup of a loaded machine, keeps its
    // shape in the output.
    const int fadeMs = 400;
    vuvuzela.delayedStop(fadeMs);
    QCOMPARE(vuvuzela.samples[2]->channel, -1);
    QTest::qWait(3 * fadeMs);
    const qint64 end = writtenFrames();

    const Pcm out = output();
    QVERIFY(findStart(out, third, played, played + EffectLagFrames) >= 0);

    // Find where the fade begins: the first frame after the call where the
    // output no longer equals the looping sample at full volume.
    const qint64 start = findStart(out, third, played, played + EffectLagFrames);
    const qint64 sampleFrames = third.size() / 2;
    qint64 fadeStart = faded;
    while (fadeStart < end && out.at(int(fadeStart * 2)) == third.at(int(((fadeStart - start) % sampleFrames) * 2)))
        ++fadeStart;
    const qint64 fadeFrames = fadeMs * FramesPerMs;
    QVERIFY(fadeStart < faded + EffectLagFrames);
    // A tail that dies away over about the time asked, then silence. The
    // disk driver writes a little faster than real time, so the silence is
    // only looked for well after the fade.
    QVERIFY(rms(out, fadeStart, fadeStart + fadeFrames / 4) > 2 * rms(out, fadeStart + fadeFrames * 3 / 4, fadeStart + fadeFrames));
    QVERIFY(rms(out, fadeStart + fadeFrames / 4, fadeStart + fadeFrames / 2) > 0);
    QCOMPARE(rms(out, fadeStart + 2 * fadeFrames, end), 0.0);
}

void TestAudio::vuvuzelaIgnoresNotesItDoesNotHave()
{
    Vuvuzela vuvuzela;
    vuvuzela.play(2);
    for (int note : { 0, 5, -1, 1000 }) {
        vuvuzela.play(note);
        QVERIFY(vuvuzela.samples[1]->channel != -1);
    }
    vuvuzela.stop();
    for (SDLAudioObject* sample : vuvuzela.samples)
        QCOMPARE(sample->channel, -1);
}

int TestAudio::peakOfNoteAt(int percent)
{
    Settings settings = Settings::ofThisRun();
    settings.setHornVolumePercent(percent);
    Settings::setForThisRun(settings);
    Vuvuzela vuvuzela;
    Settings::setForThisRun(Settings());
    const qint64 played = writtenFrames();
    vuvuzela.play(1);
    QTest::qWait(600);
    const qint64 stopped = writtenFrames();
    vuvuzela.stop();
    QTest::qWait(100);
    // Clear of the start and the end, whatever the lag of the output.
    return peak(output(), played + EffectLagFrames, stopped);
}

// The volume is a share of the full amplitude: at 50 % every sample of the
// horn is half as large.
void TestAudio::hornAtHalfVolumeHasHalfThePeak()
{
    const int full = peakOfNoteAt(100);
    const int half = peakOfNoteAt(50);
    QVERIFY2(full > 1000, qPrintable(QString::number(full)));
    qInfo("the horn's peak at 50 %%: %d of %d at 100 %%", half, full);
    QVERIFY2(qAbs(double(half) / full - 0.5) <= 0.5 * 0.02, qPrintable(QString("%1 of %2").arg(half).arg(full)));
}

// Opened anew at another size, the output mixes that size, and a clip
// that was sounding starts again from its beginning when played. The disk
// driver starts its file anew, so this comes last.
void TestAudio::clipsPlayOnAfterTheOutputReopens()
{
    SDLAudioObject clip(nullptr);
    QVERIFY(clip.load("data/noise.wav"));
    const Pcm sample = samplePcm(&clip);
    clip.play();
    QTest::qWait(100);
    int mixed = 0;
    QVERIFY(reopenSDLAudio(1024, BufferFrames, &mixed));
    QCOMPARE(mixed, 1024);
    const qint64 played = writtenFrames();
    clip.play();
    QVERIFY(clip.channel != -1);
    QTest::qWait(500);
    clip.stop();
    QVERIFY(findStart(output(), sample, played, played + EffectLagFrames + 2 * 1024) >= 0);
    QVERIFY(reopenSDLAudio(BufferFrames, 1024, &mixed));
    QCOMPARE(mixed, BufferFrames);
}

QTEST_GUILESS_MAIN(TestAudio)
#include "tst_audio.moc"
