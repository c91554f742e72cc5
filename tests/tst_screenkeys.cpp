// Every screen's keys come from one table, which F1 shows over the screen:
// each key the table names makes its screen do something, the keys it
// does not name do nothing there, and F1 shows that screen's lines until
// the next key, which does nothing else. In a song F1 pauses first; on the
// title it is no "any key".

#include "BGSpinner.h"
#include "CalibrationScreen.h"
#include "Game.h"
#include "LeftOutView.h"
#include "MainMenu.h"
#include "OptionsScreen.h"
#include "PracticeScreen.h"
#include "ResultsScreen.h"
#include "ScreenKeys.h"
#include "SongEditor.h"
#include "SongLibrary.h"
#include "SongSelect.h"
#include "TestSupport.h"
#include "TitleScreen.h"

#include <QtTest>
#include <functional>

namespace {

using Screen = ScreenKeys::Screen;

Song songNamed(const QString& name, int difficulty = 4)
{
    Song song = songOf({ 0, 0, 1, 2, 3, 4, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }, difficulty, 120);
    song.name = name;
    return song;
}

// Whether a line of the screen's keys names `key`.
bool names(const ScreenKeys::Keys& keys, int key)
{
    for (const ScreenKeys::Line& line : keys.lines) {
        for (const ScreenKeys::Binding& binding : line.bindings) {
            if (binding.key == key)
                return true;
        }
    }
    return false;
}

// What a player could see of a scene: which it is and the state its keys
// change.
QString stateOf(Honkarama* window)
{
    SceneBase* scene = window->currentScene;
    QString state = QString::fromLatin1(scene->metaObject()->className());
    if (auto* menu = qobject_cast<MainMenu*>(scene))
        state += QString(" %1").arg(menu->selected);
    if (auto* list = qobject_cast<SongSelect*>(scene)) {
        state += QString(" %1 '%2' %3").arg(list->selected).arg(list->search).arg(int(list->order()));
        if (list->leftOutView())
            state += QString(" left out from %1").arg(list->leftOutView()->first());
    }
    if (auto* game = qobject_cast<Game*>(scene))
        state += QString(" %1 %2 %3 %4 %5 %6")
                     .arg(game->paused)
                     .arg(int(game->pauseChoice()))
                     .arg(game->resumeCount())
                     .arg(game->position)
                     .arg(game->judge().combo)
                     .arg(game->judge().tally.hits());
    if (auto* editor = qobject_cast<SongEditor*>(scene)) {
        QStringList notes;
        for (int note : editor->song->notes)
            notes << QString::number(note);
        state += QString(" %1 [%2] %3 %4 %5 '%6'")
                     .arg(editor->position)
                     .arg(notes.join(' '))
                     .arg(editor->playing)
                     .arg(editor->prompt)
                     .arg(editor->editing->hasMark() ? editor->editing->markedLast() : -1)
                     .arg(editor->message);
        if (editor->form)
            state += QString(" form %1 '%2' %3 %4").arg(editor->form->line).arg(editor->form->name).arg(editor->form->bpm)
                         .arg(editor->form->difficulty);
    }
    if (auto* options = qobject_cast<OptionsScreen*>(scene))
        state += QString(" %1 %2 %3 %4").arg(options->page).arg(options->selected).arg(options->waitingForLane)
                     .arg(options->valueOf(options->selectedRow()) + Settings::ofThisRun().valueText("key1"));
    if (auto* practice = qobject_cast<PracticeScreen*>(scene))
        state += QString(" %1 %2 %3 %4 %5").arg(practice->selected).arg(practice->setup.speedPercent)
                     .arg(practice->setup.startBar).arg(practice->setup.loops).arg(practice->setup.loopLastBar);
    if (auto* calibration = qobject_cast<CalibrationScreen*>(scene))
        state += QString(" %1 %2 %3").arg(calibration->calibration.presses()).arg(bool(calibration->outcome))
                     .arg(calibration->selected);
    return state;
}

} // namespace

class TestScreenKeys : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void everyKeyNamedDoesSomething_data();
    void everyKeyNamedDoesSomething();
    void keysNotNamedDoNothing_data();
    void keysNotNamedDoNothing();
    void f1ShowsTheScreensKeys_data();
    void f1ShowsTheScreensKeys();
    void f1InASongPausesFirst();
    void editorKeysComeBeforePlayKeys();

private:
    // Shows `screen` in the window, in a state where each of its keys has
    // something to do.
    void show(Screen screen);
    void press(int key, Qt::KeyboardModifiers modifiers, const QString& text = QString());

    Honkarama* window = nullptr;
    qint64 now = 100000;
    Song editedSong;
    Song playedSong;
};

