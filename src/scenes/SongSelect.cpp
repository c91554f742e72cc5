#include "SongSelect.h"

#include "BGSpinner.h"
#include "FieldScene.h"
#include "GameClock.h"
#include "Honkarama.h"
#include "MainMenu.h"
#include "Records.h"
#include "Settings.h"
#include "ShownName.h"
#include "SDLSupport.h"
#include "Song.h"
#include "SongPreview.h"

#include <QKeyEvent>
#include <QPainter>

namespace {

const int FrameIntervalMs = 20;
const int TitleBarPadding = 20;
const QColor TitleBarColour(225, 102, 0, 200);
const char* const TitleText = "Select Song";
const char* const RecordText = "Best: %1 points, streak %2";
const int TitlePointSize = 40;
// The bottom line is read like the game's score and streak, in their size.
const int BottomLinePointSize = 30;
const char* const NewSongText = "New song";
// The title while the player types to find a song, and the list's one line
// when no song's name holds what was typed.
const char* const SearchText = "Search: %1";
const char* const NoMatchText = "No match";
const int TitleMargin = 20;

} // namespace

SongSelect::SongSelect(FieldScene* scene, BGSpinner* spinner, Entries entries)
    : spinner(spinner)
    , scene(scene)
    , newSongRows(entries == NewSongAndLibrarySongs ? 1 : 0)
{
    // The editor opens every song; a game only one it can play to its end.
    for (int index = 0; index < Song::cache.size(); ++index) {
        if (entries == NewSongAndLibrarySongs || Song::cache.at(index).isPlayable())
            listed << index;
    }
    findRecordLine();
}

SongSelect::~SongSelect() = default;

void SongSelect::start()
{
    connect(&timer, SIGNAL(timeout()), this, SLOT(timeout()));
    timer.start(FrameIntervalMs);
    spinner->start();
    animationTime.start();
    host->noise->play();
    preview = std::make_unique<SongPreview>(host->noise);
    preview->highlight(highlightedSong());
}

void SongSelect::stop()
{
}

void SongSelect::highlightSong(const Song* song)
{
    const int place = listed.indexOf(Song::indexInLibrary(song));
    if (place >= 0)
        selected = newSongRows + place;
    highlightChanged();
}

void SongSelect::timeout()
{
    host->updateGL();
}

int SongSelect::rowCount() const
{
    return newSongRows + listed.size();
}

int SongSelect::songIndex(int row) const
{
    const int place = row - newSongRows;
    return place >= 0 && place < listed.size() ? listed.at(place) : -1;
}

QString SongSelect::rowText(int row) const
{
    return songIndex(row) < 0 ? QString::fromLatin1(NewSongText) : Song::cache.at(songIndex(row)).name;
}

QString SongSelect::shownText(int row, const QFontMetrics& metrics, int width) const
{
    auto shown = shownTexts.constFind(row);
    if (shown == shownTexts.constEnd())
        shown = shownTexts.insert(row, ShownName::fitting(rowText(row), metrics, width));
    return *shown;
}

int SongSelect::shownCount() const
{
    return search.isEmpty() ? rowCount() : matches.size();
}

int SongSelect::shownRow(int shownPlace) const
{
    return search.isEmpty() ? shownPlace : matches.at(shownPlace);
}

bool SongSelect::searchMatchesNothing() const
{
    return !search.isEmpty() && matches.isEmpty();
}

const Song* SongSelect::highlightedSong() const
{
    const int index = songIndex(selected);
    if (searchMatchesNothing() || index < 0 || index >= Song::cache.size())
        return nullptr;
    return &Song::cache.at(index);
}

ScreenKeys::Screen SongSelect::keysScreen() const
{
    return ScreenKeys::SongList;
}

void SongSelect::keyPressEvent(QKeyEvent* event)
{
    switch (ScreenKeys::actionOf(ScreenKeys::SongList, event, Settings::ofThisRun())) {
    case ScreenKeys::Previous:
        moveHighlight(-1);
        break;
    case ScreenKeys::Next:
        moveHighlight(1);
        break;
    case ScreenKeys::Choose:
        if (shownCount() > 0) {
            // A song starts from the moment its key went down, not from
            // when the game got to it.
            scene->setStartKey(host->keyClock.take(event->timestamp(), GameClock::nowMs()).at);
            chooseSong();
        }
        break;
    case ScreenKeys::Back:
        // A search is cleared first; then the screen is left.
        if (search.isEmpty())
            backToMenu();
        else
            setSearch(QString());
        break;
    case ScreenKeys::TakeBack:
        if (!search.isEmpty())
            setSearch(search.left(search.size() - 1));
        break;
    case ScreenKeys::Type:
        typeIntoSearch(event->text());
        break;
    default:
        break;
    }
}

// Up from the first shown row goes to the last, Down from the last to the
// first.
void SongSelect::moveHighlight(int step)
{
    if (search.isEmpty()) {
        const int last = rowCount() - 1;
        if (step < 0)
            selected = selected == 0 ? last : selected - 1;
        else
            selected = selected == last ? 0 : selected + 1;
    } else {
        if (matches.isEmpty())
            return;
        place = (place + step + matches.size()) % matches.size();
        selected = matches.at(place);
    }
    highlightChanged();
}

void SongSelect::typeIntoSearch(const QString& text)
{
    QString typed;
    for (const QChar character : text) {
        if (character.isPrint())
            typed += character;
    }
    if (!typed.isEmpty())
        setSearch(search + typed);
}

