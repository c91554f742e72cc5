#ifndef BGSPINNER_H
#define BGSPINNER_H

#include <QObject>
#include <QSize>
#include <QTimer>

// The turning fan of orange rays behind the menus, the game and the editor.
// One spinner can pass from scene to scene so the rotation never jumps.
class BGSpinner : public QObject
{
    Q_OBJECT
public:
    BGSpinner();

    void paint(QSize size);

    QTimer timer;
    double angle = 0.0;

public slots:
    void start();
    void stop();

protected slots:
    void timeout();
};

#endif
