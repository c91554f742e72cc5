#ifndef BACKING_H
#define BACKING_H

#include "BackingMixer.h"
#include "BackingSource.h"

#include <QString>
#include <memory>

class GameFolders;
class SampleHits;
class Song;

// The band behind the horn for one song: the song's own backing where it
// has one (a MIDI file played by the synthesiser, or an Ogg Vorbis
// recording), the drum groove on the song's beat where it has none, and
// the count-in's clicks before slot 0. The backing's moment 0 sounds as
// slot 0 reaches the strike line.
//
// A backing that cannot be played (not a file, not readable, too large,
// not a MIDI or Ogg Vorbis file the game can play, no soundfont for a MIDI
// file) gives one console line, and the song plays with the groove: no
// backing file can keep a song from being played.
class Backing
{
public:
    enum Kind { Groove, Midi, Ogg };

    // The groove and the clicks are a little under the horn.
    static constexpr float GrooveGain = 0.6f;

    // Reads the backing of `song` among `folders`; the song must outlive
    // the backing.
    Backing(const Song& song, const GameFolders& folders);
    ~Backing();
    Backing(const Backing&) = delete;
    Backing& operator=(const Backing&) = delete;

    Kind kind() const { return bandKind; }
    // The backing file played; empty for the groove.
    const QString& file() const { return path; }

    // Sounds the band, and the count-in where `countIn`, from the song's
    // moment `clock` gives (read on `keys`) on, at `volumePercent` of its
    // full loudness; the count-in before slot `startSlot` (a practice's
    // start bar). The groove follows the song as it is now, edits and
    // all.
    void play(const SongClock& clock, const KeyClock& keys, bool countIn, int volumePercent, double startSlot = 0.0);
    // The clock after a pause, a resume, a new lesson of the key clock.
    void follow(const SongClock& clock, const KeyClock& keys);
    // Silence; play() starts again.
    void stop();
    bool isPlaying() const { return playing; }

private:
    void readOwnBacking(const GameFolders& folders);
    bool openMidi(const QByteArray& bytes, QString* why);
    bool openOgg(const QByteArray& bytes, QString* why);
    BackingMixer::Clock mixerClock(const SongClock& clock, const KeyClock& keys) const;

    const Song* playedSong;
    Kind bandKind = Groove;
    QString path;
    std::unique_ptr<BackingSource> ownBacking;
    std::unique_ptr<SampleHits> groove;
    std::unique_ptr<SampleHits> countInClicks;
    bool playing = false;
};

#endif
