#include "ImportCommand.h"

#include <QCoreApplication>
#include <QTextStream>

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>

namespace {

// The width of the terminal that standard error goes to, where the
// progress bar is drawn; 0 when it goes to a file or a pipe.
int progressColumns()
{
    if (!isatty(STDERR_FILENO))
        return 0;
    const int assumedColumns = 80;
    winsize size{};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return assumedColumns;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return ImportCommand(out, err, progressColumns()).run(QCoreApplication::arguments());
}
