// Between the X server and the scenes: a key the player holds stays held,
// whether the server repeats it with presses alone or with a release and a
// press carrying the same timestamp, however late the press comes; a key
// really let go comes up, held back by at most one tick. And the keys that
// switch fullscreen, F11 and Alt+Enter, are the window's: no scene sees
// them, not even the Alt that comes down first.

#include "FullScreenKeys.h"
#include "KeyRepeatFilter.h"

#include <QKeyEvent>
#include <QtTest>

namespace {

// What reached the scenes: "+1" a press of key 1, "-1" its release, with an
// "r" after each event flagged as an auto-repeat.
QString describe(const QKeyEvent* event)
{
    return QString(event->type() == QEvent::KeyPress ? "+" : "-") + QChar(event->key())
        + (event->isAutoRepeat() ? "r" : "");
}

// Key names of the fullscreen tests: "F11", "Alt", "Return", "Enter" (on
// the keypad), "Escape", and digits.
int keyNamed(const QString& name)
{
    static const QMap<QString, int> keys{ { "F11", Qt::Key_F11 },       { "Alt", Qt::Key_Alt },
                                          { "Return", Qt::Key_Return }, { "Enter", Qt::Key_Enter },
                                          { "Escape", Qt::Key_Escape } };
    return keys.value(name, name.at(0).unicode());
}

QString nameOf(int key)
{
    for (const char* name : { "F11", "Alt", "Return", "Enter", "Escape" }) {
        if (keyNamed(name) == key)
            return name;
    }
    return QString(QChar(key));
}

} // namespace

class TestKeyRepeat : public QObject
{
    Q_OBJECT
private slots:
    void heldKeysStayHeld_data();
    void heldKeysStayHeld();
    void fullScreenKeysReachNoScene_data();
    void fullScreenKeysReachNoScene();
};

void TestKeyRepeat::heldKeysStayHeld_data()
{
    QTest::addColumn<bool>("releasesAreReal");
    // "+1@700" presses key 1 with the server's timestamp 700, "-1@700"
    // releases it, "r+1@700" is a press that Qt flagged as an auto-repeat;
    // "wait" waits until a held-back release has gone, "forget" is the
    // window losing the keyboard.
    QTest::addColumn<QString>("events");
    QTest::addColumn<QStringList>("delivered");

    QTest::newRow("server repeats with presses: a held key's presses are repeats")
        << true << "+1@0 +1@660 +1@700 -1@900" << QStringList{ "+1", "+1r", "+1r", "-1" };
    QTest::newRow("server repeats with presses: a release comes through at once")
        << true << "+1@0 -1@100" << QStringList{ "+1", "-1" };
    QTest::newRow("server repeats with presses: the next press after a release is new")
        << true << "+1@0 -1@100 +1@200" << QStringList{ "+1", "-1", "+1" };
    QTest::newRow("a key down when the window lost the keyboard is new when pressed again")
        << true << "+1@0 forget +1@900" << QStringList{ "+1", "+1" };

    QTest::newRow("repeats as pairs: a pair Qt flagged passes as it came")
        << false << "+1@0 r-1@660 r+1@660" << QStringList{ "+1", "-1r", "+1r" };
    QTest::newRow("repeats as pairs: a release and a press with the same timestamp are a repeat")
        << false << "+1@0 -1@660 +1@660 -1@700 +1@700" << QStringList{ "+1", "-1r", "+1r", "-1r", "+1r" };
    QTest::newRow("repeats as pairs: a release is held back")
        << false << "+1@0 -1@660" << QStringList{ "+1" };
    QTest::newRow("repeats as pairs: a release with no press behind it goes after a tick")
        << false << "+1@0 -1@660 wait" << QStringList{ "+1", "-1" };
    QTest::newRow("repeats as pairs: a press of the key at another time is a new press")
        << false << "+1@0 -1@660 +1@900" << QStringList{ "+1", "-1", "+1" };
    QTest::newRow("repeats as pairs: another key's press lets the held release go first")
        << false << "+1@0 -1@660 +2@660" << QStringList{ "+1", "-1", "+2" };
    QTest::newRow("repeats as pairs: a second release lets the first go")
        << false << "+1@0 +2@10 -1@660 -2@670 wait" << QStringList{ "+1", "+2", "-1", "-2" };
    QTest::newRow("repeats as pairs: a press of a key already down is a repeat")
        << false << "+1@0 +1@660" << QStringList{ "+1", "+1r" };
}

