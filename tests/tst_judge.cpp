// The rules of a play, judged without a window: when a press counts, what
// it scores, how held notes and failed beats count, how the streak raises
// the multiplier; and, on the key clock, presses judged at their own
// moments between the game's ticks, also when they reach the game late;
// and the count-in that brings a paused song back.

#include "JudgeReplay.h"
#include "ResumeCountIn.h"
#include "SongPlay.h"

#include <QtTest>

namespace {

const int Bpm = 120;
const double BeatMs = 60000.0 / Bpm;
// Where a play on the key clock starts its lead-in.
const double StartedAt = 1000.0;
const double TickMs = 20.0;

// A script that strikes a lone note of key 1 just after each beat.
QString strikes(const QVector<int>& beats)
{
    QStringList steps;
    for (int beat : beats)
        steps << QString("@%1.1 +1 -1").arg(beat);
    return steps.join(' ');
}

// The key clock's moment at which a song started at StartedAt stands at
// `beat`.
double momentOf(double beat, int bpm = Bpm)
{
    return StartedAt + (beat + SongBeat(bpm).leadInSlots()) * 60000.0 / bpm;
}

} // namespace

class TestJudge : public QObject
{
    Q_OBJECT
private slots:
    void judgesPresses_data();
    void judgesPresses();
    void sidesOfTheBeatAgree_data();
    void sidesOfTheBeatAgree();
    void tenthHitRaisesTheMultiplier();
    void pressesBetweenTicksAreJudgedWhenTheyCame_data();
    void pressesBetweenTicksAreJudgedWhenTheyCame();
    void lateKeysCountForTheHalfBeatBeforeThem_data();
    void lateKeysCountForTheHalfBeatBeforeThem();
    void heldNoteFallsSilentAsItEnds();
    void songsAreCountedInOnTheirBeat_data();
    void songsAreCountedInOnTheirBeat();
    void resumeCountsInOnTheSongsBeat_data();
    void resumeCountsInOnTheSongsBeat();
    void songRunsOnFromWhereItPausedAfterTheCountIn();
};

