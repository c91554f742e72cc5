#pragma once

#include <QImage>

// The menu background, drawn over the whole 1024 x 640 window.
QImage makeMenuBackground();

// The game's name, drawn at 512 x 213 in the middle of the menus.
QImage makeLogo();

// The floor of the note field: one tile, repeated along and across.
QImage makeGrass();

// The soft round shadow under notes and instruments.
QImage makeShadow();

// The game's icon for the desktop's menus, `size` pixels square.
QImage makeIcon(int size);
