#ifndef SONGFILELINES_H
#define SONGFILELINES_H

#include <QString>
#include <QStringRef>
#include <memory>

class QIODevice;
class QTextDecoder;

// The lines of a song file, cut exactly as QTextStream::readLine cuts them:
// the text in the locale's encoding unless a byte order mark at its start
// names another, a line ended by "\n" or "\r\n", the last line counted
// without an end, and a "\r" at the very end of the file dropped. Where a
// stream builds a new string for every line, this hands out each line where
// it stands in a block of decoded text: the library reads thousands of
// files of hundreds of lines at start-up. The work is linear in the
// file's size, however long its lines. It reads a block at a time, so a
// song that ends early is read no further.
class SongFileLines
{
public:
    explicit SongFileLines(QIODevice& file);
    ~SongFileLines();

    // The next line, good until the next call; false at the end of the file.
    bool next(QStringRef* line);

private:
    void readBlock();
    QStringRef lineEndingAt(int end);

    QIODevice& file;
    std::unique_ptr<QTextDecoder> decoder;
    QString text;
    int start = 0;
    // Where the search for the next line end goes on from.
    int searched = 0;
    bool atEnd = false;
};

#endif
