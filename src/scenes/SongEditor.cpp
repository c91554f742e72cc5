/*
 * Runs the song editor: keys become edits, a timer drives play-back and repainting, and a painter
 * lays the text over the field. A key goes to the save question, the details form or the field,
 * whichever is open. Edits of the beats go through SongEditing, which shares the cursor position
 * with this class, and most report back in a short message. setSong has to come before start and
 * before any key, since it creates the SongEditing that the handlers use. Leaving deletes the
 * editor, so no member may be touched after it.
 */
#include "SongEditor.h"

#include "ControlChange.h"
#include "ControllerMappings.h"
#include "GameFolders.h"
#include "Honkarama.h"
#include "KeyClock.h"
#include "Song.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QPainter>
#include <QTextStream>
#include <algorithm>
#include <cmath>

namespace {

const QColor LabelShadowColour(0, 0, 0, 255);
const QColor LabelColour(127, 29, 29, 255);
const double MessageLeft = 20.0;
const double LabelRightMargin = 10.0;
const double LabelShadowOffset = 3.0;
const double LabelBelowTop = 10.0;
const int LabelPointSize = 30;

const int HelpPointSize = 12;
const int HelpPadding = 6;
const int HelpLeft = 12;
const QColor HelpBarColour(0, 0, 0, 150);
const QColor HelpTextColour(255, 240, 220);

const QColor VeilColour(0, 0, 0, 200);
const int PromptPointSize = 30;
// The keys are written out by hand here, while answerPrompt takes them from the EditorSavePrompt
// table; a change to one needs the same change in the other.
const char* const PromptText = "Save changes? (Y)es, (N)o, Esc to stay";

const char* const SavedText = "Song saved";
const char* const SavingFailedText = "Saving failed";

} // namespace

// The cursor never leaves the list on its own: the list always holds at
// least one slot, the cursor never goes below slot 0, and a key that needs
// the slot under a cursor beyond the end first extends the song with rests.

SongEditor::SongEditor()
{
    // The whole part of position is the slot under the cursor; play-back also moves it through the
    // fractions, so 3.7 is still slot 3.
    position = 0.0;
    connect(&timer, SIGNAL(timeout()), this, SLOT(timeout()));
}

SongEditor::~SongEditor() = default;

void SongEditor::setSong(Song* newSong)
{
    FieldScene::setSong(newSong);
    // Each song gets its own SongEditing. It is given the address of position, so it must not
    // outlive this object.
    editing.reset(new SongEditing(newSong, &position));
}

void SongEditor::start()
{
    spinner.start();
    timer.start(TickIntervalMs);
    // An empty song gets one rest. Without it the last slot would be -1, and playBackTick would
    // put the cursor there.
    if (song->notes.isEmpty())
        song->notes.append(0);
    // Read as the editor opens, so that a play-back starts at once.
    backing = std::make_unique<Backing>(*song, GameFolders::ofThisRun());
}

void SongEditor::stop()
{
}

ScreenKeys::Screen SongEditor::keysScreen() const
{
    // The states are tested in the same order as in keyPressEvent; otherwise the help bar would
    // name the keys of one state while another takes them.
    if (prompt != NoPrompt)
        return ScreenKeys::EditorSavePrompt;
    return form ? ScreenKeys::EditorDetails : ScreenKeys::Editor;
}

void SongEditor::keyPressEvent(QKeyEvent* event)
{
    if (prompt != NoPrompt)
        answerPrompt(event);
    else if (form)
        formKey(event);
    else
        editingKey(event);
}

// A note is set when its key goes down, so letting go has nothing to do.
void SongEditor::keyReleaseEvent(QKeyEvent*)
{
}

