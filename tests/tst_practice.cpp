// The rules of a practice, without a window: a song slowed down is the
// same song, slower; a practice from a bar of its own counts in before it
// and judges only what starts there; a loop plays its bars again and
// again, each pass with figures of its own.

#include "JudgeReplay.h"
#include "PracticeSetup.h"
#include "SongPlay.h"

#include <QtTest>

namespace {

const double StartedAt = 1000.0;
const double TickMs = 20.0;

// A press at slot `beat`, `earlyOrLateMs` of the song's milliseconds from
// it, held for `holdBeats`.
struct Press
{
    double beat;
    double earlyOrLateMs;
    double holdBeats;
};

// Plays `song` on the key clock with a practice set-up, ticking every 20 ms
// of the song's time: the same ticks in beats at every speed.
class PracticePlay
{
public:
    PracticePlay(const Song& song, const PracticeSetup& setup)
        : play(song, 0, &heard, setup)
        , msPerSlot(60000.0 / song.bpm * 100 / setup.speedPercent)
        , speed(setup.speedPercent / 100.0)
    {
        play.start(StartedAt);
        startsAt = play.positionAt(StartedAt);
    }

    // The key clock's moment at which the pass of the play that started at
    // `passStart` stands at slot `slot`.
    double momentOf(double slot, double passStart = StartedAt) const
    {
        return passStart + (slot - startsAt) * msPerSlot;
    }

    void tickTo(double moment)
    {
        const double tickMs = TickMs / speed;
        for (; now + tickMs <= moment; now += tickMs)
            play.tick(now + tickMs);
        play.tick(moment);
        now = moment;
    }

    void strike(const QList<Press>& presses, double passStart = StartedAt)
    {
        for (const Press& press : presses) {
            const double down = momentOf(press.beat, passStart) + press.earlyOrLateMs / speed;
            const double up = down + press.holdBeats * msPerSlot;
            tickTo(down);
            play.press(1, KeyTime{ down, down + 3 });
            tickTo(up);
            play.release(1, KeyTime{ up, up + 3 });
        }
    }

    HeardPlay heard;
    SongPlay play;
    double msPerSlot;
    double speed;
    double startsAt = 0.0;
    double now = StartedAt;
};

PracticeSetup atSpeed(int percent, int startBar = 1)
{
    PracticeSetup setup;
    setup.speedPercent = percent;
    setup.startBar = startBar;
    return setup;
}

// Everything a play came to, in one line to compare.
QString outcomeOf(const PlayJudge& judge)
{
    return QString("score %1, streak %2, struck %3 of %4, failed %5, hits %6")
        .arg(judge.score)
        .arg(judge.longestStreak)
        .arg(judge.tally.notesStruck())
        .arg(judge.tally.notes())
        .arg(judge.tally.failedBeats())
        .arg(judge.tally.hits());
}

} // namespace

class TestPractice : public QObject
{
    Q_OBJECT
private slots:
    void slowerIsTheSameSongSlower_data();
    void slowerIsTheSameSongSlower();
    void setUpStaysWithinTheSong_data();
    void setUpStaysWithinTheSong();
    void startBarIsCountedInAndJudgedFrom_data();
    void startBarIsCountedInAndJudgedFrom();
    void loopPlaysItsBarsAgainEachPassOnItsOwn();
};

void TestPractice::slowerIsTheSameSongSlower_data()
{
    QTest::addColumn<int>("speedPercent");
    for (int percent = PracticeSetup::SlowestPercent; percent <= PracticeSetup::FullPercent;
         percent += PracticeSetup::PercentStep)
        QTest::addRow("%d %%", percent) << percent;
}

