#include "menus/CityScreen.h"

#include "base/BuildFlags.h"
#include "cityview/AppServices.h"
#include "content/CityDatabase.h"
#include "content/CityDefinition.h"
#include "content/UIConstants.h"
#include "engine/Engine.h"
#include "framework/FInstancedGeoSprite.h"
#include "framework/text/FontDatabase.h"
#include "geometry/GeoFactory.h"
#include "menus/DogEarButton.h"
#include "menus/IMenuCity.h"
#include "menus/Menu.h"
#include "menus/MenuLayout.h"
#include "menus/MenuScreenCarousel.h"
#include "music/AudioEvent.h"
#include "music/AudioSystem.h"
#include "simulation/City.h"
#include "simulation/Game.h"
#include "simulation/Scenario.h"
#include "simulation/Station.h"
#include "text/Locale.h"
#include "text/LocaleDatabase.h"
#include "ui/ButtonContext.h"
#include "ui/CityScreenButton.h"
#include "ui/Icon.h"
#include "ui/Label.h"
#include "ui/LabelButton.h"
#include "ui/Panel.h"
#include "ui/ScenePartition.h"
#include "ui/ScrollPanel.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

Font* ScoreLabelFont() {
    return ByDeviceClass(FontDatabase::Helvetica18, FontDatabase::Helvetica22);
}

const Vector2 ScoreLabelPosition(0.0f, 0.0f);
const Vector2 ScoreLabelRightPosition = ByDeviceClass(Vector2(204.0f, 0.0f), Vector2(233.0f, 0.0f));

bool IsRightToLeft() {
    const auto& locale = LocaleDatabase::Instance().CurrentLocale();
    return locale && locale->TextDirection() == TextDirection::RIGHT_TO_LEFT;
}

} // namespace

const Vector2 CityScreen::StationOffset = ByDeviceClass(Vector2(109.0f, -148.0f), Vector2(109.0f, -181.0f));
const Vector2 CityScreen::StationScrollOffset = MenuScreenCarousel::StationScrollOffset;
const Vector2 CityScreen::HighlightDimensions = ByDeviceClass(Vector2(118.0f, 275.0f), Vector2(140.0f, 318.0f));
const Vector2 CityScreen::HighlightPosition = ByDeviceClass(Vector2(0.0f, 0.0f), Vector2(0.0f, 4.0f));
const Vector2 CityScreen::InfoPanelPosition = ByDeviceClass(Vector2(-102.0f, -215.0f), Vector2(-118.0f, -245.0f));

