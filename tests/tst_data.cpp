// The game's pictures and sounds: data/ must be exactly what tools/makedata
// makes, and the files must have the properties the game relies on.

#include <QtTest>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const QString kDataDirectory = QStringLiteral("data/");
const QString kGenerator = QStringLiteral(HONKARAMA_BINARY_DIR "/tools/makedata");
constexpr int kGeneratorTimeoutMs = 120000;
constexpr int kSampleRate = 44100;
constexpr int kRasteriserRounding = 2;

const QStringList kPictureFiles = {"menubg.png", "logo.png", "grass.png", "shadow.png",
                                   "icon-48.png", "icon-128.png", "icon-256.png"};
// The samples that loop.
const QStringList kSoundFiles = {"vuvuzela1.wav", "vuvuzela2.wav", "vuvuzela3.wav",
                                 "vuvuzela4.wav", "noise.wav"};
const QString kClickFile = "click.wav";
// Struck once each, never looped.
const QStringList kDrumFiles = {"kick.wav", "snare.wav", "hihat.wav", "click.wav"};

// A 16-bit PCM WAV file, channels interleaved.
struct Wave
{
    int format = 0;
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
    std::vector<int> samples;

    int frames() const { return channels ? int(samples.size()) / channels : 0; }
    double seconds() const { return sampleRate ? double(frames()) / sampleRate : 0.0; }

    std::vector<int> channel(int index) const
    {
        std::vector<int> one;
        for (std::size_t i = std::size_t(index); i < samples.size(); i += std::size_t(channels))
            one.push_back(samples[i]);
        return one;
    }

    std::vector<double> mono() const
    {
        std::vector<double> mixed(std::size_t(frames()), 0.0);
        for (std::size_t i = 0; i < samples.size(); ++i)
            mixed[i / std::size_t(channels)] += samples[i] / (32768.0 * channels);
        return mixed;
    }
};

quint32 littleEndian32(const QByteArray &bytes, int at)
{
    return qFromLittleEndian<quint32>(reinterpret_cast<const uchar *>(bytes.constData() + at));
}

quint16 littleEndian16(const QByteArray &bytes, int at)
{
    return qFromLittleEndian<quint16>(reinterpret_cast<const uchar *>(bytes.constData() + at));
}

// Walks the RIFF chunks; an empty Wave when the file is not 16-bit PCM.
Wave readWave(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return {};

    Wave wave;
    for (int at = 12; at + 8 <= bytes.size();) {
        const QByteArray id = bytes.mid(at, 4);
        const int size = int(littleEndian32(bytes, at + 4));
        const int body = at + 8;
        if (id == "fmt " && size >= 16) {
            wave.format = littleEndian16(bytes, body);
            wave.channels = littleEndian16(bytes, body + 2);
            wave.sampleRate = int(littleEndian32(bytes, body + 4));
            wave.bitsPerSample = littleEndian16(bytes, body + 14);
        } else if (id == "data" && wave.bitsPerSample == 16) {
            for (int i = body; i + 1 < body + size && i + 1 < bytes.size(); i += 2)
                wave.samples.push_back(qint16(littleEndian16(bytes, i)));
        }
        at = body + size + (size & 1);
    }
    return wave;
}

double decibels(double level)
{
    return 20.0 * std::log10(level);
}

double rmsDecibels(const Wave &wave)
{
    double sum = 0;
    for (int sample : wave.samples)
        sum += double(sample) * sample;
    return decibels(std::sqrt(sum / double(wave.samples.size())) / 32768.0);
}

double peakDecibels(const Wave &wave)
{
    int largest = 0;
    for (int sample : wave.samples)
        largest = std::max(largest, std::abs(sample));
    return decibels(largest / 32768.0);
}

double autocorrelation(const std::vector<double> &signal, int lag)
{
    double product = 0, energyA = 0, energyB = 0;
    for (std::size_t i = 0; i + std::size_t(lag) < signal.size(); ++i) {
        const double a = signal[i], b = signal[i + std::size_t(lag)];
        product += a * b;
        energyA += a * a;
        energyB += b * b;
    }
    return product / std::sqrt(energyA * energyB);
}