// The same presses, scaled in time, at every speed: the same notes struck,
// the same beats failed, the same score; the timing in the player's
// milliseconds, which are longer by as much as the song is slower.
void TestPractice::slowerIsTheSameSongSlower()
{
    QFETCH(int, speedPercent);
    // Lone notes, a held note of three slots, and a note left unplayed.
    const Song song = songOf(restsWith(24, { { 2, 1 }, { 4, 1 }, { 6, 1 }, { 7, 1 }, { 8, 1 }, { 11, 1 }, { 14, 1 },
                                             { 17, 1 }, { 19, 1 } }));
    // Early and late in the song's own milliseconds, within the windows
    // but near their edges: 250 ms is half a beat at 120 BPM.
    const QList<Press> presses{ { 2, 30, 0.3 }, { 4, -60, 0.5 }, { 6, 15, 2.8 }, { 11, 200, 0.3 },
                                { 14, -230, 0.4 }, { 19, 0, 0.5 } };
    auto outcomeAt = [&](int percent) {
        PracticePlay practice(song, atSpeed(percent));
        practice.strike(presses);
        practice.tickTo(practice.momentOf(24));
        practice.play.finish(practice.momentOf(24));
        return std::make_pair(outcomeOf(practice.play.judge), practice.play.judge.tally.meanMs());
    };
    const auto full = outcomeAt(PracticeSetup::FullPercent);
    const auto slower = outcomeAt(speedPercent);
    QVERIFY2(full.first.endsWith("streak 5, struck 6 of 7, failed 1, hits 6"), qPrintable(full.first));
    QCOMPARE(slower.first, full.first);
    QVERIFY2(qAbs(slower.second - full.second * 100 / speedPercent) < 1e-6,
             qPrintable(QString("%1 ms at %2 %").arg(slower.second).arg(speedPercent)));
}

void TestPractice::setUpStaysWithinTheSong_data()
{
    QTest::addColumn<int>("speedPercent");
    QTest::addColumn<int>("startBar");
    QTest::addColumn<int>("loopLastBar");
    QTest::addColumn<QString>("clamped");

    QTest::newRow("as it is") << 75 << 16 << 19 << "75 16 19";
    QTest::newRow("speed onto its steps") << 77 << 2 << 2 << "75 2 2";
    QTest::newRow("not below half speed") << 20 << 2 << 2 << "50 2 2";
    QTest::newRow("not above full speed") << 150 << 2 << 2 << "100 2 2";
    QTest::newRow("bar 0 is bar 1") << 100 << 0 << 1 << "100 1 1";
    QTest::newRow("past the last bar") << 100 << 99 << 120 << "100 20 20";
    QTest::newRow("a loop ends after it starts") << 100 << 10 << 3 << "100 10 10";
}

void TestPractice::setUpStaysWithinTheSong()
{
    QFETCH(int, speedPercent);
    QFETCH(int, startBar);
    QFETCH(int, loopLastBar);
    PracticeSetup setup = atSpeed(speedPercent, startBar);
    setup.loopLastBar = loopLastBar;
    const PracticeSetup clamped = setup.clampedTo(20);
    QTEST(QString("%1 %2 %3").arg(clamped.speedPercent).arg(clamped.startBar).arg(clamped.loopLastBar), "clamped");
}

void TestPractice::startBarIsCountedInAndJudgedFrom_data()
{
    QTest::addColumn<int>("bpm");
    QTest::addColumn<int>("startBar");
    QTest::addColumn<double>("startSlot");
    QTest::addColumn<double>("slotsPerBeat");

    QTest::newRow("bar 3, a slot a beat") << 120 << 3 << 8.0 << 1.0;
    QTest::newRow("bar 2, two slots a beat") << 400 << 2 << 8.0 << 2.0;
    QTest::newRow("bar 5, half slots a beat") << 50 << 5 << 8.0 << 0.5;
}

