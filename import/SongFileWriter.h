#ifndef SONGFILEWRITER_H
#define SONGFILEWRITER_H

#include <QString>

class Song;

// Writes a song file whole or not at all: beside its place first, renamed
// over it only once complete, so that a failed import never leaves a
// broken or emptied song behind. Only a regular file is replaced, or a
// new one made.
namespace SongFileWriter {
// False, with `error` saying why, when the file could not be written.
bool write(const Song& song, const QString& path, QString& error);
}

#endif
