// The band behind the horn through the real window, recorded by SDL's disk
// driver with every buffer stamped by the mixer watch. The game, its mixer
// and its window run pinned to two cores; the keys go through the X server
// from the others, on the beat.
//
// - A song of three minutes whose backing is a click track, a click a
//   slot: the count-in's four clicks on the four beats before slot 0; every
//   click where the song's clock puts its slot, as the buffers' stamps
//   tell, within a buffer and 5 ms (a click in a hundred, in a buffer
//   mixed late, within one buffer more), the clicks of the last minute
//   where those of the first lay; each horn note in the first buffer mixed
//   after its key; a pause at the pause menu silencing the band, the
//   resume's count-in of three clicks on the song's beat, the band silent
//   through it and picking up where it stopped; the band silent once the
//   results show.
// - The editor's play-back from beat 8: the band's first click is beat 8's,
//   in the first buffer mixed after P, the rest on their beats.

#include "BackingFixtures.h"
#include "BackingMixer.h"
#include "Game.h"
#include "GameClock.h"
#include "GameProcess.h"
#include "PinnedCores.h"
#include "KeyLog.h"
#include "MixRecording.h"
#include "ResultsScreen.h"
#include "Song.h"
#include "SongEditor.h"
#include "TestSupport.h"
#include "XKeyboard.h"

#include <QPointer>
#include <algorithm>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace {

using namespace BackingFixtures;

const int BufferFrames = Settings::DefaultAudioBufferFrames;
const double ToleranceSlackMs = 5.0;
const int Bpm = 120;
const double SlotMs = 60000.0 / Bpm;
// Three minutes of slots; a lone note every four, a fifth of a beat long.
const int SongSlots = 360;
const int SlotsPerNote = 4;
const int FirstNoteSlot = 2;
const double HeldMs = 100.0;
// The pause menu in the middle of a rest, for two seconds; resumed with
// Escape, after a count-in of three and a quarter beats (ResumeCountIn):
// clicks on slots 177, 178 and 179 as the song would have had them, the
// song running on from 180.25.
const double PausedAtSlot = 180.25;
const double PauseMs = 2000.0;
const double CountInMs = 3.25 * SlotMs;
// What a minute of the song holds, the stretch compared at its start and
// its end.
const int MinuteSlots = 120;
const int QuietFrames = MixRecording::Rate / 200;
const int SettleMs = 300;

// Where the song stood at a moment of the game's clock, as the game's
// clocks said just after it.
struct ClockAt
{
    double gameMs;
    SongClock song;
    KeyClock keys;
};

class ClockHistory
{
public:
    void note(const SongClock& song, const KeyClock& keys) { kept.push_back(ClockAt{ GameClock::nowMs(), song, keys }); }
    bool isEmpty() const { return kept.empty(); }
    // The song's position at `gameMs`; by the first clock noted after it,
    // which a pause after it does not change.
    double positionAt(double gameMs) const
    {
        for (const ClockAt& at : kept) {
            if (at.gameMs >= gameMs)
                return at.song.positionAt(at.keys.at(gameMs));
        }
        return kept.back().song.positionAt(kept.back().keys.at(gameMs));
    }

private:
    std::vector<ClockAt> kept;
};

QByteArray songText()
{
    QByteArray text = "NAME Clicks\nBPM " + QByteArray::number(Bpm) + "\nDIFFICULTY EASY\n";
    for (int slot = 0; slot < SongSlots; ++slot)
        text += (slot >= FirstNoteSlot && (slot - FirstNoteSlot) % SlotsPerNote == 0) ? "1\n" : "0\n";
    return text;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

float loudest(const QVector<float>& signal)
{
    float peak = 0.0f;
    for (float sample : signal)
        peak = std::max(peak, std::abs(sample));
    return peak;
}

// The game's window, noting when it has handled each press of a play key.
class TimedWindow : public TestWindow
{
public:
    QVector<double> notesHandled;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        TestWindow::keyPressEvent(event);
        if (!event->isAutoRepeat() && event->key() == Qt::Key_1)
            notesHandled << GameClock::nowMs();
    }
};

