/*
 * Runs the menu screen on which a city is chosen and played, with a scrolling row of cards, a play
 * column and a panel for the best score, leaderboard and achievements. The carousel keeps the
 * selection and the scrolling and reports back through hooks; the screen then refreshes its
 * buttons and score from the profile's game mode. Cards and the dog ear are built late, by
 * BuildCarousel, so code that may run earlier has to allow for their absence. Buttons are locked
 * while the screen is entered or left and unlocked once it has landed. Play hands a new game to
 * the menu.
 */
#include "menus/CityScreen.h"

#include "base/BuildFlags.h"
#include "cityview/AppServices.h"
#include "content/AchievementDatabase.h"
#include "content/CityDatabase.h"
#include "content/CityDefinition.h"
#include "content/UIConstants.h"
#include "engine/Engine.h"
#include "engine/TweenConfig.h"
#include "engine/TweenManager.h"
#include "framework/FInstancedGeoSprite.h"
#include "framework/text/FontDatabase.h"
#include "geometry/GeoFactory.h"
#include "menus/DogEarButton.h"
#include "menus/ICityDetailsScreen.h"
#include "menus/IMenuCity.h"
#include "menus/Menu.h"
#include "menus/MenuLayout.h"
#include "menus/MenuScreenCarousel.h"
#include "menus/MenuServices.h"
#include "menus/ModeScreen.h"
#include "music/AudioEvent.h"
#include "music/AudioSystem.h"
#include "platform/Platform.h"
#include "simulation/City.h"
#include "simulation/Game.h"
#include "simulation/Scenario.h"
#include "simulation/Station.h"
#include "text/Locale.h"
#include "text/LocaleDatabase.h"
#include "ui/ButtonContext.h"
#include "ui/CityScreenButton.h"
#include "ui/Icon.h"
#include "ui/IconCircleButton.h"
#include "ui/Label.h"
#include "ui/LabelButton.h"
#include "ui/Panel.h"
#include "ui/ScenePartition.h"
#include "ui/ScrollPanel.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The score's fonts, read when used: the font database fills them as it loads.
Font* StatisticsLabelFontRegular() {
    return ByDeviceClass(FontDatabase::Helvetica18, FontDatabase::Helvetica22);
}
Font* StatisticsValueFontRegular() {
    return ByDeviceClass(FontDatabase::Helvetica18Bold, FontDatabase::Helvetica22);
}
Font* StatisticsLabelFontSmall() {
    return ByDeviceClass(FontDatabase::Helvetica15, FontDatabase::Helvetica14);
}
Font* StatisticsValueFontSmall() {
    return ByDeviceClass(FontDatabase::Helvetica15Bold, FontDatabase::Helvetica14);
}

// Without a current locale the text counts as left to right.
bool IsRightToLeft() {
    const auto& locale = LocaleDatabase::Instance().CurrentLocale();
    return locale && locale->TextDirection() == TextDirection::RIGHT_TO_LEFT;
}

// A text's width in a font; 0 without the font (a run without its font files).
float TextWidth(const LocalizedString& text, Font* font) {
    return font ? text.GetWidth(*font) : 0.0f;
}

std::string FormatScore(int value) {
    const auto& locale = LocaleDatabase::Instance().CurrentLocale();
    return locale ? locale->FormatNumber(value) : std::to_string(value);
}

// The play column's size: small on a tablet, or where the wider of Play and Mode would not fit beside the
// highlight.
ButtonFlags GetButtonFlags(ButtonFlags defaultFlags) {
    if (MenuServices::IsTablet()) {
        return ButtonFlags::SMALL;
    }
    const float s = MenuLayout::AspectScale();
    // Half of the strip between the highlight and the screen's edge, in units before scaling. With
    // a half width of 600, a scale of 1 and a highlight of 140, this is (600 - 140) * 0.5 = 230.
    const float room = (MenuLayout::HalfWidth() / s - CityScreen::HighlightDimensions.x / s) * 0.5f;
    Font* font = Panel::GetButtonFont(defaultFlags);
    // Without a font both widths are 0, so the default size is kept.
    const float wide = std::max(TextWidth(Label::Lookup(StringKey(StringId::PLAY)), font),
                                TextWidth(Label::Lookup(StringKey(StringId::MODE)), font));
    return wide > room ? ButtonFlags::SMALL : defaultFlags;
}

// Works in floats so that a falling channel does not wrap: from 200 to 100 at 0.25 gives 175. The
// clamp on t keeps the result within a byte.
Color32 Lerp32(Color32 a, Color32 b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    auto channel = [t](std::uint8_t x, std::uint8_t y) {
        return static_cast<std::uint8_t>(static_cast<float>(x) + (static_cast<float>(y) - static_cast<float>(x)) * t);
    };
    return Color32(channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b), channel(a.a, b.a));
}

} // namespace

