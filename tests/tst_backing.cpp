// The band behind the horn, heard through SDL's disk driver with every
// buffer stamped by the mixer watch: the count-in's clicks on the four
// beats before slot 0, a backing's every click where the song's clock puts
// its beat, a paused band resuming where it stopped, a play-back from a
// beat starting the band at that beat, the settings of its volume and of
// the count-in; and every backing that cannot be played answered with one
// console line and the drum groove.

#include "Backing.h"
#include "BackingFile.h"
#include "BackingFixtures.h"
#include "BackingMixer.h"
#include "GameClock.h"
#include "GameFolders.h"
#include "MidiBacking.h"
#include "MidiEvents.h"
#include "MidiScanner.h"
#include "MixRecording.h"
#include "Song.h"
#include "SongBeat.h"
#include "SoundFontSynth.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <sys/stat.h>

namespace {

using namespace BackingFixtures;

const int BufferFrames = 256;
// How far a sound may lie from its moment: a buffer, since a buffer mixed
// a moment late is heard no later for it, and 5 ms more.
const double ToleranceSlackMs = 5.0;
// A recording slowed with its pitch kept has each click where the
// stretcher puts it: within a few ms of its moment, up to 5 ms at half
// speed.
const double StretcherSlackMs = 5.0;
const int ReadEveryMs = 100;
// A click rises from silence: quiet for this long before it.
const int QuietFrames = MixRecording::Rate / 50;
// A band that stops falls silent over this.
const double FadeMs = 1000.0 * BackingMixer::FadeFrames / MixRecording::Rate;

enum class Band { Midi, Ogg, Groove };

double FrameMs()
{
    return 1000.0 / MixRecording::Rate;
}

QByteArray writeSong(const QString& path, int bpm, int slotCount)
{
    QByteArray text = "NAME Clicks\nBPM " + QByteArray::number(bpm) + "\nDIFFICULTY EASY\n";
    // One note, so that the song is one a game can play.
    for (int slot = 0; slot < slotCount; ++slot)
        text += slot == 0 ? "1\n" : "0\n";
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return QByteArray();
    return text;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

GameFolders testFolders(const QTemporaryDir& dir)
{
    return GameFolders::workingFolder(dir.filePath("player-data"), dir.filePath("player-config"));
}

// A song's clock as the game starts it: its lead-in from now on, at
// `speedPercent` of its tempo.
struct SongStart
{
    SongClock clock;
    double startedMs = 0.0;
    double msPerSlot = 0.0;
    double startsAt = 0.0;

    SongStart(int bpm, double startsAtSlot, int speedPercent = SongClock::FullSpeed)
        : clock(bpm, startsAtSlot, speedPercent)
        , startedMs(GameClock::nowMs())
        , msPerSlot(60000.0 / bpm * SongClock::FullSpeed / speedPercent)
        , startsAt(startsAtSlot)
    {
        clock.start(startedMs);
    }

    // The game's moment at which the song stands at `slot`.
    double momentOf(double slot) const { return startedMs + (slot - startsAt) * msPerSlot; }
};

// Waits `ms` on the event loop, taking the watch's stamps as it goes.
void listen(MixRecording& recording, int ms)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < ms) {
        QTest::qWait(std::min<qint64>(ReadEveryMs, ms - waited.elapsed()));
        recording.collect();
    }
}

float loudest(const QVector<float>& signal)
{
    float peak = 0.0f;
    for (float sample : signal)
        peak = std::max(peak, std::abs(sample));
    return peak;
}

// How far each onset lies from the nearest of `moments`; every moment
// must have exactly one onset near it.
struct Placement
{
    double largestMs = 0.0;
    int matched = 0;
    int strays = 0;
};

