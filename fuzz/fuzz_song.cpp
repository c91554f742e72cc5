// Feeds arbitrary bytes to the song reader. Whatever a song file holds, the
// reader either loads a song the game can save again, offered for play
// unless a line said why not, or refuses it with its one syntax-error
// line: it never crashes, hangs or runs away with memory.

#include "MemoryFolder.h"
#include "Song.h"

#include <QByteArray>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

const int LowestNote = 0;
const int HighestNote = 4;

QStringList& messages()
{
    static QStringList recorded;
    return recorded;
}

void recordMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    messages().append(message);
}

[[noreturn]] void fail(const char* what, const QString& detail = QString())
{
    fprintf(stderr, "fuzz_song: %s %s\n", what, qPrintable(detail));
    abort();
}

const QTemporaryDir& workDirectory()
{
    static const QTemporaryDir directory(memoryFolderTemplate(QStringLiteral("fuzz_song")));
    if (!directory.isValid())
        fail("no temporary directory");
    return directory;
}

QString writeInput(const QString& name, const uint8_t* data, size_t size)
{
    const QString path = workDirectory().filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
        fail("cannot write", path);
    return path;
}

// The line a message names is a line of the file.
void checkLineNumber(const QString& number, const uint8_t* data, size_t size)
{
    const qint64 line = number.toLongLong();
    const qint64 lines = QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(size)).count('\n') + 1;
    if (line < 1 || line > lines)
        fail("a message names a line the file does not have:", number);
}

// A refused file names itself and the line that stopped the reader, and
// that line exists in the file.
void checkRefusal(const QString& path, const uint8_t* data, size_t size)
{
    if (messages().size() != 1)
        fail("a refused file gave this many messages:", QString::number(messages().size()));
    static const QRegularExpression pattern(QStringLiteral("^Syntax error in  \"(.*)\" on line  (\\d+)$"));
    const QRegularExpressionMatch match = pattern.match(messages().first());
    if (!match.hasMatch() || match.captured(1) != path)
        fail("unexpected message:", messages().first());
    checkLineNumber(match.captured(2), data, size);
}


// A loaded song prints nothing, but what keeps a game from playing it:
// that its tempo or its difficulty is not one a game can be played at, or
// its first note beyond its lanes, on a line of the file, or that it has no
// notes; and only such a song is kept from play.
void checkLoaded(const Song& song, const QString& path, const uint8_t* data, size_t size)
{
    static const QRegularExpression onALine(QStringLiteral(
        "^(Tempo is not a whole number from 1 to 1000|Difficulty is not EASY, MEDIUM, HARD or INSANE"
        "|Note [2-4] on beat \\d+ lies beyond the [1-3] lanes? of [A-Z]+) in  \"(.*)\" "
        "on line  (\\d+) \\(the song is offered to the editor only, where it can be mended\\)$"));
    static const QRegularExpression noNotes(QStringLiteral(
        "^No notes in  \"(.*)\" \\(the song is offered to the editor only, where it can be mended\\)$"));
    for (const QString& message : messages()) {
        const QRegularExpressionMatch match = onALine.match(message);
        if (match.hasMatch() && match.captured(2) == path) {
            checkLineNumber(match.captured(3), data, size);
            continue;
        }
        const QRegularExpressionMatch empty = noNotes.match(message);
        if (!empty.hasMatch() || empty.captured(1) != path)
            fail("a loaded file printed:", message);
    }
    if (song.isPlayable() != messages().isEmpty())
        fail("a loaded song is offered for play against what it printed:", messages().join('\n'));
    if (song.fileName != path)
        fail("loaded song does not remember its file:", song.fileName);
    if (song.notes.isEmpty())
        fail("loaded song has no slot");
    for (int note : song.notes) {
        if (note < LowestNote || note > HighestNote)
            fail("loaded song holds the note", QString::number(note));
    }
    if (song.difficulty < Song::Easy || song.difficulty > Song::Insane)
        fail("loaded song has the difficulty", QString::number(song.difficulty));
}

// What the game loads, the editor can save and the game load again, with
// the same tempo, difficulty and notes.
void checkSavesAndReloads(const Song& song)
{
    Song copy = song;
    copy.fileName = workDirectory().filePath(QStringLiteral("saved.song"));
    if (!copy.saveFile())
        fail("a loaded song could not be saved");
    Song reloaded;
    if (!reloaded.loadFile(copy.fileName))
        fail("a saved song does not load:", messages().join('\n'));
    if (reloaded.bpm != song.bpm || reloaded.difficulty != song.difficulty || reloaded.notes != song.notes)
        fail("a saved song reads back different");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QtMessageHandler installed = qInstallMessageHandler(recordMessage);
    Q_UNUSED(installed);
    messages().clear();

    const QString path = writeInput(QStringLiteral("input.song"), data, size);
    Song song;
    if (song.loadFile(path)) {
        checkLoaded(song, path, data, size);
        checkSavesAndReloads(song);
    } else {
        if (!song.fileName.isEmpty())
            fail("a refused file changed the song's file:", song.fileName);
        checkRefusal(path, data, size);
    }
    return 0;
}
