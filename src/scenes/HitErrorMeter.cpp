#include "HitErrorMeter.h"

#include "PlayTally.h"
#include "TimingChart.h"

#include <QPainter>
#include <algorithm>

namespace {

// Below the horns' mouths, clear of the status texts and the flashes.
const double BarWidth = 320.0;
const double BarHeight = 14.0;
const double BarBottomMargin = 34.0;
const double BarCornerRadius = 7.0;
const QColor BarColour(0, 0, 0, 170);
const double TickWidth = 4.0;
const double TickHeight = 26.0;
const double CentreWidth = 2.0;
const QColor CentreColour(255, 255, 255, 220);
const int NewestAlpha = 255;
const int OldestAlpha = 50;

} // namespace

QRectF HitErrorMeter::bar(QSize size)
{
    return QRectF((size.width() - BarWidth) / 2, size.height() - BarBottomMargin - BarHeight, BarWidth, BarHeight);
}

double HitErrorMeter::xOf(QSize size, double distanceMs, double halfBeatMs)
{
    const QRectF along = bar(size);
    return along.left() + TimingChart::across(distanceMs, halfBeatMs) * along.width();
}

void HitErrorMeter::paint(QPainter& painter, QSize size, const PlayTally& tally)
{
    const QRectF along = bar(size);
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(BarColour);
    painter.drawRoundedRect(along, BarCornerRadius, BarCornerRadius);
    const double middle = along.center().y();
    painter.fillRect(QRectF(along.center().x() - CentreWidth / 2, middle - TickHeight / 2, CentreWidth, TickHeight),
                     CentreColour);
    const QVector<double>& distances = tally.distancesMs();
    const int first = std::max(0, int(distances.size()) - ShownHits);
    for (int hit = first; hit < distances.size(); ++hit) {
        const double distance = distances.at(hit);
        // Oldest first, so the newest lie on top.
        const int age = int(distances.size()) - 1 - hit;
        QColor colour = TimingChart::closenessColour(PlayTally::closenessOf(distance));
        colour.setAlpha(NewestAlpha - (NewestAlpha - OldestAlpha) * age / ShownHits);
        const double x = xOf(size, distance, tally.halfBeatMs());
        painter.fillRect(QRectF(x - TickWidth / 2, middle - TickHeight / 2, TickWidth, TickHeight), colour);
    }
    painter.restore();
}
