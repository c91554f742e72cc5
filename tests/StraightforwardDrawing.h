/*
 * Draws the game's field and menus with fixed-function OpenGL calls, which need a current context.
 * paintField sets up the camera, then lays down the floor, the notes with their shadows, and the
 * instruments. The floor goes first because it is drawn without a depth test and would cover what
 * came before it. A song position counts slots: its whole part picks the notes, and its fraction
 * slides floor and notes towards the viewer. The menu and overlay functions set a flat projection
 * instead. Colour, blending and texturing outlive a call, so the order of steps matters.
 */
#ifndef STRAIGHTFORWARDDRAWING_H
#define STRAIGHTFORWARDDRAWING_H

// The note field, the instrument, the menus' background and the overlay
// drawn the plain way, with nothing built ahead and nothing left out: every
// vertex sent in immediate mode every frame, a new GLU quadric for every
// note, cylinders of 64 x 64 facets, a clear of the whole window under the
// menus' picture, pictures filtered and blended as loaded, and the whole
// overlay converted and sent every frame. The picture tests hold the game's
// drawing to this, and the benchmark measures the game against it.

#include "BGSpinner.h"
#include "Honkarama.h"
#include "Song.h"

#include <GL/glu.h>
#include <QImage>
#include <cmath>
#include <cstdio>

namespace StraightforwardDrawing {

// Indexed by note value less one, so a song's difficulty, the highest note value drawn, must not
// exceed 4.
const GLfloat NoteColours[][3] = { { 0, 0.75f, 0 }, { 0, 0, 0.75f }, { 0.75f, 0, 0 }, { 0.75f, 0.75f, 0 } };
const GLfloat InstrumentColours[][3] = { { 0, 0.6f, 0 }, { 0, 0, 0.6f }, { 0.6f, 0, 0 }, { 0.6f, 0.6f, 0 } };

// Sends the model's corners under the caller's matrix, colour and lighting. One GL_TRIANGLES block
// spans the faces, so a face must hold a multiple of three indices; a face of four would shift the
// corners of the faces after it.
inline void paintVuvuzela(const Honkarama& host)
{
    glBegin(GL_TRIANGLES);
    for (const QList<int>& face : host.faces) {
        for (int index : face) {
            const Honkarama::VecNor& corner = host.vertices.at(index);
            glNormal3f(corner.normal.x(), corner.normal.y(), corner.normal.z());
            glVertex3f(corner.vertex.x(), corner.vertex.y(), corner.vertex.z());
        }
    }
    glEnd();
}

// Lays the overlay image over the finished frame. convertToGLFormat turns the rows bottom up, to
// match a raster position in the bottom left corner. glDrawPixels reads width times height pixels,
// so the overlay must be as large as the widget. The image is wiped to transparent afterwards, so
// its content has to be painted again for the next frame.
inline void paintOverlay(Honkarama& host)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 1, 0, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const QImage converted = QGLWidget::convertToGLFormat(host.overlay);
    glRasterPos2f(0, 0);
    glDrawPixels(host.width(), host.height(), GL_RGBA, GL_UNSIGNED_BYTE, converted.constBits());
    printf("derp: %x\n", glGetError());
    host.overlay.fill(0);
}

// The menus' background: a white clear, the picture blended over the whole
// window, and the rays over it.
inline void paintMenuBackground(Honkarama& host, QSize size, BGSpinner& spinner)
{
    const int w = size.width();
    const int h = size.height();
    glViewport(0, 0, w, h);
    glColor3f(1, 1, 1);
    // The clear colour stays white after this call; a screen that clears to another colour has to
    // set it again.
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Bottom and top are swapped, so y grows downwards from the window's top left corner.
    glOrtho(0, w, h, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    host.drawTexture(QRectF(0, 0, w, h), host.menuBackgroundTexture, GL_TEXTURE_2D);
    spinner.paint(size);
}

// The logo over `target`, in the pixel coordinates of the menus.
inline void paintLogo(Honkarama& host, QSize size, const QRectF& target)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, size.width(), size.height(), 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // White leaves the texture's own colours untinted, whatever colour the previous drawing left
    // behind.
    glColor3f(1, 1, 1);
    host.drawTexture(target, host.logoTexture, GL_TEXTURE_2D);
}

// Lights what follows in the current glColor, which feeds the ambient and diffuse material; only
// the highlight comes from the arguments. Pair it with disableLighting, since the floor and the
// shadows send no normals and rely on flat colour.
inline void enableLighting(const GLfloat* specular, GLfloat shininess)
{
    glEnable(GL_CULL_FACE);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glMaterialfv(GL_FRONT, GL_SPECULAR, specular);
    glMaterialf(GL_FRONT, GL_SHININESS, shininess);
}