// The fundamental in Hz: the shortest lag at which the wave nearly repeats
// itself (longer lags, whole multiples of the period, repeat as well).
double fundamentalFrequency(const std::vector<double> &signal)
{
    const int shortestLag = kSampleRate / 1000, longestLag = kSampleRate / 80;
    std::vector<double> correlation(std::size_t(longestLag + 2), 0.0);
    double best = 0;
    for (int lag = shortestLag - 1; lag <= longestLag + 1; ++lag) {
        correlation[std::size_t(lag)] = autocorrelation(signal, lag);
        best = std::max(best, correlation[std::size_t(lag)]);
    }
    for (int lag = shortestLag; lag <= longestLag; ++lag) {
        const double before = correlation[std::size_t(lag - 1)], here = correlation[std::size_t(lag)],
                     after = correlation[std::size_t(lag + 1)];
        if (here >= 0.9 * best && here >= before && here >= after) {
            // Parabolic interpolation between the neighbouring lags.
            const double shift = 0.5 * (before - after) / (before - 2 * here + after);
            return kSampleRate / (lag + shift);
        }
    }
    return 0;
}

// How well the first period of a looping note continues the last one, the
// file taken as a circle: near 1 when the loop wraps in step, low when the
// wave jumps part of a cycle there. The best of a few lags around the period
// allows for the vibrato.
double correlationAcrossWrap(const std::vector<double> &wave, double period)
{
    const long length = long(wave.size());
    const auto at = [&](long i) { return wave[std::size_t(((i % length) + length) % length)]; };
    const int span = int(std::lround(period));
    double best = -1;
    for (int lag = span - 2; lag <= span + 2; ++lag) {
        double product = 0, energyAfter = 0, energyBefore = 0;
        for (long i = 0; i < span; ++i) {
            const double after = at(i), before = at(i - lag);
            product += after * before;
            energyAfter += after * after;
            energyBefore += before * before;
        }
        best = std::max(best, product / std::sqrt(energyAfter * energyBefore));
    }
    return best;
}

// Mean absolute difference between two lines of grey levels.
double lineDifference(const QImage &image, bool columns, int first, int second)
{
    const int length = columns ? image.height() : image.width();
    double sum = 0;
    for (int i = 0; i < length; ++i) {
        const QRgb a = columns ? image.pixel(first, i) : image.pixel(i, first);
        const QRgb b = columns ? image.pixel(second, i) : image.pixel(i, second);
        sum += std::abs(qGray(a) - qGray(b));
    }
    return sum / length;
}

double meanGrey(const QImage &image)
{
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += qGray(image.pixel(x, y));
    return sum / (255.0 * image.width() * image.height());
}

// The largest difference in any channel of any pixel between two pictures
// of the same size.
int largestChannelDifference(const QImage &a, const QImage &b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest = qMax(largest, qMax(qMax(qAbs(qRed(p) - qRed(q)), qAbs(qGreen(p) - qGreen(q))),
                                         qMax(qAbs(qBlue(p) - qBlue(q)), qAbs(qAlpha(p) - qAlpha(q)))));
        }
    }
    return largest;
}

QImage loadPicture(const QString &name)
{
    return QImage(kDataDirectory + name).convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class TestData : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void generatedFilesMatchCommitted_data();
    void generatedFilesMatchCommitted();

    void pictureSizes_data();
    void pictureSizes();
    void logoIsCutOut();
    void iconIsARoundedTile();
    void shadowFadesFromCentreToRim();
    void grassTilesAndStaysMidBright();

    void soundFormat_data();
    void soundFormat();
    void notesSoundTheirPitches_data();
    void notesSoundTheirPitches();
    void notesLoopInStep_data() { notesSoundTheirPitches_data(); }
    void notesLoopInStep();
    void soundsLoopWithoutClick_data();
    void soundsLoopWithoutClick();
    void backgroundNoiseIsQuieterThanNotes();
    void clickSoundsAtOnceAndDiesAway();
    void drumsStrikeAtOnceAndDieAway_data();
    void drumsStrikeAtOnceAndDieAway();

private:
    QTemporaryDir generated;
};

void TestData::initTestCase()
{
    QVERIFY2(QFile::exists(kGenerator), qPrintable("build makedata first: " + kGenerator));
    QVERIFY(generated.isValid());
    QProcess generator;
    generator.start(kGenerator, {generated.path()});
    QVERIFY(generator.waitForFinished(kGeneratorTimeoutMs));
    QCOMPARE(generator.exitStatus(), QProcess::NormalExit);
    QVERIFY2(generator.exitCode() == 0, generator.readAllStandardError().constData());
}

