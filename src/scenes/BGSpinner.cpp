#include "BGSpinner.h"

#include <GL/gl.h>

namespace {

const int TurnIntervalMs = 25;
const double DegreesPerTurn = 0.25;
const float RayStepDegrees = 22.5f;
const float RayHalfWidth = 0.8f;
const float RayLength = 4.0f;
const float RayAlpha = 0.2f;

} // namespace

BGSpinner::BGSpinner()
    : QObject(nullptr)
{
    connect(&timer, SIGNAL(timeout()), this, SLOT(timeout()));
}

void BGSpinner::start()
{
    timer.start(TurnIntervalMs);
}

void BGSpinner::stop()
{
    // The spinner keeps turning until it is destroyed, so a spinner handed
    // on to the next scene goes on without a jump.
}

void BGSpinner::timeout()
{
    angle -= DegreesPerTurn;
}

void BGSpinner::paint(QSize size)
{
    glDisable(GL_DEPTH_TEST);

    const double aspect = double(size.width()) / double(size.height());
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-aspect, aspect, 0, 2, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glRotated(angle, 0, 0, 1);

    bool darkRay = true;
    for (float rayAngle = 0; rayAngle < 360; rayAngle += RayStepDegrees) {
        if (darkRay)
            glColor4f(0.66f, 0.5f, 0.0f, RayAlpha);
        else
            glColor4f(1.0f, 0.68f, 0.0f, RayAlpha);
        darkRay = !darkRay;

        glPushMatrix();
        glRotatef(rayAngle, 0, 0, 1);
        glBegin(GL_TRIANGLES);
        glVertex2f(0, 0);
        glVertex2f(RayHalfWidth, RayLength);
        glVertex2f(-RayHalfWidth, RayLength);
        glEnd();
        glPopMatrix();
    }

    glDisable(GL_BLEND);
}
