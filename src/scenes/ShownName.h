#ifndef SHOWNNAME_H
#define SHOWNNAME_H

#include <QString>

class QFontMetrics;

// A song's name as a screen shows it on one line: whole where it fits,
// else cut short with an ellipsis. The song keeps its name whole, so a
// save writes back what was read; only the screen shortens it. However
// long the name, only what a line can show is looked at and shaped: a
// name of a million letters, or a letter under fifty thousand accents,
// costs what a short name costs. A screen shortens a name once and keeps
// the text, so no frame shapes a long name again.
namespace ShownName {

QString fitting(const QString& name, const QFontMetrics& metrics, int width);

} // namespace ShownName

#endif
