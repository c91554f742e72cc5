#include "DrumKit.h"

#include "DataFiles.h"
#include "GameFolders.h"
#include "SDLSupport.h"

#include <QDebug>
#include <SDL_mixer.h>
#include <memory>

namespace {

const Uint16 MixedFormat = AUDIO_S16SYS;
const int MixedChannels = 2;
const float FullScale = 32768.0f;

} // namespace

const DrumKit& DrumKit::ofThisRun()
{
    // Never deleted: the mixer's thread may play the samples until the
    // very end of the run.
    static const DrumKit* kit = nullptr;
    static const DrumKit silent;
    if (!kit) {
        std::unique_ptr<DrumKit> loaded(new DrumKit);
        if (!loaded->load())
            return silent;
        kit = loaded.release();
    }
    return *kit;
}

bool DrumKit::load()
{
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    if (Mix_QuerySpec(&frequency, &format, &channels) == 0 || format != MixedFormat || channels != MixedChannels)
        return false;
    const GameFolders folders = GameFolders::ofThisRun();
    for (int drum = 0; drum < DrumGroove::DrumCount; ++drum) {
        const QString path = folders.dataFile(QString::fromLatin1(DataFiles::Drums[drum]));
        // The mixer reads the file and brings it to its own rate and
        // channels.
        SDLAudioObject clip(nullptr);
        if (!clip.load(path)) {
            qDebug() << "Failed to load " << path;
            continue;
        }
        const auto* mixed = reinterpret_cast<const Sint16*>(clip.chunk->abuf);
        const int count = int(clip.chunk->alen / sizeof(Sint16));
        QVector<float>& frames = samples[drum];
        frames.resize(count);
        for (int i = 0; i < count; ++i)
            frames[i] = mixed[i] / FullScale;
    }
    return true;
}
