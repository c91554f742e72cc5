#ifndef REFERENCEGAMEFRAME_H
#define REFERENCEGAMEFRAME_H

#include "BGSpinner.h"
#include "SceneBase.h"
#include "Song.h"

class QPainter;

// The busy game frame drawn the straightforward way, with the same texts as
// the game: the yardstick the game's own drawing is measured against.
class ReferenceGameFrame : public SceneBase
{
public:
    explicit ReferenceGameFrame(const Song& song);
    void paint(QSize size) override;

private:
    void paintStatus(QPainter& painter, QSize size);
    void paintFlash(QPainter& painter, QSize size);

    Song song;
    BGSpinner spinner;
};

#endif
