#ifndef SDLSUPPORT_H
#define SDLSUPPORT_H

#include <QObject>
#include <QString>

struct Mix_Chunk;

// Opens the audio output once for the whole run, the mixer mixing
// `bufferFrames` frames at a time (Settings::audioBufferFrames).
bool initializeSDLAudio(int bufferFrames);
// Closes the audio output and opens it again mixing `bufferFrames` frames
// at a time, for a player who changed the size while the game runs. Every
// clip falls silent; a clip played after it starts afresh. Where the
// device refuses the new size, the old one is opened again and the result
// is false. The frames the device mixes at a time, which can differ from
// those asked, go into `mixedFrames`; 0 where that is not known.
bool reopenSDLAudio(int bufferFrames, int previousFrames, int* mixedFrames);

// One WAV sample that sounds in an endless loop on a mixer channel until it
// is halted or faded out. Owned through its Qt parent.
class SDLAudioObject : public QObject
{
public:
    explicit SDLAudioObject(QObject* parent);
    ~SDLAudioObject() override;

    bool load(const QString& path);
    void play();
    // Sounds the sample once, from its beginning, beside whatever sounds,
    // at the clip's volume: a click. It stops by itself.
    void playOnce();
    void pause();
    void stop();
    void fade(int milliseconds);
    // From 0 to FullVolume; kept for every later play, on whichever mixer
    // channel it lands.
    void setVolume(int volume);

    static constexpr int FullVolume = 128;
    // The volume of a percentage of the full amplitude: the mixer scales
    // every sample by volume / FullVolume.
    static int volumeOfPercent(int percent);

    Mix_Chunk* chunk = nullptr;
    // Why the last load failed, in a few words: "No such file or
    // directory", "is a FIFO", "is not a sound: …".
    QString whyNotLoaded;
    int channel = -1;
    int volume = FullVolume;

private:
    // The channel was given by the audio output opened before the last
    // reopening, which took every channel away.
    bool channelIsGone() const;

    int channelOpening = 0;
};

#endif