void TestJudge::judgesPresses_data()
{
    QTest::addColumn<QVector<int>>("notes");
    QTest::addColumn<int>("difficulty");
    QTest::addColumn<int>("bpm");
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("scoreMin");
    QTest::addColumn<int>("scoreMax");
    QTest::addColumn<int>("combo");
    QTest::addColumn<int>("activeNote");
    QTest::addColumn<int>("sounding");
    QTest::addColumn<int>("failedBeats");
    QTest::addColumn<bool>("streakBroken");

    const QVector<int> lone = restsWith(16, { { 10, 1 } });
    QTest::newRow("lone note after two rests: an early press hits")
        << lone << 1 << 120 << "@9.8 +1" << 100 << 100 << 1 << 1 << 1 << 0 << false;
    QTest::newRow("lone note: a press after the beat hits")
        << lone << 1 << 120 << "@10.2 +1" << 100 << 100 << 1 << 1 << 1 << 0 << false;
    // At 70 BPM a beat lasts 857.14 ms: a press a fraction of a millisecond
    // after the beat is on its side of it.
    QTest::newRow("lone note: a press less than 1 ms after the beat hits")
        << lone << 1 << 70 << "@10.0001 +1" << 100 << 100 << 1 << 1 << 1 << 0 << false;
    QTest::newRow("lone note: a press exactly on the beat hits")
        << lone << 1 << 120 << "@10 +1" << 100 << 100 << 1 << 1 << 1 << 0 << false;
    QTest::newRow("lone note: too early is refused and silent")
        << lone << 1 << 120 << "@9.45 +1" << 0 << 0 << 0 << 0 << 0 << 0 << false;
    QTest::newRow("lone note: late half still open at 10.45")
        << lone << 1 << 120 << "@10.45 +1" << 100 << 100 << 1 << 1 << 1 << 0 << false;
    QTest::newRow("lone note: missed without a streak shows nothing")
        << lone << 1 << 120 << "@10.6" << 0 << 0 << 0 << 0 << 0 << 1 << false;
    QTest::newRow("lone note: too late is refused and missed")
        << lone << 1 << 120 << "@10.55 +1 @10.7" << 0 << 0 << 0 << 0 << 0 << 1 << false;
    QTest::newRow("a miss after a hit breaks the streak")
        << restsWith(20, { { 4, 1 }, { 8, 1 } }) << 1 << 120 << "@4.1 +1 @4.4 -1 @8.7" << 100 + 30 - 1 << 100 + 30 << 0
        << 0 << 0 << 1 << true;
    QTest::newRow("early half open when the slot before differs from the one before it")
        << restsWith(16, { { 8, 1 }, { 10, 1 } }) << 1 << 120 << "@8.1 +1 -1 @9.7 +1" << 200 << 200 << 2 << 1 << 1 << 0
        << false;
    QTest::newRow("new note while holding the one before")
        << restsWith(16, { { 9, 1 }, { 10, 2 } }) << 2 << 120 << "@9.1 +1 @9.8 +2 @10.3 -1" << 200 << 300 << 2 << 2 << 2
        << 0 << false;
    QTest::newRow("held note held to its end earns holding points")
        << restsWith(16, { { 5, 1 }, { 6, 1 }, { 7, 1 } }) << 1 << 120 << "@5.1 +1 @8.3" << 100 + 290 - 1
        << 100 + 290 << 1 << 0 << 0 << 0 << false;
    // Nine hits, then the tenth on a held note: it scores 200, and each
    // beat held 200 more.
    QTest::newRow("holding points at the second multiplier")
        << restsWith(30, { { 2, 1 }, { 4, 1 }, { 6, 1 }, { 8, 1 }, { 10, 1 }, { 12, 1 }, { 14, 1 }, { 16, 1 },
                           { 18, 1 }, { 20, 1 }, { 21, 1 }, { 22, 1 } })
        << 1 << 120 << strikes({ 2, 4, 6, 8, 10, 12, 14, 16, 18 }) + " @20.1 +1 @23.3" << 900 + 200 + 580 - 1
        << 900 + 200 + 580 << 10 << 0 << 0 << 0 << false;
    QTest::newRow("held note let go early fails the next half-beat")
        << restsWith(16, { { 5, 1 }, { 6, 1 }, { 7, 1 } }) << 1 << 120 << "@5.1 +1 @6.9 -1 @7.6" << 100 + 180 - 1
        << 100 + 180 << 0 << 0 << 0 << 1 << true;
    QTest::newRow("another key lets a held note go, and it cannot be taken up again")
        << restsWith(16, { { 5, 1 }, { 6, 1 }, { 7, 1 } }) << 2 << 120 << "@5.1 +1 @6.2 +2 @6.7 -2 +1 @7.6"
        << 100 + 110 - 1 << 100 + 110 << 0 << 0 << 0 << 2 << true;
    QTest::newRow("a held note cannot be struck again in its middle")
        << restsWith(16, { { 5, 1 }, { 6, 1 }, { 7, 1 } }) << 1 << 120 << "@6.2 +1" << 0 << 0 << 0 << 0 << 0 << 1
        << false;
    QTest::newRow("nor just before its last slot")
        << restsWith(16, { { 5, 1 }, { 6, 1 }, { 7, 1 } }) << 1 << 120 << "@6.7 +1" << 0 << 0 << 0 << 0 << 0 << 2
        << false;
    QTest::newRow("a held note taken up early, before its first beat")
        << restsWith(16, { { 5, 1 }, { 6, 1 } }) << 1 << 120 << "@4.7 +1 @6.9" << 100 + 190 - 1 << 100 + 190 << 1 << 1
        << 1 << 0 << false;
    QTest::newRow("held note released in its last slot costs nothing")
        << restsWith(16, { { 5, 1 }, { 6, 1 }, { 7, 1 } }) << 1 << 120 << "@5.1 +1 @7.6 -1 @8.6" << 100 + 250 - 1
        << 100 + 250 << 1 << 0 << 0 << 0 << false;
    QTest::newRow("key above the difficulty does nothing")
        << restsWith(16, { { 10, 3 } }) << 2 << 120 << "@10.1 +3" << 0 << 0 << 0 << 0 << 0 << 0 << false;
    QTest::newRow("note above the difficulty cannot be hit")
        << restsWith(16, { { 10, 3 } }) << 2 << 120 << "@10.1 +1 @10.6" << 0 << 0 << 0 << 0 << 0 << 1 << false;
    QTest::newRow("presses in the lead-in are silent")
        << lone << 1 << 120 << "@-5 +1 @-4" << 0 << 0 << 0 << 0 << 0 << 0 << false;
    // The slot before slot 0 is a rest, so a note there starts like any
    // other; a note in slot 0 left unplayed still fails no beat.
    QTest::newRow("a note in slot 0, struck before its beat")
        << restsWith(16, { { 0, 1 } }) << 1 << 120 << "@-0.2 +1" << 100 << 100 << 1 << 1 << 1 << 0 << false;
    QTest::newRow("a note in slot 0, struck after its beat")
        << restsWith(16, { { 0, 1 } }) << 1 << 120 << "@0.2 +1" << 100 << 100 << 1 << 1 << 1 << 0 << false;
    QTest::newRow("a note in slot 0, not played")
        << restsWith(16, { { 0, 1 } }) << 1 << 120 << "@1.6" << 0 << 0 << 0 << 0 << 0 << 0 << false;
    QTest::newRow("a note in slot 1, struck before its beat")
        << restsWith(16, { { 1, 1 } }) << 1 << 120 << "@0.7 +1" << 100 << 100 << 1 << 1 << 1 << 0 << false;
    QTest::newRow("a note in slot 1, struck after its beat")
        << restsWith(16, { { 1, 1 } }) << 1 << 120 << "@1.3 +1" << 100 << 100 << 1 << 1 << 1 << 0 << false;
    // The slot after the last one is a rest, and presses in the last slot
    // are judged; the half-beats there still fail nothing.
    QTest::newRow("a note in the last slot, struck before its beat")
        << restsWith(12, { { 11, 1 } }) << 1 << 120 << "@10.7 +1" << 100 << 100 << 1 << 1 << 1 << 0 << false;
    QTest::newRow("a note in the last slot, struck after its beat")
        << restsWith(12, { { 11, 1 } }) << 1 << 120 << "@11.3 +1" << 100 << 100 << 1 << 1 << 1 << 0 << false;
    QTest::newRow("a note in the last slot is never missed")
        << restsWith(12, { { 11, 1 } }) << 1 << 120 << "@12.6" << 0 << 0 << 0 << 0 << 0 << 0 << false;
    QTest::newRow("a press before the last slot's rest is refused")
        << restsWith(12, { { 10, 1 } }) << 1 << 120 << "@10.7 +1" << 0 << 0 << 0 << 0 << 0 << 1 << false;
    QTest::newRow("a press after the last slot stands without sound")
        << lone << 1 << 120 << "@16.05 +1" << 0 << 0 << 0 << 1 << 0 << 1 << false;
    QTest::newRow("past the end the note stands no longer")
        << lone << 1 << 120 << "@16.05 +1 @16.3" << 0 << 0 << 0 << 0 << 0 << 1 << false;
    QTest::newRow("pressing again inside the same window scores again")
        << lone << 1 << 120 << "@10.1 +1 -1 @10.2 +1" << 200 << 200 << 2 << 1 << 1 << 0 << false;
}

