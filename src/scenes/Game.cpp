#include "Game.h"

#include "Honkarama.h"
#include "RecordsEntry.h"
#include "ResultsScreen.h"
#include "Song.h"

#include <QDebug>
#include <QKeyEvent>
#include <QPainter>
#include <QTextStream>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const int FlashMs = 1000;
const int HitPoints = 100;
const int HoldPointsPerBeat = 100;
const int HitsPerFactor = 10;
const char* const ScoreTemplate = "000000000";
const char* const MissedText = "MISSED";
const char* const QuitPromptText = "Really Quit? (y)";
const QColor VeilColour(0, 0, 0, 200);
const int StatusMargin = 10;
const int FlashBaseline = 100;
const int StatusPointSize = 30;
const int FlashPointSize = 60;

double fraction(double value)
{
    return value - std::floor(value);
}

// The whole beat nearest to `value`, halves going away from zero.
double nearestBeat(double value)
{
    return std::round(value);
}

// Scores never wrap around, however long a hostile song is held.
int addPoints(int score, double points)
{
    const double total = std::trunc(score + points);
    if (total >= std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (total <= std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return int(total);
}

} // namespace

Game::Game()
{
    connect(&timer, SIGNAL(timeout()), this, SLOT(timeout()));
}

Game::~Game() = default;

void Game::start()
{
    position = -double(LeadInBeats);
    lastPosition = position;
    tally = PlayTally(*song);
    timer.start(TickIntervalMs);
    spinner.start();
    playTime->start();
}

void Game::stop()
{
}

int Game::factor() const
{
    return (combo + HitsPerFactor) / HitsPerFactor;
}

int Game::noteCount() const
{
    return song->notes.size();
}

int Game::previousSlotNote(double at) const
{
    const double current = std::floor(at);
    return current > 0 ? noteAt(qint64(current) - 1) : noteAt(qint64(current));
}

qint64 Game::nextSlot(double at) const
{
    const qint64 current = qint64(std::floor(at));
    return at < noteCount() - 2 ? current + 1 : current;
}

int Game::nextSlotNote(double at) const
{
    return noteAt(nextSlot(at));
}

// The player's input is judged against the song as it stood the input
// offset earlier: everything the player's keys meet (the acceptance of a
// press, the half-beats that fail a note not played, the end of a held
// note, its holding points) runs that much behind the song the player sees.
// With a positive offset the judging starts behind the song, so a press in
// the first moments of slot 0 still meets the lead-in and is refused, as
// any press before the song is. The song itself, and its run-out, keep
// their time: the game still ends nine beats after the last slot, which
// leaves the judging time to finish the song unless the run-out is shorter
// than the offset (above 1800 beats a minute for 300 ms).
double Game::inputOffsetBeats() const
{
    return beatsIn(settings.inputOffsetMs());
}

double Game::judgedPosition() const
{
    return position - inputOffsetBeats();
}

void Game::timeout()
{
    // The frame shows the state of the previous tick.
    host->updateGL();
    if (quitPrompt)
        return;

    position += beatsSinceLastTick();
    const int count = noteCount();
    // A late tick can step over the last run-out beat, so any later beat
    // ends the song too.
    if (std::floor(position) >= double(count) + RunOutBeats) {
        showResults();
        return;
    }
    const double judged = judgedPosition();
    const double judgedBefore = lastPosition - inputOffsetBeats();
    if (judged > count) {
        vuvuzela.delayedStop(FadeMs);
        activeNote = 0;
    }
    if (judged > 0 && judged < count) {
        if (fraction(judgedBefore) < 0.5 && fraction(judged) >= 0.5)
            judgeHalfBeat(judged);
        const int current = noteAt(qint64(std::floor(judged)));
        if (std::floor(judged) > std::floor(judgedBefore) && activeNote > 0 && current != activeNote) {
            // The held note is over.
            vuvuzela.delayedStop(FadeMs);
            activeNote = 0;
        }
        addHoldingPoints(judged, judgedBefore);
    }
    lastPosition = position;
}

// The song was played to its end: its record, and the results screen in
// place of the game.
void Game::showResults()
{
    ResultsScreen::Play play;
    play.song = song;
    play.score = score;
    play.longestStreak = longestStreak;
    play.tally = tally;
    play.recordsEntry = RecordsEntry::start(*song, score, longestStreak);
    host->setScene(new ResultsScreen(play, new BGSpinner));
}

void Game::judgeHalfBeat(double judged)
{
    if (!beatOk) {
        if (combo > 0) {
            combo = 0;
            missed = true;
            singleShot(FlashMs, SLOT(stopHilight()));
        }
        tally.countFailedBeat();
        qDebug() << "failed beat";
    }
    const int next = nextSlotNote(judged);
    beatOk = next == 0 || activeNote == next;
}

void Game::addHoldingPoints(double judged, double judgedBefore)
{
    const int current = noteAt(qint64(std::floor(judged)));
    if (current > 0 && activeNote == current)
        score = addPoints(score, double(factor()) * (judged - judgedBefore) * HoldPointsPerBeat);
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
    if (quitPrompt) {
        if (event->key() == Qt::Key_Y) {
            leaveToMenu();
            return;
        }
        // Resume; the paused time does not count.
        quitPrompt = false;
        playTime->restart();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        quitPrompt = true;
        return;
    }

    const int previousNote = activeNote;
    const int note = playKeyNote(event->key());
    if (note != 0)
        activeNote = note;
    if (activeNote == previousNote)
        return;
    if (noteCount() - 1 > std::floor(judgedPosition()))
        noteSwitch(previousNote);
}

void Game::keyReleaseEvent(QKeyEvent* event)
{
    if (event->isAutoRepeat() || quitPrompt || std::floor(judgedPosition()) >= noteCount())
        return;
    if (activeNote == 0 || playKeyNote(event->key()) != activeNote)
        return;
    const int previousNote = activeNote;
    activeNote = 0;
    noteSwitch(previousNote);
}

void Game::noteSwitch(int previousNote)
{
    const double judged = judgedPosition();
    if (judged < 0 || judged > noteCount() - 1) {
        activeNote = 0;
        vuvuzela.stop();
        return;
    }

    const qint64 currentSlot = qint64(std::floor(judged));
    const int current = noteAt(currentSlot);
    const int previous = previousSlotNote(judged);
    const int next = nextSlotNote(judged);
    // Milliseconds from the nearest whole beat, positive after it.
    const double offsetMs = std::trunc((judged - nearestBeat(judged)) * (60.0 / song->bpm) * 1000.0);

    if (activeNote == previousNote)
        return;

    const qint64 targetSlot = offsetMs > 0 ? currentSlot : nextSlot(judged);
    const int target = noteAt(targetSlot);
    if (activeNote > song->difficulty || target == 0 || current == previous || activeNote != target)
        activeNote = 0;

    if (activeNote == 0) {
        vuvuzela.delayedStop(FadeMs);
        // Letting go of a held note that goes on fails the next half-beat.
        if (current > 0 && next == current)
            beatOk = false;
        return;
    }
    hit(targetSlot);
}

void Game::hit(qint64 slot)
{
    // The press is judged where the song stood at the last tick; its
    // timing is taken where the song stood as it came, between the ticks,
    // so that the tick does not make every hit look early, and before the
    // sound is started, which takes its own time.
    tally.countHit(int(slot), judgedPosition() + beatsIn(double(playTime->elapsed())));
    const int oldFactor = factor();
    ++combo;
    longestStreak = std::max(longestStreak, combo);
    if (factor() > oldFactor) {
        factorRaised = true;
        singleShot(FlashMs, SLOT(stopHilight()));
    }
    vuvuzela.play(activeNote);
    score = addPoints(score, double(HitPoints) * factor());
    beatOk = true;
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
        paintFlash(painter, size);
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
    QTextStream(&scoreText) << score;
    const int scoreX = size.width() - metrics.horizontalAdvance(QString::fromLatin1(ScoreTemplate));
    host->drawText(painter, QPoint(scoreX, h), scoreText);

    QString comboText;
    QTextStream(&comboText) << combo << " hit";
    host->drawText(painter, QPoint(StatusMargin, h), comboText);

    QString factorText;
    QTextStream(&factorText) << factor() << "x";
    host->drawText(painter, QPoint(StatusMargin, 2 * h + StatusMargin), factorText);
}

void Game::paintFlash(QPainter& painter, QSize size)
{
    QString text;
    if (missed)
        text = QString::fromLatin1(MissedText);
    else if (factorRaised)
        QTextStream(&text) << factor() << "x";
    else
        return;
    const int x = size.width() / 2 - painter.fontMetrics().horizontalAdvance(text) / 2;
    host->drawText(painter, QPoint(x, FlashBaseline), text);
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
