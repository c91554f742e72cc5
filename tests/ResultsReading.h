#ifndef RESULTSREADING_H
#define RESULTSREADING_H

// The figures of a results screen, read back from its picture in a window
// of 1024 x 640: the lines under the title, each value where the screen
// writes it, with the song's records below.

#include "ResultsScreen.h"
#include "ScreenText.h"
#include "Screens.h"

#include <QPair>
#include <QString>
#include <QStringList>

namespace ResultsReading {

const QStringList LineLabels{ "Difficulty", "Score", "Longest streak", "Notes struck", "Failed beats", "Timing",
                              "Best score", "Best streak" };
enum Line { Difficulty, Score, Streak, NotesStruck, FailedBeats, Timing, BestScore, BestStreak, LineCount };

inline const ScreenText& lineText()
{
    static const ScreenText text(QFont("Sans", 30, 75, false));
    return text;
}

inline QPoint valueOrigin(Line line)
{
    return QPoint(ResultsScreen::valueLeft(Screens::WindowSize),
                  ResultsScreen::baseline(line, LineCount, Screens::WindowSize));
}

inline qint64 readNumber(const QImage& shot, Line line)
{
    return lineText().readNumber(shot, valueOrigin(line));
}

// "12 of 30", or empty where no such line shows.
inline QString readNotesStruck(const QImage& shot, int noteCount)
{
    for (int struck = 0; struck <= noteCount; ++struck) {
        const QString candidate = QString("%1 of %2").arg(struck).arg(noteCount);
        if (lineText().shows(shot, candidate, valueOrigin(NotesStruck)))
            return candidate;
    }
    return QString();
}

struct TimingRead
{
    bool read = false;
    qint64 meanMs = 0; // signed, positive late
    qint64 spreadMs = 0;
};

// "60 ms late, ±12 ms", "8 ms early, ±3 ms" or "on the beat, ±5 ms",
// written in the results' lines' style at `origin`, by default where the
// results write their timing.
inline TimingRead readTiming(const QImage& shot, QPoint origin = valueOrigin(ResultsReading::Timing))
{
    const ScreenText& text = lineText();
    const qint64 magnitude = text.readNumber(shot, origin);
    const QList<QPair<QString, int>> phrasings{ { QString("%1 ms late, \u00b1").arg(magnitude), 1 },
                                                { QString("%1 ms early, \u00b1").arg(magnitude), -1 },
                                                { QStringLiteral("on the beat, \u00b1"), 0 } };
    for (const auto& phrasing : phrasings) {
        if (phrasing.second != 0 && magnitude < 0)
            continue;
        const qint64 spread = text.readNumber(shot, origin, phrasing.first);
        if (spread >= 0 && text.shows(shot, phrasing.first + QString("%1 ms").arg(spread), origin))
            return TimingRead{ true, phrasing.second * magnitude, spread };
    }
    return TimingRead{};
}

} // namespace ResultsReading

#endif
