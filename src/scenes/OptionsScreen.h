#ifndef OPTIONSSCREEN_H
#define OPTIONSSCREEN_H

#include "SceneBase.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTimer>

class BGSpinner;
class ControllerMappings;
class QPainter;
class Settings;

// The player's settings, changed in the game: the lanes' keys, the timing
// and its calibration, the sound, the display, and how to play. Every
// change applies at once and is written into the settings file, which
// keeps every other line as the player wrote it (SettingsFile); a change
// that cannot be written holds until the game ends, and the screen says
// so. A setting the file gave a bad value for is marked, with the
// console's line about it.
//
// Left and Right turn the pages on the top line and change the setting on
// any other; Return chooses a lane's new key, calibrates, or switches a
// setting on and off; Escape goes back to the menu.
class OptionsScreen : public SceneBase
{
    Q_OBJECT
public:
    enum Page { KeysPage, TimingPage, SoundPage, DisplayPage, ControllerPage, HowToPlayPage, PageCount };
    enum Row {
        PageRow,
        LaneKey1,
        LaneKey2,
        LaneKey3,
        LaneKey4,
        RestoreKeys,
        InputOffset,
        Calibrate,
        HitErrorMeter,
        HornVolume,
        MenuVolume,
        BackingVolume,
        CountIn,
        AudioBuffer,
        FullScreen,
        ScrollMode,
        ScrollSpeed,
        NoteTravel,
        Palette,
        FewerFlashes,
        ControllerInUse,
        PadLane1,
        PadLane2,
        PadLane3,
        PadLane4,
        RestorePad
    };

    explicit OptionsScreen(BGSpinner* spinner, Page page = KeysPage);
    ~OptionsScreen() override;

    void start() override;
    void stop() override;
    ScreenKeys::Screen keysScreen() const override;
    // Waiting for a lane's new button, the button pressed takes the lane.
    bool takesControl(const ControlChange& change) override;

    static QString pageName(Page page);
    // The rows of the page shown, the page line first.
    QList<Row> rows() const;
    static QList<Row> rowsOf(Page shown);
    Row selectedRow() const { return rows().value(selected, PageRow); }
    QString labelOf(Row row) const;
    QString valueOf(Row row) const;
    // The name of the setting a row changes; empty for a row of none.
    static QString settingOf(Row row);
    // What the line along the bottom says about the chosen row: what the
    // last change came to, or why the settings file's value was refused,
    // or what the row is for.
    QString noteText() const;
    // Calibration found `ms`: the input offset takes it.
    void useCalibratedOffset(int ms);
    // How to play: what scores, and every screen's keys.
    QStringList howToPlayLines() const;

    // Where the rows stand in the picture: the page names on the top line,
    // each setting's label ending at labelRight and its value beginning at
    // valueLeft, the mark of a refused setting at markLeft.
    static int rowBaseline(int index);
    static int labelRight(QSize size);
    static int valueLeft(QSize size);
    static int markLeft();
    static constexpr int RowPointSize = 30;
    static constexpr int PagePointSize = 22;
    static constexpr int NotePointSize = 16;
    static constexpr int HowToPlayPointSize = 15;
    static constexpr const char* RefusedMark = "!";

    QTimer timer;
    BGSpinner* spinner;
    Page page;
    int selected = 0;
    // The lane whose new key the screen waits for; 0 for none.
    int waitingForLane = 0;
    // The lane whose new button on the controller in use it waits for.
    int waitingForButtonLane = 0;
    // What the last change came to, until another row is chosen.
    QString message;
    // The first line of How to play shown.
    int scroll = 0;

public slots:
    void keyPressEvent(QKeyEvent* event) override;
    void paint(QSize size) override;

protected slots:
    void timeout();

private:
    void moveSelection(int step);
    void turnPage(int step);
    void scrollBy(int lines);
    // Left and Right change the chosen setting by a step, Page Up and
    // Page Down by ten.
    void change(int steps);
    void choose();
    void takeNewKey(const QKeyEvent* event);
    void takeNewButton(const ControlChange& change);
    void restoreButtons();
    void writeControllers(const ControllerMappings& changed);
    // The run's settings become `changed`, and the settings named are
    // written into the file.
    void apply(const Settings& changed, const QStringList& names);
    void applySound(const Settings& changed);
    void reopenSound(int frames, int previousFrames);
    void calibrate(const QKeyEvent* event);
    void backToMenu();
    bool isRefused(Row row) const;
    bool pageHasRefusal(Page shown) const;
    void paintPages(QPainter& painter, QSize size);
    void paintRows(QPainter& painter, QSize size);
    void paintHowToPlay(QPainter& painter, QSize size);
    void paintNote(QPainter& painter, QSize size);
};

#endif
