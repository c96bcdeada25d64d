// The edition's pictures drawn at build time: a picture for every achievement of the panel's texts, the per-mode
// pictures of the ones shown mode by mode, the fall-back picture, and the age-rating badge, all loadable as
// atlases.
#include "china/AchievementModel.h"
#include "china/AchievementView.h"
#include "china/PellwickTool.h"
#include "engine/Engine.h"
#include "framework/FAtlasManager.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// The model read from the built resources with the built translation table, dropped again afterwards.
class BuiltModel {
public:
    BuiltModel() : previous(PellwickTool::AchievementEnToChDic()) {
        EXPECT_TRUE(PellwickTool::GetAchievementIdEnToChTranslate());
        AchievementModel::Instance().LoadAchieveFromResources();
    }
    ~BuiltModel() {
        AchievementModel::ResetInstance();
        PellwickTool::SetAchievementEnToChDic(previous);
    }

private:
    PellwickTable previous;
};

} // namespace

TEST(EditionImages, EveryAchievementOfThePanelHasItsPicturesAndEveryAtlasLoads) {
    BuiltModel built;
    FAtlasManager manager(&Engine::Get().GetResources());
    const std::string path = AchievementView::altasPath;
    ASSERT_TRUE(manager.LoadAtlas(path + "Ach_IconsAtlas")) << Engine::Get().GetResources().Root();
    ASSERT_TRUE(manager.LoadAtlas(path + "Ach_InfoAltas"));
    ASSERT_TRUE(manager.LoadAtlas(path + "AgeRatingLogo"));
    EXPECT_NE(manager.GetElementWithName("AgeRatingLogo"), nullptr);
    EXPECT_NE(manager.GetElementWithName(AchievementView::FallbackSprite), nullptr);

    const AchievementModel& model = AchievementModel::Instance();
    ASSERT_FALSE(model.AchieveMessageDic().empty());
    ASSERT_FALSE(model.AchieveID().empty());
    for (const auto& [title, message] : model.AchieveMessageDic()) {
        EXPECT_NE(manager.GetElementWithName(title), nullptr) << title;
    }
    for (const std::string& title : model.AchieveID()) {
        for (const char* suffix : {"01", "02", "03", "04", "05"}) {
            FAtlasElement* element = manager.GetElementWithName(title + suffix);
            ASSERT_NE(element, nullptr) << title << suffix;
            EXPECT_GT(element->sourceSize.x, 0.0f);
        }
    }

    // The panel's own reading of the tables names the same pictures.
    AchievementView::ResetInstance();
    AchievementView::Instance().InitView();
    const AchievementView& view = AchievementView::Instance();
    EXPECT_TRUE(view.IconAltas().Has(AchievementView::FallbackSprite));
    EXPECT_EQ(view.LoadSprite(model.AchieveID().front() + "04"), model.AchieveID().front() + "04");
    EXPECT_EQ(view.LoadSprite("no such picture"), AchievementView::FallbackSprite);
    AchievementView::ResetInstance();
}
