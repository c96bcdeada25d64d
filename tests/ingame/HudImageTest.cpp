// The heads-up display over a london game drawn for real on an offscreen OpenGL ES 3 context: by day (noon, the
// day colours) and by night (10 pm, the night mode on), in the condensed phone layout and the desktop layout, with
// the speed buttons folded out and a score of 1234. Compared with tests/data/hud_<layout>_<time>.png
// (QUELMIR_UPDATE_IMAGES=1 writes them anew; each frame is also saved as ..._actual.png in the temporary folder).

#include "ImageCompare.h"
#include "LeakCheckPause.h"
#include "OffscreenStage.h"
#include "TestSupport.h"
#include "content/ThemeDatabase.h"
#include "engine/PngImage.h"
#include "ingame/HudPictureTestSupport.h"
#include "save/Profile.h"
#include "simulation/DeviceClass.h"
#include "text/LocaleDatabase.h"

#include <gtest/gtest.h>
#include <string>

namespace {

struct Shot {
    const char* name;
    bool condensed;
    bool night;
};

class HudImage : public ::testing::TestWithParam<Shot> {
protected:
    GlobalStateGuard guard;
};

TEST_P(HudImage, DrawsTheClockSpeedButtonsScoreAndBackButtonAsStored) {
    [[maybe_unused]] LeakCheckPause pause;
    LocaleDatabase::Instance().Load();
    ThemeDatabase::Instance().Load();
    const bool wasPhone = SimulationDevice::IsPhone();
    SimulationDevice::SetIsPhone(true);
    std::string error;
    const PngImage picture = DrawLondonHud(GetParam().condensed, GetParam().night, error);
    SimulationDevice::SetIsPhone(wasPhone);
    SKIP_OR_FAIL_WITHOUT_PICTURE(picture, error);
    EXPECT_MATCHES_STORED_IMAGE(picture, std::string("hud_") + GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Layouts, HudImage,
                         ::testing::Values(Shot{"condensed_day", true, false}, Shot{"condensed_night", true, true},
                                           Shot{"desktop_day", false, false}, Shot{"desktop_night", false, true}),
                         [](const auto& param) { return std::string(param.param.name); });

} // namespace
