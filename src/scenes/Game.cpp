#include "Game.h"

#include "DataFiles.h"
#include "ControlChange.h"
#include "ControllerMappings.h"
#include "GameFolders.h"
#include "HitErrorMeter.h"
#include "Honkarama.h"
#include "OverlayMetrics.h"
#include "PictureFrame.h"
#include "RecordsEntry.h"
#include "PracticeScreen.h"
#include "ResultsScreen.h"
#include "SDLSupport.h"
#include "Song.h"
#include "SongSelect.h"
#include "TimingHistory.h"

#include <QCoreApplication>
#include <QDebug>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QTextStream>

namespace {

const int FlashMs = 1000;
const char* const ScoreTemplate = "000000000";
const char* const MissedText = "MISSED";
const char* const PausedText = "Paused";
const char* const RestartKeyText = "F5";
const QColor VeilColour(0, 0, 0, 200);
// The chosen entry of the pause menu stands on a lighter band; an entry
// that cannot be taken is grey.
const QColor ChosenBandColour(255, 255, 255, 60);
const QColor GreyedColour(120, 120, 120);
const QColor GreyedShadow(0, 0, 0);
const QPointF GreyedShadowOffset(3.0, 3.0);
const int PauseEntryPointSize = 36;
const int PauseKeyPointSize = 24;
const int PauseEntryGap = 14;
const int PauseFirstEntryBelowTitle = 40;
const int PauseKeyGap = 30;
// The count-in's clicks are handed to the mixer this far ahead of each; a
// click more than a little late is better left out.
const double HandOverAheadMs = 60.0;
const double LateClickMs = 10.0;
const int StatusMargin = 10;
const int FlashBaseline = 100;
const int StatusPointSize = 30;
const int FlashPointSize = 60;
const int CountInPointSize = 120;
const int PracticePointSize = 20;

} // namespace

const QVector<Game::PauseEntry>& Game::pauseEntries()
{
    static const QVector<PauseEntry> entries{ Resume, Restart, Practice, QuitToSongList, QuitToMainMenu };
    return entries;
}

QString Game::pauseEntryText(PauseEntry entry)
{
    switch (entry) {
    case Resume:
        return QStringLiteral("Resume");
    case Restart:
        return QStringLiteral("Restart");
    case Practice:
        return QStringLiteral("Practice\u2026");
    case QuitToSongList:
        return QStringLiteral("Quit to the song list");
    case QuitToMainMenu:
        return QStringLiteral("Quit to the main menu");
    }
    return QString();
}

Game::Game()
{
    connect(&timer, SIGNAL(timeout()), this, SLOT(timeout()));
}

Game::~Game() = default;

// The lead-in starts the moment the key that chose the song went down,
// so it takes in the time the game took to set up.
void Game::start()
{
    backing = std::make_unique<Backing>(*song, GameFolders::ofThisRun());
    clickSample = std::make_unique<SDLAudioObject>(nullptr);
    const QString clickFile = GameFolders::ofThisRun().dataFile(DataFiles::Click);
    if (!clickSample->load(clickFile))
        qWarning("Failed to load %s (%s)", qPrintable(clickFile), qPrintable(clickSample->whyNotLoaded));
    // As loud as the band's count-in before the song.
    clickSample->setVolume(
        SDLAudioObject::volumeOfPercent(qRound(settings.backingVolumePercent() * Backing::GrooveGain)));
    resumeClicks = std::make_unique<ClickTrack>(*clickSample);
    beginPlay(startKeyAt.value_or(keyClockNow()));
    timer.start(TickIntervalMs);
    spinner.start();
}

void Game::beginPlay(double at)
{
    play = std::make_unique<SongPlay>(*song, settings.inputOffsetMs(), static_cast<PlayEvents*>(this),
                                      practice.value_or(PracticeSetup()));
    // The set-up as the song takes it: its bars within the song's.
    if (practice)
        practice = play->practice();
    play->start(at);
    position = play->positionAt(keyClockNow());
    backing->play(play->songClock(), host->keyClock, settings.countInHeard(), settings.backingVolumePercent(),
                  play->startSlot());
}

void Game::backingFollows()
{
    backing->follow(play->songClock(), host->keyClock);
}

void Game::stop()
{
}

double Game::keyClockNow() const
{
    return host->keyClock.at(playTime->nowMs());
}

KeyTime Game::keyTimeOf(const QKeyEvent* event) const
{
    return host->keyClock.take(event->timestamp(), playTime->nowMs());
}

// A control's moment is on the game's clock already.
KeyTime Game::keyTimeOf(const ControlChange& change) const
{
    return { host->keyClock.at(change.atMs), keyClockNow() };
}

