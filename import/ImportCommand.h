#ifndef IMPORTCOMMAND_H
#define IMPORTCOMMAND_H

#include "ImportRequest.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

class Song;

// The honkarama-import command: reads a MIDI file and lists its tracks or
// writes a song made of one of them, to a file or to standard output.
// Every failure is one line on the error stream and a non-zero exit code,
// and leaves any output file as it was.
class ImportCommand
{
public:
    ImportCommand(QTextStream& out, QTextStream& err);

    // `arguments` as the program got them, its own name first; returns the
    // exit code.
    int run(const QStringList& arguments);

private:
    int failure(const QString& message);
    bool writeSong(const Song& song, const QString& outputPath);

    QTextStream& out;
    QTextStream& err;
};

#endif
