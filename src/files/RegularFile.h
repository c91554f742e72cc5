#ifndef REGULARFILE_H
#define REGULARFILE_H

#include <QByteArray>
#include <QString>

// Reads the files the game is given, the player's and its own, only where
// they are regular files. A FIFO, a device, a socket or a directory where a
// file is expected is refused at once, without a read that could wait for
// ever or never end: the file is opened without blocking, and what was
// opened is looked at before anything is read from it. A link is followed
// to the file it names, and that must be a regular file too.
class RegularFile
{
public:
    enum Outcome {
        Read,
        CannotOpen, // the system's words say why: "No such file or directory"
        NotRegular, // "is a FIFO", "is a directory", "is a device", "is a socket"
        TooLarge    // "is larger than 4 MB"
    };
    // Reads the whole file at `path`, of at most `most` bytes. Anything
    // but Read gives `why`, a few words on what stands in the way.
    static Outcome read(const QString& path, qint64 most, QByteArray* content, QString* why);
    // Whether anything is at `path`, a broken link included.
    static bool exists(const QString& path);
    // What stands at `path` where it is not a regular file, nor a link to
    // one: "is a directory", "is a FIFO" and so on; empty for a regular
    // file and where nothing is there.
    static QString whatElseIsAt(const QString& path);
    // "4 MB", "64 KB": a bound as the game's lines give it.
    static QString sizeText(qint64 bytes);
};

#endif
