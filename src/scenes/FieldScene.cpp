#include "FieldScene.h"

#include "BGSpinner.h"
#include "Honkarama.h"
#include "MainMenu.h"
#include "Song.h"

#include <GL/glu.h>
#include <QMatrix4x4>
#include <algorithm>
#include <cmath>

namespace {

const double MsPerMinute = 60000.0;
const double FieldOfViewY = 45;
const double NearPlane = 0.1;
const double FarPlane = 100;
const QVector3D CameraEye(0, 5, -5);
const QVector3D CameraCentre(0, 0, 0);
const QVector3D CameraUp(0, 1, 0);
const float FieldShift = -2.0f;

const int FloorTiles = 20;
const float FloorWidth = 4.0f;
// The floor's tiles lie one slot apart from here on, moved back by the
// fraction of the current slot; the first one is centred one slot further.
const float FloorStart = -2.0f;
// Pixels kept between the floor's outline and the part of the background
// left out under it, so that rounding can never open a gap.
const int FloorOutlineMargin = 2;
// The floor's outline narrows towards the top; bands of rows follow it.
const int FloorOutlineBands = 2;
const float FloorGrey = 0.8f;
const float StrikeLineHalfDepth = 0.1f;
const float NoteHeight = 0.5f;
const double NoteRadius = 0.3;
const int SphereSlices = 32;
const int SphereStacks = 32;
const int CylinderSlices = 64;
// Under the default light, infinitely far away, and a viewer infinitely far
// away, every point along a straight side of the body gets the same colour:
// cutting the body into stacks along its length would change nothing.
const int CylinderStacks = 1;
const QString NoteHeadShape = QStringLiteral("note head");
const QString NoteBodyShape = QStringLiteral("note body");
const GLfloat NoteSpecular[] = { 1, 1, 1, 1 };
const GLfloat NoteShininess = 100;
const GLfloat InstrumentSpecular[] = { 0.4f, 0.4f, 0.4f, 1 };
const GLfloat InstrumentShininess = 5;
const float BandAlpha = 0.8f;
const float BandLeft = 0.15f;
const float BandRight = 0.85f;
// Marked beats lie under a light blue veil, a brighter line across each
// end of it.
const GLfloat MarkColour[] = { 0.55f, 0.8f, 1.0f, 0.45f };
const GLfloat MarkEdgeColour[] = { 0.8f, 0.93f, 1.0f, 0.9f };
const float MarkEdgeHalfDepth = 0.04f;
// The sounding instrument grows by one of 0, 10, 20, 30 or 40 percent in
// every frame.
const int JitterSteps = 5;
const float JitterStep = 0.1f;
// An instrument stands half a unit up, just behind the strike line, its
// horn a little slimmer than a lane; its shadow lies half a slot further
// out, from a lane's width beyond the line to 2.5 slots in front of it.
const float InstrumentHeight = 0.5f;
const float InstrumentDepth = -0.1f;
const float InstrumentGirth = 0.8f;
const float InstrumentShadowShift = 0.5f;
const float InstrumentShadowHalfWidth = 0.5f;
const float InstrumentShadowTail = -3.0f;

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
// For every kind of colour vision: blue, orange, sky blue and vermilion
// (Okabe and Ito's colours), which differ in lightness too, lit as the
// standard ones are.
const GLfloat ColourBlindNoteColours[][3] = {
    { 0.0f, 0.38f, 0.59f },  // 1 blue
    { 0.78f, 0.53f, 0.0f },  // 2 orange
    { 0.29f, 0.6f, 0.78f },  // 3 sky blue
    { 0.72f, 0.31f, 0.0f },  // 4 vermilion
};
const GLfloat ColourBlindInstrumentColours[][3] = {
    { 0.0f, 0.31f, 0.48f },
    { 0.63f, 0.43f, 0.0f },
    { 0.24f, 0.49f, 0.63f },
    { 0.58f, 0.25f, 0.0f },
};
const int ColouredLanes = 4;
// With fewer flashes the sounding instrument stands still at the middle
// of its sizes.
const float SteadySoundingScale = 1.2f;
// Notes come in at the depth they always did, whatever the spacing.
const double NotesAhead = FieldScene::VisibleSlots - 1;
// The spacing at a constant speed keeps within these: at the closest,
// fifty slots a screen; at the widest, a slot beyond the picture's depth.
const double ClosestSpacing = 0.2;
const double WidestSpacing = 10.0;
const double DegreesToRadians = 0.017453292519943295;

// Lit shapes are solid: their alpha is 1, so blending them in would read
// every pixel behind them only to give it no weight. They are drawn with
// blending off, which comes to the same picture; endSolidShape turns it back
// on for the shadows and bands of the field around them.
void beginSolidShape(const GLfloat* specular, GLfloat shininess)
{
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glMaterialfv(GL_FRONT, GL_SPECULAR, specular);
    glMaterialf(GL_FRONT, GL_SHININESS, shininess);
}

void paintNoteHead()
{
    GLUquadric* quadric = gluNewQuadric();
    gluSphere(quadric, NoteRadius, SphereSlices, SphereStacks);
    gluDeleteQuadric(quadric);
}

// One slot long; scaled along z to the length wanted. The side's normals
// have no z part, so the scale leaves them as they are.
void paintUnitNoteBody()
{
    GLUquadric* quadric = gluNewQuadric();
    gluCylinder(quadric, NoteRadius, NoteRadius, 1.0, CylinderSlices, CylinderStacks);
    gluDeleteQuadric(quadric);
}

// The camera of setUpCamera, for working out where things land in the
// window.
QMatrix4x4 fieldCamera(QSize size)
{
    QMatrix4x4 camera;
    camera.perspective(float(FieldOfViewY), float(size.width()) / float(size.height()), float(NearPlane),
                       float(FarPlane));
    camera.lookAt(CameraEye, CameraCentre, CameraUp);
    camera.translate(0, 0, FieldShift);
    return camera;
}

// Where the point (x, 0, z) on the floor's plane lands in the window, top
// row 0.
QPointF toWindow(const QMatrix4x4& camera, QSize size, float x, float z)
{
    const QVector3D device = camera.map(QVector3D(x, 0, z));
    return QPointF((device.x() + 1) / 2 * size.width(), (1 - device.y()) / 2 * size.height());
}

double xAtRow(const QLineF& line, double y)
{
    return line.x1() + (line.x2() - line.x1()) * (y - line.y1()) / (line.y2() - line.y1());
}

void endSolidShape()
{
    glDisable(GL_LIGHTING);
    glDisable(GL_LIGHT0);
    glDisable(GL_CULL_FACE);
    glDisable(GL_COLOR_MATERIAL);
    glEnable(GL_BLEND);
}

} // namespace

