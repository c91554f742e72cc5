// A song heard before it is played: which notes sound when, and the song
// selection starting and stopping it through the real mixer.

#include "BGSpinner.h"
#include "Game.h"
#include "SDLSupport.h"
#include "Song.h"
#include "SongPreview.h"
#include "SongSelect.h"
#include "TestSupport.h"
#include "Vuvuzela.h"

#include <QtTest>
#include <SDL_mixer.h>

namespace {

// Mix_Volume only reports the volume when given a negative one, so a check does not disturb what
// it measures.
const int AskVolume = -1;

// Reads what the mixer really applies, not the clip's own `volume` field. The clip must hold a
// channel: with -1, Mix_Volume answers with the average over all channels.
int channelVolume(const SDLAudioObject* clip)
{
    return Mix_Volume(clip->channel, AskVolume);
}

} // namespace

class TestPreview : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void noteAt_data();
    void noteAt();
    void highlightedSongIsHeardThenStopped_data();
    void highlightedSongIsHeardThenStopped();

private:
    // Opened once in initTestCase() and shared by the data rows, so each row sets its own scene
    // and songs.
    Honkarama* window = nullptr;
};

void TestPreview::initTestCase()
{
    window = openGameWindow();
    QVERIFY(window);
}

void TestPreview::cleanupTestCase()
{
    delete window;
}

void TestPreview::noteAt_data()
{
    QTest::addColumn<QVector<int>>("notes");
    QTest::addColumn<int>("bpm");
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<int>("note");

    // At 120 BPM a slot lasts 500 ms.
    const QVector<int> song = { 0, 0, 2, 2, 0, 3, 0 };
    // Time counts from the first note, not from the leading rests: 0 ms is index 2 of the song. At
    // 1500 ms three slots have passed, which gives index 5, note 3.
    QTest::newRow("the first note at once") << song << 120 << qint64(0) << 2;
    QTest::newRow("held over its slots") << song << 120 << qint64(999) << 2;
    QTest::newRow("a rest") << song << 120 << qint64(1000) << 0;
    QTest::newRow("the next note on its beat") << song << 120 << qint64(1500) << 3;
    // A slot lasts 250 ms here, so 750 ms reaches the same index 5 as 1500 ms does at 120 BPM.
    QTest::newRow("twice the tempo") << song << 240 << qint64(750) << 3;
    QTest::newRow("the last slot") << song << 120 << qint64(2499) << 0;
    QTest::newRow("after the last slot") << song << 120 << qint64(2500) << int(SongPreview::Ended);
    QTest::newRow("a song without notes") << QVector<int>{ 0, 0, 0 } << 120 << qint64(0) << int(SongPreview::Ended);
    QTest::newRow("a tempo of 0") << song << 0 << qint64(0) << int(SongPreview::Ended);
    QTest::newRow("a tempo below 0") << song << -60 << qint64(600) << int(SongPreview::Ended);
    // A thousand slots of one second each, so that the limit ends the preview while the song still
    // has notes.
    const QVector<int> long_ = QVector<int>(1000, 1);
    QTest::newRow("just before the longest") << long_ << 60 << qint64(SongPreview::LongestMs - 1) << 1;
    QTest::newRow("no longer than the longest") << long_ << 60 << qint64(SongPreview::LongestMs) << int(SongPreview::Ended);
}

void TestPreview::noteAt()
{
    QFETCH(QVector<int>, notes);
    QFETCH(int, bpm);
    QFETCH(qint64, ms);
    QTEST(SongPreview::noteAt(songOf(notes, 3, bpm), ms), "note");
}

void TestPreview::highlightedSongIsHeardThenStopped_data()
{
    QTest::addColumn<QString>("leaveWith");
    QTest::newRow("moving on") << "Down";
    QTest::newRow("typing") << "A";
    QTest::newRow("choosing") << "Return";
    QTest::newRow("leaving") << "Escape";
}

// Heard after half a second, quieter than the game, the menu's noise
// lowered; silent at once when the highlight moves or the screen is left,
// the noise as loud as before.
void TestPreview::highlightedSongIsHeardThenStopped()
{
    QFETCH(QString, leaveWith);
    // The first song holds note 3 for seven seconds, long enough to still sound while the checks
    // run. The second has only note 1, so moving on to it cannot set the third sample sounding
    // again.
    SongLibrary::ofThisRun().setSongs({ songOf({ 0, 3, 3, 3, 3, 3, 3, 3 }, 3, 60), songOf({ 0, 1, 0 }, 3, 60) });
    SongLibrary::ofThisRun().at(1).name = "Another";
    window->setScene(new SongSelect(new Game, new BGSpinner));
    auto* selection = static_cast<SongSelect*>(window->currentScene);
    const SDLAudioObject* noise = window->noise;
    QCOMPARE(channelVolume(noise), SDLAudioObject::FullVolume);
    QVERIFY(!selection->preview->isSounding());

    QTRY_VERIFY_WITH_TIMEOUT(selection->preview->isSounding(), 5000);
    const Vuvuzela* instrument = selection->preview->instrument();
    QVERIFY(instrument);
    // Notes count from 1 and samples from 0, so note 3 is `samples[2]`.
    const SDLAudioObject* third = instrument->samples[2];
    QVERIFY(third->channel != -1);
    // At the horn's and the menus' full volume, as a first start has them.
    QCOMPARE(channelVolume(third), SDLAudioObject::FullVolume / SongPreview::InstrumentShare);
    QCOMPARE(channelVolume(noise), SDLAudioObject::FullVolume / SongPreview::LoweredNoiseShare);

    const bool stays = leaveWith == "Down" || leaveWith == "A";
    // Copied before the key press, because stopping sets the sample's channel to -1, and
    // Mix_Playing(-1) would count every playing channel, the noise included.
    const int thirdChannel = third->channel;
    pressKeys(window, leaveWith);
    // Compared without a retry, since the sound must be gone as soon as the key is handled.
    QCOMPARE(Mix_Playing(thirdChannel), 0);
    // The instrument is read again only where the song selection stays on screen.
    if (stays) {
        for (const SDLAudioObject* sample : instrument->samples)
            QCOMPARE(sample->channel, -1);
        QVERIFY(!selection->preview->isSounding());
    }
    // Choosing a song stops the noise, which leaves no channel to ask, so the restored volume is
    // read from the clip itself.
    if (leaveWith == "Return") {
        QCOMPARE(noise->channel, -1);
        QCOMPARE(noise->volume, SDLAudioObject::FullVolume);
    } else {
        QVERIFY(noise->channel != -1);
        QCOMPARE(channelVolume(noise), SDLAudioObject::FullVolume);
    }
}

QTEST_MAIN(TestPreview)
#include "tst_preview.moc"
