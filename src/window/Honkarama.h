#ifndef HONKARAMA_H
#define HONKARAMA_H

#include "Controllers.h"
#include "FullScreenKeys.h"
#include "KeyClock.h"
#include "KeyRepeatFilter.h"
#include "OverlayUpload.h"
#include "PictureFrame.h"
#include "ScaledPictures.h"
#include "TextSprites.h"
#include "WindowPicture.h"
#include "WindowMode.h"

#include <QByteArray>
#include <QGLWidget>
#include <QHash>
#include <QImage>
#include <QList>
#include <QStringList>
#include <QRect>
#include <QVector>
#include <QVector3D>
#include <functional>

class SceneBase;
class SDLAudioObject;
class QPainter;

// The game's only window. It shows one scene at a time and holds what every
// scene shares: the textures, the menu background sound, the text overlay
// and the vuvuzela mesh.
//
// Every scene paints a picture of 1024 × 640 units, whatever the window's
// size: the window lays it into the largest rectangle of that shape that
// fits, centred, with black bars beside it (see PictureFrame). The 3D
// field and the pictures are drawn at the window's own resolution, and
// the overlay has a pixel for every pixel of the window it covers, so
// texts stay sharp at any size.
class Honkarama : public QGLWidget
{
    Q_OBJECT
public:
    // One vertex of the instrument mesh with its smoothed normal.
    struct VecNor
    {
        QVector3D vertex;
        QVector3D normal;
    };

    Honkarama();
    ~Honkarama() override;

    bool initialize();
    void setScene(SceneBase* scene);
    // Shows the window the way `mode` gives.
    void showIn(const WindowMode& mode);
    // The way the window is shown now, for the game to start the same way
    // the next time.
    WindowMode currentMode() const;
    // Fullscreen on or off; a window comes back as it was.
    void toggleFullScreen();
    // Shows the keys of the screen, `lines` under `title`, over every frame
    // until the next key is pressed, which does nothing else.
    void showKeys(const QString& title, const QStringList& lines);
    bool showsKeys() const { return keysShown; }
    const QStringList& keysLinesShown() const { return keysLines; }
    // Writes `text` in the game's text style: red, with a black shadow 3
    // units right of it and below.
    void drawText(QPainter& painter, const QPoint& pos, const QString& text);
    // Writes `text` with a shadow, in the painter's font, the left end of
    // its base line at `pos`. The painter keeps the text's pen.
    void drawText(QPainter& painter, const QPointF& pos, const QString& text, const TextSprites::Look& look);
    // Lays what has been painted on the overlay over the frame, and leaves
    // the overlay transparent for the next one.
    void paintOverlay();
    // Paints the frame's texts with `paintTexts` and lays them over the
    // frame, or, where they are what the last frame laid, lays those again
    // without painting them. `paintTexts` may be called twice, or once to
    // compare, so what it paints must follow from the scene's state alone.
    void paintOverlay(const std::function<void(QPainter&)>& paintTexts);
    // Where the picture lies in the window now.
    const PictureFrame& pictureFrame() const { return picture.frame(); }
    // Points OpenGL's viewport at the picture in the window, as it is when
    // a scene's paint starts.
    void setPictureViewport() const;
    // Clears the colour and the depth of the whole window to start a frame.
    static void clearWindow();
    // The menus' first layer: the picture's units with the origin at the
    // top left, and the background picture over the whole picture.
    void paintMenuBackground(QSize size);
    // The menus' units alone, the origin at the top left, with neither
    // blending nor depth.
    void setUpMenuUnits(QSize size);
    // The texture to lay a picture loaded by initialize() from over `size`
    // units, texel for pixel where it can be.
    GLuint pictureShownAt(GLuint texture, QSize size);
    // Draws a picture loaded by initialize() as it is over `target`, in the
    // units the menus set up.
    void paintPicture(GLuint texture, const QRect& target);
    void paintVuvuzela();
    // Draws `shape`, compiled from `draw` into a display list the first time.
    // The lists live in the window's context, so they last as long as the
    // window and are shared by every scene it shows.
    void paintCompiled(const QString& shape, const std::function<void()>& draw);
    void buildMesh();

    SceneBase* currentScene = nullptr;
    QList<VecNor> vertices;
    QList<QList<int>> faces;
    QList<QVector3D> faceNormals;
    GLuint menuBackgroundTexture = 0;
    GLuint logoTexture = 0;
    GLuint grassTexture = 0;
    GLuint shadowTexture = 0;
    QImage overlay;
    SDLAudioObject* noise = nullptr;
    // When each key went down or came up, learnt from every key the window
    // gets: the scenes that time keys read it.
    KeyClock keyClock;
    // The game controllers, read once followControllers() has started them.
    Controllers controllers;
    void followControllers();

protected slots:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

protected:
    void paintGL() override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool loadTexture(const QString& path, GLuint& texture);
    void setUpOverlayUnits();
    void fitPictureToWindow();
    void buildVertices();
    void buildFaces();
    void buildFaceNormals();
    void buildVertexNormals();
    void compileVuvuzela();
    QSize windowedSize() const;
    void takeKey(QKeyEvent* event);
    void deliverKey(QKeyEvent* event);

    WindowPicture picture;
    ScaledPictures scaledPictures;
    OverlayUpload overlayUpload;
    // How the texts laid last were painted; empty where that is unknown.
    QByteArray overlayLaid;
    TextSprites texts;
    // The instrument mesh as a display list of the window's context.
    GLuint vuvuzelaList = 0;
    QHash<QString, GLuint> compiledShapes;
    // Between the X server and the scenes: a held key stays held, and the
    // window takes the keys that switch fullscreen.
    KeyRepeatFilter keys;
    FullScreenKeys fullScreenKeys;
    bool keysShown = false;
    QString keysTitle;
    QStringList keysLines;
};

#endif
