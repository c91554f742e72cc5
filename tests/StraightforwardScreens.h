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

// Every song of the library in a row, on screen or not, the highlighted
// one at half the height and standing still, under the title bar.
class SongList : public SceneBase
{
public:
    BGSpinner spinner;
    int selected = 0;

    void paint(QSize size) override
    {
        const int w = size.width();
        const int h = size.height();
        StraightforwardDrawing::paintMenuBackground(*host, size, spinner);

        QPainter painter(&host->overlay);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setFont(menuFont());
        const QFontMetrics metrics = painter.fontMetrics();
        float y = h / 2 - metrics.height() * selected;
        for (const Song& listed : qAsConst(Song::cache)) {
            host->drawText(painter, QPoint(int(w / 2 - metrics.horizontalAdvance(listed.name) / 2), int(y)),
                           listed.name);
            y += metrics.height();
        }
        painter.fillRect(0, 0, w, metrics.height() + 20, QColor(225, 102, 0, 200));
        const QString title = QStringLiteral("Select Song");
        host->drawText(painter, QPoint(int(w / 2.0 - metrics.horizontalAdvance(title) / 2.0), metrics.height()),
                       title);
        painter.end();
        StraightforwardDrawing::paintOverlay(*host);
    }
};

} // namespace StraightforwardScreens

#endif
