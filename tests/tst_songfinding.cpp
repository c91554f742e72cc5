// Finding a song and hearing it in the real song selection, as a player
// does: names typed through the X server, the shown songs read back from
// the window, the chosen song played to its results; and a highlighted
// song heard through SDL's disk audio driver, which writes what the mixer
// plays into a file.

#include "BusyMachine.h"
#include "FileContent.h"
#include "GameProcess.h"
#include "PlayerStrokes.h"
#include "SDLSupport.h"
#include "ScreenText.h"
#include "Screens.h"
#include "SongListReading.h"
#include "SongPreview.h"
#include "TestSupport.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <SDL_mixer.h>
#include <algorithm>

namespace {

const QFont TitleFont("Sans", 40, 75, false);
// Long enough for a typed key to reach the window.
const int KeySettleMs = 600;
// The song chosen among those whose names hold "the": the shortest to
// play to its end.
const QString Typed = QStringLiteral("the");
const QString ChosenSong = QStringLiteral("Flight of the Bumblebee");
const int ChosenSongMs = 25000;

// The sound: stereo 16-bit frames at 44100 a second, as the game opens it.
const int FramesPerSecond = 44100;
const int BytesPerFrame = 4;
// About real time for the game's buffers: their length in whole
// milliseconds, rounded.
const int DiskDelayMs = (Settings::DefaultAudioBufferFrames * 1000 + FramesPerSecond / 2) / FramesPerSecond;
// The song heard: note 2 held for two beats, then note 3, at 120 beats a
// minute.
const int HeardBpm = 120;
const QVector<int> HeardNotes{ 0, 0, 2, 2, 3, 3, 3, 0, 1, 0 };
const int BeatsFromNote2ToNote3 = 2;
// A search that matches nothing takes the highlight away; the key goes
// through the X server, and by then the song is silent.
const int SilentAfterMs = 300;
// Long enough for the first two notes: half a second before the first,
// two beats to the second.
const int HighlightedMs = 2500;
// Half a second of silence heard after the song stopped.
const int SilenceHeardFrames = FramesPerSecond / 2;
const int SoundTimeoutMs = 10000;
// The game writes its sound a buffer at a time, and the file shows it only
// once stdio's buffer of 4 KB (1024 frames) is full; with room to spare.
const int WrittenLagFrames = 2048;
const int ListenPollMs = 10;
const int BeatToleranceMs = 120;
const int ComparedFrames = 2048;
// Busy loops beside the game while it is heard, as a player's machine is
// rarely quiet.
const int BusyLoops = 2;

using Pcm = QVector<qint16>;

QString titleOf(const QString& search)
{
    return search.isEmpty() ? QStringLiteral("Select Song") : "Search: " + search;
}

// The title as the song selection writes it, centred in its bar.
bool showsTitle(const QImage& shot, const QString& title)
{
    const ScreenText text(TitleFont);
    return text.shows(shot, title, QPointF(int(shot.width() / 2.0 - text.width(title) / 2.0), text.lineHeight()));
}

using SongListReading::showsRow;

// The shipped songs' names by difficulty, from their files.
QMap<QString, int> shippedDifficulties(QMap<QString, QByteArray>* files)
{
    QMap<QString, int> difficulties;
    const QStringList levels{ "EASY", "MEDIUM", "HARD", "INSANE" };
    QDirIterator songs(HONKARAMA_SOURCE_DIR "/songs", { "*.song" }, QDir::Files);
    while (songs.hasNext()) {
        const QString path = songs.next();
        const QByteArray text = readFile(path);
        files->insert(songs.fileName(), text);
        const QString name = QRegularExpression("^NAME (.*)$", QRegularExpression::MultilineOption).match(text).captured(1);
        const QString level = QRegularExpression("^DIFFICULTY (.*)$", QRegularExpression::MultilineOption).match(text).captured(1);
        difficulties.insert(name, levels.indexOf(level));
    }
    return difficulties;
}

// The library's order, as the console names the songs in the order they
// were read: by difficulty, those of one difficulty in that order.
QStringList libraryOrder(const QStringList& console, const QMap<QString, int>& difficulties)
{
    QStringList order;
    const QRegularExpression loaded("^Song  \"(.*)\"  loaded$");
    for (const QString& line : console) {
        const QRegularExpressionMatch match = loaded.match(line);
        if (match.hasMatch())
            order << match.captured(1);
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](const QString& a, const QString& b) { return difficulties.value(a) < difficulties.value(b); });
    return order;
}

