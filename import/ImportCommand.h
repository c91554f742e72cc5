#ifndef IMPORTCOMMAND_H
#define IMPORTCOMMAND_H

#include "ImportRequest.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

class QCommandLineParser;

// The honkarama-import command. Given one MIDI file and one difficulty, it
// lists the file's tracks or writes one song, to standard output or to a
// file, and a failure is one line on the error stream. Given more files,
// folders, every difficulty or an output folder, it imports a whole
// collection into a song folder (see CollectionImport). Exit codes: 0 when
// every song asked for was written, 1 when any was not, 2 when the command
// line was wrong.
class ImportCommand
{
public:
    static constexpr int Done = 0;
    static constexpr int Failed = 1;
    static constexpr int WrongCommandLine = 2;

    // `progressColumns`: the width of the terminal the error stream goes
    // to, 0 when it goes elsewhere and no progress bar is drawn.
    ImportCommand(QTextStream& out, QTextStream& err, int progressColumns = 0);

    // `arguments` as the program got them, its own name first; returns the
    // exit code.
    int run(const QStringList& arguments);

private:
    int failure(const QString& message);
    int wrongCommandLine(const QString& message);
    bool requestFrom(const QCommandLineParser& parser, ImportRequest& request);
    int listTracks(const QString& path, const ImportRequest& asked);
    int importOne(const QString& path, ImportRequest request, const QString& outputPath);
    int finished(int exitCode);
    // A line on the error stream about the tune at `path`.
    void note(const QString& path, const QString& line);

    QTextStream& out;
    QTextStream& err;
    int progressColumns;
    QString wrongOption;
};

#endif
