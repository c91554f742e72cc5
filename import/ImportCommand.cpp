/*
 * Turns a command line into a track listing, one song or a collection import, and the outcome into
 * an exit code. run() parses the options and has requestFrom() fill an ImportRequest, then hands
 * that to listTracks(), importOne() or CollectionImport. When requestFrom() returns false, its
 * complaint waits in wrongOption for run() to report. Help, listings and a song without an output
 * file go to `out`, complaints and notes to `err`, so a piped song has nothing mixed into it. Runs
 * that get as far as success end in finished(), which has the last word on the code.
 */
#include "ImportCommand.h"

#include "CollectionImport.h"
#include "GameFolders.h"
#include "MidiReader.h"
#include "ImportedSong.h"
#include "TrackListing.h"
#include "TuneImporter.h"
#include "Wording.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include <cmath>

namespace {

// Starts the lines that failure() and note() print. Usage and the hint after a parse error spell
// the name out themselves, so a rename has to touch those too.
const QString ProgramName = QStringLiteral("honkarama-import");
const QString EveryDifficulty = QStringLiteral("all");
const QString Usage = QStringLiteral(
    "usage: honkarama-import tune.mid [--track N[,M...]] [--difficulty EASY|MEDIUM|HARD|INSANE] [--name TEXT]"
    " [--output FILE] [--from SECONDS] [--length SECONDS] [--no-backing]"
    " | honkarama-import FILE-OR-FOLDER... [--difficulty LEVEL|all] [--output-dir FOLDER] [--force]"
    " [--from SECONDS] [--length SECONDS] [--no-backing]"
    " | honkarama-import --list tune.mid [--track N[,M...]]");

// The options are shared objects because run() registers them and requestFrom() looks them up
// again. One with a third argument takes a value; one without, like this, is a plain switch.
const QCommandLineOption ListOption(
    QStringLiteral("list"), QStringLiteral("List the file's tracks and what the backing would hold, and write no song."));
const QCommandLineOption TrackOption(
    QStringLiteral("track"),
    QStringLiteral("Take the melody from track N, as --list numbers them, or from tracks N,M,... as one melody "
                   "(default: the track a listener would hum)."),
    QStringLiteral("N"));
const QCommandLineOption DifficultyOption(
    QStringLiteral("difficulty"),
    QStringLiteral("EASY, MEDIUM, HARD or INSANE: the lanes, the speed and how dense the notes come; all: a song "
                   "of each (default: MEDIUM)."),
    QStringLiteral("level"));
const QCommandLineOption NameOption(QStringLiteral("name"),
                                    QStringLiteral("The song's name (default: the file's title, or else its name)."),
                                    QStringLiteral("text"));
const QCommandLineOption OutputOption(QStringLiteral("output"),
                                      QStringLiteral("Write the one song to this file rather than to standard output."),
                                      QStringLiteral("file"));
const QCommandLineOption OutputFolderOption(
    QStringLiteral("output-dir"),
    QStringLiteral("Write the songs into this folder (default, for several files, folders or difficulties: your "
                   "songs folder)."),
    QStringLiteral("folder"));
const QCommandLineOption ForceOption(
    QStringLiteral("force"), QStringLiteral("Replace song files that exist already instead of leaving their songs out."));
const QCommandLineOption FromOption(
    QStringLiteral("from"),
    QStringLiteral("Start the song at the first melody note this many seconds into the tune (default: 0)."),
    QStringLiteral("seconds"));
const QCommandLineOption NoBackingOption(
    QStringLiteral("no-backing"),
    QStringLiteral("Write the songs alone, without the backing beside each: the file's other tracks and drums."));
const QCommandLineOption LengthOption(
    QStringLiteral("length"),
    QStringLiteral("Make the song at most this many seconds long, ending where the melody rests (default: 300)."),
    QStringLiteral("seconds"));

// An empty list means the text names no difficulty. Case is ignored, so "ALL" gives the four
// levels just as "all" does.
QList<int> difficultiesFromText(const QString& text)
{
    if (text.compare(EveryDifficulty, Qt::CaseInsensitive) == 0)
        return { Song::Easy, Song::Medium, Song::Hard, Song::Insane };
    // Counts through the levels, so it relies on their values running without a gap from Easy to
    // Insane.
    for (int level = Song::Easy; level <= Song::Insane; ++level) {
        if (text.compare(Song::difficultyToText(level), Qt::CaseInsensitive) == 0)
            return { level };
    }
    return {};
}

// "3" or "2,3,5": track numbers from 1; nothing for anything else.
QList<int> trackNumbersFromText(const QString& text)
{
    QList<int> numbers;
    // Empty pieces are kept by the split, so "2,,3" and "2," are refused as a whole instead of
    // being read as 2 and 3. Order and repeats stay as typed.
    for (const QString& piece : text.split(QLatin1Char(','))) {
        bool isNumber = false;
        const int number = piece.trimmed().toInt(&isNumber);
        // One bad piece discards the numbers read before it: "2,x" gives nothing, not track 2.
        // Zero and negatives are numbers to toInt(), hence the second test.
        if (!isNumber || number < 1)
            return {};
        numbers << number;
    }
    return numbers;
}

// No tune lasts a day: a time beyond it is no time in the tune.
const double MostSeconds = 86400.0;

// A number of seconds from 0 to a day: false for anything else.
bool secondsFromText(const QString& text, double& seconds)
{
    bool isNumber = false;
    seconds = text.toDouble(&isNumber);
    return isNumber && std::isfinite(seconds) && seconds >= 0.0 && seconds <= MostSeconds;
}

} // namespace

