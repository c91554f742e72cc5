#ifndef TIMINGCHART_H
#define TIMINGCHART_H

#include "PlayTally.h"

#include <QColor>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>

class Honkarama;
class QPainter;

// The results' picture of a play's timing, beside the lines of figures: a
// histogram of every hit's distance from its beat, early to the left and
// late to the right, over half a beat each way, with the beat and the mean
// marked; under it, how many hits came within 20 ms, from 20 to 50 ms and
// further, those distances shaded behind the bars in the same colours.
class TimingChart
{
public:
    static constexpr int Bins = 25;

    // Where the chart stands in the results' picture of `size`.
    static QRect panel(QSize size);
    // The histogram's bars stand on the bottom of this, the tallest
    // reaching its top.
    static QRect histogram(QSize size);
    // The bin of a hit `distanceMs` from its beat, for a song whose half
    // beat is `halfBeatMs`: a hit further than half a beat lands in the
    // bin at that end.
    static int binOf(double distanceMs, double halfBeatMs);
    // Bin `bin`'s bar, holding `count` hits where the fullest bin holds
    // `fullest`.
    static QRectF bar(QSize size, int bin, int count, int fullest);
    // Where a hit `distanceMs` from its beat lies across the histogram.
    static double xOf(QSize size, double distanceMs, double halfBeatMs);
    // How far across a scale from half a beat early (0) to half a beat
    // late (1) a hit lies; one further lies at that end.
    static double across(double distanceMs, double halfBeatMs);
    // The line that counts the hits of `closeness`, and where its base
    // line begins.
    static QString closenessLine(PlayTally::Closeness closeness, int hits);
    static QPoint closenessLineAt(QSize size, PlayTally::Closeness closeness);
    static QColor closenessColour(PlayTally::Closeness closeness);
    static QColor barColour();
    static QColor meanColour();
    static int textPointSize();

    static void paint(Honkarama* host, QPainter& painter, QSize size, const PlayTally& tally);

private:
    static void paintShading(QPainter& painter, QSize size, double halfBeatMs);
    static void paintBars(QPainter& painter, QSize size, const PlayTally& tally);
    static void paintMarks(QPainter& painter, QSize size, const PlayTally& tally);
    static void paintAxisLabels(Honkarama* host, QPainter& painter, QSize size, double halfBeatMs);
    static void paintClosenessLines(Honkarama* host, QPainter& painter, QSize size, const PlayTally& tally);
};

#endif
