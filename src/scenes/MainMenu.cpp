#include "MainMenu.h"

#include "BGSpinner.h"
#include "Game.h"
#include "Honkarama.h"
#include "OptionsScreen.h"
#include "Settings.h"
#include "SDLSupport.h"
#include "SongEditor.h"
#include "SongSelect.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <cmath>

namespace {

const int FrameIntervalMs = 20;
const int FirstItemBelowLogo = 100;
const int ItemGap = 10;

} // namespace

MainMenu::MainMenu(BGSpinner* spinner)
    : spinner(spinner)
{
    items << ItemStartGame << ItemSongEditor << ItemOptions << ItemExit;
}

void MainMenu::start()
{
    connect(&timer, SIGNAL(timeout()), this, SLOT(timeout()));
    timer.start(FrameIntervalMs);
    spinner->start();
    host->noise->play();
    animationTime.start();
}

void MainMenu::stop()
{
}

void MainMenu::timeout()
{
    host->updateGL();
}

QString MainMenu::itemToText(Item item)
{
    switch (item) {
    case ItemStartGame:
        return QStringLiteral("Start Game");
    case ItemSongEditor:
        return QStringLiteral("Song Editor");
    case ItemOptions:
        return QStringLiteral("Options");
    case ItemExit:
        return QStringLiteral("Exit");
    }
    return QString();
}

double MainMenu::swayOffset(qint64 elapsedMs)
{
    const double seconds = elapsedMs / 1000.0;
    const double fromMiddle = (seconds - std::floor(seconds)) * 1000.0 - 500.0;
    const int b = static_cast<int>(fromMiddle);
    const int a = b < 0 ? b + 250 : b - 250;
    double d = std::pow(a, 2.0) - 62500.0;
    if (b < 0)
        d = -d;
    return d * 0.001;
}

ScreenKeys::Screen MainMenu::keysScreen() const
{
    return ScreenKeys::MainMenu;
}

void MainMenu::keyPressEvent(QKeyEvent* event)
{
    const int last = items.size() - 1;
    switch (ScreenKeys::actionOf(ScreenKeys::MainMenu, event, Settings::ofThisRun())) {
    case ScreenKeys::Next:
        selected = selected == last ? 0 : selected + 1;
        break;
    case ScreenKeys::Previous:
        selected = selected == 0 ? last : selected - 1;
        break;
    case ScreenKeys::Choose:
        activate(items.at(selected));
        break;
    default:
        break;
    }
}

void MainMenu::activate(Item item)
{
    switch (item) {
    case ItemStartGame:
        openSongSelection(new Game, SongSelect::LibrarySongs);
        break;
    case ItemSongEditor:
        openSongSelection(new SongEditor, SongSelect::NewSongAndLibrarySongs);
        break;
    case ItemOptions:
        openOptions();
        break;
    case ItemExit:
        QCoreApplication::exit(0);
        break;
    }
}

void MainMenu::openOptions()
{
    // The menu is deleted inside setScene; the spinner goes on turning.
    host->setScene(new OptionsScreen(spinner));
}

void MainMenu::openSongSelection(FieldScene* scene, SongSelect::Entries entries)
{
    SongSelect* selection = new SongSelect(scene, new BGSpinner, entries);
    delete spinner;
    spinner = nullptr;
    // The menu is deleted inside setScene.
    host->setScene(selection);
}

void MainMenu::paint(QSize size)
{
    const int w = size.width();
    const int h = size.height();

    paintMenuBackdrop(*spinner, size);

    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor3f(1, 1, 1);
    host->paintPicture(host->logoTexture, QRect(w / 4, 0, (w / 4) * 2, h / 3));

    // The clock is read once: the texts are the frame's, however often
    // they are painted.
    const double sway = swayOffset(animationTime.elapsed());
    host->paintOverlay([&](QPainter& painter) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setFont(QFont("Sans", 40, 75, false));
        paintItems(painter, size, sway);
    });
}

void MainMenu::paintItems(QPainter& painter, QSize size, double sway)
{
    const int w = size.width();
    const QFontMetrics metrics = painter.fontMetrics();
    float y = size.height() / 3 + FirstItemBelowLogo;
    for (int i = 0; i < items.size(); ++i) {
        const QString text = itemToText(items.at(i));
        float x = w / 2 - metrics.horizontalAdvance(text) / 2;
        if (i == selected)
            x += sway;
        host->drawText(painter, QPoint(int(x), int(y)), text);
        y += metrics.height() + ItemGap;
    }
}
