#ifndef TEXTSPRITES_H
#define TEXTSPRITES_H

#include <QCache>
#include <QColor>
#include <QImage>
#include <QPointF>
#include <QString>

class QPainter;

// Texts with a shadow, the way every screen writes them, kept as pictures
// for the frames that write them again.
//
// Qt draws the glyphs of a font larger than 64 pixels as outlines, filled
// anew every time, and the game's texts are that large on a large window.
// On an overlay with more pixels than units, a text is therefore drawn
// once into a picture of its own at the overlay's resolution, and laid
// from there onto the nearest pixel in every frame that writes it again.
// On an overlay of one pixel per unit, texts are drawn straight onto it,
// exactly as they always were.
class TextSprites
{
public:
    struct Look
    {
        QColor text;
        QColor shadow;
        QPointF shadowOffset;
    };

    // Writes `text` in the painter's font, the left end of its base line
    // at `pos`, its shadow first. The painter keeps the text's pen.
    void draw(QPainter& painter, const QPointF& pos, const QString& text, const Look& look);

private:
    struct Sprite
    {
        QImage picture;
        // Where the text's base line starts in the picture.
        QPoint origin;
    };

    static void drawStraight(QPainter& painter, const QPointF& pos, const QString& text, const Look& look);
    static Sprite* make(const QPainter& painter, qreal scale, const QString& text, const Look& look);

    QCache<QString, Sprite> sprites{ MostBytes };
    // Enough for every text of several screens at the largest scale.
    static constexpr int MostBytes = 64 * 1024 * 1024;
};

#endif
