#include "Records.h"

#include "ConsoleText.h"
#include "RegularFile.h"
#include "Song.h"
#include "WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>
#include <unistd.h>

namespace {

const int FormatVersion = 1;
const int HashDigits = 16;
const QString RecordsName = QStringLiteral("records");
const QString VersionName = QStringLiteral("version");
const QString ScoreName = QStringLiteral("score");
const QString StreakName = QStringLiteral("streak");
const QString BackupSuffix = QStringLiteral(".bak");
const QString DamagedSuffix = QStringLiteral(".damaged");
// A backup is made anew beside it, then renamed over the old one.
const QString NewBackupSuffix = QStringLiteral(".new");

// The lock on the records file, a file of its own beside it. Another game
// holds it only while it reads, merges and writes the records file, off
// its window's thread: a game waits for it as long as the largest records
// file may take. A lock left by a game that ended without letting go is
// found stale and taken; one held longer than any entry takes is taken
// too.
const QString LockSuffix = QStringLiteral(".lock");
const int LockWaitMs = 60000;
const int StaleLockMs = 300000;

bool isCount(const QJsonValue& value)
{
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    return number >= 0 && number <= std::numeric_limits<int>::max() && number == std::floor(number);
}

bool isHexDigit(QChar character)
{
    return (character >= QLatin1Char('0') && character <= QLatin1Char('9'))
        || (character >= QLatin1Char('a') && character <= QLatin1Char('f'));
}

// A file name without a folder, a space and the hash's digits.
bool isKey(const QString& key)
{
    const int space = key.size() - HashDigits - 1;
    if (space < 0 || key.at(space) != QLatin1Char(' ') || key.leftRef(space).contains(QLatin1Char('/')))
        return false;
    for (int digit = space + 1; digit < key.size(); ++digit) {
        if (!isHexDigit(key.at(digit)))
            return false;
    }
    return true;
}

// One song's record: exactly a score and a streak, both whole and not
// negative.
bool readBest(const QJsonValue& value, Records::Best* best)
{
    const QJsonObject record = value.toObject();
    if (!value.isObject() || record.size() != 2 || !isCount(record.value(ScoreName))
        || !isCount(record.value(StreakName)))
        return false;
    best->score = record.value(ScoreName).toInt();
    best->streak = record.value(StreakName).toInt();
    return true;
}

Records::Best better(const Records::Best& one, const Records::Best& other)
{
    return Records::Best{ std::max(one.score, other.score), std::max(one.streak, other.streak) };
}

void mergeInto(QHash<QString, Records::Best>* entries, const QString& key, const Records::Best& best)
{
    const auto old = entries->constFind(key);
    entries->insert(key, old == entries->constEnd() ? best : better(*old, best));
}

// A key as a JSON string: quotes, backslashes and control characters
// escaped, everything else as it is, in UTF-8.
void appendJsonString(QByteArray* text, const QString& string)
{
    *text += '"';
    for (const QChar character : string) {
        const ushort code = character.unicode();
        if (code == '"' || code == '\\') {
            *text += '\\';
            *text += char(code);
        } else if (code < 0x20) {
            *text += QByteArray("\\u00") + QByteArray::number(code, 16).rightJustified(2, '0');
        } else if (code < 0x80) {
            *text += char(code);
        } else {
            *text += QString(character).toUtf8();
        }
    }
    *text += '"';
}

// The lock on the records file at `path`, taken only where the lock's own
// path holds a regular file or nothing: a folder or a FIFO there would
// keep every game waiting, or waiting for ever.
class RecordsLock
{
public:
    explicit RecordsLock(const QString& path)
        : lockPath(path + LockSuffix)
        , lock(lockPath)
    {
        lock.setStaleLockTime(StaleLockMs);
    }

