#ifndef RESULTSSCREEN_H
#define RESULTSSCREEN_H

#include "PlayTally.h"
#include "PracticeSetup.h"
#include "Records.h"
#include "RecordsEntry.h"
#include "SceneBase.h"

#include <QList>
#include <QString>
#include <QTimer>
#include <optional>

class BGSpinner;
class QPainter;
class Song;

// How the song just played went, shown when its run-out ends: the score,
// the longest streak, the notes struck, the failed beats, the timing of
// the hits (in figures, and pictured beside them) and the song's records.
// Return goes to the song list with the song highlighted, to play it again
// or another; R (or F5) plays the same song again at once; Escape goes to
// the main menu.
class ResultsScreen : public SceneBase
{
    Q_OBJECT
public:
    // One play of a song, as the game hands it over at its end.
    struct Play
    {
        const Song* song = nullptr;
        int score = 0;
        int longestStreak = 0;
        PlayTally tally;
        // The best so far, after this play; none where it was not entered:
        // where no records are kept, or where the records file could not
        // take it this time.
        std::optional<Records::Best> best;
        bool recordsKept = false;
        // Kept until the game ends, never written: the records file is
        // too large.
        bool recordsInMemoryOnly = false;
        bool newBestScore = false;
        bool newBestStreak = false;
        // The play's entry in the records while it goes on; until it ends,
        // the screen says so in place of the records.
        std::shared_ptr<RecordsEntry> recordsEntry;
        // Where the last plays kept running late or early: the line that
        // asks for a calibration.
        QString calibrateHint;
        // A practice, never in the records; the passes of a loop played to
        // their end.
        struct Pass
        {
            int score = 0;
            int longestStreak = 0;
            PlayTally tally;
        };
        std::optional<PracticeSetup> practice;
        QList<Pass> passes;
    };
    // The most passes of a loop the screen lists: the last ones.
    static constexpr int MostPassesShown = 10;
    // "Pass 2: 1600 points, 16 of 16 struck, 0 failed, 3 ms late, ±5 ms",
    // written at PassMargin on base line passBaseline(row) for the
    // row'th pass shown; the practice over them on loopLineBaseline.
    static QString passText(int number, const Play::Pass& pass);
    static int passBaseline(int row, QSize size);
    static int loopLineBaseline(QSize size);
    static constexpr int PassMargin = 40;

    ResultsScreen(const Play& play, BGSpinner* spinner);

    void start() override;
    void stop() override;
    ScreenKeys::Screen keysScreen() const override;

    // Where the labels of the lines under the title end and their values
    // begin, and the base line of line `index` of `lineCount`, in a window
    // of `size`.
    static int labelRight(QSize size);
    static int valueLeft(QSize size);
    static int baseline(int index, int lineCount, QSize size);
    // "12 ms late, ±9 ms": a mean distance from the beats, rounded to whole
    // milliseconds, and its standard deviation.
    static QString timingText(double meanMs, double spreadMs);
    // The base line of the line that asks for a calibration, above the
    // bar of keys, and its size.
    static int calibrateHintBaseline(QSize size);
    static constexpr int CalibrateHintPointSize = 16;

    QTimer timer;
    BGSpinner* spinner;
    Play play;
    // The song's name in the title bar, shortened once to fit it.
    QString title;

public slots:
    void keyPressEvent(QKeyEvent* event) override;
    void paint(QSize size) override;

protected slots:
    void timeout();

private:
    // A line under the title: a label and its value, side by side; a line
    // without a label stands alone in the middle.
    struct Line
    {
        QString label;
        QString value;
    };

    // What the screen writes under its title, from top to bottom.
    QList<Line> lines() const;
    QList<Line> recordsLines() const;
    void paintPasses(QPainter& painter, QSize size);
    // The play's records, once its entry has ended.
    void takeRecordsEntry();
    void chooseNextSong();
    // The same song again, from its lead-in, starting at `at` of the key
    // clock: every new play of it from this screen starts here.
    void playAgain(double at);
    void backToMenu();
    void paintLines(QPainter& painter, QSize size);
    void paintCalibrateHint(QPainter& painter, QSize size);
};

#endif
