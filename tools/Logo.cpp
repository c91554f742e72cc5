/*
 * Draws the game's title over a striped horn with sound arcs, on a transparent picture of fixed
 * size. The word, horn and arcs are first built as paths in logo pixels, and then both the shadows
 * and the visible shapes are painted from those same paths. Painting runs from back to front, so
 * the order of calls decides what covers what. The helpers share one painter, and those that
 * change its opacity, clip or transform set it back before they return.
 */
#include "ImageTools.h"
#include "Pictures.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <cmath>

namespace {

constexpr int kWidth = 512;
constexpr int kHeight = 213;
const QString kTitle = QStringLiteral("Honkarama");

// Where the word sits: centred, its letters bouncing a little.
constexpr double kWordWidth = 452;
constexpr double kWordTop = 12;
constexpr double kLetterStretch = 1.3;    // tall, squeezed letters look livelier
constexpr double kLetterBounce = 6;       // pixels up and down
constexpr double kLetterTilt = 5;         // degrees either way
constexpr double kFontPixelSize = 100;    // before fitting to kWordWidth

// The horn under the word.
constexpr double kHornLeft = 118;
// Left and right give a horn 262 long, measured along its own axis before the tilt.
constexpr double kHornRight = 380;
constexpr double kHornAxis = 176;
constexpr double kHornTilt = -4;          // degrees: the bell lifts a little
constexpr double kTubeRadius = 5;
constexpr double kBellRadius = 22;

// A stroke straddles the path's edge, so only about half of this width shows outside the fill.
constexpr double kOutlineWidth = 11;
const QColor kOutline(28, 40, 8);
const QPointF kShadowOffset(5, 7);
constexpr int kShadowBlur = 3;
constexpr double kShadowOpacity = 0.55;

QPainterPath letterPath(QChar letter, const QFont &font, double x, int index)
{
    QPainterPath glyph;
    glyph.addText(0, 0, font, QString(letter));
    const QRectF box = glyph.boundingRect();
    // Qt applies the last transform first: the letter is centred on x = 0, tilted about its
    // baseline, then moved to its place in the word.
    QTransform placement;
    // Sines of the index look random but come out the same on each run. The first letter drops
    // about 1.8 pixels and tilts about 4.2 degrees; the differing factors keep bounce and tilt out
    // of step.
    placement.translate(x + box.center().x(), kLetterBounce * std::sin(index * 1.1 + 0.3));
    placement.rotate(kLetterTilt * std::sin(index * 1.7 + 1.0));
    placement.translate(-box.center().x(), 0);
    return placement.map(glyph);
}

QPainterPath wordPath()
{
    QFont font(QStringLiteral("Sans"));
    font.setPixelSize(int(kFontPixelSize));
    font.setWeight(QFont::Black);
    font.setHintingPreference(QFont::PreferNoHinting);   // outlines as designed, on any desktop
    const QFontMetricsF metrics(font);

    QPainterPath word;
    double x = 0;
    for (int i = 0; i < kTitle.size(); ++i) {
        word.addPath(letterPath(kTitle[i], font, x, i));
        x += metrics.horizontalAdvance(kTitle[i]) - 2;   // letters huddle together
    }
    // Tilted letters set this close can overlap, and the odd-even rule would punch holes where
    // they do.
    word.setFillRule(Qt::WindingFill);

    const QRectF box = word.boundingRect();
    // Measuring the finished outline makes the word 452 wide whatever font the desktop provides.
    // Its height follows from the same factor, so a different font can change how far down the
    // word reaches.
    const double fit = kWordWidth / box.width();
    QTransform toLogo;
    toLogo.translate((kWidth - kWordWidth) / 2, kWordTop);
    toLogo.scale(fit, fit * kLetterStretch);
    // Runs first: it brings the outline's top left corner to the origin, so that scaling does not
    // shift it.
    toLogo.translate(-box.left(), -box.top());
    return toLogo.map(word);
}

// A vuvuzela lying along the x axis: mouthpiece at 0, bell at length.
QTransform hornPlacement()
{
    QTransform placement;
    placement.translate(kHornLeft, kHornAxis);
    placement.rotate(kHornTilt);
    return placement;
}

QPainterPath hornPath()
{
    // The values go by position, so they must follow the order of HornProfile's fields: length,
    // radii, flare 4.0 and 60 steps, then the mouthpiece and the rim.
    const HornProfile horn{ kHornRight - kHornLeft, kTubeRadius, kBellRadius, 4.0, 60, 9, 14, 3, 4, 6, 2 };
    return hornPlacement().map(horn.outline());
}

// Three arcs of sound blaring out of the bell.
QPainterPath soundWaves()
{
    const double length = kHornRight - kHornLeft;
    QPainterPath waves;
    for (int i = 0; i < 3; ++i) {
        // The arcs grow as they leave the bell: reaches of 20, 35 and 50 with half heights of
        // 15.4, 22 and 28.6.
        const double reach = 20 + i * 15, height = kBellRadius * (0.7 + 0.3 * i);
        const QRectF arc(length + reach - height * 0.35, -height, height * 0.7, 2 * height);
        // Starts a new subpath at the arc's own beginning; without it arcTo() would draw a line
        // from the previous arc. Each arc sweeps from 60 degrees above the axis to 60 below.
        waves.arcMoveTo(arc, 60);
        waves.arcTo(arc, 60, -120);
    }
    return hornPlacement().map(waves);
}

void paintDropShadow(QPainter &painter, const QPainterPath &shapes)
{
    // The shadow gets a picture of its own so that the blur leaves alone what is already painted
    // on the logo.
    QImage shadow(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    shadow.fill(Qt::transparent);
    QPainter shadowPainter(&shadow);
    shadowPainter.setRenderHint(QPainter::Antialiasing);
    shadowPainter.translate(kShadowOffset);
    // The outline's width is included, so the shadow matches the outlined shape and not just its
    // fill.
    shadowPainter.strokePath(shapes, QPen(Qt::black, kOutlineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    shadowPainter.fillPath(shapes, Qt::black);
    // The painter must let go of the picture before softBlur() replaces it with a converted one.
    shadowPainter.end();
    softBlur(shadow, kShadowBlur);
    painter.setOpacity(kShadowOpacity);
    painter.drawImage(0, 0, shadow);
    // Later steps use the same painter and would otherwise come out faded.
    painter.setOpacity(1.0);
}

void paintOutlined(QPainter &painter, const QPainterPath &shape, const QBrush &fill)
{
    // The stroke comes first so that the fill covers its inner half and thin shapes keep their
    // full width.
    painter.strokePath(shape, QPen(kOutline, kOutlineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.fillPath(shape, fill);
}

// A shine across the top of the letters, as on a plastic sticker.
void paintGloss(QPainter &painter, const QPainterPath &word)
{
    const QRectF box = word.boundingRect();
    QPainterPath upper(QPointF(box.left() - 10, box.top() - 10));
    upper.lineTo(box.right() + 10, box.top() - 10);
    // The shine's lower edge is a wave, from 36% of the word's height at the right to 46% at the
    // left.
    upper.lineTo(box.right() + 10, box.top() + box.height() * 0.36);
    upper.cubicTo(QPointF(box.center().x() + 60, box.top() + box.height() * 0.50),
                  QPointF(box.center().x() - 60, box.top() + box.height() * 0.30),
                  QPointF(box.left() - 10, box.top() + box.height() * 0.46));
    upper.closeSubpath();
    // Cutting the band with the word keeps the shine off the outline and the gaps between letters.
    painter.fillPath(upper.intersected(word), QColor(255, 255, 255, 95));
}

QLinearGradient wordFill(const QPainterPath &word)
{
    const QRectF box = word.boundingRect();
    // One gradient spans the whole word, so a letter's colours depend on its height in the logo
    // and bounced letters still match.
    QLinearGradient fill(0, box.top(), 0, box.bottom());
    fill.setColorAt(0.0, QColor(255, 250, 120));
    fill.setColorAt(0.45, QColor(255, 222, 20));
    fill.setColorAt(0.75, QColor(160, 220, 30));
    fill.setColorAt(1.0, QColor(70, 170, 25));
    return fill;
}

void paintHorn(QPainter &painter, const QPainterPath &horn)
{
    QLinearGradient body(0, kHornAxis - kBellRadius, 0, kHornAxis + kBellRadius);
    body.setColorAt(0.0, QColor(120, 190, 255));
    body.setColorAt(0.5, QColor(25, 110, 235));
    body.setColorAt(1.0, QColor(10, 60, 160));
    paintOutlined(painter, horn, body);

    // White rings around the tube, the way stadium horns are striped.
    painter.save();
    // The horn path is already in logo pixels, so the clip is set before the transform; afterwards
    // it would be placed and tilted a second time.
    painter.setClipPath(horn);
    // Replaces the painter's transform instead of adding to it, which relies on makeLogo() drawing
    // without one.
    painter.setTransform(hornPlacement());
    const double length = kHornRight - kHornLeft;
    for (double t : {0.35, 0.6, 0.82}) {
        const double x = t * length;
        // The stripes overshoot the bell by 4 on both sides and leave it to the clip to trim them
        // to the tube.
        painter.fillRect(QRectF(x, -kBellRadius - 4, 9, 2 * kBellRadius + 8), QColor(255, 255, 255, 220));
    }
    painter.restore();
}

void paintSoundWaves(QPainter &painter, const QPainterPath &waves)
{
    // The 4 wide yellow line on the 9 wide dark one leaves a border of 2.5 on either side.
    painter.strokePath(waves, QPen(kOutline, 9, Qt::SolidLine, Qt::RoundCap));
    painter.strokePath(waves, QPen(QColor(255, 236, 40), 4, Qt::SolidLine, Qt::RoundCap));
}

} // namespace

QImage makeLogo()
{
    const QPainterPath word = wordPath();
    const QPainterPath horn = hornPath();
    const QPainterPath waves = soundWaves();

    QImage logo(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    logo.fill(Qt::transparent);
    QPainter painter(&logo);
    painter.setRenderHint(QPainter::Antialiasing);

    // Word and horn share one shadow, so it does not darken where they overlap.
    QPainterPath everything = word;
    everything.addPath(horn);
    paintDropShadow(painter, everything);
    // The arcs are open lines, and filling them would shade the area between their ends. The
    // stroker turns them into shapes as wide as their dark line first.
    QPainterPathStroker waveStroke;
    waveStroke.setWidth(9);
    waveStroke.setCapStyle(Qt::RoundCap);
    paintDropShadow(painter, waveStroke.createStroke(waves));

    paintHorn(painter, horn);
    paintSoundWaves(painter, waves);
    // The word comes after the horn and arcs, so it stays readable wherever they reach into it.
    paintOutlined(painter, word, wordFill(word));
    paintGloss(painter, word);
    // Painting has to end before the picture is converted and handed out.
    painter.end();
    return logo.convertToFormat(QImage::Format_ARGB32);
}
