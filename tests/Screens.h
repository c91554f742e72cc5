#ifndef SCREENS_H
#define SCREENS_H

// What tells the game's screens apart in a screenshot of its window, and
// waiting for one of them to show.

#include "GameProcess.h"
#include "KeysOverlay.h"
#include "ResultsScreen.h"
#include "ScreenText.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QRegularExpression>
#include <QScreen>

namespace Screens {

const int ScreenTimeoutMs = 30000;
const int PollMs = 100;
const QSize WindowSize(1024, 640);

// Colours the screens are made of.
inline bool isTextRed(QRgb pixel) // the menus' and the game's text, RGB(167, 19, 19)
{
    return qAbs(qRed(pixel) - 167) < 25 && qGreen(pixel) < 45 && qBlue(pixel) < 45;
}

inline bool isLabelRed(QRgb pixel) // the editor's labels, RGB(127, 29, 29)
{
    return qAbs(qRed(pixel) - 127) < 12 && qAbs(qGreen(pixel) - 29) < 10 && qAbs(qBlue(pixel) - 29) < 10;
}

inline bool isGameOrange(QRgb pixel) // the clear colour (0.9, 0.4, 0) under the spinner's rays
{
    return qRed(pixel) > 200 && qGreen(pixel) > 90 && qGreen(pixel) < 135 && qBlue(pixel) < 25;
}

inline bool isTitleBarOrange(QRgb pixel) // RGB(225, 102, 0) at alpha 200 over the menu picture
{
    return qRed(pixel) > 215 && qGreen(pixel) > 105 && qGreen(pixel) < 150 && qBlue(pixel) < 70;
}

inline bool isMenuPicture(QRgb pixel) // the menus' light background, never veiled
{
    return qGray(pixel) > 170;
}

inline bool isVeiled(QRgb pixel) // a prompt's dark veil over the field
{
    return qGray(pixel) < 60;
}

inline int countPixels(const QImage& image, const QRect& area, bool (*matches)(QRgb))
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
inline int widthOf(const QImage& image, const QRect& area, bool (*matches)(QRgb))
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

inline bool allOf(const QImage& image, const QList<QPoint>& points, bool (*matches)(QRgb))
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
// The editor's help line covers the bottom of the window.
const QList<QPoint> EditorSides = { { 5, 300 }, { 1018, 300 }, { 5, 560 }, { 1018, 560 } };
const QList<QPoint> MenuSides = { { 5, 300 }, { 1018, 300 } };
const QRect PromptArea(0, 250, 1024, 60); // the editor's "Save changes?" across the middle

// The results: the title bar, and the label of the longest streak where
// the screen writes it, with the song's records below or without them.
inline bool showsResults(const QImage& shot)
{
    if (!allOf(shot, TitleBarCorners, isTitleBarOrange))
        return false;
    const ScreenText text(QFont("Sans", 30, 75, false));
    const QString label = QStringLiteral("Longest streak");
    const int x = ResultsScreen::labelRight(WindowSize) - text.width(label);
    const int streakLine = 2;
    for (int lineCount : { 7, 8 }) {
        if (text.shows(shot, label, QPoint(x, ResultsScreen::baseline(streakLine, lineCount, WindowSize))))
            return true;
    }
    return false;
}

inline bool showsTitleScreen(const QImage& shot)
{
    return countPixels(shot, TitlePromptArea, isTextRed) > EnoughTextPixels
        && countPixels(shot, FirstMenuItemArea, isTextRed) == 0;
}

inline bool showsMainMenu(const QImage& shot)
{
    return countPixels(shot, FirstMenuItemArea, isTextRed) > EnoughTextPixels && !allOf(shot, FieldSides, isGameOrange)
        && allOf(shot, MenuSides, isMenuPicture) && !showsResults(shot);
}

// "Options" in the title bar.
inline bool showsOptions(const QImage& shot)
{
    const ScreenText title(QFont("Sans", 40, 75, false));
    const QString text = QStringLiteral("Options");
    return allOf(shot, TitleBarCorners, isTitleBarOrange)
        && title.shows(shot, text, QPoint(int(shot.width() / 2.0 - title.width(text) / 2.0), title.lineHeight()));
}

// The calibration's beat before any press: the field, and "Presses: 0 of
// 16" where the game writes its streak.
inline bool showsCalibration(const QImage& shot)
{
    const ScreenText status(QFont("Sans", 30, 75, false));
    return allOf(shot, FieldSides, isGameOrange)
        && status.readNumber(shot, QPoint(10, status.lineHeight()), QStringLiteral("Presses: ")) == 0;
}

// A screen's keys over it, as F1 shows them: the panel's dark brown inside
// its corners.
inline bool showsKeysPanel(const QImage& shot, int lineCount)
{
    const QRect panel = KeysOverlay::panel(WindowSize, lineCount);
    const auto isPanel = [](QRgb pixel) {
        return qRed(pixel) >= 25 && qRed(pixel) <= 60 && qGreen(pixel) >= 10 && qGreen(pixel) <= 35 && qBlue(pixel) <= 25;
    };
    for (const QPoint& corner : { panel.topLeft() + QPoint(6, 6), panel.topRight() + QPoint(-6, 6),
                                  panel.bottomLeft() + QPoint(6, -6), panel.bottomRight() + QPoint(-6, -6) }) {
        if (!isPanel(shot.pixel(corner)))
            return false;
    }
    return true;
}

inline bool showsSongSelection(const QImage& shot)
{
    return allOf(shot, TitleBarCorners, isTitleBarOrange) && countPixels(shot, SelectTitleArea, isTextRed) > EnoughTextPixels
        && !showsResults(shot) && !showsOptions(shot);
}

inline bool showsGame(const QImage& shot)
{
    return allOf(shot, FieldSides, isGameOrange) && countPixels(shot, StreakArea, isTextRed) > EnoughTextPixels
        && countPixels(shot, ScoreArea, isTextRed) > 0;
}

inline bool showsEditor(const QImage& shot)
{
    return allOf(shot, EditorSides, isGameOrange) && countPixels(shot, StreakArea, isTextRed) < StrayPixels
        && countPixels(shot, BeatLabelArea, isLabelRed) > EnoughTextPixels;
}

inline bool showsLeavePrompt(const QImage& shot)
{
    return allOf(shot, FieldSides, isVeiled) && countPixels(shot, PromptArea, isTextRed) > EnoughTextPixels;
}

inline bool showsSavedMessage(const QImage& shot)
{
    return showsEditor(shot) && countPixels(shot, MessageArea, isLabelRed) > EnoughTextPixels;
}

// Whether the song selection shows the highlighted song's record, "Best:
// N points, streak M", along the bottom of the window.
inline bool showsRecord(const QImage& shot, int score, int streak)
{
    const ScreenText text(QFont("Sans", 30, 75, false));
    const QString line = QString("Best: %1 points, streak %2").arg(score).arg(streak);
    const QPoint origin(int(shot.width() / 2.0 - text.width(line) / 2.0), shot.height() - 20);
    return text.shows(shot, line, origin);
}

// The game's window as the X server shows it.
inline QImage screenshot(const QString& window)
{
    return QGuiApplication::primaryScreen()->grabWindow(WId(window.toULongLong())).toImage().convertToFormat(QImage::Format_RGB32);
}

bool waitForScreen(GameProcess& game, const QString& window, const QString& name, bool (*shows)(const QImage&),
                   QImage* lastShot = nullptr);

// Starts the game, `program` with `arguments` (the game itself by
// default), and walks it from the title screen to the main menu; its
// window's id in `window`.
inline bool startAtTheMainMenu(GameProcess& game, QString* window,
                               const QString& program = QString(HONKARAMA_BINARY_DIR "/honkarama"),
                               const QStringList& arguments = {})
{
    if (!game.start(program, arguments))
        return false;
    *window = game.waitForWindow();
    if (window->isEmpty() || !waitForScreen(game, *window, "title screen", showsTitleScreen))
        return false;
    game.keys(*window, { "space" });
    return waitForScreen(game, *window, "main menu", showsMainMenu);
}

// Polls the window until it shows the screen. Keeps the last picture in
// `lastShot`, and saves it for the failure message when the screen never
// shows.
inline bool waitForScreen(GameProcess& game, const QString& window, const QString& name,
                          bool (*shows)(const QImage&), QImage* lastShot)
{
    QImage shot;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < ScreenTimeoutMs && game.process.state() == QProcess::Running) {
        shot = screenshot(window);
        if (lastShot)
            *lastShot = shot;
        if (shot.size() == WindowSize && shows(shot))
            return true;
        QTest::qWait(PollMs);
    }
    const QString fileName = QString(name).replace(QRegularExpression("[^a-z]+"), "-");
    const QString saved = QDir::temp().filePath("honkarama-" + fileName + ".png");
    shot.save(saved);
    qWarning("the %s did not show; the last screenshot is %s", qPrintable(name), qPrintable(saved));
    return false;
}

} // namespace Screens

#endif
