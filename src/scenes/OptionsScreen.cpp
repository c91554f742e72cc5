#include "OptionsScreen.h"

#include "BGSpinner.h"
#include "CalibrationScreen.h"
#include "ControlChange.h"
#include "ControllerMappings.h"
#include "FieldScene.h"
#include "GameClock.h"
#include "GameFolders.h"
#include "Honkarama.h"
#include "MainMenu.h"
#include "OverlayMetrics.h"
#include "SDLSupport.h"
#include "Settings.h"
#include "SettingsFile.h"
#include "SongSelect.h"

#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPainter>
#include <QtMath>

namespace {

const int FrameIntervalMs = 20;
const char* const TitleText = "Options";
const char* const WaitingText = "press a key\u2026";
const char* const WaitingForButtonText = "press a button\u2026";
const int FirstRowBaseline = 140;
const int FirstSettingBaseline = 205;
const int RowGap = 8;
const int LabelEndSixteenths = 7;
const int LabelValueGap = 24;
const int MarkLeft = 40;
const int PageGap = 28;
const int NotePadding = 8;
const int NoteLines = 2;
const int HowToPlayTop = 175;
const int HowToPlayLeft = 60;
const QColor ChosenRowColour(225, 102, 0, 110);
const QColor OtherPageColour(120, 60, 30);
const QColor MarkColour(255, 214, 0);
const QColor NoteBarColour(0, 0, 0, 150);
const QColor NoteTextColour(255, 240, 220);
const QColor HowToPlayColour(60, 25, 10);
const QColor ShadowColour(0, 0, 0);
const QColor TextColour(167, 19, 19);
const QPointF ShadowOffset(3.0, 3.0);
const QPointF SmallShadowOffset(2.0, 2.0);
const int VolumeStep = 5;
const int ScrollStep = 1;
const int TravelStepMs = 100;
const int LargeSteps = 10;
const double FramesPerMs = 44.1;
const int HowToPlayPageLines = 18;

const char* const ScoringLines[] = {
    "Notes come towards you along the field; strike each one as it reaches the white line.",
    "A note can be struck from half a beat before its beat to half a beat after it.",
    "A hit scores 100 points times the multiplier; a held note, held, 100 points a beat times it.",
    "Every ten hits in a row raise the multiplier by one; a note let pass breaks the streak.",
    "The results give your timing: calibrate on the Timing page when it stays late or early.",
};

QString onOrOff(bool on)
{
    return on ? QStringLiteral("on") : QStringLiteral("off");
}

// A key as the screens name it; a modifier alone, which Qt names only
// with a key after it, by its own name.
QString keyName(int key)
{
    switch (key) {
    case 0:
        return QStringLiteral("\u2013");
    case Qt::Key_Shift:
        return QStringLiteral("Shift");
    case Qt::Key_Control:
        return QStringLiteral("Ctrl");
    case Qt::Key_Alt:
        return QStringLiteral("Alt");
    case Qt::Key_AltGr:
        return QStringLiteral("AltGr");
    case Qt::Key_Meta:
        return QStringLiteral("Meta");
    default:
        return QKeySequence(key).toString(QKeySequence::NativeText);
    }
}

int laneOf(OptionsScreen::Row row)
{
    return row >= OptionsScreen::LaneKey1 && row <= OptionsScreen::LaneKey4 ? row - OptionsScreen::LaneKey1 + 1 : 0;
}

int padLaneOf(OptionsScreen::Row row)
{
    return row >= OptionsScreen::PadLane1 && row <= OptionsScreen::PadLane4 ? row - OptionsScreen::PadLane1 + 1 : 0;
}

QString bufferText(int frames)
{
    return QStringLiteral("%1 frames, %2 ms").arg(frames).arg(frames / FramesPerMs, 0, 'f', 1);
}

// The next power of two above or below `frames`, within the setting's
// range.
int bufferStepped(int frames, int steps)
{
    int power = Settings::MinAudioBufferFrames;
    while (power < frames)
        power *= 2;
    if (steps > 0)
        power = power > frames ? power : power * 2;
    else if (steps < 0)
        power /= 2;
    return qBound(Settings::MinAudioBufferFrames, power, Settings::MaxAudioBufferFrames);
}

} // namespace

