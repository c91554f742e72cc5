#ifndef VUVUZELA_H
#define VUVUZELA_H

#include <QObject>

class SDLAudioObject;

// The player's instrument: four looping notes, one sounding at a time, at
// the horn's volume of the run's settings.
class Vuvuzela : public QObject
{
    Q_OBJECT
public:
    static constexpr int NoteCount = 4;
    static constexpr int DefaultFadeMs = 50;

    Vuvuzela();

    // From 0 to SDLAudioObject::FullVolume, for every note.
    void setVolume(int volume);

    SDLAudioObject* samples[NoteCount];

public slots:
    void play(int note);
    void delayedStop(int milliseconds = DefaultFadeMs);
    void stop();
};

#endif
