#ifndef BUSYMACHINE_H
#define BUSYMACHINE_H

// Loops that keep the processor busy beside a test, the way a player's
// machine is rarely quiet: faults that a loaded machine brings out (events
// split between reads, late ticks) show up in the test as they do there.

#include <QVector>

#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

class BusyMachine
{
public:
    // The loops run on `cores` where some are given, else wherever the
    // system puts them.
    explicit BusyMachine(int loops, const QVector<int>& cores = {})
    {
        for (int loop = 0; loop < loops; ++loop) {
            const pid_t child = fork();
            if (child == 0)
                spin(cores);
            if (child > 0)
                children.append(child);
        }
    }
    ~BusyMachine()
    {
        for (pid_t child : children) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
    }
    BusyMachine(const BusyMachine&) = delete;
    BusyMachine& operator=(const BusyMachine&) = delete;

private:
    [[noreturn]] static void spin(const QVector<int>& cores)
    {
        // The loop ends with the test however the test ends.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (!cores.isEmpty()) {
            cpu_set_t set;
            CPU_ZERO(&set);
            for (int core : cores)
                CPU_SET(core, &set);
            sched_setaffinity(0, sizeof(set), &set);
        }
        volatile unsigned long turns = 0;
        for (;;)
            turns = turns + 1;
    }

    QVector<pid_t> children;
};

#endif
