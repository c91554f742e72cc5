#include "TuneFinder.h"

#include <QDirIterator>
#include <QFileInfo>

namespace {

const QStringList MidiNamePatterns = { QStringLiteral("*.mid"), QStringLiteral("*.midi") };

} // namespace

TuneFinder::TuneFinder(const QStringList& paths)
{
    for (const QString& path : paths) {
        if (!QFileInfo(path).isDir()) {
            add(path);
            continue;
        }
        // Name filters match in any case unless told otherwise; links to
        // folders are not followed, so no folder is walked twice.
        QDirIterator entries(path, MidiNamePatterns, QDir::Files, QDirIterator::Subdirectories);
        QStringList inFolder;
        while (entries.hasNext())
            inFolder << entries.next();
        if (inFolder.isEmpty())
            empty << path;
        inFolder.sort();
        for (const QString& file : qAsConst(inFolder))
            add(file);
    }
}

void TuneFinder::add(const QString& file)
{
    const QString canonical = QFileInfo(file).canonicalFilePath();
    const QString key = canonical.isEmpty() ? file : canonical;
    if (seen.contains(key))
        return;
    seen.insert(key);
    found << file;
}
