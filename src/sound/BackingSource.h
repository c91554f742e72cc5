#ifndef BACKINGSOURCE_H
#define BACKINGSOURCE_H

// A stretch of the song that one mixed buffer holds: its first frame at
// `fromMs` of the song (0 at slot 0, negative in the lead-in), every frame
// `stepMs` of the song after the one before. The step is a frame's length,
// a little more or less while the band catches up with the song's clock.
struct BufferSpan
{
    double fromMs = 0.0;
    double stepMs = 0.0;
    int frames = 0;

    double endMs() const { return fromMs + frames * stepMs; }
    // The frame of the buffer where a sound due at `ms` starts: the first
    // whose moment is not before it. Only for a moment within the span.
    int frameAt(double ms) const;
};

// One kind of band behind the horn, rendered on the mixer's thread: a MIDI
// file through the synthesiser, a recording, the drum groove, the
// count-in. The mixer calls it only while it holds it, one call at a time.
// No call may wait for anything, nor allocate.
class BackingSource
{
public:
    // Output frames of two channels, left and right, of -1 to 1.
    static constexpr int Channels = 2;

    virtual ~BackingSource();

    // The song goes on from `ms` without what came between: at its start,
    // when it resumes, and when the band fell too far from the song's clock
    // to catch up unheard.
    virtual void jumpTo(double ms) = 0;
    // Every sound stops at once: the song was paused.
    virtual void silence() = 0;
    // Adds the span of the band to `out`, frames of Channels samples.
    virtual void render(const BufferSpan& span, float* out) = 0;
};

#endif
