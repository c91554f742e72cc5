#ifndef LEFTOUTVIEW_H
#define LEFTOUTVIEW_H

#include "SongLibrary.h"

#include <QSize>
#include <QString>
#include <QVector>

class Honkarama;
class QKeyEvent;
class QPainter;

// The song files the game's song list leaves out, each with why, shown in
// the list's place: F3 opens it, F3 or Escape goes back to the songs, Up
// and Down scroll. A song that the editor can open, to mend it there, says
// so. The files are named by their paths, the player's home folder as "~".
class LeftOutView
{
public:
    explicit LeftOutView(const QVector<SongLibrary::LeftOut>& files);

    // False where the key closes the view.
    bool keyPressEvent(QKeyEvent* event);
    void paint(Honkarama* host, QPainter& painter, QSize size) const;

    // Where the entries' texts begin, as far from the window's right edge
    // as they may go.
    static constexpr int TextMargin = 24;

    int count() const { return entries.size(); }
    // The first entry shown.
    int first() const { return top; }
    // How many entries fit between the bars.
    static int entriesShown(QSize size);
    // The top of the entry `index` places below the first shown.
    static int entryTop(QSize size, int index);
    static int pathBaseline(int entryTop);
    static int whyBaseline(int entryTop);
    // Why the file is left out, as the view says it.
    static QString whyOf(const SongLibrary::LeftOut& file);
    // What an entry shows, its path and why, shortened to fit the window.
    static QString shownPath(const QString& path, QSize size);
    static QString shownWhy(const QString& why, QSize size);
    // "3 song files left out", the title of the view and the line under
    // the song list.
    static QString countText(int count);

private:
    struct Entry
    {
        QString path;
        QString why;
    };

    void scroll(int step);

    QVector<Entry> entries;
    int top = 0;
};

#endif
