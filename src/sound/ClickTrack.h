#ifndef CLICKTRACK_H
#define CLICKTRACK_H

#include <QByteArray>
#include <QList>

class SDLAudioObject;
struct Mix_Chunk;

// Clicks on the beat, each placed where it falls rather than where the
// game's 20 ms ticks fall. A click is handed to the mixer a little ahead,
// with that much silence before it: the mixer starts it in its next
// buffer, so the click sounds at its time, late by at most the part of a
// buffer that had gone by when it was handed over (5.8 ms at 256 frames),
// however late the tick that handed it over came.
class ClickTrack
{
public:
    // Clicks with the sample of `click`, which it does not own.
    explicit ClickTrack(const SDLAudioObject& click);
    ~ClickTrack();
    ClickTrack(const ClickTrack&) = delete;
    ClickTrack& operator=(const ClickTrack&) = delete;

    // A click `inMs` from now (at once where that has gone by).
    void clickIn(double inMs);
    // Silence: the clicks handed over and not heard yet are dropped.
    void stop();

private:
    struct Handed
    {
        Mix_Chunk* chunk;
        int channel;
        QByteArray pcm;
    };
    void forgetHeard();

    QByteArray clickPcm;
    int volume;
    int bytesPerFrame = 4;
    QList<Handed> handed;
};

#endif
