#ifndef WHOLEFILE_H
#define WHOLEFILE_H

#include <QByteArray>
#include <QString>
#include <functional>

// The player's files, written whole: into a new file beside the old one,
// every byte of it checked as it goes to the disk and the file synced,
// then renamed over the old one only once complete. A write that fails
// anywhere on the way leaves the old file byte for byte as it was, and
// nothing beside it. The folder is made where it is missing. Only a
// regular file is replaced: a FIFO, a device, a socket or a directory in
// the file's place stays as it is, and the write fails.
class WholeFile
{
public:
    // Why a write failed: the step, and what stood in the way in a few
    // words ("No space left on device", "is a FIFO").
    struct Failure
    {
        enum Step { MakingFolder, Opening, Writing } step = Opening;
        QString why;
        QString folder;
    };

    // False where the file cannot be written, with what stood in the way.
    // `whole`, where given, is called once the new file is complete on the
    // disk, just before it takes the old one's place.
    static bool write(const QString& path, const QByteArray& content, Failure* failure,
                      const std::function<void()>& whole = std::function<void()>());
    // The same, with a console line where it fails: "Failed to create
    // folder 'FOLDER' (WHY)", "Failed to open file 'PATH' (WHY)" or "Failed
    // to write file 'PATH' (WHY)".
    static bool write(const QString& path, const QByteArray& content);
};

#endif
