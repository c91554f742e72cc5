#include "SceneBase.h"

SceneBase::SceneBase()
    : QObject(nullptr)
{
}

void SceneBase::start()
{
}

void SceneBase::stop()
{
}

void SceneBase::keyPressEvent(QKeyEvent*)
{
}

void SceneBase::keyReleaseEvent(QKeyEvent*)
{
}

void SceneBase::paint(QSize)
{
}
