#ifndef FIELDSCENE_H
#define FIELDSCENE_H

#include "SceneBase.h"
#include "Settings.h"
#include "Stopwatch.h"

#include <QFont>
#include <QRect>
#include <QVector>
#include <GL/gl.h>
#include <QtGlobal>
#include <memory>
#include <optional>

class BGSpinner;
class Song;

// The note field: a striped grass floor running away from the player, the
// strike line, the song's notes coming towards it in one lane per note, and
// one vuvuzela per lane at the line. The base of the game and the editor,
// which move `position` and choose `activeNote`, and the home of what the
// two share: their tick, their fade, their font, their clock and their way
// back to the menu.
class FieldScene : public SceneBase
{
    Q_OBJECT
public:
    static constexpr int VisibleSlots = 11;
    // Both play scenes tick, and repaint, every 20 ms.
    static constexpr int TickIntervalMs = 20;
    // A note that ends fades out over 50 ms.
    static constexpr int FadeMs = 50;

    FieldScene();
    ~FieldScene() override;

    void start() override;
    void stop() override;
    // The player's play keys are those of the scene's settings.
    const Settings& keySettings() const override { return settings; }

    // The note in `slot`, or a rest for any slot outside the song.
    int noteAt(qint64 slot) const;
    // Lane k's centre across the floor, for a song of `laneCount` lanes.
    static float laneCentre(int lane, int laneCount);
    // How far apart the field's slots stand, in the floor's units (the
    // width of a lane): 1 as it always was, the player's scroll speed
    // times that, or at a constant speed the spacing that makes a note of
    // a song at `bpm` take the player's time from the far edge of the
    // picture to the strike line.
    static double slotSpacing(const Settings& settings, int bpm);
    double slotSpacing() const;
    // How far from the strike line the floor meets the top of the picture:
    // where a note comes into view.
    static double depthInView();
    // The slots drawn from the current one on, at the spacing: as many as
    // lie within VisibleSlots - 1 units of the line, the depth at which
    // the notes have always come in.
    static int slotsDrawn(double spacing);
    // The background as `spinner.paint(size)` draws it over the window as
    // the last clear left it, for a frame whose field follows at once: the
    // part the floor covers is left out.
    void paintSpinnerBesideFloor(BGSpinner& spinner, QSize size);
    // The parts of the picture of `size`, counted from its bottom left
    // corner as OpenGL counts a window's pixels, that the floor never
    // covers, whatever the song position.
    static QVector<QRect> areasBesideFloor(QSize size);
    // The play scenes' texts: "Sans", bold, at the given size in points.
    static QFont textFont(int pointSize);
    // Tests drive a scene with a clock of their own; it keeps the wall
    // clock otherwise.
    void setClock(std::unique_ptr<Stopwatch> clock);
    // The key that chose the song, on the key clock: a game's lead-in
    // starts the moment it went down. The editor needs none.
    void setStartKey(double at) { startKeyAt = at; }

    // The time between two ticks, and the timer of flashes and messages.
    std::unique_ptr<Stopwatch> playTime;
    // The player's keys and input offset, those of the run by default.
    Settings settings = Settings::ofThisRun();
    double position = 0.0;
    Song* song = nullptr;
    int activeNote = 0;
    // The beats the floor shows marked, from the first to the last; none
    // while the last comes before the first.
    int markedFirst = 0;
    int markedLast = -1;
    std::optional<double> startKeyAt;

public slots:
    virtual void setSong(Song* song);
    void paintField(QSize size);
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void paint(QSize size) override;

protected:
    // The note a play key blows where the song has that note's lane (note
    // 1 always), 0 for any other key.
    int playKeyNote(int key) const;
    // Calls the slot `member` of this scene once, `ms` milliseconds of the
    // scene's clock from now.
    void singleShot(int ms, const char* member);
    // Hands the window to a new main menu. The scene is deleted inside, so
    // the caller returns at once and touches nothing of it.
    void leaveToMenu();

private:
    // The floor's tiles, one a slot, from the first to the last as counted
    // from the current slot: they cover at least the part of the floor that
    // areasBesideFloor leaves the background out of, wherever the song is.
    struct TileRange
    {
        int first;
        int last;
    };
    static TileRange floorTilesAt(double spacing);
    void setUpCamera(QSize size);
    void paintFloor(double firstSlot, double slotFraction, double spacing);
    void paintStrikeLine();
    void paintMarkedSlots(double slotFraction, double spacing);
    void paintMarkEdge(float z, float nearestZ, float farthestZ);
    void paintNotes(double firstSlot, double slotFraction, double spacing);
    void paintNoteShape(int note, bool isCurrentSlot, bool beginsOrEnds, bool held, double slotFraction,
                        double spacing);
    void paintNoteShadow(int note, int before, int after, double spacing);
    const GLfloat* noteColour(int note) const;
    const GLfloat* instrumentColour(int lane) const;
    void paintInstruments();
    void paintInstrumentShadow(float laneX);
    float jitterScale();

    quint32 jitterState = 1;
};

#endif
