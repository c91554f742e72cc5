// The real program played from start to end as a player would: keys typed
// through the X server, the screens read back from it, the console and the
// saved song checked afterwards.

#include "GameProcess.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A short MEDIUM song. The player misses the lone note in slot 1 on
// purpose and strikes every held note after it. Each held note follows a
// rest that follows another note, so its key counts from half a beat
// before its first beat to half a beat after: a full beat of leeway for
// keys typed through the X server on a busy machine. The key goes down a
// little after the beat, since a busy game notices a key late and judges
// it by where the song stood at its last tick, earlier still. The rests at
// the end keep the last note out of the last two slots, where letting a
// held note go counts as a miss.
const int Bpm = 150;
const QList<int> Notes = { 0, 1, 0, 2, 2, 0, 1, 1, 0, 2, 2, 0, 1, 1, 0, 0, 0 };
const int MissedSlot = 1;
const double PressAfterBeat = 0.15;
const double ReleaseAfterFirstBeat = 1.5;
const int LeadInBeats = 10;
const QString SongFile = "quick.song";

QByteArray songText(const QList<int>& notes)
{
    QByteArray text = "NAME Quick Test\nBPM " + QByteArray::number(Bpm) + "\nDIFFICULTY MEDIUM\n";
    for (int note : notes)
        text += QByteArray::number(note) + '\n';
    return text;
}

double beatMs()
{
    return 60000.0 / Bpm;
}

// Milliseconds from the start of the game until slot `slot` reaches the
// strike line.
double slotMs(double slot)
{
    return (slot + LeadInBeats) * beatMs();
}

const int ScreenTimeoutMs = 30000;
const int PollMs = 100;
const QSize WindowSize(1024, 640);

// Colours the screens are made of.
bool isTextRed(QRgb pixel) // the menus' and the game's text, RGB(167, 19, 19)
{
    return qAbs(qRed(pixel) - 167) < 25 && qGreen(pixel) < 45 && qBlue(pixel) < 45;
}

bool isLabelRed(QRgb pixel) // the editor's labels, RGB(127, 29, 29)
{
    return qAbs(qRed(pixel) - 127) < 12 && qAbs(qGreen(pixel) - 29) < 10 && qAbs(qBlue(pixel) - 29) < 10;
}

bool isGameOrange(QRgb pixel) // the clear colour (0.9, 0.4, 0) under the spinner's rays
{
    return qRed(pixel) > 200 && qGreen(pixel) > 90 && qGreen(pixel) < 135 && qBlue(pixel) < 25;
}

bool isTitleBarOrange(QRgb pixel) // RGB(225, 102, 0) at alpha 200 over the menu picture
{
    return qRed(pixel) > 215 && qGreen(pixel) > 105 && qGreen(pixel) < 150 && qBlue(pixel) < 70;
}

int countPixels(const QImage& image, const QRect& area, bool (*matches)(QRgb))
{
    int count = 0;
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (matches(image.pixel(x, y)))
                ++count;
        }
    }
    return count;
}

// Columns from the leftmost to the rightmost matching pixel.
int widthOf(const QImage& image, const QRect& area, bool (*matches)(QRgb))
{
    int left = area.right() + 1;
    int right = area.left() - 1;
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (matches(image.pixel(x, y))) {
                left = qMin(left, x);
                right = qMax(right, x);
            }
        }
    }
    return right >= left ? right - left + 1 : 0;
}

bool allOf(const QImage& image, const QList<QPoint>& points, bool (*matches)(QRgb))
{
    for (const QPoint& point : points) {
        if (!matches(image.pixel(point)))
            return false;
    }
    return true;
}

// Where each screen puts what tells it apart.
const int EnoughTextPixels = 60;
const int StrayPixels = 10;
const int MinimumScoreWidth = 50;
const QRect TitlePromptArea(250, 410, 524, 45);   // "Press any key" under the logo
const QRect FirstMenuItemArea(250, 275, 524, 45); // "Start Game"
const QRect SelectTitleArea(250, 0, 524, 86);     // "Select Song" in the bar
const QRect ScoreArea(700, 0, 324, 60);           // the score, top right
const QRect StreakArea(0, 0, 300, 130);           // the game's "0 hit" and "1x", top left
const QRect MessageArea(0, 0, 500, 70);           // the editor's message, top left
const QRect BeatLabelArea(700, 0, 324, 70);       // the editor's "Beat 0", top right
const QList<QPoint> TitleBarCorners = { { 5, 10 }, { 1018, 10 }, { 5, 75 }, { 1018, 75 } };
const QList<QPoint> FieldSides = { { 5, 300 }, { 1018, 300 }, { 5, 630 }, { 1018, 630 } };

bool showsTitleScreen(const QImage& shot)
{
    return countPixels(shot, TitlePromptArea, isTextRed) > EnoughTextPixels
        && countPixels(shot, FirstMenuItemArea, isTextRed) == 0;
}

bool showsMainMenu(const QImage& shot)
{
    return countPixels(shot, FirstMenuItemArea, isTextRed) > EnoughTextPixels && !allOf(shot, FieldSides, isGameOrange);
}

bool showsSongSelection(const QImage& shot)
{
    return allOf(shot, TitleBarCorners, isTitleBarOrange) && countPixels(shot, SelectTitleArea, isTextRed) > EnoughTextPixels;
}

bool showsGame(const QImage& shot)
{
    return allOf(shot, FieldSides, isGameOrange) && countPixels(shot, StreakArea, isTextRed) > EnoughTextPixels
        && countPixels(shot, ScoreArea, isTextRed) > 0;
}

