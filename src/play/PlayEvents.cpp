/*
 * Ignores every event by default, so a listener overrides only some.
 */
#include "PlayEvents.h"

PlayEvents::~PlayEvents() = default;

void PlayEvents::soundNote(int)
{
}

void PlayEvents::fadeNote()
{
}

void PlayEvents::silenceNote()
{
}

void PlayEvents::multiplierRaised()
{
}

void PlayEvents::beatFailed(bool)
{
}
