#include "SongPreview.h"

#include "SDLSupport.h"
#include "Song.h"
#include "Vuvuzela.h"

#include <algorithm>

namespace {

// Often enough that a note starts within a few milliseconds of its beat
// even in the fastest songs.
const int TickMs = 5;
const double MsPerMinute = 60000.0;

} // namespace

SongPreview::SongPreview(SDLAudioObject* noise)
    : noise(noise)
{
    dwell.setSingleShot(true);
    dwell.setInterval(DwellMs);
    connect(&dwell, &QTimer::timeout, this, &SongPreview::begin);
    ticks.setTimerType(Qt::PreciseTimer);
    ticks.setInterval(TickMs);
    connect(&ticks, &QTimer::timeout, this, &SongPreview::tick);
}

SongPreview::~SongPreview()
{
    stop();
}

void SongPreview::highlight(const Song* newSong)
{
    stop();
    song = newSong;
    if (song)
        dwell.start();
}

void SongPreview::stop()
{
    dwell.stop();
    ticks.stop();
    if (vuvuzela)
        vuvuzela->stop();
    if (sounding && noise)
        noise->setVolume(noiseVolume);
    sounding = false;
    heardNote = 0;
}

int SongPreview::noteAt(const Song& song, qint64 ms)
{
    const auto firstNote = std::find_if(song.notes.cbegin(), song.notes.cend(), [](int note) { return note != 0; });
    if (firstNote == song.notes.cend() || ms >= LongestMs)
        return Ended;
    const qint64 slot = (firstNote - song.notes.cbegin()) + qint64(ms * song.bpm / MsPerMinute);
    // A tempo of 0 or below never moves on, or moves backwards: no song
    // is heard that way.
    if (song.bpm <= 0 || slot >= song.notes.size())
        return Ended;
    return song.notes.at(int(slot));
}

void SongPreview::begin()
{
    if (!song)
        return;
    // The instrument's samples are read the first time a song is heard.
    if (!vuvuzela) {
        vuvuzela = std::make_unique<Vuvuzela>();
        vuvuzela->setVolume(vuvuzela->samples[0]->volume / InstrumentShare);
    }
    if (noise) {
        noiseVolume = noise->volume;
        noise->setVolume(noiseVolume / LoweredNoiseShare);
    }
    sounding = true;
    heardNote = 0;
    clock.start();
    ticks.start();
    tick();
}

void SongPreview::tick()
{
    const int note = noteAt(*song, clock.elapsed());
    if (note == Ended) {
        sound(0);
        ticks.stop();
        if (noise)
            noise->setVolume(noiseVolume);
        sounding = false;
        return;
    }
    sound(note);
}

// Equal notes on following slots are one held note: it sounds on.
void SongPreview::sound(int note)
{
    if (note == heardNote)
        return;
    heardNote = note;
    if (note == 0)
        vuvuzela->delayedStop();
    else
        vuvuzela->play(note);
}
