#include "Honkarama.h"

#include "GameFolders.h"
#include "SDLSupport.h"
#include "SceneBase.h"

#include <QKeyEvent>
#include <QPainter>
#include <QtMath>
#include <algorithm>
#include <iterator>
#include <cmath>
#include <cstdio>

namespace {

const char* const MenuBackgroundFile = "menubg.png";
const char* const LogoFile = "logo.png";
const char* const GrassFile = "grass.png";
const char* const ShadowFile = "shadow.png";
const char* const NoiseFile = "noise.wav";

const QColor TextShadowColor(0, 0, 0, 255);
const QColor TextColor(167, 19, 19, 255);
const QPointF TextShadowOffset(3.0, 3.0);

// The horn: 32 rings of 64 vertices, flaring from the mouthpiece to the bell.
const int MeshRings = 32;
const int RingVertices = 64;
const float RingStepDegrees = 5.625f;
const double DegreesToRadians = 0.017453292519943295;
const double BellRadius = 0.5;
const double RingDepth = 12.0;
const double FlarePerRing = 0.25;

// Transparent columns that split a band of the overlay in two: a narrower
// gap is not worth another upload.
const int MinimumColumnGap = 64;

bool isPainted(QRgb pixel)
{
    return pixel != 0;
}

// Whether no pixel of the row was touched since it was cleared: one OR over
// the whole row, which the compiler turns into wide loads.
bool isTransparentRow(const QRgb* row, int columns)
{
    QRgb any = 0;
    for (int x = 0; x < columns; ++x)
        any |= row[x];
    return any == 0;
}

} // namespace

Honkarama::Honkarama()
    : QGLWidget(static_cast<QWidget*>(nullptr))
{
    setAutoFillBackground(false);
}

Honkarama::~Honkarama() = default;

bool Honkarama::loadTexture(const QString& path, GLuint& texture)
{
    texture = bindTexture(QImage(path), GL_TEXTURE_2D, GL_RGBA);
    if (texture == 0) {
        qErrnoWarning("Failed to load %s", qPrintable(path));
        return false;
    }
    return true;
}

bool Honkarama::initialize()
{
    const GameFolders folders = GameFolders::ofThisRun();
    if (!loadTexture(folders.dataFile(MenuBackgroundFile), menuBackgroundTexture)
        || !loadTexture(folders.dataFile(LogoFile), logoTexture)
        || !loadTexture(folders.dataFile(GrassFile), grassTexture)
        || !loadTexture(folders.dataFile(ShadowFile), shadowTexture))
        return false;

    noise = new SDLAudioObject(this);
    const QString noiseFile = folders.dataFile(NoiseFile);
    if (!noise->load(noiseFile)) {
        qErrnoWarning("Failed to load %s", qPrintable(noiseFile));
        return false;
    }

    overlay = QImage(size(), QImage::Format_ARGB32);
    overlay.fill(0);

    buildMesh();
    compileVuvuzela();
    return true;
}

void Honkarama::setScene(SceneBase* scene)
{
    if (currentScene) {
        currentScene->stop();
        delete currentScene;
    }
    currentScene = scene;
    scene->host = this;
    scene->start();
}

void Honkarama::keyPressEvent(QKeyEvent* event)
{
    if (currentScene)
        currentScene->keyPressEvent(event);
}

void Honkarama::keyReleaseEvent(QKeyEvent* event)
{
    if (currentScene)
        currentScene->keyReleaseEvent(event);
}

void Honkarama::paintGL()
{
    if (currentScene)
        currentScene->paint(size());
}

void Honkarama::drawText(QPainter& painter, const QPoint& pos, const QString& text)
{
    painter.setPen(TextShadowColor);
    painter.drawText(QPointF(pos) + TextShadowOffset, text);
    painter.setPen(TextColor);
    painter.drawText(pos, text);
}

void Honkarama::clearWindow()
{
    // Nothing draws with the stencil, but it shares a buffer with the depth:
    // clearing the depth alone would mean keeping every stencil value, which
    // the software renderer does pixel by pixel. Clearing both is a plain fill.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void Honkarama::paintMenuBackground(QSize size)
{
    const int w = size.width();
    const int h = size.height();
    glViewport(0, 0, w, h);
    glColor3f(1, 1, 1);
    glClearColor(1, 1, 1, 1);
    clearWindow();

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, w, h, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    // The picture has no transparent pixel, so blending it in would read
    // the whole window only to give it no weight.
    glDisable(GL_BLEND);
    drawTexture(QRectF(0, 0, w, h), menuBackgroundTexture, GL_TEXTURE_2D);
}

void Honkarama::paintOverlay()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 1, 0, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    // Transparent pixels leave the picture as it is, so only the bands of
    // rows that were painted on this frame need sending.
    glRasterPos2f(0, 0);
    for (const QRect& band : paintedOverlayBands()) {
        for (const QRect& part : splitAtEmptyColumns(band))
            sendOverlayPart(part);
        clearOverlayPart(band);
    }

    printf("derp: %x\n", glGetError());
}

QVector<QRect> Honkarama::paintedOverlayBands() const
{
    QVector<QRect> bands;
    const int columns = overlay.width();
    QRect band;
    for (int y = 0; y < overlay.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(overlay.constScanLine(y));
        if (isTransparentRow(row, columns)) {
            if (!band.isNull())
                bands.append(band);
            band = QRect();
            continue;
        }
        const int first = int(std::find_if(row, row + columns, isPainted) - row);
        const int last = int(std::find_if(std::reverse_iterator<const QRgb*>(row + columns),
                                          std::reverse_iterator<const QRgb*>(row), isPainted).base() - row) - 1;
        band |= QRect(QPoint(first, y), QPoint(last, y));
    }
    if (!band.isNull())
        bands.append(band);
    return bands;
}

