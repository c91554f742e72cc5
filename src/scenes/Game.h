#ifndef GAME_H
#define GAME_H

#include "BGSpinner.h"
#include "Backing.h"
#include "FieldScene.h"
#include "PlayEvents.h"
#include "SongPlay.h"
#include "Vuvuzela.h"

#include <QHash>
#include <QTimer>
#include <memory>

class QPainter;

// The play scene: turns the play keys into notes going down and up at the
// moments the keys did, for the play of the song to judge; sounds the
// vuvuzela and flashes what the judging tells; and draws the field as the
// song stands.
class Game : public FieldScene, private PlayEvents
{
    Q_OBJECT
public:
    // The lead-in of every song whose beat fits four times in ten slots;
    // a song of faster slots has a longer one (SongPlay::leadInBeats).
    static constexpr int LeadInBeats = SongBeat::DefaultLeadInSlots;
    static constexpr int RunOutBeats = SongPlay::RunOutBeats;

    Game();
    ~Game() override;

    void start() override;
    void stop() override;
    ScreenKeys::Screen keysScreen() const override;
    // In a song, F1 pauses first, as Escape does: the keys show over the
    // quit prompt.
    void showKeys(const QKeyEvent* event) override;
    // A controller's lanes play as the play keys do, judged at the moment
    // each control went down or came up; Start and Back pause as Escape
    // does. Paused, the controller works the prompt as the menus' keys.
    bool takesControl(const ControlChange& change) override;
    // The song pauses, its notes held on that controller let go.
    void controllerUnplugged(const ControllerInfo& controller) override;

    // The judging of this play; there once the game has started.
    const PlayJudge& judge() const { return play->judge; }
    PlayJudge& judge() { return play->judge; }

    QTimer timer;
    BGSpinner spinner;
    bool missed = false;
    bool factorRaised = false;
    bool quitPrompt = false;
    Vuvuzela vuvuzela;
    std::unique_ptr<SongPlay> play;
    // The band behind the horn, following the play's clock; there once the
    // game has started.
    std::unique_ptr<Backing> backing;

public slots:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void paint(QSize size) override;

protected slots:
    void timeout();
    void stopHilight();

private:
    // What the judging makes heard and seen.
    void soundNote(int note) override;
    void fadeNote() override;
    void silenceNote() override;
    void multiplierRaised() override;
    void beatFailed(bool streakBroken) override;

    // The key clock now, and when a key went down or came up on it.
    double keyClockNow() const;
    KeyTime keyTimeOf(const QKeyEvent* event) const;
    KeyTime keyTimeOf(const ControlChange& change) const;
    void answerQuitPrompt(const QKeyEvent* event, const KeyTime& key);
    // The song stands still from the moment `at` of the key clock.
    void pauseAt(double at);
    // The band hears of the play's clock as it stands now.
    void backingFollows();
    void showResults();
    QString enterTiming() const;
    void paintStatus(QPainter& painter, QSize size);
    void paintFlash(QPainter& painter, QSize size);
    void paintQuitPrompt(QPainter& painter, QSize size);
    void paintCountIn(QPainter& painter, QSize size);

    // The notes the controllers' controls hold down, by controller and
    // control.
    QHash<QString, int> notesHeld;
};

#endif