// A sound file the mixer plays as silence: the noise's own, its samples
// zeroed, so that nothing but the instrument is heard.
bool silenceTheNoise(const QString& path)
{
    QByteArray wave = readFile(path);
    const int data = wave.indexOf("data");
    if (data < 0)
        return false;
    std::fill(wave.begin() + data + 8, wave.end(), '\0');
    return writeFile(path, wave);
}

Pcm pcmOf(const QByteArray& bytes)
{
    Pcm pcm(bytes.size() / 2);
    memcpy(pcm.data(), bytes.constData(), size_t(pcm.size()) * 2);
    return pcm;
}

// The instrument's sample of `note` as the mixer holds it, at the volume
// of a song heard before it is played: found so in the sound, the song is
// heard quieter than a game plays it.
Pcm heardSample(int note)
{
    SDLAudioObject clip(nullptr);
    if (!clip.load(QString(HONKARAMA_SOURCE_DIR "/data/vuvuzela%1.wav").arg(note)))
        return Pcm();
    Pcm pcm = pcmOf(QByteArray(reinterpret_cast<const char*>(clip.chunk->abuf), int(clip.chunk->alen)));
    for (qint16& value : pcm)
        value = qint16(value * (SDLAudioObject::FullVolume / SongPreview::InstrumentShare) / SDLAudioObject::FullVolume);
    return pcm;
}

// The first frame in [from, to) where `out` plays `sample` from its start,
// each value within one of it; -1 where it never does.
qint64 findStart(const Pcm& out, const Pcm& sample, qint64 from, qint64 to)
{
    const int length = qMin(ComparedFrames * 2, sample.size());
    for (qint64 frame = qMax<qint64>(0, from); frame < to && (frame * 2 + length) <= out.size(); ++frame) {
        const qint16* at = out.constData() + frame * 2;
        if (std::equal(sample.constBegin(), sample.constBegin() + length, at,
                       [](qint16 a, qint16 b) { return qAbs(int(a) - int(b)) <= 1; }))
            return frame;
    }
    return -1;
}

// When the sound file grew: the disk driver writes at about the pace of
// real time, never exactly, so the sound's frames are timed by the clock of
// the test, as the player hears them.
class SoundClock
{
public:
    explicit SoundClock(const QString& path)
        : path(path)
    {
        clock.start();
    }

    // Waits, writing down how far the file has grown every few ms.
    void listen(int ms)
    {
        const qint64 until = clock.elapsed() + ms;
        while (clock.elapsed() < until)
            mark();
    }
    // Listens until the file holds `frames`; false when it does not within
    // `timeoutMs`.
    bool listenUntil(qint64 frames, int timeoutMs)
    {
        const qint64 until = clock.elapsed() + timeoutMs;
        while (clock.elapsed() < until) {
            if (mark() >= frames)
                return true;
        }
        return false;
    }
    qint64 now() const { return clock.elapsed(); }
    // The time the file first held `frame`.
    qint64 msAt(qint64 frame) const
    {
        for (const Mark& mark : marks) {
            if (mark.frames > frame)
                return mark.ms;
        }
        return -1;
    }
    // The frames the file held at `ms`.
    qint64 framesAt(qint64 ms) const
    {
        qint64 frames = 0;
        for (const Mark& mark : marks) {
            if (mark.ms <= ms)
                frames = mark.frames;
        }
        return frames;
    }

private:
    qint64 mark()
    {
        marks.append({ clock.elapsed(), QFileInfo(path).size() / BytesPerFrame });
        QTest::qWait(ListenPollMs);
        return marks.last().frames;
    }

    struct Mark
    {
        qint64 ms;
        qint64 frames;
    };
    QString path;
    QElapsedTimer clock;
    QVector<Mark> marks;
};

