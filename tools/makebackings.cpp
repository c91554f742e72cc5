// Makes the backing of every shipped song: each chart of tools/backings/
// played over the slots of its song in songs/, written as the MIDI file
// the game plays under the song, beside it. Every run writes the same
// bytes.
//
// Usage: makebackings <charts-folder> <songs-folder> <output-folder>

#include "BackingArranger.h"
#include "BackingChart.h"
#include "MidiWriter.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

namespace {

// What a backing needs of its song: its name, its tempo and how many slots
// it has. Read here rather than through the game's reader, so that the
// generator builds on its own.
struct ShippedSong
{
    QString name;
    int bpm = 0;
    int slotCount = 0;
};

bool readSong(const QString& path, ShippedSong& song)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream stream(&file);
    for (QString line = stream.readLine(); !line.isEmpty(); line = stream.readLine()) {
        if (line.startsWith(QLatin1String("NAME ")))
            song.name = line.mid(5);
        else if (line.startsWith(QLatin1String("BPM ")))
            song.bpm = line.mid(4).toInt();
        else if (!line.startsWith(QLatin1String("DIFFICULTY ")))
            ++song.slotCount;
    }
    return song.bpm > 0 && song.slotCount > 0;
}

bool makeBacking(const QString& chartPath, const QDir& songs, const QDir& output, QTextStream& err)
{
    BackingChart chart;
    if (!chart.read(chartPath)) {
        err << "makebackings: " << chart.error() << Qt::endl;
        return false;
    }
    ShippedSong song;
    const QString songPath = songs.filePath(chart.song + QStringLiteral(".song"));
    if (!readSong(songPath, song)) {
        err << "makebackings: cannot read the song " << songPath << Qt::endl;
        return false;
    }
    BackingArranger arranger;
    if (!arranger.arrange(chart, song.name, song.bpm, song.slotCount)) {
        err << "makebackings: " << chartPath << ": " << arranger.error() << Qt::endl;
        return false;
    }
    const QString backingPath = output.filePath(chart.song + QStringLiteral(".mid"));
    QFile backing(backingPath);
    const QByteArray bytes = MidiWriter::bytes(arranger.score());
    if (!backing.open(QIODevice::WriteOnly) || backing.write(bytes) != bytes.size() || !backing.flush()) {
        err << "makebackings: cannot write " << backingPath << Qt::endl;
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    QTextStream err(stderr);
    if (argc != 4) {
        err << "usage: makebackings <charts-folder> <songs-folder> <output-folder>" << Qt::endl;
        return 2;
    }
    const QDir charts(QString::fromLocal8Bit(argv[1]));
    const QDir songs(QString::fromLocal8Bit(argv[2]));
    const QDir output(QString::fromLocal8Bit(argv[3]));
    if (!output.mkpath(QStringLiteral("."))) {
        err << "makebackings: cannot create " << output.path() << Qt::endl;
        return 1;
    }
    const QStringList chartFiles = charts.entryList({ QStringLiteral("*.chart") }, QDir::Files, QDir::Name);
    if (chartFiles.isEmpty()) {
        err << "makebackings: no chart in " << charts.path() << Qt::endl;
        return 1;
    }
    for (const QString& name : chartFiles) {
        if (!makeBacking(charts.filePath(name), songs, output, err))
            return 1;
    }
    return 0;
}
