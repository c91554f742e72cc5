#ifndef BENCHWINDOW_H
#define BENCHWINDOW_H

#include "Honkarama.h"

// The game window with a stopwatch around every frame: from the start of
// paintGL to the end of glFinish, in wall time and in the process's CPU time
// (the software renderer draws on threads of its own, which count too).
class BenchWindow : public Honkarama
{
public:
    struct Sample
    {
        double wallMs;
        double cpuMs;
    };

    // What a stretch of play cost: frames shown each second, and CPU seconds
    // the whole process took each second.
    struct Pace
    {
        double wallSeconds;
        int frames;
        double cpuSeconds;
    };

    // Shows `scene` without starting or stopping anything, so the scenes
    // under test can take turns.
    void showScene(SceneBase* scene);
    // One frame drawn at once, without showing it.
    Sample paintTimedFrame();
    // Runs the event loop for `ms` milliseconds with frames shown as the
    // game shows them, on whatever timer repaints the window.
    Pace play(int ms);

protected:
    void paintGL() override;

private:
    Sample lastSample = { 0, 0 };
    int framesPainted = 0;
};

#endif
