/*
 * Draws a histogram of how far a play's hits lay from their beats, with a key that counts them by
 * closeness. The class keeps no state: places are worked out from the picture's size at each call,
 * histogram() from panel(), and the bars, bands, marks and texts from histogram(). Times pass
 * through across(), which turns milliseconds into a share of the scale from 0 to 1; binOf() and
 * xOf() both build on it, so bars and marks share one scale. paint() draws from back to front
 * under the pen it sets.
 */
#include "TimingChart.h"

#include "FieldScene.h"
#include "Honkarama.h"
#include "OverlayMetrics.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace {

// The chart takes the room right of the first lines of figures, whose
// values end well before it, and keeps clear of the window's edge.
const int PanelWidth = 324;
// Fixed, not summed from the parts: a larger HistogramHeight, FirstLineGap or LinePitch moves the
// lines down without growing the panel.
const int PanelHeight = 272;
const int PanelTop = 100;
const int PanelMargin = 20;
const int PanelPadding = 14;
const int PanelCornerRadius = 12;
// A light veil, so that the red texts read on it as on the rest of the
// screen.
const QColor PanelColour(255, 255, 255, 120);
const int HistogramHeight = 130;
// Between bars, so that each stands apart.
const double BarGap = 2.0;
const int MarkOverhang = 5;
const double MeanMarkWidth = 3.0;
const double MeanArrowHalfWidth = 6.0;
const QColor BeatMarkColour(0, 0, 0, 140);
const QColor MeanMarkColour(20, 70, 210);
const QColor BarFill(110, 40, 25);
const QColor CloseColour(60, 200, 60);
const QColor NearColour(240, 200, 40);
const QColor FarColour(220, 70, 50);
const int ShadingAlpha = 90;
const int TextPointSize = 17;
const int AxisPointSize = 14;
// AxisGap and FirstLineGap are both measured from the histogram's bottom, so the labels stand 32
// above the first line.
const int AxisGap = 22;
const int FirstLineGap = 54;
const int LinePitch = 28;
const int KeySize = 14;
const int KeyGap = 8;

QFontMetrics metricsOf(int pointSize)
{
    return overlayMetrics(FieldScene::textFont(pointSize));
}

} // namespace

QRect TimingChart::panel(QSize size)
{
    // Held to the right edge: in a picture 800 wide the panel begins at 800 - 20 - 324 = 456.
    return QRect(size.width() - PanelMargin - PanelWidth, PanelTop, PanelWidth, PanelHeight);
}

QRect TimingChart::histogram(QSize size)
{
    const QRect around = panel(size);
    return QRect(around.left() + PanelPadding, around.top() + PanelPadding, around.width() - 2 * PanelPadding,
                 HistogramHeight);
}

int TimingChart::binOf(double distanceMs, double halfBeatMs)
{
    // A share of exactly 1 would give bin 25, one past the last, hence the limit. With a half beat
    // of 250 ms, a hit on its beat has share 0.5, so 12.5 cuts to bin 12, the middle one.
    return std::min(Bins - 1, int(across(distanceMs, halfBeatMs) * Bins));
}

double TimingChart::across(double distanceMs, double halfBeatMs)
{
    // For a half beat of 250 ms, a hit 125 ms early gives 125 / 500 = 0.25. With 0 / 0 the share
    // is NaN, which fails the test below and becomes 0, so binOf() never converts a NaN to int.
    const double share = (distanceMs + halfBeatMs) / (2 * halfBeatMs);
    // A song without a tempo has no scale: everything lies at its start.
    return share >= 0 ? std::min(share, 1.0) : 0.0;
}

double TimingChart::xOf(QSize size, double distanceMs, double halfBeatMs)
{
    const QRect area = histogram(size);
    return area.left() + across(distanceMs, halfBeatMs) * area.width();
}

QRectF TimingChart::bar(QSize size, int bin, int count, int fullest)
{
    const QRect area = histogram(size);
    // Kept as a double: 296 / 25 is 11.84, and whole pixels would leave the last bins short of the
    // right edge.
    const double binWidth = double(area.width()) / Bins;
    // A bin of 2 hits where the fullest holds 8 stands 130 * 2 / 8 = 32.5 high. Without hits
    // fullest is 0, and the height stays 0 instead of dividing by it.
    const double height = fullest > 0 ? double(area.height()) * count / fullest : 0.0;
    return QRectF(area.left() + bin * binWidth + BarGap / 2, area.top() + area.height() - height, binWidth - BarGap,
                  height);
}

QString TimingChart::closenessLine(PlayTally::Closeness closeness, int hits)
{
    switch (closeness) {
    case PlayTally::Close:
        return QStringLiteral("Within %1 ms: %2").arg(PlayTally::CloseMs).arg(hits);
    case PlayTally::Near:
        return QStringLiteral("%1 to %2 ms: %3").arg(PlayTally::CloseMs).arg(PlayTally::NearMs).arg(hits);
    case PlayTally::Far:
        break;
    }
    return QStringLiteral("Over %1 ms: %2").arg(PlayTally::NearMs).arg(hits);
}

QPoint TimingChart::closenessLineAt(QSize size, PlayTally::Closeness closeness)
{
    const QRect area = histogram(size);
    // The enum's number picks the line, so renumbering Closeness would reorder the lines.
    return QPoint(area.left() + KeySize + KeyGap, area.bottom() + FirstLineGap + int(closeness) * LinePitch);
}

QColor TimingChart::closenessColour(PlayTally::Closeness closeness)
{
    switch (closeness) {
    case PlayTally::Close:
        return CloseColour;
    case PlayTally::Near:
        return NearColour;
    case PlayTally::Far:
        break;
    }
    return FarColour;
}

