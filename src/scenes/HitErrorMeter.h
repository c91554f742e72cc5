#ifndef HITERRORMETER_H
#define HITERRORMETER_H

#include <QPointF>
#include <QRectF>
#include <QSize>

class PlayTally;
class QPainter;

// A short bar under the strike line, for the player who asks for it: each
// hit leaves a tick at its distance from its beat, early to the left, late
// to the right, half a beat at either end; the newest hits stand out, the
// older ones fade.
class HitErrorMeter
{
public:
    // The hits shown, the newest of the play.
    static constexpr int ShownHits = 24;

    static QRectF bar(QSize size);
    // Where a tick stands along the bar.
    static double xOf(QSize size, double distanceMs, double halfBeatMs);
    static void paint(QPainter& painter, QSize size, const PlayTally& tally);
};

#endif
