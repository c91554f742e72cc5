/*
 * Makes a 64-beat song of held notes and writes a game's position, score and flags directly, so
 * that a single frame can be drawn without playing up to it.
 */
#include "BusyFrame.h"

#include "Game.h"

namespace {

const int SongBeats = 64;
const int BeatsPerHeldNote = 2;

} // namespace

Song BusyFrame::song()
{
    Song busy;
    busy.name = QStringLiteral("Busy");
    busy.bpm = 400;
    busy.difficulty = Song::Insane;
    // Beats 0 and 1 get note 1, beats 2 and 3 note 2.
    for (int beat = 0; beat < SongBeats; ++beat)
        busy.notes.append(beat / BeatsPerHeldNote % Song::Insane + 1);
    return busy;
}

void BusyFrame::setUp(Game& game, Song* song)
{
    game.setSong(song);
    game.position = Position;
    game.activeNote = SoundingNote;
    if (game.play) {
        game.judge().score = Score;
        game.judge().combo = Combo;
    }
    game.missed = true;
}
