/*
 * Plays a song's accompaniment through the shared mixer. The constructor looks for the song's
 * backing file and opens it as MIDI or Ogg; if there is none, or it is refused, play() builds a
 * drum groove instead. play() hands the mixer the band, optional count-in clicks and a clock,
 * follow() renews that clock while playing, and stop() takes the band off again.
 */
#include "Backing.h"

#include "BackingFile.h"
#include "DrumKit.h"
#include "MidiBacking.h"
#include "MidiEvents.h"
#include "OggBacking.h"
#include "SampleHits.h"
#include "Settings.h"
#include "Song.h"
#include "SongBeat.h"
#include "SoundFontSynth.h"

namespace {

const double MsPerMinute = 60000.0;

QVector<SampleHits::Hit> quieter(QVector<SampleHits::Hit> hits, float gain)
{
    for (SampleHits::Hit& hit : hits)
        hit.gain *= gain;
    return hits;
}

} // namespace

// Only a pointer to the song is kept, so the song must outlive this object.
Backing::Backing(const Song& song, const GameFolders& folders)
    : playedSong(&song)
{
    readOwnBacking(folders);
}

Backing::~Backing()
{
    stop();
}

void Backing::readOwnBacking(const GameFolders& folders)
{
    const BackingFile file = BackingFile::of(playedSong->fileName, folders);
    if (file.kind() == BackingFile::None)
        return;
    QByteArray bytes;
    QString why;
    // The chain ends at the first failure, so `why` tells of the step that failed.
    const bool opened = file.read(&bytes, &why)
        && (file.kind() == BackingFile::Midi ? openMidi(bytes, &why) : openOgg(bytes, &why));
    if (!opened) {
        BackingFile::tellRefused(file.path(), why);
        ownBacking.reset();
        return;
    }
    // Set only after a successful opening; play() relies on this kind for its cast.
    bandKind = file.kind() == BackingFile::Midi ? Midi : Ogg;
    path = file.path();
}

bool Backing::openMidi(const QByteArray& bytes, QString* why)
{
    MidiEvents events;
    if (!events.read(bytes)) {
        *why = QStringLiteral("is not a MIDI file the game can play (%1)").arg(events.error());
        return false;
    }
    QString noSynth;
    SoundFontSynth* synth = SoundFontSynth::ofThisRun(&noSynth);
    if (!synth) {
        *why = QStringLiteral("cannot be played: %1").arg(noSynth);
        return false;
    }
    ownBacking.reset(new MidiBacking(events.messages(), synth));
    return true;
}

bool Backing::openOgg(const QByteArray& bytes, QString* why)
{
    std::unique_ptr<OggBacking> ogg = OggBacking::open(bytes, why);
    if (!ogg)
        return false;
    ownBacking = std::move(ogg);
    return true;
}

BackingMixer::Clock Backing::mixerClock(const SongClock& clock, const KeyClock& keys) const
{
    BackingMixer::Clock mixer;
    mixer.song = clock;
    mixer.keys = keys;
    // One slot is one beat: 120 bpm gives 60000 / 120 = 500 ms. A song without a tempo gets 0, not
    // a division by zero.
    mixer.msPerSlot = playedSong->bpm > 0 ? MsPerMinute / playedSong->bpm : 0.0;
    return mixer;
}

void Backing::play(const SongClock& clock, const KeyClock& keys, bool countIn, int volumePercent, double startSlot)
{
    // The reset() calls below free the last play's hits, so the mixer has to drop its band first.
    stop();
    const BackingMixer::Clock mixer = mixerClock(clock, keys);
    const SongBeat beat(playedSong->bpm);
    const DrumKit& kit = DrumKit::ofThisRun();
    BackingSource* band = ownBacking.get();
    // The recording is slowed with the song, set up before the mixer has it.
    if (bandKind == Ogg)
        static_cast<OggBacking*>(band)->setSpeed(clock.speedPercent());
    if (!band) {
        groove.reset(new SampleHits(
            quieter(SampleHits::ofDrums(DrumGroove::forSong(beat, playedSong->notes.size()), mixer.msPerSlot, kit), GrooveGain)));
        band = groove.get();
    }
    countInClicks.reset(countIn ? new SampleHits(quieter(
                                      SampleHits::ofDrums(DrumGroove::countIn(beat, startSlot), mixer.msPerSlot, kit), GrooveGain))
                                : nullptr);
    // Held between 0 and the maximum before dividing, so the gain stays within 0 to 1.
    const float gain = float(qBound(0, volumePercent, int(Settings::MaxVolumePercent))) / Settings::MaxVolumePercent;
    BackingMixer::ofTheMixer().play(band, gain, countInClicks.get(), mixer);
    playing = true;
}

void Backing::follow(const SongClock& clock, const KeyClock& keys)
{
    if (playing)
        BackingMixer::ofTheMixer().follow(mixerClock(clock, keys));
}

void Backing::stop()
{
    if (!playing)
        return;
    // Picks the band as play() did: the song's own backing if it has one, otherwise the groove.
    BackingMixer::ofTheMixer().drop(ownBacking ? ownBacking.get() : groove.get());
    playing = false;
}