int loudest(const Pcm& pcm, qint64 from, qint64 to)
{
    int peak = 0;
    for (qint64 i = qMax<qint64>(0, from) * 2; i < qMin<qint64>(to * 2, pcm.size()); ++i)
        peak = qMax(peak, qAbs(int(pcm.at(int(i)))));
    return peak;
}

} // namespace

using namespace Screens;

class TestSongFinding : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void findsASongByTyping();
    void hearsTheHighlightedSong();

private:
    bool openSongSelection(GameProcess& game, const QString& window);
    QImage shotAfterKeys(GameProcess& game, const QString& window, const QStringList& keys);
};

void TestSongFinding::initTestCase()
{
    // The test reads the instrument's samples through a mixer of its own.
    qputenv("SDL_AUDIODRIVER", "dummy");
    QVERIFY(openAudioOnce());
}

bool TestSongFinding::openSongSelection(GameProcess& game, const QString& window)
{
    if (!waitForScreen(game, window, "title screen", showsTitleScreen))
        return false;
    game.keys(window, { "space" });
    if (!waitForScreen(game, window, "main menu", showsMainMenu))
        return false;
    game.keys(window, { "Return" });
    return waitForScreen(game, window, "song selection", showsSongSelection);
}

QImage TestSongFinding::shotAfterKeys(GameProcess& game, const QString& window, const QStringList& keys)
{
    game.keys(window, keys);
    QTest::qWait(KeySettleMs);
    return screenshot(window);
}

// No match: said so, and Return plays nothing; Escape clears the search,
// then leaves. Part of a name: only the songs whose names hold it, in the
// library's order; Down and Return play the one chosen.
void TestSongFinding::findsASongByTyping()
{
    QTemporaryDir dir;
    QMap<QString, QByteArray> files;
    const QMap<QString, int> difficulties = shippedDifficulties(&files);
    QVERIFY(difficulties.contains(ChosenSong));
    QVERIFY(prepareGameDirectory(dir.path(), files));
    GameProcess game(dir.path());
    QVERIFY(game.start());
    const QString window = game.waitForWindow();
    QVERIFY(!window.isEmpty());
    QVERIFY(openSongSelection(game, window));

    QImage shot = shotAfterKeys(game, window, { "z", "q" });
    QVERIFY(showsTitle(shot, titleOf("zq")));
    QVERIFY(showsRow(shot, "No match", 0));
    shot = shotAfterKeys(game, window, { "Return" });
    QVERIFY2(showsTitle(shot, titleOf("zq")) && showsRow(shot, "No match", 0), "Return with no match left the list");
    shot = shotAfterKeys(game, window, { "Escape" });
    QVERIFY(showsSongSelection(shot));
    QVERIFY(showsTitle(shot, titleOf(QString())));
    game.keys(window, { "Escape" });
    QVERIFY(waitForScreen(game, window, "main menu after the song selection", showsMainMenu));

    game.keys(window, { "Return" });
    QVERIFY(waitForScreen(game, window, "song selection again", showsSongSelection));
    QStringList keys;
    for (const QChar character : Typed)
        keys << QString(character);
    shot = shotAfterKeys(game, window, keys);
    QStringList expected;
    for (const QString& name : libraryOrder(game.console(), difficulties)) {
        if (name.contains(Typed, Qt::CaseInsensitive))
            expected << name;
    }
    QCOMPARE(expected.size(), 3);
    const QString savedList = QDir::temp().filePath("honkarama-songfinding-list.png");
    shot.save(savedList);
    QVERIFY2(showsTitle(shot, titleOf(Typed)), qPrintable(savedList));
    for (int row = 0; row < expected.size(); ++row)
        QVERIFY2(showsRow(shot, expected.at(row), row), qPrintable(expected.at(row) + " not in its row: " + savedList));
    // Nothing above the first song shown, nor below the last.
    const int titleBarBottom = SongListLayout::titleBarHeight();
    const int firstRowTop = SongListLayout::rowTop(shot.size(), false, 0);
    const int pastTheLastRow = SongListLayout::rowTop(shot.size(), false, expected.size());
    QCOMPARE(countPixels(shot, QRect(0, titleBarBottom, shot.width(), firstRowTop - titleBarBottom), isTextRed), 0);
    QCOMPARE(countPixels(shot, QRect(0, pastTheLastRow, shot.width(), shot.height() - pastTheLastRow), isTextRed), 0);

    QStringList downs;
    for (int row = 0; row < expected.indexOf(ChosenSong); ++row)
        downs << "Down";
    game.keys(window, downs + QStringList{ "Return" });
    QVERIFY(waitForScreen(game, window, "game of the chosen song", showsGame));
    QTest::qWait(ChosenSongMs);
    QVERIFY(waitForScreen(game, window, "results of the chosen song", showsResults));
    const QImage results = screenshot(window);
    const QString savedResults = QDir::temp().filePath("honkarama-songfinding-results.png");
    results.save(savedResults);
    QVERIFY2(showsTitle(results, ChosenSong), qPrintable("another song was played: " + savedResults));
}

