#include "BGSpinner.h"
#include "Honkarama.h"
#include "SDLSupport.h"
#include "Song.h"
#include "TitleScreen.h"

#include <QApplication>
#include <QMessageBox>

namespace {

const int StartupFailed = -1;
const QSize WindowSize(1024, 640);
const char* const DialogTitle = "Honkarama";
const char* const NoAudioText = "Failed to initialize SDL audio output, please see console output for details";
const char* const NoResourcesText = "Initialization failed, please see console output for details";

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

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    Song::loadCache();
    return run(application);
}
