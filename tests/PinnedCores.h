#ifndef PINNEDCORES_H
#define PINNEDCORES_H

// The cores of the machine a walk pins the game to, as on a small machine
// of two cores, and the others, where the test, the X server and the keys
// run. Walks that may run beside each other take different cores: the
// timing walk the last two the machine lets the test use, others the
// first two; HONKARAMA_GAME_CORES (such as "6,7") chooses them instead.

#include <QString>
#include <QStringList>
#include <QVector>

#include <algorithm>
#include <sched.h>

struct PinnedCores
{
    static constexpr int GameCores = 2;
    enum Choice { FirstTwo, LastTwo };

    QVector<int> game;
    QVector<int> others;

    // With fewer than four cores, the others are all of them.
    static PinnedCores ofThisMachine(Choice choice)
    {
        cpu_set_t set;
        CPU_ZERO(&set);
        sched_getaffinity(0, sizeof(set), &set);
        QVector<int> all;
        for (int core = 0; core < CPU_SETSIZE; ++core) {
            if (CPU_ISSET(core, &set))
                all << core;
        }
        PinnedCores cores;
        const QString chosen = qEnvironmentVariable("HONKARAMA_GAME_CORES");
        for (const QString& core : chosen.split(',', Qt::SkipEmptyParts)) {
            if (all.contains(core.toInt()))
                cores.game << core.toInt();
        }
        if (cores.game.isEmpty()) {
            const int firstOfGame = choice == FirstTwo ? 0 : std::max(0, int(all.size()) - GameCores);
            cores.game = all.mid(firstOfGame, GameCores);
        }
        for (int core : all) {
            if (!cores.game.contains(core))
                cores.others << core;
        }
        if (all.size() < 2 * GameCores)
            cores.others = all;
        return cores;
    }

    static QString list(const QVector<int>& cores)
    {
        QStringList names;
        for (int core : cores)
            names << QString::number(core);
        return names.join(',');
    }

    // What runs the game on the game's cores: taskset's arguments. The game
    // then wants as many renderer threads as it has cores (LP_NUM_THREADS).
    QStringList gameArguments() const
    {
        return { "-c", list(game), QString(HONKARAMA_BINARY_DIR "/honkarama") };
    }

    // This process, and whatever it starts from now on, on `cores`.
    static void pinThisProcess(const QVector<int>& cores)
    {
        cpu_set_t set;
        CPU_ZERO(&set);
        for (int core : cores)
            CPU_SET(core, &set);
        sched_setaffinity(0, sizeof(set), &set);
    }
};

#endif
