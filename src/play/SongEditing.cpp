#include "SongEditing.h"

#include "DetailsChange.h"
#include "NotesChange.h"
#include "Song.h"
#include "SongLibrary.h"

#include <algorithm>
#include <cmath>

QVector<int> SongEditing::copiedBeats;

namespace {

QString lanes(int count)
{
    return count == 1 ? QStringLiteral("1 lane") : QStringLiteral("%1 lanes").arg(count);
}

} // namespace

QString SongEditing::beatsText(int count)
{
    return count == 1 ? QStringLiteral("1 beat") : QStringLiteral("%1 beats").arg(count);
}

SongEditing::SongEditing(Song* song, double* cursor)
    : song(song)
    , cursor(cursor)
{
    // The player's changes are the song's until saved or dropped, whatever
    // happens to its file meanwhile.
    SongLibrary::ofThisRun().hold(song);
}

SongEditing::~SongEditing()
{
    SongLibrary::ofThisRun().letGo(song);
}

int SongEditing::slotCount() const
{
    return song->notes.size();
}

qint64 SongEditing::currentSlot() const
{
    return qint64(std::floor(*cursor));
}

int SongEditing::noteAt(qint64 slot) const
{
    return slot >= 0 && slot < slotCount() ? song->notes.at(int(slot)) : 0;
}

QVector<int> SongEditing::rests(qint64 count)
{
    QVector<int> list;
    for (qint64 i = 0; i < count; ++i)
        list << 0;
    return list;
}

void SongEditing::change(const QString& text, int slot, const QVector<int>& removed, const QVector<int>& inserted,
                         double cursorAfter)
{
    dropMark();
    // A change that changes nothing is no step of undo; its move still is
    // the key's.
    if (removed == inserted) {
        *cursor = cursorAfter;
        return;
    }
    history.push(new NotesChange(text, song, cursor, slot, removed, inserted, cursorAfter));
}

void SongEditing::stepUp()
{
    dropMark();
    const double target = *cursor + 1.0;
    const qint64 slot = qint64(std::floor(target));
    // One step past the last slot grows the song by a beat.
    if (slot >= slotCount())
        change(QStringLiteral("add a beat"), slotCount(), {}, rests(slot - slotCount() + 1), target);
    else
        *cursor = target;
}

void SongEditing::stepDown()
{
    dropMark();
    if (*cursor <= 0)
        return;
    const double target = std::max(0.0, *cursor - 1.0);
    // Stepping back from the last slot drops it again while it is empty.
    if (target == slotCount() - 2 && song->notes.last() == 0)
        change(QStringLiteral("drop the last beat"), slotCount() - 1, { 0 }, {}, target);
    else
        *cursor = target;
}

void SongEditing::toFirstBeat()
{
    dropMark();
    *cursor = 0.0;
}

void SongEditing::toLastBeat()
{
    dropMark();
    *cursor = std::max(0, slotCount() - 1);
}

void SongEditing::markUp()
{
    if (!hasMark())
        markAnchor = currentSlot();
    if (currentSlot() + 1 < slotCount())
        *cursor += 1.0;
}

void SongEditing::markDown()
{
    if (!hasMark())
        markAnchor = currentSlot();
    if (*cursor > 0)
        *cursor = std::max(0.0, *cursor - 1.0);
}

void SongEditing::dropMark()
{
    markAnchor = -1;
}

int SongEditing::markedFirst() const
{
    return int(hasMark() ? std::min(markAnchor, currentSlot()) : currentSlot());
}

int SongEditing::markedLast() const
{
    return int(hasMark() ? std::max(markAnchor, currentSlot()) : currentSlot());
}

void SongEditing::switchNote(int note)
{
    const qint64 slot = currentSlot();
    const int switched = noteAt(slot) == note ? 0 : note;
    const QString text = switched ? QStringLiteral("set note %1").arg(note) : QStringLiteral("clear note %1").arg(note);
    if (slot < slotCount())
        change(text, int(slot), { noteAt(slot) }, { switched }, *cursor);
    else
        change(text, slotCount(), {}, rests(slot - slotCount()) << switched, *cursor);
}