FieldScene::FieldScene()
    : playTime(new Stopwatch)
    , position(0.0)
    , activeNote(0)
{
}

FieldScene::~FieldScene() = default;

QFont FieldScene::textFont(int pointSize)
{
    return QFont("Sans", pointSize, QFont::Bold, false);
}

void FieldScene::setClock(std::unique_ptr<Stopwatch> clock)
{
    playTime = std::move(clock);
}

int FieldScene::playKeyNote(int key) const
{
    const int note = ScreenKeys::noteOf(keysScreen(), key, settings);
    return note == 1 || note <= song->difficulty ? note : 0;
}

void FieldScene::singleShot(int ms, const char* member)
{
    playTime->singleShot(ms, this, member);
}

void FieldScene::leaveToMenu()
{
    host->setScene(new MainMenu(new BGSpinner));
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

void FieldScene::paint(QSize)
{
}

void FieldScene::setSong(Song* newSong)
{
    song = newSong;
}

int FieldScene::noteAt(qint64 slot) const
{
    if (!song || slot < 0 || slot >= song->notes.size())
        return 0;
    return song->notes.at(int(slot));
}

float FieldScene::laneCentre(int lane, int laneCount)
{
    return (laneCount + 1) / 2.0f - lane;
}

double FieldScene::depthInView()
{
    // The camera looks down at the field's centre; the picture's top edge
    // lies half the field of view above that.
    const QVector3D look = CameraCentre - CameraEye;
    const double lookDown = std::atan2(-look.y(), std::hypot(look.x(), look.z()));
    const double topEdgeDown = lookDown - FieldOfViewY / 2 * DegreesToRadians;
    return CameraEye.y() / std::tan(topEdgeDown) + CameraEye.z() - FieldShift;
}

double FieldScene::slotSpacing(const Settings& settings, int bpm)
{
    if (!settings.scrollsAtConstantSpeed())
        return settings.scrollSpeedTenths() / 10.0;
    // A song that does not move has no speed to keep.
    if (bpm <= 0)
        return 1.0;
    const double beatMs = MsPerMinute / bpm;
    return std::clamp(depthInView() * beatMs / settings.noteTravelMs(), ClosestSpacing, WidestSpacing);
}

double FieldScene::slotSpacing() const
{
    return slotSpacing(settings, song ? song->bpm : 0);
}

int FieldScene::slotsDrawn(double spacing)
{
    return int(std::floor(NotesAhead / spacing + 1e-9)) + 1;
}

void FieldScene::paintField(QSize size)
{
    const double firstSlot = std::floor(position);
    const double slotFraction = position - firstSlot;
    const double spacing = slotSpacing();

    setUpCamera(size);
    paintFloor(firstSlot, slotFraction, spacing);
    paintStrikeLine();

    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (markedLast >= markedFirst)
        paintMarkedSlots(slotFraction, spacing);
    if (song->notes.size() > firstSlot)
        paintNotes(firstSlot, slotFraction, spacing);
    paintInstruments();
    glDisable(GL_BLEND);
    // The renderer's threads draw the field while this one writes the
    // frame's texts.
    glFlush();
}

void FieldScene::setUpCamera(QSize size)
{
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(FieldOfViewY, double(size.width()) / double(size.height()), NearPlane, FarPlane);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(CameraEye.x(), CameraEye.y(), CameraEye.z(), CameraCentre.x(), CameraCentre.y(), CameraCentre.z(),
              CameraUp.x(), CameraUp.y(), CameraUp.z());
    glTranslatef(0, 0, FieldShift);
}

void FieldScene::paintSpinnerBesideFloor(BGSpinner& spinner, QSize size)
{
    // The floor is opaque and drawn without depth test right after the
    // background, so the rays under it would only be painted over: the
    // spinner is drawn once for every area beside the floor instead.
    GLint savedBox[4];
    glGetIntegerv(GL_SCISSOR_BOX, savedBox);
    const bool wasScissored = glIsEnabled(GL_SCISSOR_TEST);
    glEnable(GL_SCISSOR_TEST);
    // At one pixel a unit the rays are blended over the cleared window, as
    // they always were. On a larger window, where the software renderer
    // feels every pixel, they are drawn in the colours blending would give.
    const bool oneToOne = host->pictureFrame().isOneToOne();
    GLfloat cleared[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, cleared);
    for (const QRect& area : areasBesideFloor(size)) {
        // Every pixel the area touches: rays drawn under the floor's edge
        // are painted over, a pixel left out would show as a gap.
        const QRect pixels = host->pictureFrame().pixelsTouchedBy(area);
        glScissor(pixels.x(), pixels.y(), pixels.width(), pixels.height());
        if (oneToOne)
            spinner.paint(size);
        else
            spinner.paintOverColour(size, cleared);
    }
    glScissor(savedBox[0], savedBox[1], savedBox[2], savedBox[3]);
    if (!wasScissored)
        glDisable(GL_SCISSOR_TEST);
}

QVector<QRect> FieldScene::areasBesideFloor(QSize size)
{
    // The floor's outline in the window, wherever the song is: its near edge
    // is closest to the horizon just as a slot begins, its far edge just
    // before the next one does.
    const QMatrix4x4 camera = fieldCamera(size);
    const float halfWidth = FloorWidth / 2;
    const float nearEdge = FloorStart + 0.5f;
    const float farEdge = FloorStart + FloorTiles - 0.5f;
    const QLineF side(toWindow(camera, size, halfWidth, nearEdge), toWindow(camera, size, halfWidth, farEdge));
    const QLineF otherSide(toWindow(camera, size, -halfWidth, nearEdge),
                           toWindow(camera, size, -halfWidth, farEdge));
    const int top = qMax(0, int(std::ceil(qMax(side.y2(), otherSide.y2()))) + FloorOutlineMargin);
    const int bottom = qMin(size.height(), int(std::floor(qMin(side.y1(), otherSide.y1()))) - FloorOutlineMargin);

    QVector<QRect> areas;
    const auto add = [&](int left, int rowTop, int right, int rowBottom) {
        // OpenGL counts the window's rows from the bottom.
        if (right > left && rowBottom > rowTop)
            areas.append(QRect(left, size.height() - rowBottom, right - left, rowBottom - rowTop));
    };
    if (bottom <= top) {
        add(0, 0, size.width(), size.height());
        return areas;
    }
    add(0, 0, size.width(), top);
    add(0, bottom, size.width(), size.height());
    for (int band = 0; band < FloorOutlineBands; ++band) {
        const int rowTop = top + (bottom - top) * band / FloorOutlineBands;
        const int rowBottom = top + (bottom - top) * (band + 1) / FloorOutlineBands;
        // The floor is narrower at one end of the band; only what it covers
        // at both ends is left out.
        const double left = qMax(qMin(xAtRow(side, rowTop), xAtRow(otherSide, rowTop)),
                                 qMin(xAtRow(side, rowBottom), xAtRow(otherSide, rowBottom)));
        const double right = qMin(qMax(xAtRow(side, rowTop), xAtRow(otherSide, rowTop)),
                                  qMax(xAtRow(side, rowBottom), xAtRow(otherSide, rowBottom)));
        const int coveredLeft = qBound(0, int(std::ceil(left)) + FloorOutlineMargin, size.width());
        const int coveredRight = qBound(coveredLeft, int(std::floor(right)) - FloorOutlineMargin, size.width());
        add(0, rowTop, coveredLeft, rowBottom);
        add(coveredRight, rowTop, size.width(), rowBottom);
    }
    return areas;
}

FieldScene::TileRange FieldScene::floorTilesAt(double spacing)
{
    // The tile of slot i (counted from the current one) reaches from
    // (i - f - 0.5) to (i - f + 0.5) slots, f the current slot's fraction:
    // from the nearest edge and the farthest the background leaves out,
    // whatever f is.
    const double nearest = FloorStart + 0.5;
    const double farthest = FloorStart + FloorTiles - 0.5;
    return { int(std::floor(0.5 + nearest / spacing)), int(std::ceil(farthest / spacing + 0.5)) };
}

void FieldScene::paintFloor(double firstSlot, double slotFraction, double spacing)
{
    const TileRange tiles = floorTilesAt(spacing);
    // Slots with an odd index lie on white tiles.
    const bool firstTileWhite = std::fmod(std::abs(firstSlot + tiles.first), 2.0) == 1.0;

    glColor3f(1, 1, 1);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, host->grassTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

    glPushMatrix();
    glScalef(FloorWidth, 1, float(spacing));
    glTranslatef(0, 0, float(FloorStart + (tiles.first + 1) - slotFraction));
    bool white = firstTileWhite;
    for (int tile = tiles.first; tile <= tiles.last; ++tile) {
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

void FieldScene::paintMarkedSlots(double slotFraction, double spacing)
{
    // Only what lies on the floor: from the tile behind the strike line to
    // the far end.
    const TileRange tiles = floorTilesAt(spacing);
    const float nearestZ = float((tiles.first - 0.5 - slotFraction) * spacing);
    const float farthestZ = float((tiles.last + 0.5 - slotFraction) * spacing);
    const float firstZ = float((markedFirst - position - 0.5) * spacing);
    const float lastZ = float((markedLast - position + 0.5) * spacing);
    const float nearZ = std::max(firstZ, nearestZ);
    const float farZ = std::min(lastZ, farthestZ);
    if (farZ <= nearZ)
        return;
    const float halfWidth = FloorWidth / 2;
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glColor4fv(MarkColour);
    glBegin(GL_QUADS);
    glVertex3f(halfWidth, 0, nearZ);
    glVertex3f(-halfWidth, 0, nearZ);
    glVertex3f(-halfWidth, 0, farZ);
    glVertex3f(halfWidth, 0, farZ);
    glEnd();
    paintMarkEdge(firstZ, nearestZ, farthestZ);
    paintMarkEdge(lastZ, nearestZ, farthestZ);
}

void FieldScene::paintMarkEdge(float z, float nearestZ, float farthestZ)
{
    if (z < nearestZ || z > farthestZ)
        return;
    const float halfWidth = FloorWidth / 2;
    glColor4fv(MarkEdgeColour);
    glBegin(GL_QUADS);
    glVertex3f(halfWidth, 0, z - MarkEdgeHalfDepth);
    glVertex3f(-halfWidth, 0, z - MarkEdgeHalfDepth);
    glVertex3f(-halfWidth, 0, z + MarkEdgeHalfDepth);
    glVertex3f(halfWidth, 0, z + MarkEdgeHalfDepth);
    glEnd();
}

void FieldScene::paintNotes(double firstSlot, double slotFraction, double spacing)
{
    glPushMatrix();
    glTranslatef(0, 0, float(-slotFraction * spacing));
    const int drawn = slotsDrawn(spacing);
    for (int offset = 0; offset < drawn; ++offset) {
        const double slot = firstSlot + offset;
        if (slot >= song->notes.size())
            break;
        glColor3f(1, 1, 1);
        glDisable(GL_TEXTURE_2D);
        if (slot < 0)
            continue;

        const qint64 index = qint64(slot);
        const int note = noteAt(index);
        if (note <= 0 || note > song->difficulty)
            continue;
        const int before = noteAt(index - 1);
        const int after = noteAt(index + 1);
        const bool beginsOrEnds = before != note || after != note;
        const bool held = before == note || after == note;

        glPushMatrix();
        glTranslatef(0, 0, float(offset * spacing));
        paintNoteShape(note, offset == 0, beginsOrEnds, held, slotFraction, spacing);
        paintNoteShadow(note, before, after, spacing);
        glPopMatrix();
    }
    glPopMatrix();
}

const GLfloat* FieldScene::noteColour(int note) const
{
    return settings.usesColourBlindPalette() ? ColourBlindNoteColours[note - 1] : NoteColours[note - 1];
}

const GLfloat* FieldScene::instrumentColour(int lane) const
{
    return settings.usesColourBlindPalette() ? ColourBlindInstrumentColours[lane - 1] : InstrumentColours[lane - 1];
}

void FieldScene::paintNoteShape(int note, bool isCurrentSlot, bool beginsOrEnds, bool held, double slotFraction,
                                double spacing)
{
    glColor3fv(noteColour(note));
    glEnable(GL_DEPTH_TEST);
    glPushMatrix();
    glTranslatef(laneCentre(note, song->difficulty), NoteHeight, 0);
    beginSolidShape(NoteSpecular, NoteShininess);

    if (beginsOrEnds && !isCurrentSlot)
        host->paintCompiled(NoteHeadShape, paintNoteHead);
    if (held) {
        // The current slot's body starts on the strike line.
        const double length = (isCurrentSlot ? 1.0 - slotFraction : 1.0) * spacing;
        if (isCurrentSlot)
            glTranslatef(0, 0, float(slotFraction * spacing));
        glScalef(1, 1, float(length));
        host->paintCompiled(NoteBodyShape, paintUnitNoteBody);
    }

    endSolidShape();
    glPopMatrix();
}

void FieldScene::paintNoteShadow(int note, int before, int after, double spacing)
{
    glPushMatrix();
    glTranslatef(laneCentre(note, song->difficulty) - 0.5f, 0, 0);

    const bool begins = before != note;
    const bool ends = after != note;
    if (begins || ends) {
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
        const float nearZ = begins ? 0.0f : float(-0.5 * spacing);
        const float farZ = ends ? 0.0f : float(0.5 * spacing);
        glDisable(GL_TEXTURE_2D);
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
    return (r % JitterSteps) * JitterStep + 1.0f;
}

void FieldScene::paintInstruments()
{
    const int laneCount = song->difficulty;
    glBindTexture(GL_TEXTURE_2D, host->shadowTexture);
    for (int i = 0; i < laneCount; ++i) {
        const int lane = i + 1;
        const float x = laneCentre(lane, laneCount);
        paintInstrumentShadow(x);

        if (i < ColouredLanes)
            glColor3fv(instrumentColour(lane));
        glPushMatrix();
        glTranslatef(x, InstrumentHeight, InstrumentDepth);
        glScalef(InstrumentGirth, 1, InstrumentGirth);
        if (lane == activeNote) {
            const float scale = settings.showsFewerFlashes() ? SteadySoundingScale : jitterScale();
            glScalef(scale, scale, scale);
        }
        beginSolidShape(InstrumentSpecular, InstrumentShininess);
        glEnable(GL_DEPTH_TEST);
        host->paintVuvuzela();
        endSolidShape();
        glPopMatrix();
    }
}

void FieldScene::paintInstrumentShadow(float laneX)
{
    // Flat on the floor: the picture's centre under the bell, the rest
    // pulled out towards the player, where the horn's narrow end points.
    glDisable(GL_DEPTH_TEST);
    glPushMatrix();
    glTranslatef(laneX, 0, InstrumentShadowShift);
    glColor3f(1, 1, 1);
    glEnable(GL_TEXTURE_2D);
    glBegin(GL_POLYGON);
    glTexCoord2f(1, 0);
    glVertex3f(-InstrumentShadowHalfWidth, 0, InstrumentShadowTail);
    glTexCoord2f(0, 0.5f);
    glVertex3f(-InstrumentShadowHalfWidth, 0, -InstrumentShadowHalfWidth);
    glTexCoord2f(1, 1);
    glVertex3f(-InstrumentShadowHalfWidth, 0, InstrumentShadowHalfWidth);
    glTexCoord2f(0, 1);
    glVertex3f(InstrumentShadowHalfWidth, 0, InstrumentShadowHalfWidth);
    glTexCoord2f(0, 0.5f);
    glVertex3f(InstrumentShadowHalfWidth, 0, -InstrumentShadowHalfWidth);
    glTexCoord2f(0, 0);
    glVertex3f(InstrumentShadowHalfWidth, 0, InstrumentShadowTail);
    glEnd();
    glDisable(GL_TEXTURE_2D);
    glPopMatrix();
}