void TestScreenKeys::initTestCase()
{
    window = openGameWindow();
    QVERIFY(window);
    QList<Song> songs{ songNamed("Ode to Joy"), songNamed("Greensleeves"), songNamed("Frere Jacques") };
    // Files left out, more than one view of them shows, so that it scrolls.
    for (int left = 0; left < 40; ++left) {
        Song tooFast = songNamed(QString("Too fast %1").arg(left));
        tooFast.bpm = Song::FastestBpm + 1;
        tooFast.fileName = QString("songs/too-fast-%1.song").arg(left);
        songs << tooFast;
    }
    SongLibrary::ofThisRun().setSongs(songs);
}

void TestScreenKeys::cleanupTestCase()
{
    window->setScene(new MainMenu(new BGSpinner));
    delete window;
}

void TestScreenKeys::press(int key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
    QMetaObject::invokeMethod(window, "keyPressEvent", Q_ARG(QKeyEvent*, &event));
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QMetaObject::invokeMethod(window, "keyReleaseEvent", Q_ARG(QKeyEvent*, &release));
}

void TestScreenKeys::show(Screen screen)
{
    Settings::setForThisRun(Settings());
    const auto clocked = [this](FieldScene* scene) {
        scene->setClock(std::unique_ptr<Stopwatch>(new ManualClock(&now)));
    };
    switch (screen) {
    case ScreenKeys::TitleScreen:
        window->setScene(new TitleScreen(new BGSpinner));
        break;
    case ScreenKeys::MainMenu:
        window->setScene(new MainMenu(new BGSpinner));
        break;
    case ScreenKeys::SongList: {
        auto* list = new SongSelect(new Game, new BGSpinner);
        window->setScene(list);
        press(Qt::Key_E, Qt::NoModifier, "e");
        break;
    }
    case ScreenKeys::SongListLeftOut: {
        window->setScene(new SongSelect(new Game, new BGSpinner));
        press(Qt::Key_F3, Qt::NoModifier);
        // Off the top, so that it scrolls both ways.
        press(Qt::Key_Down, Qt::NoModifier);
        break;
    }
    case ScreenKeys::Game:
    case ScreenKeys::PauseMenu: {
        playedSong = songNamed("Played");
        auto* game = new Game;
        game->setSong(&playedSong);
        clocked(game);
        game->setStartKey(double(now));
        window->setScene(game);
        game->timer.stop();
        // On the first note's beat.
        now += 12 * 500;
        QMetaObject::invokeMethod(game, "timeout");
        if (screen == ScreenKeys::PauseMenu)
            press(Qt::Key_Escape, Qt::NoModifier);
        break;
    }
    case ScreenKeys::Results: {
        ResultsScreen::Play play;
        play.song = &SongLibrary::ofThisRun().at(0);
        play.tally = PlayTally(SongLibrary::ofThisRun().at(0));
        window->setScene(new ResultsScreen(play, new BGSpinner));
        break;
    }
    case ScreenKeys::Editor:
    case ScreenKeys::EditorDetails:
    case ScreenKeys::EditorSavePrompt: {
        editedSong = songNamed("Edited");
        auto* editor = new SongEditor;
        editor->setSong(&editedSong);
        clocked(editor);
        window->setScene(editor);
        editor->timer.stop();
        editor->position = 4;
        if (screen == ScreenKeys::EditorDetails)
            press(Qt::Key_E, Qt::ControlModifier);
        if (screen == ScreenKeys::EditorSavePrompt) {
            press(Qt::Key_Insert, Qt::NoModifier);
            press(Qt::Key_Escape, Qt::NoModifier);
        }
        break;
    }
    case ScreenKeys::Options:
    case ScreenKeys::OptionsNewKey: {
        // On the input offset: every key changes something there.
        auto* options = new OptionsScreen(new BGSpinner, OptionsScreen::TimingPage);
        window->setScene(options);
        options->selected = options->rows().indexOf(OptionsScreen::InputOffset);
        if (screen == ScreenKeys::OptionsNewKey) {
            options->page = OptionsScreen::KeysPage;
            options->selected = 1;
            press(Qt::Key_Return, Qt::NoModifier);
        }
        break;
    }
    case ScreenKeys::OptionsNewButton: {
        // Waiting for a controller's button for lane 1.
        auto* options = new OptionsScreen(new BGSpinner, OptionsScreen::ControllerPage);
        window->setScene(options);
        options->selected = options->rows().indexOf(OptionsScreen::PadLane1);
        options->waitingForButtonLane = 1;
        break;
    }
    case ScreenKeys::Calibration:
    case ScreenKeys::CalibrationOutcome: {
        auto* calibration = new CalibrationScreen;
        clocked(calibration);
        calibration->setStartKey(double(now));
        window->setScene(calibration);
        calibration->timer.stop();
        now += Calibration::LeadInBeats * 600;
        if (screen == ScreenKeys::CalibrationOutcome) {
            for (int beat = 0; beat < Calibration::PressesNeeded; ++beat) {
                press(Qt::Key_1, Qt::NoModifier);
                now += 600;
            }
        }
        break;
    }
    case ScreenKeys::Practice: {
        // On the speed, with room to go both ways.
        playedSong = songNamed("Practised");
        PracticeSetup setup;
        setup.speedPercent = 75;
        window->setScene(new PracticeScreen(&playedSong, new BGSpinner, setup));
        break;
    }
    case ScreenKeys::ScreenCount:
        break;
    }
    QVERIFY(window->currentScene->keysScreen() == screen);
}

