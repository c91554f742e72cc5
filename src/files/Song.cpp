#include "Song.h"

#include "ConsoleText.h"
#include "GameFolders.h"
#include "RegularFile.h"
#include "SongFileLines.h"
#include "WholeFile.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTextStream>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const int HighestNote = 4;
const char* const DifficultyNames[] = { "EASY", "MEDIUM", "HARD", "INSANE" };
const QString SongSuffix = QStringLiteral(".song");

const QString NewSongName = QStringLiteral("New song");
const int NewSongBpm = 120;
const int NewSongSlots = 16;
// One note to hear and see at once, a whole beat's rests in front of it.
const int NewSongNoteSlot = 4;
// A name with no letter or digit still gets a file name.
const QString NamelessStem = QStringLiteral("song");
// A library smaller than this is read before another thread would start.
const int FilesForAHelper = 64;
// The digits of the hash in a record key.
const int KeyHashDigits = 16;
const char* const ForTheEditorOnly = "(the song is offered to the editor only, where it can be mended)";

int difficultyFromText(const QStringRef& text)
{
    for (int level = Song::Easy; level <= Song::Insane; ++level) {
        if (text == QLatin1String(DifficultyNames[level - 1]))
            return level;
    }
    return 0;
}

// The number on a note line, as QString::toInt reads it: 0 for anything
// that is not a whole number. Nearly every note line is one digit.
int noteOnLine(const QStringRef& line)
{
    if (line.size() == 1 && line.at(0) >= QLatin1Char('0') && line.at(0) <= QLatin1Char('9'))
        return line.at(0).unicode() - '0';
    return line.toInt();
}

} // namespace

QString Song::difficultyToText(int difficulty)
{
    if (difficulty < Easy || difficulty > Insane)
        return QString();
    return QString::fromLatin1(DifficultyNames[difficulty - 1]);
}

Song::LineResult Song::readLine(const QStringRef& line)
{
    const int firstSpace = line.indexOf(QLatin1Char(' '));
    if (firstSpace < 0) {
        // A note line; anything that is not a number is a rest.
        const int note = noteOnLine(line);
        if (note < 0 || note > HighestNote)
            return SyntaxError;
        notes.append(note);
        return LineOk;
    }

    // The line cut at every space: the keyword, and the value up to the
    // next space (empty where two spaces follow each other).
    const QStringRef keyword = line.left(firstSpace);
    const QStringRef afterKeyword = line.mid(firstSpace + 1);
    const QStringRef value = afterKeyword.left(afterKeyword.indexOf(QLatin1Char(' ')));
    if (keyword == QLatin1String("NAME")) {
        // Everything after the first space, spaces and all.
        name = afterKeyword.toString();
    } else if (keyword == QLatin1String("BPM")) {
        // Anything but a whole number reads as 0, as before; the song then
        // is not offered for play.
        bool whole = false;
        bpm = value.toInt(&whole);
        return whole && bpm >= SlowestBpm && bpm <= FastestBpm ? TempoSet : BadTempo;
    } else if (keyword == QLatin1String("DIFFICULTY")) {
        const int level = difficultyFromText(value);
        if (level == 0)
            return BadDifficulty;
        difficulty = level;
        return DifficultySet;
    } else {
        return SyntaxError;
    }
    return LineOk;
}

bool Song::loadFile(const QString& path)
{
    const Reading reading = readFile(path);
    tell(reading, path);
    return reading.outcome == Reading::Read;
}

