#include "Honkarama.h"

#include "ConsoleText.h"
#include "DataFiles.h"
#include "GameClock.h"
#include "GameFolders.h"
#include "KeysOverlay.h"
#include "OverlayRecording.h"
#include "RegularFile.h"
#include "ReservedKeys.h"
#include "SDLSupport.h"
#include "SceneBase.h"
#include "Settings.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QtMath>
#include <cmath>
#include <cstdio>

namespace {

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

} // namespace

Honkarama::Honkarama()
    : QGLWidget(static_cast<QWidget*>(nullptr))
    , controllers({ [this](const ControlChange& change) { return currentScene && currentScene->takesControl(change); },
                    [this](const ControlChange& change) {
                        return currentScene ? currentScene->keyOfControl(change) : 0;
                    },
                    [this](QKeyEvent* event) { deliverKey(event); },
                    [this](const ControllerInfo& controller) {
                        if (currentScene)
                            currentScene->controllerUnplugged(controller);
                    } })
    , scaledPictures(*this)
    , keys([this](QKeyEvent* event) { takeKey(event); })
    , fullScreenKeys([this]() { toggleFullScreen(); }, [this](QKeyEvent* event) { deliverKey(event); })
{
    setAutoFillBackground(false);
    setMinimumSize(WindowMode::smallestWindow());
    keys.setReleasesAreReal(KeyRepeatFilter::askForRepeatsAsPresses());
}

// The scene goes with its window: left behind, its timers would run on
// against a window that is gone.
Honkarama::~Honkarama()
{
    if (currentScene) {
        currentScene->stop();
        delete currentScene;
    }
}

bool Honkarama::loadTexture(const QString& path, GLuint& texture)
{
    QByteArray content;
    QString why;
    if (RegularFile::read(path, DataFiles::LargestFile, &content, &why) != RegularFile::Read) {
        qWarning("Failed to load %s (%s)", qPrintable(printable(path)), qPrintable(why));
        return false;
    }
    const QImage picture = QImage::fromData(content);
    texture = picture.isNull() ? 0 : bindTexture(picture, GL_TEXTURE_2D, GL_RGBA);
    if (texture == 0) {
        qWarning("Failed to load %s (%s)", qPrintable(printable(path)),
                 picture.isNull() ? "is not a picture" : "the picture cannot be made a texture");
        return false;
    }
    scaledPictures.add(texture, picture);
    return true;
}

bool Honkarama::initialize()
{
    const GameFolders folders = GameFolders::ofThisRun();
    if (!loadTexture(folders.dataFile(DataFiles::MenuBackground), menuBackgroundTexture)
        || !loadTexture(folders.dataFile(DataFiles::Logo), logoTexture)
        || !loadTexture(folders.dataFile(DataFiles::Grass), grassTexture)
        || !loadTexture(folders.dataFile(DataFiles::Shadow), shadowTexture))
        return false;

    noise = new SDLAudioObject(this);
    const QString noiseFile = folders.dataFile(DataFiles::Noise);
    if (!noise->load(noiseFile)) {
        qWarning("Failed to load %s (%s)", qPrintable(printable(noiseFile)), qPrintable(noise->whyNotLoaded));
        return false;
    }
    noise->setVolume(SDLAudioObject::volumeOfPercent(Settings::ofThisRun().menuVolumePercent()));

    fitPictureToWindow();

    buildMesh();
    compileVuvuzela();
    return true;
}

void Honkarama::followControllers()
{
    controllers.follow();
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

// Every key's stamp teaches the key clock, the sooner after the key the
// better.
void Honkarama::keyPressEvent(QKeyEvent* event)
{
    keyClock.take(event->timestamp(), GameClock::nowMs());
    keys.press(event);
}

void Honkarama::keyReleaseEvent(QKeyEvent* event)
{
    keyClock.take(event->timestamp(), GameClock::nowMs());
    keys.release(event);
}

void Honkarama::changeEvent(QEvent* event)
{
    // Keys let go while another window has the keyboard come up unseen.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow()) {
        keys.forgetKeysDown();
        fullScreenKeys.forgetKeysDown();
        if (currentScene)
            currentScene->windowDeactivated();
    }
    QGLWidget::changeEvent(event);
}

void Honkarama::showIn(const WindowMode& mode)
{
    resize(mode.windowSize());
    switch (mode.kind()) {
    case WindowMode::FullScreen:
        showFullScreen();
        break;
    case WindowMode::Maximized:
        showMaximized();
        break;
    case WindowMode::Window:
        show();
        break;
    }
}

WindowMode Honkarama::currentMode() const
{
    if (isFullScreen())
        return WindowMode(WindowMode::FullScreen, windowedSize());
    if (isMaximized())
        return WindowMode(WindowMode::Maximized, windowedSize());
    return WindowMode(WindowMode::Window, size());
}

QSize Honkarama::windowedSize() const
{
    // Qt keeps the size a fullscreen or maximised window had before.
    const QSize before = normalGeometry().size();
    return before.isValid() ? before.expandedTo(minimumSize()) : WindowMode::defaultWindow();
}

void Honkarama::toggleFullScreen()
{
    // Maximised stays as it was under the fullscreen.
    setWindowState(windowState() ^ Qt::WindowFullScreen);
}

