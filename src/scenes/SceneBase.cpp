#include "SceneBase.h"

#include "BGSpinner.h"
#include "ControlChange.h"
#include "ControllerMappings.h"
#include "Honkarama.h"
#include "Settings.h"

SceneBase::SceneBase()
    : QObject(nullptr)
{
}

void SceneBase::start()
{
}

void SceneBase::stop()
{
}

void SceneBase::windowDeactivated()
{
}

bool SceneBase::agreesToClose()
{
    return true;
}

ScreenKeys::Screen SceneBase::keysScreen() const
{
    return ScreenKeys::TitleScreen;
}

const Settings& SceneBase::keySettings() const
{
    return Settings::ofThisRun();
}

void SceneBase::showKeys(const QKeyEvent*)
{
    const ScreenKeys::Screen screen = keysScreen();
    host->showKeys(ScreenKeys::of(screen).name, ScreenKeys::helpLines(screen, keySettings()));
}

bool SceneBase::takesControl(const ControlChange&)
{
    return false;
}

int SceneBase::keyOfControl(const ControlChange& change) const
{
    return ControllerMappings::menuKeyOf(change.controller.isPad, change.control);
}

void SceneBase::controllerUnplugged(const ControllerInfo&)
{
}

void SceneBase::keyPressEvent(QKeyEvent*)
{
}

void SceneBase::keyReleaseEvent(QKeyEvent*)
{
}

void SceneBase::paint(QSize)
{
}

void SceneBase::paintMenuBackdrop(BGSpinner& spinner, QSize size)
{
    // At one pixel a unit the picture is laid and the rays blended over it,
    // as they always were. On a larger or smaller window that would fill
    // every pixel twice, which the software renderer feels; there the rays
    // lay the picture themselves.
    if (host->pictureFrame().isOneToOne()) {
        host->paintMenuBackground(size);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        spinner.paint(size);
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
    } else {
        host->setUpMenuUnits(size);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        spinner.paintOverPicture(size, host->pictureShownAt(host->menuBackgroundTexture, size));
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
    }
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The renderer's threads draw the backdrop while this one writes the
    // frame's texts.
    glFlush();
}