OptionsScreen::OptionsScreen(BGSpinner* spinner, Page page)
    : spinner(spinner)
    , page(page)
{
}

OptionsScreen::~OptionsScreen() = default;

void OptionsScreen::start()
{
    connect(&timer, SIGNAL(timeout()), this, SLOT(timeout()));
    timer.start(FrameIntervalMs);
    spinner->start();
    host->noise->play();
}

void OptionsScreen::stop()
{
}

void OptionsScreen::timeout()
{
    host->updateGL();
}

ScreenKeys::Screen OptionsScreen::keysScreen() const
{
    if (waitingForButtonLane)
        return ScreenKeys::OptionsNewButton;
    return waitingForLane ? ScreenKeys::OptionsNewKey : ScreenKeys::Options;
}

QString OptionsScreen::pageName(Page shown)
{
    switch (shown) {
    case KeysPage:
        return QStringLiteral("Keys");
    case TimingPage:
        return QStringLiteral("Timing");
    case SoundPage:
        return QStringLiteral("Sound");
    case DisplayPage:
        return QStringLiteral("Display");
    case ControllerPage:
        return QStringLiteral("Controller");
    case HowToPlayPage:
        return QStringLiteral("How to play");
    case PageCount:
        break;
    }
    return QString();
}

QList<OptionsScreen::Row> OptionsScreen::rows() const
{
    return rowsOf(page);
}

QList<OptionsScreen::Row> OptionsScreen::rowsOf(Page shown)
{
    switch (shown) {
    case KeysPage:
        return { PageRow, LaneKey1, LaneKey2, LaneKey3, LaneKey4, RestoreKeys };
    case TimingPage:
        return { PageRow, InputOffset, Calibrate, HitErrorMeter };
    case SoundPage:
        return { PageRow, HornVolume, MenuVolume, BackingVolume, CountIn, AudioBuffer };
    case DisplayPage:
        return { PageRow,
                 FullScreen,
                 ScrollMode,
                 Settings::ofThisRun().scrollsAtConstantSpeed() ? NoteTravel : ScrollSpeed,
                 Palette,
                 FewerFlashes };
    case ControllerPage:
        return { PageRow, ControllerInUse, PadLane1, PadLane2, PadLane3, PadLane4, RestorePad };
    case HowToPlayPage:
    case PageCount:
        break;
    }
    return { PageRow };
}

QString OptionsScreen::settingOf(Row row)
{
    if (const int lane = laneOf(row))
        return Settings::keyName(lane);
    const char* name = nullptr;
    switch (row) {
    case InputOffset:
        name = Settings::InputOffsetName;
        break;
    case HitErrorMeter:
        name = Settings::HitErrorMeterName;
        break;
    case HornVolume:
        name = Settings::HornVolumeName;
        break;
    case MenuVolume:
        name = Settings::MenuVolumeName;
        break;
    case BackingVolume:
        name = Settings::BackingVolumeName;
        break;
    case CountIn:
        name = Settings::CountInName;
        break;
    case AudioBuffer:
        name = Settings::AudioBufferFramesName;
        break;
    case ScrollMode:
        name = Settings::ConstantSpeedName;
        break;
    case ScrollSpeed:
        name = Settings::ScrollSpeedName;
        break;
    case NoteTravel:
        name = Settings::NoteTravelName;
        break;
    case Palette:
        name = Settings::ColourBlindPaletteName;
        break;
    case FewerFlashes:
        name = Settings::FewerFlashesName;
        break;
    default:
        break;
    }
    return name ? QString::fromLatin1(name) : QString();
}

