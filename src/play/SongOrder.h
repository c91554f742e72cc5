#ifndef SONGORDER_H
#define SONGORDER_H

#include "SongListState.h"

#include <QString>
#include <QVector>

class Records;
class Song;

// The orders the song list shows the library's songs in. Each keeps songs
// that tie in the library's own order, by difficulty:
// - by difficulty: the library's order, easiest first;
// - by name: alphabetically, capitals or not, so that the levels of one
//   tune, songs of the same name, sit together, easiest first;
// - by best score: the highest first, the songs never played to their end
//   after them;
// - recently played first: the songs never played after them.
class SongOrder
{
public:
    static QVector<Song*> sorted(const QVector<Song*>& songs, SongListState::Order order, const Records& records,
                                 const SongListState& state);
    // What the records and the list's state know a song by: the name of its
    // file, without the folder.
    static QString fileNameOf(const Song& song);
    // "By difficulty", "By name", "By best score", "Recent first".
    static QString orderText(SongListState::Order order);
};

#endif
