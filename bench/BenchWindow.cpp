#include "BenchWindow.h"

#include "SceneBase.h"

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

void BenchWindow::paintGL()
{
    const double wallStart = nowMs(CLOCK_MONOTONIC);
    const double cpuStart = nowMs(CLOCK_PROCESS_CPUTIME_ID);
    Honkarama::paintGL();
    glFinish();
    lastSample.wallMs = nowMs(CLOCK_MONOTONIC) - wallStart;
    lastSample.cpuMs = nowMs(CLOCK_PROCESS_CPUTIME_ID) - cpuStart;
}
