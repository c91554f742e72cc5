#ifndef CALIBRATIONSCREEN_H
#define CALIBRATIONSCREEN_H

#include "BGSpinner.h"
#include "Calibration.h"
#include "ClickTrack.h"
#include "FieldScene.h"
#include "Song.h"

#include <QList>
#include <QString>
#include <QTimer>
#include <memory>
#include <optional>

class QPainter;
class SDLAudioObject;

// Sets the input offset from the player's own presses: a steady beat of
// 100 BPM on the note field, a separate note on every beat and a click
// with it, and the player presses a play key on each. After sixteen
// presses it shows what they came to (Calibration), and offers "Use this
// offset" and "Try again", or "Try again" alone where they spread too
// widely to trust. Escape goes back to the options, the offset as it was.
class CalibrationScreen : public FieldScene
{
    Q_OBJECT
public:
    enum Choice { UseThisOffset, TryAgain };

    CalibrationScreen();
    ~CalibrationScreen() override;

    void start() override;
    void stop() override;
    ScreenKeys::Screen keysScreen() const override;

    static QString choiceText(Choice choice);
    // Where the outcome's lines stand: the labels end at labelRight, the
    // values begin at valueLeft, line `index` on its base line.
    static int labelRight(QSize size);
    static int valueLeft(QSize size);
    static int baseline(int index, QSize size);

    QTimer timer;
    BGSpinner spinner;
    Calibration calibration;
    // Once the presses are in.
    std::optional<Calibration::Outcome> outcome;
    QList<Choice> choices;
    int selected = 0;

public slots:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void paint(QSize size) override;

protected slots:
    void timeout();

private:
    // The beat starts again from its lead-in at `at` of the key clock.
    void begin(double at);
    void finish();
    void choose(Choice choice, const QKeyEvent* event);
    void backToOptions(std::optional<int> newOffsetMs = std::nullopt);
    // The clicks of the beats that come before the tick after next.
    void handOverClicks(double now);
    double keyClockNow() const;
    void paintPresses(QPainter& painter, QSize size);
    // The chosen line stands `sway` units right of the middle.
    void paintOutcome(QPainter& painter, QSize size, double sway);

    // One slot every half beat, a note in every other: separate notes, one
    // on each beat.
    Song beat;
    std::unique_ptr<SDLAudioObject> clickSample;
    std::unique_ptr<ClickTrack> clicks;
    // The next beat whose click is still to be handed over.
    int nextClick = 0;
};

#endif
