#include "WindowMode.h"

#include "WholeFile.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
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
const char* const KindNames[] = { "window", "maximized", "fullscreen" };

bool isSide(const QJsonValue& value, int smallest)
{
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    return number >= smallest && number <= LargestSide && number == std::floor(number);
}

// Exactly the four values, each as it should be.
bool read(const QJsonObject& top, WindowMode* mode)
{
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
    QFile file(path);
    if (!file.exists())
        return WindowMode();
    WindowMode mode;
    const QJsonDocument document = file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll())
                                                                  : QJsonDocument();
    if (!document.isObject() || !read(document.object(), &mode)) {
        qWarning("Window mode file '%s' cannot be read; starting in a window of %d x %d", qPrintable(path),
                 defaultWindow().width(), defaultWindow().height());
        return WindowMode();
    }
    return mode;
}

bool WindowMode::save(const QString& path) const
{
    const QJsonObject top{ { ModeName, QLatin1String(KindNames[shown]) },
                           { VersionName, FormatVersion },
                           { WidthName, size.width() },
                           { HeightName, size.height() } };
    return WholeFile::write(path, QJsonDocument(top).toJson(QJsonDocument::Indented));
}
