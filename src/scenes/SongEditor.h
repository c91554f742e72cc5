#ifndef SONGEDITOR_H
#define SONGEDITOR_H

#include "BGSpinner.h"
#include "FieldScene.h"
#include "Vuvuzela.h"

#include <QString>
#include <QTimer>

class QPainter;

// Edits the notes of a library song beat by beat, plays them back on the
// vuvuzela at the song's tempo and saves the song to its file.
class SongEditor : public FieldScene
{
    Q_OBJECT
public:
    static const int MessageMs = 2000;

    SongEditor();
    ~SongEditor() override;

    void start() override;
    void stop() override;

    // Toggles `note` in the slot under the cursor.
    void noteSwitch(int note);

    QTimer timer;
    BGSpinner spinner;
    QString message;
    bool playing = false;
    double lastPosition = 0.0;
    Vuvuzela vuvuzela;

public slots:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void paint(QSize size) override;

protected slots:
    void timeout();
    void clearmsg();

private:
    int slotCount() const;
    qint64 currentSlot() const;
    void stepUp();
    void stepDown();
    void stepBack();
    void jumpToEnd();
    void insertRest();
    void deleteSlot();
    void save();
    void togglePlayBack();
    void stopPlayBack();
    void playBackTick();
    void enterSlot();
    void paintLabel(QPainter& painter, const QString& text, const QPointF& baseline, const QPointF& shadowOffset);
};

#endif
