#ifndef GAMEPROCESS_H
#define GAMEPROCESS_H

// Runs the real honkarama program on the test's X display, in a working
// directory of the test's making, and types into its windows as a player
// would (through xdotool and the X server).

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSize>
#include <QStringList>
#include <QTest>

#include <fcntl.h>
#include <signal.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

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
        // The player's folders of the test's own: no records, settings or
        // songs of the developer's reach the game, and the game writes none
        // there. A test that wants them points these elsewhere.
        environment.insert("XDG_DATA_HOME", workingDirectory + "/player-data");
        environment.insert("XDG_CONFIG_HOME", workingDirectory + "/player-config");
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

    bool start(const QString& program = QString(HONKARAMA_BINARY_DIR "/honkarama"),
               const QStringList& arguments = QStringList())
    {
        process.start(program, arguments);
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

    // The game's warning dialog, the window titled "Honkarama" (the game's
    // own window is named after the program, in lower case).
    QString waitForDialog(int timeoutMs = 30000)
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < timeoutMs && process.state() == QProcess::Running) {
            for (const QString& window : windows()) {
                if (run({ "getwindowname", window }).trimmed() == QLatin1String("Honkarama"))
                    return window;
            }
            QTest::qWait(100);
        }
        return QString();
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

// The lines a game started in the working directory `directory` begins
// with, naming its songs, records and settings: those of the working
// directory and of the player folders GameProcess gives it.
inline QStringList folderLines(const QString& directory)
{
    const QString data = directory + "/player-data/honkarama";
    return { "Songs: " + directory + "/songs/, and your own in " + data + "/songs/",
             "Records: " + data + "/records.json", "Settings: " + directory + "/player-config/honkarama/settings.ini" };
}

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

// An X server of the test's own. CTest runs two tests at a time on one
// display, where another test's window can cover the game or take the
// keyboard focus in the middle of a song; on a display of its own the
// game, its keys and its screenshots meet nothing else.
class PrivateDisplay
{
public:
    // Starts Xvfb with a screen of `screen` pixels on a free display number
    // and points DISPLAY at it, for this program and every program it
    // starts. False, with DISPLAY left as it was, where no Xvfb can be
    // started.
    bool start(QSize screen = QSize(1280, 800))
    {
        screenSize = std::to_string(screen.width()) + "x" + std::to_string(screen.height()) + "x24";
        int ready[2];
        if (pipe(ready) != 0)
            return false;
        server = fork();
        if (server == 0)
            runServer(ready[0], ready[1], screenSize);
        close(ready[1]);
        // Xvfb writes its display number once it takes connections.
        std::string number;
        char digit = 0;
        while (server > 0 && read(ready[0], &digit, 1) == 1 && digit != '\n')
            number += digit;
        close(ready[0]);
        if (number.empty()) {
            stop();
            return false;
        }
        return setenv("DISPLAY", (":" + number).c_str(), 1) == 0;
    }

    ~PrivateDisplay() { stop(); }

private:
    // In the child: becomes the server, which ends with the test however
    // the test ends.
    [[noreturn]] static void runServer(int readEnd, int writeEnd, const std::string& screen)
    {
        close(readEnd);
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDERR_FILENO);
        const std::string readyFd = std::to_string(writeEnd);
        execlp("Xvfb", "Xvfb", "-displayfd", readyFd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }

    void stop()
    {
        if (server > 0) {
            kill(server, SIGTERM);
            waitpid(server, nullptr, 0);
            server = 0;
        }
    }

    pid_t server = 0;
    std::string screenSize;
};

// QTEST_MAIN on a display of the test's own, its screen 1280 x 800 pixels
// unless a size is given.
#define HONKARAMA_TEST_MAIN_ON_OWN_DISPLAY(TestObject, ...) \
    int main(int argc, char* argv[]) \
    { \
        PrivateDisplay display; \
        if (!display.start(__VA_ARGS__)) \
            qWarning("no display of the test's own: running on the shared one"); \
        QApplication application(argc, argv); \
        TestObject test; \
        QTEST_SET_MAIN_SOURCE_PATH \
        return QTest::qExec(&test, argc, argv); \
    }

#endif
