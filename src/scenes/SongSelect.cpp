#include "SongSelect.h"

#include "BGSpinner.h"
#include "FieldScene.h"
#include "Honkarama.h"
#include "MainMenu.h"
#include "Records.h"
#include "SDLSupport.h"
#include "Song.h"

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

} // namespace

SongSelect::SongSelect(FieldScene* scene, BGSpinner* spinner, Entries entries)
    : spinner(spinner)
    , scene(scene)
    , newSongRows(entries == NewSongAndLibrarySongs ? 1 : 0)
{
    findRecordLine();
}

void SongSelect::start()
{
    connect(&timer, SIGNAL(timeout()), this, SLOT(timeout()));
    timer.start(FrameIntervalMs);
    spinner->start();
    animationTime.start();
    host->noise->play();
}

void SongSelect::stop()
{
}

void SongSelect::highlightSong(const Song* song)
{
    const int index = Song::indexInLibrary(song);
    if (index >= 0)
        selected = newSongRows + index;
    findRecordLine();
}

void SongSelect::timeout()
{
    host->updateGL();
}

int SongSelect::rowCount() const
{
    return newSongRows + Song::cache.size();
}

int SongSelect::songIndex(int row) const
{
    return row - newSongRows;
}

QString SongSelect::rowText(int row) const
{
    return songIndex(row) < 0 ? QString::fromLatin1(NewSongText) : Song::cache.at(songIndex(row)).name;
}

void SongSelect::keyPressEvent(QKeyEvent* event)
{
    const int last = rowCount() - 1;
    switch (event->key()) {
    case Qt::Key_Up:
        selected = selected == 0 ? last : selected - 1;
        findRecordLine();
        break;
    case Qt::Key_Down:
        selected = selected == last ? 0 : selected + 1;
        findRecordLine();
        break;
    case Qt::Key_Return:
        if (rowCount() > 0)
            chooseSong();
        break;
    case Qt::Key_Escape:
        backToMenu();
        break;
    default:
        break;
    }
}

void SongSelect::chooseSong()
{
    // The scene works on the library's own entry, so the editor's changes
    // are what later games play. A new song joins the library at once.
    const int index = songIndex(selected);
    scene->setSong(index < 0 ? Song::addToLibrary(Song::newSong()) : &Song::cache[index]);
    delete spinner;
    spinner = nullptr;
    host->noise->pause();
    host->setScene(scene);
}

void SongSelect::backToMenu()
{
    delete scene;
    scene = nullptr;
    host->setScene(new MainMenu(spinner));
}

void SongSelect::paint(QSize size)
{
    host->paintMenuBackground(size);
    spinner->paint(size);

    QPainter painter(&host->overlay);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(QFont("Sans", TitlePointSize, 75, false));
    paintSongList(painter, size);
    paintTitleBar(host, painter, size, QString::fromLatin1(TitleText));
    // A song without a record leaves the bottom of the list as it is.
    if (!recordLine.isEmpty())
        paintBottomBar(host, painter, size, recordLine);
    painter.end();

    host->paintOverlay();
}

void SongSelect::paintSongList(QPainter& painter, QSize size)
{
    const int w = size.width();
    const QFontMetrics metrics = painter.fontMetrics();
    const int lineHeight = metrics.height();
    // The highlighted song always stands at half the height; the list
    // scrolls around it.
    float y = size.height() / 2 - lineHeight * selected;
    for (int i = 0; i < rowCount(); ++i, y += lineHeight) {
        // A row a whole line beyond the window's edge, shadow and all,
        // cannot touch it.
        if (y < -lineHeight || y > size.height() + lineHeight)
            continue;
        const QString name = rowText(i);
        float x = w / 2 - metrics.horizontalAdvance(name) / 2;
        if (i == selected)
            x += MainMenu::swayOffset(animationTime.elapsed());
        host->drawText(painter, QPoint(int(x), int(y)), name);
    }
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

void SongSelect::findRecordLine()
{
    recordLine.clear();
    const int index = songIndex(selected);
    if (index < 0 || index >= Song::cache.size())
        return;
    const std::optional<Records::Best> best = Records::ofThisRun().best(Song::cache.at(index));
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
