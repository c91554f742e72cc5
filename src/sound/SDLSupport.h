#ifndef SDLSUPPORT_H
#define SDLSUPPORT_H

#include <QObject>
#include <QString>

struct Mix_Chunk;

// Opens the audio output once for the whole run, the mixer mixing
// `bufferFrames` frames at a time (Settings::audioBufferFrames).
bool initializeSDLAudio(int bufferFrames);

// One WAV sample that sounds in an endless loop on a mixer channel until it
// is halted or faded out. Owned through its Qt parent.
class SDLAudioObject : public QObject
{
public:
    explicit SDLAudioObject(QObject* parent);
    ~SDLAudioObject() override;

    bool load(const QString& path);
    void play();
    void pause();
    void stop();
    void fade(int milliseconds);
    // From 0 to FullVolume; kept for every later play, on whichever mixer
    // channel it lands.
    void setVolume(int volume);

    static constexpr int FullVolume = 128;

    Mix_Chunk* chunk = nullptr;
    // Why the last load failed, in a few words: "No such file or
    // directory", "is a FIFO", "is not a sound: …".
    QString whyNotLoaded;
    int channel = -1;
    int volume = FullVolume;
};

#endif