Placement place(const MixRecording& recording, const QVector<qint64>& onsets, const QVector<double>& moments,
                double toleranceMs)
{
    Placement placement;
    QVector<bool> taken(moments.size(), false);
    for (qint64 onset : onsets) {
        if (!recording.stamped(onset)) {
            ++placement.strays;
            continue;
        }
        const double heard = recording.heardAt(onset);
        int nearest = -1;
        for (int i = 0; i < moments.size(); ++i) {
            if (nearest < 0 || std::abs(moments.at(i) - heard) < std::abs(moments.at(nearest) - heard))
                nearest = i;
        }
        const double error = nearest < 0 ? 1e9 : heard - moments.at(nearest);
        if (std::abs(error) > toleranceMs || taken.at(nearest)) {
            qInfo("stray onset heard at %.1f ms, %.1f ms from the nearest moment", heard - moments.first(), error);
            ++placement.strays;
            continue;
        }
        taken[nearest] = true;
        ++placement.matched;
        placement.largestMs = std::max(placement.largestMs, std::abs(error));
    }
    return placement;
}

// The onsets of a click track's clicks. A slowed recording's click has a
// faint echo of the stretcher's some 20 ms after it, a part of the click
// rather than a sound of its own.
QVector<qint64> clickOnsets(const QVector<float>& heard, bool slowed)
{
    return MixRecording::onsets(heard, loudest(heard) / (slowed ? 2 : 3), slowed ? QuietFrames : QuietFrames / 4);
}

} // namespace

Q_DECLARE_METATYPE(Band)

class TestBacking : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void findsTheBackingBesideTheSong_data();
    void findsTheBackingBesideTheSong();
    void soundsWhereTheClockPutsThem_data();
    void soundsWhereTheClockPutsThem();
    void pausedBandResumesWhereItStopped_data();
    void pausedBandResumesWhereItStopped();
    void stoppedBandFadesOut_data();
    void stoppedBandFadesOut();
    void playBackFromABeatStartsTheBandThere();
    void countInAndVolumeAsSet_data();
    void countInAndVolumeAsSet();
    void unplayableBackingsGiveTheGroove_data();
    void unplayableBackingsGiveTheGroove();
    void synthesiserStartsANoteAtItsFrame_data();
    void synthesiserStartsANoteAtItsFrame();

private:
    // A song of `slotCount` rests at `bpm` beside a MIDI click track of a
    // click a slot; read back into `song`.
    bool clickSong(const QString& name, int bpm, int slotCount, Song* song);

    QTemporaryDir dir;
};

bool TestBacking::clickSong(const QString& name, int bpm, int slotCount, Song* song)
{
    const QString songFile = dir.filePath(name + ".song");
    return !writeSong(songFile, bpm, slotCount).isEmpty()
        && writeFile(dir.filePath(name + ".mid"), midiClickTrack(bpm, slotCount)) && song->loadFile(songFile);
}

void TestBacking::initTestCase()
{
    QVERIFY(dir.isValid());
}

void TestBacking::soundsWhereTheClockPutsThem_data()
{
    QTest::addColumn<Band>("band");
    QTest::addColumn<int>("bpm");
    QTest::addColumn<int>("fileRate");
    // The band's sounds, one every so many slotCount.
    QTest::addColumn<double>("slotsApart");
    QTest::addColumn<int>("speedPercent");
    QTest::newRow("MIDI, a slot a beat") << Band::Midi << 120 << 0 << 1.0 << 100;
    // Sixteenths at 480 a minute: a beat of 120, four beats of lead-in.
    QTest::newRow("MIDI, four slotCount a beat") << Band::Midi << 480 << 0 << 4.0 << 100;
    QTest::newRow("Ogg Vorbis at the mixer's rate") << Band::Ogg << 120 << 44100 << 1.0 << 100;
    QTest::newRow("Ogg Vorbis at 48000 Hz") << Band::Ogg << 120 << 48000 << 1.0 << 100;
    // A recording slowed with its pitch kept, practised slower.
    QTest::newRow("Ogg Vorbis at 75 %") << Band::Ogg << 120 << 48000 << 1.0 << 75;
    QTest::newRow("Ogg Vorbis at 50 %") << Band::Ogg << 200 << 44100 << 1.0 << 50;
    // Kick or snare on every beat; the hi-hat between is too soft to tell
    // beside them.
    QTest::newRow("the drum groove") << Band::Groove << 150 << 0 << 1.0 << 100;
    // A song practised slower: the synthesiser's notes, the drums and the
    // count-in where the slower clock puts them, every sound at its own
    // pitch, none of them skipped or jumped to.
    QTest::newRow("MIDI at half speed") << Band::Midi << 200 << 0 << 1.0 << 50;
    QTest::newRow("the drum groove at 75 %") << Band::Groove << 150 << 0 << 1.0 << 75;
}

