/*
 * Draws one fixed editor frame in two layers: the background and note field in OpenGL, then the
 * labels and help through a QPainter on the host's overlay, which is put over the field last.
 * Song, position and texts are set at construction, so repeated paints differ at most by the
 * spinner. The host must be set before paint.
 */
#include "ReferenceEditorFrame.h"

#include "Honkarama.h"
#include "SongEditor.h"
#include "StraightforwardDrawing.h"

#include <QPainter>
#include <cmath>

ReferenceEditorFrame::ReferenceEditorFrame(const Song& song, double position, const QString& message,
                                           const QStringList& helpLines)
    : song(song)
    , position(position)
    , message(message)
    , helpLines(helpLines)
{
}

void ReferenceEditorFrame::paint(QSize size)
{
    glClearColor(0.9f, 0.4f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    spinner.paint(size);
    StraightforwardDrawing::paintField(*host, size, song, position, 0, 1.0f);

    QPainter painter(&host->overlay);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(QFont("Sans", 30, 75, false));
    const QFontMetrics metrics = painter.fontMetrics();
    const double top = metrics.height() + 10.0;
    paintLabel(painter, message, QPointF(20.0, top), QPointF(0.0, 3.0));
    // Rounded down, so position 20.37 reads "Beat 20".
    const QString beatLabel = QStringLiteral("Beat %1").arg(std::floor(position));
    paintLabel(painter, beatLabel, QPointF(size.width() - metrics.horizontalAdvance(beatLabel) - 10.0, top),
               QPointF(3.0, 3.0));
    SongEditor::paintHelp(painter, size, helpLines);
    // The painter has to finish with the overlay before it is drawn to the window.
    painter.end();
    StraightforwardDrawing::paintOverlay(*host);
}

void ReferenceEditorFrame::paintLabel(QPainter& painter, const QString& text, const QPointF& baseline,
                                      const QPointF& shadowOffset)
{
    // The shadow goes first so that the red text covers it.
    painter.setPen(QColor(0, 0, 0));
    painter.drawText(baseline + shadowOffset, text);
    painter.setPen(QColor(127, 29, 29));
    painter.drawText(baseline, text);
}
