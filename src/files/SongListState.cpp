/*
 * Loads the song list's order and play times from a small JSON file and queues a rewrite after
 * each change. Loading takes the content whole or falls back to the defaults, and notes whether
 * the path may be written at all. A change updates the state in memory first, then hands a copy to
 * a pool of one thread, which builds the JSON and writes it while the caller goes on. The run
 * shares one state, and finishWriting() has to come after the last change to cover it.
 */
#include "SongListState.h"

#include "ConsoleText.h"
#include "RegularFile.h"
#include "WholeFile.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QThreadPool>
#include <cmath>

namespace {

const int FormatVersion = 1;
const QString VersionName = QStringLiteral("version");
const QString OrderName = QStringLiteral("order");
const QString LastPlayedName = QStringLiteral("lastPlayedMs");
// Indexed by SongListState::Order, so the entries must stand in the enum's order: ByName is 1 and
// is stored as "name".
const char* const OrderNames[] = { "difficulty", "name", "best score", "recently played" };
// A JSON number holds every whole number up to this exactly.
const double LargestWholeNumber = 9007199254740992.0;

QThreadPool& writing()
{
    static QThreadPool pool;
    // One write after another, in the order the changes came.
    pool.setMaxThreadCount(1);
    return pool;
}

// Refuses negative, fractional and larger numbers, so the cast to qint64 in read() is exact: 1500
// passes, 1500.5 and -1 do not.
bool isTime(const QJsonValue& value)
{
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    return number >= 0 && number <= LargestWholeNumber && number == std::floor(number);
}

// Exactly the three values, each as it should be.
bool read(const QJsonObject& top, SongListState::Order* order, QHash<QString, qint64>* lastPlayed)
{
    // With three entries in all and each of the three looked up, an extra or a missing key is
    // refused, as is any other version.
    if (top.size() != 3 || top.value(VersionName) != QJsonValue(FormatVersion) || !top.value(LastPlayedName).isObject())
        return false;
    bool known = false;
    for (int named = 0; named < SongListState::OrderCount; ++named) {
        if (top.value(OrderName) == QJsonValue(QLatin1String(OrderNames[named]))) {
            *order = SongListState::Order(named);
            known = true;
        }
    }
    if (!known)
        return false;
    const QJsonObject times = top.value(LastPlayedName).toObject();
    lastPlayed->reserve(times.size());
    for (auto time = times.constBegin(); time != times.constEnd(); ++time) {
        if (!isTime(time.value()))
            return false;
        lastPlayed->insert(time.key(), qint64(time.value().toDouble()));
    }
    return true;
}

// Starts as a default state, whose empty path keeps write() from doing anything until
// setForThisRun() assigns a loaded one.
SongListState& current()
{
    static SongListState state;
    return state;
}

} // namespace

SongListState SongListState::fromFile(const QString& filePath)
{
    SongListState state;
    state.path = filePath;
    const QString elseThere = RegularFile::whatElseIsAt(filePath);
    state.writable = elseThere.isEmpty();
    // The state returned here has its path already, so the next change creates the file where
    // writing is allowed.
    if (!RegularFile::exists(filePath))
        return state;
    QByteArray content;
    QString why;
    const bool isFile = RegularFile::read(filePath, LargestFile, &content, &why) == RegularFile::Read;
    const QJsonDocument document = isFile ? QJsonDocument::fromJson(content) : QJsonDocument();
    if (!document.isObject() || !read(document.object(), &state.shownOrder, &state.lastPlayed)) {
        // What stood in the way, where it was more than what the file holds.
        const QString reason = isFile ? QString() : QStringLiteral(" (%1)").arg(why);
        const QString after = state.writable ? QStringLiteral("it is written anew at the next change")
                                             : QStringLiteral("nothing is written in its place");
        qWarning("Song list file '%s' cannot be read%s; the songs are listed by difficulty, none played yet, and %s",
                 qPrintable(printable(filePath)), qPrintable(reason), qPrintable(after));
        // read() may have set the order and some of the times before it met a bad one; both go
        // back, so that no half of a file is used.
        state.shownOrder = ByDifficulty;
        state.lastPlayed.clear();
        return state;
    }
    // The file does not say which song was last, so the largest time decides. The test for an
    // empty name lets a first time of 0 count too.
    for (auto time = state.lastPlayed.constBegin(); time != state.lastPlayed.constEnd(); ++time) {
        if (state.newest.isEmpty() || time.value() > state.newestMs) {
            state.newest = time.key();
            state.newestMs = time.value();
        }
    }
    return state;
}

void SongListState::setOrder(Order order)
{
    shownOrder = order;
    write();
}

std::optional<qint64> SongListState::lastPlayedMs(const QString& fileName) const
{
    const auto time = lastPlayed.constFind(fileName);
    if (time == lastPlayed.constEnd())
        return std::nullopt;
    return *time;
}

void SongListState::played(const QString& fileName, qint64 msSinceEpoch)
{
    // An empty name stands for no song played in lastPlayedFile(), so it is never recorded.
    if (fileName.isEmpty())
        return;
    lastPlayed.insert(fileName, msSinceEpoch);
    newest = fileName;
    newestMs = msSinceEpoch;
    write();
}

QByteArray SongListState::text() const
{
    QJsonObject times;
    for (auto time = lastPlayed.constBegin(); time != lastPlayed.constEnd(); ++time)
        times.insert(time.key(), double(time.value()));
    const QJsonObject top{ { LastPlayedName, times },
                           { OrderName, QLatin1String(OrderNames[shownOrder]) },
                           { VersionName, FormatVersion } };
    return QJsonDocument(top).toJson(QJsonDocument::Indented);
}

void SongListState::write() const
{
    if (path.isEmpty() || !writable)
        return;
    // What the file is to hold, as it stands now: the copy shares the
    // times until the next change.
    const SongListState written = *this;
    // The JSON is built on the pool's thread from the copy, so a change made meanwhile cannot
    // alter what this write holds.
    writing().start([written]() { WholeFile::write(written.path, written.text()); });
}

SongListState& SongListState::ofThisRun()
{
    return current();
}

// Assigns into the one shared object, so references taken from ofThisRun() earlier stay valid and
// see the new state.
void SongListState::setForThisRun(const SongListState& state)
{
    current() = state;
}

void SongListState::finishWriting()
{
    writing().waitForDone();
}