// The editor's own keys come first: a play key that is one of them (P,
// an arrow, Home...) does what the editor does with it, and its note is
// set with its digit instead (ScreenKeys::noteKey). With Ctrl held a key
// is a command, never a note, whatever the player's keys are.
void SongEditor::editingKey(QKeyEvent* event)
{
    switch (ScreenKeys::actionOf(ScreenKeys::Editor, event, settings)) {
    case ScreenKeys::Next:
        editing->stepUp();
        break;
    case ScreenKeys::Previous:
        editing->stepDown();
        break;
    case ScreenKeys::MarkNext:
        editing->markUp();
        break;
    case ScreenKeys::MarkPrevious:
        editing->markDown();
        break;
    case ScreenKeys::First:
        editing->toFirstBeat();
        break;
    case ScreenKeys::Last:
        editing->toLastBeat();
        break;
    case ScreenKeys::InsertRest:
        editing->insertRest();
        break;
    case ScreenKeys::Delete:
        editing->deleteBeats();
        break;
    case ScreenKeys::Save:
        save();
        break;
    case ScreenKeys::PlayBack:
        togglePlayBack();
        break;
    case ScreenKeys::Back:
        // The editor may be deleted inside.
        askOrLeave();
        // Returns where the other cases break, so that code added after the switch cannot run on a
        // deleted editor.
        return;
    case ScreenKeys::Undo:
        undo();
        break;
    case ScreenKeys::Redo:
        redo();
        break;
    case ScreenKeys::Copy:
        copy();
        break;
    case ScreenKeys::Cut:
        cut();
        break;
    case ScreenKeys::Paste:
        paste();
        break;
    case ScreenKeys::Details:
        // A new form each time starts from the song as it is now; values dropped earlier do not
        // come back.
        form.reset(new SongDetailsForm(*song));
        break;
    case ScreenKeys::PlayNote:
        // A note of 0 means that the key plays none, and the slot stays as it is.
        if (const int note = playKeyNote(event->key()))
            noteSwitch(note);
        break;
    default:
        break;
    }
}

int SongEditor::keyOfControl(const ControlChange& change) const
{
    // The lanes stand for notes only while the field itself takes the keys; in the form and at the
    // question a control keeps its general meaning.
    if (keysScreen() != ScreenKeys::Editor)
        return FieldScene::keyOfControl(change);
    const ControllerInfo& controller = change.controller;
    // A control on a lane is turned into the key that sets that note here. With P as a play key, P
    // itself would start play-back, so noteKey may give the digit instead. Lane 0 means that the
    // control plays no lane, and the general mapping decides.
    if (const int lane = ControllerMappings::ofThisRun().laneOf(controller.guid, controller.isPad, change.control))
        return ScreenKeys::noteKey(ScreenKeys::Editor, lane, settings);
    return FieldScene::keyOfControl(change);
}

void SongEditor::formKey(QKeyEvent* event)
{
    switch (form->keyPress(event)) {
    case SongDetailsForm::Applied: {
        // changeDetails answers with the reason for refusing, empty when it took the values. After
        // a refusal the form stays open with what was typed, and shows the reason.
        const QString refusal = editing->changeDetails(form->name, form->bpm, form->difficulty);
        if (refusal.isEmpty())
            form.reset();
        else
            form->message = refusal;
        break;
    }
    case SongDetailsForm::Dropped:
        form.reset();
        break;
    case SongDetailsForm::StaysOpen:
        break;
    }
}

void SongEditor::noteSwitch(int note)
{
    editing->switchNote(note);
}

void SongEditor::say(const QString& text)
{
    message = text;
    singleShot(MessageMs, SLOT(clearmsg()));
}

void SongEditor::clearmsg()
{
    message.clear();
}

// The outcome is both shown and returned: answerPrompt needs it to decide whether the editor may
// be left.
bool SongEditor::save()
{
    const bool saved = editing->save(GameFolders::ofThisRun());
    say(QString::fromLatin1(saved ? SavedText : SavingFailedText));
    return saved;
}

void SongEditor::undo()
{
    // The text names the step taken back; an empty one means that there was none.
    const QString undone = editing->undo();
    say(undone.isEmpty() ? QStringLiteral("Nothing to undo") : QStringLiteral("Undone: %1").arg(undone));
}

void SongEditor::redo()
{
    const QString redone = editing->redo();
    say(redone.isEmpty() ? QStringLiteral("Nothing to redo") : QStringLiteral("Redone: %1").arg(redone));
}

void SongEditor::copy()
{
    say(QStringLiteral("Copied %1").arg(SongEditing::beatsText(editing->copyBeats())));
}

void SongEditor::cut()
{
    say(QStringLiteral("Cut %1").arg(SongEditing::beatsText(editing->cutBeats())));
}

void SongEditor::paste()
{
    // A count of 0 means that nothing was pasted, and gets a message of its own.
    const int count = editing->pasteBeats();
    say(count == 0 ? QStringLiteral("Nothing to paste") : QStringLiteral("Pasted %1").arg(SongEditing::beatsText(count)));
}

void SongEditor::askOrLeave()
{
    // With unsaved changes this only puts up the question, and answerPrompt does the leaving.
    // Without them the editor is left at once.
    if (editing->hasUnsavedChanges())
        prompt = LeavePrompt;
    else
        leave();
}