QString OptionsScreen::labelOf(Row row) const
{
    if (const int lane = laneOf(row))
        return QStringLiteral("Lane %1 key").arg(lane);
    if (const int lane = padLaneOf(row))
        return QStringLiteral("Lane %1").arg(lane);
    switch (row) {
    case PageRow:
        return QString();
    case RestoreKeys:
        return QStringLiteral("Restore the keys 1 to 4");
    case InputOffset:
        return QStringLiteral("Input offset");
    case Calibrate:
        return QStringLiteral("Calibrate");
    case HitErrorMeter:
        return QStringLiteral("Hit-error meter");
    case HornVolume:
        return QStringLiteral("Horn volume");
    case MenuVolume:
        return QStringLiteral("Menu noise");
    case BackingVolume:
        return QStringLiteral("Backing volume");
    case CountIn:
        return QStringLiteral("Count-in");
    case AudioBuffer:
        return QStringLiteral("Sound buffer");
    case FullScreen:
        return QStringLiteral("Fullscreen");
    case ScrollMode:
        return QStringLiteral("Scroll");
    case ScrollSpeed:
        return QStringLiteral("Scroll speed");
    case NoteTravel:
        return QStringLiteral("Note travel");
    case Palette:
        return QStringLiteral("Colours");
    case FewerFlashes:
        return QStringLiteral("Fewer flashes");
    case ControllerInUse:
        return QStringLiteral("Controller");
    case RestorePad:
        return QStringLiteral("Restore the controller's buttons");
    default:
        return QString();
    }
}

QString OptionsScreen::valueOf(Row row) const
{
    const Settings& settings = Settings::ofThisRun();
    if (const int lane = laneOf(row))
        return lane == waitingForLane ? QString::fromUtf8(WaitingText) : keyName(settings.keyOfNote(lane));
    const ControllerInfo* controller = host ? host->controllers.inUse() : nullptr;
    if (const int lane = padLaneOf(row)) {
        if (lane == waitingForButtonLane)
            return QString::fromUtf8(WaitingForButtonText);
        QStringList names;
        if (controller) {
            for (const QString& control :
                 ControllerMappings::ofThisRun().controlsOf(controller->guid, controller->isPad, lane))
                names << ControllerMappings::shownName(control);
        }
        return names.isEmpty() ? keyName(0) : names.join(QStringLiteral(", "));
    }
    switch (row) {
    case ControllerInUse:
        return controller ? controller->name : QStringLiteral("none plugged in");
    case InputOffset: {
        const int ms = settings.inputOffsetMs();
        return (ms > 0 ? QStringLiteral("+%1 ms") : QStringLiteral("%1 ms")).arg(ms);
    }
    case HitErrorMeter:
        return onOrOff(settings.showsHitErrorMeter());
    case HornVolume:
        return QStringLiteral("%1 %").arg(settings.hornVolumePercent());
    case MenuVolume:
        return QStringLiteral("%1 %").arg(settings.menuVolumePercent());
    case BackingVolume:
        return QStringLiteral("%1 %").arg(settings.backingVolumePercent());
    case CountIn:
        return onOrOff(settings.countInHeard());
    case AudioBuffer:
        return bufferText(settings.audioBufferFrames());
    case FullScreen:
        return onOrOff(host && host->isFullScreen());
    case ScrollMode:
        return settings.scrollsAtConstantSpeed() ? QStringLiteral("constant speed") : QStringLiteral("with the tempo");
    case ScrollSpeed:
        return QStringLiteral("%1\u00d7").arg(settings.scrollSpeedTenths() / 10.0, 0, 'f', 1);
    case NoteTravel:
        return QStringLiteral("%1 s").arg(settings.noteTravelMs() / 1000.0, 0, 'f', 1);
    case Palette:
        return settings.usesColourBlindPalette() ? QStringLiteral("colour-blind") : QStringLiteral("standard");
    case FewerFlashes:
        return onOrOff(settings.showsFewerFlashes());
    default:
        return QString();
    }
}

