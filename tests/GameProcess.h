#ifndef GAMEPROCESS_H
#define GAMEPROCESS_H

// Runs the real honkarama program on the test's X display, in a working
// directory of the test's making, and types into its windows as a player
// would (through xdotool and the X server).

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTest>

class GameProcess
{
public:
    explicit GameProcess(const QString& workingDirectory)
    {
        process.setWorkingDirectory(workingDirectory);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("SDL_AUDIODRIVER", "dummy");
        // Qt warns on the console without a runtime folder of its own.
        QDir(workingDirectory).mkpath("runtime");
        QFile::setPermissions(workingDirectory + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        environment.insert("XDG_RUNTIME_DIR", workingDirectory + "/runtime");
        process.setProcessEnvironment(environment);
    }
    ~GameProcess()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }

    void setEnvironment(const QString& name, const QString& value)
    {
        QProcessEnvironment environment = process.processEnvironment();
        environment.insert(name, value);
        process.setProcessEnvironment(environment);
    }

    bool start()
    {
        process.start(QString(HONKARAMA_BINARY_DIR "/honkarama"), QStringList());
        return process.waitForStarted(10000);
    }

    // The visible top-level windows of the game, newest last.
    QStringList windows()
    {
        return run({ "search", "--onlyvisible", "--pid", QString::number(process.processId()) })
            .split('\n', Qt::SkipEmptyParts);
    }

    QString waitForWindow(int timeoutMs = 20000)
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < timeoutMs && process.state() == QProcess::Running) {
            const QStringList found = windows();
            if (!found.isEmpty())
                return found.last();
            QTest::qWait(100);
        }
        return QString();
    }

    // Types X key names ("Return", "Down", "1") into the window.
    void keys(const QString& window, const QStringList& names)
    {
        run(QStringList{ "windowfocus", "--sync", window, "key", "--delay", "80" } + names);
    }
    void keyDown(const QString& window, const QString& name) { run({ "windowfocus", "--sync", window, "keydown", name }); }
    void keyUp(const QString& window, const QString& name) { run({ "windowfocus", "--sync", window, "keyup", name }); }

    // Presses Return in every window the game shows until it ends: the
    // way a player closes a warning dialog.
    bool dismissDialogsUntilFinished(int timeoutMs = 30000)
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < timeoutMs) {
            if (process.waitForFinished(200))
                return true;
            for (const QString& window : windows())
                keys(window, { "Return" });
        }
        return false;
    }

    bool waitForFinished(int timeoutMs = 20000) { return process.waitForFinished(timeoutMs); }

    // The exit code as a signed byte: -1 from main reads as 255.
    int exitCode() const { return qint8(process.exitCode()); }
    bool crashed() const { return process.exitStatus() == QProcess::CrashExit; }

    QStringList console()
    {
        errors += QString::fromLocal8Bit(process.readAllStandardError());
        return errors.split('\n', Qt::SkipEmptyParts);
    }
    QByteArray standardOutput() { return output += process.readAllStandardOutput(); }

    static QString run(const QStringList& arguments)
    {
        QProcess tool;
        tool.start("xdotool", arguments);
        tool.waitForFinished(15000);
        return QString::fromLocal8Bit(tool.readAllStandardOutput());
    }

    QProcess process;

private:
    QString errors;
    QByteArray output;
};

// A working directory for the game: a copy of data/ and a songs/ folder
// holding the given song files.
inline bool prepareGameDirectory(const QString& directory, const QMap<QString, QByteArray>& songs)
{
    QDir target(directory);
    if (!target.mkpath("data") || !target.mkpath("songs"))
        return false;
    const QDir data(QString(HONKARAMA_SOURCE_DIR "/data"));
    for (const QString& file : data.entryList(QDir::Files)) {
        if (!QFile::copy(data.filePath(file), target.filePath("data/" + file)))
            return false;
    }
    for (auto song = songs.constBegin(); song != songs.constEnd(); ++song) {
        QFile file(target.filePath("songs/" + song.key()));
        if (!file.open(QIODevice::WriteOnly) || file.write(song.value()) != song.value().size())
            return false;
    }
    return true;
}

#endif
