#ifndef HONKARAMA_H
#define HONKARAMA_H

#include "KeyRepeatFilter.h"
#include "OverlayUpload.h"

#include <QGLWidget>
#include <QHash>
#include <QImage>
#include <QList>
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
    void drawText(QPainter& painter, const QPoint& pos, const QString& text);
    void paintOverlay();
    // Clears the colour and the depth of the whole window to start a frame.
    static void clearWindow();
    // The menus' first layer: pixel coordinates with the origin at the top
    // left, and the background picture over the whole window.
    void paintMenuBackground(QSize size);
    // Draws a picture loaded by initialize() as it is over `target`, in the
    // pixel coordinates the menus set up.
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

protected slots:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

protected:
    void paintGL() override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool loadTexture(const QString& path, GLuint& texture);
    void buildVertices();
    void buildFaces();
    void buildFaceNormals();
    void buildVertexNormals();
    void compileVuvuzela();
    void deliverKey(QKeyEvent* event);

    OverlayUpload overlayUpload;
    // The instrument mesh as a display list of the window's context.
    GLuint vuvuzelaList = 0;
    QHash<QString, GLuint> compiledShapes;
    // Between the X server and the scenes: a held key stays held.
    KeyRepeatFilter keys;
};

#endif
