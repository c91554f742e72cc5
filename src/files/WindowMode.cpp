/*
 * Reads, checks and writes the small file with the window's kind and size, and cuts a remembered
 * size down to the screens. fromFile hands back either a mode whose values all passed read or the
 * default, so a caller has no error to handle. boundedBy returns a new mode and leaves the one it
 * is called on alone. save writes the same four keys that read demands, so a key added to one has
 * to be added to the other, along with the count that read checks.
 */
#include "WindowMode.h"

#include "WholeFile.h"

#include "ConsoleText.h"
#include "RegularFile.h"

#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <cmath>

namespace {

const char* const FileName = "window.json";
const int FormatVersion = 1;
// No display is wider or taller than the X protocol counts.
const int LargestSide = 32767;
const QString ModeName = QStringLiteral("mode");
const QString VersionName = QStringLiteral("version");
const QString WidthName = QStringLiteral("windowWidth");
const QString HeightName = QStringLiteral("windowHeight");
// Indexed by WindowMode::Kind in both read and save, so the order here has to match the enum.
const char* const KindNames[] = { "window", "maximized", "fullscreen" };
// The file the game writes takes a hundred bytes.
const qint64 LargestFile = 64 * 1024;

bool isSide(const QJsonValue& value, int smallest)
{
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    // Whole numbers only: toInt, which read calls next, would turn 800.5 into 0.
    return number >= smallest && number <= LargestSide && number == std::floor(number);
}

// Exactly the four values, each as it should be.
bool read(const QJsonObject& top, WindowMode* mode)
{
    // With the count fixed at four and each key checked by name, one unknown extra key is enough
    // to refuse the file.
    if (top.size() != 4 || top.value(VersionName) != QJsonValue(FormatVersion)
        || !isSide(top.value(WidthName), WindowMode::smallestWindow().width())
        || !isSide(top.value(HeightName), WindowMode::smallestWindow().height()))
        return false;
    const QSize size(top.value(WidthName).toInt(), top.value(HeightName).toInt());
    for (int kind = WindowMode::Window; kind <= WindowMode::FullScreen; ++kind) {
        if (top.value(ModeName) == QJsonValue(QLatin1String(KindNames[kind]))) {
            *mode = WindowMode(WindowMode::Kind(kind), size);
            return true;
        }
    }
    return false;
}

} // namespace

WindowMode::WindowMode(Kind kind, QSize windowSize)
    : shown(kind)
    , size(windowSize)
{
}

QString WindowMode::fileIn(const QString& folder)
{
    return folder + QLatin1Char('/') + QLatin1String(FileName);
}

WindowMode WindowMode::fromFile(const QString& path)
{
    if (!RegularFile::exists(path))
        return WindowMode();
    WindowMode mode;
    QByteArray content;
    QString why;
    const bool isFile = RegularFile::read(path, LargestFile, &content, &why) == RegularFile::Read;
    const QJsonDocument document = isFile ? QJsonDocument::fromJson(content) : QJsonDocument();
    if (!document.isObject() || !read(document.object(), &mode)) {
        // What stood in the way, where it was more than what the file holds.
        const QString reason = isFile ? QString() : QStringLiteral(" (%1)").arg(why);
        qWarning("Window mode file '%s' cannot be read%s; starting in a window of %d x %d",
                 qPrintable(printable(path)), qPrintable(reason), defaultWindow().width(), defaultWindow().height());
        return WindowMode();
    }
    return mode;
}

WindowMode WindowMode::boundedBy(QSize screen) const
{
    // An empty screen is what largestScreen gives when there is none to measure; bounding by it
    // would shrink the window to the smallest size.
    if (screen.isEmpty() || (size.width() <= screen.width() && size.height() <= screen.height()))
        return *this;
    // Each side is cut by itself, and the smallest window comes last so that it wins over the
    // screen. 2000 x 500 on a screen of 1366 x 768 gives 1366 x 500; on one of 600 x 300 it gives
    // 640 x 400.
    const QSize bounded = size.boundedTo(screen).expandedTo(smallestWindow());
    qWarning("Window mode: a window of %d x %d is larger than any screen; starting with %d x %d", size.width(),
             size.height(), bounded.width(), bounded.height());
    return WindowMode(shown, bounded);
}

QSize WindowMode::largestScreen()
{
    // Starts at -1 x -1, which counts as empty and which the first screen's size replaces.
    QSize largest;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return largest;
    // As wide as the widest screen and as tall as the tallest.
    for (const QScreen* screen : QGuiApplication::screens())
        largest = largest.expandedTo(screen->size());
    return largest;
}

bool WindowMode::save(const QString& path) const
{
    const QJsonObject top{ { ModeName, QLatin1String(KindNames[shown]) },
                           { VersionName, FormatVersion },
                           { WidthName, size.width() },
                           { HeightName, size.height() } };
    return WholeFile::write(path, QJsonDocument(top).toJson(QJsonDocument::Indented));
}
