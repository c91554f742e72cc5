#ifndef IMPORTREQUEST_H
#define IMPORTREQUEST_H

#include "Song.h"
#include "TunePart.h"

#include <QList>
#include <QString>

// What the player asked of the import of one tune.
struct ImportRequest
{
    // The melody's tracks as numbered by the track list, from 1, taken as
    // one melody; none takes the melody a listener would hum.
    QList<int> tracks;
    QList<int> difficulties{ Song::Medium };
    QString name;         // empty: the file's own title, or else the file's name
    QString fileBaseName; // the file's name without folder and suffix
    // The part of the tune, in seconds: from its first melody note at or
    // after `fromSeconds`, for at most `lengthSeconds`.
    double fromSeconds = 0.0;
    double lengthSeconds = TunePart::DefaultLengthSeconds;
    // Whether each song gets a backing: the file's other tracks and drums.
    bool backing = true;
};

#endif
