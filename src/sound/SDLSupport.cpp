#include "SDLSupport.h"

#include "ConsoleText.h"
#include "DataFiles.h"
#include "RegularFile.h"

#include <QDebug>
#include <SDL.h>
#include <SDL_mixer.h>

namespace {

const int OutputFrequency = 44100;
const Uint16 OutputFormat = AUDIO_S16LSB;
const int OutputChannels = 2;
const int ChunkFrames = 1024;
const int AnyFreeChannel = -1;
const int LoopForever = -1;
const int NoTimeLimit = -1;

static_assert(SDLAudioObject::FullVolume == MIX_MAX_VOLUME, "a clip's full volume is the mixer's");

} // namespace

bool initializeSDLAudio()
{
    if (SDL_Init(SDL_INIT_AUDIO | SDL_INIT_NOPARACHUTE) == -1) {
        qDebug() << "Failed to initialize SDL: " << SDL_GetError();
        return false;
    }
    if (Mix_OpenAudio(OutputFrequency, OutputFormat, OutputChannels, ChunkFrames) == -1) {
        qDebug() << "Failed to initialize open SDL mixer audio: " << SDL_GetError();
        return false;
    }
    return true;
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

void SDLAudioObject::play()
{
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
    // A channel keeps the volume its last clip gave it.
    Mix_Volume(channel, volume);
}

void SDLAudioObject::setVolume(int newVolume)
{
    volume = qBound(0, newVolume, FullVolume);
    if (channel != -1)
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
    if (channel != -1)
        Mix_HaltChannel(channel);
    channel = -1;
}

void SDLAudioObject::fade(int milliseconds)
{
    if (channel != -1)
        Mix_FadeOutChannel(channel, milliseconds);
    channel = -1;
}