bool Game::takesControl(const ControlChange& change)
{
    if (!play)
        return false;
    const ControllerInfo& controller = change.controller;
    const QString held = QString::number(controller.device) + QLatin1Char(':') + change.control;
    // At the pause menu the controller works it as the menus' keys; a
    // lane's button let go meanwhile ends its note as the song runs on, as
    // a key let go in the pause does.
    if (paused) {
        if (change.down || !notesHeld.contains(held))
            return false;
        letGoInPause = letGoInPause || notesHeld.take(held) == judge().activeNote;
        return true;
    }
    const KeyTime at = keyTimeOf(change);
    if (ControllerMappings::pauses(controller.isPad, change.control)) {
        if (change.down)
            pauseAt(at.at);
        return true;
    }
    if (!change.down) {
        if (notesHeld.contains(held)) {
            const int note = notesHeld.take(held);
            // As with a key: a note let go in the count-in ends as the song
            // runs on.
            if (standsStillAt(at.at))
                letGoInPause = letGoInPause || note == judge().activeNote;
            else
                play->release(note, at);
            activeNote = judge().shownNote();
        }
        return true;
    }
    const int lane = ControllerMappings::ofThisRun().laneOf(controller.guid, controller.isPad, change.control);
    if (lane == 0 || (lane != 1 && lane > song->difficulty))
        return true;
    notesHeld.insert(held, lane);
    // The count-in gives the fingers time to find their buttons, as it
    // gives them for the keys.
    if (standsStillAt(at.at)) {
        letGoInPause = letGoInPause && lane != judge().activeNote;
        return true;
    }
    play->press(lane, at);
    activeNote = judge().shownNote();
    return true;
}

void Game::controllerUnplugged(const ControllerInfo& controller)
{
    if (!play)
        return;
    const double now = keyClockNow();
    const QString prefix = QString::number(controller.device) + QLatin1Char(':');
    for (const QString& held : notesHeld.keys()) {
        if (!held.startsWith(prefix))
            continue;
        const int note = notesHeld.take(held);
        if (standsStillAt(now))
            letGoInPause = letGoInPause || note == judge().activeNote;
        else
            play->release(note, { now, now });
    }
    activeNote = judge().shownNote();
    if (!paused)
        pauseAt(now);
}

void Game::timeout()
{
    // The frame shows the state of the previous tick.
    host->updateGL();
    // The keys that came while the frame was drawn are judged before any
    // half-beat behind them is decided: the event loop would hand them over
    // only after this tick, and a slow frame can hold them back longer than
    // the half-beats wait. Only the window's events are handed over here,
    // no timer's. A key can end the game.
    const QPointer<Game> stillPlaying(this);
    QCoreApplication::processEvents(QEventLoop::X11ExcludeTimers | QEventLoop::ExcludeSocketNotifiers);
    if (!stillPlaying || paused)
        return;

    const double now = keyClockNow();
    // Through the count-in after a pause the field stands still; the song
    // runs on from the moment it ends.
    if (standsStillAt(now)) {
        handOverClicks(now);
        resumeCountShown = play->resumeCountIn()->countAt(now);
        return;
    }
    resumeCountShown = 0;
    position = play->positionAt(now);
    if (play->isOver(now)) {
        play->finish(now);
        showResults();
        return;
    }
    play->tick(now);
    activeNote = judge().shownNote();
    // The key clock learns from every key.
    backingFollows();
}

// The song was played to its end: its record, and the results screen in
// place of the game.
//
// A practice is the player's own: it is neither entered in the records nor
// in the timing of the last plays.
void Game::showResults()
{
    ResultsScreen::Play results;
    results.song = song;
    results.score = judge().score;
    results.longestStreak = judge().longestStreak;
    results.tally = judge().tally;
    results.practice = practice;
    if (practice) {
        for (const PlayJudge& pass : play->passes())
            results.passes.append({ pass.score, pass.longestStreak, pass.tally });
        // The chart of a loop pictures its last pass played to the end.
        if (!results.passes.isEmpty())
            results.tally = results.passes.last().tally;
    } else {
        results.recordsEntry = RecordsEntry::start(*song, results.score, results.longestStreak);
        results.calibrateHint = enterTiming();
    }
    host->setScene(new ResultsScreen(results, new BGSpinner));
}

bool Game::endsLoop()
{
    if (!practice || !practice->loops)
        return false;
    play->finish(keyClockNow());
    showResults();
    return true;
}