Song::Reading Song::readFile(const QString& path)
{
    notes.clear();

    Reading reading;
    QByteArray content;
    const RegularFile::Outcome read = RegularFile::read(path, LargestFile, &content, &reading.why);
    if (read != RegularFile::Read) {
        reading.outcome = read == RegularFile::TooLarge ? Reading::TooLarge : Reading::NotOpened;
        return reading;
    }
    QBuffer file(&content);
    file.open(QIODevice::ReadOnly);

    SongFileLines lines(file);
    QStringRef line;
    int lineNumber = 1;
    // The line of each note value's first beat, for a note found beyond
    // the song's lanes once its difficulty is known.
    std::array<int, HighestNote + 1> firstLineOf{};
    // The song ends at the first empty line or at the end of the file.
    while (lines.next(&line) && !line.isEmpty()) {
        const int beatsBefore = notes.size();
        const LineResult result = readLine(line);
        if (notes.size() > beatsBefore && firstLineOf[notes.last()] == 0)
            firstLineOf[notes.last()] = lineNumber;
        switch (result) {
        case SyntaxError:
            notes.squeeze();
            reading.outcome = Reading::BadLine;
            reading.line = lineNumber;
            return reading;
        case BadTempo:
            reading.tempoLine = lineNumber;
            break;
        case BadDifficulty:
            reading.difficultyLine = lineNumber;
            break;
        // A tempo or a difficulty given again counts instead.
        case TempoSet:
            reading.tempoLine = 0;
            break;
        case DifficultySet:
            reading.difficultyLine = 0;
            break;
        case LineOk:
            break;
        }
        ++lineNumber;
    }

    if (notes.isEmpty())
        notes.append(0);
    // A library of thousands of songs keeps every one: no room to spare.
    notes.squeeze();
    difficultyKnown = reading.difficultyLine == 0;
    if (!difficultyKnown)
        difficulty = std::max(difficulty, lanesOfNotes());
    fileName = path;
    // Worked out here, on the thread that read the file, rather than when
    // the song list first highlights the song.
    recordKey();
    reading.noNotes = playProblem() == NoNotes;
    reading.beatBeyondLanes = firstBeatBeyondLanes();
    if (reading.beatBeyondLanes >= 0) {
        reading.noteBeyondLanes = notes.at(reading.beatBeyondLanes);
        reading.lineBeyondLanes = firstLineOf[reading.noteBeyondLanes];
        reading.lanes = difficulty;
    }
    return reading;
}

int Song::lanesOfNotes() const
{
    int lanes = Easy;
    for (int note : notes)
        lanes = std::max(lanes, std::min(note, int(Insane)));
    return lanes;
}

Song::PlayProblem Song::playProblem() const
{
    if (bpm < SlowestBpm || bpm > FastestBpm)
        return TempoOutOfBounds;
    if (!difficultyKnown || difficulty < Easy || difficulty > Insane)
        return DifficultyUnknown;
    const std::array<int, 5>& firstBeatOf = derived().firstBeatOf;
    if (std::all_of(firstBeatOf.begin() + 1, firstBeatOf.end(), [](int beat) { return beat < 0; }))
        return NoNotes;
    if (firstBeatBeyondLanes() >= 0)
        return NotesBeyondLanes;
    return NoProblem;
}

QString Song::playProblemText() const
{
    switch (playProblem()) {
    case NoProblem:
        break;
    case TempoOutOfBounds:
        return QStringLiteral("its tempo is not from %1 to %2 BPM").arg(SlowestBpm).arg(FastestBpm);
    case DifficultyUnknown:
        return QStringLiteral("its difficulty is none of the four");
    case NoNotes:
        return QStringLiteral("no notes");
    case NotesBeyondLanes: {
        const int beat = firstBeatBeyondLanes();
        return QStringLiteral("note %1 on beat %2 lies beyond its %3 %4")
            .arg(notes.at(beat))
            .arg(beat)
            .arg(difficulty)
            .arg(difficulty == 1 ? QStringLiteral("lane") : QStringLiteral("lanes"));
    }
    }
    return QString();
}

int Song::firstBeatBeyondLanes() const
{
    if (!difficultyKnown || difficulty < Easy || difficulty > Insane)
        return -1;
    int first = -1;
    const std::array<int, 5>& firstBeatOf = derived().firstBeatOf;
    for (int note = difficulty + 1; note <= HighestNote; ++note) {
        if (firstBeatOf[note] >= 0 && (first < 0 || firstBeatOf[note] < first))
            first = firstBeatOf[note];
    }
    return first;
}

qint64 Song::lengthSeconds() const
{
    if (bpm < SlowestBpm || bpm > FastestBpm)
        return 0;
    // Beats times 60 seconds over the beats a minute, to the nearest second.
    return (qint64(notes.size()) * 60 * 2 + bpm) / (2 * qint64(bpm));
}

QString Song::recordKey() const
{
    return derived().key;
}

