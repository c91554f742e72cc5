#ifndef SONGLISTLAYOUT_H
#define SONGLISTLAYOUT_H

#include <QFont>
#include <QFontMetrics>
#include <QRect>
#include <QSize>
#include <QString>

// Where the song list puts what it shows, in the picture's units: a title
// bar along the top, with the order of the list at its right end; rows of
// two lines, the song's name above and what it is below (its difficulty in
// the difficulty's colour, its tempo, its length and the player's best);
// a line under the list on the files left out; and the record bar along
// the bottom. The highlighted row stands in the middle of the space between
// the bars, marked by a bar of its own, and only rows that fit whole
// between the bars are shown, so no text lies over a bar or another text.
// The highlighted song's name and details sway; the rest stand still, and
// everything keeps clear of the window's edges, swaying or not.
class SongListLayout
{
public:
    static QFont titleFont();
    static QFont nameFont();
    static QFont detailsFont();
    // The line under the list.
    static QFont lineFont();
    // The order, at the right end of the title bar: clear of the title
    // whatever the order.
    static QFont orderFont();
    static QFont recordFont();
    // Measured as on the overlay the list writes on, an image.
    static QFontMetrics metricsOf(const QFont& font);

    static int titleBarHeight();
    static QRect recordBar(QSize size);
    // Where the rows may stand: between the bars, and above the line on
    // the files left out where there is one.
    static QRect listArea(QSize size, bool leftOutLine);
    static int rowHeight();
    // How many rows fit whole above the highlighted one, and as many below.
    static int rowsAround(QSize size, bool leftOutLine);
    // The top of the row `offset` rows below the highlighted one (above it
    // for an offset below 0).
    static int rowTop(QSize size, bool leftOutLine, int offset);
    // The bar that marks the highlighted row.
    static QRect highlightBar(QSize size, bool leftOutLine);
    static int nameBaseline(int rowTop);
    static int detailsBaseline(int rowTop);
    // The widest a name is shown, so that it sways clear of the edges.
    static int nameRoom(QSize size);
    // The left end of the base line of a name `width` wide, the row
    // swayed by `sway`.
    static int nameLeft(QSize size, int width, double sway);

    // The columns of a row's second line, from the left end of the group
    // they make: the difficulty's tag, the tempo and the length (each
    // ending at its column's right end), and the best score.
    struct Columns
    {
        int tagLeft = 0;
        int tagWidth = 0;
        int tempoRight = 0;
        int lengthRight = 0;
        int bestLeft = 0;
        int right = 0;
        // Room for the tempo, the length and the best, each: texts wider
        // than that are shortened.
        int tempoWidth = 0;
        int lengthWidth = 0;
        int bestWidth = 0;
        // Where a song a game cannot play says why, in place of the
        // tempo, the length and the best, and the room it has there.
        int problemLeft = 0;
        int problemWidth = 0;
    };
    static Columns columns(QSize size, double sway);
    // The tag box of a row's difficulty.
    static QRect tagBox(const Columns& columns, int rowTop);

    // The base line of the line under the list.
    static int leftOutBaseline(QSize size);
    // The base line, and the right end, of the order in the title bar.
    static int orderBaseline();
    static int orderRight(QSize size);

    // The most the highlighted row sways either way.
    static constexpr int SwayReach = 63;
};

#endif