void TestJudge::judgesPresses()
{
    QFETCH(QVector<int>, notes);
    QFETCH(int, difficulty);
    QFETCH(int, bpm);
    QFETCH(QString, script);
    QFETCH(int, scoreMin);
    QFETCH(int, scoreMax);
    QFETCH(int, failedBeats);

    const Song song = songOf(notes, difficulty, bpm);
    JudgeReplay replay(song);
    replay.play(script);

    const PlayJudge& judge = replay.judge;
    QVERIFY2(judge.score >= scoreMin && judge.score <= scoreMax, qPrintable(QString("score %1").arg(judge.score)));
    QTEST(judge.combo, "combo");
    QTEST(judge.activeNote, "activeNote");
    QTEST(replay.heard.sounding, "sounding");
    QCOMPARE(replay.heard.failedBeats, failedBeats);
    QCOMPARE(judge.tally.failedBeats(), failedBeats);
    QTEST(replay.heard.streaksBroken > 0, "streakBroken");
}

// A press a millisecond before a note's beat and one a millisecond after
// it come to the same, wherever the note stands.
void TestJudge::sidesOfTheBeatAgree_data()
{
    QTest::addColumn<QVector<int>>("notes");
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("scoreOfTheNotesBefore");

    // Note 1 in slot 10 of 16, at 120 BPM, after...
    QTest::newRow("two rests") << restsWith(16, { { 10, 1 } }) << "" << 0;
    QTest::newRow("a held note let go")
        << restsWith(16, { { 7, 2 }, { 8, 2 }, { 9, 2 }, { 10, 1 } }) << "@7.1 +2 @9.8 -2" << 100 + 270;
    QTest::newRow("a held note held on") << restsWith(16, { { 7, 2 }, { 8, 2 }, { 9, 2 }, { 10, 1 } }) << "@7.1 +2"
                                         << 100 + 290;
    QTest::newRow("a note of another lane")
        << restsWith(16, { { 9, 2 }, { 10, 1 } }) << "@9.1 +2 -2" << 100;
    QTest::newRow("a held note of the same lane")
        << restsWith(16, { { 7, 1 }, { 8, 1 }, { 10, 1 } }) << "@7.1 +1 @8.8 -1" << 100 + 170;
}

