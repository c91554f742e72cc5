/*
 * Plays a list of MIDI messages through the synthesiser, with next marking the first message not
 * yet sent. render() sends what falls in its span and synthesises the stretches between, while
 * jumpTo() rebuilds the state of the channels at a moment and sets next there. Both rely on the
 * messages being in order of time.
 */
#include "MidiBacking.h"

#include "SoundFontSynth.h"

#include <algorithm>
#include <cstring>
#include <fluidsynth.h>

MidiBacking::MidiBacking(const QVector<MidiMessage>& messages, SoundFontSynth* synth)
    : messages(messages)
    , synth(synth)
{
}

void MidiBacking::jumpTo(double ms)
{
    synth->reset();
    std::memset(sounding, 0, sizeof(sounding));
    next = 0;
    // A message exactly at the moment is left for render(). Notes are only recorded on the way,
    // while the other messages are sent at once, so the channels end up as the file has them.
    for (; next < messages.size() && messages.at(next).ms < ms; ++next) {
        const MidiMessage& message = messages.at(next);
        switch (message.kind()) {
        case MidiEvents::NoteOn:
            // A NoteOn of velocity 0 stores 0, and so ends the note as a NoteOff does.
            sounding[message.channel()][message.data1] = message.data2;
            break;
        case MidiEvents::NoteOff:
            sounding[message.channel()][message.data1] = 0;
            break;
        default:
            send(message);
            break;
        }
    }
    // A drum struck before the moment has rung out; a held note goes on.
    for (int channel = 0; channel < MidiChannels; ++channel) {
        if (channel == PercussionChannel)
            continue;
        for (int key = 0; key < Keys; ++key) {
            // Struck only after the whole walk, so that a held note gets the program and
            // controllers in force at the moment.
            if (sounding[channel][key] > 0)
                fluid_synth_noteon(synth->synth(), channel, key, sounding[channel][key]);
        }
    }
}

void MidiBacking::silence()
{
    // Channel -1 stands for all channels. Programs, controllers and next stay as they are.
    fluid_synth_all_sounds_off(synth->synth(), -1);
}

// The synthesiser starts what it is sent at its next block: a message is
// sent up to half a block before its frame, so that it starts within half
// a block, 0.7 ms, of it.
void MidiBacking::render(const BufferSpan& span, float* out)
{
    const double end = span.endMs();
    const qint64 firstFrame = synth->renderedFrames();
    int done = 0;
    // The end is exclusive: a message due there belongs to the next buffer.
    while (next < messages.size() && messages.at(next).ms < end) {
        const int frame = span.frameAt(messages.at(next).ms);
        const qint64 block = SoundFontSynth::Block;
        // With a block of 64 and 100 frames rendered before, a message at frame 50 rounds to block
        // start 128 and is sent at frame 28. One at frame 80 rounds up to 192, which is frame 92,
        // so it is sent at its own frame 80 and starts 12 late.
        const qint64 nearestBlock = (firstFrame + frame + block / 2) / block * block;
        // Not before done, as those frames are already synthesised.
        const int sendAt = std::max(done, int(std::min<qint64>(frame, nearestBlock - firstFrame)));
        if (sendAt > done) {
            synthesise(out + done * Channels, sendAt - done);
            done = sendAt;
        }
        send(messages.at(next));
        ++next;
    }
    // Frames after the last message must be rendered too, or held notes would break off until the
    // next buffer.
    synthesise(out + done * Channels, span.frames - done);
}

// Added to what is there: the synthesiser writes into a buffer of its own
// first.
void MidiBacking::synthesise(float* out, int frames)
{
    if (frames <= 0)
        return;
    float left[SoundFontSynth::Block * 4];
    float right[SoundFontSynth::Block * 4];
    // The buffers lie on the stack, so a long stretch goes through in chunks without allocating.
    const int chunk = int(sizeof(left) / sizeof(left[0]));
    for (int done = 0; done < frames; done += chunk) {
        const int count = std::min(chunk, frames - done);
        synth->render(left, right, count);
        for (int frame = 0; frame < count; ++frame) {
            out[(done + frame) * Channels] += left[frame];
            out[(done + frame) * Channels + 1] += right[frame];
        }
    }
}

void MidiBacking::send(const MidiMessage& message)
{
    fluid_synth_t* fluid = synth->synth();
    const int channel = message.channel();
    switch (message.kind()) {
    case MidiEvents::NoteOn:
        // In MIDI a NoteOn of velocity 0 means the key is released.
        if (message.data2 == 0)
            fluid_synth_noteoff(fluid, channel, message.data1);
        else
            fluid_synth_noteon(fluid, channel, message.data1, message.data2);
        break;
    case MidiEvents::NoteOff:
        fluid_synth_noteoff(fluid, channel, message.data1);
        break;
    case MidiEvents::KeyPressure:
        fluid_synth_key_pressure(fluid, channel, message.data1, message.data2);
        break;
    case MidiEvents::Controller:
        fluid_synth_cc(fluid, channel, message.data1, message.data2);
        break;
    case MidiEvents::Program:
        fluid_synth_program_change(fluid, channel, message.data1);
        break;
    case MidiEvents::ChannelPressure:
        fluid_synth_channel_pressure(fluid, channel, message.data1);
        break;
    case MidiEvents::PitchBend:
        // The bend is 14 bits, low seven first: data1 0 and data2 64 give 8192, the centre.
        fluid_synth_pitch_bend(fluid, channel, message.data1 | (message.data2 << 7));
        break;
    default:
        break;
    }
}