void TestKeyRepeat::heldKeysStayHeld()
{
    QFETCH(bool, releasesAreReal);
    QFETCH(QString, events);

    QStringList delivered;
    KeyRepeatFilter filter([&delivered](QKeyEvent* event) { delivered << describe(event); });
    filter.setReleasesAreReal(releasesAreReal);
    for (const QString& step : events.split(' ')) {
        if (step == "wait") {
            QTRY_VERIFY(!filter.holdsRelease());
            continue;
        }
        if (step == "forget") {
            filter.forgetKeysDown();
            continue;
        }
        const bool flagged = step.startsWith('r');
        const QString action = flagged ? step.mid(1) : step;
        const bool press = action.startsWith('+');
        QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, action.at(1).unicode(), Qt::NoModifier,
                        QString(action.at(1)), flagged);
        event.setTimestamp(action.section('@', 1).toULong());
        if (press)
            filter.press(&event);
        else
            filter.release(&event);
    }
    QTEST(delivered, "delivered");
}

void TestKeyRepeat::fullScreenKeysReachNoScene_data()
{
    // "+Alt" presses Alt, "-Alt" lets it go, "+Return:alt" presses Return
    // with Alt held, "r+F11" is a press flagged as an auto-repeat, and
    // "forget" is the window losing the keyboard. "switch" is where the
    // window switched fullscreen among what reached the scenes.
    QTest::addColumn<QString>("events");
    QTest::addColumn<QStringList>("delivered");

    QTest::newRow("F11") << "+F11 -F11" << QStringList{ "switch" };
    QTest::newRow("F11 held: its repeats switch nothing") << "+F11 r+F11 r+F11 -F11" << QStringList{ "switch" };
    QTest::newRow("F11 with a modifier") << "+F11:alt -F11:alt" << QStringList{ "switch" };
    QTest::newRow("Alt+Enter: Alt goes with it") << "+Alt +Return:alt -Return:alt -Alt" << QStringList{ "switch" };
    QTest::newRow("Alt+Enter on the keypad, Alt let go first")
        << "+Alt +Enter:alt -Alt -Enter" << QStringList{ "switch" };
    QTest::newRow("Alt+Enter twice while Alt stays down")
        << "+Alt +Return:alt -Return:alt +Return:alt -Return:alt -Alt" << QStringList{ "switch", "switch" };
    QTest::newRow("Alt alone reaches the scenes when let go") << "+Alt r+Alt -Alt" << QStringList{ "+Alt", "-Alt" };
    QTest::newRow("Alt with another key reaches the scenes before it")
        << "+Alt +1:alt -1:alt -Alt" << QStringList{ "+Alt", "+1", "-1", "-Alt" };
    QTest::newRow("Enter without Alt is the scenes'") << "+Return -Return" << QStringList{ "+Return", "-Return" };
    QTest::newRow("a held play key goes on around a switch")
        << "+1 +F11 r+1 -F11 -1" << QStringList{ "+1", "switch", "+1r", "-1" };
    QTest::newRow("a held play key's repeats pass by an Alt+Enter")
        << "+1 +Alt r+1 +Return:alt r+1 -Return:alt -Alt -1" << QStringList{ "+1", "+1r", "switch", "+1r", "-1" };
    QTest::newRow("Alt held as the window lost the keyboard is dropped")
        << "+Alt forget +Escape -Escape" << QStringList{ "+Escape", "-Escape" };
}

void TestKeyRepeat::fullScreenKeysReachNoScene()
{
    QFETCH(QString, events);

    QStringList delivered;
    FullScreenKeys keys([&delivered]() { delivered << "switch"; },
                        [&delivered](QKeyEvent* event) {
                            delivered << QString(event->type() == QEvent::KeyPress ? "+" : "-") + nameOf(event->key())
                                    + (event->isAutoRepeat() ? "r" : "");
                        });
    for (const QString& step : events.split(' ')) {
        if (step == "forget") {
            keys.forgetKeysDown();
            continue;
        }
        const bool flagged = step.startsWith('r');
        const QString action = flagged ? step.mid(1) : step;
        const bool press = action.startsWith('+');
        const Qt::KeyboardModifiers modifiers = action.endsWith(":alt") ? Qt::AltModifier : Qt::NoModifier;
        QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, keyNamed(action.mid(1).section(':', 0, 0)),
                        modifiers, QString(), flagged);
        if (press)
            keys.press(&event);
        else
            keys.release(&event);
    }
    QTEST(delivered, "delivered");
}

QTEST_GUILESS_MAIN(TestKeyRepeat)
#include "tst_keyrepeat.moc"
