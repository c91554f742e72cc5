// A recording played for a song practised slower, rendered straight from
// the backing as the mixer asks for it: a steady tone keeps its pitch and
// lasts as much longer as the song is slower; a jump, as at a start, a
// resume or a loop, plays from its new moment with nothing of the old one
// and no click; and back at full speed the recording plays exactly as a
// recording at full speed does, frame for frame.

#include "BackingMixer.h"
#include "OggBacking.h"
#include "OggFixture.h"

#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <vorbis/vorbisfile.h>

namespace {

const int Rate = BackingMixer::MixRate;
const int Channels = BackingSource::Channels;
const int BufferFrames = 256;
const double FrameMs = 1000.0 / Rate;
const double ToneHz = 440.0;
const float ToneLevel = 0.5f;
// Above the stretcher's faint edges, far below the tone.
const float Heard = 0.1f;

// A tone for `toneMs`, then silence for `quietMs`.
QByteArray toneRecording(double toneMs, double quietMs)
{
    QVector<float> frames;
    const int toneFrames = int(toneMs * Rate / 1000.0);
    const int total = toneFrames + int(quietMs * Rate / 1000.0);
    for (int frame = 0; frame < total; ++frame) {
        const float sample = frame < toneFrames ? ToneLevel * float(std::sin(2.0 * M_PI * ToneHz * frame / Rate)) : 0.0f;
        frames << sample << sample;
    }
    return OggFixture::encode(frames, Rate);
}

std::unique_ptr<OggBacking> opened(const QByteArray& bytes)
{
    QString why;
    std::unique_ptr<OggBacking> backing = OggBacking::open(bytes, &why);
    if (!backing)
        qWarning("%s", qPrintable(why));
    return backing;
}

// The left channel of `buffers` buffers as the mixer renders them, from
// the song's moment `fromMs` on, at `speed`.
QVector<float> rendered(OggBacking& backing, double fromMs, double speed, int buffers)
{
    QVector<float> left;
    QVector<float> buffer(BufferFrames * Channels);
    BufferSpan span;
    span.fromMs = fromMs;
    span.stepMs = FrameMs * speed;
    span.frames = BufferFrames;
    for (int b = 0; b < buffers; ++b) {
        std::fill(buffer.begin(), buffer.end(), 0.0f);
        backing.render(span, buffer.data());
        for (int frame = 0; frame < BufferFrames; ++frame)
            left << buffer.at(frame * Channels);
        span.fromMs = span.endMs();
    }
    return left;
}

double zeroCrossingHz(const QVector<float>& signal, int from, int to)
{
    int crossings = 0;
    for (int i = from + 1; i < to; ++i) {
        if ((signal.at(i - 1) < 0.0f) != (signal.at(i) < 0.0f))
            ++crossings;
    }
    return crossings / 2.0 / (double(to - from - 1) / Rate);
}

int lastHeardFrame(const QVector<float>& signal)
{
    for (int i = signal.size() - 1; i >= 0; --i) {
        if (std::abs(signal.at(i)) >= Heard)
            return i;
    }
    return -1;
}

float largestStep(const QVector<float>& signal, int from, int to)
{
    float step = 0.0f;
    for (int i = std::max(1, from); i < to; ++i)
        step = std::max(step, std::abs(signal.at(i) - signal.at(i - 1)));
    return step;
}

// The most the tone moves from one frame to the next.
float toneStep()
{
    return float(2.0 * M_PI * ToneHz / Rate) * ToneLevel;
}

} // namespace

class TestSlowedBacking : public QObject
{
    Q_OBJECT
private slots:
    void keepsItsPitchAndLastsLonger_data();
    void keepsItsPitchAndLastsLonger();
    void jumpsWithoutStaleSoundOrClick_data();
    void jumpsWithoutStaleSoundOrClick();
    void fullSpeedPlaysTheRecordingAsItIs();
};

void TestSlowedBacking::keepsItsPitchAndLastsLonger_data()
{
    QTest::addColumn<int>("percent");
    QTest::newRow("50 %") << 50;
    QTest::newRow("75 %") << 75;
}

// Played at the speed of the song, as the mixer asks for it: the tone is
// the recording's 440 Hz (not an octave lower at half speed), and it is
// heard for as much longer as the song is slower.
void TestSlowedBacking::keepsItsPitchAndLastsLonger()
{
    QFETCH(int, percent);
    const double toneMs = 2000.0;
    std::unique_ptr<OggBacking> backing = opened(toneRecording(toneMs, 1000.0));
    QVERIFY(backing);
    backing->setSpeed(percent);
    backing->jumpTo(0.0);
    const double speed = percent / 100.0;
    const double heardMs = toneMs / speed;
    const QVector<float> left = rendered(*backing, 0.0, speed, int((heardMs + 500.0) / (BufferFrames * FrameMs)));

    const int toneEnds = lastHeardFrame(left);
    const int tenth = Rate / 10;
    QVERIFY(toneEnds > 2 * tenth);
    const double pitch = zeroCrossingHz(left, tenth, toneEnds - tenth);
    QVERIFY2(std::abs(pitch - ToneHz) < ToneHz / 100, qPrintable(QString("the tone at %1 Hz").arg(pitch)));
    const double lastedMs = toneEnds * FrameMs;
    QVERIFY2(std::abs(lastedMs - heardMs) < 30.0,
             qPrintable(QString("the tone heard for %1 ms, %2 ms at %3 %").arg(lastedMs).arg(heardMs).arg(percent)));
    // Steady from start to end: no gap, no burst.
    for (int from = tenth; from + tenth < toneEnds - tenth; from += tenth) {
        float peak = 0.0f;
        for (int i = from; i < from + tenth; ++i)
            peak = std::max(peak, std::abs(left.at(i)));
        QVERIFY2(std::abs(peak - ToneLevel) < ToneLevel / 5, qPrintable(QString("the tone at %1 at %2 ms").arg(peak).arg(from * FrameMs)));
    }
    QVERIFY(largestStep(left, tenth, toneEnds - tenth) < 1.5f * toneStep());
}