void TestJudge::sidesOfTheBeatAgree()
{
    QFETCH(QVector<int>, notes);
    QFETCH(QString, before);
    QFETCH(int, scoreOfTheNotesBefore);

    const Song song = songOf(notes, 2);
    const double millisecond = 1.0 / BeatMs;
    for (double at : { 10.0 - millisecond, 10.0 + millisecond }) {
        JudgeReplay replay(song);
        replay.play(before);
        const int combo = replay.judge.combo;
        replay.play(QString("@%1 +1 @10.45 -1 @12").arg(at, 0, 'f', 6));
        const QString side = at < 10 ? "before the beat" : "after the beat";
        QVERIFY2(replay.judge.combo == combo + 1, qPrintable(side));
        QCOMPARE(replay.judge.tally.notesStruck(), replay.judge.tally.notes());
        QCOMPARE(replay.judge.tally.failedBeats(), 0);
        // The hit's 100 points and, pressed before the beat, nothing held
        // before the note's own slot.
        QVERIFY2(qAbs(replay.judge.score - (scoreOfTheNotesBefore + 100 + 45)) <= 2,
                 qPrintable(QString("%1: score %2").arg(side).arg(replay.judge.score)));
    }
}

void TestJudge::tenthHitRaisesTheMultiplier()
{
    QMap<int, int> placed;
    for (int hit = 0; hit < 12; ++hit)
        placed[2 + 2 * hit] = 1;
    const Song song = songOf(restsWith(30, placed));
    JudgeReplay replay(song);
    replay.play(strikes({ 2, 4, 6, 8, 10, 12, 14, 16, 18 }));
    QCOMPARE(replay.judge.score, 900);
    QCOMPARE(replay.judge.factor(), 1);
    QCOMPARE(replay.heard.multiplierRaises, 0);

    // The tenth hit already scores at the new multiplier.
    replay.play("@20.1 +1");
    QCOMPARE(replay.judge.combo, 10);
    QCOMPARE(replay.judge.factor(), 2);
    QCOMPARE(replay.judge.score, 1100);
    QCOMPARE(replay.heard.multiplierRaises, 1);
    QCOMPARE(replay.judge.longestStreak, 10);
}

// Keys on the key clock, ticks every 20 ms from the start: each press is
// judged where the song stood the moment it went down, in between ticks,
// moved by the input offset.
void TestJudge::pressesBetweenTicksAreJudgedWhenTheyCame_data()
{
    QTest::addColumn<QList<double>>("fromBeatsMs");
    QTest::addColumn<int>("inputOffsetMs");
    QTest::addColumn<double>("meanMs");
    QTest::addColumn<double>("spreadMs");

    QTest::newRow("exactly on the beats") << QList<double>{ 0, 0, 0 } << 0 << 0.0 << 0.0;
    QTest::newRow("13 ms late, 7 ms into a tick") << QList<double>{ 13, 13, 13 } << 0 << 13.0 << 0.0;
    QTest::newRow("early and late by fractions of a millisecond")
        << QList<double>{ -3.25, 4.5, 1.75 } << 0 << 1.0 << 3.20806;
    QTest::newRow("the input offset moves every press")
        << QList<double>{ 40, 40, 40 } << 30 << 10.0 << 0.0;
}

