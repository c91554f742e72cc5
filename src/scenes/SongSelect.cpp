#include "SongSelect.h"

#include "BGSpinner.h"
#include "FieldScene.h"
#include "Game.h"
#include "GameClock.h"
#include "Honkarama.h"
#include "LeftOutView.h"
#include "MainMenu.h"
#include "PracticeScreen.h"
#include "Records.h"
#include "Settings.h"
#include "SDLSupport.h"
#include "ShownName.h"
#include "Song.h"
#include "SongLibrary.h"
#include "SongListLayout.h"
#include "SongOrder.h"
#include "SongPreview.h"

#include <QDateTime>
#include <QKeyEvent>
#include <QPainter>

namespace {

const int FrameIntervalMs = 20;
const int TitleBarPadding = 20;
const QColor TitleBarColour(225, 102, 0, 200);
const char* const TitleText = "Select Song";
const char* const RecordText = "Best: %1 points, streak %2";
const char* const NewSongText = "New song";
// The title while the player types to find a song, and the list's one line
// when no song's name holds what was typed.
const char* const SearchText = "Search: %1";
const char* const NoMatchText = "No match";
const int TitleMargin = 20;

// How the screen names the list's own keys.
const char* const OrderLabelText = "%1 (Tab)";
const char* const LeftOutLineText = "%1: F3 shows why";

const char* const TempoText = "%1 BPM";
const char* const BestText = "Best %1";
const char* const ProblemText = "Unplayable: %1";
// The tag of a song whose file names no difficulty.
const char* const UnknownDifficultyText = "?";

// The highlighted row's bar: the title bar's orange, lighter, with an edge
// of it at full strength.
const QColor HighlightColour(255, 236, 200, 200);
const QColor HighlightEdgeColour(225, 102, 0);
const int HighlightEdgeWidth = 3;
const int TagRadius = 6;
const QColor TagTextColour(255, 255, 255);
// The second line of a row, in the game's red with a lighter shadow.
const TextSprites::Look DetailsLook{ QColor(167, 19, 19), QColor(0, 0, 0), QPointF(2.0, 2.0) };
const TextSprites::Look TagLook{ TagTextColour, Qt::transparent, QPointF(0.0, 0.0) };
// The difficulties' own colours, told apart by lightness too: a green, a
// blue, a red and a purple, and a grey for none.
const QColor DifficultyColours[] = { QColor(110, 110, 110), QColor(40, 140, 60), QColor(30, 95, 190),
                                     QColor(200, 45, 30), QColor(120, 40, 150) };
const int SecondsPerMinute = 60;

} // namespace

