/*
 * Lets the player choose how a song is practised, its speed, first bar and loop, before the game
 * begins. Key presses become actions that move the selection or change the setup, and a timer
 * repaints the window, so a change shows at the next frame without being announced. Selection and
 * painting both index the list that rows() builds from the setup, so they agree on which line is
 * chosen. The screen ends by handing the setup to a new Game, or the song and spinner to the song
 * list.
 */
#include "PracticeScreen.h"

#include "BGSpinner.h"
#include "FieldScene.h"
#include "Game.h"
#include "GameClock.h"
#include "Honkarama.h"
#include "SDLSupport.h"
#include "OverlayMetrics.h"
#include "Settings.h"
#include "ShownName.h"
#include "Song.h"
#include "SongSelect.h"

#include <QKeyEvent>
#include <QPainter>

namespace {

// 20 ms between repaints makes at most 50 frames a second.
const int FrameIntervalMs = 20;
const int RowPointSize = 30;
const int RowGap = 12;
// The labels end three eighths across the window, as on the results.
const int LabelEndEighths = 3;
const int LabelValueGap = 24;
// The chosen line is marked as the song list marks its song.
const QColor HighlightColour(255, 236, 200, 200);
const char* const TitleText = "Practice: %1";
// The arrows lie outside Latin-1, so paint() decodes this text as UTF-8, while the plain title
// goes through fromLatin1.
const char* const KeysText = "\u2191\u2193 \u2190\u2192 choose  Return: start  Esc: back";
const int TitlePointSize = 40;
// The song's name in the title bar keeps clear of the window's edges.
const int TitleMargin = 20;

} // namespace

PracticeScreen::PracticeScreen(Song* song, BGSpinner* spinner, const PracticeSetup& initial)
    : spinner(spinner)
    , song(song)
    , bars(PracticeSetup::barsOf(*song))
{
    // Clamping needs the song's bar count, so it waits until bars is set.
    setup = initial.clampedTo(bars);
}

// Needs host to be set already, which is why the noise starts here and not in the constructor.
void PracticeScreen::start()
{
    connect(&timer, SIGNAL(timeout()), this, SLOT(timeout()));
    timer.start(FrameIntervalMs);
    spinner->start();
    host->noise->play();
}

void PracticeScreen::stop()
{
}

void PracticeScreen::timeout()
{
    host->updateGL();
}

ScreenKeys::Screen PracticeScreen::keysScreen() const
{
    return ScreenKeys::Practice;
}

QList<PracticeScreen::Row> PracticeScreen::rows() const
{
    // The extra row comes after Loop, so switching the loop on or off leaves the selected index,
    // 2, on the Loop row. Only the start row moves, between 3 and 4.
    if (setup.loops)
        return { Speed, StartBar, Loop, LoopLastBar, StartRow };
    return { Speed, StartBar, Loop, StartRow };
}

QString PracticeScreen::labelOf(Row row) const
{
    switch (row) {
    case Speed:
        return QStringLiteral("Speed");
    case StartBar:
        return setup.loops ? QStringLiteral("Loop from bar") : QStringLiteral("From bar");
    case Loop:
        return QStringLiteral("Loop");
    case LoopLastBar:
        return QStringLiteral("Loop to bar");
    case StartRow:
        break;
    }
    // The empty label tells paintRows to centre the value as a line of its own.
    return QString();
}

QString PracticeScreen::valueOf(Row row) const
{
    switch (row) {
    case Speed:
        return QStringLiteral("%1 %").arg(setup.speedPercent);
    case StartBar:
        return QStringLiteral("%1 of %2").arg(setup.startBar).arg(bars);
    case Loop:
        return setup.loops ? QStringLiteral("on") : QStringLiteral("off");
    case LoopLastBar:
        return QString::number(setup.loopLastBar);
    case StartRow:
        break;
    }
    return QStringLiteral("Start the practice");
}

void PracticeScreen::keyPressEvent(QKeyEvent* event)
{
    switch (ScreenKeys::actionOf(ScreenKeys::Practice, event, Settings::ofThisRun())) {
    case ScreenKeys::Previous:
        moveSelection(-1);
        break;
    case ScreenKeys::Next:
        moveSelection(1);
        break;
    case ScreenKeys::Less:
        change(-1);
        break;
    case ScreenKeys::More:
        change(1);
        break;
    case ScreenKeys::Choose:
        // A held Return repeats, and only the first press may start the practice, since its
        // timestamp becomes the start key's time.
        if (!event->isAutoRepeat())
            startPractice(event);
        break;
    case ScreenKeys::Back:
        backToSongList();
        break;
    default:
        break;
    }
}