// The count-in's four beats before the start bar in place of the lead-in;
// the note held over the bar's first slot is not judged, and neither is
// anything before it: the first note judged is the first that starts at or
// after it.
void TestPractice::startBarIsCountedInAndJudgedFrom()
{
    QFETCH(int, bpm);
    QFETCH(int, startBar);
    QFETCH(double, startSlot);
    QFETCH(double, slotsPerBeat);
    // Note 1 at slots 2 and 4, note 2 held over slots 6 to 9, note 1 at
    // slots 10 and 12.
    const Song song = songOf(restsWith(16, { { 2, 1 }, { 4, 1 }, { 6, 2 }, { 7, 2 }, { 8, 2 }, { 9, 2 }, { 10, 1 },
                                             { 12, 1 } }),
                             2, bpm);
    PracticePlay practice(song, atSpeed(60, startBar));
    QCOMPARE(practice.play.startSlot(), startSlot);
    const double countInStart = startSlot - 4 * slotsPerBeat;
    QCOMPARE(practice.startsAt, countInStart);
    QCOMPARE(practice.play.countInAt(countInStart), 4);
    QCOMPARE(practice.play.countInAt(startSlot - 0.01), 1);
    QCOMPARE(practice.play.countInAt(startSlot), 0);
    QCOMPARE(practice.play.judge.tally.notes(), 2);

    // Taking up the held note on the start bar strikes nothing; the notes
    // after it are struck and the held note fails no beat.
    auto pressAt = [&](int note, double slot) {
        const double down = practice.momentOf(slot);
        practice.tickTo(down);
        practice.play.press(note, KeyTime{ down, down });
        practice.tickTo(down + practice.msPerSlot / 2);
        practice.play.release(note, KeyTime{ down + practice.msPerSlot / 2, down + practice.msPerSlot / 2 });
    };
    pressAt(2, startSlot);
    QCOMPARE(practice.play.judge.tally.hits(), 0);
    pressAt(1, 10);
    pressAt(1, 12);
    practice.tickTo(practice.momentOf(16));
    practice.play.finish(practice.momentOf(16));
    QCOMPARE(outcomeOf(practice.play.judge), QString("score 300, streak 2, struck 2 of 2, failed 0, hits 2"));
    QCOMPARE(practice.play.judge.tally.distancesMs(), (QVector<double>{ 0.0, 0.0 }));
}

// Bars 2 and 3 looped, at 75 %: three passes, the second without a key;
// each pass counts in again and has figures of its own, and the play
// never ends by itself.
void TestPractice::loopPlaysItsBarsAgainEachPassOnItsOwn()
{
    const Song song = songOf(restsWith(24, { { 0, 1 }, { 2, 1 }, { 4, 1 }, { 6, 1 }, { 8, 1 }, { 10, 1 }, { 14, 1 } }));
    PracticeSetup setup = atSpeed(75, 2);
    setup.loops = true;
    setup.loopLastBar = 3;
    PracticePlay practice(song, setup);
    QCOMPARE(practice.startsAt, 0.0);
    // A pass runs from the count-in at slot 0 to the end of bar 3, slot 12.
    const double passMs = 12 * practice.msPerSlot;
    const QList<Press> everyNote{ { 4, 10, 0.5 }, { 6, -10, 0.5 }, { 8, 20, 0.5 }, { 10, 0, 0.5 } };

    practice.strike(everyNote, StartedAt);
    practice.tickTo(StartedAt + 2 * passMs + 150);
    QCOMPARE(practice.play.passes().size(), 2);
    practice.strike(everyNote, StartedAt + 2 * passMs);
    practice.tickTo(StartedAt + 3 * passMs + 150);
    QCOMPARE(practice.play.passes().size(), 3);
    QVERIFY(!practice.play.isOver(practice.now + 1e7));

    const QList<PlayJudge>& passes = practice.play.passes();
    QVERIFY2(outcomeOf(passes.at(0)).endsWith("streak 4, struck 4 of 4, failed 0, hits 4"),
             qPrintable(outcomeOf(passes.at(0))));
    QCOMPARE(outcomeOf(passes.at(1)), QString("score 0, streak 0, struck 0 of 4, failed 4, hits 0"));
    QCOMPARE(outcomeOf(passes.at(2)), outcomeOf(passes.at(0)));
    // In the player's milliseconds: 10 ms of the song at 75 % are 13.3.
    QCOMPARE(passes.at(2).tally.distancesMs(), passes.at(0).tally.distancesMs());
    QVERIFY(qAbs(passes.at(0).tally.distancesMs().at(0) - 10 / 0.75) < 1e-6);
    // The fourth pass counts in at the start of bar 1 again.
    QCOMPARE(practice.play.countInAt(practice.play.positionAt(StartedAt + 3 * passMs + 1)), 4);
}

QTEST_GUILESS_MAIN(TestPractice)
#include "tst_practice.moc"
