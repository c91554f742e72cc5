// The lanes of the game controllers: the defaults of a pad and of a
// joystick SDL does not know, the menus' meanings of the controls, a lane
// given to another button kept per controller in the player's file and
// read back, and a file that is broken or hostile: a console line and the
// defaults, never more than it got wrong.

#include "ControllerMappings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

namespace {

// Two GUIDs, so that a test can change or break one controller's entry and check that the other's
// lanes stay as they were.
const QString PadGuid = QStringLiteral("03000000de280000ff11000001000000");
const QString OtherPadGuid = QStringLiteral("030000005e0400008e02000010010000");

// The GUID and the lanes go in unescaped, so a row can pass values that the reader must refuse.
QByteArray padEntry(const QString& guid, const QByteArray& lanes)
{
    return "{\"guid\": \"" + guid.toLatin1() + "\", \"name\": \"Pad\", \"pad\": true, \"lanes\": " + lanes + "}";
}

// A comma goes before an entry only once the list holds something: two entries give "[first,
// second]", none gives "[]".
QByteArray fileOf(const QList<QByteArray>& entries)
{
    QByteArray list;
    for (const QByteArray& entry : entries)
        list += (list.isEmpty() ? "" : ", ") + entry;
    return "{\"controllers\": [" + list + "]}";
}

// A's lane changed to 2 on the pad of PadGuid, the rest as the defaults.
const QByteArray AOnLaneTwo = "{\"a\": 2, \"b\": 2, \"y\": 3, \"x\": 4, \"lefttrigger\": 1, \"leftshoulder\": 2, "
                              "\"rightshoulder\": 3, \"righttrigger\": 4}";

} // namespace

class TestControllerMappings : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void theDefaultLanes_data();
    void theDefaultLanes();
    void theMenusMeanings_data();
    void theMenusMeanings();
    void aLaneGivenAnotherButtonIsReadBack();
    void aBadFileGivesTheDefaults_data();
    void aBadFileGivesTheDefaults();

private:
    // The name the mappings class itself declares, but inside the temporary folder, so the
    // player's own file is never touched.
    QString file() const { return folder.filePath(QString::fromLatin1(ControllerMappings::FileName)); }

    QTemporaryDir folder;
};

// Runs before each data row, as the rows share one path. The first call removes a file or a FIFO,
// the second a directory; a leftover of another kind would make the mkpath or mkfifo of a later
// row fail.
void TestControllerMappings::init()
{
    QFile::remove(file());
    QDir(file()).removeRecursively();
}

void TestControllerMappings::theDefaultLanes_data()
{
    QTest::addColumn<bool>("isPad");
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("lane");
    // Lanes are written as text so that a pair fits one array of strings, and turned into numbers
    // when the row is added. Lane 0 means the control strikes no lane.
    const char* const padLanes[][2] = { { "a", "1" },           { "b", "2" },
                                        { "y", "3" },           { "x", "4" },
                                        { "lefttrigger", "1" }, { "leftshoulder", "2" },
                                        { "rightshoulder", "3" }, { "righttrigger", "4" },
                                        { "start", "0" },       { "back", "0" },
                                        { "dpup", "0" },        { "leftx-", "0" } };
    for (const auto& row : padLanes)
        QTest::addRow("pad %s", row[0]) << true << row[0] << QByteArray(row[1]).toInt();
    // Controls without pad names go by kind and index: "b3", the fourth button, is the last to get
    // a lane, and "b4" gets 0.
    const char* const joystickLanes[][2] = { { "b0", "1" }, { "b1", "2" }, { "b2", "3" },
                                             { "b3", "4" }, { "b4", "0" }, { "h0up", "0" } };
    for (const auto& row : joystickLanes)
        QTest::addRow("joystick %s", row[0]) << false << row[0] << QByteArray(row[1]).toInt();
}

void TestControllerMappings::theDefaultLanes()
{
    QFETCH(bool, isPad);
    QFETCH(QString, control);
    QFETCH(int, lane);
    // A fresh object has nothing set for this GUID, so the answer comes from the defaults for the
    // kind of controller.
    QCOMPARE(ControllerMappings().laneOf(PadGuid, isPad, control), lane);
}

void TestControllerMappings::theMenusMeanings_data()
{
    QTest::addColumn<bool>("isPad");
    QTest::addColumn<QString>("control");
    // A Qt key code, or 0 where the control means nothing in the menus.
    QTest::addColumn<int>("key");
    QTest::newRow("d-pad up") << true << "dpup" << int(Qt::Key_Up);
    QTest::newRow("left stick right") << true << "leftx+" << int(Qt::Key_Right);
    QTest::newRow("A") << true << "a" << int(Qt::Key_Return);
    QTest::newRow("B") << true << "b" << int(Qt::Key_Escape);
    QTest::newRow("Start") << true << "start" << int(Qt::Key_Escape);
    QTest::newRow("Back") << true << "back" << int(Qt::Key_Escape);
    QTest::newRow("X") << true << "x" << 0;
    QTest::newRow("right stick") << true << "righty+" << 0;
    QTest::newRow("joystick hat down") << false << "h0down" << int(Qt::Key_Down);
    QTest::newRow("joystick first axis") << false << "a0-" << int(Qt::Key_Left);
    QTest::newRow("joystick first button") << false << "b0" << int(Qt::Key_Return);
    QTest::newRow("joystick second button") << false << "b1" << int(Qt::Key_Escape);
    QTest::newRow("joystick fifth button") << false << "b4" << 0;
}

void TestControllerMappings::theMenusMeanings()
{
    QFETCH(bool, isPad);
    QFETCH(QString, control);
    QFETCH(int, key);
    QCOMPARE(ControllerMappings::menuKeyOf(isPad, control), key);
}

