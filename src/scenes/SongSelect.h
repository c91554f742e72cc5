#ifndef SONGSELECT_H
#define SONGSELECT_H

#include "SceneBase.h"

#include <QElapsedTimer>
#include <QHash>
#include <QTimer>
#include <QVector>
#include <memory>

class BGSpinner;
class FieldScene;
class Honkarama;
class QFontMetrics;
class QPainter;
class Song;
class SongPreview;

// The list of the library's songs. Return hands the highlighted song to the
// game or editor that the main menu prepared; Escape goes back to the menu.
// For the editor the list begins with "New song", a song made on the spot
// that joins the library. Typing finds a song by its name: the list then
// shows only the songs whose name holds what was typed. A song highlighted
// for a moment is heard. A song a game cannot play to its end, for its
// tempo or its difficulty, is listed for the editor only, where it can be
// mended.
class SongSelect : public SceneBase
{
    Q_OBJECT
public:
    enum Entries { LibrarySongs, NewSongAndLibrarySongs };

    SongSelect(FieldScene* scene, BGSpinner* spinner, Entries entries = LibrarySongs);
    ~SongSelect() override;

    void start() override;
    void stop() override;
    ScreenKeys::Screen keysScreen() const override;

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
    // What the player typed to find a song; empty shows every row.
    QString search;
    std::unique_ptr<SongPreview> preview;

    // The rows the list shows, in the library's order: every row, or with
    // a search the songs whose name holds it.
    int shownCount() const;
    int shownRow(int place) const;
    // The row's text: a song's name, or "New song".
    QString rowText(int row) const;
    // The row's text as the list shows it: shortened where it is wider
    // than the window, `width`.
    QString shownText(int row, const QFontMetrics& metrics, int width) const;
    // The song the highlight is on; nullptr on "New song" and where the
    // search matches nothing.
    const Song* highlightedSong() const;

public slots:
    void keyPressEvent(QKeyEvent* event) override;
    void paint(QSize size) override;

protected slots:
    void timeout();

private:
    int rowCount() const;
    // The library's index of the song in `row`; -1 for "New song".
    int songIndex(int row) const;
    bool searchMatchesNothing() const;
    void moveHighlight(int step);
    void typeIntoSearch(const QString& text);
    void setSearch(const QString& text);
    void chooseSong();
    void backToMenu();
    // The highlighted song stands `sway` units right of the middle.
    void paintSongList(QPainter& painter, QSize size, double sway);
    void paintNoMatch(QPainter& painter, QSize size);
    QString titleText(const QFontMetrics& metrics, int width) const;
    void highlightChanged();
    void findRecordLine();

    int newSongRows;
    // The library's indices of the songs listed, in the library's order.
    QVector<int> listed;
    // The rows' texts as shown, each shortened once.
    mutable QHash<int, QString> shownTexts;
    // With a search, the rows that match it, and where among them the
    // highlight stands.
    QVector<int> matches;
    int place = 0;
};

#endif
