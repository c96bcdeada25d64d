// The upgrade toolbar drawn for real on an offscreen OpenGL ES 3 context over a london game: the desktop's bottom
// toolbar (counts beside the discs, two lines lit, the handle's bar) and a touch device's two wings (stacked
// discs, line buttons down the east side), compared with tests/data/asset_toolbar_<layout>.png; and a row of the
// weekly offer over the wings, tests/data/new_asset_row.png (QUELMIR_UPDATE_IMAGES=1 writes them anew).

#include "ImageCompare.h"
#include "LeakCheckPause.h"
#include "OffscreenStage.h"
#include "TestSupport.h"
#include "content/CityDefinition.h"
#include "content/ThemeDatabase.h"
#include "engine/Engine.h"
#include "engine/PngImage.h"
#include "engine/TweenManager.h"
#include "framework/Corvane.h"
#include "framework/FStage.h"
#include "framework/Scene.h"
#include "ingame/AssetPanel.h"
#include "ingame/LineButton.h"
#include "ingame/NewAssetPanel.h"
#include "music/AudioSystem.h"
#include "save/Profile.h"
#include "simulation/City.h"
#include "simulation/Game.h"
#include "simulation/Randomator.h"
#include "simulation/common/TimeInterval.h"
#include "simulation/network/AssetDatabase.h"
#include "text/LocaleDatabase.h"
#include "ui/Frame.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int Width = 1280;
constexpr int Height = 720;

// AllowedKinds: the bottom toolbar of a user-made city whose first line is selected, with the discs of the
// kinds that line takes around its button.
enum class Picture { Bottom, Wings, OfferRow, AllowedKinds };

PngImage Draw(Picture what, std::string& error) {
    const bool touchLayout = what == Picture::Wings || what == Picture::OfferRow;
    PngImage picture;
    OffscreenStage stage(Width, Height);
    if (!stage.Ok()) {
        error = stage.Error();
        return picture;
    }
    Engine& engine = Engine::Get();
    Corvane& corvane = stage.GetCorvane();
    std::unique_ptr<CityDefinition> london = CityDefinition::Load("london", false);
    if (!london) {
        error = "london did not load";
        return picture;
    }
    if (what == Picture::AllowedKinds) {
        london->SetIsUgc(true);
        london->SetCrossingStyle(CrossingStyle::Tunnel);
        std::vector<std::vector<AssetType>> allowed(7, {AssetType::Locomotive});
        allowed[0] = {AssetType::Locomotive, AssetType::Carriage, AssetType::Crossing};
        london->SetAllowedTrains(allowed);
    }
    AudioSystem hub;
    Randomator random(7);
    Game game(GameMode::CLASSIC, std::make_unique<City>(*london, &random, 0, false), &random, false, hub);
    UI::Frame frame;
    stage.GetScene().OverlayStage().AddChild(&frame);
    {
        AssetPanel panel(frame, game, touchLayout);
        Veldra::AssetDatabase& stock = game.Assets();
        stock.Reset();
        for (int i = 0; i < 3; ++i) {
            stock.AddAsset(AssetType::Line, false);
        }
        stock.AddAsset(AssetType::Locomotive, 6);
        stock.AddAsset(AssetType::Carriage, 2);
        stock.AddAsset(AssetType::Interchange, 1);
        stock.AddAsset(AssetType::Crossing, 2);
        panel.Restart();
        panel.Show(true);
        panel.SnapUp();
        panel.SetLineOpen(0, true);
        panel.SetLineOpen(1, true);
        if (what == Picture::AllowedKinds) {
            if (LineButton* first = panel.GetButton(0)) {
                first->SetIsSelected(true);
            }
        }
        std::unique_ptr<NewAssetPanel> row;
        if (what == Picture::OfferRow) {
            row = std::make_unique<NewAssetPanel>(london->GetTheme());
            row->AddButton(game.GetCity(), AssetType::Carriage, 1, false);
            row->AddButton(game.GetCity(), AssetType::Locomotive, 2, false);
            row->Build(0.5f, 0.5f);
            frame.AddPanel(*row, Vector2(0.0f, -35.0f));
        }
        // Let everything settle: the queue, the raises and the buttons growing in.
        for (int frameIndex = 0; frameIndex < 240; ++frameIndex) {
            engine.Time().BeginFrame(1.0f / 60.0f);
            corvane.Update();
            panel.Update(TimeInterval(1.0f / 60.0f, TimeScale::Single));
            TweenManager::Instance().Update(1.0f / 60.0f);
            panel.LateUpdate();
            corvane.LateUpdate();
        }
        stage.Capture(picture, error);
        TweenManager::Instance().StopAll();
        if (row) {
            row->RemoveFromContainer();
        }
    }
    frame.RemoveFromContainer();
    return picture;
}

class AssetToolbarImage : public ::testing::TestWithParam<Picture> {
protected:
    GlobalStateGuard guard;
};

TEST_P(AssetToolbarImage, DrawsTheButtonsTheirCountsAndTheLitLinesAsStored) {
    [[maybe_unused]] LeakCheckPause pause;
    // An offer shows its description only for a kind the player has never chosen: a fresh profile's picture,
    // whatever an earlier test chose.
    Profile::Instance().Reset();
    LocaleDatabase::Instance().Load();
    ThemeDatabase::Instance().Load();
    std::string error;
    const PngImage picture = Draw(GetParam(), error);
    SKIP_OR_FAIL_WITHOUT_PICTURE(picture, error);
    static const char* const stored[] = {"asset_toolbar_bottom", "asset_toolbar_wings", "new_asset_row",
                                         "asset_toolbar_allowed_kinds"};
    EXPECT_MATCHES_STORED_IMAGE(picture, stored[static_cast<int>(GetParam())]);
}

std::string PictureName(const ::testing::TestParamInfo<Picture>& info) {
    static const char* const names[] = {"Bottom", "Wings", "OfferRow", "AllowedKinds"};
    return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Layouts, AssetToolbarImage,
                         ::testing::Values(Picture::Bottom, Picture::Wings, Picture::OfferRow, Picture::AllowedKinds),
                         PictureName);

} // namespace
