#include "SongEditor.h"

#include "GameFolders.h"
#include "Honkarama.h"
#include "Song.h"

#include <QKeyEvent>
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

} // namespace

// The cursor never leaves the list on its own: the list always holds at
// least one slot, the cursor never goes below slot 0, and a key that needs
// the slot under a cursor beyond the end first extends the song with rests.

SongEditor::SongEditor()
{
    position = 0.0;
    connect(&timer, SIGNAL(timeout()), this, SLOT(timeout()));
}

SongEditor::~SongEditor() = default;

void SongEditor::start()
{
    spinner.start();
    timer.start(TickIntervalMs);
    if (song->notes.isEmpty())
        song->notes.append(0);
}

void SongEditor::stop()
{
}

int SongEditor::slotCount() const
{
    return song->notes.size();
}

qint64 SongEditor::currentSlot() const
{
    return qint64(std::floor(position));
}

void SongEditor::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up:
        stepUp();
        break;
    case Qt::Key_Down:
        stepDown();
        break;
    case Qt::Key_Home:
        position = 0.0;
        break;
    case Qt::Key_End:
        jumpToEnd();
        break;
    case Qt::Key_Insert:
        insertRest();
        break;
    case Qt::Key_Delete:
        deleteSlot();
        break;
    case Qt::Key_S:
        save();
        break;
    case Qt::Key_P:
        togglePlayBack();
        break;
    case Qt::Key_Escape:
        // The editor is deleted inside setScene; unsaved changes stay in
        // the library for the rest of the run.
        leaveToMenu();
        return;
    default:
        break;
    }

    const int note = playKeyNote(event->key());
    if (note > 0)
        noteSwitch(note);
}

void SongEditor::keyReleaseEvent(QKeyEvent*)
{
}

void SongEditor::stepUp()
{
    position += 1.0;
    // One step past the last slot grows the song by a beat.
    while (currentSlot() >= slotCount())
        song->notes.append(0);
}

void SongEditor::stepDown()
{
    if (position <= 0)
        return;
    stepBack();
    // Stepping back from the last slot drops it again while it is empty.
    if (position == slotCount() - 2 && song->notes.last() == 0)
        song->notes.removeLast();
}

void SongEditor::stepBack()
{
    position = std::max(0.0, position - 1.0);
}

void SongEditor::jumpToEnd()
{
    position = slotCount() - 1;
}

void SongEditor::insertRest()
{
    // Beyond the end there are only rests already.
    if (currentSlot() < slotCount())
        song->notes.insert(int(currentSlot()), 0);
}

void SongEditor::deleteSlot()
{
    if (currentSlot() < slotCount())
        song->notes.removeAt(int(currentSlot()));
    if (song->notes.isEmpty())
        song->notes.append(0);
    if (position > 0)
        stepBack();
}

void SongEditor::noteSwitch(int note)
{
    while (currentSlot() >= slotCount())
        song->notes.append(0);
    int& slot = song->notes[int(currentSlot())];
    slot = slot == note ? 0 : note;
}

void SongEditor::save()
{
    message = song->saveEdited(GameFolders::ofThisRun()) ? QStringLiteral("Song saved") : QStringLiteral("Saving failed");
    singleShot(MessageMs, SLOT(clearmsg()));
}

void SongEditor::clearmsg()
{
    message.clear();
}

void SongEditor::togglePlayBack()
{
    if (playing) {
        stopPlayBack();
        position = std::floor(position);
        return;
    }
    playing = true;
    lastPosition = position;
    playTime->start();
}

void SongEditor::stopPlayBack()
{
    playing = false;
    activeNote = 0;
    vuvuzela.stop();
}

void SongEditor::timeout()
{
    playBackTick();
    host->updateGL();
}

void SongEditor::playBackTick()
{
    // Play-back ends on the last slot, or as soon as a fast tempo or a late
    // tick carries it past the end; the cursor then rests in the last slot.
    if (playing && currentSlot() >= slotCount() - 1) {
        stopPlayBack();
        if (currentSlot() > slotCount() - 1)
            position = slotCount() - 1;
    }
    if (!playing)
        return;

    position += beatsSinceLastTick();
    if (position < 0) {
        // A song that runs backwards stops at its start.
        position = 0.0;
        stopPlayBack();
    } else if (std::floor(position) > std::floor(lastPosition)) {
        enterSlot();
    }
    lastPosition = position;
}

void SongEditor::enterSlot()
{
    activeNote = noteAt(currentSlot());
    if (activeNote > 0 && activeNote != noteAt(qint64(std::floor(lastPosition))))
        vuvuzela.play(activeNote);
    else if (activeNote == 0)
        vuvuzela.delayedStop(FadeMs);
}

void SongEditor::paint(QSize size)
{
    glClearColor(0.9f, 0.4f, 0.0f, 1.0f);
    Honkarama::clearWindow();
    paintSpinnerBesideFloor(spinner, size);
    paintField(size);

    QPainter painter(&host->overlay);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(textFont(LabelPointSize));
    const QFontMetrics metrics = painter.fontMetrics();
    const double top = metrics.height() + LabelBelowTop;

    if (!message.isEmpty())
        paintLabel(painter, message, QPointF(MessageLeft, top), QPointF(0.0, LabelShadowOffset));

    QString beatLabel;
    QTextStream(&beatLabel, QIODevice::ReadWrite) << "Beat " << std::floor(position);
    const double labelWidth = metrics.horizontalAdvance(beatLabel);
    paintLabel(painter, beatLabel, QPointF(size.width() - labelWidth - LabelRightMargin, top),
               QPointF(LabelShadowOffset, LabelShadowOffset));
    painter.end();

    host->paintOverlay();
}

void SongEditor::paintLabel(QPainter& painter, const QString& text, const QPointF& baseline,
                            const QPointF& shadowOffset)
{
    host->drawText(painter, baseline, text, { LabelColour, LabelShadowColour, shadowOffset });
}
