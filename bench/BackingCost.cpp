// What the band behind the horn costs a game: a song played in the real
// window of 1024 × 640 with its MIDI backing, with the drum groove of a
// song without one, and with no band at all, on SDL's dummy driver.
// Prints one row of the table bench/backing-cost makes:
//
//   honkarama_backing_cost --band midi|groove|none [--seconds 10] [--soundfont FILE]
//
// run from the repository root on an X display (it reads data/ and the
// song In the Hall of the Mountain King). The MIDI backing is made here: a
// band of bass, piano chords, strings and drums on every beat of the song,
// busier than a backing of the shipped songs. The columns:
//  - fps: frames the window showed each second;
//  - CPU: the process's CPU seconds each second, every thread counted (the
//    software renderer's, the mixer's);
//  - band: the mixer's thread's CPU time rendering the band, ms each
//    second, and its share of the process's CPU;
//  - set-up: the time the game took to read the backing and, the first
//    time, the soundfont.

#include "BGSpinner.h"
#include "Backing.h"
#include "BackingMixer.h"
#include "BenchWindow.h"
#include "Game.h"
#include "MainMenu.h"
#include "MidiFixture.h"
#include "QuietStdout.h"
#include "SDLSupport.h"
#include "Song.h"
#include "SoundFontSynth.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

namespace {

const char* const SongFile = "songs/in-the-hall-of-the-mountain-king.song";
const int SettleMs = 500;

struct Options
{
    QString band = QStringLiteral("midi");
    int seconds = 10;
    QString soundFont;
};

bool parse(const QStringList& arguments, Options& options)
{
    for (int i = 1; i + 1 < arguments.size(); i += 2) {
        const QString& value = arguments.at(i + 1);
        if (arguments.at(i) == QLatin1String("--band"))
            options.band = value;
        else if (arguments.at(i) == QLatin1String("--seconds"))
            options.seconds = value.toInt();
        else if (arguments.at(i) == QLatin1String("--soundfont"))
            options.soundFont = value;
        else
            return false;
    }
    return arguments.size() % 2 == 1 && options.seconds > 0
        && QStringList({ "midi", "groove", "none" }).contains(options.band);
}

// Bass on the beat, a piano chord on every half beat, strings held through
// the bar and the drums' groove, for `beats` quarter notes at `bpm`.
QByteArray busyBand(int bpm, int beats)
{
    MidiFixture midi;
    const int track = midi.addTrack("Band");
    midi.setTempo(track, bpm);
    const int piano = 0, bass = 1, strings = 2;
    midi.setController(track, 0, bass, -1, 33);
    midi.setController(track, 0, strings, -1, 48);
    const int chords[][3] = { { 58, 62, 65 }, { 63, 67, 70 }, { 65, 69, 72 }, { 58, 62, 65 } };
    for (int beat = 0; beat < beats; ++beat) {
        const long at = long(beat) * MidiFixture::Quarter;
        const int* chord = chords[(beat / 4) % 4];
        midi.addNote(track, at, MidiFixture::Eighth, chord[0] - 24, bass);
        for (int half = 0; half < 2; ++half) {
            for (int key = 0; key < 3; ++key)
                midi.addNote(track, at + half * MidiFixture::Eighth, MidiFixture::Eighth, chord[key], piano);
        }
        if (beat % 4 == 0) {
            for (int key = 0; key < 3; ++key)
                midi.addNote(track, at, 4 * MidiFixture::Quarter, chord[key] - 12, strings);
        }
        midi.addNote(track, at, MidiFixture::Eighth, beat % 2 == 0 ? 36 : 38, MidiFixture::Percussion);
        midi.addNote(track, at, MidiFixture::Eighth, 42, MidiFixture::Percussion);
        midi.addNote(track, at + MidiFixture::Eighth, MidiFixture::Eighth, 42, MidiFixture::Percussion);
    }
    return midi.bytes();
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    Options options;
    if (!parse(application.arguments(), options)) {
        fprintf(stderr, "usage: honkarama_backing_cost --band midi|groove|none [--seconds N] [--soundfont FILE]\n");
        return 2;
    }
    if (!options.soundFont.isEmpty())
        SoundFontSynth::useSoundFont(options.soundFont);
    qputenv("SDL_AUDIODRIVER", "dummy");
    if (!initializeSDLAudio(Settings::DefaultAudioBufferFrames))
        return 1;

    // The song in a folder of its own, beside its backing where it has one.
    QTemporaryDir folder;
    Song song;
    if (!song.loadFile(SongFile) || !QFile::copy(SongFile, folder.filePath("song.song")))
        return 1;
    song.fileName = folder.filePath("song.song");
    if (options.band == QLatin1String("midi")) {
        QFile backing(folder.filePath("song.mid"));
        const QByteArray bytes = busyBand(song.bpm, song.notes.size());
        if (!backing.open(QIODevice::WriteOnly) || backing.write(bytes) != bytes.size())
            return 1;
    }

    QuietStdout quiet;
    BenchWindow window;
    window.setFixedSize(1024, 640);
    window.show();
    if (!window.initialize())
        return 1;
    QElapsedTimer setUp;
    setUp.start();
    Game* game = new Game;
    game->setSong(&song);
    window.setScene(game);
    const double setUpMs = setUp.nsecsElapsed() / 1e6;
    if (options.band == QLatin1String("none"))
        game->backing->stop();
    const QString kind = game->backing->kind() == Backing::Midi ? "MIDI" : "groove";
    // Past the lead-in, where the band plays.
    const int leadInMs = int(game->play->leadInBeats() * 60000.0 / song.bpm);
    window.play(leadInMs + SettleMs);

    const BackingMixer& mixer = BackingMixer::ofTheMixer();
    const double bandBefore = mixer.renderedCpuMs();
    const BenchWindow::Pace pace = window.play(options.seconds * 1000);
    const double bandMs = mixer.renderedCpuMs() - bandBefore;
    window.setScene(new MainMenu(new BGSpinner));

    const QString band = options.band == QLatin1String("none") ? QStringLiteral("none")
                                                               : kind + (options.soundFont.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(options.soundFont.section('/', -1)));
    const double cpuMs = pace.cpuSeconds * 1000.0;
    const QString row = QStringLiteral("| %1 | %2 | %3 | %4 ms/s, %5 % | %6 ms |")
                            .arg(band)
                            .arg(pace.frames / pace.wallSeconds, 0, 'f', 1)
                            .arg(pace.cpuSeconds / pace.wallSeconds, 0, 'f', 2)
                            .arg(bandMs / pace.wallSeconds, 0, 'f', 1)
                            .arg(cpuMs > 0 ? 100.0 * bandMs / cpuMs : 0.0, 0, 'f', 1)
                            .arg(setUpMs, 0, 'f', 0);
    fprintf(stderr, "%s\n", qPrintable(row));
    return 0;
}
