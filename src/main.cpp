#include "BGSpinner.h"
#include "GameFolders.h"
#include "Honkarama.h"
#include "Records.h"
#include "SDLSupport.h"
#include "Settings.h"
#include "Song.h"
#include "TitleScreen.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDebug>
#include <QMessageBox>

namespace {

const int StartupFailed = -1;
const QSize WindowSize(1024, 640);
const char* const DialogTitle = "Honkarama";
const char* const NoAudioText = "Failed to initialize SDL audio output, please see console output for details";
const char* const NoResourcesText = "Initialization failed, please see console output for details";
const char* const Description = "A rhythm game: blow the vuvuzela with the keys 1 to 4 as its notes reach you.\n"
                                "It also reads your own songs in %1,\n"
                                "where it saves your copy of any song of the game that you edit.\n"
                                "It keeps your best scores in %2\n"
                                "and reads your keys and timing from %3.";

void warn(const char* text)
{
    QMessageBox::warning(nullptr, QString::fromLatin1(DialogTitle), QString::fromLatin1(text),
                         QMessageBox::Ok, QMessageBox::NoButton);
}

int run(QApplication& application)
{
    if (!initializeSDLAudio()) {
        warn(NoAudioText);
        return StartupFailed;
    }

    Honkarama window;
    window.setFixedSize(WindowSize);
    window.show();
    if (!window.initialize()) {
        window.close();
        warn(NoResourcesText);
        return StartupFailed;
    }

    BGSpinner* spinner = new BGSpinner;
    window.setScene(new TitleScreen(spinner));
    return application.exec();
}

// Answers --help and --version on the console and ends the program there,
// before any window: they need no display. With neither, it returns and
// the game starts; any other argument goes to Qt, as it always has.
void answerOnConsole(int argc, char* argv[])
{
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addVersionOption();
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    parser.parse(arguments);
    const bool asked = parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))
        || parser.isSet(QStringLiteral("version"));
    if (!asked)
        return;

    QCoreApplication console(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(HONKARAMA_VERSION));
    parser.setApplicationDescription(QString::fromLatin1(Description)
                                         .arg(GameFolders::playerSongsFolderOfThisUser(),
                                              GameFolders::recordsFileOfThisUser(),
                                              GameFolders::settingsFileOfThisUser()));
    // Prints the answer and exits.
    parser.process(console);
}

} // namespace

int main(int argc, char* argv[])
{
    answerOnConsole(argc, argv);
    QApplication application(argc, argv);
    const GameFolders folders = GameFolders::ofThisRun();
    for (const QString& line : folders.description())
        qInfo().noquote() << line;
    Song::loadCache();
    Settings::setForThisRun(Settings::fromFile(folders.settingsFile()));
    Records::setForThisRun(Records::fromFile(folders.recordsFile()));
    return run(application);
}
