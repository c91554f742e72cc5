#include "ShownName.h"

#include <QFontMetrics>

namespace {

// No line of the picture, 1024 units wide, holds more characters than
// this in the screens' fonts.
const int MostCharacters = 400;
// Accents stacked on one letter beyond these are left out: no font shows
// more on one line.
const int MostMarksOnALetter = 4;

bool isMark(uint character)
{
    switch (QChar::category(character)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return false;
    }
}

// The first characters of the name, as many as a line can show, each with
// no more accents than a font shows.
QString firstCharacters(const QString& name, bool* cut)
{
    QString kept;
    int characters = 0;
    int marks = 0;
    for (int at = 0; at < name.size(); ++at) {
        uint character = name.at(at).unicode();
        const bool pair = name.at(at).isHighSurrogate() && at + 1 < name.size() && name.at(at + 1).isLowSurrogate();
        if (pair)
            character = QChar::surrogateToUcs4(name.at(at), name.at(at + 1));
        const int units = pair ? 2 : 1;
        if (isMark(character)) {
            if (++marks > MostMarksOnALetter) {
                at += units - 1;
                continue;
            }
        } else {
            marks = 0;
            if (++characters > MostCharacters) {
                *cut = true;
                break;
            }
        }
        kept += name.midRef(at, units);
        at += units - 1;
    }
    return kept;
}

} // namespace

QString ShownName::fitting(const QString& name, const QFontMetrics& metrics, int width)
{
    bool cut = false;
    const QString kept = firstCharacters(name, &cut);
    // A name cut by its length shows its ellipsis even where the kept part
    // would fit.
    const QString shown = metrics.elidedText(kept, Qt::ElideRight, width);
    if (!cut || shown != kept)
        return shown;
    return metrics.elidedText(kept + QChar(0x2026), Qt::ElideRight, width);
}
