/*
 * Shows the logo and a prompt until a key opens the main menu. start() sets a timer whose ticks
 * ask the host for a repaint, and paint() then draws the backdrop, the logo and the prompt, in
 * that order. The spinner is handed on to the menu.
 */
#include "TitleScreen.h"

#include "BGSpinner.h"
#include "Honkarama.h"
#include "MainMenu.h"
#include "SDLSupport.h"
#include "Settings.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

const int FrameIntervalMs = 20;
const int PromptBelowLogo = 20;
const char* const PromptText = "Press any key";

} // namespace

TitleScreen::TitleScreen(BGSpinner* spinner)
    : spinner(spinner)
{
}

void TitleScreen::start()
{
    connect(&timer, SIGNAL(timeout()), this, SLOT(timeout()));
    timer.start(FrameIntervalMs);
    spinner->start();
    host->noise->play();
}

// Nothing to undo here: the timer is a member and ends with the scene.
void TitleScreen::stop()
{
}

void TitleScreen::timeout()
{
    host->updateGL();
}

ScreenKeys::Screen TitleScreen::keysScreen() const
{
    return ScreenKeys::TitleScreen;
}

void TitleScreen::keyPressEvent(QKeyEvent* event)
{
    // Any key at all, modifiers and auto-repeats included, but those the
    // window keeps (F1, F11, Alt+Enter), which never come here. The title
    // screen is gone once setScene returns.
    if (ScreenKeys::actionOf(ScreenKeys::TitleScreen, event, Settings::ofThisRun()) == ScreenKeys::AnyOther)
        host->setScene(new MainMenu(spinner));
}

void TitleScreen::paint(QSize size)
{
    const int w = size.width();
    const int h = size.height();

    paintMenuBackdrop(*spinner, size);

    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor3f(1, 1, 1);
    // Half the width and a third of the height, centred: at 800 by 600 it is 400 by 200, placed at
    // 200, 200.
    host->paintPicture(host->logoTexture, QRect(w / 4, h / 3, (w / 4) * 2, h / 3));
    glColor3f(1, 1, 1);

    host->paintOverlay([&](QPainter& painter) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setFont(QFont("Sans", 40, 75, false));
        const QString prompt = QString::fromLatin1(PromptText);
        // Measured with the font set just above, so setFont must come first.
        const int x = w / 2 - painter.fontMetrics().horizontalAdvance(prompt) / 2;
        const int y = (h / 3) * 2 + PromptBelowLogo;
        host->drawText(painter, QPoint(x, y), prompt);
    });
}
