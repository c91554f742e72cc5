#include "LeftOutView.h"

#include "Honkarama.h"
#include "PictureFrame.h"
#include "ScreenKeys.h"
#include "Settings.h"
#include "SongListLayout.h"
#include "SongSelect.h"

#include <QDir>
#include <QKeyEvent>
#include <QPainter>
#include <algorithm>

namespace {

const int EntryPadding = 5;
const char* const EditorOpensText = "%1 (mend it in the editor)";

// The view's keys along the bottom, from the screen's table of keys. They
// name no play key, so they are the same for every player: worked out
// once, not at every frame.
const QString& keysText()
{
    static const QString text = [] {
        QStringList lines;
        for (const ScreenKeys::Line& line : ScreenKeys::of(ScreenKeys::SongListLeftOut).lines)
            lines << QStringLiteral("%1: %2").arg(ScreenKeys::keysText(ScreenKeys::SongListLeftOut, line, Settings()),
                                                  line.what);
        return lines.join(QStringLiteral("    "));
    }();
    return text;
}

int entryHeight()
{
    return SongListLayout::metricsOf(SongListLayout::lineFont()).height()
        + SongListLayout::metricsOf(SongListLayout::detailsFont()).height() + 2 * EntryPadding;
}

} // namespace

LeftOutView::LeftOutView(const QVector<SongLibrary::LeftOut>& files)
{
    entries.reserve(files.size());
    for (const SongLibrary::LeftOut& file : files)
        entries.append({ file.fileName.isEmpty() && file.song ? file.song->name : file.fileName, whyOf(file) });
}

QString LeftOutView::whyOf(const SongLibrary::LeftOut& file)
{
    return file.song ? QString::fromLatin1(EditorOpensText).arg(file.why) : file.why;
}

QString LeftOutView::countText(int count)
{
    return count == 1 ? QStringLiteral("1 song file left out") : QStringLiteral("%1 song files left out").arg(count);
}

bool LeftOutView::keyPressEvent(QKeyEvent* event)
{
    switch (ScreenKeys::actionOf(ScreenKeys::SongListLeftOut, event, Settings::ofThisRun())) {
    case ScreenKeys::Back:
        return false;
    case ScreenKeys::Previous:
        scroll(-1);
        break;
    case ScreenKeys::Next:
        scroll(1);
        break;
    default:
        break;
    }
    return true;
}

void LeftOutView::scroll(int step)
{
    const int last = std::max(0, int(entries.size()) - entriesShown(PictureFrame::pictureSize()));
    top = std::clamp(top + step, 0, last);
}

int LeftOutView::entriesShown(QSize size)
{
    return std::max(1, SongListLayout::listArea(size, false).height() / entryHeight());
}

int LeftOutView::entryTop(QSize size, int index)
{
    return SongListLayout::listArea(size, false).top() + index * entryHeight();
}

int LeftOutView::pathBaseline(int entryTop)
{
    return entryTop + EntryPadding + SongListLayout::metricsOf(SongListLayout::lineFont()).ascent();
}

int LeftOutView::whyBaseline(int entryTop)
{
    return entryTop + EntryPadding + SongListLayout::metricsOf(SongListLayout::lineFont()).height()
        + SongListLayout::metricsOf(SongListLayout::detailsFont()).ascent();
}

// The player's home folder as "~", as a shell shows it; a long path shows
// its end, where the file's name is.
QString LeftOutView::shownPath(const QString& path, QSize size)
{
    const QString home = QDir::homePath() + QLatin1Char('/');
    const QString shown = path.startsWith(home) ? QStringLiteral("~/") + path.mid(home.size()) : path;
    return SongListLayout::metricsOf(SongListLayout::lineFont())
        .elidedText(shown, Qt::ElideLeft, size.width() - 2 * TextMargin);
}

QString LeftOutView::shownWhy(const QString& why, QSize size)
{
    return SongListLayout::metricsOf(SongListLayout::detailsFont())
        .elidedText(why, Qt::ElideRight, size.width() - 2 * TextMargin);
}

void LeftOutView::paint(Honkarama* host, QPainter& painter, QSize size) const
{
    const int shown = std::min(entriesShown(size), int(entries.size()) - top);
    for (int index = 0; index < shown; ++index) {
        const Entry& entry = entries.at(top + index);
        const int entryTopY = entryTop(size, index);
        painter.setFont(SongListLayout::lineFont());
        host->drawText(painter, QPoint(TextMargin, pathBaseline(entryTopY)), shownPath(entry.path, size));
        painter.setFont(SongListLayout::detailsFont());
        host->drawText(painter, QPoint(TextMargin, whyBaseline(entryTopY)), shownWhy(entry.why, size));
    }
    SongSelect::paintTitleBar(host, painter, size, countText(entries.size()));
    SongSelect::paintBottomBar(host, painter, size, keysText());
}