const DeviceVariable<Vector2> CityScreen::ScoreLabelPosition(Vector2(0.0f, 0.0f), Vector2(0.0f, 0.0f));
const DeviceVariable<Vector2> CityScreen::ScoreLabelSmallPosition(Vector2(0.0f, 0.0f), Vector2(0.0f, -5.0f));
const DeviceVariable<Vector2> CityScreen::ScoreLabelRightPosition(Vector2(204.0f, 0.0f), Vector2(233.0f, 0.0f));
const DeviceVariable<Vector2> CityScreen::ScoreLabelSmallRightPosition(Vector2(204.0f, 0.0f), Vector2(233.0f, -5.0f));
const DeviceVariable<float> CityScreen::LeaderboardButtonScale(1.2f, 1.8f);
const DeviceVariable<Vector2> CityScreen::LeaderboardButtonPosition(Vector2(175.0f, -10.0f), Vector2(203.0f, -8.0f));
const DeviceVariable<Vector2> CityScreen::LeaderboardButtonPositionRight(Vector2(30.0f, -10.0f), Vector2(38.0f, -8.0f));
const DeviceVariable<Vector2> CityScreen::AchievementButtonOffset(Vector2(55.0f, 0.0f), Vector2(80.0f, 0.0f));
const DeviceVariable<float> CityScreen::StatisticsValueWidthThreshold(67.5f, 80.0f);
const DeviceVariable<float> CityScreen::StatisticsValueMargin(5.0f, 9.0f);

const Vector2 CityScreen::StationOffset = ByDeviceClass(Vector2(109.0f, -148.0f), Vector2(109.0f, -181.0f));
const Vector2 CityScreen::StationScrollOffset = MenuScreenCarousel::StationScrollOffset;
// Reckoned from the highlight's centre: GetButtonFlags takes the whole x from half the screen's
// width, and BuildCarousel places the dog ear at position plus dimensions.
const Vector2 CityScreen::HighlightDimensions = ByDeviceClass(Vector2(118.0f, 275.0f), Vector2(140.0f, 318.0f));
const Vector2 CityScreen::HighlightPosition = ByDeviceClass(Vector2(0.0f, 0.0f), Vector2(0.0f, 4.0f));
const Vector2 CityScreen::InfoPanelPosition = ByDeviceClass(Vector2(-102.0f, -215.0f), Vector2(-118.0f, -245.0f));