void TestBacking::soundsWhereTheClockPutsThem()
{
    QFETCH(Band, band);
    QFETCH(int, bpm);
    QFETCH(int, fileRate);
    QFETCH(double, slotsApart);
    QFETCH(int, speedPercent);
    const SongBeat beat(bpm);
    const int beats = 12;
    const int slotCount = int(beats * beat.slotsPerBeat());
    const QString songFile = dir.filePath(QString("%1-%2-%3-%4.song").arg(int(band)).arg(bpm).arg(fileRate).arg(speedPercent));
    QVERIFY(!writeSong(songFile, bpm, slotCount).isEmpty());
    const QString base = songFile.left(songFile.size() - 5);
    const int quarterBpm = int(beat.beatsPerMinute());
    if (band == Band::Midi)
        QVERIFY(writeFile(base + ".mid", midiClickTrack(quarterBpm, beats)));
    if (band == Band::Ogg)
        QVERIFY(writeFile(base + ".ogg", oggClickTrack(quarterBpm, beats, fileRate)));
    Song song;
    QVERIFY(song.loadFile(songFile));

    MixRecording recording;
    QVERIFY(recording.open(dir.filePath("mixed.raw"), BufferFrames));
    Backing backing(song, testFolders(dir));
    QCOMPARE(int(backing.kind()), band == Band::Midi ? int(Backing::Midi) : band == Band::Ogg ? int(Backing::Ogg) : int(Backing::Groove));
    const SongStart start(bpm, -beat.leadInSlots(), speedPercent);
    const quint64 jumpsBefore = BackingMixer::ofTheMixer().jumps();
    backing.play(start.clock, KeyClock(), true, Settings::MaxVolumePercent);
    listen(recording, int(start.momentOf(slotCount) - GameClock::nowMs()) + 500);
    backing.stop();
    QVERIFY(recording.close());
    const bool slowed = speedPercent < SongClock::FullSpeed;
    const double tolerance = recording.bufferMs() + ToleranceSlackMs + (slowed ? StretcherSlackMs : 0.0);

    // The count-in sounds in the middle, so in the right channel too, where
    // no click track is; before slot 0 the groove is silent.
    QVector<double> countIn;
    for (int before = SongBeat::CountInBeats; before >= 1; --before)
        countIn << start.momentOf(beat.slotOfBeat(-before));
    const qint64 slotZero = recording.frameHeardAt(start.momentOf(0.0) - tolerance);
    const QVector<float> leadIn = recording.right.mid(0, int(slotZero));
    const Placement counted = place(recording, MixRecording::onsets(leadIn, loudest(leadIn) / 4, QuietFrames), countIn, tolerance);
    QCOMPARE(counted.matched, int(SongBeat::CountInBeats));
    QCOMPARE(counted.strays, 0);

    // The band from slot 0 on, one sound every so many slotCount.
    QVector<double> moments;
    for (double slot = 0.0; slot < slotCount; slot += slotsApart)
        moments << start.momentOf(slot);
    const QVector<float> heard = (band == Band::Groove ? recording.left : recording.leftAlone()).mid(int(slotZero));
    QVector<qint64> onsets = clickOnsets(heard, slowed);
    for (qint64& onset : onsets)
        onset += slotZero;
    const Placement played = place(recording, onsets, moments, tolerance);
    qInfo("%d sounds, the farthest %.2f ms from its moment (allowed %.1f ms); %llu jumps", played.matched,
          played.largestMs, tolerance, (unsigned long long)BackingMixer::ofTheMixer().jumps());
    QCOMPARE(played.matched, moments.size());
    QCOMPARE(played.strays, 0);
    // The band went to the song's moment once, as it started, and followed
    // the clock from there.
    QCOMPARE(BackingMixer::ofTheMixer().jumps() - jumpsBefore, quint64(1));
}

