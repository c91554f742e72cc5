#include "ResultsScreen.h"

#include "BGSpinner.h"
#include "FieldScene.h"
#include "Game.h"
#include "GameClock.h"
#include "Honkarama.h"
#include "MainMenu.h"
#include "OverlayMetrics.h"
#include "SDLSupport.h"
#include "Settings.h"
#include "ShownName.h"
#include "Song.h"
#include "SongSelect.h"
#include "TimingChart.h"

#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <cmath>

namespace {

const int FrameIntervalMs = 20;
// The lines are written like the game's score and streak, in their size,
// a little apart.
const int LinePointSize = 30;
const int TitlePointSize = 40;
const int LineGap = 8;
// A loop's passes, smaller, one under the other from the left.
const int PassPointSize = 20;
const int PassGap = 6;
const int LoopGap = 24;
// The title bar, as the song list draws it.
const int TitleBarPadding = 20;
// The labels end three eighths across the window, the values begin a
// little right of them: room for the longest label on the left and the
// longest value on the right.
const int LabelEndEighths = 3;
const int LabelValueGap = 24;
// The song's name in the title bar keeps clear of the window's edges.
const int TitleMargin = 20;
// The bar of keys along the bottom, as the song list draws it.
const int BottomBarPointSize = 30;
const int BottomBarPadding = 20;
const int CalibrateHintGap = 4;
const QColor CalibrateHintColour(167, 19, 19);
const QColor CalibrateHintShadow(0, 0, 0);
const QPointF CalibrateHintShadowOffset(2.0, 2.0);
const char* const KeysText = "Return: songs   R, F5: again   Esc: menu";
const char* const NoRecordsText = "No records are kept in this game";
const char* const NotEnteredText = "This play is not in the records";
const char* const EnteringText = "Entering this play in the records\u2026";
const char* const InMemoryOnlyText = "This play is kept in this game only";
const char* const NewBestScoreText = "New best score!";
const char* const NewBestStreakText = "New best streak!";
const char* const NoPassText = "No pass of the loop was played to its end";

QFontMetrics metricsOf(int pointSize)
{
    return overlayMetrics(FieldScene::textFont(pointSize));
}

QString markedText(int value, bool marked, const char* mark)
{
    const QString text = QString::number(value);
    return marked ? text + QStringLiteral("  ") + QString::fromLatin1(mark) : text;
}

} // namespace

QString ResultsScreen::timingText(double meanMs, double spreadMs)
{
    const long mean = std::lround(meanMs);
    const long spread = std::lround(spreadMs);
    QString when;
    if (mean > 0)
        when = QStringLiteral("%1 ms late").arg(mean);
    else if (mean < 0)
        when = QStringLiteral("%1 ms early").arg(-mean);
    else
        when = QStringLiteral("on the beat");
    return when + QStringLiteral(", \u00b1%1 ms").arg(spread);
}

namespace {

QString tallyTimingText(const PlayTally& tally)
{
    if (tally.hits() == 0)
        return QStringLiteral("no notes struck");
    return ResultsScreen::timingText(tally.meanMs(), tally.spreadMs());
}

} // namespace

ResultsScreen::ResultsScreen(const Play& play, BGSpinner* spinner)
    : spinner(spinner)
    , play(play)
{
    takeRecordsEntry();
}

void ResultsScreen::takeRecordsEntry()
{
    if (!play.recordsEntry || !play.recordsEntry->isDone())
        return;
    const RecordsEntry::Outcome outcome = play.recordsEntry->outcome();
    play.recordsEntry.reset();
    play.recordsKept = outcome.state == Records::Kept || outcome.state == Records::InMemory;
    play.recordsInMemoryOnly = outcome.state == Records::InMemory;
    play.best = outcome.best;
    play.newBestScore = outcome.newBestScore;
    play.newBestStreak = outcome.newBestStreak;
}

void ResultsScreen::start()
{
    connect(&timer, SIGNAL(timeout()), this, SLOT(timeout()));
    timer.start(FrameIntervalMs);
    spinner->start();
    host->noise->play();
}

void ResultsScreen::stop()
{
}

void ResultsScreen::timeout()
{
    takeRecordsEntry();
    host->updateGL();
}

ScreenKeys::Screen ResultsScreen::keysScreen() const
{
    return ScreenKeys::Results;
}