// Builds everything but the cards and the dog ear. The carousel comes first because the score
// labels and icon buttons take their colours from it, and because the statistics methods called
// further down ask it for the selection.
CityScreen::CityScreen(Menu& menu) : MenuScreen(menu), buttonContext(std::make_unique<ButtonContext>()) {
    SetScale(0.65f);
    SetRotation(45.0f);
    SetBackOption(MenuOption::Home, CardinalDirection::WEST, KeyCode::Escape);

    MenuScreenCarousel::Hooks hooks;
    // The hooks hold a bare pointer to this screen, so the carousel must not outlive it.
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
    const bool rightToLeft = IsRightToLeft();
    statisticsLabelFont = StatisticsLabelFontRegular();
    statisticsValueFont = StatisticsValueFontRegular();
    scoreLabel = std::make_unique<Label>(theme, StringKey(StringId::BEST_SCORE), statisticsLabelFont, textColor,
                                         TextJustification::DontBreak, -1.0f, detail, 1);
    scoreLabel->SetBackgroundColor(backgroundColor);
    // Right-to-left text hangs from its right edge, so the anchor and the matching position have
    // to change together.
    scoreLabel->SetAnchor(rightToLeft ? 1.0f : 0.0f, 1.0f);
    scoreLabel->SetPosition(rightToLeft ? ScoreLabelRightPosition : ScoreLabelPosition);
    scoreValue = std::make_unique<Label>(theme, LocalizedString(nullptr, ""), statisticsValueFont, textColor,
                                         TextJustification::DontBreak, -1.0f, detail, 1);
    scoreValue->SetBackgroundColor(backgroundColor);
    scoreValue->SetAnchor(rightToLeft ? 1.0f : 0.0f, 1.0f);
    // Derived from the caption's place and text height, so the caption must be set up before this.
    scoreValue->SetPosition(GetScoreValuePosition());
    infoPanel->AddChild(scoreLabel.get());
    infoPanel->AddChild(scoreValue.get());

    // The city's leaderboard and achievements; both wait, locked, for the first visit.
    auto makeIconButton = [this](Icon::Type type, KeyCode key, void (CityScreen::*handler)()) {
        auto button =
            std::make_unique<IconCircleButton>(theme, type, carousel->IconColor(), buttonContext.get(), false, 1);
        button->SetShortcutKey(key);
        button->SetScale(LeaderboardButtonScale);
        button->SetColor(UI::Constants::BLACK.GetColor(theme), false);
        button->SnapRadius();
        // Captures the handler by value, as the signal fires long after makeIconButton has
        // returned.
        button->SignalRelease.Connect([this, handler](UI::Button*, const FTouch*) { (this->*handler)(); });
        button->SetIsLocked(true);
        infoPanel->AddChild(button.get());
        return button;
    };
    leaderboardButton = makeIconButton(Icon::Type::LEADERBOARD, KeyCode::UpArrow, &CityScreen::OnLeaderboard);
    leaderboardButton->SetPosition(rightToLeft ? LeaderboardButtonPositionRight : LeaderboardButtonPosition);
    achievementButton = makeIconButton(Icon::Type::ACHIEVEMENT, KeyCode::A, &CityScreen::OnAchievement);
    // Reckoned from the leaderboard button, which therefore has to be placed first.
    achievementButton->SetPosition(AchievementButtonPosition());
    // Touches both labels and the achievement button, so it cannot run before all three exist.
    UpdateStatisticsLabels();
    // Hidden until UpdateInfoPanel finds an unlocked city whose card is docking.
    infoPanel->SetAlpha(0);
    GetFrame().AddChild(infoPanel.get());

    playPanel = std::make_unique<Panel>(theme, -1.0f, true, nullptr);
    const ButtonFlags flags = GetButtonFlags(ButtonFlags::MEDIUMLARGE);
    playButton = playPanel->AddButton(
        StringKey(StringId::PLAY), flags,
        std::make_unique<Icon>(theme, CardinalDirection::EAST, UI::Constants::BLACK, -1.0f, 0),
        [this](UI::Button*, const FTouch*) { OnPlay(); }, 0.5f, KeyCode::Return, 0, true);
    playButton->SetAudioProfile(UIAudioProfile::StartGame);
    modeButton = playPanel->AddButton(
        StringKey(StringId::MODE), flags,
        std::make_unique<Icon>(theme, CardinalDirection::SOUTH, UI::Constants::WHITE, -1.0f, 0),
        [this](UI::Button*, const FTouch*) { OnMode(); }, 0.5f, KeyCode::DownArrow, 0, true);
    // The way to the player's own cities, where the platform has them; it shows once their screen exists.
    if (Platform::HasInstance() && Platform::Instance().SupportsUgc()) {
        // Where the platform has no such cities, panel and button stay null, which is why later
        // uses test for them.
        ugcPanel = std::make_unique<Panel>(theme, -1.0f, true, nullptr);
        ugcButton = ugcPanel->AddButton(
            StringKey(StringId::UGC_TO_UGC_MENU), flags,
            std::make_unique<Icon>(theme, CardinalDirection::NORTH, UI::Constants::WHITE, -1.0f, 0),
            [this](UI::Button*, const FTouch*) { OnUgc(); }, 0.5f, KeyCode::None, 0, true);
    }
    for (LabelButton* button : {playButton, modeButton, ugcButton}) {
        if (!button) {
            continue;
        }
        // The buttons share the screen with the draggable row. Higher priority and the scroll
        // block let a press on them count as a press and not as the start of a scroll.
        button->SetTouchPriorityOverride(UI::Constants::HIGH_TOUCH_PRIORITY);
        carousel->BlockScrollWhileOver(*button);
    }
    if (UI::Button* back = BackButton()) {
        back->SetTouchPriorityOverride(UI::Constants::HIGH_TOUCH_PRIORITY);
        carousel->BlockScrollWhileOver(*back);
    }

    const std::vector<Vector2>& locations = Locations();
    // A menu city without card places gives both ends the same point, and so a scroll range
    // without length.
    const Vector2 first = locations.empty() ? Vector2() : locations.front();
    const Vector2 last = locations.empty() ? Vector2() : locations.back();
    scrollPanel =
        playPanel->AddScrollPanel(GetLocalPosition(first, StationOffset), GetLocalPosition(last, StationOffset));
    carousel->Attach(*scrollPanel);
    playPanel->Build(0.5f, 0.5f);
    GetFrame().AddPanel(*playPanel);
    if (ugcPanel) {
        ugcPanel->Build(0.5f, 0.5f);
        GetFrame().AddPanel(*ugcPanel);
    }
    // Reads the panels' dimensions, so it has to follow their Build calls.
    RepositionPanels();

    // The screen stands where the camera shows the first card, so that a flight here lands on it in focus.
    if (!locations.empty()) {
        SetPosition(GetLocalPosition(first, StationOffset));
    } else {
        MenuScreen::SetPosition(GetMenu().GetCity().HostStation(MenuOption::City), StationOffset);
    }
    // Card positions are converted relative to this origin, so it is taken after the screen has
    // reached its place.
    carousel->SetOrigin(Position());
    LocaleDatabase::Instance().AddLocalizedObject(*this);
    Profile::Instance().AddGameModeListener(*this);
    // Brings colours, labels and score to the current mode. As long as no card is selected, the
    // parts that depend on a city are passed over.
    HandleGameModeChanged(Profile::Instance().GetGameMode());
}

CityScreen::~CityScreen() {
    Release();
}

// May be called more than once: the destructor calls it again after an explicit release, and the
// flag turns the second call into nothing.
void CityScreen::Release() {
    if (released) {
        return;
    }
    released = true;
    // The fade writes to the button in ugcPanel, so it is stopped before that panel is released.
    ugcFade.Stop();
    LocaleDatabase::Instance().RemoveLocalizedObject(*this);
    leaderboardButton->Release();
    achievementButton->Release();
    if (alternateCityButton) {
        alternateCityButton->Release();
    }
    if (cityPanel) {
        cityPanel->Release();
    }
    playPanel->Release();
    if (ugcPanel) {
        ugcPanel->Release();
    }
    // Released after the panels and buttons that were created with it.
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

// The city that the selected card shows now. SwitchCity can change the answer while the selected
// card stays the same.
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
    // Places the play column bottom right; dividing by the scale turns screen units into the
    // frame's. With half sizes 600 and 300, scale 1, margin 20, no safe-area offset and a panel of
    // 200 by 100, it lands at (480, -230).
    playPanel->SetPosition((w - dims.width * 0.5f * s - m + o.x) / s, (dims.height * 0.5f * s - h + m + o.y) / s);
    // Top right, centred on the play column; a button wider than the column (a long name) stays inside the margin
    // rather than running off the screen.
    if (ugcPanel) {
        const Rect& ugc = ugcPanel->Dimensions();
        const float centred = w - dims.width * 0.5f * s - m - o.x;
        const float inside = w - ugc.width * 0.5f * s - m - o.x;
        // With a half width of 600, a margin of 20, no offset and scale 1, a column 200 wide gives
        // a centre of 480. A button 300 wide may go no further than 430, so 430 is used.
        ugcPanel->SetPosition(std::min(centred, inside) / s, (h - ugc.height * 0.5f * s - m - o.y) / s);
    }
}

