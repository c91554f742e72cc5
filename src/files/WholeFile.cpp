#include "WholeFile.h"

#include "ConsoleText.h"
#include "RegularFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <unistd.h>

namespace {

bool fail(WholeFile::Failure* failure, WholeFile::Failure::Step step, const QString& why)
{
    failure->step = step;
    failure->why = why;
    return false;
}

// Everything written reaches the disk, or the write says why not. A
// buffered save file would hand the last bytes of a small file to the
// system only inside its commit, which does not tell when that fails.
bool writeAndSync(QSaveFile& file, const QByteArray& content, WholeFile::Failure* failure)
{
    if (file.write(content) != content.size())
        return fail(failure, WholeFile::Failure::Writing, file.errorString());
    // A file system that takes the bytes first may find no room for them
    // only here.
    if (::fsync(file.handle()) != 0 && errno != EINVAL)
        return fail(failure, WholeFile::Failure::Writing, qt_error_string(errno));
    return true;
}

} // namespace

bool WholeFile::write(const QString& path, const QByteArray& content, Failure* failure,
                      const std::function<void()>& whole)
{
    const QString standing = RegularFile::whatElseIsAt(path);
    if (!standing.isEmpty())
        return fail(failure, Failure::Opening, standing);
    failure->folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(failure->folder))
        return fail(failure, Failure::MakingFolder, qt_error_string(errno));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(failure, Failure::Opening, file.errorString());
    // Not committed, the new file goes with the save file.
    if (!writeAndSync(file, content, failure))
        return false;
    if (whole)
        whole();
    if (!file.commit())
        return fail(failure, Failure::Writing, file.errorString());
    return true;
}

bool WholeFile::write(const QString& path, const QByteArray& content)
{
    Failure failure;
    if (write(path, content, &failure))
        return true;
    const QString why = failure.why;
    switch (failure.step) {
    case Failure::MakingFolder:
        qWarning("Failed to create folder '%s' (%s)", qPrintable(printable(failure.folder)), qPrintable(why));
        break;
    case Failure::Opening:
        qWarning("Failed to open file '%s' (%s)", qPrintable(printable(path)), qPrintable(why));
        break;
    case Failure::Writing:
        qWarning("Failed to write file '%s' (%s)", qPrintable(printable(path)), qPrintable(why));
        break;
    }
    return false;
}