void TestBacking::findsTheBackingBesideTheSong_data()
{
    QTest::addColumn<QStringList>("shipped");
    QTest::addColumn<QStringList>("own");
    QTest::addColumn<QString>("songFile");
    QTest::addColumn<QString>("backing");
    const QStringList shippedSong{ "ode.song", "ode.mid" };
    QTest::newRow("a MIDI file beside the song") << shippedSong << QStringList() << "shipped/ode.song" << "shipped/ode.mid";
    QTest::newRow("an Ogg Vorbis file") << QStringList{ "ode.song", "ode.ogg" } << QStringList() << "shipped/ode.song"
                                        << "shipped/ode.ogg";
    QTest::newRow("both: the MIDI file") << QStringList{ "ode.song", "ode.ogg", "ode.mid" } << QStringList()
                                         << "shipped/ode.song" << "shipped/ode.mid";
    QTest::newRow("none") << QStringList{ "ode.song", "joy.mid", "ode.midi" } << QStringList() << "shipped/ode.song"
                          << "";
    // The player's own copy of a shipped song keeps the shipped band.
    QTest::newRow("the player's copy of a shipped song") << shippedSong << QStringList{ "ode.song" }
                                                         << "own/ode.song" << "shipped/ode.mid";
    QTest::newRow("the player's copy with a band of its own") << shippedSong << QStringList{ "ode.song", "ode.ogg" }
                                                              << "own/ode.song" << "own/ode.ogg";
    QTest::newRow("a song of the player's own") << shippedSong << QStringList{ "joy.song" } << "own/joy.song" << "";
    // Refused when it is read, not passed over.
    QTest::newRow("a directory in a backing's place") << QStringList{ "ode.song", "ode.mid/" } << QStringList()
                                                      << "shipped/ode.song" << "shipped/ode.mid";
}

void TestBacking::findsTheBackingBesideTheSong()
{
    QFETCH(QStringList, shipped);
    QFETCH(QStringList, own);
    QFETCH(QString, songFile);
    QFETCH(QString, backing);
    QTemporaryDir folders;
    const QString installed = folders.filePath("share");
    const QString ownSongs = folders.filePath("data/songs");
    const auto make = [](const QString& folder, const QStringList& names) {
        QDir().mkpath(folder);
        for (const QString& name : names) {
            if (name.endsWith('/'))
                QDir(folder).mkdir(name);
            else
                writeFile(QDir(folder).filePath(name), "x");
        }
    };
    make(installed + "/shipped-songs", shipped);
    make(ownSongs, own);
    const GameFolders game = GameFolders::installed(installed, folders.filePath("data"), folders.filePath("config"));
    const auto real = [&](QString path) {
        return path.isEmpty() ? path
                              : path.replace("shipped/", game.shippedSongsFolder()).replace("own/", game.playerSongsFolder());
    };
    const BackingFile found = BackingFile::of(real(songFile), game);
    QCOMPARE(QDir::cleanPath(found.path()), QDir::cleanPath(real(backing)));
    QCOMPARE(found.kind() == BackingFile::None, backing.isEmpty());
}

// Paused between two clicks, the band is silent until the song resumes;
// then the next click comes where the song's clock, the pause taken out,
// puts it: the band went on from where it stopped.
void TestBacking::pausedBandResumesWhereItStopped_data()
{
    QTest::addColumn<Band>("band");
    QTest::addColumn<int>("speedPercent");
    QTest::newRow("MIDI") << Band::Midi << 100;
    // The stretcher starts again at the resume, with nothing of where it
    // was before the pause.
    QTest::newRow("Ogg Vorbis at 75 %") << Band::Ogg << 75;
}

