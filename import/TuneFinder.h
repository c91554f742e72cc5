#ifndef TUNEFINDER_H
#define TUNEFINDER_H

#include <QSet>
#include <QString>
#include <QStringList>

// The MIDI files a collection import reads: every file named on the
// command line, whatever its name, and every file whose name ends in .mid
// or .midi (in any case) inside a folder named there or its folders, in
// the order of their paths. A file named twice is read once.
class TuneFinder
{
public:
    explicit TuneFinder(const QStringList& paths);

    const QStringList& files() const { return found; }
    // The folders named that hold no MIDI file.
    const QStringList& foldersWithoutTunes() const { return empty; }

private:
    void add(const QString& file);

    QStringList found;
    QStringList empty;
    QSet<QString> seen; // canonical paths of the files found
};

#endif
