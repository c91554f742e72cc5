#ifndef MEMORYFOLDER_H
#define MEMORYFOLDER_H

// A temporary folder for the files a fuzz target writes and reads back.
// Every saved song is synced to disk: in memory, where the machine has a
// memory file system, the fuzzer runs several times faster.

#include <QDir>
#include <QFileInfo>
#include <QString>

// The template of a QTemporaryDir named after the target.
inline QString memoryFolderTemplate(const QString& target)
{
    const QFileInfo memory(QStringLiteral("/dev/shm"));
    const QString base = memory.isDir() && memory.isWritable() ? memory.filePath() : QDir::tempPath();
    return base + QLatin1Char('/') + target + QStringLiteral("-XXXXXX");
}

#endif