bool OptionsScreen::isRefused(Row row) const
{
    const QString name = settingOf(row);
    return !name.isEmpty() && !Settings::ofThisRun().refusalOf(name).isEmpty();
}

bool OptionsScreen::pageHasRefusal(Page shown) const
{
    for (Row row : rowsOf(shown)) {
        if (isRefused(row))
            return true;
    }
    return false;
}

QString OptionsScreen::noteText() const
{
    if (!message.isEmpty())
        return message;
    const Settings& settings = Settings::ofThisRun();
    const Row row = selectedRow();
    if (isRefused(row))
        return QStringLiteral("Refused at the start: %1").arg(settings.refusalOf(settingOf(row)));
    if (const int lane = laneOf(row)) {
        const int playKey = settings.keyOfNote(lane);
        const int editorKey = ScreenKeys::noteKey(ScreenKeys::Editor, lane, settings);
        if (editorKey == playKey)
            return QStringLiteral("Return, then the lane's new key; Esc keeps the key it has");
        if (editorKey == 0)
            return QStringLiteral("In the editor %1 is the editor's own key, and every digit a play key: note %2 "
                                  "cannot be set there")
                .arg(keyName(playKey))
                .arg(lane);
        return QStringLiteral("In the editor %1 is the editor's own key: note %2 is set there with %3")
            .arg(keyName(playKey), QString::number(lane), keyName(editorKey));
    }
    switch (row) {
    case PageRow:
        if (!settings.otherRefusals().isEmpty())
            return QStringLiteral("Not read at the start: %1").arg(settings.otherRefusals().join(QStringLiteral("; ")));
        if (page == HowToPlayPage)
            return QStringLiteral("Left / Right: the pages; Up / Down, PgUp / PgDown: scroll; F1: the keys of this "
                                  "screen");
        return QStringLiteral("Left / Right: the pages; Up / Down: the settings; F1: the keys of this screen");
    case RestoreKeys:
        return QStringLiteral("Return: the lanes on the keys 1, 2, 3 and 4");
    case InputOffset:
        return QStringLiteral("Every key judged as if it came this much earlier: above 0 when your hits count late");
    case Calibrate:
        return QStringLiteral("Return: press along with a steady beat, and the game finds your offset");
    case HitErrorMeter:
        return QStringLiteral("A bar under the strike line shows how far from its beat each hit came");
    case HornVolume:
        return QStringLiteral("The horn you blow, a share of its full loudness");
    case MenuVolume:
        return QStringLiteral("The stadium's noise behind the menus");
    case BackingVolume:
        return QStringLiteral("The band behind the horn in a song");
    case CountIn:
        return QStringLiteral("Clicks on the four beats before a song's first note");
    case AudioBuffer:
        return QStringLiteral("Fewer frames bring the horn sooner after its key; more if the sound crackles");
    case FullScreen:
        return QStringLiteral("The same as F11 or Alt+Enter");
    case ScrollMode:
        return QStringLiteral("With the tempo, a fast song scrolls fast; at a constant speed every song alike");
    case ScrollSpeed:
        return QStringLiteral("How far apart the beats stand on the field: 1.0\u00d7 as it always was");
    case NoteTravel:
        return QStringLiteral("How long a note takes from the top of the field to the strike line");
    case Palette:
        return QStringLiteral("Standard: green, blue, red, yellow; colour-blind: blue, orange, sky blue, vermilion");
    case FewerFlashes:
        return QStringLiteral("No MISSED or multiplier flash, no turning rays, a steady horn");
    case ControllerInUse:
        return QStringLiteral("The controller last used; its buttons are kept for every controller of its kind");
    case PadLane1:
    case PadLane2:
    case PadLane3:
    case PadLane4:
        return QStringLiteral("Return, then a button for the lane: it plays this lane from then on; Esc or Start "
                              "keeps the buttons");
    case RestorePad:
        return QStringLiteral("Return: A, B, Y, X and LT, LB, RB, RT on a pad; a joystick's first four buttons");
    default:
        return QString();
    }
}

