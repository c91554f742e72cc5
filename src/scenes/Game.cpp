#include "Game.h"

#include "ControlChange.h"
#include "ControllerMappings.h"
#include "GameFolders.h"
#include "HitErrorMeter.h"
#include "Honkarama.h"
#include "RecordsEntry.h"
#include "ResultsScreen.h"
#include "Song.h"
#include "TimingHistory.h"
#include "GameFolders.h"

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
const char* const QuitPromptText = "Really Quit? (y)";
const QColor VeilColour(0, 0, 0, 200);
const int StatusMargin = 10;
const int FlashBaseline = 100;
const int StatusPointSize = 30;
const int FlashPointSize = 60;
const int CountInPointSize = 120;

} // namespace

Game::Game()
{
    connect(&timer, SIGNAL(timeout()), this, SLOT(timeout()));
}

Game::~Game() = default;

// The lead-in starts the moment the key that chose the song went down,
// so it takes in the time the game took to set up.
void Game::start()
{
    play = std::make_unique<SongPlay>(*song, settings.inputOffsetMs(), static_cast<PlayEvents*>(this));
    const double now = keyClockNow();
    play->start(startKeyAt.value_or(now));
    position = play->positionAt(now);
    backing = std::make_unique<Backing>(*song, GameFolders::ofThisRun());
    backing->play(play->songClock(), host->keyClock, settings.countInHeard(), settings.backingVolumePercent());
    timer.start(TickIntervalMs);
    spinner.start();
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
    if (quitPrompt || !play)
        return false;
    const ControllerInfo& controller = change.controller;
    const KeyTime at = keyTimeOf(change);
    if (ControllerMappings::pauses(controller.isPad, change.control)) {
        if (change.down)
            pauseAt(at.at);
        return true;
    }
    const QString held = QString::number(controller.device) + QLatin1Char(':') + change.control;
    if (!change.down) {
        if (notesHeld.contains(held)) {
            play->release(notesHeld.take(held), at);
            activeNote = judge().shownNote();
        }
        return true;
    }
    const int lane = ControllerMappings::ofThisRun().laneOf(controller.guid, controller.isPad, change.control);
    if (lane == 0 || (lane != 1 && lane > song->difficulty))
        return true;
    notesHeld.insert(held, lane);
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
        if (held.startsWith(prefix))
            play->release(notesHeld.take(held), { now, now });
    }
    activeNote = judge().shownNote();
    if (!quitPrompt)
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
    if (!stillPlaying || quitPrompt)
        return;

    const double now = keyClockNow();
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
void Game::showResults()
{
    ResultsScreen::Play results;
    results.song = song;
    results.score = judge().score;
    results.longestStreak = judge().longestStreak;
    results.tally = judge().tally;
    results.recordsEntry = RecordsEntry::start(*song, results.score, results.longestStreak);
    results.calibrateHint = enterTiming();
    host->setScene(new ResultsScreen(results, new BGSpinner));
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
    if (quitPrompt) {
        answerQuitPrompt(event, key);
        return;
    }
    switch (ScreenKeys::actionOf(ScreenKeys::Game, event, settings)) {
    case ScreenKeys::Back:
        // The song stands still from the moment Escape went down.
        pauseAt(key.at);
        break;
    case ScreenKeys::PlayNote:
        if (const int note = playKeyNote(event->key())) {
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
    quitPrompt = true;
    play->pause(at);
    backingFollows();
    position = play->positionAt(at);
}

ScreenKeys::Screen Game::keysScreen() const
{
    return quitPrompt ? ScreenKeys::QuitPrompt : ScreenKeys::Game;
}

void Game::showKeys(const QKeyEvent* event)
{
    if (!quitPrompt)
        pauseAt(keyTimeOf(event).at);
    FieldScene::showKeys(event);
}

// Y leaves; any other key resumes, the song running on from the moment it
// went down, so the paused time does not count.
void Game::answerQuitPrompt(const QKeyEvent* event, const KeyTime& key)
{
    if (ScreenKeys::actionOf(ScreenKeys::QuitPrompt, event, settings) == ScreenKeys::Yes) {
        leaveToMenu();
        return;
    }
    quitPrompt = false;
    play->resume(key.at);
    backingFollows();
}

void Game::keyReleaseEvent(QKeyEvent* event)
{
    if (event->isAutoRepeat() || quitPrompt)
        return;
    const int note = playKeyNote(event->key());
    if (note == 0)
        return;
    play->release(note, keyTimeOf(event));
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
        if (settings.countInHeard())
            paintCountIn(painter, size);
        if (quitPrompt)
            paintQuitPrompt(painter, size);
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
    const int count = play->beat().countInAt(position);
    if (count == 0)
        return;
    painter.setFont(textFont(CountInPointSize));
    const QString text = QString::number(count);
    const QFontMetrics metrics = painter.fontMetrics();
    const int x = size.width() / 2 - metrics.horizontalAdvance(text) / 2;
    const int y = size.height() / 2 + metrics.ascent() / 2;
    host->drawText(painter, QPoint(x, y), text);
}

void Game::paintQuitPrompt(QPainter& painter, QSize size)
{
    painter.fillRect(QRect(0, 0, size.width(), size.height()), QBrush(VeilColour));
    const QString prompt = QString::fromLatin1(QuitPromptText);
    const QFontMetrics metrics = painter.fontMetrics();
    const int x = size.width() / 2 - metrics.horizontalAdvance(prompt) / 2;
    const int y = size.height() / 2 - metrics.height() / 2;
    host->drawText(painter, QPoint(x, y), prompt);
}