void TestData::generatedFilesMatchCommitted_data()
{
    QTest::addColumn<QString>("name");
    for (const QString &name : kPictureFiles + kSoundFiles + kDrumFiles)
        QTest::newRow(qPrintable(name)) << name;
}

// data/ holds exactly what the generator makes: no hand-edited or stale file.
void TestData::generatedFilesMatchCommitted()
{
    QFETCH(QString, name);
    const QString fresh = generated.filePath(name), committed = kDataDirectory + name;
    QVERIFY2(QFile::exists(fresh), qPrintable("not generated: " + name));
    QVERIFY2(QFile::exists(committed), qPrintable("not in data/: " + name));
    if (name.endsWith(".png")) {
        // Pixels, not bytes: the PNG encoder may pack the same picture differently.
        const QImage made = QImage(fresh).convertToFormat(QImage::Format_ARGB32);
        const QImage kept = QImage(committed).convertToFormat(QImage::Format_ARGB32);
        QVERIFY(!made.isNull());
        QCOMPARE(made.size(), kept.size());
        // The lettering's outlines come from the system's font rasteriser,
        // whose releases may round an edge pixel's coverage the other way.
        const int difference = largestChannelDifference(made, kept);
        QVERIFY2(difference <= kRasteriserRounding,
                 qPrintable(QString("%1 differs from the generator's picture by %2").arg(name).arg(difference)));
    } else {
        QFile made(fresh), kept(committed);
        QVERIFY(made.open(QIODevice::ReadOnly) && kept.open(QIODevice::ReadOnly));
        QVERIFY2(made.readAll() == kept.readAll(), qPrintable(name + " differs from the generator's sound"));
    }
}

void TestData::pictureSizes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    // The background and the logo are drawn one texel to one pixel.
    QTest::newRow("menu background fills the window") << "menubg.png" << QSize(1024, 640);
    QTest::newRow("logo fills its rectangle") << "logo.png" << QSize(512, 213);
    QTest::newRow("grass") << "grass.png" << QSize(256, 256);
    QTest::newRow("shadow") << "shadow.png" << QSize(128, 128);
    // The sizes the desktop's icon theme asks for.
    for (int size : {48, 128, 256})
        QTest::newRow(qPrintable(QString("icon %1").arg(size))) << QString("icon-%1.png").arg(size) << QSize(size, size);
}

void TestData::pictureSizes()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    const QImage picture(kDataDirectory + name);
    QVERIFY2(!picture.isNull(), qPrintable("cannot read " + name));
    QCOMPARE(picture.size(), size);
}

// The logo is blended over the turning rays: only the lettering may cover them.
void TestData::logoIsCutOut()
{
    const QImage logo = loadPicture("logo.png");
    QVERIFY(logo.hasAlphaChannel());
    const int right = logo.width() - 1, bottom = logo.height() - 1;
    for (const QPoint &corner : {QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom), QPoint(right, bottom)})
        QCOMPARE(qAlpha(logo.pixel(corner)), 0);

    int opaque = 0, clear = 0;
    for (int y = 0; y < logo.height(); ++y)
        for (int x = 0; x < logo.width(); ++x) {
            const int alpha = qAlpha(logo.pixel(x, y));
            opaque += alpha == 255;
            clear += alpha == 0;
        }
    const int area = logo.width() * logo.height();
    QVERIFY2(opaque > area / 10, "the lettering should be solid");
    QVERIFY2(clear > area / 4, "the background should show around the lettering");
}

// The desktop shows the icon on any background: its rounded corners are
// clear and the tile itself is solid, at every size.
void TestData::iconIsARoundedTile()
{
    for (int size : {48, 128, 256}) {
        const QImage icon = loadPicture(QString("icon-%1.png").arg(size));
        QVERIFY(icon.hasAlphaChannel());
        const int last = size - 1, middle = size / 2;
        for (const QPoint &corner : {QPoint(0, 0), QPoint(last, 0), QPoint(0, last), QPoint(last, last)})
            QCOMPARE(qAlpha(icon.pixel(corner)), 0);
        for (const QPoint &inside : {QPoint(middle, middle), QPoint(size / 5, middle), QPoint(middle, size - size / 5)})
            QCOMPARE(qAlpha(icon.pixel(inside)), 255);
    }
}