QStringList OptionsScreen::howToPlayLines() const
{
    QStringList lines;
    for (const char* line : ScoringLines)
        lines << QString::fromUtf8(line);
    lines << QString();
    return lines + ScreenKeys::everyScreensLines(Settings::ofThisRun());
}

void OptionsScreen::keyPressEvent(QKeyEvent* event)
{
    if (waitingForLane) {
        takeNewKey(event);
        return;
    }
    if (waitingForButtonLane) {
        if (ScreenKeys::actionOf(ScreenKeys::OptionsNewButton, event, Settings::ofThisRun()) == ScreenKeys::Back)
            waitingForButtonLane = 0;
        return;
    }
    switch (ScreenKeys::actionOf(ScreenKeys::Options, event, Settings::ofThisRun())) {
    case ScreenKeys::Previous:
        if (page == HowToPlayPage)
            scrollBy(-1);
        else
            moveSelection(-1);
        break;
    case ScreenKeys::Next:
        if (page == HowToPlayPage)
            scrollBy(1);
        else
            moveSelection(1);
        break;
    case ScreenKeys::Less:
        change(-1);
        break;
    case ScreenKeys::More:
        change(1);
        break;
    case ScreenKeys::MuchLess:
        if (page == HowToPlayPage)
            scrollBy(HowToPlayPageLines);
        else
            change(-LargeSteps);
        break;
    case ScreenKeys::MuchMore:
        if (page == HowToPlayPage)
            scrollBy(-HowToPlayPageLines);
        else
            change(LargeSteps);
        break;
    case ScreenKeys::Choose:
        if (selectedRow() == Calibrate) {
            // The screen is deleted inside.
            calibrate(event);
            return;
        }
        choose();
        break;
    case ScreenKeys::Back:
        backToMenu();
        return;
    default:
        break;
    }
}

void OptionsScreen::moveSelection(int step)
{
    const int count = rows().size();
    selected = (selected + step + count) % count;
    message.clear();
}

void OptionsScreen::turnPage(int step)
{
    page = Page((page + step + PageCount) % PageCount);
    selected = 0;
    scroll = 0;
    message.clear();
}

void OptionsScreen::scrollBy(int lines)
{
    const int last = qMax(0, howToPlayLines().size() - HowToPlayPageLines);
    scroll = qBound(0, scroll + lines, last);
}

void OptionsScreen::change(int steps)
{
    const Row row = selectedRow();
    if (row == PageRow) {
        turnPage(steps > 0 ? 1 : -1);
        return;
    }
    Settings changed = Settings::ofThisRun();
    switch (row) {
    case InputOffset:
        changed.setInputOffsetMs(changed.inputOffsetMs() + steps);
        break;
    case HornVolume:
        changed.setHornVolumePercent(changed.hornVolumePercent() + steps * VolumeStep);
        break;
    case MenuVolume:
        changed.setMenuVolumePercent(changed.menuVolumePercent() + steps * VolumeStep);
        break;
    case BackingVolume:
        changed.setBackingVolumePercent(changed.backingVolumePercent() + steps * VolumeStep);
        break;
    case AudioBuffer:
        changed.setAudioBufferFrames(bufferStepped(changed.audioBufferFrames(), steps));
        break;
    case ScrollSpeed:
        changed.setScrollSpeedTenths(changed.scrollSpeedTenths() + steps * ScrollStep);
        break;
    case NoteTravel:
        changed.setNoteTravelMs(changed.noteTravelMs() + steps * TravelStepMs);
        break;
    case HitErrorMeter:
    case CountIn:
    case FullScreen:
    case ScrollMode:
    case Palette:
    case FewerFlashes:
        // A setting of two values takes either arrow as a switch.
        choose();
        return;
    default:
        return;
    }
    const QString name = settingOf(row);
    if (changed.valueText(name) == Settings::ofThisRun().valueText(name) && !isRefused(row))
        return;
    apply(changed, { name });
}

