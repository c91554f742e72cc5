/*
 * Draws one fixed game frame from BusyFrame's constants, with no Game behind it. The spinner and
 * field go straight to OpenGL, the status texts and flash into the host's overlay, and the overlay
 * over them at the end. The host must be set before paint.
 */
#include "ReferenceGameFrame.h"

#include "BusyFrame.h"
#include "Honkarama.h"
#include "StraightforwardDrawing.h"

#include <QPainter>

namespace {

// The sounding instrument's size in the frame: any of the jitter's sizes
// costs the same.
const float JitterScale = 1.2f;

QFont gameFont(int pointSize)
{
    return QFont("Sans", pointSize, 75, false);
}

} // namespace

ReferenceGameFrame::ReferenceGameFrame(const Song& song)
    : song(song)
{
}

void ReferenceGameFrame::paint(QSize size)
{
    glClearColor(0.9f, 0.4f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    spinner.paint(size);
    StraightforwardDrawing::paintField(*host, size, song, BusyFrame::Position, BusyFrame::SoundingNote,
                                       JitterScale);
    glColor3f(0.8f, 1.0f, 1.0f);

    QPainter painter(&host->overlay);
    painter.setRenderHint(QPainter::Antialiasing);
    paintStatus(painter, size);
    paintFlash(painter, size);
    // Ends painting on the overlay before it is drawn over the field.
    painter.end();
    StraightforwardDrawing::paintOverlay(*host);
}

void ReferenceGameFrame::paintStatus(QPainter& painter, QSize size)
{
    painter.setFont(gameFont(30));
    const QFontMetrics metrics = painter.fontMetrics();
    const int h = metrics.height();
    // Room for nine digits is kept at the right edge and the score starts at its left, so the
    // seven digits of 1234567 leave two digits' space free.
    const int scoreX = size.width() - metrics.horizontalAdvance(QStringLiteral("000000000"));
    host->drawText(painter, QPoint(scoreX, h), QString::number(BusyFrame::Score));
    host->drawText(painter, QPoint(10, h), QString::number(BusyFrame::Combo) + QStringLiteral(" hit"));
    host->drawText(painter, QPoint(10, 2 * h + 10), QStringLiteral("6x"));
}

void ReferenceGameFrame::paintFlash(QPainter& painter, QSize size)
{
    painter.setFont(gameFont(60));
    const QString text = QStringLiteral("MISSED");
    // Half the text's width left of the middle centres it at whatever size the window has.
    const int x = size.width() / 2 - painter.fontMetrics().horizontalAdvance(text) / 2;
    host->drawText(painter, QPoint(x, 100), text);
}