const Song::Derived& Song::derived() const
{
    if (!worked.key.isEmpty() && keyNotes.constData() == notes.constData() && keyNotes.size() == notes.size()
        && keyBpm == bpm && keyDifficulty == difficulty && keyFileName == fileName)
        return worked;
    // The text hashed, written digit by digit: a song of millions of beats
    // takes a moment, not seconds.
    QByteArray played = QByteArray::number(bpm) + ' ' + QByteArray::number(difficulty) + '\n';
    played.reserve(played.size() + 2 * notes.size());
    worked.firstBeatOf.fill(-1);
    for (int beat = 0; beat < notes.size(); ++beat) {
        const int note = notes.at(beat);
        if (note >= 0 && note <= 9)
            played += char('0' + note);
        else
            played += QByteArray::number(note);
        played += '\n';
        if (note > 0 && note <= HighestNote && worked.firstBeatOf[note] < 0)
            worked.firstBeatOf[note] = beat;
    }
    const QByteArray hash = QCryptographicHash::hash(played, QCryptographicHash::Sha256).toHex();
    worked.key = QFileInfo(fileName).fileName() + QLatin1Char(' ') + QString::fromLatin1(hash.left(KeyHashDigits));
    keyNotes = notes;
    keyBpm = bpm;
    keyDifficulty = difficulty;
    keyFileName = fileName;
    return worked;
}

QString Song::Reading::whyNotRead() const
{
    switch (outcome) {
    case Read:
        break;
    case NotOpened:
        return QStringLiteral("cannot be opened (%1)").arg(why);
    case TooLarge:
        return why;
    case BadLine:
        return QStringLiteral("syntax error on line %1").arg(line);
    }
    return QString();
}

void Song::tell(const Reading& reading, const QString& path)
{
    switch (reading.outcome) {
    case Reading::Read:
        break;
    case Reading::NotOpened:
        // What the system said, as it said it then, or what the path is.
        qWarning("Failed to open file '%s' (%s)", qPrintable(printable(path)), qPrintable(reading.why));
        return;
    case Reading::TooLarge:
        qWarning("Song file '%s' %s, the most a song file may take; left out", qPrintable(printable(path)),
                 qPrintable(reading.why));
        return;
    case Reading::BadLine:
        qDebug() << "Syntax error in " << path << "on line " << reading.line;
        return;
    }
    if (reading.tempoLine > 0)
        qDebug() << "Tempo is not a whole number from 1 to 1000 in " << path << "on line " << reading.tempoLine
                 << ForTheEditorOnly;
    if (reading.difficultyLine > 0)
        qDebug() << "Difficulty is not EASY, MEDIUM, HARD or INSANE in " << path << "on line " << reading.difficultyLine
                 << ForTheEditorOnly;
    if (reading.noNotes)
        qDebug() << "No notes in " << path << ForTheEditorOnly;
    if (reading.beatBeyondLanes >= 0)
        qDebug().nospace() << "Note " << reading.noteBeyondLanes << " on beat " << reading.beatBeyondLanes
                           << " lies beyond the " << reading.lanes << (reading.lanes == 1 ? " lane" : " lanes")
                           << " of " << qPrintable(difficultyToText(reading.lanes)) << " in  " << path
                           << " on line  " << reading.lineBeyondLanes << " " << ForTheEditorOnly;
}

QVector<Song::Reading> Song::readFiles(const QStringList& paths, QVector<Song>& songs)
{
    songs.resize(paths.size());
    QVector<Reading> readings(paths.size());
    // Reading a file is mostly waiting on calls to the system, which every
    // core can make at once: each thread takes the next file not yet taken.
    // Each index is written by the one thread that took it, straight into
    // the records, which nothing else holds meanwhile.
    std::atomic<int> next{ 0 };
    Song* const song = songs.data();
    Reading* const reading = readings.data();
    const auto readTheRest = [&]() {
        for (int index = next++; index < paths.size(); index = next++)
            reading[index] = song[index].readFile(paths.at(index));
    };
    const int otherCores = std::max(0, QThread::idealThreadCount() - 1);
    const int helpers = std::min(int(paths.size()) / FilesForAHelper, otherCores);
    std::vector<std::thread> threads;
    for (int helper = 0; helper < helpers; ++helper)
        threads.emplace_back(readTheRest);
    readTheRest();
    for (std::thread& thread : threads)
        thread.join();
    return readings;
}

bool Song::saveFile()
{
    // Written whole beside the old file and renamed over it only when
    // complete, so a failed or interrupted save never costs the song.
    QByteArray content;
    QTextStream out(&content, QIODevice::WriteOnly);
    writeTo(out);
    if (!WholeFile::write(fileName, content))
        return false;
    // The file now names the song's difficulty.
    difficultyKnown = difficulty >= Easy && difficulty <= Insane;
    return true;
}

