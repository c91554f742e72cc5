#ifndef JUDGEREPLAY_H
#define JUDGEREPLAY_H

// The judging of a play replayed without a window, a clock or a sound:
// the song goes where a script says and notes go down and up there.

#include "PlayEvents.h"
#include "PlayJudge.h"
#include "Song.h"
#include "TestSongs.h"

#include <QString>
#include <QStringList>

// What the judging made heard and seen.
class HeardPlay : public PlayEvents
{
public:
    void soundNote(int note) override { sounding = note; }
    void fadeNote() override { sounding = 0; }
    void silenceNote() override { sounding = 0; }
    void multiplierRaised() override { ++multiplierRaises; }
    void beatFailed(bool streakBroken) override
    {
        ++failedBeats;
        streaksBroken += streakBroken ? 1 : 0;
    }

    // The note the horn sounds in full, 0 for none.
    int sounding = 0;
    int multiplierRaises = 0;
    int failedBeats = 0;
    int streaksBroken = 0;
};

class JudgeReplay
{
public:
    explicit JudgeReplay(const Song& song)
        : judge(song, &heard)
    {
    }

    // A tiny script: "@9.8" takes the song to 9.8, deciding everything
    // up to there; "+1" presses note 1 where the song stands, "-1" lets
    // it go.
    void play(const QString& script)
    {
        for (const QString& step : script.split(' ', Qt::SkipEmptyParts)) {
            if (step.startsWith('@')) {
                at = step.mid(1).toDouble();
                judge.settleTo(at);
            } else if (step.startsWith('+')) {
                judge.press(step.mid(1).toInt(), at);
            } else if (step.startsWith('-')) {
                judge.release(step.mid(1).toInt(), at);
            }
        }
    }

    HeardPlay heard;
    PlayJudge judge;
    double at = 0.0;
};

#endif