// Can be called from any path that needs the cards, since it does nothing once they exist.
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
        // Counts cards and not cities, so a city that is passed over leaves no gap in the row.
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
            // The step between the last two places is repeated. With places at x = 0 and 100, the
            // third card (n = 2) goes to 200 and the fourth to 300.
            place = locations.back() +
                    (locations.back() - locations[locations.size() - 2]) * static_cast<float>(n + 1 - locations.size());
        }
        card->SetPosition(LocalToButtonPosition(place));
        // Cards take no input until HandleTransitionedIn enables them.
        card->SetIsEnabled(false);
        cityButtons.push_back(card);
    }
    carousel->SetCards(std::move(cityButtons));
    cityPanel->Build(0.0f, 0.0f);
    // The cards hang in the global frame, while the dog ear and info panel hang in the screen's
    // own. That is why card places go through LocalToButtonPosition first.
    GlobalFrame().AddPanel(*cityPanel, Vector2(0.0f, 0.0f));

    alternateCityButton = std::make_unique<DogEarButton>(buttonContext.get());
    // Puts the dog ear at the highlight's corner, where it stays while the cards move beneath.
    alternateCityButton->SetPosition(HighlightPosition + HighlightDimensions + Vector2(0.5f, 1.0f));
    carousel->BlockScrollWhileOver(*alternateCityButton);
    alternateCityButton->SignalRelease.Connect([this](UI::Button*, const FTouch*) { OnAlternateCity(); });
    alternateCityButton->SetIsLocked(true);
    // The constructor takes no theme, so the current one is passed on by hand.
    alternateCityButton->HandleThemeChanged(theme);
    GetFrame().AddChild(alternateCityButton.get());
}

void CityScreen::HandleTransitionIn(UI::Screen* previousScreen) {
    const GameMode mode = Profile::Instance().GetGameMode();
    // The first visit builds the cards. Later visits keep them and bring them to the current mode,
    // which may have changed in the meantime.
    if (!cityPanel) {
        BuildCarousel();
    } else {
        for (CityScreenButton* card : CityButtons()) {
            card->HandleTransitionIn(mode);
        }
    }
    MenuScreen::HandleTransitionIn(previousScreen);
    // The button is hidden when the menu has no Mode screen for it to open.
    modeButton->SetIsVisible(GetMenu().GetScreen(MenuOption::Mode) != nullptr);
    // The Mode button tells of a city newly playable in one of the other modes.
    bool newElsewhere = false;
    for (GameMode other : {GameMode::CLASSIC, GameMode::ZEN, GameMode::EXTREME, GameMode::SANDBOX}) {
        // Modes that are not supported are left out, so the dot cannot point to one the player is
        // unable to choose. Once a match is found, the remaining modes are not asked.
        newElsewhere = newElsewhere || (other != mode && AppServices::IsModeSupported(other) &&
                                        ModeScreen::IsAnyCityNewlyUnlocked(other));
    }
    modeButton->SetIsNewIndicatorVisible(newElsewhere);
    if (ugcButton) {
        ugcButton->SetIsVisible(GetMenu().GetScreen(MenuOption::UgcCity) != nullptr);
    }
    UpdatePlayButtons(mode);
    // Must come before UpdateCityStatistics, which reads leaderboardInPanel to decide whether the
    // leaderboard button is enabled.
    UpdateLeaderboardAvailability();
    UpdateCityStatistics();
    // Holds the focus on the selected card during the flight; HandleTransitionedIn lets it follow
    // the scroll again.
    carousel->SetLockFocusToSelection(true);
    // Placed here as well because UpdateCityStatistics returns early in a sandbox game, before it
    // moves this button.
    achievementButton->SetPosition(AchievementButtonPosition());
    ShowUGCButton();
}

void CityScreen::HandleTransitionedIn() {
    MenuScreen::HandleTransitionedIn();
    BuildCarousel(); // a menu that lands here from a game shows the screen without a transition in
    carousel->EnableCards();
    GetFrame().SetIsLocked(false);
    if (alternateCityButton) {
        alternateCityButton->SetIsLocked(false);
    }
    // Undoes the locks set at construction and by HandleTransitionOut.
    leaderboardButton->SetIsLocked(false);
    achievementButton->SetIsLocked(false);
    carousel->SetLockFocusToSelection(false);
}

