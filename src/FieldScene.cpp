/*
 * Draws a song as a perspective view of lanes with fixed-function OpenGL, one unit of z per slot
 * and the strike line at z = 0. paintField splits `position` into a whole slot and a fraction; the
 * slot picks which notes and floor shade come first, and the fraction slides floor and notes
 * towards the player. The painters run back to front and hand OpenGL state on to each other, so
 * their order matters. Textures and the horn come from `host`, which Honkarama::setScene sets
 * before it calls start(), so nothing here can be drawn from a constructor.
 */
#include "FieldScene.h"

#include "Honkarama.h"
#include "Song.h"

#include <GL/glu.h>
#include <cmath>

namespace {

const int FloorTiles = 20;
// Lanes are one unit wide, so four of them fill the floor from x = -2 to x = 2.
const float FloorWidth = 4.0f;
const float FloorGrey = 0.8f;
const float StrikeLineHalfDepth = 0.1f;
const float NoteHeight = 0.5f;
const double NoteRadius = 0.3;
const int SphereSlices = 32;
const int SphereStacks = 32;
const int CylinderSlices = 64;
const int CylinderStacks = 64;
const GLfloat NoteSpecular[] = { 1, 1, 1, 1 };
const GLfloat NoteShininess = 100;
const GLfloat InstrumentSpecular[] = { 0.4f, 0.4f, 0.4f, 1 };
const GLfloat InstrumentShininess = 5;
const float BandAlpha = 0.8f;
const float BandLeft = 0.15f;
const float BandRight = 0.85f;
const int JitterSteps = 5;

const GLfloat NoteColours[][3] = {
    { 0, 0.75f, 0 },     // 1 green
    { 0, 0, 0.75f },     // 2 blue
    { 0.75f, 0, 0 },     // 3 red
    { 0.75f, 0.75f, 0 }, // 4 yellow
};
const GLfloat InstrumentColours[][3] = {
    { 0, 0.6f, 0 },
    { 0, 0, 0.6f },
    { 0.6f, 0, 0 },
    { 0.6f, 0.6f, 0 },
};
// The number of rows in InstrumentColours; paintInstruments checks it before it indexes the table.
const int ColouredLanes = 4;

// With GL_COLOR_MATERIAL on, the current glColor becomes the ambient and diffuse material, so
// callers set the colour first and pass only the highlight.
void enableLighting(const GLfloat* specular, GLfloat shininess)
{
    glEnable(GL_CULL_FACE);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glMaterialfv(GL_FRONT, GL_SPECULAR, specular);
    glMaterialf(GL_FRONT, GL_SHININESS, shininess);
}

// Flat shapes such as shadows and the strike line rely on this to show their plain glColor,
// unshaded and unculled.
void disableLighting()
{
    glDisable(GL_LIGHTING);
    glDisable(GL_LIGHT0);
    glDisable(GL_CULL_FACE);
    glDisable(GL_COLOR_MATERIAL);
}

} // namespace

FieldScene::FieldScene()
    : position(0.0)
    , activeNote(0)
{
}

void FieldScene::start()
{
}

void FieldScene::stop()
{
}

void FieldScene::keyPressEvent(QKeyEvent*)
{
}

void FieldScene::keyReleaseEvent(QKeyEvent*)
{
}

// Draws nothing by itself: a derived scene overrides this and calls paintField.
void FieldScene::paint(QSize)
{
}

// Keeps only the pointer: the previous song is not deleted, and the new one must outlive its use
// here.
void FieldScene::setSong(Song* newSong)
{
    song = newSong;
}

int FieldScene::noteAt(qint64 slot) const
{
    // Neighbour lookups reach slot -1 and the slot past the end; both count as rests, so a note at
    // either edge of the song begins or ends there.
    if (!song || slot < 0 || slot >= song->notes.size())
        return 0;
    return song->notes.at(int(slot));
}

float FieldScene::laneCentre(int lane, int laneCount)
{
    // With four lanes, lane 1 lies at 1.5 and lane 4 at -1.5. The camera looks along +z, which
    // puts +x on the left, so lane 1 is leftmost.
    return (laneCount + 1) / 2.0f - lane;
}

