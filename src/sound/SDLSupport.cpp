#include "SDLSupport.h"

#include "ConsoleText.h"
#include "DataFiles.h"
#include "RegularFile.h"
#include "MixWatch.h"

#include <QDebug>
#include <SDL.h>
#include <SDL_mixer.h>

namespace {

const int OutputFrequency = 44100;
const Uint16 OutputFormat = AUDIO_S16LSB;
const int OutputChannels = 2;
// How long start-up waits for the first mix to learn the buffer's real
// size: a device mixes its first buffer at once, and a second is far more
// than any buffer the settings allow lasts.
const int FirstMixWaitMs = 300;
const int AnyFreeChannel = -1;
const int LoopForever = -1;
const int NoTimeLimit = -1;

const int PlayOnce = 0;

static_assert(SDLAudioObject::FullVolume == MIX_MAX_VOLUME, "a clip's full volume is the mixer's");

// Counts the openings of the audio output: a channel belongs to the one
// it was given in.
int audioOpenings = 0;

void reportNoMixer()
{
    qDebug() << "Failed to initialize open SDL mixer audio: " << SDL_GetError();
}

// SDL 2.26 takes a buffer size up to a power of two for every driver that
// needs one (its dummy driver among them), and when it does so with
// SDL_AUDIO_ALLOW_SAMPLES_CHANGE it mixes the larger buffer into memory
// allocated for the size asked for, past its end. The game asks for the
// power of two itself.
int powerOfTwoFrom(int frames)
{
    int power = 1;
    while (power < frames)
        power *= 2;
    return power;
}

// SDL_mixer does not tell the size of the buffers the device took; the
// first mix does.
void reportAnotherBufferSize(int askedFrames)
{
    const int mixedFrames = MixWatch::ofTheMixer().firstMixFrames(FirstMixWaitMs);
    if (mixedFrames != 0 && mixedFrames != askedFrames)
        qDebug().noquote()
            << QStringLiteral("Sound is mixed %1 frames at a time, not the %2 asked for").arg(mixedFrames).arg(askedFrames);
}

// The samples are loaded in the output's format, which every opening
// asks for, so they play on after a reopening as they are.
bool openMixer(int bufferFrames)
{
    if (Mix_OpenAudioDevice(OutputFrequency, OutputFormat, OutputChannels, powerOfTwoFrom(bufferFrames), nullptr,
                            SDL_AUDIO_ALLOW_SAMPLES_CHANGE)
        < 0)
        return false;
    MixWatch::ofTheMixer().install();
    return true;
}

} // namespace

// The buffer size is the player's setting. Its default is small, so that
// the horn sounds within a few milliseconds of its key (Settings says how
// it was chosen); a device that wants another size may take it rather than
// have SDL convert for it, which would only add a buffer of delay.
bool initializeSDLAudio(int bufferFrames)
{
    // Ctrl+C and SIGTERM end the game at once, as for any program: SDL's
    // own handlers would only queue a quit event, which nothing reads.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(0) < 0) {
        qDebug() << "Failed to initialize SDL: " << SDL_GetError();
        return false;
    }
    // An audio driver that is unknown or cannot start fails here rather
    // than when the mixer opens; for the player it is the same failure:
    // no sound output.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) < 0) {
        reportNoMixer();
        return false;
    }
    if (!openMixer(bufferFrames)) {
        reportNoMixer();
        return false;
    }
    reportAnotherBufferSize(bufferFrames);
    return true;
}

bool reopenSDLAudio(int bufferFrames, int previousFrames, int* mixedFrames)
{
    *mixedFrames = 0;
    Mix_CloseAudio();
    ++audioOpenings;
    const bool opened = openMixer(bufferFrames);
    if (!opened) {
        reportNoMixer();
        if (!openMixer(previousFrames)) {
            reportNoMixer();
            return false;
        }
    }
    *mixedFrames = MixWatch::ofTheMixer().firstMixFrames(FirstMixWaitMs);
    return opened;
}

SDLAudioObject::SDLAudioObject(QObject* parent)
    : QObject(parent)
{
}

SDLAudioObject::~SDLAudioObject()
{
    Mix_FreeChunk(chunk);
}

bool SDLAudioObject::load(const QString& path)
{
    // Read as the game reads every file it is given: a FIFO or a device in
    // a sample's place is refused before anything is read from it.
    QByteArray content;
    if (RegularFile::read(path, DataFiles::LargestFile, &content, &whyNotLoaded) != RegularFile::Read) {
        qDebug() << "Mix_LoadWav: " << qPrintable(QStringLiteral("Couldn't open %1 (%2)").arg(printable(path), whyNotLoaded));
        return false;
    }
    SDL_RWops* file = SDL_RWFromConstMem(content.constData(), content.size());
    chunk = file ? Mix_LoadWAV_RW(file, 1) : nullptr;
    if (!chunk) {
        whyNotLoaded = QStringLiteral("is not a sound: %1").arg(QString::fromUtf8(SDL_GetError()));
        qDebug() << "Mix_LoadWav: " << SDL_GetError();
        return false;
    }
    whyNotLoaded.clear();
    return true;
}

bool SDLAudioObject::channelIsGone() const
{
    return channel != -1 && channelOpening != audioOpenings;
}

int SDLAudioObject::volumeOfPercent(int percent)
{
    return (qBound(0, percent, 100) * FullVolume + 50) / 100;
}

void SDLAudioObject::play()
{
    if (channelIsGone())
        channel = -1;
    if (channel != -1) {
        // Still sounding: let it go on rather than restart it.
        Mix_Resume(channel);
        return;
    }
    channel = Mix_PlayChannelTimed(AnyFreeChannel, chunk, LoopForever, NoTimeLimit);
    if (channel == -1) {
        qDebug() << "Mix_PlayChannel: " << SDL_GetError();
        return;
    }
    channelOpening = audioOpenings;
    // A channel keeps the volume its last clip gave it.
    Mix_Volume(channel, volume);
}

void SDLAudioObject::playOnce()
{
    const int once = Mix_PlayChannelTimed(AnyFreeChannel, chunk, PlayOnce, NoTimeLimit);
    if (once == -1) {
        qDebug() << "Mix_PlayChannel: " << SDL_GetError();
        return;
    }
    Mix_Volume(once, volume);
}

void SDLAudioObject::setVolume(int newVolume)
{
    volume = qBound(0, newVolume, FullVolume);
    if (channel != -1 && !channelIsGone())
        Mix_Volume(channel, volume);
}

void SDLAudioObject::pause()
{
    stop();
}

// Mix_HaltChannel(-1) and Mix_FadeOutChannel(-1) would silence every
// channel, so a silent clip never calls them.
void SDLAudioObject::stop()
{
    if (channel != -1 && !channelIsGone())
        Mix_HaltChannel(channel);
    channel = -1;
}

void SDLAudioObject::fade(int milliseconds)
{
    if (channel != -1 && !channelIsGone())
        Mix_FadeOutChannel(channel, milliseconds);
    channel = -1;
}