// Up from the first line goes to the last, Down from the last to the first.
void PracticeScreen::moveSelection(int step)
{
    const int count = rows().size();
    // Adding count keeps the remainder from going negative: with four rows, Up from row 0 gives (0
    // - 1 + 4) % 4 = 3.
    selected = (selected + step + count) % count;
}

// The loop's last bar follows its first where it would come before it.
void PracticeScreen::change(int step)
{
    switch (selectedRow()) {
    case Speed:
        setup.speedPercent += step * PracticeSetup::PercentStep;
        break;
    case StartBar:
        setup.startBar += step;
        // With both at bar 8, Right makes them 9 and 9; Left moves only the first bar. This holds
        // with the loop off too.
        if (setup.loopLastBar < setup.startBar)
            setup.loopLastBar = setup.startBar;
        break;
    case Loop:
        // Left and Right both toggle, as the step's sign is ignored.
        setup.loops = !setup.loops;
        break;
    case LoopLastBar:
        setup.loopLastBar += step;
        break;
    case StartRow:
        return;
    }
    // The cases above step without checking limits; the whole setup is clamped once here.
    setup = setup.clampedTo(bars);
}

// The practice starts from the moment Return went down, as a song does
// from the song list.
void PracticeScreen::startPractice(const QKeyEvent* event)
{
    auto* game = new Game;
    game->setSong(song);
    game->practice = setup;
    game->setStartKey(host->keyClock.take(event->timestamp(), GameClock::nowMs()).at);
    // The game is not given the spinner, so it is deleted here. paint() dereferences it, so
    // nothing may paint this screen from here on.
    delete spinner;
    spinner = nullptr;
    host->noise->pause();
    host->setScene(game);
}

void PracticeScreen::backToSongList()
{
    // The song list takes over the same spinner, so the backdrop carries on; the practice setup is
    // not passed along.
    auto* selection = new SongSelect(new Game, spinner);
    selection->highlightSong(song);
    host->setScene(selection);
}

void PracticeScreen::paint(QSize size)
{
    paintMenuBackdrop(*spinner, size);
    host->paintOverlay([&](QPainter& painter) {
        painter.setRenderHint(QPainter::Antialiasing);
        // The title is fitted once, at the first paint's width, and then reused by later frames.
        if (title.isNull()) {
            const QFontMetrics metrics = overlayMetrics(FieldScene::textFont(TitlePointSize));
            title = ShownName::fitting(QString::fromLatin1(TitleText).arg(song->name), metrics,
                                       size.width() - 2 * TitleMargin);
        }
        SongSelect::paintTitleBar(host, painter, size, title);
        paintRows(painter, size);
        SongSelect::paintBottomBar(host, painter, size, QString::fromUtf8(KeysText));
    });
}

// The lines stand as one block in the middle, the chosen one marked.
void PracticeScreen::paintRows(QPainter& painter, QSize size)
{
    painter.setFont(FieldScene::textFont(RowPointSize));
    const QFontMetrics metrics = painter.fontMetrics();
    const QList<Row> shown = rows();
    const int pitch = metrics.height() + RowGap;
    // The last row has no gap below it, so one is taken off. With a text height of 40 the pitch is
    // 52, four rows take 4 * 52 - 12 = 196, and in a window 600 high the top is 300 - 98 = 202.
    const int top = size.height() / 2 - (shown.size() * pitch - RowGap) / 2;
    const int labelRight = size.width() * LabelEndEighths / 8;
    for (int i = 0; i < shown.size(); ++i) {
        const Row row = shown.at(i);
        // Text is placed by its baseline, hence the ascent.
        const int y = top + i * pitch + metrics.ascent();
        if (i == selected)
            painter.fillRect(QRect(0, top + i * pitch - RowGap / 2, size.width(), pitch), HighlightColour);
        const QString label = labelOf(row);
        const QString value = valueOf(row);
        if (label.isEmpty()) {
            host->drawText(painter, QPoint(size.width() / 2 - metrics.horizontalAdvance(value) / 2, y), value);
            continue;
        }
        host->drawText(painter, QPoint(labelRight - metrics.horizontalAdvance(label), y), label);
        host->drawText(painter, QPoint(labelRight + LabelValueGap, y), value);
    }
}
