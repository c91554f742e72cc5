#ifndef CORES_H
#define CORES_H

#include <QString>
#include <QStringList>
#include <QVector>
#include <algorithm>
#include <sched.h>

// A game pinned to two cores, as on a small machine.
const int GameCores = 2;

// The cores the machine lets the test use: the game gets the last two,
// everything else the rest, or all of them on a machine with fewer than
// four.
struct Cores
{
    QVector<int> game;
    QVector<int> others;

    static Cores ofThisMachine()
    {
        cpu_set_t set;
        CPU_ZERO(&set);
        sched_getaffinity(0, sizeof(set), &set);
        QVector<int> all;
        for (int core = 0; core < CPU_SETSIZE; ++core) {
            if (CPU_ISSET(core, &set))
                all << core;
        }
        Cores cores;
        cores.game = all.mid(std::max(0, int(all.size()) - GameCores));
        cores.others = all.size() >= 2 * GameCores ? all.mid(0, all.size() - GameCores) : all;
        return cores;
    }

    static QString list(const QVector<int>& cores)
    {
        QStringList names;
        for (int core : cores)
            names << QString::number(core);
        return names.join(',');
    }

    // This thread, and whatever it starts from now on, on `cores`.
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
