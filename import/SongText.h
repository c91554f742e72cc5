#ifndef SONGTEXT_H
#define SONGTEXT_H

#include "Song.h"

#include <QTextStream>

// Writes a song in the song file format, line for line as the game saves
// one, to any stream: a file or standard output.
namespace SongText {
void write(QTextStream& out, const Song& song);
}

#endif