// Each key of the screen's table, in turn, from the same state: every one
// changes what the screen shows, or opens another screen.
void TestScreenKeys::everyKeyNamedDoesSomething_data()
{
    QTest::addColumn<int>("screen");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");
    const Settings settings;
    for (int screen = 0; screen < ScreenKeys::ScreenCount; ++screen) {
        const ScreenKeys::Keys& keys = ScreenKeys::of(Screen(screen));
        for (const ScreenKeys::Line& line : keys.lines) {
            const QString keysText = ScreenKeys::keysText(Screen(screen), line, settings);
            for (const ScreenKeys::Binding& binding : line.bindings)
                QTest::addRow("%s: %s", qPrintable(keys.name),
                              qPrintable(QKeySequence(binding.key | int(binding.modifiers)).toString()))
                    << screen << binding.key << int(binding.modifiers) << QString();
            switch (line.kind) {
            case ScreenKeys::PlayKeys:
                QTest::addRow("%s: %s", qPrintable(keys.name), qPrintable(keysText)) << screen << int(Qt::Key_1) << 0
                                                                                      << "1";
                break;
            case ScreenKeys::Typing:
                QTest::addRow("%s: typing", qPrintable(keys.name)) << screen << int(Qt::Key_Q) << 0 << "q";
                break;
            case ScreenKeys::AnyOtherKey:
                QTest::addRow("%s: any other key", qPrintable(keys.name)) << screen << int(Qt::Key_D) << 0 << "d";
                break;
            case ScreenKeys::NamedKeys:
                break;
            }
        }
    }
}

void TestScreenKeys::everyKeyNamedDoesSomething()
{
    QFETCH(int, screen);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    show(Screen(screen));
    // The form changes the tempo on its tempo line, and Return switches a
    // setting of two values on the options screen.
    const QList<int> changers{ Qt::Key_Left, Qt::Key_Right, Qt::Key_PageUp, Qt::Key_PageDown };
    if (screen == ScreenKeys::EditorDetails && changers.contains(key))
        press(Qt::Key_Down, Qt::NoModifier);
    if (screen == ScreenKeys::Options && key == Qt::Key_Return) {
        auto* options = qobject_cast<OptionsScreen*>(window->currentScene);
        options->selected = options->rows().indexOf(OptionsScreen::HitErrorMeter);
    }
    const QString before = stateOf(window);
    SceneBase* const scene = window->currentScene;
    press(key, Qt::KeyboardModifiers(modifiers), text);
    QVERIFY2(window->currentScene != scene || stateOf(window) != before, qPrintable(before));
}

// Keys no screen names but as a play key or typing: they leave every
// screen without an "any key" line as it was.
void TestScreenKeys::keysNotNamedDoNothing_data()
{
    QTest::addColumn<int>("screen");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    for (int screen = 0; screen < ScreenKeys::ScreenCount; ++screen) {
        const ScreenKeys::Keys& keys = ScreenKeys::of(Screen(screen));
        bool anyKey = false;
        bool typing = false;
        for (const ScreenKeys::Line& line : keys.lines) {
            anyKey = anyKey || line.kind == ScreenKeys::AnyOtherKey;
            typing = typing || line.kind == ScreenKeys::Typing;
        }
        if (anyKey)
            continue;
        for (int key : { int(Qt::Key_F5), int(Qt::Key_Tab), int(Qt::Key_Enter), int(Qt::Key_Q) }) {
            // Q types where the screen takes typing.
            if (typing && key == Qt::Key_Q)
                continue;
            if (names(keys, key))
                continue;
            QTest::addRow("%s: %s", qPrintable(keys.name), qPrintable(QKeySequence(key).toString()))
                << screen << key << (key == Qt::Key_Q ? QString("q") : QString());
        }
    }
}

void TestScreenKeys::keysNotNamedDoNothing()
{
    QFETCH(int, screen);
    QFETCH(int, key);
    QFETCH(QString, text);
    show(Screen(screen));
    // Keypad Enter applies the editor's form.
    if (screen == ScreenKeys::EditorDetails && key == Qt::Key_Enter)
        return;
    const QString before = stateOf(window);
    SceneBase* const scene = window->currentScene;
    press(key, Qt::NoModifier, text);
    QCOMPARE(window->currentScene, scene);
    QCOMPARE(stateOf(window), before);
}

