/*
 * Hands the transition sounds of the in-game screens to the active audio system, with no audio
 * profile set.
 */
#include "ingame/InGameSounds.h"

#include "music/AudioEvent.h"
#include "music/AudioSystem.h"

namespace InGameSounds {

void Schedule(UIEventType type, float duration, GameScreen screen, bool toScreen) {
    AudioSystem::Active().ScheduleEvent(
        AudioEvent::CreateUIEvent(type, UIAudioProfile::None, nullptr, duration, screen, toScreen));
}

} // namespace InGameSounds
