#include "BGSpinner.h"

#include "Settings.h"

#include <GL/gl.h>

namespace {

const int TurnIntervalMs = 25;
const double DegreesPerTurn = 0.25;
const float RayStepDegrees = 22.5f;
const float RayHalfWidth = 0.8f;
const float RayLength = 4.0f;
const float RayAlpha = 0.2f;
const GLfloat DarkRay[] = { 0.66f, 0.5f, 0.0f };
const GLfloat LightRay[] = { 1.0f, 0.68f, 0.0f };

// A channel of a ray blended over a channel of `under`.
GLfloat blended(GLfloat ray, GLfloat under)
{
    return ray * RayAlpha + under * (1.0f - RayAlpha);
}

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

// With fewer flashes the rays stand still.
void BGSpinner::timeout()
{
    if (!Settings::ofThisRun().showsFewerFlashes())
        angle -= DegreesPerTurn;
}

void BGSpinner::paint(QSize size)
{
    glDisable(GL_DEPTH_TEST);
    setUpRays(size);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    paintRays();
    glDisable(GL_BLEND);
}

void BGSpinner::paintOverPicture(QSize size, GLuint picture)
{
    glPushAttrib(GL_ENABLE_BIT | GL_TEXTURE_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    setUpRays(size);

    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, picture);
    // Texel for pixel, the nearest texel is the one filtering would weigh
    // fully.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // colour × alpha + picture × (1 − alpha): the ray blended over the
    // picture, worked out as the pixel is drawn.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_INTERPOLATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_PRIMARY_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE2_RGB, GL_PRIMARY_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND2_RGB, GL_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_REPLACE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);

    // The picture stays put while the rays turn: its texels are found from
    // where a pixel lies in the unturned view, which spans -aspect to
    // aspect across and 0 to 2 up.
    const double aspect = double(size.width()) / double(size.height());
    const GLfloat across[4] = { GLfloat(0.5 / aspect), 0.0f, 0.0f, 0.5f };
    const GLfloat up[4] = { 0.0f, 0.5f, 0.0f, 0.0f };
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_EYE_LINEAR);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_EYE_LINEAR);
    glTexGenfv(GL_S, GL_EYE_PLANE, across);
    glTexGenfv(GL_T, GL_EYE_PLANE, up);
    glPopMatrix();
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);

    paintRays();
    glPopAttrib();
}

void BGSpinner::paintOverColour(QSize size, const GLfloat* under)
{
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    setUpRays(size);
    paintRays(under);
}

// An upright view the width of the window's shape, the fan's centre at the
// middle of its bottom edge, turned to the spinner's angle.
void BGSpinner::setUpRays(QSize size) const
{
    const double aspect = double(size.width()) / double(size.height());
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-aspect, aspect, 0, 2, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotated(angle, 0, 0, 1);
}

// Long enough to reach every corner, the rays cover the whole view.
void BGSpinner::paintRays(const GLfloat* under) const
{
    bool darkRay = true;
    for (float rayAngle = 0; rayAngle < 360; rayAngle += RayStepDegrees) {
        const GLfloat* colour = darkRay ? DarkRay : LightRay;
        darkRay = !darkRay;
        if (under)
            glColor3f(blended(colour[0], under[0]), blended(colour[1], under[1]), blended(colour[2], under[2]));
        else
            glColor4f(colour[0], colour[1], colour[2], RayAlpha);

        glPushMatrix();
        glRotatef(rayAngle, 0, 0, 1);
        glBegin(GL_TRIANGLES);
        glVertex2f(0, 0);
        glVertex2f(RayHalfWidth, RayLength);
        glVertex2f(-RayHalfWidth, RayLength);
        glEnd();
        glPopMatrix();
    }
}
