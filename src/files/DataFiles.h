#ifndef DATAFILES_H
#define DATAFILES_H

#include <QString>
#include <QtGlobal>
#include <QStringList>

// The pictures and samples the game loads from its data/ folder, named
// once: the window and the instrument load them, and a folder counts as
// the game's own only when it holds every one.
namespace DataFiles {

const char* const MenuBackground = "menubg.png";
const char* const Logo = "logo.png";
const char* const Grass = "grass.png";
const char* const Shadow = "shadow.png";
const char* const Noise = "noise.wav";
// The beat's click: the count-in's, and on every beat of the calibration.
const char* const Click = "click.wav";
const int VuvuzelaNotes = 4;
// The drum groove and the count-in's click, in the order of
// DrumGroove::Drum.
const char* const Drums[] = { "kick.wav", "snare.wav", "hihat.wav", Click };
// No picture or sample of the game's comes near this; a larger file is
// not read.
const qint64 LargestFile = 16 * 1024 * 1024;

// The sample of one of the instrument's notes, 1 to 4.
inline QString vuvuzelaSample(int note)
{
    return QStringLiteral("vuvuzela%1.wav").arg(note);
}

inline QStringList all()
{
    QStringList names;
    for (const char* name : { MenuBackground, Logo, Grass, Shadow, Noise })
        names << QString::fromLatin1(name);
    for (int note = 1; note <= VuvuzelaNotes; ++note)
        names << vuvuzelaSample(note);
    for (const char* drum : Drums)
        names << QString::fromLatin1(drum);
    return names;
}

} // namespace DataFiles

#endif
