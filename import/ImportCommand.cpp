#include "ImportCommand.h"

#include "MidiReader.h"
#include "SongArranger.h"
#include "TrackListing.h"

#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

const QString ProgramName = QStringLiteral("honkarama-import");
const int Failed = 1;
const QString Usage = QStringLiteral(
    "usage: honkarama-import tune.mid [--track N] [--difficulty EASY|MEDIUM|HARD|INSANE] [--name TEXT] [--output FILE]"
    " | honkarama-import --list tune.mid");

int difficultyFromText(const QString& text)
{
    for (int level = Song::Easy; level <= Song::Insane; ++level) {
        if (text.compare(Song::difficultyToText(level), Qt::CaseInsensitive) == 0)
            return level;
    }
    return 0;
}

} // namespace

ImportCommand::ImportCommand(QTextStream& out, QTextStream& err)
    : out(out)
    , err(err)
{
}

int ImportCommand::failure(const QString& message)
{
    err << ProgramName << ": " << message << '\n';
    err.flush();
    return Failed;
}

int ImportCommand::run(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Turns the melody of a Standard MIDI File into a Honkarama song."));
    parser.addPositionalArgument(QStringLiteral("tune.mid"), QStringLiteral("The MIDI file to read."));
    const QCommandLineOption list(QStringLiteral("list"), QStringLiteral("List the file's tracks and write no song."));
    const QCommandLineOption track(QStringLiteral("track"),
                                   QStringLiteral("Take the melody from track N, as --list numbers them (default: the busiest track)."),
                                   QStringLiteral("N"));
    const QCommandLineOption difficulty(QStringLiteral("difficulty"),
                                        QStringLiteral("EASY, MEDIUM, HARD or INSANE: the number of lanes and how dense the notes come (default: MEDIUM)."),
                                        QStringLiteral("level"));
    const QCommandLineOption name(QStringLiteral("name"),
                                  QStringLiteral("The song's name (default: the track's name, or else the file's)."),
                                  QStringLiteral("text"));
    const QCommandLineOption output(QStringLiteral("output"),
                                    QStringLiteral("Write the song to this file rather than to standard output."),
                                    QStringLiteral("file"));
    parser.addOptions({ list, track, difficulty, name, output });
    const QCommandLineOption help = parser.addHelpOption();

    if (!parser.parse(arguments))
        return failure(parser.errorText() + QStringLiteral(" Try honkarama-import --help."));
    if (parser.isSet(help)) {
        out << parser.helpText();
        out.flush();
        return 0;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() != 1)
        return failure(Usage);
    const QString path = files.first();

    ImportRequest request;
    if (parser.isSet(track)) {
        bool isNumber = false;
        request.track = parser.value(track).toInt(&isNumber);
        if (!isNumber || request.track < 1)
            return failure(QStringLiteral("--track takes a track number as --list shows it, not '%1'").arg(parser.value(track)));
    }
    if (parser.isSet(difficulty)) {
        request.difficulty = difficultyFromText(parser.value(difficulty));
        if (request.difficulty == 0)
            return failure(QStringLiteral("--difficulty takes EASY, MEDIUM, HARD or INSANE, not '%1'").arg(parser.value(difficulty)));
    }
    request.name = parser.value(name);
    request.fileBaseName = QFileInfo(path).completeBaseName();

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failure(QStringLiteral("%1: cannot open it (%2)").arg(path, file.errorString()));
    MidiReader reader;
    if (!reader.read(file.readAll()))
        return failure(QStringLiteral("%1: %2").arg(path, reader.error()));

    if (parser.isSet(list)) {
        for (const QString& line : TrackListing::lines(reader.file()))
            out << line << '\n';
        out.flush();
        return 0;
    }

    SongArranger arranger;
    if (!arranger.arrange(reader.file(), request))
        return failure(QStringLiteral("%1: %2").arg(path, arranger.error()));
    if (!parser.isSet(output)) {
        arranger.song().writeTo(out);
        return 0;
    }
    return writeSong(arranger.song(), parser.value(output)) ? 0 : Failed;
}

// Written beside the target and renamed over it only when complete, so a
// failed import never leaves a broken or emptied song behind.
bool ImportCommand::writeSong(const Song& song, const QString& outputPath)
{
    QSaveFile file(outputPath);
    if (!file.open(QIODevice::WriteOnly)) {
        failure(QStringLiteral("%1: cannot write it (%2)").arg(outputPath, file.errorString()));
        return false;
    }
    QTextStream stream(&file);
    song.writeTo(stream);
    if (stream.status() != QTextStream::Ok || !file.commit()) {
        failure(QStringLiteral("%1: cannot write it (%2)").arg(outputPath, file.errorString()));
        return false;
    }
    return true;
}