// Keys come here from the repeat filter, flagged as repeats where they are.
void Honkarama::takeKey(QKeyEvent* event)
{
    if (event->type() == QEvent::KeyPress)
        fullScreenKeys.press(event);
    else
        fullScreenKeys.release(event);
}

void Honkarama::closeEvent(QCloseEvent* event)
{
    // A scene with something to lose asks the player first.
    if (currentScene && !currentScene->agreesToClose())
        event->ignore();
    else
        QGLWidget::closeEvent(event);
}

// F1 shows the screen's keys, and the next key takes them away again; a
// key held from before, repeating, does not. Keys that come up reach the
// screen as ever, so that it knows which keys are down.
void Honkarama::deliverKey(QKeyEvent* event)
{
    if (!currentScene)
        return;
    const bool press = event->type() == QEvent::KeyPress;
    if (ReservedKeys::isFor(ReservedKeys::Help, event)) {
        if (press && !event->isAutoRepeat() && !keysShown)
            currentScene->showKeys(event);
        else if (press && !event->isAutoRepeat())
            keysShown = false;
        return;
    }
    if (keysShown && press) {
        if (!event->isAutoRepeat())
            keysShown = false;
        return;
    }
    if (press)
        currentScene->keyPressEvent(event);
    else
        currentScene->keyReleaseEvent(event);
}

void Honkarama::showKeys(const QString& title, const QStringList& lines)
{
    keysShown = true;
    keysTitle = title;
    keysLines = lines;
}

void Honkarama::paintGL()
{
    fitPictureToWindow();
    picture.setViewport();
    if (currentScene)
        currentScene->paint(PictureFrame::pictureSize());
    picture.paintBars();
}

void Honkarama::fitPictureToWindow()
{
    // The window's size is counted in device-independent pixels; on a
    // high-density display each is several of the display's.
    picture.fit(size() * devicePixelRatioF(), overlay);
}

void Honkarama::setPictureViewport() const
{
    picture.setViewport();
}

void Honkarama::drawText(QPainter& painter, const QPoint& pos, const QString& text)
{
    texts.draw(painter, QPointF(pos), text, { TextColor, TextShadowColor, TextShadowOffset });
}

void Honkarama::drawText(QPainter& painter, const QPointF& pos, const QString& text, const TextSprites::Look& look)
{
    texts.draw(painter, pos, text, look);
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
    setUpMenuUnits(size);
    glColor3f(1, 1, 1);
    // The picture has no transparent pixel and covers the whole window, so
    // it is laid straight into it: no clear underneath, no blending, and no
    // depth, which nothing in the menus looks at.
    paintPicture(menuBackgroundTexture, QRect(QPoint(0, 0), size));
}

void Honkarama::setUpMenuUnits(QSize size)
{
    setPictureViewport();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, size.width(), size.height(), 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
}

GLuint Honkarama::pictureShownAt(GLuint texture, QSize size)
{
    return scaledPictures.scaledTo(texture, picture.frame().pixelSizeOf(size));
}

void Honkarama::paintPicture(GLuint picturesTexture, const QRect& target)
{
    // In a window that scales the picture, the picture is laid from a copy
    // of its own scaled to the size it is shown at.
    const QSize shown = picture.frame().pixelSizeOf(target.size());
    const GLuint texture = pictureShownAt(picturesTexture, target.size());
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, texture);
    GLint width = 0;
    GLint height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    GLint minFilter = 0;
    GLint magFilter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
    // Where every texel lands on one pixel, the nearest texel is the one
    // filtering would give all the weight: the same picture for less work.
    // Anywhere else the picture is filtered as it was loaded.
    if (shown == QSize(width, height)) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    // The picture as it is: what the menus' white would make of it, for
    // less work.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    // Blended in, a transparent texel leaves the window as it is: the
    // renderer may as well drop it, and skips blocks of them whole.
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_ENABLE_BIT);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0);
    drawTexture(QRectF(target), texture, GL_TEXTURE_2D);
    glPopAttrib();
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
    glBindTexture(GL_TEXTURE_2D, bound);
}

void Honkarama::paintOverlay()
{
    setUpOverlayUnits();
    overlayUpload.sendAndClear(overlay, picture.frame().pictureRect());
    overlayLaid.clear();
    printf("derp: %x\n", glGetError());
}

void Honkarama::paintOverlay(const std::function<void(QPainter&)>& paintTexts)
{
    // Written down first, which costs a fraction of painting: most frames
    // of most screens write what the last one did, and then painting the
    // texts, sending them to OpenGL and clearing them again is work for
    // nothing.
    // The screen's keys, where asked for, lie over whatever it writes.
    const std::function<void(QPainter&)> paintAll = [&](QPainter& painter) {
        paintTexts(painter);
        if (keysShown)
            KeysOverlay::paint(painter, PictureFrame::pictureSize(), keysTitle, keysLines);
    };
    OverlayRecording recording(overlay);
    QPainter recorder(&recording);
    paintAll(recorder);
    recorder.end();

    setUpOverlayUnits();
    if (!overlayLaid.isEmpty() && recording.operations() == overlayLaid) {
        overlayUpload.layAgain(picture.frame().pictureRect());
    } else {
        QPainter painter(&overlay);
        paintAll(painter);
        painter.end();
        overlayUpload.sendAndClear(overlay, picture.frame().pictureRect());
        overlayLaid = recording.operations();
    }
    printf("derp: %x\n", glGetError());
}

void Honkarama::setUpOverlayUnits()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 1, 0, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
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