// The game's window, shown with its resources, on the mixer just opened.
std::unique_ptr<TimedWindow> showWindow()
{
    std::unique_ptr<TimedWindow> window(new TimedWindow);
    window->setFixedSize(1024, 640);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()) || !window->initialize())
        return nullptr;
    QProcess::execute("xdotool", { "windowfocus", "--sync", QString::number(window->winId()) });
    return window;
}

using Cores = PinnedCores;

const Cores& cores()
{
    static const Cores ofThisMachine = Cores::ofThisMachine(Cores::LastTwo);
    return ofThisMachine;
}

// Strokes sent from the cores the game does not have.
std::thread strokesFromOtherCores(const QList<XKeyboard::Stroke>& strokes)
{
    return std::thread([strokes] {
        Cores::pinThisProcess(cores().others);
        XKeyboard keyboard;
        keyboard.play(strokes);
    });
}

// How far each click lay from its slot, in ms, by the slot it lies
// nearest; the slots heard in order.
struct Clicks
{
    QVector<int> slotsHeard;
    QVector<double> errorsMs;
};

Clicks clicksOf(const MixRecording& recording, const QVector<qint64>& onsets, const ClockHistory& history)
{
    Clicks clicks;
    for (qint64 onset : onsets) {
        if (!recording.stamped(onset))
            continue;
        const double position = history.positionAt(recording.heardAt(onset));
        const double slot = std::round(position);
        clicks.slotsHeard << int(slot);
        clicks.errorsMs << (position - slot) * SlotMs;
    }
    return clicks;
}

double largest(const QVector<double>& errors)
{
    double most = 0.0;
    for (double error : errors)
        most = std::max(most, std::abs(error));
    return most;
}

// The median of the signed gaps: where the clicks lie, whatever one late
// buffer did.
double middle(QVector<double> errors)
{
    if (errors.isEmpty())
        return 0.0;
    std::sort(errors.begin(), errors.end());
    const int half = errors.size() / 2;
    return errors.size() % 2 ? errors.at(half) : (errors.at(half - 1) + errors.at(half)) / 2.0;
}

} // namespace

class TestBackingPlay : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void aWholeSongInTimeWithItsBand();
    void editorPlaysTheBandFromItsBeat();

private:
    QTemporaryDir dir;
    Song song;
};

void TestBackingPlay::initTestCase()
{
    QVERIFY(dir.isValid());
    const QString songFile = dir.filePath("clicks.song");
    QVERIFY(writeFile(songFile, songText()));
    QVERIFY(writeFile(dir.filePath("clicks.mid"), midiClickTrack(Bpm, SongSlots)));
    QVERIFY(song.loadFile(songFile));
    Cores::pinThisProcess(cores().game);
    qputenv("LP_NUM_THREADS", QByteArray::number(Cores::GameCores));
    qInfo("the game on cores %s, the keys on %s", qPrintable(Cores::list(cores().game)),
          qPrintable(Cores::list(cores().others)));
}