void TestBacking::pausedBandResumesWhereItStopped()
{
    QFETCH(Band, band);
    QFETCH(int, speedPercent);
    const int bpm = 120;
    const int slotCount = 12;
    Song song;
    if (band == Band::Midi) {
        QVERIFY(clickSong("paused", bpm, slotCount, &song));
    } else {
        const QString songFile = dir.filePath("paused-ogg.song");
        QVERIFY(!writeSong(songFile, bpm, slotCount).isEmpty());
        QVERIFY(writeFile(dir.filePath("paused-ogg.ogg"), oggClickTrack(bpm, slotCount, MixRecording::Rate)));
        QVERIFY(song.loadFile(songFile));
    }
    MixRecording recording;
    QVERIFY(recording.open(dir.filePath("paused.raw"), BufferFrames));
    Backing backing(song, testFolders(dir));
    QCOMPARE(int(backing.kind()), band == Band::Midi ? int(Backing::Midi) : int(Backing::Ogg));
    SongStart start(bpm, -SongBeat(bpm).leadInSlots(), speedPercent);
    backing.play(start.clock, KeyClock(), false, Settings::MaxVolumePercent);

    const double pausedAtSlot = 3.8;
    const double pauseMs = 1500.0;
    listen(recording, int(start.momentOf(pausedAtSlot) - GameClock::nowMs()));
    const double pausedAt = GameClock::nowMs();
    start.clock.pause(pausedAt);
    backing.follow(start.clock, KeyClock());
    listen(recording, int(pauseMs));
    const double resumedAt = GameClock::nowMs();
    start.clock.resume(resumedAt);
    backing.follow(start.clock, KeyClock());
    const double pausedFor = resumedAt - pausedAt;
    listen(recording, int(start.momentOf(slotCount) + pausedFor - GameClock::nowMs()) + 500);
    backing.stop();
    QVERIFY(recording.close());
    const bool slowed = speedPercent < SongClock::FullSpeed;
    const double tolerance = recording.bufferMs() + ToleranceSlackMs + (slowed ? StretcherSlackMs : 0.0);

    // Every click before the pause where it was due, every click after it
    // later by the pause.
    const double stoppedAt = start.momentOf(pausedAtSlot);
    QVector<double> moments;
    for (int slot = 0; slot < slotCount; ++slot)
        moments << start.momentOf(slot) + (slot > pausedAtSlot ? pausedFor : 0.0);
    const QVector<float> heard = recording.leftAlone();
    const Placement played = place(recording, clickOnsets(heard, slowed), moments, tolerance);
    qInfo("%d clicks, the farthest %.2f ms from its moment (allowed %.1f ms)", played.matched, played.largestMs, tolerance);
    QCOMPARE(played.matched, moments.size());
    QCOMPARE(played.strays, 0);

    // Nothing of the band from the buffer it faded out in to the resume.
    const qint64 silentFrom = recording.frameHeardAt(stoppedAt + 3 * recording.bufferMs() + FadeMs);
    const qint64 silentTo = recording.frameHeardAt(resumedAt);
    QVERIFY(silentTo - silentFrom > MixRecording::Rate);
    QCOMPARE(loudest(heard.mid(int(silentFrom), int(silentTo - silentFrom))), 0.0f);
}

void TestBacking::stoppedBandFadesOut_data()
{
    QTest::addColumn<bool>("paused");
    QTest::newRow("the song left") << false;
    QTest::newRow("the pause menu") << true;
}

// A band stopped in the middle of a sound falls silent without a click:
// from sample to sample the sound moves no more than its own tone does.
// The backing is a steady tone, a quarter of a turn apart in the two
// channels, so that wherever it stops one channel is far from 0.
void TestBacking::stoppedBandFadesOut()
{
    QFETCH(bool, paused);
    const int bpm = 120;
    const int slotCount = 16;
    const double toneHz = 220.0;
    const int rate = MixRecording::Rate;
    const QString songFile = dir.filePath(QString("tone-%1.song").arg(paused));
    QVERIFY(!writeSong(songFile, bpm, slotCount).isEmpty());
    QVector<float> tone;
    for (int frame = 0; frame < slotCount * rate / 2; ++frame) {
        const double turn = 2.0 * M_PI * toneHz * frame / rate;
        tone << float(0.5 * std::sin(turn)) << float(0.5 * std::cos(turn));
    }
    QVERIFY(writeFile(songFile.left(songFile.size() - 5) + ".ogg", OggFixture::encode(tone, rate)));
    Song song;
    QVERIFY(song.loadFile(songFile));

    MixRecording recording;
    QVERIFY(recording.open(dir.filePath("tone.raw"), BufferFrames));
    Backing backing(song, testFolders(dir));
    QCOMPARE(int(backing.kind()), int(Backing::Ogg));
    SongStart start(bpm, 0.0);
    backing.play(start.clock, KeyClock(), false, Settings::MaxVolumePercent);
    listen(recording, 1000);
    const double stoppedAt = GameClock::nowMs();
    if (paused) {
        start.clock.pause(stoppedAt);
        backing.follow(start.clock, KeyClock());
    } else {
        backing.stop();
    }
    listen(recording, 400);
    backing.stop();
    QVERIFY(recording.close());

    const qint64 from = recording.frameHeardAt(stoppedAt - 200.0);
    const qint64 to = recording.left.size();
    QVERIFY(to - from > rate / 2);
    float peak = 0.0f;
    float largestStep = 0.0f;
    for (const QVector<float>* channel : { &recording.left, &recording.right }) {
        peak = std::max(peak, loudest(channel->mid(int(from), rate / 10)));
        for (qint64 i = from + 1; i < to; ++i)
            largestStep = std::max(largestStep, std::abs(channel->at(int(i)) - channel->at(int(i - 1))));
    }
    const float toneStep = float(2.0 * M_PI * toneHz / rate) * peak;
    QVERIFY(peak > 0.2f);
    QCOMPARE(loudest(recording.left.mid(int(to - rate / 10))), 0.0f);
    QVERIFY2(largestStep < 2 * toneStep,
             qPrintable(QString("a step of %1 where the tone moves %2 at most").arg(largestStep).arg(toneStep)));
}

