#ifndef DRAWINGSCALE_H
#define DRAWINGSCALE_H

#include <QVector>

// How finely the scenes draw the picture on a window that shows it larger
// than its 1024 x 640 units: at the window's own resolution where the
// machine draws and shows a frame in time, and on a canvas of fewer pixels,
// scaled up into the window, where it does not. A graphics card draws a
// full window in a moment; a processor that draws every pixel itself may
// not keep up on a large one, and then the game stays smooth rather than
// sharp. Texts are drawn at the window's resolution either way.
//
// The scale is in pixels per unit of the picture. It starts at 1, the
// picture's own size, and follows the time the frames take: half a second
// of frames at one scale decides the next, up where they take well under
// the budget, down where they take more, never below 1 and never above
// the window's own scale. A scale found too slow is not tried again for
// ten seconds.
class DrawingScale
{
public:
    // A frame is due every 20 ms; this much of it may go to drawing and
    // showing the picture, the rest is the game's and the window system's.
    static constexpr double BudgetMs = 14.0;
    // A new scale aims at frames this long, short of the budget, so that a
    // scale up stays in it.
    static constexpr double AimMs = 12.0;
    // Frames judged at each scale, half a second's worth.
    static const int FramesJudged = 25;
    // The first frames at a new scale make its canvas and are not judged.
    static const int FramesSettling = 2;
    // Scales are steps of this much apart.
    static constexpr double Step = 0.125;
    // After a scale proved too slow, the scale stays below it for this many
    // judgements in the budget, ten seconds, before it may try it again.
    static const int JudgedBeforeTryingAgain = 20;

    // The scale the window shows the picture at: the most there is to draw.
    void setWindowScale(double scale);
    double windowScale() const { return largest; }
    // The scale the scenes draw at now.
    double current() const { return scale; }
    // Keeps the scale at `scale` from now on, whatever the frames take; a
    // scale of 0 lets the frames decide again.
    void fix(double scale);
    // A frame took `ms` from the start of its drawing until it was shown.
    // True where the scale changed.
    bool frameTook(double ms);

private:
    void moveTo(double next);
    void liftCeiling();

    double largest = 1.0;
    double scale = 1.0;
    double fixed = 0.0;
    int settling = FramesSettling;
    // The lowest scale found too slow, 0 for none.
    double ceiling = 0.0;
    int judgedSinceCeiling = 0;
    QVector<double> frames;
};

#endif