bool SongEditor::agreesToClose()
{
    // Before setSong there is no SongEditing, and so nothing to lose by closing.
    if (!editing || !editing->hasUnsavedChanges())
        return true;
    // Values typed into an open form are given up here, so Esc at the question leads back to the
    // field, not to the form.
    form.reset();
    // This also replaces a question about leaving for the menu, so the answer then closes the
    // window too.
    prompt = ClosePrompt;
    return false;
}

void SongEditor::answerPrompt(QKeyEvent* event)
{
    // A key held down from before the question answers nothing.
    if (event->isAutoRepeat())
        return;
    switch (ScreenKeys::actionOf(ScreenKeys::EditorSavePrompt, event, settings)) {
    case ScreenKeys::Yes:
        // After a failed save the editor stays open with its changes, and the message tells why
        // the question went away.
        if (!save()) {
            prompt = NoPrompt;
            return;
        }
        leave();
        return;
    case ScreenKeys::No:
        leave();
        return;
    case ScreenKeys::Back:
        // Staying also forgets that the window was to be closed; closing it has to be asked for
        // again.
        prompt = NoPrompt;
        return;
    default:
        return;
    }
}

// Back to the menu, or out of the game where the window was being closed.
// Changes still unsaved are dropped: the library keeps the song only as
// its file holds it. The editor is deleted inside.
void SongEditor::leave()
{
    // Both values are copied to locals because leaveToMenu deletes this object, and its members
    // cannot be read afterwards.
    const bool closeWindow = prompt == ClosePrompt;
    Honkarama* window = host;
    editing->dropChanges();
    leaveToMenu();
    if (closeWindow)
        window->close();
}

void SongEditor::togglePlayBack()
{
    if (playing) {
        stopPlayBack();
        // Stopped by hand, the cursor goes back to the start of its slot: 7.6 becomes 7.
        position = std::floor(position);
        return;
    }
    editing->dropMark();
    playing = true;
    // Keeps the first tick from comparing with the place where an earlier play-back ended.
    lastPosition = position;
    playBackClock = SongClock(song->bpm, position);
    // Started on playTime, the same time playBackTick asks with; a different source would put the
    // cursor in the wrong place.
    playBackClock.start(playTime->nowMs());
    // The play-back runs on the game's clock itself.
    if (backing)
        backing->play(playBackClock, KeyClock(), false, settings.backingVolumePercent());
}

// Leaves position alone, since each caller has its own rule for where the cursor comes to rest.
void SongEditor::stopPlayBack()
{
    playing = false;
    activeNote = 0;
    vuvuzela.stop();
    if (backing)
        backing->stop();
}

void SongEditor::timeout()
{
    // The cursor moves before the repaint is asked for, so the frame shows this tick's position.
    playBackTick();
    host->updateGL();
}

void SongEditor::playBackTick()
{
    const int slotCount = song->notes.size();
    const auto currentSlot = [this] { return qint64(std::floor(position)); };
    // Play-back ends on the last slot, or as soon as a fast tempo or a late
    // tick carries it past the end; the cursor then rests in the last slot.
    if (playing && currentSlot() >= slotCount - 1) {
        // With 8 slots the last is 7. At 7.3 play-back stops and the cursor stays, being in slot 7
        // already; at 9.4 it is set to 7. The test comes before the move below, so an overrun is
        // put right at the next tick.
        stopPlayBack();
        if (currentSlot() > slotCount - 1)
            position = slotCount - 1;
    }
    if (!playing)
        return;

    // Read from the clock and not added up tick by tick, so late ticks do not make play-back
    // drift.
    position = playBackClock.positionAt(playTime->nowMs());
    if (position < 0) {
        // A song that runs backwards stops at its start.
        position = 0.0;
        stopPlayBack();
    } else if (std::floor(position) > std::floor(lastPosition)) {
        // Reached only when the whole part grows: from 4.9 to 5.1, but not from 5.1 to 5.6. A late
        // tick from 5.9 to 8.1 enters slot 8 alone.
        enterSlot();
    }
    // Set last, because enterSlot still needs the old value to find the note before.
    lastPosition = position;
}

void SongEditor::enterSlot()
{
    // Equal notes in neighbouring slots sound as one long note. For the slots 2 2 0 3, note 2
    // starts once and carries on, the rest lets it end after FadeMs, and then 3 starts.
    activeNote = noteAt(qint64(std::floor(position)));
    if (activeNote > 0 && activeNote != noteAt(qint64(std::floor(lastPosition))))
        vuvuzela.play(activeNote);
    else if (activeNote == 0)
        vuvuzela.delayedStop(FadeMs);
}