// As the editor plays a song back from beat 8: the clock starts there, and
// the band's first sound is beat 8's, in the first buffer mixed after the
// start; none of the beats before it sounds.
void TestBacking::playBackFromABeatStartsTheBandThere()
{
    const int bpm = 120;
    const int slotCount = 14;
    const double fromSlot = 8.0;
    Song song;
    QVERIFY(clickSong("from-beat-8", bpm, slotCount, &song));
    MixRecording recording;
    QVERIFY(recording.open(dir.filePath("from.raw"), BufferFrames));
    listen(recording, 200);
    Backing backing(song, testFolders(dir));
    const SongStart start(bpm, fromSlot);
    backing.play(start.clock, KeyClock(), false, Settings::MaxVolumePercent);
    listen(recording, int(start.momentOf(slotCount) - GameClock::nowMs()) + 500);
    backing.stop();
    QVERIFY(recording.close());

    const QVector<float> band = recording.leftAlone();
    const QVector<qint64> onsets = MixRecording::onsets(band, loudest(band) / 3, QuietFrames / 4);
    QCOMPARE(onsets.size(), int(slotCount - fromSlot));
    // The first mix that started after the play-back did.
    int firstMix = 0;
    while (recording.mixes.at(firstMix).startedMs < start.startedMs)
        ++firstMix;
    const qint64 firstFrame = recording.firstFrameOf(recording.mixes.at(firstMix));
    QVERIFY2(onsets.first() >= firstFrame && onsets.first() < firstFrame + recording.bufferFrames,
             qPrintable(QString("beat 8 at frame %1, the first buffer after the start at %2").arg(onsets.first()).arg(firstFrame)));
    // The rest where the clock puts them.
    QVector<double> moments;
    for (int slot = int(fromSlot) + 1; slot < slotCount; ++slot)
        moments << start.momentOf(slot);
    const Placement played = place(recording, onsets.mid(1), moments, recording.bufferMs() + ToleranceSlackMs);
    QCOMPARE(played.matched, moments.size());
}

void TestBacking::countInAndVolumeAsSet_data()
{
    QTest::addColumn<bool>("countIn");
    QTest::addColumn<int>("volume");
    QTest::newRow("count-in, the band at full volume") << true << 100;
    QTest::newRow("no count-in") << false << 100;
    // The count-in is for the player to come in on: it sounds even with
    // the band turned off.
    QTest::newRow("the band silent") << true << 0;
    QTest::newRow("the band at half volume") << true << 50;
}