inline void disableLighting()
{
    glDisable(GL_LIGHTING);
    glDisable(GL_LIGHT0);
    glDisable(GL_CULL_FACE);
    glDisable(GL_COLOR_MATERIAL);
}

// The note in a slot, or 0 for a rest and for slots outside the song, so a caller may ask for the
// neighbours of the first and last slots. The sign is tested before the cast because int(-0.5) is
// 0 and would read the first note.
inline int noteAt(const Song& song, double slot)
{
    return slot < 0 || slot >= song.notes.size() ? 0 : song.notes.at(int(slot));
}

inline void paintFloor(const Honkarama& host, double position)
{
    // floor rounds down below zero too, so f stays within 0 and 1 during a lead-in: position -0.25
    // gives 0.75.
    const double f = position - std::floor(position);
    glColor3f(1, 1, 1);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, host.grassTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glPushMatrix();
    glScalef(4, 1, 1);
    glTranslatef(0, 0, -2 - f);
    // The shade follows the whole part of the position, so a tile keeps its shade as it scrolls.
    // At 2.99 the second tile is grey and lies at -0.99; at 3 it has become the first tile, at -1,
    // and is still grey.
    bool white = std::fmod(std::floor(position), 2.0) == 0.0;
    for (int tile = 0; tile < 20; ++tile) {
        glTranslatef(0, 0, 1);
        const float grey = white ? 1.0f : 0.8f;
        glColor3f(grey, grey, grey);
        white = !white;
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0);
        glVertex3f(-0.5f, 0, -0.5f);
        glTexCoord2f(0, 1);
        glVertex3f(-0.5f, 0, 0.5f);
        glTexCoord2f(1, 1);
        glVertex3f(0.5f, 0, 0.5f);
        glTexCoord2f(1, 0);
        glVertex3f(0.5f, 0, -0.5f);
        glEnd();
    }
    glPopMatrix();

    glDisable(GL_TEXTURE_2D);
    glColor3f(1, 1, 1);
    glBegin(GL_QUADS);
    glVertex3f(2, 0, -0.1f);
    glVertex3f(-2, 0, -0.1f);
    glVertex3f(-2, 0, 0.1f);
    glVertex3f(2, 0, 0.1f);
    glEnd();
}

// Shadows one slot of a note, split at the slot's centre. An end of the note gets its half of the
// shadow texture, and a half that continues into the next slot gets a plain dark strip. A held
// note's first slot has texture from -0.5 to 0 and the strip from 0 to 0.5, where the next slot's
// strip takes over.
inline void paintNoteShadow(const Honkarama& host, float x, bool begins, bool ends)
{
    glPushMatrix();
    glTranslatef(x - 0.5f, 0, 0);
    if (begins || ends) {
        const float nearZ = begins ? -0.5f : 0.0f;
        const float nearT = begins ? 0.0f : 0.5f;
        const float farZ = ends ? 0.5f : 0.0f;
        const float farT = ends ? 1.0f : 0.5f;
        glColor3f(1, 1, 1);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, host.shadowTexture);
        glBegin(GL_QUADS);
        glTexCoord2f(0, nearT);
        glVertex3f(1, 0, nearZ);
        glTexCoord2f(1, nearT);
        glVertex3f(0, 0, nearZ);
        glTexCoord2f(1, farT);
        glVertex3f(0, 0, farZ);
        glTexCoord2f(0, farT);
        glVertex3f(1, 0, farZ);
        glEnd();
    }
    if (!begins || !ends) {
        const float nearZ = begins ? 0.0f : -0.5f;
        const float farZ = ends ? 0.0f : 0.5f;
        glDisable(GL_TEXTURE_2D);
        glColor4f(0, 0, 0, 0.8f);
        glBegin(GL_QUADS);
        glVertex3f(0.85f, 0, nearZ);
        glVertex3f(0.15f, 0, nearZ);
        glVertex3f(0.15f, 0, farZ);
        glVertex3f(0.85f, 0, farZ);
        glEnd();
    }
    glPopMatrix();
}