// The highlight stays on its song while the song is shown; otherwise it
// goes to the first song shown.
void SongSelect::setSearch(const QString& text)
{
    search = text;
    matches.clear();
    if (!search.isEmpty()) {
        for (int row = newSongRows; row < rowCount(); ++row) {
            if (rowText(row).contains(search, Qt::CaseInsensitive))
                matches << row;
        }
        place = matches.indexOf(selected);
        if (place < 0) {
            place = 0;
            if (!matches.isEmpty())
                selected = matches.first();
        }
    }
    highlightChanged();
}

void SongSelect::chooseSong()
{
    // The scene works on the library's own entry, so the editor's changes
    // are what later games play. A new song joins the library at once.
    const int index = songIndex(selected);
    const bool newSong = selected < newSongRows;
    if (!newSong && index < 0)
        return;
    preview.reset();
    scene->setSong(newSong ? Song::addToLibrary(Song::newSong()) : &Song::cache[index]);
    delete spinner;
    spinner = nullptr;
    host->noise->pause();
    host->setScene(scene);
}

void SongSelect::backToMenu()
{
    preview.reset();
    delete scene;
    scene = nullptr;
    host->setScene(new MainMenu(spinner));
}

void SongSelect::paint(QSize size)
{
    paintMenuBackdrop(*spinner, size);

    // The clock is read once: the texts are the frame's, however often
    // they are painted.
    const double sway = MainMenu::swayOffset(animationTime.elapsed());
    host->paintOverlay([&](QPainter& painter) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setFont(QFont("Sans", TitlePointSize, 75, false));
        const QString title = titleText(painter.fontMetrics(), size.width());
        if (searchMatchesNothing())
            paintNoMatch(painter, size);
        else
            paintSongList(painter, size, sway);
        paintTitleBar(host, painter, size, title);
        // A song without a record leaves the bottom of the list as it is.
        if (!recordLine.isEmpty())
            paintBottomBar(host, painter, size, recordLine);
    });
}

void SongSelect::paintSongList(QPainter& painter, QSize size, double sway)
{
    const int w = size.width();
    const QFontMetrics metrics = painter.fontMetrics();
    const int lineHeight = metrics.height();
    // The highlighted song always stands at half the height; the list
    // scrolls around it. Only the rows near the window are looked at, however
    // long the list.
    const int highlight = search.isEmpty() ? selected : place;
    const int rowsAround = size.height() / lineHeight + 2;
    const int first = qMax(0, highlight - rowsAround);
    const int last = qMin(shownCount() - 1, highlight + rowsAround);
    for (int shown = first; shown <= last; ++shown) {
        const float y = size.height() / 2 - lineHeight * (highlight - shown);
        // A row a whole line beyond the window's edge, shadow and all,
        // cannot touch it.
        if (y < -lineHeight || y > size.height() + lineHeight)
            continue;
        const QString name = shownText(shownRow(shown), metrics, w);
        float x = w / 2 - metrics.horizontalAdvance(name) / 2;
        if (shown == highlight)
            x += sway;
        host->drawText(painter, QPoint(int(x), int(y)), name);
    }
}

// Where the highlighted song would stand, standing still.
void SongSelect::paintNoMatch(QPainter& painter, QSize size)
{
    const QString text = QString::fromLatin1(NoMatchText);
    const int x = size.width() / 2 - painter.fontMetrics().horizontalAdvance(text) / 2;
    host->drawText(painter, QPoint(x, size.height() / 2), text);
}

// "Select Song", or the search as typed; a search too long for the bar
// shows its end, where the player types.
QString SongSelect::titleText(const QFontMetrics& metrics, int width) const
{
    if (search.isEmpty())
        return QString::fromLatin1(TitleText);
    const QString withoutSearch = QString::fromLatin1(SearchText).arg(QString());
    const int room = width - 2 * TitleMargin - metrics.horizontalAdvance(withoutSearch);
    return QString::fromLatin1(SearchText).arg(metrics.elidedText(search, Qt::ElideLeft, room));
}

void SongSelect::paintTitleBar(Honkarama* host, QPainter& painter, QSize size, const QString& title)
{
    const int w = size.width();
    painter.setFont(QFont("Sans", TitlePointSize, 75, false));
    const QFontMetrics metrics = painter.fontMetrics();
    const int lineHeight = metrics.height();
    painter.fillRect(0, 0, w, lineHeight + TitleBarPadding, TitleBarColour);
    const int x = int(w / 2.0 - metrics.horizontalAdvance(title) / 2.0);
    host->drawText(painter, QPoint(x, lineHeight), title);
}

void SongSelect::highlightChanged()
{
    findRecordLine();
    if (preview)
        preview->highlight(highlightedSong());
}

void SongSelect::findRecordLine()
{
    recordLine.clear();
    const Song* song = highlightedSong();
    if (!song)
        return;
    const std::optional<Records::Best> best = Records::ofThisRun().best(*song);
    if (best)
        recordLine = QString::fromLatin1(RecordText).arg(best->score).arg(best->streak);
}

// A bar like the title's along the bottom of the window, over any song
// rows that scrolled down under it: the list writes the highlighted song's
// record there.
void SongSelect::paintBottomBar(Honkarama* host, QPainter& painter, QSize size, const QString& line)
{
    const int w = size.width();
    painter.setFont(FieldScene::textFont(BottomLinePointSize));
    const QFontMetrics metrics = painter.fontMetrics();
    const int barHeight = metrics.height() + TitleBarPadding;
    const int top = size.height() - barHeight;
    painter.fillRect(0, top, w, barHeight, TitleBarColour);
    const int x = int(w / 2.0 - metrics.horizontalAdvance(line) / 2.0);
    host->drawText(painter, QPoint(x, top + metrics.height()), line);
}
