#include "BenchWindow.h"

#include "SceneBase.h"

#include <QEventLoop>
#include <QTimer>
#include <ctime>

namespace {

double nowMs(clockid_t clock)
{
    timespec time;
    clock_gettime(clock, &time);
    return time.tv_sec * 1000.0 + time.tv_nsec / 1e6;
}

} // namespace

void BenchWindow::showScene(SceneBase* scene)
{
    scene->host = this;
    currentScene = scene;
}

BenchWindow::Sample BenchWindow::paintTimedFrame()
{
    // Swapping is the window system's business, not the frame's.
    setAutoBufferSwap(false);
    updateGL();
    return lastSample;
}

BenchWindow::Pace BenchWindow::play(int ms)
{
    setAutoBufferSwap(true);
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    const int framesBefore = framesPainted;
    // The process's CPU clock counts every thread, the renderer's included.
    const double wallStart = nowMs(CLOCK_MONOTONIC);
    const double cpuStart = nowMs(CLOCK_PROCESS_CPUTIME_ID);
    loop.exec();
    const double cpuEnd = nowMs(CLOCK_PROCESS_CPUTIME_ID);
    const double wallEnd = nowMs(CLOCK_MONOTONIC);
    return { (wallEnd - wallStart) / 1000.0, framesPainted - framesBefore, (cpuEnd - cpuStart) / 1000.0 };
}

void BenchWindow::paintGL()
{
    ++framesPainted;
    if (autoBufferSwap()) {
        // Shown as the game shows it: the swap waits for the drawing.
        Honkarama::paintGL();
        return;
    }
    const double wallStart = nowMs(CLOCK_MONOTONIC);
    const double cpuStart = nowMs(CLOCK_PROCESS_CPUTIME_ID);
    Honkarama::paintGL();
    glFinish();
    lastSample.wallMs = nowMs(CLOCK_MONOTONIC) - wallStart;
    lastSample.cpuMs = nowMs(CLOCK_PROCESS_CPUTIME_ID) - cpuStart;
}
