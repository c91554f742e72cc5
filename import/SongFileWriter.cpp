#include "SongFileWriter.h"

#include "Song.h"

#include <QSaveFile>
#include <QTextStream>

bool SongFileWriter::write(const Song& song, const QString& path, QString& error)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        QTextStream stream(&file);
        song.writeTo(stream);
        stream.flush();
        if (stream.status() == QTextStream::Ok && file.commit())
            return true;
    }
    error = QStringLiteral("cannot write %1 (%2)").arg(path, file.errorString());
    return false;
}
