#include "RecordsEntry.h"

#include "Song.h"

#include <QCoreApplication>
#include <QDebug>
#include <QThreadPool>
#include <condition_variable>
#include <mutex>

namespace {

// A play's entry that ends within this much of a frame of 20 ms leaves the
// rest of the frame to drawing.
const int WholeAtOnceMs = 10;

QThreadPool& entering()
{
    static QThreadPool pool;
    // One entry after another, in the order the plays ended.
    pool.setMaxThreadCount(1);
    return pool;
}

} // namespace

struct RecordsEntry::Work
{
    // Set on the window's thread before the entry starts.
    QString key;
    int score = 0;
    int streak = 0;
    Records::Best before;
    int sequence = 0;
    // This run's records, as the entry works on them, and its result.
    Records records;
    std::optional<Records::Best> result;

    std::mutex mutex;
    std::condition_variable ended;
    bool finished = false;

    // Set on the window's thread once the entry is told.
    bool told = false;
    Outcome outcome;

    void run()
    {
        result = records.enter(key, score, streak);
        {
            std::lock_guard<std::mutex> hold(mutex);
            finished = true;
        }
        ended.notify_all();
    }

    bool waitFor(int ms)
    {
        std::unique_lock<std::mutex> hold(mutex);
        return ended.wait_for(hold, std::chrono::milliseconds(ms), [this] { return finished; });
    }

    // On the window's thread: the run's records as the entry left them,
    // what the play set, and its console line.
    void tell()
    {
        if (told)
            return;
        told = true;
        static int lastTold = 0;
        if (sequence > lastTold) {
            Records::setForThisRun(records);
            lastTold = sequence;
        }
        outcome.state = records.state();
        QString line = QStringLiteral("Score %1, longest streak %2").arg(score).arg(streak);
        if (result) {
            line += QStringLiteral("; best so far: score %1, longest streak %2").arg(result->score).arg(result->streak);
            outcome.best = result;
            outcome.newBestScore = score > before.score && result->score == score;
            outcome.newBestStreak = streak > before.streak && result->streak == streak;
            if (outcome.state == Records::InMemory)
                line += QStringLiteral(", kept in this game only");
        } else if (outcome.state == Records::Unreadable) {
            line += QStringLiteral("; no records are kept in this game");
        } else {
            line += QStringLiteral("; not entered in the records");
        }
        qDebug().noquote() << line;
    }
};

std::shared_ptr<RecordsEntry> RecordsEntry::start(const Song& song, int score, int streak)
{
    const Records& records = Records::ofThisRun();
    if (records.state() == Records::NotKept)
        return nullptr;
    static int started = 0;
    std::shared_ptr<RecordsEntry> entry(new RecordsEntry);
    std::shared_ptr<Work> work = std::make_shared<Work>();
    entry->work = work;
    work->key = song.recordKey();
    work->score = score;
    work->streak = streak;
    work->before = records.best(song).value_or(Records::Best{});
    work->sequence = ++started;
    work->records = records;
    // Only a file to read and write takes time.
    if (records.state() != Records::Kept) {
        work->run();
        work->tell();
        return entry;
    }
    entering().start([work]() {
        work->run();
        if (QCoreApplication* application = QCoreApplication::instance())
            QMetaObject::invokeMethod(application, [work]() { work->tell(); }, Qt::QueuedConnection);
    });
    if (work->waitFor(WholeAtOnceMs))
        work->tell();
    return entry;
}

void RecordsEntry::finishAll()
{
    entering().waitForDone();
    // The lines of the entries that ended meanwhile.
    QCoreApplication::sendPostedEvents();
}

bool RecordsEntry::isDone() const
{
    return work->told;
}

RecordsEntry::Outcome RecordsEntry::outcome() const
{
    return work->outcome;
}