void TestBacking::countInAndVolumeAsSet()
{
    QFETCH(bool, countIn);
    QFETCH(int, volume);
    const int bpm = 240;
    const int slotCount = 8;
    Song song;
    QVERIFY(clickSong("volume", bpm, slotCount, &song));
    MixRecording recording;
    QVERIFY(recording.open(dir.filePath("volume.raw"), BufferFrames));
    Backing backing(song, testFolders(dir));
    const SongStart start(bpm, -SongBeat(bpm).leadInSlots());
    backing.play(start.clock, KeyClock(), countIn, volume);
    listen(recording, int(start.momentOf(slotCount) - GameClock::nowMs()) + 300);
    backing.stop();
    QVERIFY(recording.close());

    const qint64 slotZero = recording.frameHeardAt(start.momentOf(-0.25));
    const float leadIn = loudest(recording.right.mid(0, int(slotZero)));
    const float band = loudest(recording.leftAlone().mid(int(slotZero)));
    QCOMPARE(leadIn > 0.1f, countIn);
    // The click track's loudest at full volume, as the other rows hear it.
    static float fullBand = 0.0f;
    if (volume == Settings::MaxVolumePercent)
        fullBand = band;
    QVERIFY(fullBand > 0.05f);
    QVERIFY2(std::abs(band - fullBand * volume / 100.0f) < 0.01f,
             qPrintable(QString("the band at %1 of its full %2").arg(band).arg(fullBand)));
}

void TestBacking::unplayableBackingsGiveTheGroove_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("asOrdinaryUser");
    QTest::addColumn<QString>("why");
    const QByteArray midi = midiClickTrack(120, 16);
    QTest::newRow("a truncated MIDI file") << "x.mid" << midi.left(midi.size() - 10) << false
                                           << "is not a MIDI file the game can play (incomplete MIDI file: it ends inside a track)";
    MidiFixture manyTracks;
    for (int track = 0; track < 10000; ++track)
        manyTracks.addTrack();
    QTest::newRow("10,000 tracks") << "x.mid" << manyTracks.bytes() << false
                                   << "is not a MIDI file the game can play (10000 tracks, more than the 256 a tune may have)";
    MidiFixture manyTempos;
    const int track = manyTempos.addTrack();
    for (int change = 0; change <= MidiScanner::MostTempoChanges; ++change)
        manyTempos.setTempo(track, 100 + change % 50, change);
    QTest::newRow("more tempo changes than a tune has")
        << "x.mid" << manyTempos.bytes() << false
        << "is not a MIDI file the game can play (more than the 5000 tempo changes a tune may have)";
    QTest::newRow("a MIDI file over the importer's bound") << "x.mid" << midi + QByteArray(MidiScanner::MostBytes, '\0') << false
                                                           << "is larger than 1 MB";
    QTest::newRow("text named .mid") << "x.mid" << QByteArray("not music\n") << false
                                     << "is not a MIDI file the game can play (not a MIDI file)";
    const QByteArray ogg = oggClickTrack(120, 4, 44100);
    QByteArray damaged = ogg;
    for (int i = 40; i < 120; ++i)
        damaged[i] = char(i * 7);
    QTest::newRow("a damaged Ogg Vorbis file") << "x.ogg" << damaged << false << "is not an Ogg Vorbis file";
    QTest::newRow("an Ogg Vorbis file cut off in its headers") << "x.ogg" << ogg.left(200) << false
                                                              << "is not an Ogg Vorbis file";
    QTest::newRow("an Ogg Vorbis file over the bound") << "x.ogg" << ogg + QByteArray(BackingFile::LargestOgg, '\0')
                                                      << false << "is larger than 16 MB";
    QTest::newRow("a directory") << "x.mid" << QByteArray() << false << "is a directory";
    QTest::newRow("a FIFO") << "x.mid" << QByteArray() << false << "is a FIFO";
    QTest::newRow("a file the player cannot read") << "x.ogg" << ogg << true << "cannot be read (Permission denied)";
}

