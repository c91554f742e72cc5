/*
 * Loads one sample for each note and keeps one sounding at a time, since play stops them all
 * before starting its own.
 */
#include "Vuvuzela.h"

#include "DataFiles.h"
#include "GameFolders.h"
#include "SDLSupport.h"
#include "Settings.h"

#include <QDebug>

Vuvuzela::Vuvuzela()
    : QObject(nullptr)
{
    const GameFolders folders = GameFolders::ofThisRun();
    for (int i = 0; i < NoteCount; ++i) {
        const QString path = folders.dataFile(DataFiles::vuvuzelaSample(i + 1));
        samples[i] = new SDLAudioObject(this);
        // A sample that fails to load keeps its object, so the loops over samples still find a
        // pointer in every place.
        if (!samples[i]->load(path))
            qDebug() << "Failed to load " << path;
    }
    // Comes after the loop, because setVolume follows every pointer in samples.
    setVolume(SDLAudioObject::volumeOfPercent(Settings::ofThisRun().hornVolumePercent()));
}

void Vuvuzela::setVolume(int volume)
{
    for (SDLAudioObject* sample : samples)
        sample->setVolume(volume);
}

void Vuvuzela::play(int note)
{
    // Only notes 1 to 4 exist; anything else from a song file stays silent.
    if (note < 1 || note > NoteCount)
        return;
    stop();
    samples[note - 1]->play();
}

void Vuvuzela::delayedStop(int milliseconds)
{
    for (SDLAudioObject* sample : samples)
        sample->fade(milliseconds);
}

void Vuvuzela::stop()
{
    for (SDLAudioObject* sample : samples)
        sample->stop();
}