void TestSlowedBacking::jumpsWithoutStaleSoundOrClick_data()
{
    QTest::addColumn<double>("toMs");
    QTest::addColumn<bool>("toTone");
    // 500 ms apart, a whole number of the tone's periods, so that a jump
    // into the tone goes on with it unbroken.
    QTest::newRow("a loop back into the tone") << 500.0 << true;
    QTest::newRow("a jump ahead into the tone") << 1500.0 << true;
    QTest::newRow("a jump into the quiet") << 3000.0 << false;
}

// A second at 75 %, then a jump, as at a loop: the backing plays the new
// moment, with nothing of the tone where it was once that has faded out
// (as a stopped band does), and a tone that goes on across the jump does
// so without a click.
void TestSlowedBacking::jumpsWithoutStaleSoundOrClick()
{
    QFETCH(double, toMs);
    QFETCH(bool, toTone);
    const double speed = 0.75;
    std::unique_ptr<OggBacking> backing = opened(toneRecording(2500.0, 1500.0));
    QVERIFY(backing);
    backing->setSpeed(75);
    // To the moment where the jump is from, a whole number of periods
    // after 0.
    backing->jumpTo(0.0);
    const int before = int(std::lround(1000.0 / speed / (BufferFrames * FrameMs)));
    const double jumpFromMs = before * BufferFrames * FrameMs * speed;
    QVector<float> left = rendered(*backing, 0.0, speed, before);
    backing->jumpTo(toMs + (jumpFromMs - 1000.0));
    left += rendered(*backing, toMs + (jumpFromMs - 1000.0), speed, 20);

    const int jumpAt = before * BufferFrames;
    if (!toTone) {
        // What was playing fades out as a stopped band does, and is gone.
        float after = 0.0f;
        for (int i = jumpAt + BackingMixer::FadeFrames; i < left.size(); ++i)
            after = std::max(after, std::abs(left.at(i)));
        QVERIFY2(after < 0.01f, qPrintable(QString("%1 of the old tone after the jump").arg(after)));
        return;
    }
    const float step = largestStep(left, jumpAt - BufferFrames, jumpAt + 4 * BufferFrames);
    QVERIFY2(step < 2.0f * toneStep(), qPrintable(QString("a step of %1 at the jump, the tone's %2").arg(step).arg(toneStep())));
}

// Slowed once and back at full speed: every frame is the recording's own,
// taken at its moment between two of its frames, just as a recording that
// was never slowed plays, eased spans and all.
void TestSlowedBacking::fullSpeedPlaysTheRecordingAsItIs()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray bytes = toneRecording(1500.0, 100.0);
    const QString path = dir.filePath("tone.ogg");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    file.close();
    // The whole file, decoded at once.
    OggVorbis_File vorbis;
    QCOMPARE(ov_fopen(qPrintable(path), &vorbis), 0);
    QVector<float> decoded;
    for (;;) {
        float** pcm = nullptr;
        int section = 0;
        const long got = ov_read_float(&vorbis, &pcm, 4096, &section);
        if (got <= 0)
            break;
        for (long i = 0; i < got; ++i)
            decoded << pcm[0][i] << pcm[1][i];
    }
    ov_clear(&vorbis);
    const qint64 length = decoded.size() / Channels;
    const auto frameOf = [&](qint64 frame, int channel) {
        return frame < 0 || frame >= length ? 0.0f : decoded.at(int(frame * Channels + channel));
    };

    std::unique_ptr<OggBacking> backing = opened(bytes);
    QVERIFY(backing);
    backing->setSpeed(60);
    backing->jumpTo(0.0);
    rendered(*backing, 0.0, 0.6, 10);
    backing->setSpeed(100);
    backing->jumpTo(-20.0);
    BufferSpan span;
    span.fromMs = -20.0;
    span.frames = BufferFrames;
    QVector<float> buffer(BufferFrames * Channels);
    int differing = 0;
    for (int b = 0; span.fromMs < 1700.0; ++b) {
        span.stepMs = FrameMs * (b % 3 == 0 ? 1.0 : b % 3 == 1 ? 1.0 + BackingMixer::MostEase : 1.0 - BackingMixer::MostEase);
        std::fill(buffer.begin(), buffer.end(), 0.0f);
        backing->render(span, buffer.data());
        for (int frame = 0; frame < span.frames; ++frame) {
            const double at = (span.fromMs + frame * span.stepMs) * (Rate / 1000.0);
            const double below = std::floor(at);
            const float weight = float(at - below);
            for (int channel = 0; channel < Channels; ++channel) {
                const float first = frameOf(qint64(below), channel);
                const float expected = 0.0f + (first + weight * (frameOf(qint64(below) + 1, channel) - first));
                if (buffer.at(frame * Channels + channel) != expected)
                    ++differing;
            }
        }
        span.fromMs = span.endMs();
    }
    QCOMPARE(differing, 0);
}

QTEST_MAIN(TestSlowedBacking)
#include "tst_slowedbacking.moc"