QColor TimingChart::barColour()
{
    return BarFill;
}

QColor TimingChart::meanColour()
{
    return MeanMarkColour;
}

int TimingChart::textPointSize()
{
    return TextPointSize;
}

void TimingChart::paint(Honkarama* host, QPainter& painter, QSize size, const PlayTally& tally)
{
    painter.save();
    // Without this the panel and the arrow of the mean would get an outline.
    painter.setPen(Qt::NoPen);
    painter.setBrush(PanelColour);
    painter.drawRoundedRect(panel(size), PanelCornerRadius, PanelCornerRadius);
    paintShading(painter, size, tally.halfBeatMs());
    paintBars(painter, size, tally);
    paintMarks(painter, size, tally);
    painter.restore();
    // The texts come after restore(), with the caller's pen and brush back in the painter.
    paintAxisLabels(host, painter, size, tally.halfBeatMs());
    paintClosenessLines(host, painter, size, tally);
}

// Near behind close: the close band is drawn over the middle of the near
// one.
void TimingChart::paintShading(QPainter& painter, QSize size, double halfBeatMs)
{
    const QRect area = histogram(size);
    for (const PlayTally::Closeness closeness : { PlayTally::Near, PlayTally::Close }) {
        // The band reaches equally far to both sides of the beat. xOf() stops at the histogram's
        // ends, so in a song whose half beat is shorter than the reach the band fills the width
        // and goes no further.
        const double reach = closeness == PlayTally::Close ? PlayTally::CloseMs : PlayTally::NearMs;
        const double left = xOf(size, -reach, halfBeatMs);
        const double right = xOf(size, reach, halfBeatMs);
        QColor shade = closenessColour(closeness);
        shade.setAlpha(ShadingAlpha);
        painter.fillRect(QRectF(left, area.top(), right - left, area.height()), shade);
    }
}

void TimingChart::paintBars(QPainter& painter, QSize size, const PlayTally& tally)
{
    // Zeroed first, since bins are only counted up. The array is never empty, so max_element has
    // an element to point at even in a play without hits.
    int counts[Bins] = {};
    for (const double distance : tally.distancesMs())
        ++counts[binOf(distance, tally.halfBeatMs())];
    const int fullest = *std::max_element(counts, counts + Bins);
    for (int bin = 0; bin < Bins; ++bin) {
        if (counts[bin] > 0)
            painter.fillRect(bar(size, bin, counts[bin], fullest), BarFill);
    }
}

// The beat as a thin line in the middle; the mean of the hits as a blue
// line with an arrow over it.
void TimingChart::paintMarks(QPainter& painter, QSize size, const PlayTally& tally)
{
    const QRect area = histogram(size);
    // The marks stick out 5 beyond the histogram at both ends, which keeps them visible over a
    // full bar.
    const double top = area.top() - MarkOverhang;
    const double bottom = area.top() + area.height() + MarkOverhang;
    const double beatX = xOf(size, 0, tally.halfBeatMs());
    painter.fillRect(QRectF(beatX - 0.5, top, 1.0, bottom - top), BeatMarkColour);
    // Without hits there is no mean to show; the beat's line is already drawn.
    if (tally.hits() == 0)
        return;
    const double meanX = xOf(size, tally.meanMs(), tally.halfBeatMs());
    painter.fillRect(QRectF(meanX - MeanMarkWidth / 2, top, MeanMarkWidth, bottom - top), MeanMarkColour);
    QPainterPath arrow;
    // The arrow's tip touches the top of the mean's line. Its flat side lies 6 higher, at 103,
    // still inside the panel that starts at 100.
    arrow.moveTo(meanX - MeanArrowHalfWidth, top - MeanArrowHalfWidth);
    arrow.lineTo(meanX + MeanArrowHalfWidth, top - MeanArrowHalfWidth);
    arrow.lineTo(meanX, top);
    arrow.closeSubpath();
    painter.setBrush(MeanMarkColour);
    painter.drawPath(arrow);
}

void TimingChart::paintAxisLabels(Honkarama* host, QPainter& painter, QSize size, double halfBeatMs)
{
    const QRect area = histogram(size);
    painter.setFont(FieldScene::textFont(AxisPointSize));
    const QFontMetrics metrics = metricsOf(AxisPointSize);
    const long reach = std::lround(halfBeatMs);
    const QString early = QStringLiteral("%1 ms early").arg(reach);
    const QString late = QStringLiteral("%1 ms late").arg(reach);
    const int baseline = area.bottom() + AxisGap;
    host->drawText(painter, QPoint(area.left(), baseline), early);
    // QRect::right() is the last pixel inside, so 1 is added to reach the true edge; the label's
    // width is then taken off to make it end there. The width must come from the font set above.
    host->drawText(painter, QPoint(area.right() + 1 - metrics.horizontalAdvance(late), baseline), late);
}

void TimingChart::paintClosenessLines(Honkarama* host, QPainter& painter, QSize size, const PlayTally& tally)
{
    painter.setFont(FieldScene::textFont(TextPointSize));
    for (const PlayTally::Closeness closeness : { PlayTally::Close, PlayTally::Near, PlayTally::Far }) {
        const QPoint at = closenessLineAt(size, closeness);
        // Steps back by the key and its gap, so the square begins at the histogram's left edge
        // with its foot on the text's base line.
        painter.fillRect(QRect(at.x() - KeySize - KeyGap, at.y() - KeySize, KeySize, KeySize),
                         closenessColour(closeness));
        host->drawText(painter, at, closenessLine(closeness, tally.hitsThatCame(closeness)));
    }
}