void TestData::shadowFadesFromCentreToRim()
{
    const QImage shadow = loadPicture("shadow.png");
    const int centre = shadow.width() / 2, last = shadow.width() - 1;
    QVERIFY(qAlpha(shadow.pixel(centre, centre)) >= 140);
    QVERIFY(qAlpha(shadow.pixel(centre, centre)) <= 190);
    QCOMPARE(qAlpha(shadow.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(shadow.pixel(last, last)), 0);
    QCOMPARE(qAlpha(shadow.pixel(0, centre)), 0);
    int previous = 255;
    for (int x = centre; x <= last; ++x) {
        const QRgb pixel = shadow.pixel(x, centre);
        QVERIFY2(qAlpha(pixel) <= previous, "the shadow should fade outwards all the way");
        QCOMPARE(qGray(pixel) * qAlpha(pixel) / 255, 0);
        previous = qAlpha(pixel);
    }
}

// Floor tiles follow each other in depth and the picture is stretched across:
// where two copies meet, the lines differ no more than neighbouring lines
// inside the picture do.
// The floor is tinted white and grey in turn, so the grass must be mid-bright.
void TestData::grassTilesAndStaysMidBright()
{
    const QImage grass = loadPicture("grass.png");
    const int lastColumn = grass.width() - 1, lastRow = grass.height() - 1;
    double columnStep = 0, rowStep = 0;
    for (int i = 0; i < lastColumn; ++i)
        columnStep = std::max(columnStep, lineDifference(grass, true, i, i + 1));
    for (int i = 0; i < lastRow; ++i)
        rowStep = std::max(rowStep, lineDifference(grass, false, i, i + 1));

    QVERIFY2(lineDifference(grass, true, lastColumn, 0) <= columnStep, "left and right edges do not meet");
    QVERIFY2(lineDifference(grass, false, lastRow, 0) <= rowStep, "top and bottom edges do not meet");
    const double brightness = meanGrey(grass);
    QVERIFY2(brightness > 0.3 && brightness < 0.7, qPrintable(QString::number(brightness)));
}

void TestData::soundFormat_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("shortest");
    QTest::addColumn<double>("longest");
    for (int note = 1; note <= 4; ++note)
        QTest::newRow(qPrintable(kSoundFiles[note - 1])) << kSoundFiles[note - 1] << 1.0 << 2.0;
    QTest::newRow("noise.wav") << "noise.wav" << 6.0 << 10.0;
    for (const QString &drum : kDrumFiles)
        QTest::newRow(qPrintable(drum)) << drum << 0.05 << 0.5;
}

// What the mixer opens: 16-bit PCM at the output rate, mono or stereo.
void TestData::soundFormat()
{
    QFETCH(QString, name);
    QFETCH(double, shortest);
    QFETCH(double, longest);
    const Wave wave = readWave(kDataDirectory + name);
    QCOMPARE(wave.format, 1);
    QCOMPARE(wave.bitsPerSample, 16);
    QCOMPARE(wave.sampleRate, kSampleRate);
    QVERIFY(wave.channels == 1 || wave.channels == 2);
    QVERIFY2(wave.seconds() >= shortest && wave.seconds() <= longest, qPrintable(QString::number(wave.seconds())));
}

void TestData::notesSoundTheirPitches_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("frequency");
    // B flat, C, D and F: the horn's own note and the notes above it.
    QTest::newRow("note 1") << "vuvuzela1.wav" << 233.1;
    QTest::newRow("note 2") << "vuvuzela2.wav" << 261.6;
    QTest::newRow("note 3") << "vuvuzela3.wav" << 293.7;
    QTest::newRow("note 4") << "vuvuzela4.wav" << 349.2;
}

// Each note at its pitch (within a third of a semitone) and at full level,
// a little below clipping.
void TestData::notesSoundTheirPitches()
{
    QFETCH(QString, name);
    QFETCH(double, frequency);
    const Wave wave = readWave(kDataDirectory + name);
    QVERIFY(wave.frames() > 0);
    const double measured = fundamentalFrequency(wave.mono());
    const double cents = 1200.0 * std::log2(measured / frequency);
    QVERIFY2(std::abs(cents) < 33, qPrintable(QString("%1 Hz").arg(measured)));
    const double peak = peakDecibels(wave);
    QVERIFY2(peak > -4.5 && peak < -1.5, qPrintable(QString("peak %1 dBFS").arg(peak)));
}

