#ifndef SONGFILENAMES_H
#define SONGFILENAMES_H

#include <QSet>
#include <QString>

// The file names of the songs one import writes: the song's name and its
// difficulty in small letters and hyphens ("ode-to-joy-easy.song"). Two
// songs of one import never share a file: a name given already gets "-2",
// "-3" and so on, in the order the songs come.
class SongFileNames
{
public:
    QString take(const QString& songName, int difficulty);

    // The song's name as it goes into a file name: "ode-to-joy" for "Ode
    // to Joy!", accents dropped; "song" when nothing of it is left.
    static QString stem(const QString& songName);

private:
    QSet<QString> taken;
};

#endif
