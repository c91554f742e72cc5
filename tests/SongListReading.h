#ifndef SONGLISTREADING_H
#define SONGLISTREADING_H

// Reads the song list's rows back from a screenshot of the window: a row's
// name, and what its second line says of the song, each where the list
// writes it. The highlighted row sways, so its texts are looked for at
// every place of its sway.

#include "ScreenText.h"
#include "ShownName.h"
#include "SongListLayout.h"

#include <QImage>
#include <optional>

namespace SongListReading {

const int LargestSway = SongListLayout::SwayReach;
const QRgb TextRed = qRgb(167, 19, 19);
const QRgb TagWhite = qRgb(255, 255, 255);

inline ScreenText nameText()
{
    return ScreenText(SongListLayout::nameFont());
}

inline ScreenText detailsText()
{
    return ScreenText(SongListLayout::detailsFont(), TextRed, QPointF(2.0, 2.0));
}

inline ScreenText tagText()
{
    return ScreenText(SongListLayout::detailsFont(), TagWhite, QPointF(0.0, 0.0));
}

// The name as the list shows it: shortened with an ellipsis where it does
// not fit.
inline QString shownName(const QString& name, QSize size)
{
    return ShownName::fitting(name, SongListLayout::metricsOf(SongListLayout::nameFont()), SongListLayout::nameRoom(size));
}

// Where the row `offset` rows below the highlighted one shows the name,
// swayed by `sway`.
inline QPoint nameOrigin(QSize size, const QString& shown, int offset, bool leftOutLine, int sway)
{
    return QPoint(SongListLayout::nameLeft(size, nameText().width(shown), sway),
                  SongListLayout::nameBaseline(SongListLayout::rowTop(size, leftOutLine, offset)));
}

// The sway at which the row shows `name`: 0 for a row standing still;
// nothing where it does not show it.
inline std::optional<int> swayOfRow(const QImage& shot, const QString& name, int offset, bool leftOutLine = false)
{
    const QString shown = shownName(name, shot.size());
    const int reach = offset == 0 ? LargestSway : 0;
    for (int sway = -reach; sway <= reach; ++sway) {
        if (nameText().shows(shot, shown, nameOrigin(shot.size(), shown, offset, leftOutLine, sway)))
            return sway;
    }
    return std::nullopt;
}

inline bool showsRow(const QImage& shot, const QString& name, int offset, bool leftOutLine = false)
{
    return swayOfRow(shot, name, offset, leftOutLine).has_value();
}

// Whether the row's second line shows its difficulty's word in its tag,
// and `tempo`, `length` and `best` ("" for none) in their columns.
inline bool showsDetails(const QImage& shot, int offset, int sway, const QString& difficulty, const QString& tempo,
                         const QString& length, const QString& best, bool leftOutLine = false)
{
    const QSize size = shot.size();
    const SongListLayout::Columns columns = SongListLayout::columns(size, sway);
    const int top = SongListLayout::rowTop(size, leftOutLine, offset);
    const int baseline = SongListLayout::detailsBaseline(top);
    const QRect tag = SongListLayout::tagBox(columns, top);
    const ScreenText details = detailsText();
    const bool tagShown
        = tagText().shows(shot, difficulty, QPoint(tag.left() + (tag.width() - tagText().width(difficulty)) / 2, baseline));
    const bool tempoShown = details.shows(shot, tempo, QPoint(columns.tempoRight - details.width(tempo), baseline));
    const bool lengthShown = details.shows(shot, length, QPoint(columns.lengthRight - details.width(length), baseline));
    const QRect bestBox(columns.bestLeft, baseline - 30, columns.bestWidth, 40);
    const bool bestShown = best.isEmpty() ? !details.showsAnyTextIn(shot, bestBox)
                                          : details.shows(shot, best, QPoint(columns.bestLeft, baseline));
    return tagShown && tempoShown && lengthShown && bestShown;
}

} // namespace SongListReading

#endif
