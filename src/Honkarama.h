#ifndef HONKARAMA_H
#define HONKARAMA_H

#include <QGLWidget>
#include <QImage>
#include <QList>
#include <QVector3D>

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
    void paintVuvuzela();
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

private:
    bool loadTexture(const char* path, GLuint& texture);
    void buildVertices();
    void buildFaces();
    void buildFaceNormals();
    void buildVertexNormals();
};

#endif