QVector<QRect> Honkarama::splitAtEmptyColumns(const QRect& band) const
{
    // Texts at both ends of the same rows, like the score and the hit count,
    // leave the middle of their band empty.
    QVector<QRgb> columns(band.width(), 0);
    for (int y = band.top(); y <= band.bottom(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(overlay.constScanLine(y)) + band.left();
        for (int x = 0; x < band.width(); ++x)
            columns[x] |= row[x];
    }

    QVector<QRect> parts;
    const auto addPart = [&](int first, int last) {
        parts.append(QRect(QPoint(band.left() + first, band.top()), QPoint(band.left() + last, band.bottom())));
    };
    int first = -1;
    int last = -1;
    for (int x = 0; x < band.width(); ++x) {
        if (!isPainted(columns.at(x)))
            continue;
        if (first < 0)
            first = x;
        else if (x - last > MinimumColumnGap) {
            addPart(first, last);
            first = x;
        }
        last = x;
    }
    if (first >= 0)
        addPart(first, last);
    return parts;
}

void Honkarama::sendOverlayPart(const QRect& part)
{
    // OpenGL wants the bottom row first; the overlay keeps the top row first.
    overlayPart.resize(part.width() * part.height());
    QRgb* target = overlayPart.data();
    for (int y = part.bottom(); y >= part.top(); --y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(overlay.constScanLine(y)) + part.left();
        target = std::copy(row, row + part.width(), target);
    }

    // Move the raster position by whole pixels: a position computed through
    // the matrices could land a fraction of a pixel off.
    const int bottomUp = overlay.height() - 1 - part.bottom();
    glBitmap(0, 0, 0, 0, GLfloat(part.left()), GLfloat(bottomUp), nullptr);
    // An ARGB32 pixel is one 32-bit word with alpha in its top byte, on any
    // byte order.
    glDrawPixels(part.width(), part.height(), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, overlayPart.constData());
    glBitmap(0, 0, 0, 0, -GLfloat(part.left()), -GLfloat(bottomUp), nullptr);
}

void Honkarama::clearOverlayPart(const QRect& part)
{
    for (int y = part.top(); y <= part.bottom(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(overlay.scanLine(y)) + part.left();
        std::fill(row, row + part.width(), QRgb(0));
    }
}

void Honkarama::buildMesh()
{
    vertices.clear();
    faces.clear();
    faceNormals.clear();
    buildVertices();
    buildFaces();
    buildFaceNormals();
    buildVertexNormals();
}

void Honkarama::buildVertices()
{
    for (int ring = 0; ring < MeshRings; ++ring) {
        const double scale = 1.0 / (FlarePerRing * ring + 1.0);
        const double z = -ring / RingDepth;
        for (float degrees = 0; degrees < 360; degrees += RingStepDegrees) {
            const double radians = degrees * DegreesToRadians;
            VecNor vertex;
            vertex.vertex = QVector3D(std::cos(radians) * scale * BellRadius,
                                      std::sin(radians) * scale * BellRadius, z);
            vertices.append(vertex);
        }
    }
}

void Honkarama::buildFaces()
{
    for (int band = 0; band < MeshRings - 1; ++band) {
        const int b = RingVertices * band;
        for (int q = 0; q < RingVertices - 1; ++q) {
            faces.append({ b + q, b + q + 64, b + q + 1 });
            faces.append({ b + q + 65, b + q + 1, b + q + 64 });
        }
        // Close the ring between the last angle and the first.
        faces.append({ b + 63, b + 127, b });
        faces.append({ b + 64, b, b + 127 });
    }
}

void Honkarama::buildFaceNormals()
{
    for (const QList<int>& face : qAsConst(faces)) {
        const QVector3D p = vertices.at(face.at(0)).vertex;
        const QVector3D q = vertices.at(face.at(1)).vertex;
        const QVector3D r = vertices.at(face.at(2)).vertex;
        QVector3D normal = QVector3D::crossProduct(p - q, q - r);
        normal.normalize();
        faceNormals.append(normal);
    }
}

void Honkarama::buildVertexNormals()
{
    // One sweep over the triangles: every vertex still sums the normals of
    // its triangles in triangle order, as a scan per vertex would.
    QVector<QVector3D> sums(vertices.size());
    for (int face = 0; face < faces.size(); ++face) {
        for (int index : faces.at(face))
            sums[index] += faceNormals.at(face);
    }
    for (int index = 0; index < vertices.size(); ++index)
        vertices[index].normal = sums.at(index).normalized();
}

void Honkarama::compileVuvuzela()
{
    // The mesh never changes, so the driver keeps it ready to replay instead
    // of taking every vertex anew for every instrument of every frame.
    makeCurrent();
    vuvuzelaList = glGenLists(1);
    glNewList(vuvuzelaList, GL_COMPILE);
    glBegin(GL_TRIANGLES);
    for (const QList<int>& face : qAsConst(faces)) {
        for (int index : face) {
            const VecNor& corner = vertices.at(index);
            glNormal3f(corner.normal.x(), corner.normal.y(), corner.normal.z());
            glVertex3f(corner.vertex.x(), corner.vertex.y(), corner.vertex.z());
        }
    }
    glEnd();
    glEndList();
}

void Honkarama::paintVuvuzela()
{
    glCallList(vuvuzelaList);
}

void Honkarama::paintCompiled(const QString& shape, const std::function<void()>& draw)
{
    GLuint& list = compiledShapes[shape];
    if (list == 0) {
        list = glGenLists(1);
        glNewList(list, GL_COMPILE);
        draw();
        glEndList();
    }
    glCallList(list);
}