    bool take(QString* why)
    {
        const QString standing = RegularFile::whatElseIsAt(lockPath);
        if (!standing.isEmpty()) {
            *why = QStringLiteral("its lock '%1' %2").arg(printable(lockPath), standing);
            return false;
        }
        errno = 0;
        if (lock.tryLock(LockWaitMs))
            return true;
        const int error = errno;
        switch (lock.error()) {
        case QLockFile::LockFailedError:
            *why = QStringLiteral("another game holds it");
            break;
        case QLockFile::PermissionError:
            *why = QStringLiteral("permission denied");
            break;
        default:
            // The lock file could not be made: a full disk, for one.
            *why = error != 0 ? qt_error_string(error) : QStringLiteral("unknown error");
            break;
        }
        return false;
    }

private:
    QString lockPath;
    QLockFile lock;
};

Records& current()
{
    static Records records;
    return records;
}

} // namespace

QString Records::keyOf(const Song& song)
{
    return song.recordKey();
}

QString Records::backupOf(const QString& path)
{
    return path + BackupSuffix;
}

Records::Reading Records::readFile(const QString& path)
{
    Reading reading;
    if (!RegularFile::exists(path)) {
        reading.outcome = Reading::Missing;
        return reading;
    }
    QString why;
    switch (RegularFile::read(path, LargestFile, &reading.content, &why)) {
    case RegularFile::Read:
        break;
    case RegularFile::CannotOpen:
        reading.outcome = Reading::CannotRead;
        reading.why = QStringLiteral("cannot be read (%1)").arg(why);
        return reading;
    case RegularFile::NotRegular:
        reading.outcome = Reading::CannotRead;
        reading.why = why;
        return reading;
    case RegularFile::TooLarge:
        reading.outcome = Reading::TooLarge;
        reading.why = why;
        return reading;
    }
    if (!parse(reading.content, &reading.entries, &reading.why))
        reading.outcome = Reading::Damaged;
    return reading;
}

bool Records::parse(const QByteArray& content, QHash<QString, Best>* entries, QString* why)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(content, &error);
    if (document.isNull()) {
        *why = QStringLiteral("is damaged (%1 at byte %2)").arg(error.errorString()).arg(error.offset);
        return false;
    }
    const QJsonObject top = document.object();
    if (!document.isObject() || top.size() != 2 || top.value(VersionName) != QJsonValue(FormatVersion)
        || !top.value(RecordsName).isObject()) {
        *why = QStringLiteral("is not a records file of this game");
        return false;
    }
    const QJsonObject songs = top.value(RecordsName).toObject();
    entries->clear();
    entries->reserve(songs.size());
    for (auto song = songs.constBegin(); song != songs.constEnd(); ++song) {
        Best best;
        if (!isKey(song.key()) || !readBest(song.value(), &best)) {
            *why = QStringLiteral("is damaged (the record \"%1\")").arg(printable(song.key()));
            return false;
        }
        entries->insert(song.key(), best);
    }
    return true;
}

// Every record that still stands whole in a damaged file: a key and its
// score and streak, as the game writes them, wherever they are.
QHash<QString, Records::Best> Records::salvage(const QByteArray& damaged)
{
    static const QRegularExpression record(QStringLiteral(
        "(\"(?:[^\"\\\\\\n]|\\\\.)*\")\\s*:\\s*\\{\\s*\"score\"\\s*:\\s*(\\d{1,10})\\s*,\\s*\"streak\"\\s*:\\s*(\\d{1,10})\\s*\\}"));
    QHash<QString, Best> found;
    const QString text = QString::fromUtf8(damaged);
    for (auto match = record.globalMatch(text); match.hasNext();) {
        const QRegularExpressionMatch one = match.next();
        // The key read as JSON reads it, escapes and all.
        const QJsonArray keyAlone = QJsonDocument::fromJson(QStringLiteral("[%1]").arg(one.captured(1)).toUtf8()).array();
        const QString key = keyAlone.at(0).toString();
        bool scoreFits = false;
        bool streakFits = false;
        const Best best{ one.captured(2).toInt(&scoreFits), one.captured(3).toInt(&streakFits) };
        if (isKey(key) && scoreFits && streakFits)
            mergeInto(&found, key, best);
    }
    return found;
}