// A note file holds whole cycles of its wave, so the loop carries the wave on
// without a jump in phase (which the ear hears as a click or a stutter).
void TestData::notesLoopInStep()
{
    QFETCH(QString, name);
    QFETCH(double, frequency);
    const Wave wave = readWave(kDataDirectory + name);
    QVERIFY(wave.frames() > 0);
    const double correlation = correlationAcrossWrap(wave.mono(), double(kSampleRate) / frequency);
    QVERIFY2(correlation > 0.9, qPrintable(QString::number(correlation)));
}

void TestData::soundsLoopWithoutClick_data()
{
    QTest::addColumn<QString>("name");
    for (const QString &name : kSoundFiles)
        QTest::newRow(qPrintable(name)) << name;
}

// Every sample plays in an endless loop: the jump from its last frame back to
// its first must be no bigger than the steps inside it.
void TestData::soundsLoopWithoutClick()
{
    QFETCH(QString, name);
    const Wave wave = readWave(kDataDirectory + name);
    QVERIFY(wave.frames() > 1);
    for (int c = 0; c < wave.channels; ++c) {
        const std::vector<int> samples = wave.channel(c);
        int largestStep = 0;
        for (std::size_t i = 1; i < samples.size(); ++i)
            largestStep = std::max(largestStep, std::abs(samples[i] - samples[i - 1]));
        const int wrapStep = std::abs(samples.front() - samples.back());
        QVERIFY2(wrapStep <= largestStep, qPrintable(QString("channel %1: %2 > %3").arg(c).arg(wrapStep).arg(largestStep)));
    }
}

// The stadium drone sits behind the menus; the notes the player blows must
// stand out clearly over it.
void TestData::backgroundNoiseIsQuieterThanNotes()
{
    const double noise = rmsDecibels(readWave(kDataDirectory + "noise.wav"));
    for (int note = 1; note <= 4; ++note) {
        const double level = rmsDecibels(readWave(kDataDirectory + kSoundFiles[note - 1]));
        QVERIFY2(noise <= level - 6.0, qPrintable(QString("note %1 at %2 dB, noise at %3 dB").arg(note).arg(level).arg(noise)));
    }
}

// The beat is where the click begins: it is at its loudest within its
// first 2 ms and has died away by its end, so that a click on every beat
// never runs into the next.
void TestData::clickSoundsAtOnceAndDiesAway()
{
    const Wave wave = readWave(kDataDirectory + kClickFile);
    const std::vector<int> samples = wave.channel(0);
    QVERIFY(!samples.empty());
    std::size_t loudest = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (std::abs(samples[i]) > std::abs(samples[loudest]))
            loudest = i;
    }
    QVERIFY2(loudest < std::size_t(kSampleRate / 500), qPrintable(QString::number(loudest)));
    const double peak = peakDecibels(wave);
    QVERIFY2(peak > -6 && peak < -2, qPrintable(QString::number(peak)));
    const std::size_t lastMs = std::size_t(kSampleRate / 1000);
    int tail = 0;
    for (std::size_t i = samples.size() - lastMs; i < samples.size(); ++i)
        tail = std::max(tail, std::abs(samples[i]));
    QVERIFY2(decibels(tail / 32768.0) < -40, qPrintable(QString::number(tail)));
}

void TestData::drumsStrikeAtOnceAndDieAway_data()
{
    QTest::addColumn<QString>("name");
    for (const QString &name : kDrumFiles)
        QTest::newRow(qPrintable(name)) << name;
}

// A hit is placed at the very frame it is due, so it must sound from its
// first millisecond; and it must end in silence, not cut off.
void TestData::drumsStrikeAtOnceAndDieAway()
{
    QFETCH(QString, name);
    const Wave wave = readWave(kDataDirectory + name);
    const std::vector<double> mono = wave.mono();
    QVERIFY(mono.size() > std::size_t(kSampleRate / 100));
    double first = 0, largest = 0;
    for (std::size_t i = 0; i < mono.size(); ++i) {
        largest = std::max(largest, std::abs(mono[i]));
        if (i < std::size_t(kSampleRate / 1000))
            first = std::max(first, std::abs(mono[i]));
    }
    QVERIFY2(decibels(first / largest) > -12.0, qPrintable(QString("first millisecond at %1 dB of the peak").arg(decibels(first / largest))));
    QVERIFY2(std::abs(mono.back()) < 1e-3, qPrintable(QString("ends at %1").arg(mono.back())));
}

QTEST_GUILESS_MAIN(TestData)
#include "tst_data.moc"
