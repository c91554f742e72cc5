#include "WholeFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

bool WholeFile::write(const QString& path, const QByteArray& content)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        qErrnoWarning("Failed to create folder '%s'", qPrintable(folder));
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qErrnoWarning("Failed to open file '%s'", qPrintable(path));
        return false;
    }
    if (file.write(content) != content.size() || !file.commit()) {
        qErrnoWarning("Failed to write file '%s'", qPrintable(path));
        return false;
    }
    return true;
}
