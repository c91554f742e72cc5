#ifndef KEYSOVERLAY_H
#define KEYSOVERLAY_H

#include <QSize>
#include <QString>
#include <QStringList>

class QPainter;

// A screen's keys, shown over it when the player asks with F1: a veil over
// the whole picture, and in the middle a panel with the screen's name and
// one line for each of its keys, until any key is pressed.
class KeysOverlay
{
public:
    static constexpr int TitlePointSize = 26;
    static constexpr int LinePointSize = 16;

    static void paint(QPainter& painter, QSize size, const QString& title, const QStringList& lines);
    // The panel's place in a picture of `size`, for `lineCount` lines.
    static QRect panel(QSize size, int lineCount);
    // The base line of the title and of line `index`.
    static int titleBaseline(QSize size, int lineCount);
    static int lineBaseline(QSize size, int lineCount, int index);
    static int textLeft(QSize size, int lineCount);
};

#endif
