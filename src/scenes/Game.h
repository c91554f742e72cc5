#ifndef GAME_H
#define GAME_H

#include "BGSpinner.h"
#include "FieldScene.h"
#include "PlayTally.h"
#include "Vuvuzela.h"

#include <QTimer>

class QPainter;

// The play scene: runs the song clock, turns the play keys into notes on the
// vuvuzela, judges them against the song and keeps score.
class Game : public FieldScene
{
    Q_OBJECT
public:
    static const int LeadInBeats = 10;
    static const int RunOutBeats = 9;

    Game();
    ~Game() override;

    void start() override;
    void stop() override;

    // The score multiplier: one more for every ten hits in a row.
    int factor() const;
    void noteSwitch(int previousNote);
    // Where the song stands for judging the player: the input offset
    // behind `position` (ahead of it for a negative offset).
    double judgedPosition() const;

    QTimer timer;
    bool beatOk = true;
    double lastPosition = 0.0;
    BGSpinner spinner;
    int score = 0;
    int combo = 0;
    bool missed = false;
    bool factorRaised = false;
    bool quitPrompt = false;
    Vuvuzela vuvuzela;
    // The longest run of hits in this game.
    int longestStreak = 0;
    // The notes struck, the beats failed and the hits' timing, for the
    // results screen.
    PlayTally tally;

public slots:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void paint(QSize size) override;

protected slots:
    void timeout();
    void stopHilight();

private:
    int noteCount() const;
    int previousSlotNote(double at) const;
    qint64 nextSlot(double at) const;
    int nextSlotNote(double at) const;
    double inputOffsetBeats() const;
    void judgeHalfBeat(double judged);
    void addHoldingPoints(double judged, double judgedBefore);
    void hit(qint64 slot);
    void showResults();
    void paintStatus(QPainter& painter, QSize size);
    void paintFlash(QPainter& painter, QSize size);
    void paintQuitPrompt(QPainter& painter, QSize size);
};

#endif
