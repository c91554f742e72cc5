#ifndef PROGRESSBAR_H
#define PROGRESSBAR_H

#include <QString>
#include <QTextStream>

// A one-line bar of how far an import has come, drawn over and over on a
// terminal: "[=======>            ]  12/300  Ode to Joy.mid". On anything
// but a terminal it draws nothing, so logs and pipes get no control
// characters.
class ProgressBar
{
public:
    // `columns`: the terminal's width, 0 when the stream goes elsewhere.
    ProgressBar(QTextStream& stream, int columns, int total);

    // Shows that the file numbered `number` of the total, counted from 1,
    // is being read now, and the files before it are done.
    void show(int number, const QString& current);
    // Takes the bar away, so that a line can be written in its place.
    void clear();

private:
    QTextStream& stream;
    int columns;
    int total;
    bool shown = false;
};

#endif
