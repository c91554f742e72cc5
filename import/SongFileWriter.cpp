#include "SongFileWriter.h"

#include "Song.h"
#include "WholeFile.h"
#include "Wording.h"

#include <QTextStream>

bool SongFileWriter::write(const Song& song, const QString& path, QString& error)
{
    QByteArray content;
    QTextStream stream(&content, QIODevice::WriteOnly);
    song.writeTo(stream);
    // A device or a FIFO named as the output stays as it is.
    WholeFile::Failure failure;
    if (WholeFile::write(path, content, &failure))
        return true;
    error = QStringLiteral("cannot write %1 (%2)").arg(printablePath(path), failure.why);
    return false;
}
