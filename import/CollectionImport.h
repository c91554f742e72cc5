#ifndef COLLECTIONIMPORT_H
#define COLLECTIONIMPORT_H

#include "ImportRequest.h"
#include "ImportSummary.h"
#include "SongFileNames.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QTextStream>

class ProgressBar;
class TuneImporter;

// Imports any number of MIDI files and folders of them into one song
// folder: one song per tune and difficulty asked for, each with its
// backing, a progress bar on a terminal, a line for every tune that was
// cut, and a summary at the end. One bad file never stops the others.
class CollectionImport
{
public:
    // Songs go into `folder`, made when missing. Without `replace`, a song
    // file or a backing that exists already is kept and its song left out.
    // `progressColumns`: the width of the terminal the error stream goes
    // to, 0 when it goes elsewhere and no bar is drawn.
    CollectionImport(QTextStream& out, QTextStream& err, const QString& folder, bool replace, int progressColumns);

    // Returns the exit code: 0 when every song asked for was written, 1
    // when any was left out.
    int run(const QStringList& paths, const ImportRequest& request);

private:
    void importFile(const QString& path, const ImportRequest& request, ProgressBar& bar);
    // Whether any song written has a backing.
    bool writeSongs(const TuneImporter& importer, bool severalLevels);

    QTextStream& out;
    QTextStream& err;
    QString folder;
    bool replace;
    int progressColumns;
    SongFileNames names;
    ImportSummary summary;
    QSet<QString> tunes; // every file being imported, which no backing replaces
};

#endif