void ResultsScreen::keyPressEvent(QKeyEvent* event)
{
    // A key still held down from the game does not take the results away
    // before the player has seen them.
    if (event->isAutoRepeat())
        return;
    switch (ScreenKeys::actionOf(ScreenKeys::Results, event, Settings::ofThisRun())) {
    case ScreenKeys::Choose:
        chooseNextSong();
        break;
    case ScreenKeys::Restart:
        // The song starts from the moment the key went down, as from the
        // song list.
        playAgain(host->keyClock.take(event->timestamp(), GameClock::nowMs()).at);
        break;
    case ScreenKeys::Back:
        backToMenu();
        break;
    default:
        break;
    }
}

// The song list, for a game, with the song just played highlighted: Return
// there plays it again.
void ResultsScreen::chooseNextSong()
{
    SongSelect* selection = new SongSelect(new Game, spinner);
    selection->highlightSong(play.song);
    // This screen is deleted inside setScene, its spinner handed on.
    host->setScene(selection);
}

void ResultsScreen::playAgain(double at)
{
    Game* game = new Game;
    game->setSong(const_cast<Song*>(play.song));
    // A practice again, as it was set up.
    game->practice = play.practice;
    game->setStartKey(at);
    // The game turns a spinner of its own.
    delete spinner;
    spinner = nullptr;
    host->noise->pause();
    // This screen is deleted inside setScene.
    host->setScene(game);
}

void ResultsScreen::backToMenu()
{
    host->setScene(new MainMenu(spinner));
}

QList<ResultsScreen::Line> ResultsScreen::lines() const
{
    const PlayTally& tally = play.tally;
    QList<Line> lines;
    lines << Line{ QStringLiteral("Difficulty"), Song::difficultyToText(play.song->difficulty) }
          << Line{ QStringLiteral("Score"), QString::number(play.score) }
          << Line{ QStringLiteral("Longest streak"), QString::number(play.longestStreak) }
          << Line{ QStringLiteral("Notes struck"), QStringLiteral("%1 of %2").arg(tally.notesStruck()).arg(tally.notes()) }
          << Line{ QStringLiteral("Failed beats"), QString::number(tally.failedBeats()) }
          << Line{ QStringLiteral("Timing"), tallyTimingText(tally) };
    // A practice is never entered in the records: what was practised
    // stands in their place.
    if (play.practice)
        return lines << Line{ QString(), play.practice->description() };
    return lines << recordsLines();
}

QString ResultsScreen::passText(int number, const Play::Pass& pass)
{
    return QStringLiteral("Pass %1: %2 points, %3 of %4 struck, %5 failed, %6")
        .arg(number)
        .arg(pass.score)
        .arg(pass.tally.notesStruck())
        .arg(pass.tally.notes())
        .arg(pass.tally.failedBeats())
        .arg(tallyTimingText(pass.tally));
}

int ResultsScreen::passBaseline(int row, QSize)
{
    const QFontMetrics title = metricsOf(TitlePointSize);
    const QFontMetrics line = metricsOf(LinePointSize);
    const QFontMetrics pass = metricsOf(PassPointSize);
    const int passesTop = title.height() + TitleBarPadding + LoopGap + line.height() + LoopGap;
    return passesTop + row * (pass.height() + PassGap) + pass.ascent();
}

int ResultsScreen::loopLineBaseline(QSize)
{
    const QFontMetrics title = metricsOf(TitlePointSize);
    return title.height() + TitleBarPadding + LoopGap + metricsOf(LinePointSize).ascent();
}

// What is practised across the top; under it the passes, one a line, the
// last ones where there are more than fit. The chart pictures one play,
// and a loop is many: the passes take the whole width.
void ResultsScreen::paintPasses(QPainter& painter, QSize size)
{
    painter.setFont(FieldScene::textFont(LinePointSize));
    const QString practice = play.practice->description();
    host->drawText(painter,
                   QPoint(size.width() / 2 - painter.fontMetrics().horizontalAdvance(practice) / 2,
                          loopLineBaseline(size)),
                   practice);
    painter.setFont(FieldScene::textFont(PassPointSize));
    if (play.passes.isEmpty()) {
        host->drawText(painter, QPoint(PassMargin, passBaseline(0, size)), QString::fromLatin1(NoPassText));
        return;
    }
    const int first = std::max(0, int(play.passes.size()) - MostPassesShown);
    for (int i = first; i < play.passes.size(); ++i)
        host->drawText(painter, QPoint(PassMargin, passBaseline(i - first, size)), passText(i + 1, play.passes.at(i)));
}

