// Makes every picture and sound the game reads from data/. Everything is
// drawn and synthesised here from fixed seeds, so each run writes the same
// files.
//
// Usage: makedata <output-directory>

#include "Pictures.h"
#include "Sounds.h"
#include "WavFile.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QTextStream>
#include <functional>

namespace {

struct PictureFile
{
    const char *name;
    std::function<QImage()> make;
};

struct SoundFile
{
    const char *name;
    std::function<Sound()> make;
};

bool savePicture(const QDir &directory, const PictureFile &picture)
{
    const QString path = directory.filePath(QString::fromLatin1(picture.name));
    return picture.make().save(path, "PNG");
}

QString noteFileName(int note)
{
    return QStringLiteral("vuvuzela%1.wav").arg(note);
}

bool makeEverything(const QDir &directory, QTextStream &err)
{
    const PictureFile pictures[] = {
        {"menubg.png", makeMenuBackground},
        {"logo.png", makeLogo},
        {"grass.png", makeGrass},
        {"shadow.png", makeShadow},
        {"icon-48.png", [] { return makeIcon(48); }},
        {"icon-128.png", [] { return makeIcon(128); }},
        {"icon-256.png", [] { return makeIcon(256); }},
    };
    for (const PictureFile &picture : pictures) {
        if (!savePicture(directory, picture)) {
            err << "makedata: cannot write " << picture.name << Qt::endl;
            return false;
        }
    }
    for (int note = 1; note <= kNoteCount; ++note) {
        if (!writeWav(directory.filePath(noteFileName(note)), makeVuvuzelaNote(note))) {
            err << "makedata: cannot write " << noteFileName(note) << Qt::endl;
            return false;
        }
    }
    if (!writeWav(directory.filePath(QStringLiteral("noise.wav")), makeStadiumNoise())) {
        err << "makedata: cannot write noise.wav" << Qt::endl;
        return false;
    }
    const SoundFile drums[] = {
        {"kick.wav", makeKick},
        {"snare.wav", makeSnare},
        {"hihat.wav", makeHiHat},
        {"click.wav", makeClick},
    };
    for (const SoundFile &drum : drums) {
        if (!writeWav(directory.filePath(QString::fromLatin1(drum.name)), drum.make())) {
            err << "makedata: cannot write " << drum.name << Qt::endl;
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    // Text needs a GUI application, but no screen. Always use Qt's minimal
    // platform with the system's fonts, so that the pictures do not depend
    // on the desktop the tool runs on (and nothing is left allocated at exit
    // for the leak checker of a sanitizer build to complain about).
    qputenv("QT_QPA_PLATFORM", "minimal:enable_fonts");
    QGuiApplication application(argc, argv);

    QTextStream err(stderr);
    const QStringList arguments = QGuiApplication::arguments();
    if (arguments.size() != 2) {
        err << "usage: makedata <output-directory>" << Qt::endl;
        return 2;
    }
    QDir directory(arguments.at(1));
    if (!directory.mkpath(QStringLiteral("."))) {
        err << "makedata: cannot create " << arguments.at(1) << Qt::endl;
        return 1;
    }
    return makeEverything(directory, err) ? 0 : 1;
}
