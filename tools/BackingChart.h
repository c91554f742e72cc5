#ifndef BACKINGCHART_H
#define BACKINGCHART_H

#include "Chord.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// A backing of a shipped song as written in tools/backings/: the song it
// goes with, how the song's slots make beats and bars, the band's parts,
// the grooves they play bar by bar, and the chords of every bar. The file
// is plain text, one statement a line, "#" to the end of a line a comment:
//
//   song ode-to-joy              the song file's base name in songs/
//   meter 4/4                    the bars
//   slot 1/8                     the note value of one of the song's slots
//   downbeat 2                   the slot where bar 1 begins; before it, the
//                                end of a bar 0 leads in
//   part keys program 0 low 55 velocity 64 [pan 40]
//                                a pitched part: its General MIDI program,
//                                the lowest note its chords or bass take,
//                                how hard it plays, where it stands
//   groove verse                 a groove, then one line per part or drum:
//     keys  C - - - C - - -      one step per slot of a bar: C the chord,
//     bass  1 - - - 5 - - -      1 3 5 7 8 a chord tone, - held, . silent;
//     kick  x . . . x . . .      drums: x struck, X accented, o soft
//   bars                         then every bar, from bar 0 where there is
//   | N | Bb | Bb F |            one: its chords share it evenly, "." keeps
//   @end | Bb |                  the chord before; "@name" changes the groove
//                                from the next bar on
class BackingChart
{
public:
    struct Part
    {
        QString name;
        int program = 0;
        int lowestNote = 48;
        int velocity = 80;
        int pan = 64;
    };

    // One line of a groove: a part's steps or a drum's.
    struct Line
    {
        QString part; // a pitched part's name, or empty for a drum
        int drumNote = 0;
        QStringList steps;
    };

    struct Bar
    {
        QList<Chord> chords; // each takes an equal share of the bar
        QString groove;
    };

    // False, with `error()` naming the line and what is wrong with it.
    bool read(const QString& path);
    const QString& error() const { return failure; }

    QString song;
    int beatsPerBar = 4;
    int beatValue = 4;
    int slotValue = 8;
    int downbeat = 0;
    QList<Part> parts;
    QMap<QString, QList<Line>> grooves;
    QList<Bar> bars;

    int slotsPerBar() const { return beatsPerBar * slotValue / beatValue; }
    // The drum notes the grooves name: "kick", "snare", "hat" and so on.
    static int drumNote(const QString& name);

private:
    bool fail(int line, const QString& why);
    bool readHeader(int line, const QStringList& words);
    bool readPart(int line, const QStringList& words);
    bool readGrooveLine(int line, const QStringList& words);
    bool readBars(int line, const QStringList& words);
    bool checkSteps(int line, const Line& groove);

    QString failure;
    QString path;
    QString currentGroove;
    QString firstGroove;
    QString barGroove; // the groove of the bars read next
    bool inBars = false;
};

#endif