// Only the controller changed is kept, and only while it differs from the
// defaults; another of another kind keeps its own.
void TestControllerMappings::aLaneGivenAnotherButtonIsReadBack()
{
    ControllerMappings mappings;
    mappings.setLane(PadGuid, true, "Pad", "a", 2);
    // Start pauses and goes back: it never takes a lane.
    mappings.setLane(PadGuid, true, "Pad", "start", 3);
    QVERIFY(mappings.write(file()));
    const ControllerMappings read = ControllerMappings::fromFile(file());
    QCOMPARE(read.laneOf(PadGuid, true, "a"), 2);
    QCOMPARE(read.laneOf(PadGuid, true, "start"), 0);
    // Moving "a" takes it out of lane 1, which keeps only the left trigger, and adds it to lane
    // 2's two defaults. The lists are compared in order, so the order of the controls counts too.
    QCOMPARE(read.controlsOf(PadGuid, true, 1), QStringList{ "lefttrigger" });
    QCOMPARE(read.controlsOf(PadGuid, true, 2), QStringList({ "a", "b", "leftshoulder" }));
    QCOMPARE(read.laneOf(OtherPadGuid, true, "a"), 1);
    QVERIFY(read.isDefault(OtherPadGuid));

    // Giving "a" its default lane 1 again leaves nothing that differs, so the second write must
    // replace the file with one that lacks this controller.
    ControllerMappings back = read;
    back.setLane(PadGuid, true, "Pad", "a", 1);
    QVERIFY(back.isDefault(PadGuid));
    QVERIFY(back.write(file()));
    // The raw bytes are searched because reading the file back would give lane 1 whether the entry
    // was dropped or kept with default lanes.
    QFile written(file());
    QVERIFY(written.open(QIODevice::ReadOnly));
    QVERIFY(!written.readAll().contains(PadGuid.toLatin1()));
}

void TestControllerMappings::aBadFileGivesTheDefaults_data()
{
    // The bytes of the file, the start of the complaint after the file's name, and A's lane on
    // PadGuid afterwards: 1 by default, 2 where the entry with AOnLaneTwo is kept.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("laneOfA");
    const QString wrongly = QStringLiteral("gives a controller wrongly");
    QTest::newRow("not JSON") << QByteArray("{\"controllers\": [") << "holds no controllers" << 1;
    QTest::newRow("no list") << QByteArray("{\"controllers\": 3}") << "holds no controllers" << 1;
    QTest::newRow("a lane out of range")
        << fileOf({ padEntry(PadGuid, "{\"a\": 9}") }) << wrongly << 1;
    QTest::newRow("Start as a lane") << fileOf({ padEntry(PadGuid, "{\"start\": 1}") }) << wrongly << 1;
    QTest::newRow("a control no pad has") << fileOf({ padEntry(PadGuid, "{\"rm -rf\": 1}") }) << wrongly << 1;
    QTest::newRow("a GUID that is none") << fileOf({ padEntry("../../etc", AOnLaneTwo) }) << wrongly << 1;
    // A good entry beside a bad one is kept.
    QTest::newRow("one good, one bad")
        << fileOf({ padEntry(OtherPadGuid, "{\"a\": 0}"), padEntry(PadGuid, AOnLaneTwo) }) << wrongly << 2;
    // The first entry wins: if the empty second one replaced it, A would be back on lane 1.
    QTest::newRow("the same controller twice")
        << fileOf({ padEntry(PadGuid, AOnLaneTwo), padEntry(PadGuid, "{}") }) << wrongly << 2;
    // Blank text of 1,048,576 bytes: the complaint must be that the file cannot be read, not that
    // it holds no controllers, which tells a refusal by size from a failed parse.
    QTest::newRow("too large") << QByteArray(1024 * 1024, ' ') << "cannot be read" << 1;
    // For this row and the next the test goes by the row's name and ignores the content; renaming
    // either would have it write an ordinary file instead.
    QTest::newRow("a directory") << QByteArray() << "cannot be read" << 1;
    QTest::newRow("a FIFO") << QByteArray("fifo") << "cannot be read" << 1;
}

void TestControllerMappings::aBadFileGivesTheDefaults()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, line);
    QFETCH(int, laneOfA);
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    if (tag == "a directory") {
        QVERIFY(QDir().mkpath(file()));
    } else if (tag == "a FIFO") {
        // Opening a FIFO for reading normally blocks until a writer comes, and none does here, so
        // a reader that simply opened it would hang the test.
        QCOMPARE(mkfifo(QFile::encodeName(file()).constData(), 0600), 0);
    } else {
        // The file is flushed and closed at the end of this block, before the mappings are read
        // from it.
        QFile written(file());
        QVERIFY(written.open(QIODevice::WriteOnly));
        written.write(content);
    }
    // Must come before the read: it expects the warning in advance, and the test fails if none
    // matches. The pattern is tied to the start only, so the message may go on after the words
    // given.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("^Controllers file '.*' " + QRegularExpression::escape(line)));
    const ControllerMappings read = ControllerMappings::fromFile(file());
    QCOMPARE(read.laneOf(PadGuid, true, "a"), laneOfA);
    // Lane 2 both by default and in AOnLaneTwo, so it holds for each row.
    QCOMPARE(read.laneOf(PadGuid, true, "b"), 2);
    // In the row of one good and one bad entry, the bad one gives this pad's A lane 0; reading 1
    // shows that the entry was not applied.
    QCOMPARE(read.laneOf(OtherPadGuid, true, "a"), 1);
}

// The mappings need no window, so the test runs without a display.
QTEST_GUILESS_MAIN(TestControllerMappings)
#include "tst_controllermappings.moc"