void OptionsScreen::choose()
{
    const Row row = selectedRow();
    if (row == PageRow) {
        turnPage(1);
        return;
    }
    if (const int lane = laneOf(row)) {
        waitingForLane = lane;
        message.clear();
        return;
    }
    if (const int lane = padLaneOf(row)) {
        message = host->controllers.inUse() ? QString()
                                            : QStringLiteral("Plug a controller in first, or press one of its buttons");
        waitingForButtonLane = host->controllers.inUse() ? lane : 0;
        return;
    }
    if (row == RestorePad) {
        restoreButtons();
        return;
    }
    Settings changed = Settings::ofThisRun();
    switch (row) {
    case RestoreKeys:
        for (int note = 1; note <= Settings::NoteCount; ++note)
            changed.setKeyOfNote(note, Settings::defaultKeyOfNote(note));
        apply(changed, { Settings::keyName(1), Settings::keyName(2), Settings::keyName(3), Settings::keyName(4) });
        return;
    case HitErrorMeter:
        changed.setHitErrorMeter(!changed.showsHitErrorMeter());
        break;
    case CountIn:
        changed.setCountIn(!changed.countInHeard());
        break;
    case ScrollMode:
        changed.setConstantSpeed(!changed.scrollsAtConstantSpeed());
        break;
    case Palette:
        changed.setColourBlindPalette(!changed.usesColourBlindPalette());
        break;
    case FewerFlashes:
        changed.setFewerFlashes(!changed.showsFewerFlashes());
        break;
    case FullScreen:
        // Kept with the window's size and place, not in the settings.
        host->toggleFullScreen();
        return;
    default:
        return;
    }
    apply(changed, { settingOf(row) });
}

// Escape keeps the key; a key the lane cannot have is refused with why,
// and the screen waits on for another.
void OptionsScreen::takeNewKey(const QKeyEvent* event)
{
    if (event->isAutoRepeat())
        return;
    const int lane = waitingForLane;
    if (ScreenKeys::actionOf(ScreenKeys::OptionsNewKey, event, Settings::ofThisRun()) == ScreenKeys::Back) {
        waitingForLane = 0;
        message.clear();
        return;
    }
    const int key = event->key();
    const QString why = Settings::ofThisRun().whyNotKeyOf(lane, key);
    if (!why.isEmpty()) {
        message = QStringLiteral("%1 cannot be the key of lane %2: %3").arg(keyName(key)).arg(lane).arg(why);
        return;
    }
    waitingForLane = 0;
    Settings changed = Settings::ofThisRun();
    changed.setKeyOfNote(lane, key);
    apply(changed, { Settings::keyName(lane) });
}

bool OptionsScreen::takesControl(const ControlChange& change)
{
    if (!waitingForButtonLane)
        return false;
    if (change.down)
        takeNewButton(change);
    return true;
}

// Start and Back keep the buttons, as Escape does; any other control takes
// the lane.
void OptionsScreen::takeNewButton(const ControlChange& change)
{
    const ControllerInfo& controller = change.controller;
    const int lane = waitingForButtonLane;
    waitingForButtonLane = 0;
    if (!ControllerMappings::canPlay(controller.isPad, change.control))
        return;
    ControllerMappings changed = ControllerMappings::ofThisRun();
    changed.setLane(controller.guid, controller.isPad, controller.name, change.control, lane);
    writeControllers(changed);
}

void OptionsScreen::restoreButtons()
{
    const ControllerInfo* controller = host->controllers.inUse();
    if (!controller) {
        message = QStringLiteral("No controller is plugged in");
        return;
    }
    ControllerMappings changed = ControllerMappings::ofThisRun();
    changed.restore(controller->guid);
    writeControllers(changed);
}

