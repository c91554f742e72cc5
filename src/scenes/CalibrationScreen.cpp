/*
 * Runs a steady beat on the note field and turns the player's key presses into an input offset. A
 * run starts in begin; after that each timer tick works out the position from the key clock and
 * hands over clicks, while presses go to the Calibration. finish ends the run once enough presses
 * are in or the notes run out, and from then on the filled `outcome` decides which keys count,
 * what a tick does and what is painted. "Try again" goes back through begin, and leaving goes
 * through backToOptions, which replaces the scene.
 */
#include "CalibrationScreen.h"

#include "DataFiles.h"
#include "GameClock.h"
#include "GameFolders.h"
#include "Honkarama.h"
#include "MainMenu.h"
#include "OptionsScreen.h"
#include "OverlayMetrics.h"
#include "ResultsScreen.h"
#include "SDLSupport.h"

#include <QDebug>
#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>

namespace {

// The field moves a slot every half beat.
const int SlotsPerBeat = 2;
// Two minutes of beats: a player who has not pressed sixteen times by then
// is not pressing along.
const int BeatsShown = 200;
// A click is handed over this long before its beat at the latest: two
// ticks, and a slow frame between them.
const double HandOverAheadMs = 60.0;
// A beat whose click a late tick missed by more than this stays silent.
const double LateClickMs = 10.0;
const int StatusPointSize = 30;
const int LinePointSize = 30;
const int LineGap = 8;
const int FirstLineTop = 150;
const int StatusMargin = 10;
const int LabelEndEighths = 3;
const int LabelValueGap = 24;
const QColor VeilColour(0, 0, 0, 200);
const char* const HintText = "Press a play key on every beat";
const char* const PressesText = "Presses: %1 of %2";
const char* const TooWideText = "Too wide to trust: a spread above %1 ms";
const char* const TooManyLeftOutText = "Too wide to trust: more than %1 presses left out";
const char* const TooFewText = "Too few presses: %1 are needed";
const char* const FoundText = "The offset found: %1 ms";
QFontMetrics metricsOf(int pointSize)
{
    return overlayMetrics(FieldScene::textFont(pointSize));
}

} // namespace

CalibrationScreen::CalibrationScreen()
{
    // The song counts slots, not beats, so its tempo is doubled: 100 beats a minute make 200 slots
    // a minute, with notes in slots 0, 2, 4 up to 398.
    beat.name = QStringLiteral("Calibrate");
    beat.bpm = Calibration::Bpm * SlotsPerBeat;
    beat.difficulty = Song::Easy;
    beat.notes = QVector<int>(BeatsShown * SlotsPerBeat, 0);
    for (int slot = 0; slot < beat.notes.size(); slot += SlotsPerBeat)
        beat.notes[slot] = 1;
    // The field keeps a bare pointer, so the song is a member that lives as long as the screen. It
    // must be set before the first paint, which reads it unchecked.
    setSong(&beat);
    connect(&timer, SIGNAL(timeout()), this, SLOT(timeout()));
}

// Defined here because the header only declares SDLAudioObject, and its unique_ptr needs the full
// type to delete it.
CalibrationScreen::~CalibrationScreen() = default;

// The beat starts the moment the key that chose it went down, as a song
// does.
void CalibrationScreen::start()
{
    clickSample = std::make_unique<SDLAudioObject>(nullptr);
    const QString clickFile = GameFolders::ofThisRun().dataFile(DataFiles::Click);
    if (!clickSample->load(clickFile))
        qWarning("Failed to load %s (%s)", qPrintable(clickFile), qPrintable(clickSample->whyNotLoaded));
    clickSample->setVolume(SDLAudioObject::volumeOfPercent(settings.hornVolumePercent()));
    clicks = std::make_unique<ClickTrack>(*clickSample);
    // The beat's clicks alone, the menus' noise silent.
    host->noise->pause();
    begin(startKeyAt.value_or(keyClockNow()));
    timer.start(TickIntervalMs);
    spinner.start();
}

void CalibrationScreen::stop()
{
}

ScreenKeys::Screen CalibrationScreen::keysScreen() const
{
    return outcome ? ScreenKeys::CalibrationOutcome : ScreenKeys::Calibration;
}

double CalibrationScreen::keyClockNow() const
{
    // Beat and presses are read on this one clock; a second clock would add its own difference to
    // the offset found.
    return host->keyClock.at(playTime->nowMs());
}

