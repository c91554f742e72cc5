#ifndef REFERENCEEDITORFRAME_H
#define REFERENCEEDITORFRAME_H

#include "BGSpinner.h"
#include "SceneBase.h"
#include "Song.h"

#include <QString>
#include <QStringList>

class QPainter;

// An editor frame drawn the straightforward way, with the same labels as the
// editor: the yardstick the editor's own drawing is measured against.
class ReferenceEditorFrame : public SceneBase
{
public:
    ReferenceEditorFrame(const Song& song, double position, const QString& message, const QStringList& helpLines);
    void paint(QSize size) override;

private:
    void paintLabel(QPainter& painter, const QString& text, const QPointF& baseline, const QPointF& shadowOffset);

    Song song;
    double position;
    QString message;
    QStringList helpLines;
    BGSpinner spinner;
};

#endif