void OptionsScreen::writeControllers(const ControllerMappings& changed)
{
    ControllerMappings::setForThisRun(changed);
    message.clear();
    if (!changed.write(GameFolders::ofThisRun().controllersFile()))
        message = QStringLiteral("Not saved: the controllers file cannot be written; the change holds until the game "
                                 "ends");
}

void OptionsScreen::useCalibratedOffset(int ms)
{
    page = TimingPage;
    selected = rows().indexOf(InputOffset);
    Settings changed = Settings::ofThisRun();
    changed.setInputOffsetMs(ms);
    apply(changed, { QString::fromLatin1(Settings::InputOffsetName) });
    if (message.isEmpty())
        message = QStringLiteral("The input offset is now the one calibrated: %1 ms").arg(ms);
}

void OptionsScreen::apply(const Settings& changed, const QStringList& names)
{
    const Settings before = Settings::ofThisRun();
    Settings::setForThisRun(changed);
    message.clear();
    applySound(before);
    QList<SettingsFile::Change> changes;
    for (const QString& name : names)
        changes << SettingsFile::Change(name, changed.valueText(name));
    QString why;
    if (!SettingsFile::write(GameFolders::ofThisRun().settingsFile(), changes, &why))
        message = QStringLiteral("Not saved: the settings file cannot be written (%1); the change holds until the "
                                 "game ends")
                      .arg(why);
}

// The sound takes its changes at once: the menus' noise its volume, the
// output its buffer size. The horn and the band take theirs as the next
// song starts.
void OptionsScreen::applySound(const Settings& before)
{
    const Settings& now = Settings::ofThisRun();
    if (now.menuVolumePercent() != before.menuVolumePercent())
        host->noise->setVolume(SDLAudioObject::volumeOfPercent(now.menuVolumePercent()));
    if (now.audioBufferFrames() != before.audioBufferFrames())
        reopenSound(now.audioBufferFrames(), before.audioBufferFrames());
}

void OptionsScreen::reopenSound(int frames, int previousFrames)
{
    int mixed = 0;
    const bool reopened = reopenSDLAudio(frames, previousFrames, &mixed);
    host->noise->play();
    const QString note = !reopened ? QStringLiteral("The sound cannot mix %1 frames at a time now: the size applies "
                                                    "at the next start")
                                         .arg(frames)
        : mixed != 0 && mixed != frames
        ? QStringLiteral("The sound reopened at once, mixed %1 frames at a time, not the %2 asked for")
              .arg(mixed)
              .arg(frames)
        : QStringLiteral("The sound reopened at once, mixed %1 frames at a time").arg(frames);
    // A failed write says so first.
    if (message.isEmpty())
        message = note;
}

void OptionsScreen::calibrate(const QKeyEvent* event)
{
    CalibrationScreen* calibration = new CalibrationScreen;
    calibration->setStartKey(host->keyClock.take(event->timestamp(), GameClock::nowMs()).at);
    delete spinner;
    spinner = nullptr;
    host->setScene(calibration);
}

void OptionsScreen::backToMenu()
{
    host->setScene(new MainMenu(spinner));
}

int OptionsScreen::rowBaseline(int index)
{
    if (index == 0)
        return FirstRowBaseline;
    const QFontMetrics metrics = overlayMetrics(FieldScene::textFont(RowPointSize));
    return FirstSettingBaseline + (index - 1) * (metrics.height() + RowGap);
}

int OptionsScreen::labelRight(QSize size)
{
    return size.width() * LabelEndSixteenths / 16;
}

int OptionsScreen::valueLeft(QSize size)
{
    return labelRight(size) + LabelValueGap;
}

int OptionsScreen::markLeft()
{
    return MarkLeft;
}

void OptionsScreen::paint(QSize size)
{
    paintMenuBackdrop(*spinner, size);
    host->paintOverlay([&](QPainter& painter) {
        painter.setRenderHint(QPainter::Antialiasing);
        SongSelect::paintTitleBar(host, painter, size, QString::fromLatin1(TitleText));
        paintPages(painter, size);
        if (page == HowToPlayPage)
            paintHowToPlay(painter, size);
        else
            paintRows(painter, size);
        paintNote(painter, size);
    });
}

