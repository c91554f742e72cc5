#include "SongOrder.h"

#include "Records.h"
#include "Song.h"

#include <algorithm>
#include <optional>

namespace {

const char* const OrderTexts[] = { "By difficulty", "By name", "By best score", "Recent first" };

// A song as an order looks at it: what it is sorted by, worked out once
// for each song rather than at every comparison, and its place in the
// library for the ties.
struct Sorted
{
    Song* song = nullptr;
    int libraryIndex = 0;
    QString foldedName;
    // The best score or the last play, where there is one.
    std::optional<qint64> value;
};

QVector<Sorted> sortable(const QVector<Song*>& songs)
{
    QVector<Sorted> all(songs.size());
    for (int index = 0; index < songs.size(); ++index) {
        all[index].song = songs.at(index);
        all[index].libraryIndex = index;
    }
    return all;
}

// The highest value first; those without one after them.
bool higherFirst(const Sorted& one, const Sorted& other)
{
    if (one.value.has_value() != other.value.has_value())
        return one.value.has_value();
    if (one.value != other.value)
        return *one.value > *other.value;
    return one.libraryIndex < other.libraryIndex;
}

bool alphabetically(const Sorted& one, const Sorted& other)
{
    if (one.foldedName != other.foldedName)
        return one.foldedName < other.foldedName;
    // Names that differ in capitals alone still stand apart, each with
    // its own levels.
    if (one.song->name != other.song->name)
        return one.song->name < other.song->name;
    if (one.song->difficulty != other.song->difficulty)
        return one.song->difficulty < other.song->difficulty;
    return one.libraryIndex < other.libraryIndex;
}

} // namespace

QString SongOrder::fileNameOf(const Song& song)
{
    return song.fileName.mid(song.fileName.lastIndexOf(QLatin1Char('/')) + 1);
}

QString SongOrder::orderText(SongListState::Order order)
{
    return QString::fromLatin1(OrderTexts[order]);
}

QVector<Song*> SongOrder::sorted(const QVector<Song*>& songs, SongListState::Order order, const Records& records,
                                 const SongListState& state)
{
    if (order == SongListState::ByDifficulty)
        return songs;
    QVector<Sorted> all = sortable(songs);
    switch (order) {
    case SongListState::ByDifficulty:
        break;
    case SongListState::ByName:
        for (Sorted& song : all)
            song.foldedName = song.song->name.toCaseFolded();
        std::sort(all.begin(), all.end(), alphabetically);
        break;
    case SongListState::ByBestScore:
        for (Sorted& song : all) {
            if (const std::optional<Records::Best> best = records.best(*song.song))
                song.value = best->score;
        }
        std::sort(all.begin(), all.end(), higherFirst);
        break;
    case SongListState::RecentlyPlayedFirst:
        for (Sorted& song : all)
            song.value = state.lastPlayedMs(fileNameOf(*song.song));
        std::sort(all.begin(), all.end(), higherFirst);
        break;
    }
    QVector<Song*> result;
    result.reserve(all.size());
    for (const Sorted& song : qAsConst(all))
        result << song.song;
    return result;
}
