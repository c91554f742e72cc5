#include "SongLibrary.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <sys/stat.h>
#include <time.h>

namespace {

const qint64 NsPerSecond = 1000 * 1000 * 1000;
// File systems stamp a change to within this, the coarsest of them to
// whole seconds: a file written this shortly before it was read could
// change again and keep its stamp.
const qint64 StampGranularityNs = 2 * NsPerSecond;

qint64 nsOf(const timespec& time)
{
    return qint64(time.tv_sec) * NsPerSecond + time.tv_nsec;
}

qint64 wallClockNs()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return nsOf(now);
}

bool byDifficulty(const Song* one, const Song* other)
{
    return one->difficulty < other->difficulty;
}

// The same song as the library knows it: what a game or the editor sees
// of it.
bool sameSong(const Song& one, const Song& other)
{
    return one.name == other.name && one.bpm == other.bpm && one.difficulty == other.difficulty
        && one.difficultyKnown == other.difficultyKnown && one.notes == other.notes;
}

} // namespace

SongLibrary& SongLibrary::ofThisRun()
{
    static SongLibrary library;
    return library;
}

void SongLibrary::follow(const GameFolders& songFolders)
{
    qDebug() << "Loading song cache";
    clear();
    folders = songFolders;
    refresh();
}

void SongLibrary::refresh()
{
    if (!folders)
        return;
    ++looks;
    QStringList toRead;
    QVector<std::optional<Stamp>> stamps;
    for (const GameFolders::ListedFile& listed : folders->listSongFiles()) {
        std::optional<Stamp> stamp;
        if (listed.looked)
            stamp = Stamp{ listed.modifiedNs, listed.changedNs, listed.size, listed.inode, listed.device };
        const auto known = files.find(listed.path);
        if (known != files.end()) {
            known->lookedAt = looks;
            if (known->song && held.contains(known->song))
                continue;
            // A file that cannot even be looked at is read again only once
            // it can.
            const bool unchanged = stamp ? known->stamp == *stamp : known->stamp == Stamp();
            if (unchanged && !known->recent)
                continue;
        }
        toRead << listed.path;
        stamps << stamp;
    }
    QStringList gone;
    for (auto known = files.constBegin(); known != files.constEnd(); ++known) {
        if (known->lookedAt != looks)
            gone << known.key();
    }
    for (const QString& path : qAsConst(gone))
        forget(path);
    read(toRead, stamps);
}

std::optional<SongLibrary::Stamp> SongLibrary::stampOf(const QString& path)
{
    struct stat status{};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    Stamp stamp;
    stamp.modifiedNs = nsOf(status.st_mtim);
    stamp.changedNs = nsOf(status.st_ctim);
    stamp.size = status.st_size;
    stamp.inode = status.st_ino;
    stamp.device = status.st_dev;
    return stamp;
}

bool SongLibrary::isRecent(const Stamp& stamp, qint64 nowNs)
{
    return nowNs - std::max(stamp.modifiedNs, stamp.changedNs) < StampGranularityNs;
}

void SongLibrary::read(const QStringList& paths, const QVector<std::optional<Stamp>>& stamps)
{
    if (paths.isEmpty())
        return;
    // Taken before the files are read: a file changed while it is read is
    // then recent, and read again at the next look.
    const qint64 now = wallClockNs();
    QVector<Song> songs;
    const QVector<Song::Reading> readings = Song::readFiles(paths, songs);
    QVector<Song*> joining;
    // Told and kept in the folders' order, however the files were read.
    for (int index = 0; index < paths.size(); ++index) {
        const QString& path = paths.at(index);
        const Song::Reading& reading = readings.at(index);
        const std::optional<Stamp>& stamp = stamps.at(index);
        KnownFile& known = files[path];
        known.lookedAt = looks;
        const bool recentBefore = known.recent;
        known.stamp = stamp.value_or(Stamp());
        known.recent = stamp && isRecent(*stamp, now);
        if (!reading.isRead()) {
            const QString why = reading.whyNotRead();
            // Read again only as it might have changed: said once.
            if (!(recentBefore && unreadable.value(path) == why))
                Song::tell(reading, path);
            unreadable.insert(path, why);
            if (known.song && !held.contains(known.song))
                remove(known.song);
            known.song = nullptr;
            continue;
        }
        unreadable.remove(path);
        if (known.song && indexOf(known.song) < 0)
            known.song = nullptr;
        if (known.song && sameSong(*known.song, songs.at(index)))
            continue;
        Song::tell(reading, path);
        qDebug() << "Song " << songs.at(index).name << " loaded";
        if (known.song) {
            const int difficultyBefore = known.song->difficulty;
            *known.song = songs.at(index);
            if (known.song->difficulty != difficultyBefore)
                place(known.song);
        } else {
            known.song = keep(songs.at(index));
            joining << known.song;
        }
    }
    join(joining);
}