// The page names side by side, the page shown in the game's red, a page
// with a refused setting marked.
void OptionsScreen::paintPages(QPainter& painter, QSize size)
{
    painter.setFont(FieldScene::textFont(PagePointSize));
    const QFontMetrics metrics = painter.fontMetrics();
    QStringList names;
    int width = 0;
    for (int shown = 0; shown < PageCount; ++shown) {
        names << pageName(Page(shown)) + (pageHasRefusal(Page(shown)) ? QStringLiteral(" !") : QString());
        width += metrics.horizontalAdvance(names.last()) + (shown > 0 ? PageGap : 0);
    }
    const int baseline = rowBaseline(0);
    if (selected == 0)
        painter.fillRect(0, baseline - metrics.ascent() - RowGap / 2, size.width(), metrics.height() + RowGap,
                         ChosenRowColour);
    int x = size.width() / 2 - width / 2;
    for (int shown = 0; shown < PageCount; ++shown) {
        const QColor colour = shown == page ? TextColour : OtherPageColour;
        host->drawText(painter, QPointF(x, baseline), names.at(shown), { colour, ShadowColour, SmallShadowOffset });
        x += metrics.horizontalAdvance(names.at(shown)) + PageGap;
    }
}

void OptionsScreen::paintRows(QPainter& painter, QSize size)
{
    painter.setFont(FieldScene::textFont(RowPointSize));
    const QFontMetrics metrics = painter.fontMetrics();
    const QList<Row> shown = rows();
    for (int index = 1; index < shown.size(); ++index) {
        const Row row = shown.at(index);
        const int baseline = rowBaseline(index);
        if (index == selected)
            painter.fillRect(0, baseline - metrics.ascent() - RowGap / 2, size.width(), metrics.height() + RowGap,
                             ChosenRowColour);
        if (isRefused(row))
            host->drawText(painter, QPointF(markLeft(), baseline), QString::fromLatin1(RefusedMark),
                           { MarkColour, ShadowColour, ShadowOffset });
        const QString label = labelOf(row);
        const QString value = valueOf(row);
        if (value.isEmpty()) {
            // A row that does something stands alone, in the middle.
            host->drawText(painter, QPoint(size.width() / 2 - metrics.horizontalAdvance(label) / 2, baseline), label);
            continue;
        }
        host->drawText(painter, QPoint(labelRight(size) - metrics.horizontalAdvance(label), baseline), label);
        host->drawText(painter, QPoint(valueLeft(size), baseline), value);
    }
}

void OptionsScreen::paintHowToPlay(QPainter& painter, QSize size)
{
    painter.setFont(QFont("Sans", HowToPlayPointSize));
    const QFontMetrics metrics = painter.fontMetrics();
    const QStringList lines = howToPlayLines();
    painter.setPen(HowToPlayColour);
    const int bottom = size.height() - (NoteLines * overlayMetrics(QFont("Sans", NotePointSize)).height() + 2 * NotePadding);
    int y = HowToPlayTop;
    for (int line = scroll; line < lines.size() && y < bottom; ++line) {
        painter.drawText(QPoint(HowToPlayLeft, y), lines.at(line));
        y += metrics.height();
    }
}

// The note along the bottom, wrapped over two lines where it is long.
void OptionsScreen::paintNote(QPainter& painter, QSize size)
{
    const QFont font("Sans", NotePointSize);
    painter.setFont(font);
    const QFontMetrics metrics = painter.fontMetrics();
    const int height = NoteLines * metrics.height() + 2 * NotePadding;
    const QRect bar(0, size.height() - height, size.width(), height);
    painter.fillRect(bar, NoteBarColour);
    painter.setPen(NoteTextColour);
    painter.drawText(bar.adjusted(NotePadding * 2, NotePadding, -NotePadding * 2, -NotePadding),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, noteText());
}
