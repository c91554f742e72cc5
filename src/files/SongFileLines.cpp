#include "SongFileLines.h"

#include <QIODevice>
#include <QTextCodec>
#include <QTextDecoder>

namespace {

// As much as a text stream reads at a time; a whole song file, mostly.
const qint64 BlockSize = 16384;

} // namespace

SongFileLines::SongFileLines(QIODevice& file)
    : file(file)
{
}

SongFileLines::~SongFileLines() = default;

bool SongFileLines::next(QStringRef* line)
{
    for (;;) {
        // The text before `searched` holds no line end: a long line is
        // looked through once, not again with every block it takes.
        const int end = text.indexOf(QLatin1Char('\n'), searched);
        if (end >= 0) {
            *line = lineEndingAt(end);
            start = end + 1;
            searched = start;
            return true;
        }
        searched = text.size();
        if (atEnd) {
            if (start >= text.size())
                return false;
            *line = lineEndingAt(text.size());
            start = text.size();
            searched = start;
            return true;
        }
        readBlock();
    }
}

// The text from the line's start up to `end`, without a "\r" before it.
QStringRef SongFileLines::lineEndingAt(int end)
{
    int length = end - start;
    if (length > 0 && text.at(end - 1) == QLatin1Char('\r'))
        --length;
    return QStringRef(&text, start, length);
}

void SongFileLines::readBlock()
{
    text.remove(0, start);
    searched -= start;
    start = 0;
    // Read straight into a buffer of our own: a song of a thousand bytes
    // comes in one read, and the next says the file has ended. Asking the
    // file its size first would cost a library of thousands of songs a
    // call to the system for every song.
    char block[BlockSize];
    const qint64 length = file.read(block, BlockSize);
    if (length <= 0) {
        atEnd = true;
        return;
    }
    // The encoding is chosen once, from the first block, as a text stream
    // chooses it.
    if (!decoder) {
        const QByteArray first = QByteArray::fromRawData(block, int(length));
        decoder.reset(QTextCodec::codecForUtfText(first, QTextCodec::codecForLocale())->makeDecoder());
    }
    text += decoder->toUnicode(block, int(length));
    // A file on disk gives less than asked only once it has ended.
    if (length < BlockSize && !file.isSequential())
        atEnd = true;
}
