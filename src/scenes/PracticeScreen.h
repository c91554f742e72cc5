#ifndef PRACTICESCREEN_H
#define PRACTICESCREEN_H

#include "PracticeSetup.h"
#include "SceneBase.h"

#include <QString>
#include <QTimer>

class BGSpinner;
class QPainter;
class Song;

// The set-up of a practice of one song: its speed, the bar it starts at,
// and whether it loops its bars from there to a last bar. Up and Down go
// from line to line, Left and Right change the line's value, Return starts
// the practice, Escape goes back to the song list.
class PracticeScreen : public SceneBase
{
    Q_OBJECT
public:
    enum Row { Speed, StartBar, Loop, LoopLastBar, StartRow };

    PracticeScreen(Song* song, BGSpinner* spinner, const PracticeSetup& setup = PracticeSetup());

    void start() override;
    void stop() override;
    ScreenKeys::Screen keysScreen() const override;

    // The rows shown, top to bottom: the loop's last bar only with a loop.
    QList<Row> rows() const;
    Row selectedRow() const { return rows().at(selected); }
    QString labelOf(Row row) const;
    QString valueOf(Row row) const;

    QTimer timer;
    BGSpinner* spinner;
    Song* song;
    PracticeSetup setup;
    int bars = 1;
    int selected = 0;
    // "Practice: " and the song's name in the title bar, shortened once to
    // fit it.
    QString title;

public slots:
    void keyPressEvent(QKeyEvent* event) override;
    void paint(QSize size) override;

protected slots:
    void timeout();

private:
    void moveSelection(int step);
    void change(int step);
    void startPractice(const QKeyEvent* event);
    void backToSongList();
    void paintRows(QPainter& painter, QSize size);
};

#endif