void TestJudge::pressesBetweenTicksAreJudgedWhenTheyCame()
{
    QFETCH(QList<double>, fromBeatsMs);
    QFETCH(int, inputOffsetMs);
    QFETCH(double, meanMs);
    QFETCH(double, spreadMs);

    const Song song = songOf(restsWith(12, { { 2, 1 }, { 4, 1 }, { 6, 1 } }));
    SongPlay play(song, inputOffsetMs);
    play.start(StartedAt);
    const QList<int> beats{ 2, 4, 6 };
    double now = StartedAt;
    for (int hit = 0; hit < beats.size(); ++hit) {
        const double down = momentOf(beats.at(hit)) + fromBeatsMs.at(hit);
        while (now + TickMs < down) {
            now += TickMs;
            play.tick(now);
        }
        // The key comes 5 ms after it went down, before the next tick.
        play.press(1, KeyTime{ down, down + 5 });
        play.release(1, KeyTime{ down + 50, down + 55 });
    }
    play.finish(momentOf(12));

    const PlayTally& tally = play.judge.tally;
    QCOMPARE(tally.notesStruck(), 3);
    QCOMPARE(tally.failedBeats(), 0);
    QVERIFY2(qAbs(tally.meanMs() - meanMs) < 1e-9, qPrintable(QString::number(tally.meanMs(), 'f', 12)));
    QVERIFY2(qAbs(tally.spreadMs() - spreadMs) < 1e-3, qPrintable(QString::number(tally.spreadMs(), 'f', 6)));
}

// A key reaches the game some time after it went down. As long as that is
// less than the time the half-beats wait, a press stamped before a
// half-beat strikes its note and that half-beat fails nothing; a key that
// comes after the half-beat was decided comes too late for it.
void TestJudge::lateKeysCountForTheHalfBeatBeforeThem_data()
{
    QTest::addColumn<double>("delayMs");
    QTest::addColumn<bool>("struck");

    QTest::newRow("at once") << 0.0 << true;
    QTest::newRow("90 ms late, after the half-beat") << 90.0 << true;
    QTest::newRow("later than the half-beats wait") << SongPlay::DecisionLagMs + 30 << false;
}

void TestJudge::lateKeysCountForTheHalfBeatBeforeThem()
{
    QFETCH(double, delayMs);
    QFETCH(bool, struck);

    const Song song = songOf(restsWith(16, { { 10, 1 } }));
    SongPlay play(song, 0);
    play.start(StartedAt);
    // Down 20 ms before the half-beat after the note's beat, the last
    // moment it strikes the note.
    const double down = momentOf(10.5) - 20;
    for (double now = StartedAt; now < down + delayMs; now += TickMs)
        play.tick(now);
    // The tick before the key was read.
    play.tick(down + delayMs);
    play.press(1, KeyTime{ down, down + delayMs });
    play.finish(momentOf(16));

    QCOMPARE(play.judge.tally.notesStruck(), struck ? 1 : 0);
    QCOMPARE(play.judge.tally.failedBeats(), struck ? 0 : 1);
    QCOMPARE(play.judge.combo, struck ? 1 : 0);
}

// The judging runs behind the song, but the horn does not: a note held
// past its last slot falls silent as the song leaves it.
void TestJudge::heldNoteFallsSilentAsItEnds()
{
    const Song song = songOf(restsWith(16, { { 5, 1 }, { 6, 1 } }));
    HeardPlay heard;
    SongPlay play(song, 0, &heard);
    play.start(StartedAt);
    play.press(1, KeyTime{ momentOf(5.1), momentOf(5.1) });
    QCOMPARE(heard.sounding, 1);
    play.tick(momentOf(6.9));
    QCOMPARE(heard.sounding, 1);
    play.tick(momentOf(7.02));
    QCOMPARE(heard.sounding, 0);
    // The judging has not yet got there: the note is still held, but the
    // field shows it silent.
    QCOMPARE(play.judge.activeNote, 1);
    QCOMPARE(play.judge.shownNote(), 0);
    play.tick(momentOf(7.3));
    QCOMPARE(play.judge.activeNote, 0);
    QCOMPARE(play.judge.tally.failedBeats(), 0);
}

