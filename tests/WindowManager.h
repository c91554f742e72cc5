#ifndef WINDOWMANAGER_H
#define WINDOWMANAGER_H

// A window manager on the test's display, as on a player's desktop: it
// frames, places and focuses windows, and it is what makes a window
// fullscreen or maximised when the window asks. Without one, a window
// stays the size it is.

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class WindowManager
{
public:
    static constexpr int StartTimeoutMs = 20000;

    // Starts openbox with its shipped configuration on the display the
    // test runs on, and waits until it manages windows.
    bool start()
    {
        const QString ready = folder.filePath("ready");
        process.setProgram("openbox");
        process.setArguments({ "--config-file", "/etc/xdg/openbox/rc.xml", "--sm-disable", "--startup",
                               "touch " + ready });
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        process.start();
        if (!process.waitForStarted())
            return false;
        QElapsedTimer waited;
        waited.start();
        while (!QFile::exists(ready) && process.state() == QProcess::Running && waited.elapsed() < StartTimeoutMs)
            QTest::qWait(50);
        return QFile::exists(ready);
    }
    ~WindowManager()
    {
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            if (!process.waitForFinished(5000))
                process.kill();
        }
    }

private:
    QTemporaryDir folder;
    QProcess process;
};

#endif