void CalibrationScreen::begin(double at)
{
    calibration.start(at);
    outcome.reset();
    choices.clear();
    selected = 0;
    // Lead-in beats have negative numbers and beat 0 falls on the first note, so clicks are due
    // before any note is.
    nextClick = -Calibration::LeadInBeats;
    position = calibration.beatAt(at) * SlotsPerBeat;
}

void CalibrationScreen::timeout()
{
    // The repaint comes before the return because the chosen line goes on swaying once the outcome
    // is shown.
    host->updateGL();
    if (outcome)
        return;
    const double now = keyClockNow();
    position = calibration.beatAt(now) * SlotsPerBeat;
    handOverClicks(now);
    if (position >= beat.notes.size())
        finish();
}

void CalibrationScreen::handOverClicks(double now)
{
    // Loops so that a late tick catches up on every beat it missed. With beats of 600 ms and beat
    // 3 next, a clock at beat 2.8 gives 120 ms and waits; 2.95 gives 30 ms and hands the click
    // over; 3.05 gives -30 ms, so beat 3 is skipped in silence and beat 4, 570 ms off, ends the
    // loop.
    for (;;) {
        const double beatAt = (nextClick - calibration.beatAt(now)) * Calibration::BeatMs;
        if (beatAt > HandOverAheadMs)
            return;
        if (beatAt > -LateClickMs)
            clicks->clickIn(beatAt);
        ++nextClick;
    }
}

void CalibrationScreen::finish()
{
    outcome = calibration.outcome();
    // The notes ran out before enough presses came in, so the offset must not be offered, whatever
    // the spread.
    if (!calibration.isDone())
        outcome->trusted = false;
    choices = outcome->trusted ? QList<Choice>{ UseThisOffset, TryAgain } : QList<Choice>{ TryAgain };
    selected = 0;
    activeNote = 0;
    // Clicks are handed over ahead of their beats, so one may still be waiting when the run ends.
    clicks->stop();
}

void CalibrationScreen::keyPressEvent(QKeyEvent* event)
{
    // A held key repeats, and each repeat would otherwise count as a press.
    if (event->isAutoRepeat())
        return;
    const KeyTime key = host->keyClock.take(event->timestamp(), playTime->nowMs());
    const ScreenKeys::Screen screen = keysScreen();
    switch (ScreenKeys::actionOf(screen, event, settings)) {
    case ScreenKeys::PlayNote:
        calibration.press(key.at);
        // Any play key sounds lane 1, the one that has notes. This is set before finish, which
        // clears it again.
        activeNote = 1;
        if (calibration.isDone())
            finish();
        break;
    case ScreenKeys::Previous:
        // Adding size - 1 steps back without going negative: from 0 of 2 choices, (0 + 2 - 1) % 2
        // gives 1. `choices` is empty until finish fills it, so this action and Next may only come
        // with an outcome.
        selected = (selected + choices.size() - 1) % choices.size();
        break;
    case ScreenKeys::Next:
        selected = (selected + 1) % choices.size();
        break;
    case ScreenKeys::Choose:
        // Choosing the offset replaces the scene, so no member may be touched after this call.
        choose(choices.at(selected), event);
        break;
    case ScreenKeys::Back:
        // The screen is deleted inside.
        backToOptions();
        return;
    default:
        break;
    }
}

// The instrument shows the key held.
void CalibrationScreen::keyReleaseEvent(QKeyEvent* event)
{
    if (!event->isAutoRepeat() && ScreenKeys::noteOf(ScreenKeys::Calibration, event->key(), settings) > 0)
        activeNote = 0;
}

void CalibrationScreen::choose(Choice choice, const QKeyEvent* event)
{
    if (choice == UseThisOffset) {
        backToOptions(outcome->offsetMs);
        return;
    }
    // The new run counts from the time of the key press, not from when the event is handled.
    begin(host->keyClock.take(event->timestamp(), playTime->nowMs()).at);
}

void CalibrationScreen::backToOptions(std::optional<int> newOffsetMs)
{
    clicks->stop();
    // The options get a new spinner because this screen's own is a member and goes with it.
    OptionsScreen* options = new OptionsScreen(new BGSpinner, OptionsScreen::TimingPage);
    if (newOffsetMs)
        options->useCalibratedOffset(*newOffsetMs);
    // Must stay last: the offset is handed on before the scenes change, and this screen is gone
    // afterwards.
    host->setScene(options);
}

