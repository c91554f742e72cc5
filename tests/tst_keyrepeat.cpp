// Between the X server and the scenes: a key the player holds stays held,
// whether the server repeats it with presses alone or with a release and a
// press carrying the same timestamp, however late the press comes; a key
// really let go comes up, held back by at most one tick.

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

} // namespace

class TestKeyRepeat : public QObject
{
    Q_OBJECT
private slots:
    void heldKeysStayHeld_data();
    void heldKeysStayHeld();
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

QTEST_GUILESS_MAIN(TestKeyRepeat)
#include "tst_keyrepeat.moc"
