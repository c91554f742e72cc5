/*
 * Keeps the timing of the last few plays and turns it into one mean and, where that strays too
 * far, a hint to calibrate. fromFile passes each stored play through add, the same way a new play
 * comes in, so one place drops plays without hits and the oldest beyond the limit. The list of
 * plays is the only state; the mean is worked out from it anew on each call, for whatever offset
 * the caller names.
 */
#include "TimingHistory.h"

#include "ConsoleText.h"
#include "RegularFile.h"
#include "WholeFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace {

// Five plays take a few hundred bytes.
const qint64 LargestFile = 64 * 1024;
const char* const PlaysKey = "plays";
const char* const MeanKey = "meanMs";
const char* const HitsKey = "hits";
const char* const OffsetKey = "inputOffsetMs";

} // namespace

TimingHistory TimingHistory::fromFile(const QString& path)
{
    TimingHistory history;
    if (!RegularFile::exists(path))
        return history;
    QByteArray content;
    QString why;
    if (RegularFile::read(path, LargestFile, &content, &why) != RegularFile::Read) {
        qWarning("Timing file '%s' cannot be read (%s); the timing of the last plays starts anew",
                 qPrintable(printable(path)), qPrintable(why));
        return history;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(content, &error);
    if (!document.isObject() || !document.object().value(QLatin1String(PlaysKey)).isArray()) {
        qWarning("Timing file '%s' holds no plays; the timing of the last plays starts anew",
                 qPrintable(printable(path)));
        return history;
    }
    // An entry that is no object, or whose hits are no whole number, reads as 0 hits and is
    // skipped alone, while the others still count.
    for (const QJsonValue& value : document.object().value(QLatin1String(PlaysKey)).toArray()) {
        const QJsonObject play = value.toObject();
        const double mean = play.value(QLatin1String(MeanKey)).toDouble();
        const int hits = play.value(QLatin1String(HitsKey)).toInt();
        if (std::isfinite(mean) && hits > 0)
            history.add({ mean, hits, play.value(QLatin1String(OffsetKey)).toInt() });
    }
    return history;
}

bool TimingHistory::write(const QString& path) const
{
    QJsonArray plays;
    for (const Play& play : kept) {
        plays.append(QJsonObject{ { QLatin1String(MeanKey), play.meanMs },
                                  { QLatin1String(HitsKey), play.hits },
                                  { QLatin1String(OffsetKey), play.offsetMs } });
    }
    const QJsonObject document{ { QLatin1String(PlaysKey), plays } };
    return WholeFile::write(path, QJsonDocument(document).toJson());
}

void TimingHistory::add(const Play& play)
{
    if (play.hits <= 0)
        return;
    kept.append(play);
    while (kept.size() > PlaysKept)
        kept.removeFirst();
}

// A play judged with an offset O read its presses O earlier than they
// came: today's offset reads them (O - today) later than it did.
std::optional<double> TimingHistory::meanJudgedWith(int offsetMs) const
{
    // add caps the list at PlaysKept, so from the fifth play on this test no longer holds anything
    // back.
    if (kept.size() < PlaysKept)
        return std::nullopt;
    double sum = 0.0;
    int hits = 0;
    for (const Play& play : kept) {
        // Weighting by hits gives the mean over hits, not over plays. A play with mean 5 judged
        // with offset 20 counts as 25 for offset 0 and as 15 for offset 10.
        sum += (play.meanMs + play.offsetMs - offsetMs) * play.hits;
        hits += play.hits;
    }
    return sum / hits;
}

QString TimingHistory::calibrateHint(std::optional<double> meanMs)
{
    // Exactly 15 ms gives no hint yet, on either side of the beat. A mean of -15.2 does, and reads
    // as "15 ms early".
    if (!meanMs || std::abs(*meanMs) <= CalibrateBeyondMs)
        return QString();
    const long ms = std::lround(std::abs(*meanMs));
    return QStringLiteral("Your presses run %1 ms %2: calibrate in Options").arg(ms).arg(*meanMs > 0 ? "late" : "early");
}