QString CalibrationScreen::choiceText(Choice choice)
{
    return choice == UseThisOffset ? QStringLiteral("Use this offset") : QStringLiteral("Try again");
}

int CalibrationScreen::labelRight(QSize size)
{
    // A window 800 units wide puts the labels' end at 300 and the values' start at 324.
    return size.width() * LabelEndEighths / 8;
}

int CalibrationScreen::valueLeft(QSize size)
{
    return labelRight(size) + LabelValueGap;
}

int CalibrationScreen::baseline(int index, QSize)
{
    const QFontMetrics metrics = metricsOf(LinePointSize);
    return FirstLineTop + index * (metrics.height() + LineGap) + metrics.ascent();
}

void CalibrationScreen::paint(QSize size)
{
    // Set before the spinner is painted, which may read the clear colour back to blend its rays
    // over it. The field follows, as its floor covers the gap left between the rays.
    glClearColor(0.9f, 0.4f, 0.0f, 1.0f);
    Honkarama::clearWindow();
    paintSpinnerBesideFloor(spinner, size);
    paintField(size);

    // The clock is read once: the texts are the frame's, however often
    // they are painted.
    const double sway = MainMenu::swayOffset(qint64(playTime->nowMs()));
    host->paintOverlay([&](QPainter& painter) {
        painter.setRenderHint(QPainter::Antialiasing);
        paintPresses(painter, size);
        if (outcome)
            paintOutcome(painter, size, sway);
    });
}

void CalibrationScreen::paintPresses(QPainter& painter, QSize size)
{
    painter.setFont(textFont(StatusPointSize));
    const QFontMetrics metrics = painter.fontMetrics();
    const QString presses = QString::fromLatin1(PressesText).arg(calibration.presses()).arg(Calibration::PressesNeeded);
    host->drawText(painter, QPoint(StatusMargin, metrics.height()), presses);
    const QString hint = QString::fromLatin1(HintText);
    host->drawText(painter, QPoint(size.width() / 2 - metrics.horizontalAdvance(hint) / 2, 2 * metrics.height() + StatusMargin),
                   hint);
}

void CalibrationScreen::paintOutcome(QPainter& painter, QSize size, double sway)
{
    // The veil goes first, dimming the field and the press count but not the lines below.
    painter.fillRect(QRect(QPoint(0, 0), size), VeilColour);
    painter.setFont(textFont(LinePointSize));
    const QFontMetrics metrics = painter.fontMetrics();
    const auto labelled = [&](int index, const QString& label, const QString& value) {
        host->drawText(painter, QPoint(labelRight(size) - metrics.horizontalAdvance(label), baseline(index, size)), label);
        host->drawText(painter, QPoint(valueLeft(size), baseline(index, size)), value);
    };
    const auto centred = [&](int index, const QString& text, double sway) {
        const int x = size.width() / 2 - metrics.horizontalAdvance(text) / 2 + int(sway);
        host->drawText(painter, QPoint(x, baseline(index, size)), text);
    };
    labelled(0, QStringLiteral("Timing"), ResultsScreen::timingText(outcome->meanMs, outcome->spreadMs));
    const int presses = calibration.presses();
    labelled(1, QStringLiteral("Left out"),
             outcome->leftOut == 0 ? QStringLiteral("none")
                                   : QStringLiteral("%1 of %2 presses").arg(outcome->leftOut).arg(presses));
    QString verdict;
    // The first reason that applies is shown. These tests must agree with what makes the outcome
    // untrusted, or the text would contradict the choices offered.
    if (!calibration.isDone())
        verdict = QString::fromLatin1(TooFewText).arg(Calibration::PressesNeeded);
    else if (outcome->spreadMs > Calibration::WidestSpreadMs)
        verdict = QString::fromLatin1(TooWideText).arg(Calibration::WidestSpreadMs);
    else if (outcome->leftOut > Calibration::MostLeftOut)
        verdict = QString::fromLatin1(TooManyLeftOutText).arg(Calibration::MostLeftOut);
    else
        verdict = QString::fromLatin1(FoundText).arg(outcome->offsetMs);
    centred(2, verdict, 0);
    for (int i = 0; i < choices.size(); ++i)
        centred(4 + i, choiceText(choices.at(i)), i == selected ? sway : 0.0);
}
