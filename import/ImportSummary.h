#ifndef IMPORTSUMMARY_H
#define IMPORTSUMMARY_H

#include <QList>
#include <QString>
#include <QStringList>

// What a collection import did, file by file, told at its end: how many
// songs it wrote from how many files, the key each tune of them was found
// in and how far its backings moved to the horn's, then every file it
// skipped and every song it left out of the others, each with why.
class ImportSummary
{
public:
    // The songs and problems noted next belong to this file.
    void startFile(const QString& path);
    void songWritten();
    // The whole file, when `difficulty` is empty; else its song of that
    // difficulty.
    void leftOut(const QString& why, const QString& difficulty = QString());
    // The file's backings: the tune's key and their move to the horn's.
    void backing(const QString& note);

    // Whether every song asked for was written.
    bool isComplete() const;
    QStringList lines(const QString& folder) const;

private:
    struct FileOutcome
    {
        QString path;
        int songsWritten = 0;
        QStringList problems;
        QString backing;
    };

    QList<FileOutcome> files;
};

#endif
