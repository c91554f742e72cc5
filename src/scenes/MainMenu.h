#ifndef MAINMENU_H
#define MAINMENU_H

#include "SceneBase.h"
#include "SongSelect.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QTimer>

class BGSpinner;
class QPainter;

// The menu every other scene returns to: "Start Game", "Song Editor",
// "Options", "Exit".
class MainMenu : public SceneBase
{
    Q_OBJECT
public:
    enum Item { ItemStartGame, ItemSongEditor, ItemOptions, ItemExit };

    explicit MainMenu(BGSpinner* spinner);

    void start() override;
    void stop() override;
    ScreenKeys::Screen keysScreen() const override;

    static QString itemToText(Item item);
    // How far the highlighted entry sways, in pixels, `elapsedMs` after the
    // sway started: a parabolic arc right, then left, once a second.
    static double swayOffset(qint64 elapsedMs);

    QTimer timer;
    QElapsedTimer animationTime;
    BGSpinner* spinner;
    int selected = 0;
    QList<Item> items;

public slots:
    void keyPressEvent(QKeyEvent* event) override;
    void paint(QSize size) override;

protected slots:
    void timeout();

private:
    void activate(Item item);
    void openOptions();
    void openSongSelection(class FieldScene* scene, SongSelect::Entries entries);
    // The chosen item stands `sway` units right of the middle.
    void paintItems(QPainter& painter, QSize size, double sway);
};

#endif
