/*
 * Writes shadowed texts, reusing cached pictures when the painter scales up evenly and painting
 * directly otherwise. draw() chooses the route, looks the picture up by key and has make() build a
 * missing one. make() paints through drawStraight() too, so both routes share one drawing order.
 * The cache owns the pictures.
 */
#include "TextSprites.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace {

// Room around a text for its antialiased edges.
const int Margin = 2;

QString keyOf(const QFont& font, qreal scale, const QString& text, const TextSprites::Look& look)
{
    // The text is appended after the last arg(), so a "%1" inside it is never filled in.
    return QStringLiteral("%1|%2|%3|%4|%5,%6|")
               .arg(font.key())
               .arg(scale, 0, 'g', 8)
               .arg(look.text.rgba(), 0, 16)
               .arg(look.shadow.rgba(), 0, 16)
               .arg(look.shadowOffset.x())
               .arg(look.shadowOffset.y())
        + text;
}

} // namespace

void TextSprites::drawStraight(QPainter& painter, const QPointF& pos, const QString& text, const Look& look)
{
    // The shadow goes first so that the text covers it.
    painter.setPen(look.shadow);
    painter.drawText(pos + look.shadowOffset, text);
    painter.setPen(look.text);
    painter.drawText(pos, text);
}

void TextSprites::draw(QPainter& painter, const QPointF& pos, const QString& text, const Look& look)
{
    // This includes the device's pixel ratio. Types above TxScale rotate, shear or project, which
    // an upright picture cannot follow.
    const QTransform toDevice = painter.deviceTransform();
    const qreal scale = toDevice.m11();
    // Only an overlay scaled up, as the window lays it, is worth it.
    if (text.isEmpty() || toDevice.type() > QTransform::TxScale || scale <= 1.0 || toDevice.m22() != scale) {
        drawStraight(painter, pos, text, look);
        return;
    }
    const QString key = keyOf(painter.font(), scale, text, look);
    Sprite* sprite = sprites.object(key);
    if (!sprite) {
        sprite = make(painter, scale, text, look);
        sprites.insert(key, sprite, int(sprite->picture.sizeInBytes()));
    }
    const QPointF onDevice = toDevice.map(pos);
    // With the base line at device x 100.6 and an origin of 5, the corner is 101 - 5 = 96.
    const QPoint corner(int(std::lround(onDevice.x())) - sprite->origin.x(),
                        int(std::lround(onDevice.y())) - sprite->origin.y());
    painter.save();
    // Pixel for pixel onto the overlay: whatever the painter's own scale,
    // the device's is undone.
    const qreal pixelRatio = painter.device()->devicePixelRatioF();
    painter.setWorldTransform(QTransform::fromScale(1 / pixelRatio, 1 / pixelRatio));
    painter.drawImage(corner, sprite->picture);
    painter.restore();
    // restore() brought back the caller's pen; drawStraight() leaves the text's, so this route
    // does too.
    painter.setPen(look.text);
}

TextSprites::Sprite* TextSprites::make(const QPainter& painter, qreal scale, const QString& text, const Look& look)
{
    const QFontMetricsF metrics(painter.font(), painter.device());
    // The text's box and its shadow's, in units from the base line's start.
    QRectF box = metrics.boundingRect(text).united(metrics.tightBoundingRect(text));
    box = box.united(box.translated(look.shadowOffset));
    // A left edge of -1.2 at scale 2 gives ceil(2.4) + 2 = 5 pixels before the base line's start.
    const QPoint origin(int(std::ceil(-box.left() * scale)) + Margin, int(std::ceil(-box.top() * scale)) + Margin);
    const QSize size(origin.x() + int(std::ceil(box.right() * scale)) + Margin,
                     origin.y() + int(std::ceil(box.bottom() * scale)) + Margin);

    Sprite* sprite = new Sprite{ QImage(size, QImage::Format_ARGB32_Premultiplied), origin };
    // A new QImage holds uninitialised pixels.
    sprite->picture.fill(Qt::transparent);
    QPainter onSprite(&sprite->picture);
    onSprite.setRenderHints(painter.renderHints());
    onSprite.setFont(painter.font());
    // Moved before scaling, because the origin counts pixels, not units.
    onSprite.translate(origin);
    onSprite.scale(scale, scale);
    drawStraight(onSprite, QPointF(0, 0), text, look);
    return sprite;
}
