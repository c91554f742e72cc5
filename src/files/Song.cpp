#include "Song.h"

#include "GameFolders.h"
#include "SongFileLines.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>
#include <QTextStream>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <thread>
#include <vector>

QList<Song> Song::cache;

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
        bpm = value.toInt();
    } else if (keyword == QLatin1String("DIFFICULTY")) {
        const int level = difficultyFromText(value);
        if (level == 0)
            return SyntaxError;
        difficulty = level;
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
    QFile file(path);
    // Read in blocks of the reader's own, without a second buffer between.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        reading.outcome = Reading::NotOpened;
        reading.error = errno;
        return reading;
    }

    SongFileLines lines(file);
    QStringRef line;
    int lineNumber = 1;
    // The song ends at the first empty line or at the end of the file.
    while (lines.next(&line) && !line.isEmpty()) {
        if (readLine(line) == SyntaxError) {
            notes.squeeze();
            reading.outcome = Reading::BadLine;
            reading.line = lineNumber;
            return reading;
        }
        ++lineNumber;
    }

    if (notes.isEmpty())
        notes.append(0);
    // A library of thousands of songs keeps every one: no room to spare.
    notes.squeeze();
    fileName = path;
    return reading;
}

void Song::tell(const Reading& reading, const QString& path)
{
    switch (reading.outcome) {
    case Reading::Read:
        break;
    case Reading::NotOpened:
        // The message ends with what the system said, as it said it then.
        errno = reading.error;
        qErrnoWarning("Failed to open file '%s'", qPrintable(path));
        break;
    case Reading::BadLine:
        qDebug() << "Syntax error in " << path << "on line " << reading.line;
        break;
    }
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
    // Written beside the old file and renamed over it only when complete,
    // so a failed or interrupted save never costs the song.
    QSaveFile file(fileName);
    // Where the folder takes no new file, a song file the player may write
    // is written in place: saved, but not safe from an interruption.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly)) {
        qErrnoWarning("Failed to open file '%s'", qPrintable(fileName));
        return false;
    }

    QTextStream out(&file);
    writeTo(out);

    if (out.status() != QTextStream::Ok || file.error() != QFileDevice::NoError || !file.commit()) {
        qErrnoWarning("Failed to write file '%s'", qPrintable(fileName));
        file.cancelWriting();
        return false;
    }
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
                 qPrintable(fileName), qPrintable(folders.playerSongsFolder()));
        return false;
    }
    if (target == fileName)
        return saveFile();

    const QString folder = QFileInfo(target).absolutePath();
    if (!QDir().mkpath(folder)) {
        qErrnoWarning("Failed to create folder '%s'", qPrintable(folder));
        return false;
    }
    Song own = *this;
    own.fileName = target;
    if (!own.saveFile())
        return false;
    fileName = target;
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
        qErrnoWarning("Failed to create folder '%s'", qPrintable(folder));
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
            qErrnoWarning("Failed to open file '%s'", qPrintable(claim.fileName()));
            return false;
        }
    }

    Song own = *this;
    own.fileName = path;
    if (!own.saveFile()) {
        QFile::remove(path);
        return false;
    }
    fileName = path;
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

int Song::insertByDifficulty(const Song& song)
{
    int index = 0;
    while (index < cache.size() && cache.at(index).difficulty <= song.difficulty)
        ++index;
    cache.insert(index, song);
    return index;
}

Song* Song::addToLibrary(const Song& song)
{
    return &cache[insertByDifficulty(song)];
}

int Song::indexInLibrary(const Song* song)
{
    for (int index = 0; index < cache.size(); ++index) {
        if (&cache.at(index) == song)
            return index;
    }
    return -1;
}

void Song::removeFromLibrary(const Song* song)
{
    const int index = indexInLibrary(song);
    if (index >= 0)
        cache.removeAt(index);
}

void Song::moveInLibrary(const Song* song, int index)
{
    const int from = indexInLibrary(song);
    if (from >= 0 && index >= 0 && index < cache.size())
        cache.move(from, index);
}

void Song::placeInLibrary(const Song* song)
{
    const int from = indexInLibrary(song);
    if (from < 0)
        return;
    const bool afterLower = from == 0 || cache.at(from - 1).difficulty <= song->difficulty;
    const bool beforeHigher = from == cache.size() - 1 || cache.at(from + 1).difficulty >= song->difficulty;
    if (afterLower && beforeHigher)
        return;
    // The others stand in order, so those it goes after come first.
    int to = 0;
    for (int index = 0; index < cache.size(); ++index) {
        if (index != from && cache.at(index).difficulty <= song->difficulty)
            ++to;
    }
    cache.move(from, to);
}

void Song::loadCache()
{
    qDebug() << "Loading song cache";
    const int before = cache.size();
    const QStringList paths = GameFolders::ofThisRun().songFiles();
    QVector<Song> songs;
    const QVector<Reading> readings = readFiles(paths, songs);
    // Told and kept in the folders' order, however the files were read.
    for (int index = 0; index < paths.size(); ++index) {
        tell(readings.at(index), paths.at(index));
        if (readings.at(index).outcome != Reading::Read)
            continue;
        qDebug() << "Song " << songs.at(index).name << " loaded";
        cache.append(songs.at(index));
    }
    // Each song read goes after every song of a lower or the same
    // difficulty, those read before it included. Sorted once at the end
    // rather than walked into place one by one, which costs a library of
    // thousands of songs seconds.
    const auto byDifficulty = [](const Song& one, const Song& other) { return one.difficulty < other.difficulty; };
    std::stable_sort(cache.begin() + before, cache.end(), byDifficulty);
    std::inplace_merge(cache.begin(), cache.begin() + before, cache.end(), byDifficulty);
}