SongSelect::SongSelect(FieldScene* scene, BGSpinner* spinner, Entries entries)
    : spinner(spinner)
    , scene(scene)
    , newSongRows(entries == NewSongAndLibrarySongs ? 1 : 0)
{
    // What changed in the song folders since the list last opened.
    SongLibrary& library = SongLibrary::ofThisRun();
    library.refresh();
    shownOrder = SongListState::ofThisRun().order();
    sortList();
    leftOut = library.unreadableCount() + library.size() - listed.size();
    // A game's list opens on the song played last.
    if (entries == LibrarySongs)
        highlightSong(library.songOfFile(SongListState::ofThisRun().lastPlayedFile()));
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
    const int place = song ? listed.indexOf(const_cast<Song*>(song)) : -1;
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

const Song* SongSelect::rowSong(int row) const
{
    const int place = row - newSongRows;
    return place >= 0 && place < listed.size() ? listed.at(place) : nullptr;
}

QString SongSelect::rowText(int row) const
{
    const Song* song = rowSong(row);
    if (!song)
        return QString::fromLatin1(NewSongText);
    return song->name.isEmpty() ? SongOrder::fileNameOf(*song) : song->name;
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
    return searchMatchesNothing() ? nullptr : rowSong(selected);
}

ScreenKeys::Screen SongSelect::keysScreen() const
{
    return leftOutShown ? ScreenKeys::SongListLeftOut : ScreenKeys::SongList;
}

void SongSelect::keyPressEvent(QKeyEvent* event)
{
    if (leftOutShown) {
        if (!leftOutShown->keyPressEvent(event))
            leftOutShown.reset();
        return;
    }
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
    // The list's order, and the files it leaves out.
    case ScreenKeys::NextOrder:
        changeOrder(1);
        break;
    case ScreenKeys::OrderBefore:
        changeOrder(-1);
        break;
    case ScreenKeys::LeftOut:
        showLeftOut();
        break;
    case ScreenKeys::PracticeSetUp:
        setUpPractice();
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

void SongSelect::changeOrder(int step)
{
    const Song* highlighted = rowSong(selected);
    shownOrder = SongListState::Order((shownOrder + step + SongListState::OrderCount) % SongListState::OrderCount);
    SongListState::ofThisRun().setOrder(shownOrder);
    sortList();
    if (highlighted)
        selected = newSongRows + listed.indexOf(const_cast<Song*>(highlighted));
    // The search keeps to the new order.
    setSearch(search);
}

void SongSelect::sortList()
{
    // The editor opens every song; a game only one it can play to its end.
    QVector<Song*> inLibraryOrder;
    inLibraryOrder.reserve(SongLibrary::ofThisRun().size());
    for (Song* song : SongLibrary::ofThisRun().songs()) {
        if (newSongRows > 0 || song->isPlayable())
            inLibraryOrder << song;
    }
    listed = SongOrder::sorted(inLibraryOrder, shownOrder, Records::ofThisRun(), SongListState::ofThisRun());
}

// Every file a game cannot play, in the editor's list too, where those the
// editor opens are listed, marked, and the view says why in full.
void SongSelect::showLeftOut()
{
    leftOutShown = std::make_unique<LeftOutView>(SongLibrary::ofThisRun().leftOut());
}

void SongSelect::chooseSong()
{
    // The scene works on the library's own entry, so the editor's changes
    // are what later games play. A new song joins the library at once.
    const bool newSong = selected < newSongRows;
    Song* song = newSong ? nullptr : const_cast<Song*>(rowSong(selected));
    if (!newSong && !song)
        return;
    preview.reset();
    if (newSong)
        song = SongLibrary::ofThisRun().add(Song::newSong());
    else if (newSongRows == 0)
        SongListState::ofThisRun().played(SongOrder::fileNameOf(*song), QDateTime::currentMSecsSinceEpoch());
    scene->setSong(song);
    delete spinner;
    spinner = nullptr;
    host->noise->pause();
    host->setScene(scene);
}

// A practice of the highlighted song, in a list of songs to play.
void SongSelect::setUpPractice()
{
    Song* song = const_cast<Song*>(highlightedSong());
    if (!song || !qobject_cast<Game*>(scene))
        return;
    preview.reset();
    delete scene;
    scene = nullptr;
    host->setScene(new PracticeScreen(song, spinner));
}

void SongSelect::backToMenu()
{
    preview.reset();
    delete scene;
    scene = nullptr;
    host->setScene(new MainMenu(spinner));
}

QString SongSelect::tempoText(const Song& song)
{
    return QString::fromLatin1(TempoText).arg(song.bpm);
}

QString SongSelect::lengthText(const Song& song)
{
    const qint64 seconds = song.lengthSeconds();
    return QStringLiteral("%1:%2").arg(seconds / SecondsPerMinute).arg(seconds % SecondsPerMinute, 2, 10, QLatin1Char('0'));
}

QString SongSelect::bestText(const Song& song)
{
    const std::optional<Records::Best> best = Records::ofThisRun().best(song);
    return best ? QString::fromLatin1(BestText).arg(best->score) : QString();
}

QColor SongSelect::difficultyColour(int difficulty)
{
    return DifficultyColours[difficulty >= Song::Easy && difficulty <= Song::Insane ? difficulty : 0];
}

SongSelect::RowTexts SongSelect::rowTextsOf(const Song* song, const QString& name, QSize size)
{
    RowTexts texts;
    const QFontMetrics names = SongListLayout::metricsOf(SongListLayout::nameFont());
    texts.name = ShownName::fitting(name, names, SongListLayout::nameRoom(size));
    if (!song)
        return texts;
    const QFontMetrics details = SongListLayout::metricsOf(SongListLayout::detailsFont());
    const SongListLayout::Columns columns = SongListLayout::columns(size, 0);
    if (!song->isPlayable()) {
        texts.problem = ShownName::fitting(QString::fromLatin1(ProblemText).arg(song->playProblemText()), details,
                                           columns.problemWidth);
        return texts;
    }
    texts.tempo = ShownName::fitting(tempoText(*song), details, columns.tempoWidth);
    texts.length = ShownName::fitting(lengthText(*song), details, columns.lengthWidth);
    texts.best = ShownName::fitting(bestText(*song), details, columns.bestWidth);
    return texts;
}

const SongSelect::RowTexts& SongSelect::rowTexts(int row, QSize size) const
{
    const Song* song = rowSong(row);
    if (!song) {
        if (!newSongTextsMade)
            newSongTexts = rowTextsOf(nullptr, rowText(row), size);
        newSongTextsMade = true;
        return newSongTexts;
    }
    auto texts = shownTexts.constFind(song);
    if (texts == shownTexts.constEnd())
        texts = shownTexts.insert(song, rowTextsOf(song, rowText(row), size));
    return *texts;
}

void SongSelect::paint(QSize size)
{
    paintMenuBackdrop(*spinner, size);

    // The clock is read once: the texts are the frame's, however often
    // they are painted.
    const double sway = MainMenu::swayOffset(animationTime.elapsed());
    host->paintOverlay([&](QPainter& painter) {
        painter.setRenderHint(QPainter::Antialiasing);
        if (leftOutShown) {
            leftOutShown->paint(host, painter, size);
            return;
        }
        if (searchMatchesNothing())
            paintNoMatch(painter, size);
        else
            paintSongList(painter, size, sway);
        paintTitleBar(host, painter, size, titleText(size.width()));
        paintOrder(host, painter, size, shownOrder);
        if (leftOut > 0)
            paintLeftOutLine(painter, size);
        // A song without a record leaves the bottom of the list as it is.
        if (!recordLine.isEmpty())
            paintBottomBar(host, painter, size, recordLine);
    });
}

void SongSelect::paintHighlightBar(QPainter& painter, QSize size, bool leftOutLine)
{
    const QRect bar = SongListLayout::highlightBar(size, leftOutLine);
    painter.fillRect(bar, HighlightColour);
    painter.setPen(QPen(HighlightEdgeColour, HighlightEdgeWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(bar);
}

// Only the rows that fit whole between the bars are looked at, however
// long the list.
void SongSelect::paintSongList(QPainter& painter, QSize size, double sway)
{
    const bool line = leftOut > 0;
    paintHighlightBar(painter, size, line);
    const int highlight = search.isEmpty() ? selected : place;
    const int around = SongListLayout::rowsAround(size, line);
    for (int offset = -around; offset <= around; ++offset) {
        const int shown = highlight + offset;
        if (shown < 0 || shown >= shownCount())
            continue;
        const int row = shownRow(shown);
        paintRow(host, painter, size, rowSong(row), rowTexts(row, size), SongListLayout::rowTop(size, line, offset),
                 offset == 0 ? sway : 0);
    }
}

void SongSelect::paintRow(Honkarama* host, QPainter& painter, QSize size, const Song* song, const RowTexts& texts,
                          int top, double sway)
{
    painter.setFont(SongListLayout::nameFont());
    const int width = painter.fontMetrics().horizontalAdvance(texts.name);
    host->drawText(painter, QPoint(SongListLayout::nameLeft(size, width, sway), SongListLayout::nameBaseline(top)),
                   texts.name);
    if (song)
        paintDetails(host, painter, size, *song, texts, top, sway);
}

void SongSelect::paintDetails(Honkarama* host, QPainter& painter, QSize size, const Song& song, const RowTexts& texts,
                              int top, double sway)
{
    const SongListLayout::Columns columns = SongListLayout::columns(size, sway);
    painter.setFont(SongListLayout::detailsFont());
    const QFontMetrics metrics = painter.fontMetrics();
    const int baseline = SongListLayout::detailsBaseline(top);

    const QRect tag = SongListLayout::tagBox(columns, top);
    painter.setPen(Qt::NoPen);
    painter.setBrush(difficultyColour(song.difficultyKnown ? song.difficulty : 0));
    painter.drawRoundedRect(tag, TagRadius, TagRadius);
    painter.setBrush(Qt::NoBrush);
    const QString word = song.difficultyKnown ? Song::difficultyToText(song.difficulty)
                                              : QString::fromLatin1(UnknownDifficultyText);
    const int wordLeft = tag.left() + (tag.width() - metrics.horizontalAdvance(word)) / 2;
    host->drawText(painter, QPointF(wordLeft, baseline), word, TagLook);

    if (!texts.problem.isEmpty()) {
        host->drawText(painter, QPointF(columns.problemLeft, baseline), texts.problem, DetailsLook);
        return;
    }
    host->drawText(painter, QPointF(columns.tempoRight - metrics.horizontalAdvance(texts.tempo), baseline), texts.tempo,
                   DetailsLook);
    host->drawText(painter, QPointF(columns.lengthRight - metrics.horizontalAdvance(texts.length), baseline),
                   texts.length, DetailsLook);
    if (!texts.best.isEmpty())
        host->drawText(painter, QPointF(columns.bestLeft, baseline), texts.best, DetailsLook);
}

// Where the highlighted song's name would stand, standing still.
void SongSelect::paintNoMatch(QPainter& painter, QSize size)
{
    painter.setFont(SongListLayout::nameFont());
    const QString text = QString::fromLatin1(NoMatchText);
    const int x = SongListLayout::nameLeft(size, painter.fontMetrics().horizontalAdvance(text), 0);
    host->drawText(painter, QPoint(x, SongListLayout::nameBaseline(SongListLayout::rowTop(size, leftOut > 0, 0))), text);
}

QString SongSelect::orderLabel(SongListState::Order order)
{
    return QString::fromLatin1(OrderLabelText).arg(SongOrder::orderText(order));
}

void SongSelect::paintOrder(Honkarama* host, QPainter& painter, QSize size, SongListState::Order order)
{
    painter.setFont(SongListLayout::orderFont());
    const QString label = orderLabel(order);
    const int x = SongListLayout::orderRight(size) - painter.fontMetrics().horizontalAdvance(label);
    host->drawText(painter, QPointF(x, SongListLayout::orderBaseline()), label, DetailsLook);
}

void SongSelect::paintLeftOutLine(QPainter& painter, QSize size)
{
    painter.setFont(SongListLayout::lineFont());
    const QString line = QString::fromLatin1(LeftOutLineText).arg(LeftOutView::countText(leftOut));
    const int x = size.width() / 2 - painter.fontMetrics().horizontalAdvance(line) / 2;
    host->drawText(painter, QPointF(x, SongListLayout::leftOutBaseline(size)), line, DetailsLook);
}

// "Select Song", or the search as typed; a search too long for the bar
// shows its end, where the player types. The title keeps clear of the
// order at the bar's right end, and as clear of its left end.
QString SongSelect::titleText(int width) const
{
    if (search.isEmpty())
        return QString::fromLatin1(TitleText);
    const QFontMetrics metrics = SongListLayout::metricsOf(SongListLayout::titleFont());
    const int orderWidth = SongListLayout::metricsOf(SongListLayout::orderFont()).horizontalAdvance(orderLabel(shownOrder));
    const QString withoutSearch = QString::fromLatin1(SearchText).arg(QString());
    const int room = width - 2 * (orderWidth + 2 * TitleMargin) - metrics.horizontalAdvance(withoutSearch);
    return QString::fromLatin1(SearchText).arg(metrics.elidedText(search, Qt::ElideLeft, std::max(0, room)));
}

void SongSelect::paintTitleBar(Honkarama* host, QPainter& painter, QSize size, const QString& title)
{
    const int w = size.width();
    painter.setFont(SongListLayout::titleFont());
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

// A bar like the title's along the bottom of the window: the list writes
// the highlighted song's record there.
void SongSelect::paintBottomBar(Honkarama* host, QPainter& painter, QSize size, const QString& line)
{
    painter.setFont(SongListLayout::recordFont());
    const QFontMetrics metrics = painter.fontMetrics();
    const QRect bar = SongListLayout::recordBar(size);
    painter.fillRect(bar, TitleBarColour);
    const int x = int(size.width() / 2.0 - metrics.horizontalAdvance(line) / 2.0);
    host->drawText(painter, QPoint(x, bar.top() + metrics.height()), line);
}