// The play's timing joins the last plays'; where they keep running late or
// early, the results say so.
QString Game::enterTiming() const
{
    const PlayTally& tally = judge().tally;
    if (tally.hits() == 0)
        return QString();
    const QString file = GameFolders::ofThisRun().timingFile();
    TimingHistory history = TimingHistory::fromFile(file);
    history.add({ tally.meanMs(), tally.hits(), settings.inputOffsetMs() });
    history.write(file);
    return TimingHistory::calibrateHint(history.meanJudgedWith(settings.inputOffsetMs()));
}

void Game::soundNote(int note)
{
    vuvuzela.play(note);
}

void Game::fadeNote()
{
    vuvuzela.delayedStop(FadeMs);
}

void Game::silenceNote()
{
    vuvuzela.stop();
}

void Game::multiplierRaised()
{
    factorRaised = true;
    singleShot(FlashMs, SLOT(stopHilight()));
}

void Game::beatFailed(bool streakBroken)
{
    if (streakBroken) {
        missed = true;
        singleShot(FlashMs, SLOT(stopHilight()));
    }
    qDebug() << "failed beat";
}

void Game::stopHilight()
{
    factorRaised = false;
    missed = false;
}

void Game::keyPressEvent(QKeyEvent* event)
{
    if (event->isAutoRepeat())
        return;
    const KeyTime key = keyTimeOf(event);
    if (paused) {
        answerPauseMenu(event, key);
        return;
    }
    switch (ScreenKeys::actionOf(ScreenKeys::Game, event, settings)) {
    case ScreenKeys::Back:
        // The song stands still from the moment Escape went down; in the
        // count-in after a pause, it still stands where it paused.
        pauseAt(key.at);
        break;
    case ScreenKeys::Restart:
        restartAt(key.at);
        break;
    case ScreenKeys::PlayNote:
        if (const int note = playKeyNote(event->key())) {
            // The count-in gives the fingers time to find their keys: they
            // blow nothing until the song runs on. The key of a held note
            // taken up again holds it on.
            if (standsStillAt(key.at)) {
                letGoInPause = letGoInPause && note != judge().activeNote;
                break;
            }
            play->press(note, key);
            activeNote = judge().shownNote();
        }
        break;
    default:
        break;
    }
}

void Game::pauseAt(double at)
{
    paused = true;
    standingStill = true;
    // A held note falls silent with the song, and sounds again as it runs
    // on.
    vuvuzela.stop();
    pauseSelected = 0;
    resumeCountShown = 0;
    resumeClicks->stop();
    play->pause(at);
    backingFollows();
    position = play->positionAt(at);
}

ScreenKeys::Screen Game::keysScreen() const
{
    return paused ? ScreenKeys::PauseMenu : ScreenKeys::Game;
}

void Game::showKeys(const QKeyEvent* event)
{
    if (!paused)
        pauseAt(keyTimeOf(event).at);
    FieldScene::showKeys(event);
}

// Keys let go in the other window come up unseen: a held note is taken
// as let go, unless its key goes down again before the song runs on.
void Game::windowDeactivated()
{
    if (!play)
        return;
    if (!paused)
        pauseAt(keyClockNow());
    letGoInPause = letGoInPause || judge().activeNote != 0;
}

bool Game::canChoose(PauseEntry) const
{
    return true;
}

// Up and Down choose, passing over what cannot be taken; Return takes the
// choice. Escape resumes, Y quits to the main menu, F5 restarts; the play
// keys and every other key do nothing.
void Game::answerPauseMenu(const QKeyEvent* event, const KeyTime& key)
{
    switch (ScreenKeys::actionOf(ScreenKeys::PauseMenu, event, settings)) {
    case ScreenKeys::Previous:
        moveChoice(-1);
        break;
    case ScreenKeys::Next:
        moveChoice(1);
        break;
    case ScreenKeys::Choose:
        takeChoice(key);
        break;
    case ScreenKeys::Back:
        resume();
        break;
    case ScreenKeys::Restart:
        restartAt(key.at);
        break;
    case ScreenKeys::Yes:
        leaveToMenu();
        break;
    default:
        break;
    }
}

void Game::moveChoice(int step)
{
    const int count = pauseEntries().size();
    int next = pauseSelected;
    do
        next = (next + step + count) % count;
    while (!canChoose(pauseEntries().at(next)) && next != pauseSelected);
    pauseSelected = next;
}

void Game::takeChoice(const KeyTime& key)
{
    switch (pauseChoice()) {
    case Resume:
        resume();
        break;
    case Restart:
        restartAt(key.at);
        break;
    case Practice:
        openPractice();
        break;
    case QuitToSongList:
        quitToSongList();
        break;
    case QuitToMainMenu:
        leaveToMenu();
        break;
    }
}

