#ifndef BACKINGFILE_H
#define BACKINGFILE_H

#include <QByteArray>
#include <QString>

class GameFolders;

// The band a song is played along to, as a file of its own beside the
// song, of the same base name: "ode-to-joy.mid" or "ode-to-joy.ogg" beside
// "ode-to-joy.song". A player's own copy of a song that came with the game
// keeps the shipped song's backing, unless it has one beside it.
class BackingFile
{
public:
    enum Kind { None, Midi, Ogg };

    // An OGG of half an hour at 70 kbit/s, or of a long song at the
    // 160 kbit/s players' encoders choose: far more than a song's backing
    // needs, and little for the game to hold while it plays.
    static constexpr qint64 LargestOgg = 16 * 1024 * 1024;

    // The backing of the song read from `songFile`; None where there is
    // none. A name of a backing that is there but not a file (a directory,
    // a FIFO, a broken link) is the backing all the same, to be refused
    // when it is read.
    static BackingFile of(const QString& songFile, const GameFolders& folders);

    Kind kind() const { return fileKind; }
    const QString& path() const { return filePath; }
    // The most bytes a backing of this kind may take: the importer's bound
    // for a MIDI file.
    qint64 largest() const;
    // The whole file, within its bound. False with `why`, a few words on
    // what stands in the way: "is a FIFO", "cannot be read (Permission
    // denied)", "is larger than 16 MB".
    bool read(QByteArray* content, QString* why) const;

    // The one console line for a backing that cannot be played.
    static void tellRefused(const QString& path, const QString& why);

private:
    Kind fileKind = None;
    QString filePath;
};

#endif