QStringList SongEditor::helpLines() const
{
    // An empty list makes paintHelp draw no bar, as the question names its own keys.
    if (prompt != NoPrompt)
        return {};
    // The difficulty serves as the number of lanes, held to at least 1 and at most NoteCount, so
    // the bar names only notes that exist.
    return ScreenKeys::barLines(keysScreen(), settings, std::clamp(song->difficulty, 1, int(Settings::NoteCount)));
}

void SongEditor::paint(QSize size)
{
    // The colour has to be set before clearWindow for the clearing to use it.
    glClearColor(0.9f, 0.4f, 0.0f, 1.0f);
    Honkarama::clearWindow();
    paintSpinnerBesideFloor(spinner, size);
    // Without a mark the range runs from 0 to -1, which holds no slot, so nothing counts as
    // marked.
    markedFirst = editing->hasMark() ? editing->markedFirst() : 0;
    markedLast = editing->hasMark() ? editing->markedLast() : -1;
    paintField(size);

    // Later calls paint over earlier ones, so the question comes last and its veil covers the
    // rest. The lambda holds references to locals and is valid only during this call.
    host->paintOverlay([&](QPainter& painter) {
        painter.setRenderHint(QPainter::Antialiasing);
        paintLabels(painter, size);
        paintHelp(painter, size, helpLines());
        if (form)
            form->paint(painter, size);
        if (prompt != NoPrompt)
            paintPrompt(painter, size);
    });
}

void SongEditor::paintLabels(QPainter& painter, QSize size)
{
    painter.setFont(textFont(LabelPointSize));
    const QFontMetrics metrics = painter.fontMetrics();
    const double top = metrics.height() + LabelBelowTop;

    if (!message.isEmpty())
        paintLabel(painter, message, QPointF(MessageLeft, top), QPointF(0.0, LabelShadowOffset));

    // Rounded down, so that 12.7 during play-back reads as beat 12.
    QString beatLabel;
    QTextStream(&beatLabel, QIODevice::ReadWrite) << "Beat " << std::floor(position);
    const QPointF labelShadow(LabelShadowOffset, LabelShadowOffset);
    const double labelWidth = metrics.horizontalAdvance(beatLabel);
    paintLabel(painter, beatLabel, QPointF(size.width() - labelWidth - LabelRightMargin, top), labelShadow);

    if (editing->hasMark()) {
        const int first = editing->markedFirst();
        const int last = editing->markedLast();
        // One marked beat reads "Marked 5", several "Marked 5–8", numbered like the beat label
        // above it.
        const QString marked = first == last ? QStringLiteral("Marked %1").arg(first)
                                             : QStringLiteral("Marked %1\u2013%2").arg(first).arg(last);
        const double markedWidth = metrics.horizontalAdvance(marked);
        paintLabel(painter, marked, QPointF(size.width() - markedWidth - LabelRightMargin, top + metrics.height()),
                   labelShadow);
    }
}

void SongEditor::paintHelp(QPainter& painter, QSize size, const QStringList& lines)
{
    if (lines.isEmpty())
        return;
    painter.setFont(QFont("Sans", HelpPointSize));
    const QFontMetrics metrics = painter.fontMetrics();
    // The bar grows with its lines: two lines of height 18 make 2 * 18 + 2 * 6 = 48.
    const int barHeight = metrics.height() * lines.size() + 2 * HelpPadding;
    const int top = size.height() - barHeight;
    painter.fillRect(0, top, size.width(), barHeight, HelpBarColour);
    painter.setPen(HelpTextColour);
    // drawText places the baseline, so the ascent is added to keep the letters below the top of
    // their row.
    for (int line = 0; line < lines.size(); ++line)
        painter.drawText(QPoint(HelpLeft, top + HelpPadding + line * metrics.height() + metrics.ascent()),
                         lines.at(line));
}

void SongEditor::paintPrompt(QPainter& painter, QSize size)
{
    // The veil is partly see-through and goes down before the text, which stays bright over the
    // dimmed field.
    painter.fillRect(QRect(QPoint(0, 0), size), VeilColour);
    painter.setFont(textFont(PromptPointSize));
    const QString text = QString::fromLatin1(PromptText);
    const QFontMetrics metrics = painter.fontMetrics();
    const int x = size.width() / 2 - metrics.horizontalAdvance(text) / 2;
    const int y = size.height() / 2 - metrics.height() / 2;
    host->drawText(painter, QPoint(x, y), text);
}

// The caller chooses the shadow: straight down for the message, down and to the right for the beat
// labels.
void SongEditor::paintLabel(QPainter& painter, const QString& text, const QPointF& baseline,
                            const QPointF& shadowOffset)
{
    host->drawText(painter, baseline, text, { LabelColour, LabelShadowColour, shadowOffset });
}
