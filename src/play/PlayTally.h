#ifndef PLAYTALLY_H
#define PLAYTALLY_H

#include <QList>
#include <QSet>
#include <QVector>

class Song;

// What a play of a song came to beside its score and streak: how many of
// the song's notes the player struck, how many beats failed, and how far
// from its note's beat each hit came. The game feeds it as it judges; the
// results screen reads it.
//
// A note is what the player strikes: a run of equal notes, so a held note
// counts once, and only notes in the song's lanes (the game neither draws
// nor takes any other). It counts as struck once any press hits it.
//
// A hit's distance is measured from the first beat of the note it struck,
// in milliseconds as the player hears them, positive after the beat: a
// song practised at half speed lasts twice as long, and so does a hit's
// distance from its beat. A press that
// takes up a held note in the late half of its first slot came that late
// for the note, though the beat nearest to it is the next one.
//
// The hits are also told by how close they came: within 20 ms of their
// beat, from there to 50 ms, and further. 20 ms is a frame of the game,
// and about where a player clearly feels the sound of a key come after
// the key; 50 ms is half the narrowest window of any tempo the songs go
// at (half a beat at 600 BPM), so a hit that close counts at every tempo.
class PlayTally
{
public:
    enum Closeness { Close, Near, Far };
    static constexpr int ClosenessCount = 3;
    static constexpr double CloseMs = 20.0;
    static constexpr double NearMs = 50.0;

    PlayTally() = default;
    // The tally of `song`, played at `speedPercent` of its tempo.
    explicit PlayTally(const Song& song, int speedPercent = 100);

    // A press hit the note sounding in `slot`, the song standing at `at`
    // beats as the press came.
    void countHit(int slot, double at);
    void countFailedBeat();

    int notes() const { return noteCount; }
    int notesStruck() const { return struck.size(); }
    int failedBeats() const { return failed; }
    int hits() const { return hitCount; }
    // The mean distance of the hits from their beats, and its standard
    // deviation over all the hits; 0 without any hit.
    double meanMs() const { return mean; }
    double spreadMs() const;
    // Every hit's distance from its beat, in the order they came.
    const QVector<double>& distancesMs() const { return distances; }
    int hitsThatCame(Closeness closeness) const;
    static Closeness closenessOf(double distanceMs);
    // Half a beat of the song: how far from its beat a press meets a note.
    double halfBeatMs() const { return beatMs / 2; }

private:
    int firstSlotOfNote(int slot) const;

    QVector<int> songNotes;
    double beatMs = 0.0;
    int noteCount = 0;
    QSet<int> struck;
    int failed = 0;
    // The running mean and sum of squared deviations, taken a hit at a
    // time (Welford's way), so a long song costs no precision.
    int hitCount = 0;
    double mean = 0.0;
    double squaredDeviations = 0.0;
    QVector<double> distances;
    int byCloseness[ClosenessCount] = {};
};

#endif