CityScreen::CityScreen(Menu& menu) : MenuScreen(menu), buttonContext(std::make_unique<ButtonContext>()) {
    SetScale(0.65f);
    SetRotation(45.0f);
    SetBackOption(MenuOption::Home, CardinalDirection::WEST, KeyCode::Escape);

    MenuScreenCarousel::Hooks hooks;
    hooks.selectionChanged = [this] { OnSelectionChanged(); };
    hooks.selectedAtOnce = [this] { UpdateCityStatistics(); };
    hooks.scrollStarted = [this] { OnScrollStart(); };
    hooks.scrollEnded = [this] { OnScrollEnd(); };
    carousel = std::make_unique<MenuScreenCarousel>(*this, std::move(hooks), HighlightDimensions, HighlightPosition, 1);
    const CircadianColor& textColor = carousel->TextColor();
    const CircadianColor& backgroundColor = carousel->BackgroundColor();

    infoPanel = std::make_unique<FContainer>();
    infoPanel->SetPosition(InfoPanelPosition);
    const int detail = CurrentPartition(&Scene::MenuDetailPartitionId);
    scoreLabel = std::make_unique<Label>(theme, StringKey(StringId::BEST_SCORE), ScoreLabelFont(), textColor,
                                         TextJustification::DontBreak, -1.0f, detail, 1);
    scoreLabel->SetBackgroundColor(backgroundColor);
    scoreLabel->SetAnchor(0.0f, 1.0f);
    scoreLabel->SetPosition(IsRightToLeft() ? ScoreLabelRightPosition : ScoreLabelPosition);
    scoreValue = std::make_unique<Label>(theme, LocalizedString(nullptr, ""), ScoreLabelFont(), textColor,
                                         TextJustification::DontBreak, -1.0f, detail, 1);
    scoreValue->SetBackgroundColor(backgroundColor);
    scoreValue->SetAnchor(0.0f, 1.0f);
    scoreValue->SetPosition(scoreLabel->GetPosition() - Vector2(0.0f, scoreLabel->textRect().height));
    infoPanel->AddChild(scoreLabel.get());
    infoPanel->AddChild(scoreValue.get());
    infoPanel->SetAlpha(0);
    GetFrame().AddChild(infoPanel.get());

    playPanel = std::make_unique<Panel>(theme, -1.0f, true, nullptr);
    const ButtonFlags flags = ButtonFlags::MEDIUMLARGE;
    playButton = playPanel->AddButton(
        StringKey(StringId::PLAY), flags,
        std::make_unique<Icon>(theme, CardinalDirection::EAST, UI::Constants::BLACK, -1.0f, 0),
        [this](UI::Button*, const FTouch*) { OnPlay(); }, 0.5f, KeyCode::Return, 0, true);
    playButton->SetAudioProfile(UIAudioProfile::StartGame);
    modeButton = playPanel->AddButton(
        StringKey(StringId::MODE), flags,
        std::make_unique<Icon>(theme, CardinalDirection::SOUTH, UI::Constants::WHITE, -1.0f, 0),
        [this](UI::Button*, const FTouch*) { OnMode(); }, 0.5f, KeyCode::DownArrow, 0, true);
    for (LabelButton* button : {playButton, modeButton}) {
        button->SetTouchPriorityOverride(UI::Constants::HIGH_TOUCH_PRIORITY);
        carousel->BlockScrollWhileOver(*button);
    }

    const std::vector<Vector2>& locations = Locations();
    const Vector2 first = locations.empty() ? Vector2() : locations.front();
    const Vector2 last = locations.empty() ? Vector2() : locations.back();
    scrollPanel =
        playPanel->AddScrollPanel(GetLocalPosition(first, StationOffset), GetLocalPosition(last, StationOffset));
    carousel->Attach(*scrollPanel);
    playPanel->Build(0.5f, 0.5f);
    GetFrame().AddPanel(*playPanel);
    RepositionPanels();

    // The screen stands where the camera shows the first card, so that a flight here lands on it in focus.
    if (!locations.empty()) {
        SetPosition(GetLocalPosition(first, StationOffset));
    } else {
        MenuScreen::SetPosition(GetMenu().GetCity().HostStation(MenuOption::City), StationOffset);
    }
    carousel->SetOrigin(Position());
    LocaleDatabase::Instance().AddLocalizedObject(*this);
    Profile::Instance().AddGameModeListener(*this);
    HandleGameModeChanged(Profile::Instance().GetGameMode());
}

CityScreen::~CityScreen() {
    Release();
}

void CityScreen::Release() {
    if (released) {
        return;
    }
    released = true;
    LocaleDatabase::Instance().RemoveLocalizedObject(*this);
    if (alternateCityButton) {
        alternateCityButton->Release();
    }
    if (cityPanel) {
        cityPanel->Release();
    }
    playPanel->Release();
    buttonContext->Release();
    MenuScreen::Release();
}

const std::vector<Vector2>& CityScreen::Locations() const {
    return GetMenu().GetCity().CityButtonLocations();
}

Vector2 CityScreen::LocalToButtonPosition(Vector2 local) const {
    return carousel->LocalToButtonPosition(local);
}

Vector2 CityScreen::ButtonPositionToLocal(Vector2 button) const {
    return carousel->ButtonPositionToLocal(button);
}

Vector2 CityScreen::Origin() const {
    return carousel->Origin();
}

const std::vector<CityScreenButton*>& CityScreen::CityButtons() const {
    return carousel->Cards();
}

CityScreenButton* CityScreen::SelectedButton() const {
    return carousel->Selection();
}

const CityDefinition* CityScreen::Selection() const {
    const CityScreenButton* selection = carousel->Selection();
    return selection ? selection->City() : nullptr;
}

