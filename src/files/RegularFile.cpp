#include "RegularFile.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const qint64 KB = 1024;
const qint64 MB = 1024 * KB;

// What a file that is not a regular file is, in the game's words.
QString kindOf(mode_t mode)
{
    if (S_ISREG(mode))
        return QString();
    if (S_ISDIR(mode))
        return QStringLiteral("is a directory");
    if (S_ISFIFO(mode))
        return QStringLiteral("is a FIFO");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("is a device");
    if (S_ISSOCK(mode))
        return QStringLiteral("is a socket");
    return QStringLiteral("is not a regular file");
}

QString systemReason(int error)
{
    return qt_error_string(error);
}

RegularFile::Outcome refuseAsTooLarge(qint64 most, QString* why)
{
    *why = QStringLiteral("is larger than %1").arg(RegularFile::sizeText(most));
    return RegularFile::TooLarge;
}

// Reads the `size` bytes the file has, and no further than `most` and one
// more where it grew meanwhile.
RegularFile::Outcome readAll(int descriptor, qint64 size, qint64 most, QByteArray* content, QString* why)
{
    content->resize(int(std::min(size, most) + 1));
    qint64 done = 0;
    for (;;) {
        const ssize_t got = ::read(descriptor, content->data() + done, size_t(content->size() - done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            *why = systemReason(errno);
            return RegularFile::CannotOpen;
        }
        done += got;
        // The size the file has is known: a file of any size comes in one
        // call where the system gives it whole.
        if (got == 0 || done >= size)
            break;
    }
    if (done > most)
        return refuseAsTooLarge(most, why);
    content->resize(int(done));
    return RegularFile::Read;
}

} // namespace

RegularFile::Outcome RegularFile::read(const QString& path, qint64 most, QByteArray* content, QString* why)
{
    content->clear();
    const QByteArray name = QFile::encodeName(path);
    // Without blocking: a FIFO no program writes into would wait here.
    const int descriptor = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        *why = systemReason(errno);
        return CannotOpen;
    }
    struct stat status;
    Outcome outcome = CannotOpen;
    if (::fstat(descriptor, &status) != 0) {
        *why = systemReason(errno);
    } else if (!S_ISREG(status.st_mode)) {
        *why = kindOf(status.st_mode);
        outcome = NotRegular;
    } else if (status.st_size > most) {
        outcome = refuseAsTooLarge(most, why);
    } else {
        outcome = readAll(descriptor, status.st_size, most, content, why);
    }
    ::close(descriptor);
    if (outcome != Read)
        content->clear();
    return outcome;
}

bool RegularFile::exists(const QString& path)
{
    struct stat status;
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

QString RegularFile::whatElseIsAt(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status;
    if (::stat(name.constData(), &status) == 0)
        return kindOf(status.st_mode);
    // Nothing there, or a link to nothing: only the link is anything.
    const bool danglingLink = ::lstat(name.constData(), &status) == 0 && S_ISLNK(status.st_mode);
    return danglingLink ? QStringLiteral("is a link to nothing") : QString();
}

QString RegularFile::sizeText(qint64 bytes)
{
    if (bytes >= MB && bytes % MB == 0)
        return QStringLiteral("%1 MB").arg(bytes / MB);
    if (bytes >= KB && bytes % KB == 0)
        return QStringLiteral("%1 KB").arg(bytes / KB);
    return QStringLiteral("%1 bytes").arg(bytes);
}