// Needs a song set, and a viewport and cleared depth buffer from the caller, since it does neither
// itself.
void FieldScene::paintField(QSize size)
{
    // floor, not a cast, keeps the fraction from 0 up to 1 before the song starts: -0.25 gives
    // slot -1 and fraction 0.75.
    const double firstSlot = std::floor(position);
    const double slotFraction = position - firstSlot;

    setUpCamera(size);
    paintFloor(slotFraction, std::fmod(firstSlot, 2.0) == 0.0);
    paintStrikeLine();

    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (song->notes.size() > firstSlot)
        paintNotes(firstSlot, slotFraction);
    paintInstruments();
    glDisable(GL_BLEND);
}

void FieldScene::setUpCamera(QSize size)
{
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45, double(size.width()) / double(size.height()), 0.1, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(0, 5, -5, 0, 0, 0, 0, 1, 0);
    glTranslatef(0, 0, -2);
}

// Each time the fraction falls back to 0 the tiles jump one place, and the first shade flips with
// the slot's parity, so a stripe keeps its shade as it approaches.
void FieldScene::paintFloor(double slotFraction, bool firstTileWhite)
{
    glColor3f(1, 1, 1);
    // With the test off no depth is written either, so the floor can't hide anything drawn later.
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, host->grassTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

    glPushMatrix();
    glScalef(FloorWidth, 1, 1);
    // The loop steps forward before it draws, so tile centres run from -1 to 18, less the
    // fraction.
    glTranslatef(0, 0, -2 - slotFraction);
    bool white = firstTileWhite;
    for (int tile = 0; tile < FloorTiles; ++tile) {
        glTranslatef(0, 0, 1);
        if (white)
            glColor3f(1, 1, 1);
        else
            glColor3f(FloorGrey, FloorGrey, FloorGrey);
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
}

void FieldScene::paintStrikeLine()
{
    const float halfWidth = FloorWidth / 2;
    glDisable(GL_TEXTURE_2D);
    glColor3f(1, 1, 1);
    glDisable(GL_DEPTH_TEST);
    glBegin(GL_QUADS);
    glVertex3f(halfWidth, 0, -StrikeLineHalfDepth);
    glVertex3f(-halfWidth, 0, -StrikeLineHalfDepth);
    glVertex3f(-halfWidth, 0, StrikeLineHalfDepth);
    glVertex3f(halfWidth, 0, StrikeLineHalfDepth);
    glEnd();
}

void FieldScene::paintNotes(double firstSlot, double slotFraction)
{
    glPushMatrix();
    glTranslatef(0, 0, -slotFraction);
    for (int offset = 0; offset < VisibleSlots; ++offset) {
        const double slot = firstSlot + offset;
        if (slot >= song->notes.size())
            break;
        glColor3f(1, 1, 1);
        glDisable(GL_TEXTURE_2D);
        // Before the song starts the first slots are negative; they are skipped, not a reason to
        // stop, as later offsets may reach slot 0.
        if (slot < 0)
            continue;

        const qint64 index = qint64(slot);
        const int note = noteAt(index);
        // Rests and notes above the song's lane count have no lane to be drawn in.
        if (note <= 0 || note > song->difficulty)
            continue;
        const int before = noteAt(index - 1);
        const int after = noteAt(index + 1);
        // In a run 3, 3, 3 the outer slots are both an end and held, and the middle one is only
        // held; a lone note is only an end.
        const bool beginsOrEnds = before != note || after != note;
        const bool held = before == note || after == note;

        glPushMatrix();
        glTranslatef(0, 0, offset);
        paintNoteShape(note, offset == 0, beginsOrEnds, held, slotFraction);
        paintNoteShadow(note, before, after);
        glPopMatrix();
    }
    glPopMatrix();
}

// Expects a note from 1 to 4, the rows of NoteColours. A lone note loses its ball once its slot is
// current, leaving just its shadow.
void FieldScene::paintNoteShape(int note, bool isCurrentSlot, bool beginsOrEnds, bool held, double slotFraction)
{
    glColor3fv(NoteColours[note - 1]);
    glEnable(GL_DEPTH_TEST);
    glPushMatrix();
    glTranslatef(laneCentre(note, song->difficulty), NoteHeight, 0);
    enableLighting(NoteSpecular, NoteShininess);
    GLUquadric* quadric = gluNewQuadric();

    if (beginsOrEnds && !isCurrentSlot)
        gluSphere(quadric, NoteRadius, SphereSlices, SphereStacks);
    if (held) {
        // The current slot's body starts on the strike line.
        const double length = isCurrentSlot ? 1.0 - slotFraction : 1.0;
        // This cancels the shift made in paintNotes: at fraction 0.25 the tube starts at z = 0 and
        // is 0.75 long, so a held note shrinks into the line.
        if (isCurrentSlot)
            glTranslatef(0, 0, slotFraction);
        gluCylinder(quadric, NoteRadius, NoteRadius, length, CylinderSlices, CylinderStacks);
    }

    gluDeleteQuadric(quadric);
    disableLighting();
    glPopMatrix();
}

// Runs with the depth test paintNoteShape left on, so the shadow doesn't cover the note above it.
void FieldScene::paintNoteShadow(int note, int before, int after)
{
    glPushMatrix();
    glTranslatef(laneCentre(note, song->difficulty) - 0.5f, 0, 0);

    const bool begins = before != note;
    const bool ends = after != note;
    if (begins || ends) {
        // The texture is split at the slot's centre: a first slot takes its near half, a last slot
        // its far half, and a lone note all of it.
        const float nearZ = begins ? -0.5f : 0.0f;
        const float nearT = begins ? 0.0f : 0.5f;
        const float farZ = ends ? 0.5f : 0.0f;
        const float farT = ends ? 1.0f : 0.5f;
        glColor3f(1, 1, 1);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, host->shadowTexture);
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
        // The dark band under a held note, from its first slot's centre to
        // its last slot's centre.
        const float nearZ = begins ? 0.0f : -0.5f;
        const float farZ = ends ? 0.0f : 0.5f;
        glDisable(GL_TEXTURE_2D);
        // The alpha works only because paintField has blending on; the next glColor3f sets it back
        // to 1.
        glColor4f(0, 0, 0, BandAlpha);
        glBegin(GL_QUADS);
        glVertex3f(BandRight, 0, nearZ);
        glVertex3f(BandLeft, 0, nearZ);
        glVertex3f(BandLeft, 0, farZ);
        glVertex3f(BandRight, 0, farZ);
        glEnd();
    }
    glPopMatrix();
}

