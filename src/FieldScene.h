#ifndef FIELDSCENE_H
#define FIELDSCENE_H

#include "SceneBase.h"

#include <QRect>
#include <QVector>
#include <QtGlobal>

class BGSpinner;
class Song;

// The note field: a striped grass floor running away from the player, the
// strike line, the song's notes coming towards it in one lane per note, and
// one vuvuzela per lane at the line. The base of the game and the editor,
// which move `position` and choose `activeNote`.
class FieldScene : public SceneBase
{
    Q_OBJECT
public:
    static const int VisibleSlots = 11;

    FieldScene();

    void start() override;
    void stop() override;

    // The note in `slot`, or a rest for any slot outside the song.
    int noteAt(qint64 slot) const;
    // Lane k's centre across the floor, for a song of `laneCount` lanes.
    static float laneCentre(int lane, int laneCount);
    // The background as `spinner.paint(size)` draws it, for a frame whose
    // field follows at once: the part the floor covers is left out.
    void paintSpinnerBesideFloor(BGSpinner& spinner, QSize size);
    // The parts of the window, in OpenGL's window coordinates, that the
    // floor never covers, whatever the song position.
    static QVector<QRect> areasBesideFloor(QSize size);

    double position = 0.0;
    Song* song = nullptr;
    int activeNote = 0;

public slots:
    void setSong(Song* song);
    void paintField(QSize size);
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void paint(QSize size) override;

private:
    void setUpCamera(QSize size);
    void paintFloor(double slotFraction, bool firstTileWhite);
    void paintStrikeLine();
    void paintNotes(double firstSlot, double slotFraction);
    void paintNoteShape(int note, bool isCurrentSlot, bool beginsOrEnds, bool held, double slotFraction);
    void paintNoteShadow(int note, int before, int after);
    void paintInstruments();
    float jitterScale();

    quint32 jitterState = 1;
};

#endif