void CityScreen::RepositionPanels() {
    const float w = MenuLayout::HalfWidth();
    const float h = MenuLayout::HalfHeight();
    const float s = MenuLayout::AspectScale();
    const float m = UI::Screen::MARGIN;
    const Vector2 o = MenuLayout::SafeAreaOffset(CardinalDirection::EAST);
    const Rect& dims = playPanel->Dimensions();
    playPanel->SetPosition((w - dims.width * 0.5f * s - m + o.x) / s, (dims.height * 0.5f * s - h + m + o.y) / s);
}

void CityScreen::BuildCarousel() {
    if (cityPanel) {
        return;
    }
    cityPanel = std::make_unique<Panel>(theme, -1.0f, true, buttonContext.get());
    const std::vector<Vector2>& locations = Locations();
    std::vector<CityScreenButton*> cityButtons;
    for (CityDefinition* city : CityDatabase::Instance().PlayableCities()) {
        if (city->IsDisabled()) {
            continue;
        }
        const std::size_t n = cityButtons.size();
        CityScreenButton* card =
            cityPanel->AddCityButton(*city, [this](UI::Button* button, const FTouch*) { OnCity(button); });
        if (!card) {
            continue;
        }
        // A menu city with fewer places than cards carries the row on at its spacing.
        Vector2 place;
        if (n < locations.size()) {
            place = locations[n];
        } else if (locations.size() >= 2) {
            place = locations.back() +
                    (locations.back() - locations[locations.size() - 2]) * static_cast<float>(n + 1 - locations.size());
        }
        card->SetPosition(LocalToButtonPosition(place));
        card->SetIsEnabled(false);
        cityButtons.push_back(card);
    }
    carousel->SetCards(std::move(cityButtons));
    cityPanel->Build(0.0f, 0.0f);
    GlobalFrame().AddPanel(*cityPanel, Vector2(0.0f, 0.0f));

    alternateCityButton = std::make_unique<DogEarButton>(buttonContext.get());
    alternateCityButton->SetPosition(HighlightPosition + HighlightDimensions + Vector2(0.5f, 1.0f));
    carousel->BlockScrollWhileOver(*alternateCityButton);
    alternateCityButton->SignalRelease.Connect([this](UI::Button*, const FTouch*) { OnAlternateCity(); });
    alternateCityButton->SetIsLocked(true);
    alternateCityButton->HandleThemeChanged(theme);
    GetFrame().AddChild(alternateCityButton.get());
}

void CityScreen::HandleTransitionIn(UI::Screen* previousScreen) {
    const GameMode mode = Profile::Instance().GetGameMode();
    if (!cityPanel) {
        BuildCarousel();
    } else {
        for (CityScreenButton* card : CityButtons()) {
            card->HandleTransitionIn(mode);
        }
    }
    MenuScreen::HandleTransitionIn(previousScreen);
    modeButton->SetIsVisible(GetMenu().GetScreen(MenuOption::Mode) != nullptr);
    UpdatePlayButtons(mode);
    UpdateCityStatistics();
    carousel->SetLockFocusToSelection(true);
}

void CityScreen::HandleTransitionedIn() {
    MenuScreen::HandleTransitionedIn();
    BuildCarousel(); // a menu that lands here from a game shows the screen without a transition in
    carousel->EnableCards();
    GetFrame().SetIsLocked(false);
    if (alternateCityButton) {
        alternateCityButton->SetIsLocked(false);
    }
    carousel->SetLockFocusToSelection(false);
}

void CityScreen::HandleTransitionOut(UI::Screen* nextScreen) {
    MenuScreen::HandleTransitionOut(nextScreen);
    carousel->DisableCards();
    if (alternateCityButton) {
        alternateCityButton->SetIsLocked(true);
    }
    carousel->SetLockFocusToSelection(true);
}

void CityScreen::Update(const TimeInterval& time) {
    MenuScreen::Update(time);
    buttonContext->Update();
    if (!carousel->Selection() && !CityButtons().empty()) {
        SelectCity(CityButtons().front(), false);
    }
    UpdateInfoPanel();
    if (const CityScreenButton* nearest = carousel->Update()) {
        UpdateColors(*nearest);
    }
}

