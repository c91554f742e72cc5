#ifndef SCENEBASE_H
#define SCENEBASE_H

#include "ScreenKeys.h"

#include <QObject>
#include <QSize>

class BGSpinner;
class Honkarama;
struct ControlChange;
struct ControllerInfo;
class QKeyEvent;
class Settings;

// One screen of the game. The window shows one scene at a time: it starts
// it, forwards keys and paint requests to it, and stops and deletes it when
// the next scene takes over.
class SceneBase : public QObject
{
    Q_OBJECT
public:
    SceneBase();

    virtual void start();
    virtual void stop();
    // The window is about to close. True lets it; a scene that first asks
    // the player says false, and closes the window itself once answered.
    virtual bool agreesToClose();
    // Another window has taken the keyboard: keys let go there never come
    // here. A song pauses.
    virtual void windowDeactivated();
    // The keys the scene takes now, as its table gives them, with the
    // player's play keys.
    virtual ScreenKeys::Screen keysScreen() const;
    virtual const Settings& keySettings() const;
    // F1, which went down with `event`: the window shows the scene's keys
    // over it.
    virtual void showKeys(const QKeyEvent* event);
    // A control of a game controller went down or came up. True where the
    // scene takes it itself; by default none does, and the window hands
    // the scene the key keyOfControl gives, as a key without a stamp.
    virtual bool takesControl(const ControlChange& change);
    // The key a control stands for on the scene: by default the menus'
    // (ControllerMappings::menuKeyOf).
    virtual int keyOfControl(const ControlChange& change) const;
    // The controller in use was unplugged.
    virtual void controllerUnplugged(const ControllerInfo& controller);

    // Set by Honkarama::setScene just before start(); null before.
    Honkarama* host = nullptr;

public slots:
    virtual void keyPressEvent(QKeyEvent* event);
    virtual void keyReleaseEvent(QKeyEvent* event);
    virtual void paint(QSize size);

protected:
    // The menus' backdrop: the background picture with the spinner's rays
    // over it. Leaves the menus' units set up, the origin at the top left.
    void paintMenuBackdrop(BGSpinner& spinner, QSize size);
};

#endif
