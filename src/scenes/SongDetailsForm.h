#ifndef SONGDETAILSFORM_H
#define SONGDETAILSFORM_H

#include <QRect>
#include <QSize>
#include <QString>

class QKeyEvent;
class QPainter;
class Song;

// The small form over the editor's field where the player names the song
// and sets its tempo and difficulty. It changes no song itself: Return
// hands its values to the editor, Escape drops them.
class SongDetailsForm
{
public:
    enum Line { NameLine, TempoLine, DifficultyLine };
    enum Outcome { StaysOpen, Applied, Dropped };

    static const int LongestName = 60;
    static const int SlowestBpm = 30;
    static const int FastestBpm = 600;
    static const int TempoStep = 1;
    static const int LargeTempoStep = 10;

    explicit SongDetailsForm(const Song& song);

    Outcome keyPress(const QKeyEvent* event);
    // Where the form stands over a frame of `size`, and the form itself.
    static QRect area(QSize size);
    void paint(QPainter& painter, QSize size) const;

    QString name;
    int bpm;
    int difficulty;
    Line line = NameLine;
    // Why the values were not applied; empty when nothing went wrong.
    QString message;

private:
    void type(const QString& text);
    void eraseLastCharacter();
    void change(int step, int largeStep);
    QString valueText(Line shown) const;
};

#endif
