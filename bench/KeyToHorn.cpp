// How soon the horn follows a key, in the real game: a game of lone notes
// at 120 BPM in the real window, its keys sent through the X server on the
// beat, and for each key, from the moment it went down (its stamp, on the
// game's clock) to the start of the first mix whose buffer holds the horn,
// as the mixer watch saw it. Prints one row of the table bench/key-to-horn
// makes:
//
//   honkarama_key_to_horn --frames 256 [--notes 40] [--busy 2]
//
// run from the repository root on an X display (it reads data/ and types
// through XTEST), with SDL's dummy driver. --busy starts that many busy
// loops beside it, on the cores it is allowed.
//
// The columns:
//  - key to mix: from the key's stamp to the start of the first mix that
//    holds the horn; this takes in the time the key took to reach the game
//    behind the frame it was drawing;
//  - heard after: key to mix plus one buffer, which a sound card plays out
//    before the buffer that holds the horn; the dummy driver has no card,
//    so a buffer mixed late is never heard late, and underruns cannot be
//    seen;
//  - key to game: from the stamp to the moment the game got the key;
//  - game to mix: from the game getting the key to the start of the mix.

#include "BGSpinner.h"
#include "BusyMachine.h"
#include "Game.h"
#include "GameClock.h"
#include "Honkarama.h"
#include "KeyLog.h"
#include "MixWatch.h"
#include "SDLSupport.h"
#include "Song.h"
#include "Spread.h"
#include "XKeyboard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

const int Frequency = 44100;
const int Bpm = 120;
const double BeatMs = 60000.0 / Bpm;
// Every other beat a note, after two rests; the key held a fifth of a
// beat, so each note has fallen silent long before the next.
const int FirstNoteSlot = 2;
const int SlotsPerNote = 2;
const double HeldMs = 100.0;
const int ReadEveryMs = 250;
const int SettleMs = 1000;

struct Options
{
    int frames = 256;
    int notes = 40;
    int busyLoops = 0;
};

bool parse(const QStringList& arguments, Options& options)
{
    for (int i = 1; i < arguments.size(); i += 2) {
        if (i + 1 >= arguments.size())
            return false;
        bool isNumber = false;
        const int value = arguments.at(i + 1).toInt(&isNumber);
        if (!isNumber || value < 0)
            return false;
        if (arguments.at(i) == QLatin1String("--frames"))
            options.frames = value;
        else if (arguments.at(i) == QLatin1String("--notes"))
            options.notes = value;
        else if (arguments.at(i) == QLatin1String("--busy"))
            options.busyLoops = value;
        else
            return false;
    }
    return options.frames > 0 && options.notes > 0;
}

Song loneNotes(int notes)
{
    Song song;
    song.name = QStringLiteral("Key to Horn");
    song.bpm = Bpm;
    song.difficulty = Song::Easy;
    song.notes = QVector<int>(FirstNoteSlot + SlotsPerNote * notes + 2, 0);
    for (int note = 0; note < notes; ++note)
        song.notes[FirstNoteSlot + SlotsPerNote * note] = 1;
    return song;
}

// The keys of the song's notes, on their beats, from the moment the game
// started.
void strike(const Song& song, double startedMs)
{
    XKeyboard keyboard;
    const auto clockZero = std::chrono::steady_clock::time_point();
    for (int slot = 0; slot < song.notes.size(); ++slot) {
        if (song.notes.at(slot) == 0)
            continue;
        const double downMs = startedMs + (slot + Game::LeadInBeats) * BeatMs;
        const auto at = [&](double ms) {
            return clockZero + std::chrono::microseconds(qint64(ms * 1000.0));
        };
        std::this_thread::sleep_until(at(downMs));
        keyboard.press(QStringLiteral("1"));
        std::this_thread::sleep_until(at(downMs + HeldMs));
        keyboard.release(QStringLiteral("1"));
    }
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    Options options;
    if (!parse(application.arguments(), options)) {
        fprintf(stderr, "usage: honkarama_key_to_horn [--frames N] [--notes N] [--busy LOOPS]\n");
        return 2;
    }
    qputenv("SDL_AUDIODRIVER", "dummy");
    if (!initializeSDLAudio(options.frames))
        return 1;
    BusyMachine busy(options.busyLoops);

    Honkarama window;
    window.resize(1024, 640);
    window.show();
    if (!window.initialize())
        return 1;
    KeyLog log;
    window.installEventFilter(&log);
    QProcess::execute("xdotool", { "windowfocus", "--sync", QString::number(window.winId()) });
    QThread::msleep(SettleMs);

    Song song = loneNotes(options.notes);
    Game* game = new Game;
    game->setSong(&song);
    window.setScene(game);
    const double startedMs = GameClock::nowMs();
    std::thread keys(strike, song, startedMs);

    MixWatch& watch = MixWatch::ofTheMixer();
    QVector<MixWatch::Mix> mixes = watch.takeMixes();
    mixes.clear();
    QTimer reading;
    QObject::connect(&reading, &QTimer::timeout, [&] { mixes += watch.takeMixes(); });
    reading.start(ReadEveryMs);
    const double songMs = (song.notes.size() + Game::LeadInBeats) * BeatMs;
    QTimer::singleShot(int(songMs) + SettleMs, &application, &QApplication::quit);
    application.exec();
    keys.join();
    mixes += watch.takeMixes();

    // The key clock learnt the stamps' offset from every key; its last word
    // is its best.
    std::vector<double> keyToMix, keyToGame, gameToMix;
    for (const KeyLog::Key& key : log.presses) {
        if (key.key != Qt::Key_1)
            continue;
        const double downMs = window.keyClock.gameMsAt(window.keyClock.take(key.stamp, key.arrivedMs).at);
        for (int i = 1; i < mixes.size(); ++i) {
            if (mixes[i].startedMs >= downMs && mixes[i].channels != 0 && mixes[i - 1].channels == 0) {
                keyToMix.push_back(mixes[i].startedMs - downMs);
                keyToGame.push_back(key.arrivedMs - downMs);
                gameToMix.push_back(mixes[i].startedMs - key.arrivedMs);
                break;
            }
        }
    }
    const double bufferMs = options.frames * 1000.0 / Frequency;
    std::vector<double> heard;
    for (double ms : keyToMix)
        heard.push_back(ms + bufferMs);
    const QString row = QStringLiteral("| %1 (%2 ms) | %3 | %4 of %5 | %6 | %7 | %8 | %9 |")
                            .arg(options.frames)
                            .arg(bufferMs, 0, 'f', 1)
                            .arg(options.busyLoops == 0 ? QStringLiteral("quiet")
                                                        : QStringLiteral("%1 busy loops").arg(options.busyLoops))
                            .arg(keyToMix.size())
                            .arg(options.notes)
                            .arg(Spread::of(keyToMix).shown(1))
                            .arg(Spread::of(heard).shown(1))
                            .arg(Spread::of(keyToGame).shown(1))
                            .arg(Spread::of(gameToMix).shown(1));
    printf("%s\n", qPrintable(row));
    return 0;
}
