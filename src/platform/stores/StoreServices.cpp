/*
 * Picks the clock, frame counter and preferences on each call: an installed hook or pointer wins,
 * and the engine is reached only without one.
 */
#include "platform/stores/StoreServices.h"

#include "engine/Engine.h"

double StoreServices::Now() const {
    return realtime ? realtime() : Engine::Get().Time().RealtimeSinceStartup();
}

long long StoreServices::FrameCount() const {
    return frameCount ? frameCount() : static_cast<long long>(Engine::Get().Time().FrameCount());
}

Preferences& StoreServices::Prefs() const {
    return preferences != nullptr ? *preferences : Engine::Get().Prefs();
}