void CityScreen::FixedUpdate(const TimeInterval& time) {
    scrollPanel->Update(time);
}

// The carousel has blended its colours by the nearest card; the dog ear and the score follow.
void CityScreen::UpdateColors(const CityScreenButton& nearest) {
    const float c = carousel->AlternateBlend();
    const float e = nearest.HasAlternate() ? nearest.AlphaScale() : 0.0f;
    if (alternateCityButton) {
        alternateCityButton->SetSize(e * 30.0f);
        alternateCityButton->SetAlternateColorT(c);
    }
    for (Label* label : {scoreLabel.get(), scoreValue.get()}) {
        label->SetBackgroundColor(carousel->BackgroundColor());
        label->SetTextColor(carousel->TextColor());
    }
}

void CityScreen::OnScrollStart() {
    if (UI::Button* back = BackButton()) {
        back->SetIsLocked(true);
    }
    modeButton->SetIsLocked(true);
}

void CityScreen::OnScrollEnd() {
    if (UI::Button* back = BackButton()) {
        back->SetIsLocked(false);
    }
    modeButton->SetIsLocked(false);
}

bool CityScreen::FocusCity(CityScreenButton* button, bool) {
    return carousel->FocusCard(button);
}

void CityScreen::OnSelectionChanged() {
    const CityDefinition* city = Selection();
    playButton->SetIsEnabled(city && !city->IsDisabled() && city->IsUnlocked(Profile::Instance().GetGameMode()));
    if (alternateCityButton) {
        const CityScreenButton* selection = carousel->Selection();
        alternateCityButton->SetIsEnabled(selection && selection->HasAlternate());
    }
}

void CityScreen::SelectCity(CityScreenButton* button, bool tween) {
    carousel->SelectCard(button, tween);
}

void CityScreen::SelectCity(const CityDefinition& city, bool tween) {
    BuildCarousel();
    const std::vector<CityScreenButton*>& cityButtons = CityButtons();
    for (CityScreenButton* card : cityButtons) {
        if (card->HasCity(city)) {
            SelectCity(card, tween);
            card->SelectCity(city);
            UpdateCityStatistics();
            UpdatePlayButtons(Profile::Instance().GetGameMode());
            return;
        }
    }
    if (!cityButtons.empty()) {
        SelectCity(cityButtons.front(), tween);
    }
}

void CityScreen::OnCity(UI::Button* button) {
    if (carousel->Tap(dynamic_cast<CityScreenButton*>(button))) {
        OnPlay();
    }
}

void CityScreen::OnAlternateCity() {
    CityScreenButton* selection = carousel->Selection();
    if (!selection || !selection->HasAlternate()) {
        return;
    }
    selection->SwitchCity();
    UpdateCityStatistics();
    UpdatePlayButtons(Profile::Instance().GetGameMode());
    alternateCityButton->ScheduleUIEvent(selection->IsAlternate() ? UIEventType::CheckboxChecked
                                                                  : UIEventType::CheckboxUnchecked);
}

void CityScreen::OnPlay() {
    if (GetMenu().IsTweening()) {
        return;
    }
    scrollPanel->SetIgnoreInputOnFrame(Engine::Get().Time().FrameCount());
    const CityDefinition* city = Selection();
    const GameMode mode = Profile::Instance().GetGameMode();
    if (!city || city->IsDisabled() || !city->IsUnlocked(mode)) {
        return;
    }
    carousel->LeaveForGame();
    auto live = std::make_unique<City>(*city, nullptr, 0, false);
    GetMenu().StartGame(
        std::make_unique<Game>(mode, nullptr, std::move(live), nullptr, false, AudioSystem::Instance()));
    AudioSystem& hub = AudioSystem::Active();
    hub.ScheduleEvent(AudioEvent::CreateEvent(hub.DspTime(), AudioEventType::StartGame,
                                              &GetMenu().GetCity().GetCity().Clock(), 0.5f, 1.0f, nullptr, -1.0f));
}