inline void paintNotes(const Honkarama& host, const Song& song, double position)
{
    static const GLfloat specular[] = { 1, 1, 1, 1 };
    const double first = std::floor(position);
    const double f = position - first;
    glPushMatrix();
    glTranslatef(0, 0, -f);
    for (int offset = 0; offset < 11 && first + offset < song.notes.size(); ++offset) {
        const double slot = first + offset;
        glColor3f(1, 1, 1);
        // The previous note's shadow may have left texturing on, which would spoil the plain
        // colour of this one.
        glDisable(GL_TEXTURE_2D);
        const int note = noteAt(song, slot);
        if (slot < 0 || note <= 0 || note > song.difficulty)
            continue;
        const int before = noteAt(song, slot - 1);
        const int after = noteAt(song, slot + 1);
        // Centres the lanes, matching paintInstruments: with difficulty 4, note 1 lies at 1.5 and
        // note 4 at -1.5.
        const float x = (song.difficulty + 1) / 2.0f - note;
        glPushMatrix();
        glTranslatef(0, 0, offset);

        glColor3fv(NoteColours[note - 1]);
        glEnable(GL_DEPTH_TEST);
        glPushMatrix();
        glTranslatef(x, 0.5f, 0);
        enableLighting(specular, 100);
        GLUquadric* quadric = gluNewQuadric();
        // Spheres mark a note's first and last slots. The slot being played, offset 0, gets none.
        if ((before != note || after != note) && offset != 0)
            gluSphere(quadric, 0.3, 32, 32);
        if (before == note || after == note) {
            // The slot being played is cut off at the line z = 0. At position 5.25 the cylinder is
            // 0.75 long, and the shift by f cancels the scroll, so it runs from 0 to 0.75, where
            // slot 6 begins.
            const double length = offset == 0 ? 1.0 - f : 1.0;
            if (offset == 0)
                glTranslatef(0, 0, f);
            gluCylinder(quadric, 0.3, 0.3, length, 64, 64);
        }
        gluDeleteQuadric(quadric);
        disableLighting();
        glPopMatrix();

        paintNoteShadow(host, x, before != note, after != note);
        glPopMatrix();
    }
    glPopMatrix();
}

// Draws one instrument per lane, each over its shadow. activeNote counts from 1 like the song's
// notes, so 0 leaves all of them at their normal size.
inline void paintInstruments(const Honkarama& host, int laneCount, int activeNote, float jitterScale)
{
    static const GLfloat specular[] = { 0.4f, 0.4f, 0.4f, 1 };
    glBindTexture(GL_TEXTURE_2D, host.shadowTexture);
    for (int i = 0; i < laneCount; ++i) {
        const float x = laneCount / 2.0f - 0.5f - i;
        glDisable(GL_DEPTH_TEST);
        glPushMatrix();
        glTranslatef(x, 0, 0.5f);
        glColor3f(1, 1, 1);
        glEnable(GL_TEXTURE_2D);
        glBegin(GL_POLYGON);
        glTexCoord2f(1, 0);
        glVertex3f(-0.5f, 0, -3);
        glTexCoord2f(0, 0.5f);
        glVertex3f(-0.5f, 0, -0.5f);
        glTexCoord2f(1, 1);
        glVertex3f(-0.5f, 0, 0.5f);
        glTexCoord2f(0, 1);
        glVertex3f(0.5f, 0, 0.5f);
        glTexCoord2f(0, 0.5f);
        glVertex3f(0.5f, 0, -0.5f);
        glTexCoord2f(0, 0);
        glVertex3f(0.5f, 0, -3);
        glEnd();
        glDisable(GL_TEXTURE_2D);
        glPopMatrix();

        // Lanes past the fourth have no entry in the table and keep the white set for the shadow.
        if (i < 4)
            glColor3fv(InstrumentColours[i]);
        glPushMatrix();
        glTranslatef(x, 0.5f, -0.1f);
        glScalef(0.8f, 1, 0.8f);
        if (i + 1 == activeNote)
            glScalef(jitterScale, jitterScale, jitterScale);
        enableLighting(specular, 5);
        glEnable(GL_DEPTH_TEST);
        paintVuvuzela(host);
        disableLighting();
        glPopMatrix();
    }
}

// The whole field; `jitterScale` is the size of the sounding instrument.
inline void paintField(const Honkarama& host, QSize size, const Song& song, double position, int activeNote,
                       float jitterScale)
{
    // Neither the buffers nor the viewport are touched here; depth left from an earlier frame
    // would hide parts of the field, so clear it first.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45, double(size.width()) / double(size.height()), 0.1, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The camera looks along positive z, which puts positive x on the left of the window and so
    // note 1 in the leftmost lane.
    gluLookAt(0, 5, -5, 0, 0, 0, 0, 1, 0);
    glTranslatef(0, 0, -2);

    paintFloor(host, position);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (song.notes.size() > std::floor(position))
        paintNotes(host, song, position);
    paintInstruments(host, song.difficulty, activeNote, jitterScale);
    glDisable(GL_BLEND);
}

} // namespace StraightforwardDrawing

#endif
