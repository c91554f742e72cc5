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
// For the editor the list begins with "New song", a song made on the spot
// that joins the library.
class SongSelect : public SceneBase
{
    Q_OBJECT
public:
    enum Entries { LibrarySongs, NewSongAndLibrarySongs };

    SongSelect(FieldScene* scene, BGSpinner* spinner, Entries entries = LibrarySongs);

    void start() override;
    void stop() override;

    QElapsedTimer animationTime;
    QTimer timer;
    BGSpinner* spinner;
    FieldScene* scene;
    // The highlighted row: "New song" first where it is offered, then the
    // library's songs in their order.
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
    int rowCount() const;
    // The library's index of the song in `row`; -1 for "New song".
    int songIndex(int row) const;
    QString rowText(int row) const;
    void chooseSong();
    void backToMenu();
    void paintSongList(QPainter& painter, QSize size);
    void paintTitleBar(QPainter& painter, QSize size);
    void findRecordLine();
    void paintRecordBar(QPainter& painter, QSize size);

    int newSongRows;
};

#endif