float FieldScene::jitterScale()
{
    // A small generator of our own: the values only make the sounding
    // instrument jitter, so they need no seed.
    jitterState = jitterState * 1103515245u + 12345u;
    const int r = int((jitterState >> 16) & 0x7fff);
    // Gives 1.0 to 1.4 in tenths. From the initial state 1, r is 16838, whose remainder by 5 is 3,
    // so the first scale is 1.3.
    return (r % JitterSteps) / 10.0f + 1.0f;
}

void FieldScene::paintInstruments()
{
    const int laneCount = song->difficulty;
    glBindTexture(GL_TEXTURE_2D, host->shadowTexture);
    for (int i = 0; i < laneCount; ++i) {
        const int lane = i + 1;
        const float x = laneCentre(lane, laneCount);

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

        // Further lanes keep the white set for their shadow.
        if (i < ColouredLanes)
            glColor3fv(InstrumentColours[i]);

        glPushMatrix();
        glTranslatef(x, 0.5f, -0.1f);
        glScalef(0.8f, 1, 0.8f);
        // Lanes count from 1, so an activeNote of 0 leaves every horn still.
        if (lane == activeNote) {
            const float scale = jitterScale();
            glScalef(scale, scale, scale);
        }
        enableLighting(InstrumentSpecular, InstrumentShininess);
        glEnable(GL_DEPTH_TEST);
        // Replays a display list of normals and vertices only, so colour, lighting and scale must
        // be set before it.
        host->paintVuvuzela();
        disableLighting();
        glPopMatrix();
    }
}