QList<ResultsScreen::Line> ResultsScreen::recordsLines() const
{
    QList<Line> lines;
    if (play.recordsEntry) {
        lines << Line{ QString(), QString::fromUtf8(EnteringText) };
        return lines;
    }
    if (!play.best || play.recordsInMemoryOnly) {
        const char* text = play.recordsInMemoryOnly ? InMemoryOnlyText : play.recordsKept ? NotEnteredText : NoRecordsText;
        lines << Line{ QString(), QString::fromLatin1(text) };
        return lines;
    }
    lines << Line{ QStringLiteral("Best score"), markedText(play.best->score, play.newBestScore, NewBestScoreText) }
          << Line{ QStringLiteral("Best streak"),
                   markedText(play.best->streak, play.newBestStreak, NewBestStreakText) };
    return lines;
}

int ResultsScreen::labelRight(QSize size)
{
    return size.width() * LabelEndEighths / 8;
}

int ResultsScreen::valueLeft(QSize size)
{
    return labelRight(size) + LabelValueGap;
}

// The lines stand as one block in the middle of the window, between the
// title bar and the bar of keys.
int ResultsScreen::baseline(int index, int lineCount, QSize size)
{
    const QFontMetrics metrics = metricsOf(LinePointSize);
    const int pitch = metrics.height() + LineGap;
    const int blockHeight = lineCount * pitch - LineGap;
    return size.height() / 2 - blockHeight / 2 + index * pitch + metrics.ascent();
}

void ResultsScreen::paint(QSize size)
{
    paintMenuBackdrop(*spinner, size);

    host->paintOverlay([&](QPainter& painter) {
        painter.setRenderHint(QPainter::Antialiasing);
        if (title.isNull())
            title = ShownName::fitting(play.song->name, metricsOf(TitlePointSize), size.width() - 2 * TitleMargin);
        SongSelect::paintTitleBar(host, painter, size, title);
        if (play.practice && play.practice->loops) {
            paintPasses(painter, size);
        } else {
            paintLines(painter, size);
            TimingChart::paint(host, painter, size, play.tally);
        }
        paintCalibrateHint(painter, size);
        SongSelect::paintBottomBar(host, painter, size, QString::fromLatin1(KeysText));
    });
}

int ResultsScreen::calibrateHintBaseline(QSize size)
{
    const QFontMetrics bar = metricsOf(BottomBarPointSize);
    const QFontMetrics hint = metricsOf(CalibrateHintPointSize);
    return size.height() - (bar.height() + BottomBarPadding) - hint.descent() - CalibrateHintGap;
}

// Under the lines, in the room above the bar of keys.
void ResultsScreen::paintCalibrateHint(QPainter& painter, QSize size)
{
    if (play.calibrateHint.isEmpty())
        return;
    painter.setFont(FieldScene::textFont(CalibrateHintPointSize));
    const int x = size.width() / 2 - painter.fontMetrics().horizontalAdvance(play.calibrateHint) / 2;
    host->drawText(painter, QPointF(x, calibrateHintBaseline(size)), play.calibrateHint,
                   { CalibrateHintColour, CalibrateHintShadow, CalibrateHintShadowOffset });
}

void ResultsScreen::paintLines(QPainter& painter, QSize size)
{
    painter.setFont(FieldScene::textFont(LinePointSize));
    const QFontMetrics metrics = painter.fontMetrics();
    const QList<Line> all = lines();
    for (int i = 0; i < all.size(); ++i) {
        const Line& line = all.at(i);
        const int y = baseline(i, all.size(), size);
        if (line.label.isEmpty()) {
            const int x = size.width() / 2 - metrics.horizontalAdvance(line.value) / 2;
            host->drawText(painter, QPoint(x, y), line.value);
            continue;
        }
        const int labelX = labelRight(size) - metrics.horizontalAdvance(line.label);
        host->drawText(painter, QPoint(labelX, y), line.label);
        host->drawText(painter, QPoint(valueLeft(size), y), line.value);
    }
}