// The file as the game writes it, the songs in the order of their keys.
QByteArray Records::textOf(const QHash<QString, Best>& entries)
{
    QStringList keys = entries.keys();
    std::sort(keys.begin(), keys.end());
    QByteArray text = "{\n    \"records\": {";
    // About what a record takes, so the text grows once or twice at most.
    text.reserve(keys.size() * 110 + 64);
    for (int index = 0; index < keys.size(); ++index) {
        const Best& best = entries[keys.at(index)];
        text += index == 0 ? "\n        " : ",\n        ";
        appendJsonString(&text, keys.at(index));
        text += ": {\n            \"score\": ";
        text += QByteArray::number(best.score);
        text += ",\n            \"streak\": ";
        text += QByteArray::number(best.streak);
        text += "\n        }";
    }
    text += keys.isEmpty() ? "\n    },\n    \"version\": " : "\n    },\n    \"version\": ";
    text += QByteArray::number(FormatVersion) + "\n}\n";
    return text;
}

Records Records::fromFile(const QString& path)
{
    Records records;
    if (path.isEmpty())
        return records;
    records.path = path;
    records.fileState = Kept;
    const Reading reading = readFile(path);
    switch (reading.outcome) {
    case Reading::Read:
        records.entries = reading.entries;
        break;
    case Reading::Missing:
        break;
    case Reading::TooLarge:
        records.keepInMemory(reading.why);
        break;
    case Reading::Damaged:
        if (!records.recover(reading))
            records.giveUp(reading.why);
        break;
    case Reading::CannotRead:
        records.giveUp(reading.why);
        break;
    }
    return records;
}

// A damaged file beside a whole backup: the backup's records, and every
// record the damaged file still holds, are the records from now on. Under
// the lock, the damaged file is kept aside, byte for byte, and the records
// are written in its place.
bool Records::recover(const Reading& damaged)
{
    const QString backup = backupOf(path);
    const Reading fromBackup = readFile(backup);
    if (fromBackup.outcome != Reading::Read)
        return false;
    const QHash<QString, Best> salvaged = salvage(damaged.content);
    entries = fromBackup.entries;
    for (auto record = salvaged.constBegin(); record != salvaged.constEnd(); ++record)
        mergeInto(&entries, record.key(), record.value());

    QString why;
    RecordsLock lock(path);
    if (!lock.take(&why)) {
        keepInMemory(QStringLiteral("is damaged and cannot be locked (%1)").arg(why));
        return true;
    }
    // Another game may have mended it in the meantime.
    const Reading again = readFile(path);
    if (again.outcome == Reading::Read) {
        entries = again.entries;
        return true;
    }
    QString aside = path + DamagedSuffix;
    for (int number = 2; RegularFile::exists(aside); ++number)
        aside = path + DamagedSuffix + QLatin1Char('-') + QString::number(number);
    WholeFile::Failure failure;
    const bool kept = WholeFile::write(aside, again.content, &failure);
    const bool written = kept && WholeFile::write(path, textOf(entries), &failure);
    qWarning("Records file '%s' %s; its records come back from the backup '%s' (%d records), with %d records "
             "still read from the damaged file",
             qPrintable(printable(path)), qPrintable(damaged.why), qPrintable(printable(backup)),
             fromBackup.entries.size(), salvaged.size());
    if (!written) {
        keepInMemory(QStringLiteral("cannot be mended (%1)").arg(failure.why));
        return true;
    }
    qWarning("Records file '%s' is written anew; the damaged file is kept as '%s'", qPrintable(printable(path)),
             qPrintable(printable(aside)));
    return true;
}

void Records::giveUp(const QString& why)
{
    qWarning("Records file '%s' %s; no records are kept in this game, and the file stays as it is",
             qPrintable(printable(path)), qPrintable(why));
    entries.clear();
    fileState = Unreadable;
}