void CityScreen::HandleTransitionOut(UI::Screen* nextScreen) {
    MenuScreen::HandleTransitionOut(nextScreen);
    carousel->DisableCards();
    if (alternateCityButton) {
        alternateCityButton->SetIsLocked(true);
    }
    leaderboardButton->SetIsLocked(true);
    achievementButton->SetIsLocked(true);
    carousel->SetLockFocusToSelection(true);
}

void CityScreen::Update(const TimeInterval& time) {
    MenuScreen::Update(time);
    buttonContext->Update();
    // Cards can exist without a selection, for instance right after they are built. The first card
    // is then taken without an animation.
    if (!carousel->Selection() && !CityButtons().empty()) {
        SelectCity(CityButtons().front(), false);
    }
    // Follows the default selection, so that a city is already known in the first frame.
    UpdateInfoPanel();
    // When the carousel reports no nearest card, the colours stay as they were.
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
    // The dog ear grows with the nearest card's alpha: 0.5 gives a size of 15. A card without an
    // alternate city gives 0, which shrinks it away.
    const float e = nearest.HasAlternate() ? nearest.AlphaScale() : 0.0f;
    if (alternateCityButton) {
        alternateCityButton->SetSize(e * 30.0f);
        alternateCityButton->SetAlternateColorT(c);
    }
    for (Label* label : {scoreLabel.get(), scoreValue.get()}) {
        label->SetBackgroundColor(carousel->BackgroundColor());
        label->SetTextColor(carousel->TextColor());
    }
    // The round buttons blend from black to the alternate city's white by the same share as the
    // card's other colours.
    const Color32 circle =
        Lerp32(UI::Constants::BLACK.GetColor(theme), UI::Constants::ALTERNATE_CITY_WHITE.GetColor(theme), c);
    for (IconCircleButton* button : {leaderboardButton.get(), achievementButton.get()}) {
        button->SetColor(circle, false);
        button->SetIconColor(carousel->IconColor());
    }
}

// Locks the ways off the screen while the row moves. Play is not among them; OnPlay makes its own
// checks. OnScrollEnd must unlock the same buttons.
void CityScreen::OnScrollStart() {
    if (UI::Button* back = BackButton()) {
        back->SetIsLocked(true);
    }
    modeButton->SetIsLocked(true);
    leaderboardButton->SetIsLocked(true);
    achievementButton->SetIsLocked(true);
}

void CityScreen::OnScrollEnd() {
    if (UI::Button* back = BackButton()) {
        back->SetIsLocked(false);
    }
    modeButton->SetIsLocked(false);
    leaderboardButton->SetIsLocked(false);
    achievementButton->SetIsLocked(false);
}

// The second argument has no effect; the carousel decides how the card gets its focus.
bool CityScreen::FocusCity(CityScreenButton* button, bool) {
    return carousel->FocusCard(button);
}

void CityScreen::OnSelectionChanged() {
    const CityDefinition* city = Selection();
    // A city that is locked in the current mode can be looked at but not played.
    playButton->SetIsEnabled(city && !city->IsDisabled() && city->IsUnlocked(Profile::Instance().GetGameMode()));
    // BuildCarousel hands the cards over before it makes the dog ear, so a selection made in
    // between finds none.
    if (alternateCityButton) {
        const CityScreenButton* selection = carousel->Selection();
        alternateCityButton->SetIsEnabled(selection && selection->HasAlternate());
    }
}

void CityScreen::SelectCity(CityScreenButton* button, bool tween) {
    carousel->SelectCard(button, tween);
}

void CityScreen::SelectCity(const CityDefinition& city, bool tween) {
    // Callers may ask for a city before the screen has been shown, so the cards are built first if
    // need be.
    BuildCarousel();
    const std::vector<CityScreenButton*>& cityButtons = CityButtons();
    for (CityScreenButton* card : cityButtons) {
        if (card->HasCity(city)) {
            SelectCity(card, tween);
            // One card can stand for a city and its alternate, so after the card is selected it is
            // told which of the two to show. The score and Play are refreshed afterwards, since
            // the selection hook ran before that choice.
            card->SelectCity(city);
            UpdateCityStatistics();
            UpdatePlayButtons(Profile::Instance().GetGameMode());
            return;
        }
    }
    // No card has this city, so the first one is selected to keep the screen usable.
    if (!cityButtons.empty()) {
        SelectCity(cityButtons.front(), tween);
    }
}

void CityScreen::OnCity(UI::Button* button) {
    // Play starts when Tap reports true; otherwise the carousel has dealt with the tap itself. A
    // button of another type reaches Tap as null.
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
    // The selected card is still the same one, so the screen refreshes the score and Play itself
    // after the switch.
    UpdateCityStatistics();
    UpdatePlayButtons(Profile::Instance().GetGameMode());
    // Read after the switch, so the sound matches the city now shown.
    alternateCityButton->ScheduleUIEvent(selection->IsAlternate() ? UIEventType::CheckboxChecked
                                                                  : UIEventType::CheckboxUnchecked);
}