void Song::writeTo(QTextStream& out) const
{
    out << "NAME " << name << '\n';
    out << "BPM " << bpm << '\n';
    out << "DIFFICULTY " << difficultyToText(difficulty) << '\n';
    for (int note : notes)
        out << note << '\n';
    out.flush();
}

bool Song::saveEdited(const GameFolders& folders)
{
    if (fileName.isEmpty())
        return saveAsNew(folders);
    const QString target = folders.savePath(fileName);
    if (target.isEmpty()) {
        qWarning("Not saved: '%s' came with the game, and your own songs folder '%s' is the game's songs folder",
                 qPrintable(printable(fileName)), qPrintable(printable(folders.playerSongsFolder())));
        return false;
    }
    if (target != fileName)
        return saveAs(target);

    // A folder that takes no new file leaves the song file as it is: the
    // song goes to the player's own copy, as a song of an installed game.
    const QString folder = QFileInfo(fileName).absolutePath();
    const QString own = folders.ownCopyPath(fileName);
    if (::access(QFile::encodeName(folder).constData(), W_OK) != 0 && !own.isEmpty()) {
        const QString why = qt_error_string(errno);
        const QString original = fileName;
        if (!saveAs(own))
            return false;
        qWarning("The folder of '%s' cannot be written (%s); the song is saved as your own copy '%s'",
                 qPrintable(printable(original)), qPrintable(why), qPrintable(printable(own)));
        return true;
    }
    return saveFile();
}

// Saves the song to `path`, its file from then on.
bool Song::saveAs(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        qErrnoWarning("Failed to create folder '%s'", qPrintable(printable(folder)));
        return false;
    }
    Song own = *this;
    own.fileName = path;
    if (!own.saveFile())
        return false;
    fileName = path;
    difficultyKnown = own.difficultyKnown;
    return true;
}

bool Song::saveAsNew(const GameFolders& folders)
{
    const QString folder = folders.playerSongsFolder();
    if (folder.isEmpty()) {
        qWarning("No folder for new songs in this run");
        return false;
    }
    if (!QDir().mkpath(folder)) {
        qErrnoWarning("Failed to create folder '%s'", qPrintable(printable(folder)));
        return false;
    }

    // The first free name: never a file of the player's, nor one of a
    // shipped song, whose place a player's file of the same name would take.
    const QString stem = fileStemFor(name);
    QString path;
    for (int number = 1; path.isEmpty(); ++number) {
        const QString candidate = number == 1 ? stem + SongSuffix : QStringLiteral("%1-%2%3").arg(stem).arg(number).arg(SongSuffix);
        if (QFileInfo::exists(QDir(folders.shippedSongsFolder()).filePath(candidate)))
            continue;
        // Claimed by making it: a file made in the meantime is never
        // written over.
        QFile claim(QDir(folder).filePath(candidate));
        if (claim.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            path = claim.fileName();
        } else if (!claim.exists()) {
            qErrnoWarning("Failed to open file '%s'", qPrintable(printable(claim.fileName())));
            return false;
        }
    }

    if (!saveAs(path)) {
        QFile::remove(path);
        return false;
    }
    return true;
}

bool Song::readBack()
{
    Song fromFile;
    if (fileName.isEmpty() || !fromFile.loadFile(fileName))
        return false;
    *this = fromFile;
    return true;
}

QString Song::fileStemFor(const QString& name)
{
    // Letters and digits of any script; every run of anything else between
    // them becomes one hyphen.
    QString stem;
    bool gap = false;
    for (const uint character : name.toLower().toUcs4()) {
        if (!QChar::isLetterOrNumber(character)) {
            gap = true;
            continue;
        }
        if (gap && !stem.isEmpty())
            stem += QLatin1Char('-');
        stem += QString::fromUcs4(&character, 1);
        gap = false;
    }
    return stem.isEmpty() ? NamelessStem : stem;
}

Song Song::newSong()
{
    Song song;
    song.name = NewSongName;
    song.bpm = NewSongBpm;
    song.difficulty = Easy;
    for (int slot = 0; slot < NewSongSlots; ++slot)
        song.notes << (slot == NewSongNoteSlot ? 1 : 0);
    return song;
}