// One console line, the groove instead, and the song plays.
void TestBacking::unplayableBackingsGiveTheGroove()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(bool, asOrdinaryUser);
    QFETCH(QString, why);
    MixRecording mixer;
    QVERIFY(mixer.open(dir.filePath("unplayable.raw"), BufferFrames));
    QTemporaryDir songs;
    // Open to the ordinary user, as a player's songs folder is.
    QVERIFY(QFile::setPermissions(songs.path(), QFile::permissions(songs.path()) | QFileDevice::ExeOther | QFileDevice::ReadOther));
    const QString songFile = songs.filePath("x.song");
    QVERIFY(!writeSong(songFile, 120, 8).isEmpty());
    QVERIFY(QFile::setPermissions(songFile, QFile::permissions(songFile) | QFileDevice::ReadOther));
    const QString path = songs.filePath(name);
    if (QTest::currentDataTag() == QLatin1String("a directory"))
        QVERIFY(QDir(songs.path()).mkdir(name));
    else if (QTest::currentDataTag() == QLatin1String("a FIFO"))
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0644), 0);
    else
        QVERIFY(writeFile(path, content));
    if (asOrdinaryUser)
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));

    Song song;
    ConsoleRecorder console;
    std::unique_ptr<Backing> backing;
    {
        ActAsOrdinaryUser user(asOrdinaryUser);
        QVERIFY(user.ok());
        QVERIFY(song.loadFile(songFile));
        backing = std::make_unique<Backing>(song, testFolders(dir));
    }
    QCOMPARE(console.lines(), QStringList{ QString("Backing '%1' %2; the song plays with the drum groove").arg(path, why) });
    QCOMPARE(int(backing->kind()), int(Backing::Groove));
    QVERIFY(backing->file().isEmpty());
    SongClock clock(song.bpm, 0.0);
    clock.start(GameClock::nowMs());
    backing->play(clock, KeyClock(), true, Settings::MaxVolumePercent);
    QVERIFY(backing->isPlaying());
    listen(mixer, 100);
    backing->stop();
    QVERIFY(mixer.close());
}

void TestBacking::synthesiserStartsANoteAtItsFrame_data()
{
    QTest::addColumn<int>("dueFrame");
    QTest::addColumn<int>("bufferFrames");
    // Into the first buffer, into a later one, on a block of the
    // synthesiser's and between two, in buffers that keep to its blocks
    // and in buffers that do not.
    for (int buffer : { 256, 100 }) {
        for (int due : { 100, 1000, 1024, 1055, 1081 })
            QTest::newRow(qPrintable(QString("frame %1 in buffers of %2").arg(due).arg(buffer))) << due << buffer;
    }
}

// A message goes to the synthesiser inside the buffer, where its frame
// is: the note sounds within half of one of the synthesiser's blocks of
// where the same note due at the start of a block sounds.
void TestBacking::synthesiserStartsANoteAtItsFrame()
{
    QFETCH(int, dueFrame);
    QFETCH(int, bufferFrames);
    QString why;
    SoundFontSynth* synth = SoundFontSynth::ofThisRun(&why);
    QVERIFY2(synth, qPrintable(why));
    const auto firstSound = [&](int frame) {
        QVector<MidiMessage> messages;
        for (int controller : { ReverbController, ChorusController })
            messages << MidiMessage{ 0.0, quint8(MidiEvents::Controller | MidiFixture::Percussion), quint8(controller), 0 };
        messages << MidiMessage{ frame * FrameMs(), quint8(MidiEvents::NoteOn | MidiFixture::Percussion), quint8(ClickKey), 100 };
        MidiBacking band(messages, synth);
        band.jumpTo(0.0);
        // Ends between two of the synthesiser's blocks, as a song's last
        // buffer may.
        const int total = 4096 + 37;
        QVector<float> frames(total * BackingSource::Channels, 0.0f);
        for (int done = 0; done < total; done += bufferFrames) {
            BufferSpan span;
            span.fromMs = done * FrameMs();
            span.stepMs = FrameMs();
            span.frames = std::min(bufferFrames, total - done);
            band.render(span, frames.data() + done * BackingSource::Channels);
        }
        // What rings on in the synthesiser's reverb from before lies far
        // below the note.
        const float threshold = loudest(frames) / 20;
        for (int i = 0; i < total; ++i) {
            if (std::abs(frames.at(2 * i)) >= threshold)
                return i;
        }
        return -1;
    };
    // A synthesiser's very first note starts a few frames later than the
    // ones after it: one note is played before the two that are compared.
    firstSound(0);
    const int attack = firstSound(0);
    const int sounded = firstSound(dueFrame);
    QVERIFY(attack >= 0 && sounded >= 0);
    QVERIFY2(std::abs(sounded - attack - dueFrame) <= SoundFontSynth::Block / 2,
             qPrintable(QString("due at frame %1, sounds as from %2").arg(dueFrame).arg(sounded - attack)));
}

QTEST_MAIN(TestBacking)
#include "tst_backing.moc"
