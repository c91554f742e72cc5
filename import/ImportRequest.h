#ifndef IMPORTREQUEST_H
#define IMPORTREQUEST_H

#include "Song.h"

#include <QString>

// What the player asked of one import.
struct ImportRequest
{
    int track = 0; // as numbered by the track list, from 1; 0 picks the busiest melodic track
    int difficulty = Song::Medium;
    QString name;         // empty: named after the track, or else after the file
    QString fileBaseName; // the file's name without folder and suffix
};

#endif