// Highlighted for a second, the song is heard from its first note, at its
// tempo, quieter than in a game; a search that takes the highlight away
// silences it. The machine is busy meanwhile.
void TestSongFinding::hearsTheHighlightedSong()
{
    QTemporaryDir dir;
    QVERIFY(prepareGameDirectory(
        dir.path(), { { "heard.song", PlayerStrokes::songText("Heard Tune", HeardBpm, "HARD", HeardNotes) } }));
    QVERIFY(silenceTheNoise(dir.filePath("data/noise.wav")));
    const QString output = dir.filePath("sound.raw");
    BusyMachine busy(BusyLoops);
    GameProcess game(dir.path());
    game.setEnvironment("SDL_AUDIODRIVER", "disk");
    game.setEnvironment("SDL_DISKAUDIOFILE", output);
    game.setEnvironment("SDL_DISKAUDIODELAY", QString::number(DiskDelayMs));
    QVERIFY(game.start());
    const QString window = game.waitForWindow();
    QVERIFY(!window.isEmpty());
    QVERIFY(openSongSelection(game, window));

    SoundClock sound(output);
    sound.listen(HighlightedMs);
    const qint64 beforeMoveMs = sound.now();
    game.keys(window, { "q" });
    // The key has reached the window by now, however slow the X server.
    const qint64 movedMs = sound.now();
    sound.listen(SilentAfterMs);
    const qint64 moved = sound.framesAt(beforeMoveMs);
    const qint64 silentFrom = sound.framesAt(movedMs + SilentAfterMs) + WrittenLagFrames;
    QVERIFY(sound.listenUntil(silentFrom + SilenceHeardFrames, SoundTimeoutMs));
    const Pcm out = pcmOf(readFile(output));
    const qint64 end = out.size() / 2;

    const Pcm note2 = heardSample(2);
    const Pcm note3 = heardSample(3);
    QVERIFY(!note2.isEmpty() && !note3.isEmpty());
    const qint64 start2 = findStart(out, note2, 0, moved);
    QVERIFY2(start2 >= 0, "the first note was not heard");
    QCOMPARE(loudest(out, 0, start2), 0);
    const qint64 start3 = findStart(out, note3, start2, moved + WrittenLagFrames);
    QVERIFY2(start3 >= 0, "the second note was not heard");
    const qint64 heardMs = sound.msAt(start3) - sound.msAt(start2);
    QVERIFY2(qAbs(heardMs - BeatsFromNote2ToNote3 * 60000 / HeardBpm) <= BeatToleranceMs,
             qPrintable(QString("the second note came %1 ms after the first").arg(heardMs)));
    // Held: no moment of silence between the notes.
    QVERIFY(loudest(out, start2, start3) > 0);
    qint64 lastSound = end - 1;
    while (lastSound > start3 && loudest(out, lastSound, lastSound + 1) == 0)
        --lastSound;
    QVERIFY2(lastSound < silentFrom, qPrintable(QString("heard until %1 ms after the highlight moved")
                                                    .arg(sound.msAt(lastSound) - movedMs)));
}

HONKARAMA_TEST_MAIN_ON_OWN_DISPLAY(TestSongFinding)
#include "tst_songfinding.moc"
