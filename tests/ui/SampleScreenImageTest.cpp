// A settings-like screen built from panels (a title, a paragraph, two buttons, a checkbox and a select, and the back
// arrow in the corner) drawn for real on an offscreen OpenGL ES 3 context at a wide phone's and a tablet's resolution,
// in the edition's language, and compared with tests/data/ui_sample_screen_<w>x<h>.png (QUELMIR_UPDATE_IMAGES=1 writes
// them anew; each frame is also saved as ..._actual.png in the temporary folder).

#include "ImageCompare.h"
#include "LeakCheckPause.h"
#include "OffscreenStage.h"
#include "TestSupport.h"
#include "engine/Engine.h"
#include "engine/PngImage.h"
#include "engine/TweenManager.h"
#include "framework/Corvane.h"
#include "framework/FStage.h"
#include "framework/Scene.h"
#include "framework/text/FontDatabase.h"
#include "text/LocaleDatabase.h"
#include "ui/Frame.h"
#include "ui/LabelButton.h"
#include "ui/Panel.h"
#include "ui/Screen.h"
#include "ui/Select.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

class SampleScreen : public UI::Screen {
public:
    SampleScreen() : UI::Screen(nullptr), panel(nullptr, 520.0f, false, nullptr) {
        // Sizes a step below the menu's, so that the whole block fits a wide phone's screen unscaled.
        panel.AddTitle(StringKey(StringId::OPTIONS), FontDatabase::Helvetica60Bold, TextHeight::CHARACTER, 0.0f, 14.0f);
        panel.AddParagraph(StringKey(StringId::CLASSIC_DESCRIPTION), FontDatabase::Helvetica22, TextJustification::Left,
                           0.0f, 10.0f);
        panel.AddButton(StringKey(StringId::RESUME), ButtonFlags::SMALL);
        panel.AddButton(StringKey(StringId::RESTART), ButtonFlags::TINY);
        panel.SetBottomMargin(30.0f); // the round checkbox stands taller than its text
        panel.AddCheckbox(StringId::NIGHT_MODE, CheckboxStyle::OPTION, true, {});
        Select* volume = panel.AddSelect(StringId::VOLUME, {}, false, true, 1, 160.0f, false);
        volume->AddOption(StringKey(StringId::VOLUME_QUIET), SelectData(0), false);
        volume->AddOption(StringKey(StringId::VOLUME_MEDIUM), SelectData(1), true);
        volume->AddOption(StringKey(StringId::VOLUME_LOUD), SelectData(2), false);
        GetFrame().AddPanel(panel);
        SetBackDirection(CardinalDirection::WEST);
    }
    ~SampleScreen() override { panel.Release(); }

    Panel panel;
};

// The screen drawn at `width` x `height` pixels with the game's resolution levels; an empty picture without GL.
PngImage Draw(int width, int height, std::string& error) {
    PngImage picture;
    OffscreenStage stage(width, height);
    if (!stage.Ok()) {
        error = stage.Error();
        return picture;
    }
    Engine& engine = Engine::Get();
    Corvane& corvane = stage.GetCorvane();
    SampleScreen screen;
    screen.AddToUI();
    screen.HandleTransitionIn(nullptr);
    // Let the buttons settle (they grow in from their first frame).
    for (int frame = 0; frame < 60; ++frame) {
        engine.Time().BeginFrame(1.0f / 60.0f);
        corvane.Update();
        TweenManager::Instance().Update(1.0f / 60.0f);
        corvane.LateUpdate();
    }
    stage.Capture(picture, error);
    screen.Release();
    TweenManager::Instance().StopAll();
    return picture;
}

class SampleScreenImage : public ::testing::TestWithParam<std::pair<int, int>> {
protected:
    GlobalStateGuard guard;
};

TEST_P(SampleScreenImage, LaysOutThePanelAndTheBackArrowAsStored) {
    [[maybe_unused]] LeakCheckPause pause;
    LocaleDatabase::Instance().Load();
    const auto [width, height] = GetParam();
    std::string error;
    const PngImage picture = Draw(width, height, error);
    SKIP_OR_FAIL_WITHOUT_PICTURE(picture, error);
    EXPECT_MATCHES_STORED_IMAGE(picture, "ui_sample_screen_" + std::to_string(width) + "x" + std::to_string(height));
}

INSTANTIATE_TEST_SUITE_P(Resolutions, SampleScreenImage,
                         ::testing::Values(std::make_pair(1280, 720), std::make_pair(2048, 1536)),
                         [](const auto& param) {
                             return std::to_string(param.param.first) + "x" + std::to_string(param.param.second);
                         });

} // namespace
