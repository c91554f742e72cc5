#ifndef MIDIBACKING_H
#define MIDIBACKING_H

#include "BackingSource.h"
#include "MidiEvents.h"

#include <QVector>
#include <QtGlobal>

class SoundFontSynth;

// A MIDI backing: the file's messages sent to the synthesiser at the song's
// moments, the synthesiser rendering between them. Going to any moment
// sets every channel as the file has it there, its program, controllers
// and bend, and strikes again the notes that sound across it.
class MidiBacking : public BackingSource
{
public:
    static constexpr int PercussionChannel = 9;

    MidiBacking(const QVector<MidiMessage>& messages, SoundFontSynth* synth);

    void jumpTo(double ms) override;
    void silence() override;
    void render(const BufferSpan& span, float* out) override;

private:
    static constexpr int MidiChannels = 16;
    static constexpr int Keys = 128;
    // FluidSynth starts what it is sent at the next of its blocks of 64
    // frames: a message sent up to half a block before its frame starts
    // within half a block, 0.7 ms, of it.
    static constexpr int SynthBlock = 64;

    void send(const MidiMessage& message);
    void synthesise(float* out, int frames);

    QVector<MidiMessage> messages;
    SoundFontSynth* synth;
    int next = 0;
    // The frames the synthesiser has rendered, which its blocks follow.
    qint64 rendered = 0;
    // The notes sounding where the song went to, by channel and key: their
    // velocity, 0 for none.
    quint8 sounding[MidiChannels][Keys] = {};
};

#endif
