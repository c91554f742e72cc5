#ifndef SONGEDITOR_H
#define SONGEDITOR_H

#include "BGSpinner.h"
#include "Backing.h"
#include "FieldScene.h"
#include "SongDetailsForm.h"
#include "SongClock.h"
#include "SongEditing.h"
#include "Vuvuzela.h"

#include <QString>
#include <QStringList>
#include <QTimer>
#include <memory>

class QPainter;

// Edits a library song beat by beat, or a new one: its notes, its name,
// tempo and difficulty, with undo and redo, marking, copying and pasting.
// Plays it back on the vuvuzela at the song's tempo and saves it to its
// file; leaving, or closing the window, with changes not saved asks first.
class SongEditor : public FieldScene
{
    Q_OBJECT
public:
    static constexpr int MessageMs = 2000;

    // What the editor is asking before it lets the player go.
    enum Prompt { NoPrompt, LeavePrompt, ClosePrompt };

    SongEditor();
    ~SongEditor() override;

    void start() override;
    void stop() override;
    bool agreesToClose() override;
    ScreenKeys::Screen keysScreen() const override;
    // A controller's lanes set notes as the lanes' keys do; its d-pad and
    // stick move as the arrows, Start and Back are Escape.
    int keyOfControl(const ControlChange& change) const override;

    // Toggles `note` in the slot under the cursor.
    void noteSwitch(int note);
    // The lines along the bottom that name the keys working now; none
    // while the editor asks.
    QStringList helpLines() const;
    // Paints such lines in their bar along the bottom of a frame.
    static void paintHelp(QPainter& painter, QSize size, const QStringList& lines);

    QTimer timer;
    BGSpinner spinner;
    QString message;
    bool playing = false;
    double lastPosition = 0.0;
    Vuvuzela vuvuzela;
    // The play-back's clock, from the beat it started on, and the band that
    // follows it from there.
    SongClock playBackClock;
    std::unique_ptr<Backing> backing;
    std::unique_ptr<SongEditing> editing;
    // The name, tempo and difficulty, while their form is open.
    std::unique_ptr<SongDetailsForm> form;
    Prompt prompt = NoPrompt;

public slots:
    void setSong(Song* song) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void paint(QSize size) override;

protected slots:
    void timeout();
    void clearmsg();

private:
    void editingKey(QKeyEvent* event);
    void formKey(QKeyEvent* event);
    void answerPrompt(QKeyEvent* event);
    void say(const QString& text);
    bool save();
    void undo();
    void redo();
    void copy();
    void cut();
    void paste();
    void askOrLeave();
    void leave();
    void togglePlayBack();
    void stopPlayBack();
    void playBackTick();
    void enterSlot();
    void paintLabels(QPainter& painter, QSize size);
    void paintPrompt(QPainter& painter, QSize size);
    void paintLabel(QPainter& painter, const QString& text, const QPointF& baseline, const QPointF& shadowOffset);
};

#endif