ImportCommand::ImportCommand(QTextStream& out, QTextStream& err, int progressColumns)
    : out(out)
    , err(err)
    , progressColumns(progressColumns)
{
}

// Returns the exit code so that a caller can report and leave in one statement.
int ImportCommand::failure(const QString& message)
{
    err << ProgramName << ": " << message << '\n';
    err.flush();
    return Failed;
}

// Prints the same line as failure() but drops its code, so that a script can tell a mistyped
// command from a failed import.
int ImportCommand::wrongCommandLine(const QString& message)
{
    failure(message);
    return WrongCommandLine;
}

// Standard output is written through a buffer: only its flush tells
// whether everything reached it.
int ImportCommand::finished(int exitCode)
{
    out.flush();
    if (out.status() == QTextStream::Ok)
        return exitCode;
    // A stream that writes into a string has no device to ask for a reason.
    const QString why = out.device() ? out.device()->errorString() : QString();
    failure(QStringLiteral("cannot write to standard output (%1)").arg(why));
    // Only success is turned into failure; a code that already reports trouble is kept.
    return exitCode == Done ? Failed : exitCode;
}

int ImportCommand::run(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Turns the melody of Standard MIDI Files into Honkarama songs.\n"
        "Given one file, writes one song to standard output or to --output. Given several files or folders "
        "(read with their folders, *.mid and *.midi), --difficulty all or --output-dir, writes a song for "
        "each tune and difficulty into your songs folder or --output-dir, named after the tune and the "
        "difficulty, and sums up what it skipped.\n"
        "Beside each song file goes its backing, a MIDI file of the same name: the tune's other tracks and "
        "drums, moved into the horn's key, which the game plays under the song.\n"
        "Exit status: 0 when every song was written, 1 when some were not, 2 when the command line is wrong."));
    parser.addPositionalArgument(QStringLiteral("files"), QStringLiteral("MIDI files, and folders of them."),
                                 QStringLiteral("FILE-OR-FOLDER..."));
    parser.addOptions({ ListOption, TrackOption, DifficultyOption, NameOption, OutputOption, OutputFolderOption,
                        ForceOption, FromOption, LengthOption, NoBackingOption });
    const QCommandLineOption help = parser.addHelpOption();

    // parse() reports a bad option back here, where process() would end the program itself and
    // bypass the exit codes of this class.
    if (!parser.parse(arguments))
        return wrongCommandLine(parser.errorText() + QStringLiteral(" Try honkarama-import --help."));
    // Asked before the paths are checked, since --help on its own names no file.
    if (parser.isSet(help)) {
        out << parser.helpText();
        return finished(Done);
    }
    const QStringList paths = parser.positionalArguments();
    if (paths.isEmpty())
        return wrongCommandLine(Usage);
    ImportRequest request;
    if (!requestFrom(parser, request))
        return wrongCommandLine(wrongOption);

    // A path that does not exist is no folder either, so it counts as one file and fails later,
    // when it is read.
    const bool oneFile = paths.size() == 1 && !QFileInfo(paths.first()).isDir();
    if (parser.isSet(ListOption)) {
        if (!oneFile)
            return wrongCommandLine(QStringLiteral("--list takes one file"));
        return listTracks(paths.first(), request);
    }
    // One tune still makes a collection when it yields several songs: tune.mid with --difficulty
    // all asks for four, which neither standard output nor one --output file could hold.
    const bool collection = !oneFile || parser.isSet(OutputFolderOption) || request.difficulties.size() > 1;
    if (!collection)
        return importOne(paths.first(), request, parser.value(OutputOption));
    if (parser.isSet(OutputOption))
        return wrongCommandLine(QStringLiteral("--output names the file of one song; --output-dir takes several"));
    // Track numbers and a name belong to a single tune. One file at several difficulties passes
    // this test, and its songs share both.
    if (!oneFile && (parser.isSet(TrackOption) || parser.isSet(NameOption)))
        return wrongCommandLine(QStringLiteral("--track and --name apply to one file only"));

    const QString folder = parser.isSet(OutputFolderOption) ? parser.value(OutputFolderOption)
                                                             : GameFolders::playerSongsFolderOfThisUser();
    CollectionImport import(out, err, folder, parser.isSet(ForceOption), progressColumns);
    return finished(import.run(paths, request));
}

