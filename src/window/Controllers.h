#ifndef CONTROLLERS_H
#define CONTROLLERS_H

#include "ControlChange.h"

#include <QHash>
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

class ControllerReader;
class QKeyEvent;

// The game controllers plugged in, as the window's thread sees them: each
// plugged in or out says so on the console, and the one last used is the
// one in use. A control that goes down or comes up goes to the scene
// first, with its moment; what the scene leaves goes to it as the key the
// control stands for there, the arrows repeating while held as a held key
// repeats.
class Controllers : public QObject
{
    Q_OBJECT
public:
    // As the X server repeats a held key unless told otherwise.
    static constexpr int RepeatDelayMs = 660;
    static constexpr int RepeatIntervalMs = 40;

    struct Scene
    {
        // True where the scene takes the change itself.
        std::function<bool(const ControlChange&)> takes;
        // The key the control stands for on the scene, 0 for none.
        std::function<int(const ControlChange&)> keyOf;
        std::function<void(QKeyEvent*)> deliver;
        // The controller in use was unplugged.
        std::function<void(const ControllerInfo&)> unplugged;
    };

    explicit Controllers(const Scene& scene);
    ~Controllers() override;

    // Starts reading the controllers: those plugged in already are seen
    // at once, as is every one plugged in later.
    void follow();
    // The controller last used, or else the one plugged in last; null
    // where none is plugged in.
    const ControllerInfo* inUse() const;

private slots:
    void pluggedIn(const ControllerInfo& controller);
    void unplugged(const ControllerInfo& controller);
    void changed(const ControlChange& change);
    void repeat();

private:
    static QString idOf(const ControlChange& change);
    void sendKey(int key, bool down, bool autoRepeat);
    void stopRepeat();

    Scene scene;
    std::unique_ptr<ControllerReader> reader;
    QHash<int, ControllerInfo> plugged;
    int inUseDevice = -1;
    // The keys sent down for controls still held, by controller and control.
    QHash<QString, int> keysDown;
    QTimer repeatTimer;
    QString repeating;
    int repeatingKey = 0;
};

#endif
