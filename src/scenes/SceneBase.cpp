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

bool SceneBase::agreesToClose()
{
    return true;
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
