#ifndef WHOLEFILE_H
#define WHOLEFILE_H

#include <QByteArray>
#include <QString>

// The player's small files, written whole: into a new file beside the old
// one, renamed over it only once complete, so an interrupted write never
// costs what the file held. The folder is made where it is missing.
class WholeFile
{
public:
    // False, after a console warning naming the file or folder, where the
    // file cannot be written.
    static bool write(const QString& path, const QByteArray& content);
};

#endif