void TestScreenKeys::f1ShowsTheScreensKeys_data()
{
    QTest::addColumn<int>("screen");
    for (int screen = 0; screen < ScreenKeys::ScreenCount; ++screen) {
        if (screen != ScreenKeys::Game)
            QTest::addRow("%s", qPrintable(ScreenKeys::of(Screen(screen)).name)) << screen;
    }
}

// The lines F1 shows are the screen's table, the window's own keys after
// them; the key that takes them away does nothing else, not even on the
// title.
void TestScreenKeys::f1ShowsTheScreensKeys()
{
    QFETCH(int, screen);
    show(Screen(screen));
    const QString before = stateOf(window);
    SceneBase* const scene = window->currentScene;
    press(Qt::Key_F1, Qt::NoModifier);
    QVERIFY(window->showsKeys());
    QCOMPARE(window->keysLinesShown(), ScreenKeys::helpLines(Screen(screen), scene->keySettings()));
    QVERIFY(window->keysLinesShown().contains("F1: the keys of the screen"));
    QVERIFY(window->keysLinesShown().contains("F11 or Alt+Enter: fullscreen on or off"));
    QCOMPARE(stateOf(window), before);
    press(Qt::Key_Escape, Qt::NoModifier);
    QVERIFY(!window->showsKeys());
    QCOMPARE(window->currentScene, scene);
    QCOMPARE(stateOf(window), before);
}

// F1 in a song stands the song still as Escape does: the keys shown are
// the pause menu's, and after them the menu waits.
void TestScreenKeys::f1InASongPausesFirst()
{
    show(ScreenKeys::Game);
    Game* game = qobject_cast<Game*>(window->currentScene);
    press(Qt::Key_F1, Qt::NoModifier);
    QVERIFY(game->paused);
    QCOMPARE(window->keysLinesShown(), ScreenKeys::helpLines(ScreenKeys::PauseMenu, game->settings));
    const double paused = game->position;
    now += 2000;
    QMetaObject::invokeMethod(game, "timeout");
    QCOMPARE(game->position, paused);
    press(Qt::Key_D, Qt::NoModifier);
    QVERIFY(!window->showsKeys());
    QVERIFY(game->paused);
    press(Qt::Key_Escape, Qt::NoModifier);
    QVERIFY(!game->paused);
    QCOMPARE(game->resumeCount(), 3);
}

// In the editor a play key that is one of the editor's own keys does what
// the editor does with it, and its note goes to its digit: the help names
// the keys that set the notes there.
void TestScreenKeys::editorKeysComeBeforePlayKeys()
{
    Settings arrows = Settings::fromValues({ { "key1", "Up" }, { "key2", "P" }, { "key3", "J" }, { "key4", "3" } });
    QCOMPARE(ScreenKeys::noteKey(ScreenKeys::Editor, 1, arrows), int(Qt::Key_1));
    QCOMPARE(ScreenKeys::noteKey(ScreenKeys::Editor, 2, arrows), int(Qt::Key_2));
    QCOMPARE(ScreenKeys::noteKey(ScreenKeys::Editor, 3, arrows), int(Qt::Key_J));
    QCOMPARE(ScreenKeys::noteKey(ScreenKeys::Game, 1, arrows), int(Qt::Key_Up));
    // Note 4's digit is note 4's own play key anyway.
    QCOMPARE(ScreenKeys::noteKey(ScreenKeys::Editor, 4, arrows), int(Qt::Key_3));
    Settings taken = Settings::fromValues({ { "key1", "P" }, { "key2", "1" } });
    QCOMPARE(ScreenKeys::noteKey(ScreenKeys::Editor, 1, taken), 0);
    QVERIFY(ScreenKeys::helpLines(ScreenKeys::Editor, arrows).contains("1 2 J 3: set or clear that note on the beat"));

    editedSong = songNamed("Edited");
    editedSong.notes = { 0, 0, 0 };
    auto* editor = new SongEditor;
    editor->settings = arrows;
    editor->setSong(&editedSong);
    window->setScene(editor);
    editor->timer.stop();
    press(Qt::Key_Up, Qt::NoModifier);
    press(Qt::Key_1, Qt::NoModifier);
    press(Qt::Key_P, Qt::NoModifier);
    QVERIFY(editor->playing);
    press(Qt::Key_P, Qt::NoModifier);
    press(Qt::Key_Down, Qt::NoModifier);
    press(Qt::Key_J, Qt::NoModifier);
    QCOMPARE(editedSong.notes, (QVector<int>{ 3, 1, 0 }));
}

QTEST_MAIN(TestScreenKeys)
#include "tst_screenkeys.moc"
