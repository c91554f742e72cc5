#ifndef GAMEREPLAY_H
#define GAMEREPLAY_H

#include "Game.h"
#include "Song.h"
#include "TestSupport.h"

#include <QPointer>
#include <memory>
#include <optional>

// A game driven tick by tick by a clock the test moves. Keys come without
// a stamp, taken as they arrive, unless the test gives their stamps: the
// clock's milliseconds are those the stamps count.
class Replay
{
public:
    static constexpr int TickMs = 20;
    // Where the clock starts: any stamp the test gives is then above 0,
    // which is no stamp.
    static constexpr qint64 StartMs = 1000000;

    // The game plays with the player's `settings`. The lead-in starts at
    // `startKeyAt` of the clock, the key that chose the song, where one is
    // given; else as the game starts.
    Replay(Honkarama* window, Song* song, const Settings& settings = Settings::ofThisRun(),
           std::optional<double> startKeyAt = std::nullopt)
        : song(song)
    {
        game = new Game;
        alive = game;
        game->setSong(song);
        game->settings = settings;
        if (startKeyAt)
            game->setStartKey(*startKeyAt);
        clock = new ManualClock(&now);
        game->setClock(std::unique_ptr<Stopwatch>(clock));
        window->setScene(game);
        // The test ticks the game itself.
        game->timer.stop();
    }

    // The flashes' timers go off first where their time has come, then
    // the game ticks.
    void tick(qint64 ms = TickMs)
    {
        now += ms;
        if (alive)
            clock->fireDue();
        if (alive)
            QMetaObject::invokeMethod(game, "timeout");
    }

    // Ticks every 20 ms for `ms` milliseconds; the last tick is shorter
    // where needed.
    void tickFor(qint64 ms)
    {
        for (qint64 left = ms; left > 0 && alive; left -= TickMs)
            tick(qMin<qint64>(left, TickMs));
    }

    // Ticks every 20 ms until the clock reads `ms`; the last tick is shorter
    // where needed.
    void runUntil(qint64 ms)
    {
        while (alive && now < ms)
            tick(qMin<qint64>(ms - now, TickMs));
    }

    // Ticks every 20 ms until the song stands at `target`; the last tick is
    // shorter where needed.
    void runTo(double target)
    {
        while (alive && game->position < target - 1e-9) {
            const qint64 remaining = qRound64((target - game->position) * 60000.0 / song->bpm);
            tick(qBound<qint64>(1, remaining, TickMs));
        }
    }

    // A tiny script: "@9.8" runs to 9.8, "+1" presses key 1, "-1" releases
    // it, "r+1" is an auto-repeated press, "+Esc", "+Y" and "+A" press those.
    void play(const QString& script)
    {
        for (const QString& step : script.split(' ', Qt::SkipEmptyParts)) {
            if (step.startsWith('@')) {
                runTo(step.mid(1).toDouble());
                continue;
            }
            const bool repeat = step.startsWith('r');
            const QString action = repeat ? step.mid(1) : step;
            const int key = keyFor(action.mid(1));
            if (action.startsWith('+'))
                pressKey(game, key, repeat);
            else
                releaseKey(game, key, repeat);
        }
    }

    static int keyFor(const QString& name)
    {
        if (name == "Esc")
            return Qt::Key_Escape;
        if (name.size() == 1 && name.at(0).isDigit())
            return Qt::Key_0 + name.toInt();
        return QKeySequence::fromString(name)[0];
    }

    // The note the instrument sounds at full volume, 0 for none.
    int sounding() const
    {
        for (int note = 1; note <= Vuvuzela::NoteCount; ++note) {
            if (game->vuvuzela.samples[note - 1]->channel != -1)
                return note;
        }
        return 0;
    }

    Song* song;
    Game* game;
    ManualClock* clock;
    QPointer<Game> alive;
    qint64 now = StartMs;
};

#endif
