#ifndef RECORDSFILE_H
#define RECORDSFILE_H

// A records file of many records, as the game writes it, for the tests and
// the benchmark of large records files.

#include <QByteArray>

// `count` records, the song of record i named song-i.song, with a score of
// i and a streak of 1.
inline QByteArray recordsFileOf(int count)
{
    QByteArray text = "{\n    \"records\": {\n";
    for (int i = 0; i < count; ++i) {
        text += "        \"song-" + QByteArray::number(i) + ".song " + QByteArray::number(0x1000000000000000ll + i, 16)
            + "\": {\n            \"score\": " + QByteArray::number(i) + ",\n            \"streak\": 1\n        }";
        text += i + 1 < count ? ",\n" : "\n";
    }
    return text + "    },\n    \"version\": 1\n}\n";
}

#endif
