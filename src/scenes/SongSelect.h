#ifndef SONGSELECT_H
#define SONGSELECT_H

#include "SceneBase.h"

#include <QElapsedTimer>
#include <QTimer>

class BGSpinner;
class FieldScene;
class Honkarama;
class QPainter;
class Song;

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

    // Highlights `song`, where it is a song of the library.
    void highlightSong(const Song* song);

    // The list's look, for the screens that share it: a title in a bar
    // along the top, and a line in a bar along the bottom.
    static void paintTitleBar(Honkarama* host, QPainter& painter, QSize size, const QString& title);
    static void paintBottomBar(Honkarama* host, QPainter& painter, QSize size, const QString& line);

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
    void findRecordLine();

    int newSongRows;
};

#endif
