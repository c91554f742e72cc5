#ifndef TITLESCREEN_H
#define TITLESCREEN_H

#include "SceneBase.h"

#include <QTimer>

class BGSpinner;

// The first screen: background, turning rays, logo and "Press any key".
class TitleScreen : public SceneBase
{
    Q_OBJECT
public:
    explicit TitleScreen(BGSpinner* spinner);

    void start() override;
    void stop() override;
    ScreenKeys::Screen keysScreen() const override;

    QTimer timer;
    BGSpinner* spinner;

public slots:
    void keyPressEvent(QKeyEvent* event) override;
    void paint(QSize size) override;

protected slots:
    void timeout();
};

#endif