void SongLibrary::forget(const QString& path)
{
    const KnownFile known = files.take(path);
    unreadable.remove(path);
    if (!known.song || held.contains(known.song) || indexOf(known.song) < 0)
        return;
    qDebug() << "Song " << known.song->name << " removed: its file is gone";
    remove(known.song);
}

void SongLibrary::join(const QVector<Song*>& joining)
{
    // Each song read goes after every song of a lower or the same
    // difficulty, those read before it included. Sorted once and merged,
    // rather than walked into place one by one, which costs a library of
    // thousands of songs seconds.
    if (!std::is_sorted(order.begin(), order.end(), byDifficulty)) {
        for (Song* song : joining) {
            order.append(song);
            place(song);
        }
        return;
    }
    const int before = order.size();
    order += joining;
    std::stable_sort(order.begin() + before, order.end(), byDifficulty);
    std::inplace_merge(order.begin(), order.begin() + before, order.end(), byDifficulty);
}

Song* SongLibrary::keep(const Song& song)
{
    everySong.push_back(song);
    return &everySong.back();
}

void SongLibrary::setSongs(const QList<Song>& songs)
{
    clear();
    for (const Song& song : songs)
        order << keep(song);
}

void SongLibrary::clear()
{
    folders.reset();
    order.clear();
    files.clear();
    unreadable.clear();
    held.clear();
    everySong.clear();
}

int SongLibrary::indexOf(const Song* song) const
{
    return order.indexOf(const_cast<Song*>(song));
}

Song* SongLibrary::songOfFile(const QString& fileName) const
{
    if (fileName.isEmpty())
        return nullptr;
    for (Song* song : order) {
        if (song->fileName.endsWith(fileName) && QFileInfo(song->fileName).fileName() == fileName)
            return song;
    }
    return nullptr;
}

Song* SongLibrary::add(const Song& song)
{
    Song* kept = keep(song);
    int index = 0;
    while (index < order.size() && order.at(index)->difficulty <= song.difficulty)
        ++index;
    order.insert(index, kept);
    return kept;
}

void SongLibrary::remove(const Song* song)
{
    const int index = indexOf(song);
    if (index >= 0)
        order.removeAt(index);
}

void SongLibrary::move(const Song* song, int index)
{
    const int from = indexOf(song);
    if (from >= 0 && index >= 0 && index < order.size())
        order.move(from, index);
}

void SongLibrary::place(const Song* song)
{
    const int from = indexOf(song);
    if (from < 0)
        return;
    const bool afterLower = from == 0 || order.at(from - 1)->difficulty <= song->difficulty;
    const bool beforeHigher = from == order.size() - 1 || order.at(from + 1)->difficulty >= song->difficulty;
    if (afterLower && beforeHigher)
        return;
    // The others stand in order, so those it goes after come first.
    int to = 0;
    for (int index = 0; index < order.size(); ++index) {
        if (index != from && order.at(index)->difficulty <= song->difficulty)
            ++to;
    }
    order.move(from, to);
}

void SongLibrary::hold(const Song* song)
{
    held.insert(song);
}

void SongLibrary::letGo(const Song* song)
{
    held.remove(song);
}

void SongLibrary::fileMatches(const Song* song)
{
    // Known by one file only: a song saved under a new name is no longer
    // the song of the file it was read from.
    for (auto known = files.begin(); known != files.end();) {
        if (known->song == song && known.key() != song->fileName)
            known = files.erase(known);
        else
            ++known;
    }
    if (!folders || song->fileName.isEmpty())
        return;
    const std::optional<Stamp> stamp = stampOf(song->fileName);
    KnownFile& known = files[song->fileName];
    known.lookedAt = looks;
    known.stamp = stamp.value_or(Stamp());
    known.recent = stamp && isRecent(*stamp, wallClockNs());
    known.song = const_cast<Song*>(song);
    unreadable.remove(song->fileName);
}

QVector<SongLibrary::LeftOut> SongLibrary::leftOut() const
{
    QVector<LeftOut> all;
    for (auto file = unreadable.constBegin(); file != unreadable.constEnd(); ++file)
        all.append({ file.key(), file.value(), nullptr });
    for (const Song* song : order) {
        if (!song->isPlayable())
            all.append({ song->fileName, song->playProblemText(), song });
    }
    const auto nameOf = [](const LeftOut& file) {
        return file.fileName.mid(file.fileName.lastIndexOf(QLatin1Char('/')) + 1);
    };
    std::stable_sort(all.begin(), all.end(), [&](const LeftOut& one, const LeftOut& other) {
        return QString::compare(nameOf(one), nameOf(other), Qt::CaseInsensitive) < 0;
    });
    return all;
}