void CityScreen::OnPlay() {
    // Ignores a press while the menu is moving, so a second press cannot start another game on top
    // of the first.
    if (GetMenu().IsTweening()) {
        return;
    }
    // Keeps the press that starts the game from also moving the row in this frame.
    scrollPanel->SetIgnoreInputOnFrame(Engine::Get().Time().FrameCount());
    const CityDefinition* city = Selection();
    const GameMode mode = Profile::Instance().GetGameMode();
    // Checked again because a tap on a card leads here too, and that path does not pass through
    // the Play button's enabled state.
    if (!city || city->IsDisabled() || !city->IsUnlocked(mode)) {
        return;
    }
    carousel->LeaveForGame();
    auto live = std::make_unique<City>(*city, nullptr, 0, false);
    // The new city belongs to the game and the game passes to the menu; nothing of either is kept
    // here.
    GetMenu().StartGame(
        std::make_unique<Game>(mode, nullptr, std::move(live), nullptr, false, AudioSystem::Instance()));
    AudioSystem& hub = AudioSystem::Active();
    // The sound is timed by the clock of the city behind the menu, not by that of the game just
    // created.
    hub.ScheduleEvent(AudioEvent::CreateEvent(hub.DspTime(), AudioEventType::StartGame,
                                              &GetMenu().GetCity().GetCity().Clock(), 0.5f, 1.0f, nullptr, -1.0f));
}

void CityScreen::OnMode() {
    GetMenu().SetOption(MenuOption::Mode);
}

void CityScreen::OnUgc() {
    if (GetMenu().GetScreen(MenuOption::UgcCity)) {
        GetMenu().SetOption(MenuOption::UgcCity);
    }
}

void CityScreen::OnLeaderboard() {
    ICityDetailsScreen* board = DetailsScreen(MenuOption::Leaderboard);
    if (!Selection() || !board) {
        return;
    }
    // The board is given its city before the menu turns to it, so it opens with the right one.
    board->SetCity(Selection());
    GetMenu().SetOption(MenuOption::Leaderboard);
}

void CityScreen::OnAchievement() {
    // Pressing the button settles the tip even when the achievement screen cannot be opened.
    Profile::Instance().SetTipRequired("AchievementModeIconTip", false);
    ICityDetailsScreen* achievements = DetailsScreen(MenuOption::Achievement);
    if (!Selection() || !achievements) {
        return;
    }
    achievements->SetCity(Selection());
    GetMenu().SetOption(MenuOption::Achievement);
}

// Null when the slot is empty and also when its screen does not take a city, so callers need a
// single test.
ICityDetailsScreen* CityScreen::DetailsScreen(MenuOption slot) const {
    return dynamic_cast<ICityDetailsScreen*>(GetMenu().GetScreen(slot));
}

void CityScreen::ShowUGCButton() {
    FadeUGCButton(255);
}

void CityScreen::HideUGCButton() {
    FadeUGCButton(0);
}

void CityScreen::FadeUGCButton(int alpha) {
    if (!ugcButton) {
        return;
    }
    // Stops a fade still under way, or showing and hiding in quick succession would have two
    // tweens writing the same alpha.
    ugcFade.Stop();
    if (Profile::Instance().IsSkippingTransitions()) {
        ugcButton->SetAlpha(alpha);
        return;
    }
    LabelButton* button = ugcButton;
    // Starts from the present alpha, so an interrupted fade carries on without a jump. Adding 0.5
    // before the cast rounds to the nearest step: 254.6 becomes 255 and not 254.
    ugcFade = TweenManager::Instance().To(
        UGCButtonFadeDuration,
        TweenConfig()
            .SetTarget(button->Watch(), button)
            .FloatProp([button] { return static_cast<float>(button->Alpha()); },
                       [button](float v) { button->SetAlpha(static_cast<int>(v + 0.5f)); }, static_cast<float>(alpha))
            .SetDelay(UGCButtonFadeDelay));
}

void CityScreen::UpdatePlayButtons(GameMode mode) {
    // Kept as the buttons' own colour, which a button takes again whenever it is enabled again (Play on the next
    // unlocked city after a locked one).
    const CircadianColor color = GetMenu().GetModeColor(mode, false);
    for (LabelButton* button : {playButton, modeButton, ugcButton}) {
        if (button) {
            button->SetBackgroundColor(std::optional<CircadianColor>(color));
        }
    }
    if (const CityDefinition* city = Selection()) {
        playButton->SetIsEnabled(!city->IsDisabled() && city->IsUnlocked(mode));
        // Having the city selected when this runs counts as having seen it, which clears its new
        // mark for this mode alone. OnSelectionChanged also sets Play but leaves the mark in
        // place.
        Profile::Instance().GetCityProfile(city->Id()).SetNewlyUnlocked(mode, false);
    }
}