void TestBackingPlay::aWholeSongInTimeWithItsBand()
{
    MixRecording recording;
    QVERIFY(recording.open(dir.filePath("song.raw"), BufferFrames));
    std::unique_ptr<TimedWindow> window = showWindow();
    QVERIFY(window);
    KeyLog keys;
    window->installEventFilter(&keys);
    QTest::qWait(SettleMs);

    // The strokes on their beats from the moment the game starts, the
    // pause and the resume among them.
    const double leadInMs = Game::LeadInBeats * SlotMs;
    QList<XKeyboard::Stroke> strokes;
    for (int slot = FirstNoteSlot; slot < SongSlots; slot += SlotsPerNote) {
        const double at = leadInMs + slot * SlotMs + (slot > PausedAtSlot ? PauseMs + CountInMs : 0.0);
        strokes << XKeyboard::Stroke{ at, "1", true } << XKeyboard::Stroke{ at + HeldMs, "1", false };
    }
    const double escapeAt = leadInMs + PausedAtSlot * SlotMs;
    strokes << XKeyboard::Stroke{ escapeAt, "Escape", true } << XKeyboard::Stroke{ escapeAt + HeldMs, "Escape", false }
            << XKeyboard::Stroke{ escapeAt + PauseMs, "Escape", true }
            << XKeyboard::Stroke{ escapeAt + PauseMs + HeldMs, "Escape", false };
    std::stable_sort(strokes.begin(), strokes.end(),
                     [](const XKeyboard::Stroke& a, const XKeyboard::Stroke& b) { return a.atMs < b.atMs; });

    QPointer<Game> game = new Game;
    game->setSong(&song);
    window->setScene(game);
    QCOMPARE(int(game->backing->kind()), int(Backing::Midi));
    std::thread keyboard = strokesFromOtherCores(strokes);

    ClockHistory history;
    QTimer watching;
    QObject::connect(&watching, &QTimer::timeout, [&] {
        if (game)
            history.note(game->play->songClock(), window->keyClock);
        recording.collect();
    });
    watching.start(20);
    const double songMs = leadInMs + (SongSlots + Game::RunOutBeats) * SlotMs + PauseMs + CountInMs;
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<ResultsScreen*>(window->currentScene), int(songMs) + 5000);
    const double resultsAt = GameClock::nowMs();
    // The results have their own sound, the menus' noise; the band is
    // gone with the game.
    QTest::qWait(SettleMs);
    const quint64 bandBuffers = BackingMixer::ofTheMixer().renderedBuffers();
    QTest::qWait(SettleMs);
    QCOMPARE(BackingMixer::ofTheMixer().renderedBuffers(), bandBuffers);
    keyboard.join();
    watching.stop();
    const QVector<double> notesHandled = window->notesHandled;
    window.reset();
    QVERIFY(recording.close());
    const double tolerance = recording.bufferMs() + ToleranceSlackMs;

    // The count-in sounds in the middle, the click track hard left: before
    // slot 0, the right channel holds the count-in alone.
    QVERIFY(!history.isEmpty());
    QVector<float> leadIn;
    for (int frame = 0; frame < recording.right.size(); ++frame) {
        if (recording.stamped(frame) && history.positionAt(recording.heardAt(frame)) >= -0.25)
            break;
        leadIn << recording.right.at(frame);
    }
    const Clicks countIn = clicksOf(recording, MixRecording::onsets(leadIn, loudest(leadIn) / 3, QuietFrames), history);
    QCOMPARE(countIn.slotsHeard, (QVector<int>{ -4, -3, -2, -1 }));
    QVERIFY2(largest(countIn.errorsMs) <= tolerance, qPrintable(QString::number(largest(countIn.errorsMs))));

    // A click on every slot, each where the clock puts it, and none in the
    // run-out: up to the results, whose noise the left channel holds too.
    const QVector<float> band = recording.leftAlone().mid(0, int(recording.frameHeardAt(resultsAt)));
    Clicks clicks = clicksOf(recording, MixRecording::onsets(band, loudest(band) / 3, QuietFrames), history);
    while (!clicks.slotsHeard.isEmpty() && clicks.slotsHeard.last() >= SongSlots + Game::RunOutBeats) {
        clicks.slotsHeard.removeLast();
        clicks.errorsMs.removeLast();
    }
    QVector<int> everySlot;
    for (int slot = 0; slot < SongSlots; ++slot)
        everySlot << slot;
    if (clicks.slotsHeard != everySlot) {
        QStringList heard;
        for (int i = 0; i < clicks.slotsHeard.size(); ++i) {
            if (i >= everySlot.size() || clicks.slotsHeard.at(i) != everySlot.at(i))
                heard << QString("%1 (%2 ms)").arg(clicks.slotsHeard.at(i)).arg(clicks.errorsMs.at(i), 0, 'f', 1);
        }
        QFAIL(qPrintable(QString("%1 clicks of %2 slots, from the first out of place: %3")
                             .arg(clicks.slotsHeard.size()).arg(SongSlots).arg(heard.mid(0, 12).join(", "))));
    }
    const double atStart = largest(clicks.errorsMs.mid(0, MinuteSlots));
    const double atEnd = largest(clicks.errorsMs.mid(SongSlots - MinuteSlots));
    qInfo("clicks: the largest gap %.2f ms in the first minute, %.2f ms in the last, %.2f ms in all (allowed %.1f ms); "
          "the band jumped %llu times",
          atStart, atEnd, largest(clicks.errorsMs), tolerance, (unsigned long long)BackingMixer::ofTheMixer().jumps());
    // Where a buffer's stamp says it is heard, its clicks are measured. A
    // loaded machine now and then mixes a buffer late, and its stamp then
    // tells a moment the sound card does not keep: the band, which runs on
    // by the frames it plays, is measured off by that buffer alone. So a
    // click in a hundred may lie a buffer further out, and none beyond.
    int clicksOutside = 0;
    for (double error : clicks.errorsMs)
        clicksOutside += std::abs(error) > tolerance ? 1 : 0;
    QVERIFY2(clicksOutside <= SongSlots / 100,
             qPrintable(QString("%1 clicks of %2 beyond %3 ms").arg(clicksOutside).arg(SongSlots).arg(tolerance)));
    QVERIFY(largest(clicks.errorsMs) <= tolerance + recording.bufferMs());
    // The band runs free within its bound, and never drifts past it: the
    // clicks of the last minute lie where those of the first lay. A minute's
    // largest gap tells of the latest buffer a busy machine mixed, not of
    // drift, so the minutes are held to each other by their middle clicks.
    const double middleAtStart = middle(clicks.errorsMs.mid(0, MinuteSlots));
    const double middleAtEnd = middle(clicks.errorsMs.mid(SongSlots - MinuteSlots));
    qInfo("clicks: the middle one %.2f ms from its slot in the first minute, %.2f ms in the last", middleAtStart,
          middleAtEnd);
    QVERIFY2(std::abs(middleAtEnd - middleAtStart) <= BackingMixer::DriftBoundMs,
             qPrintable(QString("%1 ms at the start, %2 ms at the end").arg(middleAtStart).arg(middleAtEnd)));

    // Silent through the pause and the count-in, from the buffer the band
    // faded out in after the Escape was handled to the end of the count-in.
    double pausedAt = 0.0;
    double resumedAt = 0.0;
    QVector<double> notesArrived;
    for (const KeyLog::Key& key : keys.presses) {
        if (key.key == Qt::Key_Escape)
            (pausedAt == 0.0 ? pausedAt : resumedAt) = key.arrivedMs;
        else if (key.key == Qt::Key_1)
            notesArrived << key.arrivedMs;
    }
    QVERIFY(pausedAt > 0.0 && resumedAt > pausedAt);
    const auto silentBetween = [&](double from, double to) {
        const double fadeMs = 1000.0 * BackingMixer::FadeFrames / MixRecording::Rate;
        const qint64 first = recording.frameHeardAt(from + 3 * recording.bufferMs() + fadeMs);
        const qint64 last = recording.frameHeardAt(to);
        return last > first && loudest(band.mid(int(first), int(last - first))) == 0.0f;
    };
    QVERIFY2(silentBetween(pausedAt, resumedAt + CountInMs - 2 * recording.bufferMs()),
             "the band sounds while the game is paused");
    // The count-in's three clicks, in the middle, a beat apart, the first
    // as the resume was handled.
    const qint64 countInFrom = recording.frameHeardAt(resumedAt - recording.bufferMs());
    const qint64 countInTo = recording.frameHeardAt(resumedAt + CountInMs - 2 * recording.bufferMs());
    const QVector<float> resumeClicks = recording.right.mid(int(countInFrom), int(countInTo - countInFrom));
    const QVector<qint64> clicksHeard = MixRecording::onsets(resumeClicks, loudest(resumeClicks) / 3, QuietFrames);
    QCOMPARE(clicksHeard.size(), 3);
    for (int click = 1; click < clicksHeard.size(); ++click) {
        const double apartMs = recording.heardAt(countInFrom + clicksHeard.at(click))
            - recording.heardAt(countInFrom + clicksHeard.at(click - 1));
        QVERIFY2(std::abs(apartMs - SlotMs) <= tolerance, qPrintable(QString("%1 ms apart").arg(apartMs)));
    }

    // Each horn note from the first buffer mixed after the game handled its
    // key, and in none mixed before the key came.
    QCOMPARE(notesArrived.size(), SongSlots / SlotsPerNote);
    QCOMPARE(notesHandled.size(), notesArrived.size());
    int late = 0;
    for (int note = 0; note < notesArrived.size(); ++note) {
        int before = 0;
        while (before + 1 < recording.mixes.size() && recording.mixes.at(before + 1).startedMs < notesArrived.at(note))
            ++before;
        int after = before;
        while (after < recording.mixes.size() && recording.mixes.at(after).startedMs < notesHandled.at(note))
            ++after;
        QVERIFY(after < recording.mixes.size());
        if (recording.mixes.at(before).channels != 0 || recording.mixes.at(after).channels == 0)
            ++late;
    }
    QCOMPARE(late, 0);
}