void TestJudge::songsAreCountedInOnTheirBeat_data()
{
    QTest::addColumn<int>("bpm");
    QTest::addColumn<double>("slotsPerBeat");
    QTest::addColumn<int>("leadIn");
    // The count-in's 4, 3, 2, 1 and after it, as the song stands at these
    // slots.
    QTest::addColumn<QVector<double>>("at");
    QTest::addColumn<QVector<int>>("shown");
    QTest::newRow("a slot a beat") << 120 << 1.0 << 10 << QVector<double>{ -10, -4.01, -4, -3.5, -2, -1, -0.01, 0 }
                                   << QVector<int>{ 0, 0, 4, 4, 2, 1, 1, 0 };
    QTest::newRow("the fastest beat") << 200 << 1.0 << 10 << QVector<double>{ -4, -1 } << QVector<int>{ 4, 1 };
    // Ten slots hold five beats: the lead-in stays.
    QTest::newRow("two slots a beat") << 400 << 2.0 << 10 << QVector<double>{ -8, -7.9, -2, -0.1 }
                                      << QVector<int>{ 4, 4, 1, 1 };
    // Ten slots of sixteenths hold 2.5 beats: four beats of lead-in.
    QTest::newRow("sixteenths at 600") << 600 << 4.0 << 16 << QVector<double>{ -16, -12.1, -12, -4, -0.5 }
                                       << QVector<int>{ 4, 4, 3, 1, 1 };
    QTest::newRow("the fastest tempo") << 1000 << 8.0 << 32 << QVector<double>{ -32, -8 } << QVector<int>{ 4, 1 };
    QTest::newRow("the slowest beat") << 60 << 1.0 << 10 << QVector<double>{ -4, -1 } << QVector<int>{ 4, 1 };
    QTest::newRow("half slots a beat") << 50 << 0.5 << 10 << QVector<double>{ -2, -1.6, -0.5 } << QVector<int>{ 4, 4, 1 };
    QTest::newRow("no tempo") << 0 << 1.0 << 10 << QVector<double>{ -4 } << QVector<int>{ 4 };
}

void TestJudge::songsAreCountedInOnTheirBeat()
{
    QFETCH(int, bpm);
    QFETCH(QVector<double>, at);
    QFETCH(QVector<int>, shown);
    const SongBeat beat(bpm);
    QTEST(beat.slotsPerBeat(), "slotsPerBeat");
    QTEST(beat.leadInSlots(), "leadIn");
    if (bpm > 0)
        QVERIFY(beat.beatsPerMinute() >= SongBeat::SlowestBpm && beat.beatsPerMinute() <= SongBeat::FastestBpm);
    QVector<int> counted;
    for (double slot : at)
        counted << beat.countInAt(slot);
    QCOMPARE(counted, shown);

    // The play starts its lead-in that far ahead of slot 0.
    Song song;
    song.bpm = bpm;
    song.notes = QVector<int>(4, 0);
    SongPlay play(song, 0);
    play.start(StartedAt);
    QCOMPARE(play.positionAt(StartedAt), -double(beat.leadInSlots()));
}

// Three clicks on the song's beat, the first at once, placed where the
// song's beats would fall had it been running, so that its next beat comes
// a beat after the last; at least half a beat from the last click to the
// song running on.
void TestJudge::resumeCountsInOnTheSongsBeat_data()
{
    QTest::addColumn<int>("bpm");
    QTest::addColumn<int>("speedPercent");
    QTest::addColumn<double>("pausedAt");
    // From the resuming key, in ms.
    QTest::addColumn<QVector<double>>("clicks");
    QTest::addColumn<double>("runsOn");
    QTest::newRow("paused on a beat") << 120 << 100 << 3.0 << QVector<double>{ 0, 500, 1000 } << 1500.0;
    QTest::newRow("a quarter after a beat") << 120 << 100 << 3.25 << QVector<double>{ 0, 500, 1000 } << 1625.0;
    QTest::newRow("past the middle of a beat: the 1 falls on its beat")
        << 120 << 100 << 3.6 << QVector<double>{ 0, 500, 1000 } << 1300.0;
    QTest::newRow("in the middle: half a beat after the 1") << 120 << 100 << 3.5 << QVector<double>{ 0, 500, 1000 }
                                                             << 1250.0;
    QTest::newRow("sixteenths: four slots a beat") << 600 << 100 << 10.0 << QVector<double>{ 0, 400, 800 } << 1000.0;
    QTest::newRow("half speed: beats twice as long") << 120 << 50 << 3.0 << QVector<double>{ 0, 1000, 2000 } << 3000.0;
    QTest::newRow("in the lead-in") << 120 << 100 << -7.0 << QVector<double>{ 0, 500, 1000 } << 1500.0;
    QTest::newRow("no tempo: at once") << 0 << 100 << 3.0 << QVector<double>{} << 0.0;
}