// The count-in starts as the game takes the resuming key: its first click
// cannot sound before that, and the three are a beat apart. The song stands
// still through it, so the paused time does not count.
void Game::resume()
{
    paused = false;
    const double now = keyClockNow();
    play->resumeAfterCountIn(now);
    clicksHanded = 0;
    if (standsStillAt(now)) {
        handOverClicks(now);
        resumeCountShown = play->resumeCountIn()->countAt(now);
    }
    backingFollows();
}

// The same song from its lead-in: score, streak and flashes from nothing,
// the band from its start.
void Game::restartAt(double at)
{
    paused = false;
    standingStill = false;
    letGoInPause = false;
    missed = false;
    factorRaised = false;
    resumeCountShown = 0;
    resumeClicks->stop();
    vuvuzela.stop();
    beginPlay(at);
    activeNote = judge().shownNote();
}

// The practice set-up of this song, from where it paused: it starts two bars before the bar the song stands in, at the
// speed of the practice going on; a loop being practised stays as it is.
void Game::openPractice()
{
    PracticeSetup setup = PracticeSetup::fromPause(*song, position);
    if (practice && practice->loops)
        setup = *practice;
    else if (practice)
        setup.speedPercent = practice->speedPercent;
    // The game is deleted inside setScene.
    host->setScene(new PracticeScreen(song, new BGSpinner, setup));
}

// A looped practice ends here, with its passes on the results screen,
// whose Return goes on to the song list.
void Game::quitToSongList()
{
    if (endsLoop())
        return;
    SongSelect* selection = new SongSelect(new Game, new BGSpinner);
    selection->highlightSong(song);
    // The game is deleted inside setScene.
    host->setScene(selection);
}

void Game::handOverClicks(double now)
{
    const std::optional<ResumeCountIn>& countIn = play->resumeCountIn();
    if (!countIn || !settings.countInHeard())
        return;
    const QVector<double>& clicks = countIn->clicks();
    for (; clicksHanded < clicks.size(); ++clicksHanded) {
        const double inMs = clicks.at(clicksHanded) - now;
        if (inMs > HandOverAheadMs)
            return;
        if (inMs > -LateClickMs)
            resumeClicks->clickIn(inMs);
    }
}

bool Game::standsStillAt(double at)
{
    if (paused || play->isCountingInAt(at))
        return true;
    if (standingStill) {
        standingStill = false;
        runOn();
    }
    return false;
}

// The note held through the pause sounds again; one whose key was let go
// meanwhile ends the moment the song ran on, as if let go then.
void Game::runOn()
{
    const double ranOnAt = play->songClock().runningSince();
    if (letGoInPause)
        play->release(judge().activeNote, KeyTime{ ranOnAt, ranOnAt });
    else if (const int note = judge().shownNote())
        vuvuzela.play(note);
    letGoInPause = false;
    activeNote = judge().shownNote();
}

void Game::keyReleaseEvent(QKeyEvent* event)
{
    if (event->isAutoRepeat())
        return;
    const int note = playKeyNote(event->key());
    if (note == 0)
        return;
    const KeyTime key = keyTimeOf(event);
    if (standsStillAt(key.at)) {
        letGoInPause = letGoInPause || note == judge().activeNote;
        return;
    }
    play->release(note, key);
    activeNote = judge().shownNote();
}

void Game::paint(QSize size)
{
    glClearColor(0.9f, 0.4f, 0.0f, 1.0f);
    Honkarama::clearWindow();
    paintSpinnerBesideFloor(spinner, size);
    paintField(size);
    glColor3f(0.8f, 1.0f, 1.0f);

    host->paintOverlay([&](QPainter& painter) {
        painter.setRenderHint(QPainter::Antialiasing);
        paintStatus(painter, size);
        painter.setFont(textFont(FlashPointSize));
        if (!settings.showsFewerFlashes())
            paintFlash(painter, size);
        if (settings.showsHitErrorMeter())
            HitErrorMeter::paint(painter, size, judge().tally);
        if (resumeCountShown > 0)
            paintCount(painter, size, resumeCountShown);
        else if (settings.countInHeard())
            paintCountIn(painter, size);
        if (practice)
            paintPractice(painter, size);
        if (paused)
            paintPauseMenu(painter, size);
    });
}

