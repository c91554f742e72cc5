#ifndef SONGLISTREADING_H
#define SONGLISTREADING_H

// Reads the song list back from a screenshot of the window: a row's name,
// and what its second line says of the song, each where the list writes
// it, and the texts around the rows. The highlighted row sways, so its
// texts are looked for at every place of its sway. Every text found keeps
// its box, in the screenshot's pixels, for a test to check how the texts
// lie.

#include "ScreenText.h"
#include "ShownName.h"
#include "SongListLayout.h"

#include <QImage>
#include <QStringList>
#include <QTransform>
#include <QVector>
#include <optional>

namespace SongListReading {

const int LargestSway = SongListLayout::SwayReach;
const QRgb TextRed = qRgb(167, 19, 19);
const QRgb TagWhite = qRgb(255, 255, 255);
// The picture every screen paints, in units.
const QSize Picture(1024, 640);

// The name as the list shows it: shortened with an ellipsis where it does
// not fit.
inline QString shownName(const QString& name)
{
    return ShownName::fitting(name, SongListLayout::metricsOf(SongListLayout::nameFont()), SongListLayout::nameRoom(Picture));
}

class Reader
{
public:
    // A text found, and its box.
    struct Found
    {
        QString text;
        QRect box;
    };

    // `toShot` takes the picture's units to the screenshot's pixels;
    // `leftOutLine` tells whether the list has its line on the files left
    // out under the rows.
    explicit Reader(const QImage& shot, bool leftOutLine = false, const QTransform& toShot = QTransform())
        : shot(shot)
        , leftOutLine(leftOutLine)
        , toShot(toShot)
    {
    }

    ScreenText nameText() const { return ScreenText(SongListLayout::nameFont(), TextRed, QPointF(3, 3), toShot); }
    ScreenText detailsText() const { return ScreenText(SongListLayout::detailsFont(), TextRed, QPointF(2, 2), toShot); }
    ScreenText lineText() const { return ScreenText(SongListLayout::lineFont(), TextRed, QPointF(2, 2), toShot); }
    ScreenText orderText() const { return ScreenText(SongListLayout::orderFont(), TextRed, QPointF(2, 2), toShot); }
    ScreenText tagText() const { return ScreenText(SongListLayout::detailsFont(), TagWhite, QPointF(0, 0), toShot); }
    ScreenText titleText() const { return ScreenText(SongListLayout::titleFont(), TextRed, QPointF(3, 3), toShot); }
    ScreenText recordText() const { return ScreenText(SongListLayout::recordFont(), TextRed, QPointF(3, 3), toShot); }

    // Whether `text` is written in `style` at `origin` in units; kept
    // among the texts found where it is.
    bool find(const ScreenText& style, const QString& text, QPointF origin)
    {
        if (!style.shows(shot, text, origin))
            return false;
        found.append({ text, style.boxOf(text, origin) });
        return true;
    }

    // The sway at which the row `offset` rows below the highlighted one
    // shows `name`: 0 for a row standing still; nothing where it does not
    // show it.
    std::optional<int> swayOfRow(const QString& name, int offset)
    {
        const QString shown = shownName(name);
        const ScreenText style = nameText();
        const int reach = offset == 0 ? LargestSway : 0;
        const int baseline = SongListLayout::nameBaseline(SongListLayout::rowTop(Picture, leftOutLine, offset));
        for (int sway = -reach; sway <= reach; ++sway) {
            const int left = SongListLayout::nameLeft(Picture, style.width(shown), sway);
            if (find(style, shown, QPoint(left, baseline)))
                return sway;
        }
        return std::nullopt;
    }

    bool showsRow(const QString& name, int offset) { return swayOfRow(name, offset).has_value(); }

    // Whether the row's second line shows the difficulty's word in its tag,
    // and `tempo`, `length` and `best` (empty for none) in their columns.
    bool showsDetails(int offset, int sway, const QString& difficulty, const QString& tempo, const QString& length,
                      const QString& best)
    {
        const SongListLayout::Columns columns = SongListLayout::columns(Picture, sway);
        const int top = SongListLayout::rowTop(Picture, leftOutLine, offset);
        const int baseline = SongListLayout::detailsBaseline(top);
        const QRect tag = SongListLayout::tagBox(columns, top);
        const ScreenText details = detailsText();
        const ScreenText word = tagText();
        const bool tagShown = find(word, difficulty, QPoint(tag.left() + (tag.width() - word.width(difficulty)) / 2, baseline));
        const bool tempoShown = find(details, tempo, QPoint(columns.tempoRight - details.width(tempo), baseline));
        const bool lengthShown = find(details, length, QPoint(columns.lengthRight - details.width(length), baseline));
        const QFontMetrics metrics = SongListLayout::metricsOf(SongListLayout::detailsFont());
        const QRect bestArea = toShot.mapRect(QRect(columns.bestLeft, baseline - metrics.ascent(), columns.bestWidth, metrics.height()));
        const bool bestShown = best.isEmpty() ? !details.showsAnyTextIn(shot, bestArea)
                                              : find(details, best, QPoint(columns.bestLeft, baseline));
        missing = QStringList{ tagShown ? QString() : difficulty, tempoShown ? QString() : tempo,
                               lengthShown ? QString() : length, bestShown ? QString() : best.isEmpty() ? "no best" : best }
                      .join(' ')
                      .simplified();
        return tagShown && tempoShown && lengthShown && bestShown;
    }

    // Whether the row says why a game cannot play its song, `problem`, in
    // place of its tempo, length and best.
    bool showsProblem(int offset, int sway, const QString& problem)
    {
        const SongListLayout::Columns columns = SongListLayout::columns(Picture, sway);
        const int baseline = SongListLayout::detailsBaseline(SongListLayout::rowTop(Picture, leftOutLine, offset));
        return find(detailsText(), problem, QPoint(columns.problemLeft, baseline));
    }

    const QImage& shot;
    const bool leftOutLine;
    const QTransform toShot;
    QVector<Found> found;
    // What the last look at a row's second line did not find.
    QString missing;
};

inline bool showsRow(const QImage& shot, const QString& name, int offset, bool leftOutLine = false)
{
    return Reader(shot, leftOutLine).showsRow(name, offset);
}

} // namespace SongListReading

#endif