// Stops at the first wrong option. An option that was not given leaves the default of
// ImportRequest in place.
bool ImportCommand::requestFrom(const QCommandLineParser& parser, ImportRequest& request)
{
    if (parser.isSet(TrackOption)) {
        request.tracks = trackNumbersFromText(parser.value(TrackOption));
        // An empty list in the request means "choose the melody", so letting it through would
        // quietly import another track than the one asked for.
        if (request.tracks.isEmpty()) {
            wrongOption = QStringLiteral("--track takes a track number as --list shows it, or several with commas "
                                         "between them, not '%1'")
                              .arg(printablePath(parser.value(TrackOption)));
            return false;
        }
    }
    if (parser.isSet(DifficultyOption)) {
        request.difficulties = difficultiesFromText(parser.value(DifficultyOption));
        if (request.difficulties.isEmpty()) {
            wrongOption = QStringLiteral("--difficulty takes EASY, MEDIUM, HARD, INSANE or all, not '%1'")
                              .arg(parser.value(DifficultyOption));
            return false;
        }
    }
    // The value is read straight into the request; without the option the && stops early and the
    // default stays.
    if (parser.isSet(FromOption) && !secondsFromText(parser.value(FromOption), request.fromSeconds)) {
        // The limit is filled in first and the typed text last, so a "%1" inside that text is not
        // taken for a placeholder.
        wrongOption = QStringLiteral("--from takes a number of seconds from 0 to %1, not '%2'")
                          .arg(MostSeconds)
                          .arg(printablePath(parser.value(FromOption)));
        return false;
    }
    // secondsFromText() accepts 0, which suits a start but not a length: "0" is refused here,
    // "0.5" passes.
    if (parser.isSet(LengthOption)
        && (!secondsFromText(parser.value(LengthOption), request.lengthSeconds) || request.lengthSeconds <= 0.0)) {
        wrongOption = QStringLiteral("--length takes a number of seconds above 0, up to %1, not '%2'")
                          .arg(MostSeconds)
                          .arg(printablePath(parser.value(LengthOption)));
        return false;
    }
    // Without --name the value is empty, which the request takes as the file's own title or name.
    request.name = parser.value(NameOption);
    request.backing = !parser.isSet(NoBackingOption);
    return true;
}

int ImportCommand::listTracks(const QString& path, const ImportRequest& asked)
{
    QByteArray bytes;
    QString error;
    if (!TuneImporter::readFile(path, bytes, error))
        return failure(QStringLiteral("%1: %2").arg(path, error));
    // Read here first so that a broken file is a failure, while a sound file in which the import
    // finds no melody still gets its listing.
    MidiReader reader;
    if (!reader.read(bytes))
        return failure(QStringLiteral("%1: %2").arg(path, reader.error()));
    // Looked at as the import would, without making a song; a file whose
    // melody cannot be found is listed all the same.
    ImportRequest request = asked;
    // With no difficulty asked for, the import has no song to make.
    request.difficulties.clear();
    TuneImporter importer;
    const bool looked = importer.import(bytes, request);
    // Tracks the player named must work, so their failure is reported; without them the listing is
    // what helps to pick one.
    if (!looked && !request.tracks.isEmpty())
        return failure(QStringLiteral("%1: %2").arg(path, importer.error()));
    for (const QString& line : TrackListing::lines(importer, !request.tracks.isEmpty(), looked && request.backing))
        out << line << '\n';
    return finished(Done);
}

// Takes the request by value, as it fills in the file's name and may switch the backing off.
int ImportCommand::importOne(const QString& path, ImportRequest request, const QString& outputPath)
{
    QByteArray bytes;
    QString error;
    if (!TuneImporter::readFile(path, bytes, error))
        return failure(QStringLiteral("%1: %2").arg(path, error));
    // Drops only the last suffix: "reel.v2.mid" gives "reel.v2".
    request.fileBaseName = QFileInfo(path).completeBaseName();
    // A song on standard output has no file for a backing to go beside.
    request.backing = request.backing && !outputPath.isEmpty();
    TuneImporter importer;
    if (!importer.import(bytes, request))
        return failure(QStringLiteral("%1: %2").arg(path, importer.error()));
    // run() sends only requests for one difficulty here, so the first result is the one wanted. It
    // carries its own error, because a tune can be read while its song cannot be made.
    const TuneImporter::Result& result = importer.results().first();
    if (!result.made())
        return failure(QStringLiteral("%1: %2").arg(path, result.error));
    if (!importer.cutNote().isEmpty())
        note(path, importer.cutNote());
    if (outputPath.isEmpty()) {
        result.song.writeTo(out);
        return finished(Done);
    }
    // The source itself counts as a tune being imported: tune.mid with --output tune.song would
    // put the backing on tune.mid, and write() refuses that. ImportedSong keeps a reference to
    // this set, so it has to be a named variable that outlives `files`.
    const QSet<QString> tune = ImportedSong::canonicalPaths({ path });
    const ImportedSong files(outputPath, tune);
    if (!files.write(result, error))
        return failure(error);
    // Told only after the write succeeded, so the note never speaks of a backing that is not
    // there.
    if (!result.backing.isEmpty())
        note(path, importer.backingNote());
    return finished(Done);
}

// Unlike failure() it yields no exit code: the import goes on after it.
void ImportCommand::note(const QString& path, const QString& line)
{
    err << ProgramName << ": " << path << ": " << line << '\n';
    err.flush();
}