void CityScreen::OnMode() {
    GetMenu().SetOption(MenuOption::Mode);
}

void CityScreen::UpdatePlayButtons(GameMode mode) {
    const CircadianColor color = GetMenu().GetModeColor(mode, false);
    playButton->SetBackgroundColor(color, false);
    modeButton->SetBackgroundColor(color, false);
    if (const CityDefinition* city = Selection()) {
        playButton->SetIsEnabled(!city->IsDisabled() && city->IsUnlocked(mode));
        Profile::Instance().GetCityProfile(city->Id()).SetNewlyUnlocked(mode, false);
    }
}

void CityScreen::UpdateCityStatistics() {
    const CityDefinition* city = Selection();
    if (!city) {
        return;
    }
    const GameMode mode = Profile::Instance().GetGameMode();
    if (mode == GameMode::SANDBOX) {
        scoreLabel->SetIsVisible(false);
        scoreValue->SetIsVisible(false);
        return;
    }
    scoreLabel->SetIsVisible(true);
    scoreValue->SetIsVisible(true);
    CityStatistics& statistics = Profile::Instance().GetCityProfile(city->Id()).GetStatistics(mode);
    const int value = mode == GameMode::ZEN ? statistics.MaxAverageTrips() : statistics.MaxTrips();
    const auto& locale = LocaleDatabase::Instance().CurrentLocale();
    const std::string text = locale ? locale->FormatNumber(value) : std::to_string(value);
    scoreValue->SetText(LocalizedString(locale, text));
}

void CityScreen::UpdateInfoPanel() {
    const CityDefinition* city = Selection();
    if (city && city->IsUnlocked(Profile::Instance().GetGameMode())) {
        if (infoPanel->alpha() == 0) {
            UpdateCityStatistics();
        }
        const float progress = carousel->Selection()->DockProgress();
        const int a = progress > 0.0f ? static_cast<int>(progress * 255.0f) : 0;
        if (a != 0) {
            scoreLabel->SetOpacity(a);
            scoreValue->SetOpacity(a);
        }
        infoPanel->SetAlpha(a);
    } else {
        infoPanel->SetAlpha(0);
    }
}

bool CityScreen::DoesCityHaveAchievements() const {
    // The achievement screens are not part of this edition's menus yet: no button leads to them.
    return false;
}

void CityScreen::HandleGameModeChanged(GameMode newGameMode) {
    UpdateCityStatistics();
    UpdatePlayButtons(newGameMode);
}

void CityScreen::HandleProfileChanged() {
    UpdateCityStatistics();
    UpdateInfoPanel();
    UpdatePlayButtons(Profile::Instance().GetGameMode());
    for (CityScreenButton* card : CityButtons()) {
        card->HandleProfileChanged();
    }
}

void CityScreen::HandleThemeChanged(const Theme* newTheme) {
    MenuScreen::HandleThemeChanged(newTheme);
    scoreLabel->HandleThemeChanged(newTheme);
    scoreValue->HandleThemeChanged(newTheme);
    if (alternateCityButton) {
        alternateCityButton->HandleThemeChanged(newTheme);
    }
    HandleGameModeChanged(Profile::Instance().GetGameMode());
}

void CityScreen::HandleOrientationChanged() {
    MenuScreen::HandleOrientationChanged();
    RepositionPanels();
}

void CityScreen::HandleLocaleChanged(const Locale* newLocale) {
    if (newLocale) {
        HandleLocaleChanged(*newLocale);
    }
}

void CityScreen::HandleLocaleChanged(const Locale& newLocale) {
    scoreLabel->HandleLocaleChanged(newLocale);
    scoreLabel->SetPosition(IsRightToLeft() ? ScoreLabelRightPosition : ScoreLabelPosition);
    scoreValue->SetPosition(scoreLabel->GetPosition() - Vector2(0.0f, scoreLabel->textRect().height));
    for (CityScreenButton* card : CityButtons()) {
        card->HandleLocaleChanged(newLocale);
    }
    UpdateCityStatistics();
}

void CityScreen::HandleApplicationLostFocus() {
    scrollPanel->CancelPress();
}
