#ifndef STRAIGHTFORWARDSCREENS_H
#define STRAIGHTFORWARDSCREENS_H

// The title, the main menu and the song list drawn the straightforward way
// (see StraightforwardDrawing.h), with the same texts at the same places as
// the game's screens. The picture tests hold the game's menus to these, and
// the benchmark measures the menus against them.

#include "BGSpinner.h"
#include "Honkarama.h"
#include "SceneBase.h"
#include "Song.h"
#include "SongLibrary.h"
#include "SongListLayout.h"
#include "SongSelect.h"
#include "StraightforwardDrawing.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStringList>

namespace StraightforwardScreens {

inline QFont menuFont()
{
    return QFont("Sans", 40, 75, false);
}

class Title : public SceneBase
{
public:
    BGSpinner spinner;

    void paint(QSize size) override
    {
        const int w = size.width();
        const int h = size.height();
        StraightforwardDrawing::paintMenuBackground(*host, size, spinner);
        StraightforwardDrawing::paintLogo(*host, size, QRectF(w / 4, h / 3, (w / 4) * 2, h / 3));

        QPainter painter(&host->overlay);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setFont(menuFont());
        const QString prompt = QStringLiteral("Press any key");
        host->drawText(painter, QPoint(w / 2 - painter.fontMetrics().horizontalAdvance(prompt) / 2, (h / 3) * 2 + 20),
                       prompt);
        painter.end();
        StraightforwardDrawing::paintOverlay(*host);
    }
};

// The highlighted item stands still here; in the game it sways.
class MainMenu : public SceneBase
{
public:
    BGSpinner spinner;

    void paint(QSize size) override
    {
        const int w = size.width();
        const int h = size.height();
        StraightforwardDrawing::paintMenuBackground(*host, size, spinner);
        StraightforwardDrawing::paintLogo(*host, size, QRectF(w / 4, 0, (w / 4) * 2, h / 3));

        QPainter painter(&host->overlay);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setFont(menuFont());
        const QFontMetrics metrics = painter.fontMetrics();
        float y = h / 3 + 100;
        for (const QString& item : { QStringLiteral("Start Game"), QStringLiteral("Song Editor"), QStringLiteral("Options"),
                                     QStringLiteral("Exit") }) {
            host->drawText(painter, QPoint(w / 2 - metrics.horizontalAdvance(item) / 2, int(y)), item);
            y += metrics.height() + 10;
        }
        painter.end();
        StraightforwardDrawing::paintOverlay(*host);
    }
};

// Every song of the library, each row drawn where it fits whole between
// the bars, its texts worked out anew every frame; the highlighted one in
// the middle, standing still, under the title bar with the order.
class SongList : public SceneBase
{
public:
    BGSpinner spinner;
    int selected = 0;

    void paint(QSize size) override
    {
        StraightforwardDrawing::paintMenuBackground(*host, size, spinner);

        QPainter painter(&host->overlay);
        painter.setRenderHint(QPainter::Antialiasing);
        SongSelect::paintHighlightBar(painter, size, false);
        const int around = SongListLayout::rowsAround(size, false);
        const QVector<Song*>& songs = SongLibrary::ofThisRun().songs();
        for (int index = 0; index < songs.size(); ++index) {
            const int offset = index - selected;
            if (offset < -around || offset > around)
                continue;
            const Song* song = songs.at(index);
            SongSelect::paintRow(host, painter, size, song, SongSelect::rowTextsOf(song, song->name, size),
                                 SongListLayout::rowTop(size, false, offset), 0);
        }
        SongSelect::paintTitleBar(host, painter, size, QStringLiteral("Select Song"));
        SongSelect::paintOrder(host, painter, size, SongListState::ByDifficulty);
        painter.end();
        StraightforwardDrawing::paintOverlay(*host);
    }
};

} // namespace StraightforwardScreens

#endif
