#ifndef BENCHWINDOW_H
#define BENCHWINDOW_H

#include "Honkarama.h"

#include <QVector>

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

    // Shows `scene` without starting or stopping anything, so the scenes
    // under test can take turns.
    void showScene(SceneBase* scene);
    Sample paintTimedFrame();

protected:
    void paintGL() override;

private:
    Sample lastSample = { 0, 0 };
};

#endif
