#include "OverlayRecording.h"

#include <QDataStream>
#include <QPaintEngine>
#include <QPainterPath>

namespace {

// What each recorded call is, so that calls of different kinds with alike
// arguments never read the same.
enum class Call : quint8 {
    State,
    Rects,
    Lines,
    Path,
    Points,
    Polygon,
    Pixmap,
    Image,
    Text,
};

} // namespace

// Writes every call into one stream of bytes. It claims every feature, so
// the painter hands it each primitive as it is, untransformed, with the
// transform in the state, and never breaks one down for it; what it does
// not take itself (ellipses, tiled pixmaps) the engine's defaults turn
// into paths and pixmaps, which it does.
class OverlayRecording::Engine : public QPaintEngine
{
public:
    Engine()
        : QPaintEngine(AllFeatures)
        , out(&bytes, QIODevice::WriteOnly)
    {
    }

    const QByteArray& operations() const { return bytes; }
    QDataStream& stream() { return out; }

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return User; }

    void updateState(const QPaintEngineState& state) override
    {
        const QPaintEngine::DirtyFlags dirty = state.state();
        out << quint8(Call::State) << int(dirty);
        if (dirty & DirtyPen)
            out << state.pen();
        if (dirty & DirtyBrush)
            out << state.brush();
        if (dirty & DirtyBrushOrigin)
            out << state.brushOrigin();
        if (dirty & DirtyBackground)
            out << state.backgroundBrush();
        if (dirty & DirtyBackgroundMode)
            out << int(state.backgroundMode());
        if (dirty & DirtyFont)
            out << state.font();
        if (dirty & DirtyTransform)
            out << state.transform();
        if (dirty & DirtyClipEnabled)
            out << state.isClipEnabled();
        if (dirty & DirtyClipRegion)
            out << int(state.clipOperation()) << state.clipRegion();
        if (dirty & DirtyClipPath)
            out << int(state.clipOperation()) << state.clipPath();
        if (dirty & DirtyHints)
            out << int(state.renderHints());
        if (dirty & DirtyCompositionMode)
            out << int(state.compositionMode());
        if (dirty & DirtyOpacity)
            out << state.opacity();
    }

    void drawRects(const QRectF* rects, int count) override
    {
        out << quint8(Call::Rects) << count;
        for (int i = 0; i < count; ++i)
            out << rects[i];
    }

    void drawLines(const QLineF* lines, int count) override
    {
        out << quint8(Call::Lines) << count;
        for (int i = 0; i < count; ++i)
            out << lines[i];
    }

    void drawPath(const QPainterPath& path) override { out << quint8(Call::Path) << path; }

    void drawPoints(const QPointF* points, int count) override
    {
        out << quint8(Call::Points) << count;
        for (int i = 0; i < count; ++i)
            out << points[i];
    }

    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override
    {
        out << quint8(Call::Polygon) << int(mode) << count;
        for (int i = 0; i < count; ++i)
            out << points[i];
    }

    // A picture is known by its cache key, which Qt changes whenever its
    // pixels change: writing down the pixels themselves would cost what
    // painting them does.
    void drawPixmap(const QRectF& target, const QPixmap& pixmap, const QRectF& source) override
    {
        out << quint8(Call::Pixmap) << target << pixmap.cacheKey() << source;
    }

    void drawImage(const QRectF& target, const QImage& image, const QRectF& source,
                   Qt::ImageConversionFlags flags) override
    {
        out << quint8(Call::Image) << target << image.cacheKey() << source << int(flags);
    }

    void drawTextItem(const QPointF& position, const QTextItem& text) override
    {
        out << quint8(Call::Text) << position << text.text() << text.font() << int(text.renderFlags());
    }

private:
    QByteArray bytes;
    QDataStream out;
};

OverlayRecording::OverlayRecording(const QImage& overlay)
    : overlay(overlay)
    , engine(new Engine)
{
    engine->stream() << overlay.size() << overlay.devicePixelRatioF() << int(overlay.format());
}

OverlayRecording::~OverlayRecording() = default;

QPaintEngine* OverlayRecording::paintEngine() const
{
    return engine.get();
}

const QByteArray& OverlayRecording::operations() const
{
    return engine->operations();
}

int OverlayRecording::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth:
        return overlay.width();
    case PdmHeight:
        return overlay.height();
    case PdmWidthMM:
        return overlay.widthMM();
    case PdmHeightMM:
        return overlay.heightMM();
    case PdmNumColors:
        return overlay.colorCount();
    case PdmDepth:
        return overlay.depth();
    case PdmDpiX:
        return overlay.logicalDpiX();
    case PdmDpiY:
        return overlay.logicalDpiY();
    case PdmPhysicalDpiX:
        return overlay.physicalDpiX();
    case PdmPhysicalDpiY:
        return overlay.physicalDpiY();
    case PdmDevicePixelRatio:
        return overlay.devicePixelRatio();
    case PdmDevicePixelRatioScaled:
        return int(overlay.devicePixelRatioF() * devicePixelRatioFScale());
    }
    return QPaintDevice::metric(metric);
}
