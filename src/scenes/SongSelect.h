#ifndef SONGSELECT_H
#define SONGSELECT_H

#include "SceneBase.h"
#include "SongListState.h"

#include <QElapsedTimer>
#include <QHash>
#include <QTimer>
#include <QVector>
#include <memory>

class BGSpinner;
class FieldScene;
class Honkarama;
class LeftOutView;
class QPainter;
class Song;
class SongPreview;

// The list of the library's songs. Return hands the highlighted song to the
// game or editor that the main menu prepared; Escape goes back to the menu.
// For the editor the list begins with "New song", a song made on the spot
// that joins the library.
//
// Each row tells what its song is: its name, its difficulty, its tempo, its
// length and the player's best score. Tab goes through the orders of the
// list, kept across starts. Typing finds a song by its name: the list then
// shows only the songs whose name holds what was typed. A song highlighted
// for a moment is heard. The list opens on the song played last.
//
// Opening, the list takes in the songs added, changed or removed in the
// song folders since it last opened. A song file that cannot be read, or
// a song a game cannot play to its end, is left out of a game's list; a
// line under the list counts them, and F3 shows them with why. The editor
// lists the songs a game cannot play, marked, so that they can be mended.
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

    // Highlights `song`, where it is a song of the list.
    void highlightSong(const Song* song);

    // The list's look, for the screens that share it: a title in a bar
    // along the top, and a line in a bar along the bottom.
    static void paintTitleBar(Honkarama* host, QPainter& painter, QSize size, const QString& title);
    static void paintBottomBar(Honkarama* host, QPainter& painter, QSize size, const QString& line);

    // What a row shows of its song below its name: its tempo, its length
    // and the best score, or what keeps a game from playing it.
    static QString tempoText(const Song& song);
    static QString lengthText(const Song& song);
    static QString bestText(const Song& song);
    // The colour of a difficulty's tag.
    static QColor difficultyColour(int difficulty);

    // A row's texts as shown, each shortened to its room.
    struct RowTexts
    {
        QString name;
        QString tempo;
        QString length;
        QString best;
        // What keeps a game from playing the song, in the editor's list.
        QString problem;
    };
    // The texts of the row of `song` (nullptr for "New song") named `name`.
    static RowTexts rowTextsOf(const Song* song, const QString& name, QSize size);
    // A row, its top at `top`, swayed by `sway`: the name above, and below
    // it what the song is.
    static void paintRow(Honkarama* host, QPainter& painter, QSize size, const Song* song, const RowTexts& texts, int top,
                         double sway);
    static void paintHighlightBar(QPainter& painter, QSize size, bool leftOutLine);
    // The order shown at the title bar's right end.
    static void paintOrder(Honkarama* host, QPainter& painter, QSize size, SongListState::Order order);

    QElapsedTimer animationTime;
    QTimer timer;
    BGSpinner* spinner;
    FieldScene* scene;
    // The highlighted row: "New song" first where it is offered, then the
    // listed songs in the order shown.
    int selected = 0;
    // The highlighted song's record, as the bar below the list reads it;
    // empty for a song never played to its end.
    QString recordLine;
    // What the player typed to find a song; empty shows every row.
    QString search;
    std::unique_ptr<SongPreview> preview;

    // The rows the list shows, in the order shown: every row, or with a
    // search the songs whose name holds it.
    int shownCount() const;
    int shownRow(int place) const;
    // The row's name: a song's name (its file's where it has none), or
    // "New song".
    QString rowText(int row) const;
    // The song of a row; nullptr for "New song".
    const Song* rowSong(int row) const;
    // The song the highlight is on; nullptr on "New song" and where the
    // search matches nothing.
    const Song* highlightedSong() const;
    SongListState::Order order() const { return shownOrder; }
    // The files a game's list leaves out, counted on the line under it.
    int leftOutCount() const { return leftOut; }
    // The view of the files left out, while F3 shows it.
    const LeftOutView* leftOutView() const { return leftOutShown.get(); }

public slots:
    void keyPressEvent(QKeyEvent* event) override;
    void paint(QSize size) override;

protected slots:
    void timeout();

private:
    int rowCount() const;
    bool searchMatchesNothing() const;
    void moveHighlight(int step);
    void typeIntoSearch(const QString& text);
    void setSearch(const QString& text);
    // Shows the songs in the next order (`step` 1) or the one before (-1),
    // the highlight staying on its song.
    void changeOrder(int step);
    void sortList();
    void showLeftOut();
    void chooseSong();
    void backToMenu();
    void setUpPractice();
    // The highlighted song stands `sway` units right of the middle.
    void paintSongList(QPainter& painter, QSize size, double sway);
    static void paintDetails(Honkarama* host, QPainter& painter, QSize size, const Song& song, const RowTexts& texts,
                             int top, double sway);
    void paintNoMatch(QPainter& painter, QSize size);
    void paintLeftOutLine(QPainter& painter, QSize size);
    QString titleText(int width) const;
    static QString orderLabel(SongListState::Order order);
    // Worked out once for each row, when it first shows.
    const RowTexts& rowTexts(int row, QSize size) const;
    void highlightChanged();
    void findRecordLine();

    int newSongRows;
    // The songs listed, in the order shown.
    QVector<Song*> listed;
    SongListState::Order shownOrder = SongListState::ByDifficulty;
    mutable QHash<const Song*, RowTexts> shownTexts;
    mutable RowTexts newSongTexts;
    mutable bool newSongTextsMade = false;
    // With a search, the rows that match it, and where among them the
    // highlight stands.
    QVector<int> matches;
    int place = 0;
    int leftOut = 0;
    std::unique_ptr<LeftOutView> leftOutShown;
};

#endif
