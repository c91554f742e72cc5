#ifndef QUIETSTDOUT_H
#define QUIETSTDOUT_H

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

// Many frames print their console line; the table should stand out.
class QuietStdout
{
public:
    QuietStdout()
    {
        fflush(stdout);
        saved = dup(STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        close(null);
    }
    ~QuietStdout()
    {
        fflush(stdout);
        dup2(saved, STDOUT_FILENO);
        close(saved);
    }

private:
    int saved;
};

#endif
