#ifndef BUSYMACHINE_H
#define BUSYMACHINE_H

// Loops that keep the processor busy beside a test, the way a player's
// machine is rarely quiet: faults that a loaded machine brings out (events
// split between reads, late ticks) show up in the test as they do there.

#include <QVector>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

class BusyMachine
{
public:
    explicit BusyMachine(int loops)
    {
        for (int loop = 0; loop < loops; ++loop) {
            const pid_t child = fork();
            if (child == 0)
                spin();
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
    [[noreturn]] static void spin()
    {
        // The loop ends with the test however the test ends.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        volatile unsigned long turns = 0;
        for (;;)
            turns = turns + 1;
    }

    QVector<pid_t> children;
};

#endif
