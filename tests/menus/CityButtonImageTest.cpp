// The desktop's city cards drawn for real on an offscreen OpenGL ES 3 context and compared with the stored picture
// tests/data/city_cards_desktop.png (QUELMIR_UPDATE_IMAGES=1 rewrites it): London's card, whose second line names
// the city in its own language, and the saved-game face of a zen game of London's alternate city.

#include "ImageCompare.h"
#include "MenuTestSupport.h"
#include "SavedGamesTestSupport.h"
#include "content/CityDatabase.h"
#include "content/CityDefinition.h"
#include "framework/FInstancedGeoSprite.h"
#include "framework/Scene.h"
#include "geometry/GeoFactory.h"
#include "menus/CityButton.h"
#include "menus/CityButtonSkin.h"
#include "menus/MenuScreen.h"
#include "ui/Frame.h"
#include "ui/Panel.h"
#include "ui/Screen.h"

#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

namespace {

class CityButtonImageTest : public DrawnMenuTest {};

// A bare overlay screen to show cards on their own.
class CardShowcase : public UI::Screen {
public:
    using UI::Screen::Screen;
};

} // namespace

TEST_F(CityButtonImageTest, TheDesktopsCityCardAndSavedGameCard) {
    StartOnABareStage();
    if (IsSkipped() || HasFatalFailure()) {
        return;
    }
    const CityDefinition& london = *CityDatabase::Instance().Item("london");
    ASSERT_NE(london.AlternateCity(), nullptr);
    std::unique_ptr<GameArchive> archive =
        SavedGameOf(london.AlternateCity()->Id(), "phone-1", "Pixel 7", 3, GameMode::ZEN);
    ASSERT_TRUE(archive);
    archive->SetPeakRollingScore(1864);

    const Theme* theme = GetMenu()->GetTheme();
    CardShowcase showcase(theme);
    showcase.AddToUI();
    showcase.SetIsVisible(true);
    const auto& desktop = CityButtonSkin::Layout::Desktop();
    CityButton cityCard(theme, london, nullptr, desktop);
    CityButton savedCard(theme, *archive, nullptr, desktop);
    // Each card over the highlight its carousel puts behind the focus (the desktop's size), in the card's colour:
    // the city screen's on the layer above the map's land, the resume screen's below it.
    const Vector2 highlightCentre(109.0f, -148.0f);
    std::vector<std::unique_ptr<FInstancedGeoSprite>> highlights;
    for (auto [card, x, layer] : {std::tuple(&cityCard, -250.0f, 1), std::tuple(&savedCard, 30.0f, 0)}) {
        card->SetPosition(x, 140.0f);
        card->SetFocalDistance(0.0f);
        card->Dock(false);
        auto highlight = std::make_unique<FInstancedGeoSprite>(GeoFactory::Instance().UnitSquare(),
                                                               Scene::Current()->MenuBackgroundPartitionId(), layer);
        highlight->SetScaleX(118.0f);
        highlight->SetScaleY(275.0f);
        highlight->SetPosition(card->GetPosition() + highlightCentre);
        highlight->SetColor(card->Skin().BackgroundColor().GetColor(theme));
        showcase.GetFrame().AddChild(highlight.get());
        showcase.GetFrame().AddChild(card);
        highlights.push_back(std::move(highlight));
    }
    showcase.GetFrame().SetScale(1.0f);
    Frames(2);
    EXPECT_MATCHES_STORED_IMAGE(Draw(), "city_cards_desktop");
    for (CityButton* card : {&cityCard, &savedCard}) {
        showcase.GetFrame().RemoveChild(card);
        card->Release();
    }
    for (auto& highlight : highlights) {
        showcase.GetFrame().RemoveChild(highlight.get());
    }
    showcase.Release();
}
