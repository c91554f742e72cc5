#ifndef TESTSUPPORT_H
#define TESTSUPPORT_H

// Small helpers shared by the test programs: a clock the test sets by hand,
// a recorder of console lines, key events, and the real game window.

#include "Honkarama.h"
#include "SDLSupport.h"
#include "Settings.h"
#include "Song.h"
#include "Stopwatch.h"
#include "TestSongs.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QPointer>
#include <QStringList>
#include <algorithm>
#include <QTest>
#include <QtGlobal>

// A clock that only moves when the test says so. Its timers wait for the
// test too: they go off in fireDue() once the clock has reached their time.
class ManualClock : public Stopwatch
{
public:
    explicit ManualClock(qint64* now)
        : now(now)
    {
    }
    double nowMs() const override { return double(*now); }
    void start() override { startedAt = *now; }
    qint64 elapsed() const override { return *now - startedAt; }
    qint64 restart() override
    {
        const qint64 passed = elapsed();
        startedAt = *now;
        return passed;
    }
    void singleShot(int ms, QObject* receiver, const char* member) override
    {
        timers.append(Timer{ *now + ms, receiver, QByteArray(member) });
    }

    // Calls the slots whose time has come, earliest first.
    void fireDue()
    {
        std::stable_sort(timers.begin(), timers.end(), [](const Timer& a, const Timer& b) { return a.due < b.due; });
        while (!timers.isEmpty() && timers.first().due <= *now) {
            const Timer timer = timers.takeFirst();
            if (timer.receiver)
                QMetaObject::invokeMethod(timer.receiver, slotName(timer.member).constData());
        }
    }

private:
    struct Timer
    {
        qint64 due;
        QPointer<QObject> receiver;
        QByteArray member;
    };

    // SLOT(clearmsg()) is "1clearmsg()"; invokeMethod wants "clearmsg".
    static QByteArray slotName(const QByteArray& member) { return member.mid(1, member.indexOf('(') - 1); }

    qint64* now;
    qint64 startedAt = 0;
    QList<Timer> timers;
};

// Collects what the game writes through qDebug() and friends.
class ConsoleRecorder
{
public:
    ConsoleRecorder()
    {
        lines().clear();
        previous = qInstallMessageHandler(&ConsoleRecorder::record);
    }
    ~ConsoleRecorder() { qInstallMessageHandler(previous); }

    static QStringList& lines()
    {
        static QStringList recorded;
        return recorded;
    }
    int count(const QString& line) const { return lines().count(line); }

private:
    static void record(QtMsgType, const QMessageLogContext&, const QString& message)
    {
        lines().append(message);
    }
    QtMessageHandler previous;
};

inline void pressKey(QObject* scene, int key, bool autoRepeat = false)
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, QString(), autoRepeat);
    QMetaObject::invokeMethod(scene, "keyPressEvent", Q_ARG(QKeyEvent*, &event));
}

// A key the window system stamped `stamp` milliseconds, pressed or let go.
inline void stampedKey(QObject* scene, QEvent::Type type, int key, ulong stamp)
{
    QKeyEvent event(type, key, Qt::NoModifier);
    event.setTimestamp(stamp);
    QMetaObject::invokeMethod(scene, type == QEvent::KeyPress ? "keyPressEvent" : "keyReleaseEvent",
                              Q_ARG(QKeyEvent*, &event));
}

// Presses the keys of a list such as "Z, Ctrl+Shift+Z, Shift+Up, Space"
// one after another, each with its modifiers and the text it types.
inline void pressKeys(QObject* scene, const QString& keys)
{
    for (const QString& name : keys.split(QStringLiteral(", "), Qt::SkipEmptyParts)) {
        const int combination = QKeySequence::fromString(name, QKeySequence::PortableText)[0];
        const int key = combination & ~int(Qt::KeyboardModifierMask);
        const Qt::KeyboardModifiers modifiers(combination & int(Qt::KeyboardModifierMask));
        QString text;
        if (!(modifiers & Qt::ControlModifier) && key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde)
            text = (modifiers & Qt::ShiftModifier) ? QString(QChar(key)) : QString(QChar(key)).toLower();
        QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
        QMetaObject::invokeMethod(scene, "keyPressEvent", Q_ARG(QKeyEvent*, &event));
    }
}

inline void releaseKey(QObject* scene, int key, bool autoRepeat = false)
{
    QKeyEvent event(QEvent::KeyRelease, key, Qt::NoModifier, QString(), autoRepeat);
    QMetaObject::invokeMethod(scene, "keyReleaseEvent", Q_ARG(QKeyEvent*, &event));
}

// Opens the mixer once per test program, with the game's default buffer;
// tests run with SDL's dummy or disk audio driver.
inline bool openAudioOnce()
{
    static const bool opened = initializeSDLAudio(Settings::DefaultAudioBufferFrames);
    return opened;
}

// The game window as a test drives it: a frame can be painted and read back
// before it is shown.
class TestWindow : public Honkarama
{
public:
    QImage renderFrame()
    {
        setAutoBufferSwap(false);
        updateGL();
        makeCurrent();
        glFinish();
        QImage frame(width(), height(), QImage::Format_RGBA8888);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, width(), height(), GL_RGBA, GL_UNSIGNED_BYTE, frame.bits());
        swapBuffers();
        setAutoBufferSwap(true);
        return frame.mirrored().convertToFormat(QImage::Format_RGB32);
    }
};

inline QImage renderFrame(Honkarama* window)
{
    return static_cast<TestWindow*>(window)->renderFrame();
}

// The real game window, shown at its fixed size with all its resources.
inline Honkarama* openGameWindow()
{
    if (!openAudioOnce())
        return nullptr;
    Honkarama* window = new TestWindow;
    window->setFixedSize(1024, 640);
    window->show();
    if (!QTest::qWaitForWindowExposed(window) || !window->initialize()) {
        delete window;
        return nullptr;
    }
    return window;
}


#include <unistd.h> // setresuid, setresgid

// File permissions do not stop root, and the tests may run as root: for the
// life of this guard the process acts as an ordinary user, so a read-only
// file or folder really is read-only. Only where `asked`: a table's rows
// can ask for it or not.
class ActAsOrdinaryUser
{
public:
    static constexpr uid_t Nobody = 65534;
    explicit ActAsOrdinaryUser(bool asked = true)
        : wasRoot(asked && geteuid() == 0)
    {
        if (wasRoot)
            dropped = setresgid(Nobody, Nobody, 0) == 0 && setresuid(Nobody, Nobody, 0) == 0;
    }
    ~ActAsOrdinaryUser()
    {
        if (wasRoot) {
            if (setresuid(0, 0, 0) != 0 || setresgid(0, 0, 0) != 0)
                qFatal("could not become root again");
        }
    }
    bool ok() const { return !wasRoot || dropped; }

private:
    bool wasRoot;
    bool dropped = false;
};

#endif
