// The settings file stays the player's: the game writes back only what
// changed, every other line byte for byte as the player wrote it, a new
// setting where the game reads it, and what it wrote reads back.

#include "FileContent.h"
#include "Settings.h"
#include "SettingsFile.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using Changes = QList<SettingsFile::Change>;

namespace {

// A file as a player keeps it: a comment, a setting given twice, a name no
// setting has, a section of another tool's.
const QByteArray PlayersFile = "# my keys, for the home row\n"
                               "key1=D\n"
                               "volume=50\n"
                               "key1 = F   \n"
                               "; the offset my TV needs\n"
                               "inputOffsetMs=40\n"
                               "[window]\n"
                               "key1=Q\n";

} // namespace

// First the change of bytes in memory through withChanges, then a write to disk read back through
// Settings, then the writes that must be refused.
class TestSettingsFile : public QObject
{
    Q_OBJECT
private slots:
    void changesOnlyWhatChanged_data();
    void changesOnlyWhatChanged();
    void whatIsWrittenReadsBack();
    void aFileThatCannotBeWrittenStays_data();
    void aFileThatCannotBeWrittenStays();
};

// Each row compares the complete new contents, so a change to a line that was not asked for fails
// as well.
void TestSettingsFile::changesOnlyWhatChanged_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<Changes>("changes");
    QTest::addColumn<QByteArray>("written");

    // The game goes by the last top-level key1, so that line is the one changed. The spaces after
    // the old value go, the earlier key1=D stays, and the key1 under [window] belongs to another
    // section.
    QTest::newRow("a setting given twice: its last line, the spaces before the value kept")
        << PlayersFile << Changes{ { "key1", "K" } }
        << QByteArray("# my keys, for the home row\nkey1=D\nvolume=50\nkey1 = K\n; the offset my TV needs\n"
                      "inputOffsetMs=40\n[window]\nkey1=Q\n");
    // Placed at the end of the file, hornVolume would belong to [window] and not be read as a
    // setting. The untouched key1 line keeps its trailing spaces.
    QTest::newRow("a new setting before the first section, a changed one in place")
        << PlayersFile << Changes{ { "hornVolume", "50" }, { "inputOffsetMs", "-12" } }
        << QByteArray("# my keys, for the home row\nkey1=D\nvolume=50\nkey1 = F   \n; the offset my TV needs\n"
                      "inputOffsetMs=-12\nhornVolume=50\n[window]\nkey1=Q\n");
    // key2 changes in place under [General]; key3 is new and goes above the first header,
    // whichever section that is.
    QTest::newRow("the General section is the top level")
        << QByteArray("[General]\nkey2=J\n[keys]\nkey2=X\n") << Changes{ { "key2", "L" }, { "key3", "M" } }
        << QByteArray("key3=M\n[General]\nkey2=L\n[keys]\nkey2=X\n");
    // The file mixes two line ends. key1 keeps its bare newline, while the added key4 copies the
    // carriage return of the first line.
    QTest::newRow("Windows line ends: each line keeps its own, a new one takes the first's")
        << QByteArray("# mine\r\nkey1=D\nkey2=F\r\n") << Changes{ { "key1", "K" }, { "key4", "Space" } }
        << QByteArray("# mine\r\nkey1=K\nkey2=F\r\nkey4=Space\r\n");
    // The old last line must be ended first, or the new setting would run into its value.
    QTest::newRow("no line end at the end")
        << QByteArray("key1=D") << Changes{ { "key2", "F" } } << QByteArray("key1=D\nkey2=F\n");
    QTest::newRow("a last line without an end, changed, stays without one")
        << QByteArray("key2=F\nkey1=D") << Changes{ { "key1", "K" } } << QByteArray("key2=F\nkey1=K");
    QTest::newRow("an empty file") << QByteArray() << Changes{ { "key1", "K" } } << QByteArray("key1=K\n");
    // The new line goes before the first section but after the three bytes of the mark, which has
    // its meaning only at the very start.
    QTest::newRow("a mark of UTF-8 stays at the start")
        << QByteArray("\xef\xbb\xbf[x]\na=1\n") << Changes{ { "key1", "K" } }
        << QByteArray("\xef\xbb\xbfkey1=K\n[x]\na=1\n");
    // The lone byte e9 must come back as it was, so the contents cannot be decoded and encoded
    // again on the way. The refused key1=Foo is replaced, not followed by a second line.
    QTest::newRow("a refused line, bytes that are not UTF-8 and a line without \"=\" around it")
        << QByteArray("caf\xe9\nkey1=Foo\nnot a setting\n") << Changes{ { "key1", "D" } }
        << QByteArray("caf\xe9\nkey1=D\nnot a setting\n");
}

