#ifndef SONGSELECT_H
#define SONGSELECT_H

#include "SceneBase.h"

#include <QElapsedTimer>
#include <QTimer>

class BGSpinner;
class FieldScene;
class QPainter;

// The list of the library's songs. Return hands the highlighted song to the
// game or editor that the main menu prepared; Escape goes back to the menu.
class SongSelect : public SceneBase
{
    Q_OBJECT
public:
    SongSelect(FieldScene* scene, BGSpinner* spinner);

    void start() override;
    void stop() override;

    QElapsedTimer animationTime;
    QTimer timer;
    BGSpinner* spinner;
    FieldScene* scene;
    int selected = 0;
    // The highlighted song's record, as the line below the list reads it;
    // empty for a song never played to its end.
    QString recordLine;

public slots:
    void keyPressEvent(QKeyEvent* event) override;
    void paint(QSize size) override;

protected slots:
    void timeout();

private:
    void chooseSong();
    void backToMenu();
    void paintSongList(QPainter& painter, QSize size);
    void paintTitleBar(QPainter& painter, QSize size);
    void findRecordLine();
    void paintRecordBar(QPainter& painter, QSize size);
};

#endif