void TestJudge::resumeCountsInOnTheSongsBeat()
{
    QFETCH(int, bpm);
    QFETCH(int, speedPercent);
    QFETCH(double, pausedAt);
    QFETCH(QVector<double>, clicks);
    QFETCH(double, runsOn);
    const double resumedAt = 50000.0;
    const ResumeCountIn countIn(SongBeat(bpm), speedPercent / 100.0, pausedAt, resumedAt);
    QVector<double> heard;
    for (double click : countIn.clicks())
        heard << click - resumedAt;
    QCOMPARE(heard, clicks);
    QCOMPARE(countIn.resumesAt() - resumedAt, runsOn);
    if (clicks.isEmpty()) {
        QCOMPARE(countIn.countAt(resumedAt), 0);
        return;
    }
    // 3 from the first click, 2 from the second, 1 from the third, then
    // nothing once the song runs on.
    QCOMPARE(countIn.countAt(resumedAt), 3);
    QCOMPARE(countIn.countAt(resumedAt + clicks.at(1) - 0.5), 3);
    QCOMPARE(countIn.countAt(resumedAt + clicks.at(1)), 2);
    QCOMPARE(countIn.countAt(resumedAt + clicks.at(2)), 1);
    QCOMPARE(countIn.countAt(countIn.resumesAt() - 0.5), 1);
    QCOMPARE(countIn.countAt(countIn.resumesAt()), 0);
    QVERIFY(countIn.resumesAt() - countIn.clicks().last() >= 0.5 * (clicks.at(1) - clicks.at(0)));
}

// The song stands where it paused through the pause and the count-in, and
// runs on from exactly there the moment the count-in ends, however late
// the game next looks: the paused time does not count. A pause in the
// count-in takes it back, the song still where it stood.
void TestJudge::songRunsOnFromWhereItPausedAfterTheCountIn()
{
    Song song = songOf(restsWith(20, { { 6, 1 } }));
    SongPlay play(song, 0);
    play.start(StartedAt);
    const double pausedAt = momentOf(3.25);
    play.pause(pausedAt);
    QCOMPARE(play.positionAt(pausedAt + 9000.0), 3.25);

    // A count-in from a pause at 3.25 lasts 3.25 beats.
    double resumedAt = pausedAt + 10000.0;
    play.resumeAfterCountIn(resumedAt);
    QVERIFY(play.isCountingInAt(resumedAt + 1000.0));
    play.pause(resumedAt + 1000.0);
    QVERIFY(!play.resumeCountIn());
    QCOMPARE(play.positionAt(resumedAt + 1200.0), 3.25);

    resumedAt += 5000.0;
    play.resumeAfterCountIn(resumedAt);
    const double runsOnAt = resumedAt + 3.25 * BeatMs;
    QCOMPARE(play.resumeCountIn()->resumesAt(), runsOnAt);
    play.tick(runsOnAt - 1.0);
    QVERIFY(play.isPaused());
    QCOMPARE(play.positionAt(runsOnAt - 1.0), 3.25);
    // The first the play hears of the key clock after the count-in is a
    // press on the note's beat: judged on the song running on from the end
    // of the count-in.
    const double struck = runsOnAt + 2.75 * BeatMs;
    play.press(1, KeyTime{ struck, struck });
    QVERIFY(!play.isPaused());
    QCOMPARE(play.positionAt(runsOnAt), 3.25);
    QCOMPARE(play.positionAt(struck), 6.0);
    QCOMPARE(play.judge.combo, 1);
}

QTEST_GUILESS_MAIN(TestJudge)
#include "tst_judge.moc"