void TestSettingsFile::changesOnlyWhatChanged()
{
    QFETCH(QByteArray, file);
    QFETCH(Changes, changes);
    QTEST(SettingsFile::withChanges(file, changes), "written");
}

// Written into the file, the changes are what the game reads at its next
// start, and the player's lines are still there.
void TestSettingsFile::whatIsWrittenReadsBack()
{
    QTemporaryDir dir;
    // Neither folder exists yet, so the write has to make both before it can make the file.
    const QString path = dir.filePath("config/honkarama/settings.ini");
    QString why;
    QVERIFY2(SettingsFile::write(path, { { "key1", "D" } }, &why), qPrintable(why));
    QCOMPARE(readFile(path), QByteArray("key1=D\n"));

    QVERIFY(writeFile(path, PlayersFile));
    Settings changed = Settings::fromFile(path);
    // The setters change only the settings in memory; the file is still the player's until write
    // is called.
    changed.setKeyOfNote(1, Qt::Key_J);
    // The speed is held in tenths: 15 here is the text "1.5" in the file.
    changed.setScrollSpeedTenths(15);
    QVERIFY2(SettingsFile::write(path,
                                 { { "key1", changed.valueText("key1") }, { "scrollSpeed", changed.valueText("scrollSpeed") } },
                                 &why),
             qPrintable(why));
    // Read afresh from the disk, so the checks below test the written file and not the object
    // changed above.
    const Settings read = Settings::fromFile(path);
    QCOMPARE(read.keyOfNote(1), int(Qt::Key_J));
    QCOMPARE(read.scrollSpeedTenths(), 15);
    // The offset was not among the changes, so the player's 40 must survive.
    QCOMPARE(read.inputOffsetMs(), 40);
    const QByteArray written = readFile(path);
    QVERIFY(written.startsWith("# my keys, for the home row\nkey1=D\nvolume=50\nkey1 = J\n"));
    // The new setting stands above [window]; had it come after, the fresh read would not have
    // found the speed.
    QVERIFY(written.endsWith("scrollSpeed=1.5\n[window]\nkey1=Q\n"));
}

// A settings file the game cannot read whole, or a place it cannot write,
// stays as it is, and the write says why.
void TestSettingsFile::aFileThatCannotBeWrittenStays_data()
{
    // "what" chooses the obstacle the test builds, and "why" is the exact reason the write must
    // give.
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("why");
    // Opening a FIFO to read waits until something opens it to write, so it has to be recognised
    // by its kind first.
    QTest::newRow("a FIFO") << "fifo" << "is a FIFO";
    QTest::newRow("a file larger than a settings file") << "large" << "is larger than 1 MB";
    // The system's own words when a folder is to be made where a file already stands.
    QTest::newRow("a file where its folder would be") << "folder" << "File exists";
}

void TestSettingsFile::aFileThatCannotBeWrittenStays()
{
    QFETCH(QString, what);
    QTemporaryDir dir;
    QString path = dir.filePath("settings.ini");
    QByteArray before;
    if (what == "fifo") {
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (what == "large") {
        // One byte over the limit, the smallest size that must be refused.
        before = QByteArray(int(SettingsFile::LargestFile) + 1, '#');
        QVERIFY(writeFile(path, before));
    } else {
        // "config" is a plain file here, so the folder of that name cannot be made and the path
        // inside it cannot exist.
        QVERIFY(writeFile(dir.filePath("config"), "a file"));
        path = dir.filePath("config/settings.ini");
    }
    QString why;
    QVERIFY(!SettingsFile::write(path, { { "key1", "D" } }, &why));
    QTEST(why, "why");
    // Only the large file has contents to compare; reading the FIFO back here would wait for a
    // writer.
    if (what == "large")
        QCOMPARE(readFile(path), before);
    // One entry before and one after: a failed write leaves no temporary file or half-made folder.
    // QDir::System is needed for the FIFO to be listed.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size(), 1);
}

// These tests use files and settings but no window, so the macro without a GUI is enough and they
// run without a display.
QTEST_GUILESS_MAIN(TestSettingsFile)
#include "tst_settingsfile.moc"
