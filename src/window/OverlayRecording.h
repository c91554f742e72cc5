#ifndef OVERLAYRECORDING_H
#define OVERLAYRECORDING_H

#include <QByteArray>
#include <QImage>
#include <QPaintDevice>
#include <memory>

// What a scene paints on the text overlay in one frame, written down
// instead of painted: every call that reaches the painter's engine, with
// the pen, font, transform and the rest of the state it is made in. Two
// frames whose recordings are equal paint the same overlay, so the window
// can lay the last one again rather than paint, send and clear it anew.
//
// The recording answers for the overlay it stands for: its size, pixel
// ratio and resolution are the overlay's, so texts are measured and laid
// out as they would be there, and a painter scales to it the same way.
class OverlayRecording : public QPaintDevice
{
public:
    explicit OverlayRecording(const QImage& overlay);
    ~OverlayRecording() override;

    QPaintEngine* paintEngine() const override;
    // Everything painted so far, the overlay's geometry first.
    const QByteArray& operations() const;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    class Engine;

    const QImage& overlay;
    std::unique_ptr<Engine> engine;
};

#endif
