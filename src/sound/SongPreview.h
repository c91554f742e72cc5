#ifndef SONGPREVIEW_H
#define SONGPREVIEW_H

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <memory>

class SDLAudioObject;
class Song;
class Vuvuzela;

// A song heard before it is played: once a song has stayed highlighted for
// a moment, its first notes sound on the vuvuzela at the song's tempo,
// quieter than in a game, for a few seconds at most, with the menu's noise
// turned down meanwhile. Highlighting another song, or none, stops it at
// once.
class SongPreview : public QObject
{
    Q_OBJECT
public:
    // How long a song stays highlighted before it is heard.
    static constexpr int DwellMs = 500;
    // The longest a song is heard.
    static constexpr int LongestMs = 8000;
    // The instrument sounds at half the horn's volume, the noise meanwhile
    // at a quarter of its own.
    static constexpr int InstrumentShare = 2;
    static constexpr int LoweredNoiseShare = 4;
    // What noteAt gives once the preview is over.
    static constexpr int Ended = -1;

    // `noise` is the menu's background sound, turned down while a song is
    // heard; the preview does not own it.
    explicit SongPreview(SDLAudioObject* noise);
    ~SongPreview() override;

    // Starts the wait for `song` to be heard, stopping whatever sounds;
    // nullptr only stops.
    void highlight(const Song* song);
    // Silence at once, the noise back at its full volume.
    void stop();
    bool isSounding() const { return sounding; }
    // The instrument it is heard on; nullptr before the first song is heard.
    const Vuvuzela* instrument() const { return vuvuzela.get(); }

    // The note heard `ms` after the preview starts, 0 for a rest: the song
    // from its first note on, one slot a beat. Ended after LongestMs, after
    // the song's last slot, and at once for a song without notes.
    static int noteAt(const Song& song, qint64 ms);

private slots:
    void begin();
    void tick();

private:
    void sound(int note);

    SDLAudioObject* noise;
    // The noise's own volume, given back when the song is no longer heard.
    int noiseVolume = 0;
    std::unique_ptr<Vuvuzela> vuvuzela;
    const Song* song = nullptr;
    QTimer dwell;
    QTimer ticks;
    QElapsedTimer clock;
    bool sounding = false;
    int heardNote = 0;
};

#endif