// Shows the selected city's best result for the current mode and decides which icon buttons belong
// beside it. Without a selection the old values stay, and just the achievement button is placed.
void CityScreen::UpdateCityStatistics() {
    if (const CityDefinition* city = Selection()) {
        const GameMode mode = Profile::Instance().GetGameMode();
        if (mode == GameMode::SANDBOX) {
            // Sandbox games keep no score.
            scoreValue->SetIsVisible(false);
            leaderboardButton->SetIsVisible(false);
            return;
        }
        scoreValue->SetIsVisible(true);
        // The font is the one last chosen by UpdateStatisticsLabels, so a change made there shows
        // up here.
        scoreValue->SetBaseFont(statisticsValueFont);
        achievementButton->SetIsVisible(ShowsAchievementButton());
        CityStatistics& statistics = Profile::Instance().GetCityProfile(city->Id()).GetStatistics(mode);
        const auto& locale = LocaleDatabase::Instance().CurrentLocale();
        if (mode == GameMode::ZEN) {
            // A zen game's best is its best week's average, which no board ranks.
            scoreValue->SetText(LocalizedString(locale, FormatScore(statistics.MaxAverageTrips())));
            leaderboardButton->SetIsVisible(false);
        } else {
            scoreValue->SetText(LocalizedString(locale, FormatScore(statistics.MaxTrips())));
            leaderboardButton->SetIsVisible(true);
            // Visible but disabled while the city is locked in this mode, or while the button is
            // out of the panel.
            leaderboardButton->SetIsEnabled(leaderboardInPanel && city->IsUnlocked(mode));
        }
        // Comes after the mode's branch in order to override it: a user-made city has no
        // leaderboard button in any mode.
        if (city->IsUgc()) {
            leaderboardButton->SetIsVisible(false);
            leaderboardButton->SetIsEnabled(false);
        }
    }
    achievementButton->SetPosition(AchievementButtonPosition());
}

// Chooses the fonts, places and alignment of the caption and the score. It has to run again when
// the mode or the language changes, since both the translated caption and the number format affect
// the widths.
void CityScreen::UpdateStatisticsLabels() {
    if (Profile::Instance().GetGameMode() == GameMode::SANDBOX) {
        scoreLabel->SetIsVisible(false);
        return;
    }
    scoreLabel->SetIsVisible(true);
    achievementButton->SetIsVisible(ShowsAchievementButton());
    // Both fonts shrink together when the caption or a four-digit score would crowd the panel.
    const float caption =
        TextWidth(Label::Lookup(StringKey(StringId::BEST_SCORE)), StatisticsLabelFontRegular()) + StatisticsValueMargin;
    // Measured in the regular fonts even while the small ones are in use; otherwise the shrunken
    // text would seem to fit and the choice would flip at the next call.
    const float number = TextWidth(LocalizedString(LocaleDatabase::Instance().CurrentLocale(), FormatScore(9999)),
                                   StatisticsValueFontRegular());
    // With a margin of 5 and a threshold of 67.5, a caption 64 wide gives 69, so both texts turn
    // small. One 60 wide gives 65 and stays regular if the number fits too.
    const bool small = std::max(caption, number) > StatisticsValueWidthThreshold;
    const bool rightToLeft = IsRightToLeft();
    statisticsLabelFont = small ? StatisticsLabelFontSmall() : StatisticsLabelFontRegular();
    statisticsValueFont = small ? StatisticsValueFontSmall() : StatisticsValueFontRegular();
    if (small) {
        scoreLabel->SetPosition(rightToLeft ? ScoreLabelSmallRightPosition : ScoreLabelSmallPosition);
    } else {
        scoreLabel->SetPosition(rightToLeft ? ScoreLabelRightPosition : ScoreLabelPosition);
    }
    scoreLabel->SetBaseFont(statisticsLabelFont);
    // The value takes its font at the next refresh of the statistics.
    for (Label* label : {scoreLabel.get(), scoreValue.get()}) {
        label->SetAlignment(rightToLeft ? FLabelAlignment::Right : FLabelAlignment::Left);
    }
    // Follows the changes to the caption's font and position, from which this place is worked out.
    scoreValue->SetPosition(GetScoreValuePosition());
}

// Puts the value directly below the caption: a caption at (0, -5) with a height of 14 gives (0,
// -19).
Vector2 CityScreen::GetScoreValuePosition() const {
    return scoreLabel->GetPosition() - Vector2(0.0f, scoreLabel->textRect().height);
}

Vector2 CityScreen::AchievementButtonPosition() const {
    const Vector2 leaderboard = leaderboardButton->GetPosition();
    // With the leaderboard button out of the panel, the achievement button takes its place.
    if (!leaderboardInPanel) {
        return leaderboard;
    }
    // Moves towards the middle of the panel from either side. With the second set of values, left
    // to right gives (203, -8) - (80, 0) = (123, -8), and right to left (38, -8) + (80, 0) = (118,
    // -8).
    return IsRightToLeft() ? leaderboard + Vector2(AchievementButtonOffset)
                           : leaderboard - Vector2(AchievementButtonOffset);
}

void CityScreen::UpdateLeaderboardAvailability() {
    // The platform's boards (all-time or score histograms), and a screen that shows them: without the screen the
    // button would lead nowhere, so it stays out of the panel as on a platform without boards.
    bool boards = false;
    if (Platform::HasInstance()) {
        const Platform& platform = Platform::Instance();
        // Either kind will do: a supported, persistent leaderboard or score histograms alone.
        boards = (platform.LeaderboardState() != PlatformLeaderboardState::NotSupported &&
                  platform.HasPersistentLeaderboard()) ||
                 platform.HasHistogram();
    }
    SetLeaderboardInInfoPanel(boards && DetailsScreen(MenuOption::Leaderboard) != nullptr);
}