void Records::keepInMemory(const QString& why)
{
    qWarning("Records file '%s' %s; this game keeps its records until it ends, and writes none", qPrintable(printable(path)),
             qPrintable(why));
    fileState = InMemory;
}

std::optional<Records::Best> Records::best(const Song& song) const
{
    if (fileState != Kept && fileState != InMemory)
        return std::nullopt;
    const auto entry = entries.constFind(keyOf(song));
    if (entry == entries.constEnd())
        return std::nullopt;
    return *entry;
}

std::optional<Records::Best> Records::enter(const Song& song, int score, int streak)
{
    return enter(keyOf(song), score, streak);
}

std::optional<Records::Best> Records::enter(const QString& key, int score, int streak)
{
    const Best played{ std::max(score, 0), std::max(streak, 0) };
    if (fileState == InMemory) {
        mergeInto(&entries, key, played);
        return entries.value(key);
    }
    if (fileState != Kept)
        return std::nullopt;
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        qErrnoWarning("Failed to create folder '%s'", qPrintable(printable(folder)));
        return std::nullopt;
    }
    // Another game enters its results the same way: from the moment the
    // file is read again until it is written, no other game writes it.
    QString why;
    RecordsLock lock(path);
    if (!lock.take(&why)) {
        qWarning("Records file '%s' cannot be locked (%s); this result is not entered", qPrintable(printable(path)),
                 qPrintable(why));
        return std::nullopt;
    }
    const Reading reading = readFile(path);
    switch (reading.outcome) {
    case Reading::Read:
    case Reading::Missing:
        entries = reading.entries;
        break;
    case Reading::TooLarge:
        keepInMemory(reading.why);
        return enter(key, score, streak);
    case Reading::Damaged:
    case Reading::CannotRead:
        giveUp(reading.why);
        return std::nullopt;
    }

    const auto old = entries.constFind(key);
    if (old != entries.constEnd() && old->score >= played.score && old->streak >= played.streak)
        return *old;
    QHash<QString, Best> written = entries;
    mergeInto(&written, key, played);
    if (!write(written, reading.content))
        return std::nullopt;
    entries = written;
    return entries.value(key);
}

// Writes the records whole; where that fails, the file stays byte for
// byte as it was, and the records as the file holds them. Once the new
// file is whole, and before it takes the old one's place, the old one
// becomes the backup.
bool Records::write(const QHash<QString, Best>& written, const QByteArray& old)
{
    const QByteArray text = textOf(written);
    if (text.size() > LargestFile) {
        keepInMemory(QStringLiteral("would grow larger than %1").arg(RegularFile::sizeText(LargestFile)));
        entries = written;
        return true;
    }
    const QString backup = backupOf(path);
    const auto replaceBackup = [&]() {
        if (old.isEmpty() && !RegularFile::exists(path))
            return;
        // The old file's bytes as they are, by a second name where the
        // file system has such names, else written out again.
        const QString fresh = backup + NewBackupSuffix;
        ::unlink(QFile::encodeName(fresh).constData());
        if (::link(QFile::encodeName(path).constData(), QFile::encodeName(fresh).constData()) == 0
            && ::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(backup).constData()) == 0)
            return;
        ::unlink(QFile::encodeName(fresh).constData());
        WholeFile::Failure failure;
        if (!WholeFile::write(backup, old, &failure))
            qWarning("Records backup '%s' cannot be written (%s); it keeps the records it had",
                     qPrintable(printable(backup)), qPrintable(failure.why));
    };
    WholeFile::Failure failure;
    if (!WholeFile::write(path, text, &failure, replaceBackup)) {
        qWarning("Records file '%s' cannot be written (%s); this result is not entered, and the file stays as it was",
                 qPrintable(printable(path)), qPrintable(failure.why));
        return false;
    }
    return true;
}

Records& Records::ofThisRun()
{
    return current();
}

void Records::setForThisRun(const Records& records)
{
    current() = records;
}
