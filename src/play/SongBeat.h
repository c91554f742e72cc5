#ifndef SONGBEAT_H
#define SONGBEAT_H

// The beat a song is counted in and played along to. A song's slots can
// be quarter notes or sixteenths: its tempo in slots a minute is halved or
// doubled until it lies from 60 to 200 beats a minute, a beat a player can
// tap a foot to. Beat 0 falls on slot 0.
//
// The song starts with a lead-in of ten slots, or of four beats where ten
// slots hold fewer: the last four beats before slot 0 are counted in.
class SongBeat
{
public:
    static constexpr int SlowestBpm = 60;
    static constexpr int FastestBpm = 200;
    static constexpr int CountInBeats = 4;
    // The lead-in of every song whose beat fits four times in it.
    static constexpr int DefaultLeadInSlots = 10;
    // Four beats make a bar, for the groove.
    static constexpr int BeatsPerBar = 4;

    // A tempo of 0 or below has no beat; it is taken as one beat a slot.
    explicit SongBeat(int slotBpm);

    // A power of two: 1 for a song counted in its slots, 4 for one of
    // sixteenths, 1/2 for one of half beats.
    double slotsPerBeat() const { return slotsOfBeat; }
    double beatsPerMinute() const;
    int leadInSlots() const;
    // The slot where beat `beat` falls, counted from beat 0 at slot 0.
    double slotOfBeat(double beat) const { return beat * slotsOfBeat; }
    // The beat at slot `slot`.
    double beatAtSlot(double slot) const { return slot / slotsOfBeat; }
    // The count-in's number at `position`: 4, 3, 2 and 1 through the last
    // four beats before slot 0, 0 everywhere else.
    int countInAt(double position) const;

private:
    int slotBpm;
    double slotsOfBeat = 1.0;
};

#endif