void CityScreen::SetLeaderboardInInfoPanel(bool inPanel) {
    // Without this test a repeated call would add or remove the same child twice.
    if (inPanel == leaderboardInPanel) {
        return;
    }
    leaderboardInPanel = inPanel;
    if (inPanel) {
        infoPanel->AddChild(leaderboardButton.get());
    } else {
        // Taken out of the panel but still owned by this screen, so it can be put back and its
        // position can still be read.
        infoPanel->RemoveChild(leaderboardButton.get());
    }
    // A first setting; UpdateCityStatistics narrows it down by city and mode.
    leaderboardButton->SetIsEnabled(inPanel);
}

// Runs in each Update, so the panel fades with the selected card's docking and follows changes of
// city or mode without being told.
void CityScreen::UpdateInfoPanel() {
    const CityDefinition* city = Selection();
    if (city && city->IsUnlocked(Profile::Instance().GetGameMode())) {
        // The panel is still invisible, so the score can be changed before it fades in.
        if (infoPanel->alpha() == 0) {
            UpdateCityStatistics();
        }
        const float progress = carousel->Selection()->DockProgress();
        // Turns the progress into an alpha: 0.5 gives 127, and zero or a negative value gives 0.
        const int a = progress > 0.0f ? static_cast<int>(progress * 255.0f) : 0;
        if (a != 0) {
            scoreLabel->SetOpacity(a);
            scoreValue->SetOpacity(a);
        }
        infoPanel->SetAlpha(a);
    } else {
        infoPanel->SetAlpha(0);
        // UpdateCityStatistics can enable the button again: it is called above while the panel's
        // alpha is still 0 and an unlocked city is selected.
        leaderboardButton->SetIsEnabled(false);
    }
    const bool achievements = ShowsAchievementButton();
    achievementButton->SetIsEnabled(achievements);
    achievementButton->SetIsVisible(achievements);
}

bool CityScreen::DoesCityHaveAchievements() const {
    const CityDefinition* city = Selection();
    // Achievements count in the classic mode alone, and not for user-made cities.
    if (!city || city->IsUgc() || Profile::Instance().GetGameMode() != GameMode::CLASSIC) {
        return false;
    }
    const AchievementDatabase& database = AchievementDatabase::Instance();
    for (int i = 0; i < database.Count(); ++i) {
        const std::string& cityId = database.Item(i)->CityId();
        // A city built on another one also counts the achievements of its base city.
        if (cityId == city->Id() || (city->BaseCityId() && cityId == *city->BaseCityId())) {
            return true;
        }
    }
    return false;
}

bool CityScreen::ShowsAchievementButton() const {
    // Without an achievement screen in the menu the button would lead nowhere.
    return DoesCityHaveAchievements() && DetailsScreen(MenuOption::Achievement) != nullptr;
}

// The new mode is passed to the play buttons alone. The other two calls read it from the profile,
// which must therefore already hold it.
void CityScreen::HandleGameModeChanged(GameMode newGameMode) {
    UpdateCityStatistics();
    UpdateStatisticsLabels();
    UpdatePlayButtons(newGameMode);
}

void CityScreen::HandleProfileChanged() {
    UpdateCityStatistics();
    // A changed profile can lock or unlock the selected city, so the panel is judged again at
    // once.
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
    for (IconCircleButton* button : {leaderboardButton.get(), achievementButton.get()}) {
        button->HandleThemeChanged(newTheme);
        // Back to plain black for now; UpdateColors blends in the alternate city's share at the
        // next update that has a nearest card.
        button->SetColor(UI::Constants::BLACK.GetColor(newTheme), false);
    }
    if (alternateCityButton) {
        alternateCityButton->HandleThemeChanged(newTheme);
    }
    // The mode has not changed, but the play column has to fetch its colour again under the new
    // theme.
    HandleGameModeChanged(Profile::Instance().GetGameMode());
}

void CityScreen::HandleOrientationChanged() {
    MenuScreen::HandleOrientationChanged();
    // Comes after the base class has dealt with the change, as the panels are placed from the
    // screen's current size.
    RepositionPanels();
}

void CityScreen::HandleLocaleChanged(const Locale* newLocale) {
    // A null locale is ignored, and the texts stay in the language they have.
    if (newLocale) {
        HandleLocaleChanged(*newLocale);
    }
}

void CityScreen::HandleLocaleChanged(const Locale& newLocale) {
    // The score value needs no such call, because UpdateCityStatistics writes its text anew in the
    // new number format.
    scoreLabel->HandleLocaleChanged(newLocale);
    // The leaderboard button moves first, since the achievement button's place depends on it.
    leaderboardButton->SetPosition(IsRightToLeft() ? LeaderboardButtonPositionRight : LeaderboardButtonPosition);
    achievementButton->SetPosition(AchievementButtonPosition());
    for (CityScreenButton* card : CityButtons()) {
        card->HandleLocaleChanged(newLocale);
    }
    // Runs before UpdateCityStatistics so that the score is set in the font chosen for the new
    // language.
    UpdateStatisticsLabels();
    UpdateCityStatistics();
}

void CityScreen::HandleApplicationLostFocus() {
    // The release may not arrive once the application has lost focus, so a press still held is
    // dropped here and cannot go on dragging the row.
    scrollPanel->CancelPress();
}