void SongEditing::insertRest()
{
    // Beyond the end there are only rests already.
    if (currentSlot() < slotCount())
        change(QStringLiteral("insert a rest"), int(currentSlot()), {}, { 0 }, *cursor);
    else
        dropMark();
}

void SongEditing::deleteBeats()
{
    if (hasMark()) {
        const int first = markedFirst();
        deleteRange(QStringLiteral("delete %1").arg(beatsText(markedLast() - first + 1)), first, markedLast(),
                    std::max(0, first - 1));
        return;
    }
    // The cursor steps back onto the beat before the one deleted.
    const double after = *cursor > 0 ? std::max(0.0, *cursor - 1.0) : *cursor;
    deleteRange(QStringLiteral("delete a beat"), int(currentSlot()), int(currentSlot()), after);
}

void SongEditing::deleteRange(const QString& text, int first, int last, double cursorAfter)
{
    if (first >= slotCount()) {
        dropMark();
        *cursor = cursorAfter;
        return;
    }
    const QVector<int> removed = song->notes.mid(first, std::min(last, slotCount() - 1) - first + 1);
    // A song keeps at least one slot, for the cursor to stand on.
    const QVector<int> inserted = removed.size() == slotCount() ? QVector<int>{ 0 } : QVector<int>{};
    change(text, first, removed, inserted, cursorAfter);
}

int SongEditing::copyBeats()
{
    copiedBeats.clear();
    for (qint64 slot = markedFirst(); slot <= markedLast(); ++slot)
        copiedBeats << noteAt(slot);
    return copiedBeats.size();
}

int SongEditing::cutBeats()
{
    const int count = copyBeats();
    const int first = markedFirst();
    deleteRange(QStringLiteral("cut %1").arg(beatsText(count)), first, markedLast(), std::max(0, first - 1));
    return count;
}

int SongEditing::pasteBeats()
{
    if (copiedBeats.isEmpty())
        return 0;
    // The beat under the cursor and those after it move later, as with
    // Insert; a cursor beyond the end first gets rests up to it.
    const qint64 slot = currentSlot();
    const int at = int(std::min<qint64>(slot, slotCount()));
    change(QStringLiteral("paste %1").arg(beatsText(copiedBeats.size())), at, {},
           rests(slot - at) + copiedBeats, *cursor);
    return copiedBeats.size();
}

int SongEditing::highestNote() const
{
    int highest = 0;
    for (int note : song->notes)
        highest = std::max(highest, note);
    return highest;
}

QString SongEditing::changeDetails(const QString& name, int bpm, int difficulty)
{
    if (difficulty != song->difficulty && highestNote() > difficulty) {
        return QStringLiteral("The song uses note %1: %2 has only %3")
            .arg(highestNote())
            .arg(Song::difficultyToText(difficulty), lanes(difficulty));
    }
    // Applied to a song whose file named no difficulty, the one shown is
    // chosen: a change too.
    if (name == song->name && bpm == song->bpm && difficulty == song->difficulty && song->difficultyKnown)
        return QString();
    dropMark();
    history.push(new DetailsChange(song, cursor, name, bpm, difficulty));
    return QString();
}

QString SongEditing::undo()
{
    if (!history.canUndo())
        return QString();
    dropMark();
    const QString text = history.undoText();
    history.undo();
    return text;
}

QString SongEditing::redo()
{
    if (!history.canRedo())
        return QString();
    dropMark();
    const QString text = history.redoText();
    history.redo();
    return text;
}

bool SongEditing::hasUnsavedChanges() const
{
    return !history.isClean();
}

bool SongEditing::save(const GameFolders& folders)
{
    if (!song->saveEdited(folders))
        return false;
    history.setClean();
    SongLibrary::ofThisRun().fileMatches(song);
    return true;
}

void SongEditing::dropChanges()
{
    // Back to the state last saved first, where the history still holds
    // it: the song also takes its old place in the library again.
    if (history.cleanIndex() >= 0)
        history.setIndex(history.cleanIndex());
    SongLibrary& library = SongLibrary::ofThisRun();
    if (song->readBack()) {
        library.place(song);
        library.fileMatches(song);
    } else {
        library.remove(song);
    }
}