void TestBackingPlay::editorPlaysTheBandFromItsBeat()
{
    const int fromBeat = 8;
    const int heardSlots = 8;
    MixRecording recording;
    QVERIFY(recording.open(dir.filePath("editor.raw"), BufferFrames));
    std::unique_ptr<TimedWindow> window = showWindow();
    QVERIFY(window);
    QPointer<SongEditor> editor = new SongEditor;
    editor->setSong(&song);
    window->setScene(editor);
    QTest::qWait(SettleMs);

    QList<XKeyboard::Stroke> strokes;
    for (int up = 0; up < fromBeat; ++up)
        strokes << XKeyboard::Stroke{ up * 60.0, "Up", true } << XKeyboard::Stroke{ up * 60.0 + 30.0, "Up", false };
    const double playAt = fromBeat * 60.0 + 200.0;
    strokes << XKeyboard::Stroke{ playAt, "p", true } << XKeyboard::Stroke{ playAt + HeldMs, "p", false }
            << XKeyboard::Stroke{ playAt + heardSlots * SlotMs, "p", true }
            << XKeyboard::Stroke{ playAt + heardSlots * SlotMs + HeldMs, "p", false };
    std::thread keyboard = strokesFromOtherCores(strokes);
    double startedAt = 0.0;
    QTimer watching;
    QObject::connect(&watching, &QTimer::timeout, [&] {
        if (editor && editor->playing && startedAt == 0.0)
            startedAt = editor->playBackClock.runningSince();
        recording.collect();
    });
    watching.start(20);
    // The keys take their time; the window takes them meanwhile.
    QTest::qWait(int(playAt + heardSlots * SlotMs) + SettleMs);
    keyboard.join();
    watching.stop();
    QVERIFY(startedAt > 0.0);
    const SongClock clock = editor->playBackClock;
    window.reset();
    QVERIFY(recording.close());

    const QVector<float> band = recording.leftAlone();
    const QVector<qint64> onsets = MixRecording::onsets(band, loudest(band) / 3, QuietFrames);
    QVERIFY(onsets.size() >= heardSlots - 1);
    // Beat 8 first, in the first buffer mixed after the play-back began.
    int firstMix = 0;
    while (recording.mixes.at(firstMix).startedMs < startedAt)
        ++firstMix;
    const qint64 firstFrame = recording.firstFrameOf(recording.mixes.at(firstMix));
    QVERIFY2(onsets.first() >= firstFrame && onsets.first() < firstFrame + recording.bufferFrames,
             qPrintable(QString("the first click at frame %1, the first buffer at %2").arg(onsets.first()).arg(firstFrame)));
    const double tolerance = recording.bufferMs() + ToleranceSlackMs;
    for (int i = 0; i < onsets.size(); ++i) {
        const double position = clock.positionAt(recording.heardAt(onsets.at(i)));
        QCOMPARE(int(std::round(position)), fromBeat + i);
        if (i > 0)
            QVERIFY2(std::abs(position - std::round(position)) * SlotMs <= tolerance, qPrintable(QString::number(position)));
    }
}

HONKARAMA_TEST_MAIN_ON_OWN_DISPLAY(TestBackingPlay)
#include "tst_backingplay.moc"
