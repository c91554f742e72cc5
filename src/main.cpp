/*
 * Starts the game, runs it and stores its state at the end. main reads the command line first,
 * then makes the application, loads the settings, records and other data of this run, and works
 * out the window's mode from the file, the screens and the options. run needs all that in place:
 * it opens the audio with the loaded settings, shows the window and stays in the event loop until
 * the game ends. What is left to write is written after the loop, while the window still exists.
 */
#include "BGSpinner.h"
#include "ControllerMappings.h"
#include "GameFolders.h"
#include "Honkarama.h"
#include "Records.h"
#include "RecordsEntry.h"
#include "SDLSupport.h"
#include "Settings.h"
#include "SongLibrary.h"
#include "SongListState.h"
#include "TitleScreen.h"
#include "WindowMode.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDebug>
#include <QMessageBox>
#include <cstdio>
#include <cstdlib>

namespace {

// Passed back through main; a Unix shell sees its low byte, 255.
const int StartupFailed = -1;
const int WrongOptions = 2;
const char* const DialogTitle = "Honkarama";
const char* const NoAudioText = "Failed to initialize SDL audio output, please see console output for details";
const char* const NoResourcesText = "Initialization failed, please see console output for details";
// The places %1 to %4 are filled in readCommandLine, in the order its arg call lists the paths.
const char* const Description = "A rhythm game: blow the vuvuzela with the keys 1 to 4 as its notes reach you.\n"
                                "F11 or Alt+Enter switches fullscreen on and off; the game starts the way\n"
                                "you last left it, kept in %1.\n"
                                "It also reads your own songs in %2,\n"
                                "where it saves your copy of any song of the game that you edit.\n"
                                "It keeps your best scores in %3\n"
                                "and your settings in %4, which its Options screen changes.";
const char* const FullScreenOption = "fullscreen";
const char* const FullScreenHelp = "Start fullscreen.";
const char* const WindowedOption = "windowed";
const char* const WindowedHelp = "Start in a window, of the size it was last left at.";
const char* const BothModesText = "honkarama: --fullscreen and --windowed cannot both be given\n";

// How the player asked the game to start.
enum class StartIn { AsLastLeft, FullScreen, Window };

// Waits until the player closes the box. It needs the QApplication, so readCommandLine, which runs
// before there is one, writes to stderr instead.
void warn(const char* text)
{
    QMessageBox::warning(nullptr, QString::fromLatin1(DialogTitle), QString::fromLatin1(text),
                         QMessageBox::Ok, QMessageBox::NoButton);
}

QString windowModeFile()
{
    return WindowMode::fileIn(GameFolders::playerConfigFolderOfThisUser());
}

// An option overrides the kind but keeps the size last left. Asking for a window rules out
// fullscreen alone: a maximized window stays maximized, and fullscreen becomes a plain window.
WindowMode startingMode(const WindowMode& last, StartIn asked)
{
    switch (asked) {
    case StartIn::FullScreen:
        return WindowMode(WindowMode::FullScreen, last.windowSize());
    case StartIn::Window:
        return WindowMode(last.kind() == WindowMode::Maximized ? WindowMode::Maximized : WindowMode::Window,
                          last.windowSize());
    case StartIn::AsLastLeft:
        break;
    }
    return last;
}

int run(QApplication& application, const WindowMode& mode)
{
    if (!initializeSDLAudio(Settings::ofThisRun().audioBufferFrames())) {
        warn(NoAudioText);
        return StartupFailed;
    }

    Honkarama window;
    window.showIn(mode);
    if (!window.initialize()) {
        // Closed before the message box, which would otherwise hold up the close until the player
        // answers it.
        window.close();
        warn(NoResourcesText);
        return StartupFailed;
    }

    window.followControllers();
    BGSpinner* spinner = new BGSpinner;
    window.setScene(new TitleScreen(spinner));
    const int result = application.exec();
    // A play still being entered in the records is entered whole.
    RecordsEntry::finishAll();
    SongListState::finishWriting();
    // The window is a local of this function, so its mode has to be read before the return
    // destroys it. A failed save gives its console warning and leaves the exit code as it is.
    window.currentMode().save(windowModeFile());
    return result;
}

// Reads the game's own options. --help and --version are answered on the
// console and end the program there, before any window: they need no
// display. Any other argument goes to Qt, as it always has.
StartIn readCommandLine(int argc, char* argv[])
{
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption fullScreen(QString::fromLatin1(FullScreenOption), QString::fromLatin1(FullScreenHelp));
    const QCommandLineOption windowed(QString::fromLatin1(WindowedOption), QString::fromLatin1(WindowedHelp));
    parser.addOption(fullScreen);
    parser.addOption(windowed);
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // parse, unlike process, neither prints nor exits on an option it does not know, so Qt's own
    // options get through to the QApplication in main.
    parser.parse(arguments);
    const bool asked = parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))
        || parser.isSet(QStringLiteral("version"));
    if (asked) {
        QCoreApplication console(argc, argv);
        // Set before process, which prints it for --version.
        QCoreApplication::setApplicationVersion(QStringLiteral(HONKARAMA_VERSION));
        // All four paths go in with one arg call: chained calls would take a "%2" inside a path
        // for a place still to fill.
        parser.setApplicationDescription(QString::fromLatin1(Description)
                                             .arg(windowModeFile(), GameFolders::playerSongsFolderOfThisUser(),
                                                  GameFolders::recordsFileOfThisUser(),
                                                  GameFolders::settingsFileOfThisUser()));
        // Prints the answer and exits.
        parser.process(console);
    }
    // Tested after the help, so --help still answers when both modes are given too.
    if (parser.isSet(fullScreen) && parser.isSet(windowed)) {
        fputs(BothModesText, stderr);
        exit(WrongOptions);
    }
    if (parser.isSet(fullScreen))
        return StartIn::FullScreen;
    return parser.isSet(windowed) ? StartIn::Window : StartIn::AsLastLeft;
}

} // namespace

int main(int argc, char* argv[])
{
    // Has to come before the QApplication, whose constructor needs a display and takes the options
    // it knows out of argc and argv.
    const StartIn asked = readCommandLine(argc, argv);
    QApplication application(argc, argv);
    const GameFolders folders = GameFolders::ofThisRun();
    for (const QString& line : folders.description())
        qInfo().noquote() << line;
    SongLibrary::ofThisRun().follow(folders);
    SongListState::setForThisRun(SongListState::fromFile(folders.songListFile()));
    // run reads the audio buffer size from these settings, so they have to be set before it is
    // called.
    Settings::setForThisRun(Settings::fromFile(folders.settingsFile()));
    Records::setForThisRun(Records::fromFile(folders.recordsFile()));
    ControllerMappings::setForThisRun(ControllerMappings::fromFile(folders.controllersFile()));
    // largestScreen needs the application made above; without it the size is empty and boundedBy
    // would let any size through.
    const WindowMode last = WindowMode::fromFile(windowModeFile()).boundedBy(WindowMode::largestScreen());
    return run(application, startingMode(last, asked));
}
