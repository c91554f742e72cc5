/*
 * Plays each click as a chunk of its own: silence as long as the wait, then the sample. clickIn()
 * builds the chunk, gives it to a free channel and records it in a list, which later calls and
 * stop() use to free it.
 */
#include "ClickTrack.h"

#include "SDLSupport.h"

#include <QDebug>
#include <SDL_mixer.h>

namespace {

const int AnyFreeChannel = -1;
const int PlayOnce = 0;
const int NoTimeLimit = -1;
const double MsPerSecond = 1000.0;
// Clicks are handed over a tick or two ahead; more than this would be a
// mistake, and is taken as a click now.
const double LongestLeadMs = 1000.0;

} // namespace

ClickTrack::ClickTrack(const SDLAudioObject& click)
    : volume(click.volume)
{
    if (click.chunk)
        clickPcm = QByteArray(reinterpret_cast<const char*>(click.chunk->abuf), int(click.chunk->alen));
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    if (Mix_QuerySpec(&frequency, &format, &channels) != 0)
        bytesPerFrame = SDL_AUDIO_BITSIZE(format) / 8 * channels;
}

ClickTrack::~ClickTrack()
{
    stop();
}

void ClickTrack::clickIn(double inMs)
{
    forgetHeard();
    if (clickPcm.isEmpty())
        return;
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    if (Mix_QuerySpec(&frequency, &format, &channels) == 0)
        return;
    const double lead = qBound(0.0, inMs, LongestLeadMs);
    // At 44100 Hz a lead of 10 ms gives 441 silent frames, 1764 bytes at 4 bytes a frame.
    const int silentFrames = int(lead * frequency / MsPerSecond);
    Handed click{ nullptr, -1, QByteArray(silentFrames * bytesPerFrame, '\0') + clickPcm };
    // The chunk points into these bytes without copying them, so pcm is kept beside it until the
    // chunk is freed.
    click.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(click.pcm.data()), Uint32(click.pcm.size()));
    if (!click.chunk)
        return;
    Mix_VolumeChunk(click.chunk, volume);
    click.channel = Mix_PlayChannelTimed(AnyFreeChannel, click.chunk, PlayOnce, NoTimeLimit);
    if (click.channel == -1) {
        qDebug() << "Mix_PlayChannel: " << SDL_GetError();
        Mix_FreeChunk(click.chunk);
        return;
    }
    // A channel keeps the volume last set on it, which an earlier sound may have lowered.
    Mix_Volume(click.channel, MIX_MAX_VOLUME);
    handed.append(click);
}

// A chunk is freed only once its channel has let it go.
void ClickTrack::forgetHeard()
{
    // Runs backwards so that removing an entry does not shift those still to be looked at.
    for (int i = handed.size() - 1; i >= 0; --i) {
        const Handed& click = handed.at(i);
        if (Mix_Playing(click.channel) && Mix_GetChunk(click.channel) == click.chunk)
            continue;
        Mix_FreeChunk(click.chunk);
        handed.removeAt(i);
    }
}

void ClickTrack::stop()
{
    for (const Handed& click : qAsConst(handed)) {
        // The channel may have gone on to another sound since, which must not be halted.
        if (Mix_GetChunk(click.channel) == click.chunk)
            Mix_HaltChannel(click.channel);
        Mix_FreeChunk(click.chunk);
    }
    handed.clear();
}