bool showsEditor(const QImage& shot)
{
    return allOf(shot, FieldSides, isGameOrange) && countPixels(shot, StreakArea, isTextRed) < StrayPixels
        && countPixels(shot, BeatLabelArea, isLabelRed) > EnoughTextPixels;
}

bool showsSavedMessage(const QImage& shot)
{
    return showsEditor(shot) && countPixels(shot, MessageArea, isLabelRed) > EnoughTextPixels;
}

// The game's window as the X server shows it.
QImage screenshot(const QString& window)
{
    return QGuiApplication::primaryScreen()->grabWindow(WId(window.toULongLong())).toImage().convertToFormat(QImage::Format_RGB32);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void playsASongThenEditsAndSavesIt();

private:
    bool waitForScreen(const QString& name, bool (*shows)(const QImage&));
    void playTheSong();

    GameProcess* game = nullptr;
    QString window;
    QImage lastShot;
};

// Polls the window until it shows the screen; keeps the last picture for a
// failure message.
bool TestEndToEnd::waitForScreen(const QString& name, bool (*shows)(const QImage&))
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < ScreenTimeoutMs && game->process.state() == QProcess::Running) {
        lastShot = screenshot(window);
        if (lastShot.size() == WindowSize && shows(lastShot))
            return true;
        QTest::qWait(PollMs);
    }
    const QString fileName = QString(name).replace(QRegularExpression("[^a-z]+"), "-");
    const QString saved = QDir::temp().filePath("honkarama-e2e-" + fileName + ".png");
    lastShot.save(saved);
    qWarning("the %s did not show; the last screenshot is %s", qPrintable(name), qPrintable(saved));
    return false;
}

// One xdotool run types the whole song, so its own clock times the keys:
// Return starts the game, each held note's key goes down just after its
// first beat and up half way through its last slot, and the missed note's
// key is never pressed.
void TestEndToEnd::playTheSong()
{
    QStringList script{ "windowfocus", "--sync", window, "keydown", "--delay", "0", "Return",
                        "keyup", "--delay", "0", "Return" };
    double now = 0.0;
    auto at = [&](double ms, const QString& action, int note) {
        script << "sleep" << QString::number(qMax(0.0, ms - now) / 1000.0, 'f', 3)
               << action << "--delay" << "0" << QString::number(note);
        now = ms;
    };
    for (int slot = 1; slot < Notes.size(); ++slot) {
        const int note = Notes.at(slot);
        if (note == 0 || Notes.at(slot - 1) == note || slot == MissedSlot)
            continue;
        at(slotMs(slot + PressAfterBeat), "keydown", note);
        at(slotMs(slot + ReleaseAfterFirstBeat), "keyup", note);
    }
    GameProcess::run(script);
}

void TestEndToEnd::playsASongThenEditsAndSavesIt()
{
    QTemporaryDir dir;
    QVERIFY(prepareGameDirectory(dir.path(), { { SongFile, songText(Notes) } }));
    GameProcess process(dir.path());
    game = &process;
    QVERIFY(game->start());
    window = game->waitForWindow();
    QVERIFY(!window.isEmpty());

    QVERIFY(waitForScreen("title screen", showsTitleScreen));
    game->keys(window, { "space" });
    QVERIFY(waitForScreen("main menu", showsMainMenu));
    game->keys(window, { "Return" });
    QVERIFY(waitForScreen("song selection", showsSongSelection));

    playTheSong();
    QVERIFY(waitForScreen("game", showsGame));
    const int scoreWidth = widthOf(lastShot, ScoreArea, isTextRed);

    // The song ends by itself and the menu is back.
    QVERIFY(waitForScreen("main menu after the game", showsMainMenu));
    game->keys(window, { "Down", "Return" });
    QVERIFY(waitForScreen("song selection for the editor", showsSongSelection));
    game->keys(window, { "Return" });
    QVERIFY(waitForScreen("editor", showsEditor));
    // Slot 0 gets note 1, and the song is saved.
    game->keys(window, { "1", "s" });
    QVERIFY(waitForScreen("editor's saved message", showsSavedMessage));
    game->keys(window, { "Escape" });
    QVERIFY(waitForScreen("main menu after the editor", showsMainMenu));
    game->keys(window, { "Up", "Return" });

    QVERIFY(game->waitForFinished());
    QVERIFY(!game->crashed());
    QCOMPARE(game->exitCode(), 0);
    const QStringList expectedConsole{ "Loading song cache", "Song  \"Quick Test\"  loaded", "failed beat" };
    const QStringList console = game->console();
    QVERIFY2(console == expectedConsole, qPrintable(console.join('\n')));
    // The score stood with at least three digits after the hits.
    QVERIFY2(scoreWidth > MinimumScoreWidth, qPrintable(QString("score %1 px wide").arg(scoreWidth)));
    const QList<QByteArray> frames = game->standardOutput().split('\n');
    QVERIFY(frames.size() > 1);
    // Every frame reports no OpenGL error.
    const QSet<QByteArray> frameLines(frames.begin(), frames.end() - 1);
    QCOMPARE(frameLines, QSet<QByteArray>{ "derp: 0" });

    QList<int> edited = Notes;
    edited[0] = 1;
    QCOMPARE(readFile(dir.filePath("songs/" + SongFile)), songText(edited));
    game = nullptr;
}

HONKARAMA_TEST_MAIN_ON_OWN_DISPLAY(TestEndToEnd)
#include "tst_e2e.moc"
