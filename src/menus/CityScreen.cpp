#include "menus/CityScreen.h"

#include "content/CityDatabase.h"
#include "content/CityDefinition.h"
#include "content/UIConstants.h"
#include "engine/Engine.h"
#include "framework/text/FontDatabase.h"
#include "menus/Menu.h"
#include "music/AudioSystem.h"
#include "simulation/City.h"
#include "simulation/Game.h"
#include "simulation/Scenario.h"
#include "ui/Icon.h"
#include "ui/Label.h"
#include "ui/LabelButton.h"
#include "ui/Panel.h"

#include <algorithm>

CityScreen::CityScreen(Menu& menu) : MenuScreen(menu) {
    SetScale(0.65f);
    SetRotation(45.0f);
    SetBackOption(MenuOption::Home, CardinalDirection::WEST, KeyCode::Escape);
    for (CityDefinition* city : CityDatabase::Instance().PlayableCities()) {
        if (!city->IsDisabled()) {
            cities.push_back(city);
        }
    }

    infoPanel = std::make_unique<Panel>(theme, 360.0f, false, nullptr);
    nameLabel = infoPanel->AddTitle(StringKey(StringId::LONDON), FontDatabase::Helvetica24);
    infoPanel->AddWhitespace(10.0f);
    lockLabel = infoPanel->AddParagraph(StringKey(), nullptr, TextJustification::Left);
    infoPanel->Build(0.5f, 0.5f);
    GetFrame().AddPanel(*infoPanel, Vector2(0.0f, 40.0f));

    playPanel = std::make_unique<Panel>(theme, -1.0f, true, nullptr);
    playButton = playPanel->AddButton(
        StringKey(StringId::PLAY), ButtonFlags::LARGE,
        std::make_unique<Icon>(theme, CardinalDirection::EAST, UI::Constants::WHITE, -1.0f, 0),
        [this](UI::Button*, const FTouch*) { OnPlay(); }, 0.5f, KeyCode::Return, 0, true);
    modeButton = playPanel->AddButton(
        StringKey(StringId::MODE), ButtonFlags::DEFAULT, nullptr, [this](UI::Button*, const FTouch*) { OnMode(); },
        0.5f, KeyCode::None, 0, true);
    playPanel->Build(0.5f, 0.5f);
    GetFrame().AddPanel(*playPanel, Vector2(0.0f, -90.0f));

    Profile::Instance().AddGameModeListener(*this);
    Select(cities.empty() ? -1 : 0);
}

CityScreen::~CityScreen() {
    Release();
}

void CityScreen::Release() {
    if (released) {
        return;
    }
    released = true;
    infoPanel->Release();
    playPanel->Release();
    MenuScreen::Release();
}

const CityDefinition* CityScreen::Selection() const {
    return selection >= 0 ? cities[static_cast<std::size_t>(selection)] : nullptr;
}

void CityScreen::SelectCity(const CityDefinition& city, bool tween) {
    (void)tween;
    for (std::size_t i = 0; i < cities.size(); ++i) {
        if (cities[i] == &city || cities[i]->Id() == city.Id()) {
            Select(static_cast<int>(i));
            return;
        }
    }
}

void CityScreen::Select(int index) {
    selection = cities.empty() ? -1 : std::clamp(index, 0, static_cast<int>(cities.size()) - 1);
    Refresh();
}

void CityScreen::Refresh() {
    const CityDefinition* city = Selection();
    const GameMode mode = Profile::Instance().GetGameMode();
    if (!city) {
        nameLabel->SetText(LocalizedString(nullptr, ""));
        lockLabel->SetText(LocalizedString(nullptr, ""));
        playButton->SetIsEnabled(false);
        return;
    }
    nameLabel->SetStringKey(StringKey(city->NameId()));
    const bool unlocked = city->IsUnlocked(mode);
    lockLabel->SetText(unlocked ? LocalizedString(nullptr, "") : city->UnlockRequirements(mode));
    playButton->SetIsEnabled(unlocked);
}

void CityScreen::Update(const TimeInterval& time) {
    MenuScreen::Update(time);
    if (GetMenu().CurrentScreen() != this || cities.empty()) {
        return;
    }
    const EngineInput& input = Engine::Get().Input();
    if (input.GetKeyDown(KeyCode::LeftArrow)) {
        Select(selection - 1);
    } else if (input.GetKeyDown(KeyCode::RightArrow)) {
        Select(selection + 1);
    }
}

void CityScreen::HandleTransitionIn(UI::Screen* previousScreen) {
    MenuScreen::HandleTransitionIn(previousScreen);
    modeButton->SetIsVisible(GetMenu().GetScreen(MenuOption::Mode) != nullptr);
    Refresh();
}

void CityScreen::HandleProfileChanged() {
    Refresh();
}

void CityScreen::HandleGameModeChanged(GameMode newGameMode) {
    (void)newGameMode;
    Refresh();
}

void CityScreen::OnPlay() {
    const CityDefinition* city = Selection();
    const GameMode mode = Profile::Instance().GetGameMode();
    if (!city || !city->IsUnlocked(mode)) {
        return;
    }
    auto live = std::make_unique<City>(*city, nullptr, 0, false);
    GetMenu().StartGame(
        std::make_unique<Game>(mode, nullptr, std::move(live), nullptr, false, AudioSystem::Instance()));
}

void CityScreen::OnMode() {
    GetMenu().SetOption(MenuOption::Mode);
}
