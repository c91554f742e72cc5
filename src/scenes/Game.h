#ifndef GAME_H
#define GAME_H

#include "BGSpinner.h"
#include "Backing.h"
#include "ClickTrack.h"
#include "FieldScene.h"
#include "PlayEvents.h"
#include "SongPlay.h"
#include "Vuvuzela.h"

#include <QHash>
#include <QTimer>
#include <memory>
#include <optional>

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

    // The pause menu's entries, from top to bottom.
    enum PauseEntry { Resume, Restart, Practice, QuitToSongList, QuitToMainMenu };
    static const QVector<PauseEntry>& pauseEntries();
    static QString pauseEntryText(PauseEntry entry);
    // Where the pause menu writes an entry: the left end of its base line
    // ("Paused" above them all, centred, its base line at PausedBaseline).
    static int pauseEntryBaseline(int index);
    static int pauseEntryLeft(PauseEntry entry);
    static constexpr int PausedBaseline = 110;

    Game();
    ~Game() override;

    void start() override;
    void stop() override;
    ScreenKeys::Screen keysScreen() const override;
    // In a song, F1 pauses first, as Escape does: the keys show over the
    // pause menu.
    void showKeys(const QKeyEvent* event) override;
    // Another window took the keyboard: the song pauses, as with Escape.
    void windowDeactivated() override;

    // Whether the pause menu's entry can be taken; the others are greyed
    // and passed over by Up and Down.
    bool canChoose(PauseEntry entry) const;
    // The entry the pause menu has chosen.
    PauseEntry pauseChoice() const { return pauseEntries().at(pauseSelected); }
    // The number the count-in after a pause shows now, 0 for none.
    int resumeCount() const { return resumeCountShown; }

    // A practice of the song in place of a play of it: set before the game
    // starts. A practice is never entered in the records.
    std::optional<PracticeSetup> practice;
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
    // The song is paused, and the pause menu shows, its entry
    // `pauseSelected` chosen.
    bool paused = false;
    int pauseSelected = 0;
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
    // The song from its lead-in, starting at `at` of the key clock, the
    // band from its start.
    void beginPlay(double at);
    void answerPauseMenu(const QKeyEvent* event, const KeyTime& key);
    void moveChoice(int step);
    void takeChoice(const KeyTime& key);
    // The song stands still from the moment `at` of the key clock, and the
    // pause menu shows.
    void pauseAt(double at);
    // The pause menu's entries.
    void resume();
    void restartAt(double at);
    void openPractice();
    void quitToSongList();
    // Whether the song stands still at `at`, paused or counting in; the
    // first time it does not after a pause, it runs on.
    bool standsStillAt(double at);
    void runOn();
    // The count-in's clicks, handed to the mixer a little ahead of each;
    // where the player has the count-in before songs off, none.
    void handOverClicks(double now);
    // The band hears of the play's clock as it stands now.
    void backingFollows();
    void showResults();
    // A looped practice ends where the player quits it: the passes played
    // so far, on the results screen.
    bool endsLoop();
    QString enterTiming() const;
    void paintStatus(QPainter& painter, QSize size);
    void paintFlash(QPainter& painter, QSize size);
    void paintPauseMenu(QPainter& painter, QSize size);
    void paintCountIn(QPainter& painter, QSize size);
    void paintPractice(QPainter& painter, QSize size);
    void paintCount(QPainter& painter, QSize size, int count);

    std::unique_ptr<SDLAudioObject> clickSample;
    std::unique_ptr<ClickTrack> resumeClicks;
    int clicksHanded = 0;
    int resumeCountShown = 0;
    // From the pause until the song runs on after its count-in; and
    // whether the key of the note held at the pause was let go meanwhile.
    bool standingStill = false;
    bool letGoInPause = false;

    // The notes the controllers' controls hold down, by controller and
    // control.
    QHash<QString, int> notesHeld;
};

#endif