void Game::paintStatus(QPainter& painter, QSize size)
{
    painter.setFont(textFont(StatusPointSize));
    const QFontMetrics metrics = painter.fontMetrics();
    const int h = metrics.height();

    QString scoreText;
    QTextStream(&scoreText) << judge().score;
    const int scoreX = size.width() - metrics.horizontalAdvance(QString::fromLatin1(ScoreTemplate));
    host->drawText(painter, QPoint(scoreX, h), scoreText);

    QString comboText;
    QTextStream(&comboText) << judge().combo << " hit";
    host->drawText(painter, QPoint(StatusMargin, h), comboText);

    QString factorText;
    QTextStream(&factorText) << judge().factor() << "x";
    host->drawText(painter, QPoint(StatusMargin, 2 * h + StatusMargin), factorText);
}

void Game::paintFlash(QPainter& painter, QSize size)
{
    QString text;
    if (missed)
        text = QString::fromLatin1(MissedText);
    else if (factorRaised)
        QTextStream(&text) << judge().factor() << "x";
    else
        return;
    const int x = size.width() / 2 - painter.fontMetrics().horizontalAdvance(text) / 2;
    host->drawText(painter, QPoint(x, FlashBaseline), text);
}

// 4, 3, 2, 1 through the last four beats before slot 0, large in the
// middle of the field, as the clicks count them.
void Game::paintCountIn(QPainter& painter, QSize size)
{
    paintCount(painter, size, play->countInAt(position));
}

void Game::paintCount(QPainter& painter, QSize size, int count)
{
    if (count == 0)
        return;
    painter.setFont(textFont(CountInPointSize));
    const QString text = QString::number(count);
    const QFontMetrics metrics = painter.fontMetrics();
    const int x = size.width() / 2 - metrics.horizontalAdvance(text) / 2;
    const int y = size.height() / 2 + metrics.ascent() / 2;
    host->drawText(painter, QPoint(x, y), text);
}

// Over the veil: "Paused", and the entries under it, the chosen one on a
// lighter band, with F5 beside Restart.
void Game::paintPauseMenu(QPainter& painter, QSize size)
{
    painter.fillRect(QRect(0, 0, size.width(), size.height()), QBrush(VeilColour));
    painter.setFont(textFont(FlashPointSize));
    const QString title = QString::fromLatin1(PausedText);
    host->drawText(painter, QPoint(size.width() / 2 - painter.fontMetrics().horizontalAdvance(title) / 2, PausedBaseline),
                   title);

    const QFont entryFont = textFont(PauseEntryPointSize);
    const QFontMetrics metrics = overlayMetrics(entryFont);
    const QFont keyFont = textFont(PauseKeyPointSize);
    for (int i = 0; i < pauseEntries().size(); ++i) {
        const PauseEntry entry = pauseEntries().at(i);
        const QString text = pauseEntryText(entry);
        const int x = pauseEntryLeft(entry);
        const int y = pauseEntryBaseline(i);
        if (i == pauseSelected)
            painter.fillRect(QRect(0, y - metrics.ascent() - PauseEntryGap / 2, size.width(),
                                   metrics.height() + PauseEntryGap),
                             ChosenBandColour);
        painter.setFont(entryFont);
        if (canChoose(entry))
            host->drawText(painter, QPoint(x, y), text);
        else
            host->drawText(painter, QPointF(x, y), text, { GreyedColour, GreyedShadow, GreyedShadowOffset });
        if (entry == Restart) {
            painter.setFont(keyFont);
            host->drawText(painter, QPoint(x + metrics.horizontalAdvance(text) + PauseKeyGap, y),
                           QString::fromLatin1(RestartKeyText));
        }
    }
}

int Game::pauseEntryBaseline(int index)
{
    const QFontMetrics metrics = overlayMetrics(textFont(PauseEntryPointSize));
    return PausedBaseline + PauseFirstEntryBelowTitle + metrics.ascent() + index * (metrics.height() + PauseEntryGap);
}

int Game::pauseEntryLeft(PauseEntry entry)
{
    const QFontMetrics metrics = overlayMetrics(textFont(PauseEntryPointSize));
    return PictureFrame::PictureWidth / 2 - metrics.horizontalAdvance(pauseEntryText(entry)) / 2;
}

// Under the multiplier: what is practised, and which pass of a loop this
// is.
void Game::paintPractice(QPainter& painter, QSize)
{
    painter.setFont(textFont(StatusPointSize));
    const int statusLines = 2 * painter.fontMetrics().height() + StatusMargin;
    painter.setFont(textFont(PracticePointSize));
    QString text = practice->description();
    if (practice->loops)
        text += QStringLiteral(", pass %1").arg(play->passes().size() + 1);
    host->drawText(painter, QPoint(StatusMargin, statusLines + StatusMargin + painter.fontMetrics().height()), text);
}
