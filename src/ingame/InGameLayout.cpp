#include "ingame/InGameLayout.h"

#include "cityview/AppServices.h"
#include "framework/Corvane.h"
#include "framework/FScreen.h"
#include "save/Profile.h"

namespace InGameLayout {

Vector2 HalfScreen() {
    if (!Corvane::screen) {
        return {};
    }
    return {Corvane::screen->width * 0.5f, Corvane::screen->height * 0.5f};
}

float AspectScale() {
    const IAppServices* app = AppServices::Installed();
    const float scale = app ? app->AspectScale() : 1.0f;
    return scale > 0.0f ? scale : 1.0f;
}

float AspectRatioDelta() {
    // The application's rule, which the HUD's corner widgets and the menu city follow too.
    IAppServices* app = AppServices::Installed();
    const float delta = app ? app->AspectRatioDelta() : 1.0f;
    return delta > 0.0f ? delta : 1.0f;
}

bool IsSkippingTransitions() {
    return Profile::Instance().IsSkippingTransitions();
}

} // namespace InGameLayout
