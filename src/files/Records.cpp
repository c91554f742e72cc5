#include "Records.h"

#include "Song.h"
#include "WholeFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const int FormatVersion = 1;
const int HashDigits = 16;
const QString RecordsName = QStringLiteral("records");
const QString VersionName = QStringLiteral("version");
const QString ScoreName = QStringLiteral("score");
const QString StreakName = QStringLiteral("streak");

bool isCount(const QJsonValue& value)
{
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    return number >= 0 && number <= std::numeric_limits<int>::max() && number == std::floor(number);
}

bool isKey(const QString& key)
{
    static const QRegularExpression pattern(QStringLiteral("^[^/]* [0-9a-f]{%1}$").arg(HashDigits));
    return pattern.match(key).hasMatch();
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

// The lock on the records file, a file of its own beside it. Another game
// holds it only while it reads and writes the small records file; a lock
// left by a game that ended without letting go is found stale and taken.
const QString LockSuffix = QStringLiteral(".lock");
const int LockWaitMs = 5000;

QString lockFailure(const QLockFile& lock)
{
    switch (lock.error()) {
    case QLockFile::LockFailedError:
        return QStringLiteral("another game holds it");
    case QLockFile::PermissionError:
        return QStringLiteral("permission denied");
    default:
        return QStringLiteral("unknown error");
    }
}

Records& current()
{
    static Records records;
    return records;
}

} // namespace

QString Records::keyOf(const Song& song)
{
    QByteArray played = QByteArray::number(song.bpm) + ' ' + QByteArray::number(song.difficulty) + '\n';
    for (int note : song.notes)
        played += QByteArray::number(note) + '\n';
    const QByteArray hash = QCryptographicHash::hash(played, QCryptographicHash::Sha256).toHex();
    return QFileInfo(song.fileName).fileName() + QLatin1Char(' ') + QString::fromLatin1(hash.left(HashDigits));
}

Records Records::fromFile(const QString& path)
{
    Records records;
    if (path.isEmpty())
        return records;
    records.path = path;
    records.fileState = Kept;
    QString why;
    if (!records.read(&why))
        records.giveUp(why);
    return records;
}

void Records::giveUp(const QString& why)
{
    qWarning("Records file '%s' %s; no records are kept in this game, and the file stays as it is",
             qPrintable(path), qPrintable(why));
    entries.clear();
    fileState = Unreadable;
}

// Replaces the records in memory with those of the file; none where there
// is no file (yet, or any more).
bool Records::read(QString* why)
{
    if (!QFileInfo::exists(path)) {
        entries.clear();
        return true;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("cannot be read (%1)").arg(file.errorString());
        return false;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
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
    QHash<QString, Best> found;
    for (auto song = songs.constBegin(); song != songs.constEnd(); ++song) {
        Best best;
        if (!isKey(song.key()) || !readBest(song.value(), &best)) {
            *why = QStringLiteral("is damaged (the record \"%1\")").arg(song.key());
            return false;
        }
        found.insert(song.key(), best);
    }
    entries = found;
    return true;
}

std::optional<Records::Best> Records::best(const Song& song) const
{
    const auto entry = entries.constFind(keyOf(song));
    if (fileState != Kept || entry == entries.constEnd())
        return std::nullopt;
    return *entry;
}

std::optional<Records::Best> Records::enter(const Song& song, int score, int streak)
{
    if (fileState != Kept)
        return std::nullopt;
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        qErrnoWarning("Failed to create folder '%s'", qPrintable(folder));
        return std::nullopt;
    }
    // Another game enters its results the same way: from the moment the
    // file is read again until it is written, no other game writes it.
    QLockFile lock(path + LockSuffix);
    if (!lock.tryLock(LockWaitMs)) {
        qWarning("Records file '%s' cannot be locked (%s); this result is not entered", qPrintable(path),
                 qPrintable(lockFailure(lock)));
        return std::nullopt;
    }
    QString why;
    if (!read(&why)) {
        giveUp(why);
        return std::nullopt;
    }

    const QString key = keyOf(song);
    const auto old = entries.constFind(key);
    Best best{ std::max(score, 0), std::max(streak, 0) };
    if (old != entries.constEnd()) {
        if (old->score >= best.score && old->streak >= best.streak)
            return *old;
        best = Best{ std::max(old->score, best.score), std::max(old->streak, best.streak) };
    }
    entries.insert(key, best);
    write();
    return best;
}

bool Records::write() const
{
    QJsonObject songs;
    for (auto entry = entries.constBegin(); entry != entries.constEnd(); ++entry)
        songs.insert(entry.key(), QJsonObject{ { ScoreName, entry->score }, { StreakName, entry->streak } });
    const QJsonObject top{ { VersionName, FormatVersion }, { RecordsName, songs } };

    return WholeFile::write(path, QJsonDocument(top).toJson(QJsonDocument::Indented));
}

Records& Records::ofThisRun()
{
    return current();
}

void Records::setForThisRun(const Records& records)
{
    current() = records;
}
