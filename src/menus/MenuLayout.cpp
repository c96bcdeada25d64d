/*
 * Reads screen measures afresh on each call from the application, screen and platform, with a
 * neutral value when one is absent.
 */
#include "menus/MenuLayout.h"

#include "cityview/AppServices.h"
#include "framework/Corvane.h"
#include "framework/FScreen.h"
#include "platform/Platform.h"

namespace MenuLayout {

float AspectScale() {
    const IAppServices* app = AppServices::Installed();
    const float s = app ? app->AspectScale() : 1.0f;
    // A scale of 0 becomes 1, so callers can divide by the result.
    return s != 0.0f ? s : 1.0f;
}

float HalfWidth() {
    return Corvane::screen ? Corvane::screen->width * 0.5f : 0.0f;
}

float HalfHeight() {
    return Corvane::screen ? Corvane::screen->height * 0.5f : 0.0f;
}

Vector2 SafeAreaOffset(CardinalDirection direction) {
    return Platform::HasInstance() ? Platform::Instance().GetSafeAreaOffset(direction) : Vector2();
}

} // namespace MenuLayout
