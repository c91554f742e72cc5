/*
 * Header lines come first, then one number per note; the flush empties the stream's buffer.
 */
#include "SongText.h"

void SongText::write(QTextStream& out, const Song& song)
{
    out << "NAME " << song.name << '\n';
    out << "BPM " << song.bpm << '\n';
    out << "DIFFICULTY " << Song::difficultyToText(song.difficulty) << '\n';
    for (int note : song.notes)
        out << note << '\n';
    out.flush();
}
