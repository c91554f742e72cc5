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

    void send(const MidiMessage& message);
    void synthesise(float* out, int frames);

    QVector<MidiMessage> messages;
    SoundFontSynth* synth;
    int next = 0;
    // The notes sounding where the song went to, by channel and key: their
    // velocity, 0 for none.
    quint8 sounding[MidiChannels][Keys] = {};
};

#endif
