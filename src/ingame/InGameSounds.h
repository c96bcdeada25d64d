#pragma once
// The interface sounds of the in-game screens' transitions, scheduled on the active audio hub now.

#include "content/GameScreen.h"
#include "music/UIEventType.h"

namespace InGameSounds {

// `duration` seconds, or -1 for none; `screen` the screen the event is about (None: no screen in particular); `toScreen`: the
// screen goes to another screen rather than back to play.
void Schedule(UIEventType type, float duration, GameScreen screen, bool toScreen = false);

} // namespace InGameSounds
