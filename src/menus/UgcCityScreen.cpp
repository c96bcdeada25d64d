/*
 * Shows the enabled custom cities as a row of cards and lets the player pick one under a highlight
 * and start a game in it. The first HandleTransitionIn builds the row, Update then selects the
 * first card, and each selection moves the menu so that the card's place comes under the
 * highlight. The selection index is the state the rest is derived from: after it, the shown
 * alternate, the profile or the game mode changes, UpdateCityStatistics and UpdatePlayButtons must
 * run. Cards and frames take input between HandleTransitionedIn and HandleTransitionOut. Play
 * hands the chosen city to the menu as a new game.
 */
#include "menus/UgcCityScreen.h"

#include "base/Debug.h"
#include "content/CityDatabase.h"
#include "content/CityDefinition.h"
#include "content/CityProfile.h"
#include "content/UIConstants.h"
#include "engine/Engine.h"
#include "engine/Storage.h"
#include "engine/UrlOpener.h"
#include "framework/FInstancedGeoSprite.h"
#include "framework/Scene.h"
#include "framework/text/FontDatabase.h"
#include "geometry/GeoFactory.h"
#include "menus/DogEarButton.h"
#include "menus/LiveMenuCity.h"
#include "menus/Menu.h"
#include "menus/MenuCity.h"
#include "menus/MenuLayout.h"
#include "menus/UgcHelpButton.h"
#include "music/AudioSystem.h"
#include "platform/FolderOpener.h"
#include "platform/Platform.h"
#include "platform/WebService.h"
#include "simulation/City.h"
#include "simulation/Game.h"
#include "simulation/Station.h"
#include "simulation/common/TimeInterval.h"
#include "text/LocaleDatabase.h"
#include "ui/Icon.h"
#include "ui/IconCircleButton.h"
#include "ui/Label.h"
#include "ui/LabelButton.h"
#include "ui/Panel.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

const DeviceVariable<Vector2> UgcCityScreen::stationOffset(Vector2(109.0f, -148.0f), Vector2(109.0f, -181.0f));
// These are half extents, as CardFaceSize doubles them: the first pair makes a highlight of 236 by
// 550.
const DeviceVariable<Vector2> UgcCityScreen::HighlightDimensions(Vector2(118.0f, 275.0f), Vector2(140.0f, 318.0f));
const DeviceVariable<Vector2> UgcCityScreen::HighlightPosition(Vector2(0.0f, 0.0f), Vector2(0.0f, 4.0f));
const DeviceVariable<Vector2> UgcCityScreen::InfoPanelPosition(Vector2(-102.0f, -215.0f), Vector2(-118.0f, -245.0f));
// Here it scales the round folder button, and RepositionPanels uses it again to find that button's
// real radius.
const DeviceVariable<float> UgcCityScreen::LeaderboardButtonScale(1.2f, 1.8f);

namespace {

int DetailPartition() {
    return Scene::Current() ? Scene::Current()->MenuDetailPartitionId() : -1;
}

// The highlight and the cards' faces stand in the menu's background, under its buttons.
int BackgroundPartition() {
    return Scene::Current() ? Scene::Current()->MenuBackgroundPartitionId() : -1;
}

// The 8-bit colour between a and b by t (0..1).
Color32 Lerp32(Color32 a, Color32 b, float t) {
    // Clamping keeps each channel between its two ends, so the cast back to eight bits cannot
    // overflow. The cast drops the fraction: halfway from 0 to 255 is 127.
    t = std::clamp(t, 0.0f, 1.0f);
    auto channel = [t](std::uint8_t x, std::uint8_t y) {
        return static_cast<std::uint8_t>(static_cast<float>(x) + (static_cast<float>(y) - static_cast<float>(x)) * t);
    };
    return Color32(channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b), channel(a.a, b.a));
}

constexpr float CardInset = 10.0f;       // between the highlight's edge and a card's face
constexpr float CardNamePadding = 24.0f; // between a card's face and its name

// Turns a vector about the origin, counter-clockwise for positive degrees with y pointing up: (1,
// 0) by 90 becomes (0, 1). Negating the angle undoes the turn, which the two position conversions
// below rely on.
Vector2 Turned(Vector2 v, float degrees) {
    const float radians = degrees * 3.14159265f / 180.0f;
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// The face of a card: the highlight less an inset, centred on the highlight as the card docks under it.
Vector2 CardFaceOffset() {
    return Vector2(UgcCityScreen::stationOffset) + Vector2(UgcCityScreen::HighlightPosition);
}

// With the first pair of highlight dimensions the face is 2 * 118 - 20 = 216 wide and 2 * 275 - 20
// = 530 high.
Vector2 CardFaceSize() {
    const Vector2 half = UgcCityScreen::HighlightDimensions;
    return {2.0f * half.x - 2.0f * CardInset, 2.0f * half.y - 2.0f * CardInset};
}

} // namespace

// ---- CityCard --------------------------------------------------------------------------------------------------

UgcCityScreen::CityCard::CityCard(const Theme* theme, ButtonContext* context, CityDefinition& definition,
                                  Vector2 faceOffset, Vector2 faceSize)
    : HitboxButton(Rect(faceOffset.x - faceSize.x * 0.5f, faceOffset.y - faceSize.y * 0.5f, faceSize.x, faceSize.y),
                   0.0f, context),
      city(&definition) {
    // The card's own position is its place in the row, while its hitbox, face and name all stand
    // at the face offset from there. Moving one of the three without the others would part what is
    // seen from what can be tapped.
    audioProfile = UIAudioProfile::Button;
    face = std::make_unique<FInstancedGeoSprite>(GeoFactory::Instance().UnitSquare(), BackgroundPartition(), 0);
    face->SetPosition(faceOffset);
    // The square's geometry is scaled by half the size, so a face 216 wide gets a scale of 108.
    face->SetScaleX(faceSize.x * 0.5f);
    face->SetScaleY(faceSize.y * 0.5f);
    AddChild(face.get());
    // The name is the map's own text, shown as written (it is never a key and never a path).
    const LocalizedString shown = definition.CustomName() ? *definition.CustomName() : definition.LocalizedName();
    name = std::make_unique<Label>(theme, shown, FontDatabase::Helvetica28, UI::Constants::BLACK,
                                   TextJustification::Left, faceSize.x - 2.0f * CardNamePadding, DetailPartition(), 1);
    // The name hangs from the face's upper corner on the side where its script begins: the left
    // one, or the right one for right-to-left text. On a face 216 wide it starts 108 - 24 = 84
    // from the centre and has 168 to fill before it wraps.
    const bool rtl = name->GetDirection() == TextDirection::RIGHT_TO_LEFT;
    name->SetAnchor(rtl ? 1.0f : 0.0f, 1.0f);
    name->SetPosition(faceOffset.x + (rtl ? 1.0f : -1.0f) * (faceSize.x * 0.5f - CardNamePadding),
                      faceOffset.y + faceSize.y * 0.5f - CardNamePadding);
    AddChild(name.get());
    // Gives the face its first colour. It must come after the face and the name exist, since both
    // are recoloured; inside the constructor the call reaches this class's own version.
    HandleThemeChanged(theme);
}

CityDefinition& UgcCityScreen::CityCard::City() const {
    // The alternate is returned only while it is switched on and present. Callers that go through
    // City() therefore follow the switch without knowing of it.
    return showsAlternate && city->AlternateCity() ? *city->AlternateCity() : *city;
}

bool UgcCityScreen::CityCard::HasAlternate() const {
    return city->AlternateCity() != nullptr;
}

void UgcCityScreen::CityCard::SwitchCity() {
    if (!HasAlternate()) {
        return;
    }
    // This changes the card alone; the caller must refresh the score and the buttons, which belong
    // to the city shown.
    showsAlternate = !showsAlternate;
    ShowName();
}

void UgcCityScreen::CityCard::ShowName() {
    const CityDefinition& shown = City();
    name->SetText(shown.CustomName() ? *shown.CustomName() : shown.LocalizedName());
}

UgcCityScreen::CityCard::~CityCard() {
    // The face and the name are members and die before the base class does, so they are taken out
    // of its child list while they still live.
    RemoveAllChildren();
}

void UgcCityScreen::CityCard::HandleThemeChanged(const Theme* theme) {
    HitboxButton::HandleThemeChanged(theme);
    shownTheme = theme;
    name->HandleThemeChanged(theme);
    // SetAlternateTint returns early for an unchanged value. Putting -1, which lies outside the 0
    // to 1 range, in its place forces the same tint to be resolved again with the new theme's
    // colours.
    const float t = alternateTint;
    alternateTint = -1.0f;
    SetAlternateTint(t);
}

void UgcCityScreen::CityCard::SetAlternateTint(float t) {
    if (t == alternateTint) {
        return;
    }
    alternateTint = t;
    face->SetColor(Lerp32(UI::Constants::WHITE.GetColor(shownTheme),
                          UI::Constants::ALTERNATE_CITY_BACKGROUND.GetColor(shownTheme), t));
    CircadianColor text(UI::Constants::BLACK);
    CircadianColor::LerpInto(text, UI::Constants::BLACK, UI::Constants::ALTERNATE_CITY_WHITE, t);
    name->SetTextColor(text);
}

// ---- UgcCityScreen ---------------------------------------------------------------------------------------------

UgcCityScreen::UgcCityScreen(Menu& menu)
    : MenuScreen(menu), textColor(UI::Constants::BLACK), backgroundColor(UI::Constants::CITY_BACKGROUND) {
    // LocalToButtonPosition and ButtonPositionToLocal read this scale and rotation, so both are
    // set before any card is placed.
    SetScale(0.65f);
    SetRotation(45.0f);
    SetBackOption(MenuOption::Home, CardinalDirection::WEST, KeyCode::Escape);
    // Another kind of menu city leaves the host station unset here; CarouselLocations then falls
    // back to the zero vector.
    if (auto* live = dynamic_cast<LiveMenuCity*>(&menu.GetCity())) {
        hostStation = live->Live().GetHostStation(MenuOption::UgcCity);
    }

    const Vector2 highlightHalf = HighlightDimensions;
    highlightRectangle =
        std::make_unique<FInstancedGeoSprite>(GeoFactory::Instance().UnitSquare(), BackgroundPartition(), 0);
    highlightRectangle->SetScaleX(highlightHalf.x);
    highlightRectangle->SetScaleY(highlightHalf.y);
    highlightRectangle->SetPosition(HighlightPosition);
    highlightRectangle->SetColor(backgroundColor.GetColor(theme));
    GetFrame().AddChild(highlightRectangle.get());

    // The best score of the docked city, in the highlight's lower corner.
    const bool rtl = LocaleDatabase::Instance().CurrentLocale() &&
                     LocaleDatabase::Instance().CurrentLocale()->TextDirection() == TextDirection::RIGHT_TO_LEFT;
    infoPanel = std::make_unique<Panel>(theme, -1.0f, false, nullptr);
    scoreLabel = std::make_unique<Label>(theme, StringKey(StringId::BEST_SCORE), FontDatabase::Helvetica22, textColor,
                                         TextJustification::DontBreak, -1.0f, DetailPartition(), 1);
    scoreValue = std::make_unique<Label>(theme, LocalizedString(nullptr, ""), FontDatabase::Helvetica22, textColor,
                                         TextJustification::DontBreak, -1.0f, DetailPartition(), 1);
    for (Label* label : {scoreLabel.get(), scoreValue.get()}) {
        label->SetAnchor(rtl ? 1.0f : 0.0f, 1.0f);
    }
    // Right-to-left labels are anchored at their right edge, so they start from x = 233 instead of
    // 0. The value goes one label height below the caption in both cases.
    const Vector2 labelAt = rtl ? Vector2(233.0f, 0.0f) : Vector2(0.0f, 0.0f);
    infoPanel->AddLabel(*scoreLabel, labelAt);
    infoPanel->AddLabel(*scoreValue, labelAt - Vector2(0.0f, scoreLabel->textRect().height));
    infoPanel->Build(0.0f, 0.0f);
    GetFrame().AddPanel(*infoPanel, InfoPanelPosition);

    // Play and Mode at the bottom right, the way back to the standard cities at the top right.
    playPanel = std::make_unique<Panel>(theme, -1.0f, true, nullptr);
    playButton = playPanel->AddButton(
        StringKey(StringId::PLAY), ButtonFlags::MEDIUMLARGE,
        std::make_unique<Icon>(theme, CardinalDirection::EAST, UI::Constants::WHITE, -1.0f, 0),
        [this](UI::Button*, const FTouch*) { OnPlay(); }, 0.5f, KeyCode::Return, 1, true);
    playButton->SetAudioProfile(UIAudioProfile::StartGame);
    modeButton = playPanel->AddButton(
        StringKey(StringId::MODE), ButtonFlags::MEDIUMLARGE,
        std::make_unique<Icon>(theme, CardinalDirection::SOUTH, UI::Constants::WHITE, -1.0f, 0),
        [this](UI::Button*, const FTouch*) { OnMode(); }, 0.5f, KeyCode::DownArrow, 1, true);
    ugcPanel = std::make_unique<Panel>(theme, -1.0f, true, nullptr);
    cityScreenButton = ugcPanel->AddButton(
        StringKey(StringId::UGC_TO_VANILLA_MENU), ButtonFlags::MEDIUMLARGE,
        std::make_unique<Icon>(theme, CardinalDirection::SOUTH, UI::Constants::WHITE, -1.0f, 0),
        [this](UI::Button*, const FTouch*) { OnCityScreen(); }, 0.5f, KeyCode::None, 1, true);
    for (LabelButton* button : {playButton, modeButton, cityScreenButton}) {
        button->SetTouchPriorityOverride(UI::Constants::HIGH_TOUCH_PRIORITY);
    }
    playPanel->Build(0.5f, 0.5f);
    ugcPanel->Build(0.5f, 0.5f);
    GetFrame().AddPanel(*playPanel);
    GetFrame().AddPanel(*ugcPanel);
    // The folder button does not exist yet, so this call places the play and way-back panels and
    // skips the corner.
    RepositionPanels();

    // The screen stands where the camera shows the first card, as the city screen does: the row's first place is
    // not the host station, and a screen that moved there when it selects its first card during a flight would
    // end the flight beside the camera.
    const std::vector<Vector2> row = CarouselLocations();
    if (!row.empty()) {
        SetPosition(GetLocalPosition(row.front(), stationOffset));
    } else {
        MenuScreen::SetPosition(hostStation, stationOffset);
    }
    // Remembers where the screen stands for the first place of the row. The tint measures each
    // card's docked position from here, so it must be taken after the position is set.
    origin = Position();
    Profile::Instance().AddGameModeListener(*this);
    // Listeners hear of later changes, so the handler is called once by hand for the present mode.
    HandleGameModeChanged(Profile::Instance().GetGameMode());
}

UgcCityScreen::~UgcCityScreen() {
    Release();
}

void UgcCityScreen::Release() {
    if (released) {
        return;
    }
    released = true;
    // The cards and the corner button exist only once BuildCarousel has run, so the row may be
    // empty and the pointers null when a screen is released without having been shown.
    for (auto& card : cards) {
        card->Release();
    }
    if (openFolderButton) {
        openFolderButton->Release();
    }
    if (alternateCityButton) {
        alternateCityButton->Release();
    }
    for (Panel* panel : {cityPanel.get(), playPanel.get(), ugcPanel.get(), infoPanel.get(), cornerPanel.get()}) {
        if (panel) {
            panel->Release();
        }
    }
    MenuScreen::Release();
}

Vector2 UgcCityScreen::ButtonPositionToLocal(Vector2 p) const {
    // This undoes LocalToButtonPosition as long as Position() still equals the origin: scale
    // first, then turn back, then shift.
    return Turned(p * Scale(), -Rotation()) + origin;
}

Vector2 UgcCityScreen::LocalToButtonPosition(Vector2 q) const {
    // Shift, turn, then divide by the scale. With 45 degrees and 0.65, a row step of (10, -10)
    // turns into (14.14, 0) and then about (21.76, 0): the row that runs diagonally across the
    // menu city is a level one in the panel.
    return Turned(q - Position(), Rotation()) / Scale();
}

std::vector<Vector2> UgcCityScreen::CarouselLocations() const {
    auto* live = dynamic_cast<LiveMenuCity*>(&GetMenu().GetCity());
    if (!live) {
        // A menu city without the custom-city row: one location, where the screen stands on its station.
        return {hostStation ? hostStation->Position() : Vector2()};
    }
    const MenuCity& menuCity = live->Live();
    // Places laid out by the menu city win; the computed row below is used only when there are
    // none.
    if (!menuCity.GetUgcCityButtonLocations().empty()) {
        return menuCity.GetUgcCityButtonLocations();
    }
    // The phone's menu city lays no custom-city row out (its platform has no user-made maps): the row runs from
    // the city's own first point as the menu city lays its rows out, one place per enabled city.
    int count = 0;
    for (const CityDefinition* city : CityDatabase::Instance().PlayableCities()) {
        count += city->IsDisabled() ? 0 : 1;
    }
    const Vector2 first = menuCity.GetCity()
                              .Definition()
                              .GetPoint("firstUgcCityButton")
                              .value_or(hostStation ? hostStation->Position() : Vector2());
    const float spacing = MenuCity::CityButtonSpacing;
    std::vector<Vector2> row;
    // At least one place is made even with no enabled city, because the help card needs the first
    // one. Place i lies i spacings to the right and i spacings down from the first.
    for (int i = 0; i < std::max(1, count); ++i) {
        row.push_back(first + Vector2(spacing * static_cast<float>(i), -spacing * static_cast<float>(i)));
    }
    return row;
}

void UgcCityScreen::BuildCarousel() {
    locations = CarouselLocations();
    cityPanel = std::make_unique<Panel>(theme, -1.0f, false, nullptr);
    cityPanel->CreateButtonContext();
    ButtonContext* context = cityPanel->GetButtonContext();
    const CityDatabase& database = CityDatabase::Instance();
    for (int k = 0; k < database.UgcCount(); ++k) {
        CityDefinition& city = database.GetUgcCity(k);
        if (city.IsDisabled()) {
            continue;
        }
        // The place is chosen by the number of cards made so far, not by k, so a disabled city
        // leaves no gap: if city 0 is disabled, city 1 takes the first place.
        const std::size_t n = cityCards.size();
        // With five enabled maps and three places, the last two are logged and left out. This
        // keeps each card's index valid in the list of places too.
        if (n >= locations.size()) {
            Veldra::Debug::LogWarning("UgcCityScreen: No place for the map in {0}; {1} maps are shown.", city.Id(),
                                      static_cast<int>(locations.size()));
            continue;
        }
        auto card = std::make_unique<CityCard>(theme, context, city, CardFaceOffset(), CardFaceSize());
        card->SignalRelease.Connect([this](UI::Button* button, const FTouch*) { OnCity(button); });
        // Cards start disabled and are enabled when the transition in has finished.
        card->SetIsEnabled(false);
        cityPanel->AddElement(*card, LocalToButtonPosition(locations[n]));
        // The raw pointer is taken before the owner moves into the other list. Both lists grow
        // together, so one index means the same card in each.
        cityCards.push_back(card.get());
        cards.push_back(std::move(card));
    }
    // The help card joins the owning list but not the list of city cards. It can therefore be
    // selected as index 0 while SelectedCity still answers null, which keeps Play disabled.
    if (cityCards.empty()) {
        auto help = std::make_unique<UgcHelpButton>(theme, context, CardFaceOffset(), CardFaceSize());
        help->SignalRelease.Connect([this](UI::Button*, const FTouch*) { OnUgcHelp(); });
        help->SetIsEnabled(false);
        cityPanel->AddElement(*help, LocalToButtonPosition(locations[0]));
        helpCard = help.get();
        cards.push_back(std::move(help));
    }
    cityPanel->Build(0.0f, 0.0f);
    GlobalFrame().AddPanel(*cityPanel, Vector2(0.0f, 0.0f));

    // The dog ear at the highlight's top-right corner turns the docked card to its alternate city.
    alternateCityButton = std::make_unique<DogEarButton>(context);
    // Position plus half extents is the highlight's top-right corner; the first device values give
    // (118, 275), and the nudge makes it (118.5, 276).
    alternateCityButton->SetPosition(Vector2(HighlightPosition) + Vector2(HighlightDimensions) + Vector2(0.5f, 1.0f));
    alternateCityButton->SignalRelease.Connect([this](UI::Button*, const FTouch*) { OnAlternateCity(); });
    // Locked until HandleTransitionedIn, like the cards; whether it is enabled depends on the
    // docked card and is set by UpdatePlayButtons.
    alternateCityButton->SetIsLocked(true);
    alternateCityButton->SetIsEnabled(false);
    alternateCityButton->HandleThemeChanged(theme);
    GetFrame().AddChild(alternateCityButton.get());

    // The folder of the player's own maps, in the bottom-left corner.
    cornerPanel = std::make_unique<Panel>(theme, -1.0f, false, nullptr);
    cornerPanel->CreateButtonContext();
    openFolderButton = std::make_unique<IconCircleButton>(theme, Icon::Type::FOLDER, UI::Constants::WHITE,
                                                          cornerPanel->GetButtonContext(), false, 1);
    openFolderButton->SetColor(UI::Constants::BLACK.GetColor(theme), false);
    openFolderButton->SetScale(LeaderboardButtonScale);
    openFolderButton->SnapRadius();
    openFolderButton->SignalRelease.Connect([this](UI::Button*, const FTouch*) { OnModFolder(); });
    cornerPanel->AddElement(*openFolderButton, Vector2(0.0f, 0.0f));
    cornerPanel->Build(0.0f, 0.0f);
    GetFrame().AddPanel(*cornerPanel);
    // Runs again because the folder button now exists and its corner can be worked out.
    RepositionPanels();
}

namespace {

// What a panel's shown buttons cover, in the panel's own units.
Rect ShownButtonBounds(Panel& panel) {
    float left = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    float top = 0.0f;
    // The first visible button sets the bounds outright; merging it with the zeros above would
    // pull the panel's origin into them. Buttons covering x -60 to 60, one at y -50 to -10 and one
    // at y 10 to 50, give (-60, -50) with a size of 120 by 100. With no visible button the
    // rectangle is all zeros.
    bool any = false;
    const Vector2 body = panel.Body().GetPosition();
    for (Element* element : panel.Elements()) {
        auto* button = dynamic_cast<LabelButton*>(element);
        if (!button || !button->isVisible()) {
            continue;
        }
        const Rect d = button->Dimensions();
        const Vector2 at = body + button->GetPosition();
        const float l = at.x + d.x;
        const float b = at.y + d.y;
        left = any ? std::min(left, l) : l;
        right = any ? std::max(right, l + d.width) : l + d.width;
        bottom = any ? std::min(bottom, b) : b;
        top = any ? std::max(top, b + d.height) : b + d.height;
        any = true;
    }
    return {left, bottom, right - left, top - bottom};
}

} // namespace

void UgcCityScreen::RepositionPanels() {
    // Play and Mode against the bottom-right corner, the way back against the top-right one, inside the margin
    // and the safe area; the corner button in the bottom-left corner.
    const float s = MenuLayout::AspectScale();
    const float halfWidth = MenuLayout::HalfWidth() / s;
    const float halfHeight = MenuLayout::HalfHeight() / s;
    const Vector2 o = MenuLayout::SafeAreaOffset(CardinalDirection::EAST) / s;
    const float margin = MARGIN / s;
    const Rect play = ShownButtonBounds(*playPanel);
    // Subtracting the bounds' right edge puts the buttons, not the panel's origin, against the
    // margin. With a half width of 500, a margin of 20, no safe-area offset and bounds from -60 to
    // 60, x is 500 - 20 - 60 = 420 and the right edge lands on 480.
    playPanel->SetPosition(halfWidth - margin + o.x - (play.x + play.width), -halfHeight + margin + o.y - play.y);
    const Rect back = ShownButtonBounds(*ugcPanel);
    ugcPanel->SetPosition(halfWidth - margin - o.x - (back.x + back.width),
                          halfHeight - margin - o.y - (back.y + back.height));
    if (openFolderButton) {
        // The button is placed by its centre, so its scaled radius is added: with a radius of 24,
        // a half width of 500 and a margin of 20, x is -456 and the left edge lies at -480.
        const float r = openFolderButton->Radius() * LeaderboardButtonScale;
        cornerPanel->SetPosition(r - halfWidth + margin, r - halfHeight + margin);
    }
}

bool UgcCityScreen::IsPlayable(const CityDefinition* city) const {
    // Null is accepted and not playable. The unlock is asked for the current game mode, so the
    // answer for one city can change when the mode does.
    return city && !city->IsDisabled() && city->IsUnlocked(Profile::Instance().GetGameMode());
}

CityDefinition* UgcCityScreen::SelectedCity() const {
    // Null means that nothing is selected yet or that the help card is, as that one has no city.
    if (selection < 0 || selection >= static_cast<int>(cityCards.size())) {
        return nullptr;
    }
    return &cityCards[static_cast<std::size_t>(selection)]->City();
}

bool UgcCityScreen::IsInfoPanelVisible() const {
    return infoPanel->Body().isVisible();
}

void UgcCityScreen::SelectCity(int index, bool tween) {
    if (cards.empty()) {
        return;
    }
    // The range is that of the owned cards, help card included, so the index also fits the list of
    // places. An index of 7 among three cards selects the last, 2.
    selection = std::clamp(index, 0, static_cast<int>(cards.size()) - 1);
    const Vector2 target = GetLocalPosition(locations[static_cast<std::size_t>(selection)], stationOffset);
    // The menu moves only for the screen on show; otherwise the selection changes and the view
    // stays where it is.
    if (GetMenu().CurrentScreen() == this) {
        GetMenu().SetLocalPosition(target, tween);
    }
    UpdateCityStatistics();
    UpdatePlayButtons();
}

void UgcCityScreen::SelectCity(const CityDefinition& city, bool tween) {
    for (std::size_t i = 0; i < cityCards.size(); ++i) {
        // A card matches by the city it shows at this moment, so a city hidden behind its
        // alternate is not found, and the first card is selected instead.
        if (&cityCards[i]->City() == &city || cityCards[i]->City().Id() == city.Id()) {
            SelectCity(static_cast<int>(i), tween);
            return;
        }
    }
    SelectCity(0, tween);
}

void UgcCityScreen::Update(const TimeInterval& time) {
    MenuScreen::Update(time);
    if (GetMenu().CurrentScreen() != this || !cityPanel) {
        return;
    }
    // The first selection waits until this is the current screen, because SelectCity would not
    // move the menu before that. It goes without a tween, as the constructor already placed the
    // screen at the first card.
    if (selection < 0 && !cards.empty()) {
        SelectCity(0, false);
    }
    UpdateAlternateTint();
    const EngineInput& input = Engine::Get().Input();
    if (selection >= 0 && !GetFrame().IsLocked()) {
        int step = 0;
        if (input.GetKeyDown(KeyCode::LeftArrow)) {
            step = -1;
        } else if (input.GetKeyDown(KeyCode::RightArrow)) {
            step = 1;
        }
        const int next = selection + step;
        // An arrow key at either end of the row does nothing. Leaving it to the clamp in
        // SelectCity would select the same card again and send its event once more.
        if (step != 0 && next >= 0 && next < static_cast<int>(cards.size())) {
            SelectCity(next, true);
            cards[static_cast<std::size_t>(next)]->ScheduleUIEvent(UIEventType::CitySelected);
        }
    }
}

void UgcCityScreen::UpdateAlternateTint() {
    // The docked card's nearness to the highlight: 1 docked, 0 a card's width and more away (the menu city flying
    // to another card).
    float s = 0.0f;
    float a = 0.0f;
    if (selection >= 0 && selection < static_cast<int>(cityCards.size()) && !locations.empty()) {
        const CityCard& card = *cityCards[static_cast<std::size_t>(selection)];
        const Vector2 camera = GetMenu().GetCity().Position();
        // Where the menu city's position stands when the selected card is docked: the origin plus
        // the card's distance from the first place.
        const Vector2 docked = origin + (locations[static_cast<std::size_t>(selection)] - locations.front());
        // Fades over 35 units: a distance of 17.5 gives 0.5, and 35 or more gives 0.
        const float nearness = 1.0f - std::clamp((docked - camera).Magnitude() / 35.0f, 0.0f, 1.0f);
        // Two separate amounts: s sizes the dog ear for a card that has an alternate, a tints the
        // screen for a card that is showing it. Halfway to such a card the dog ear is 30 * 0.5 =
        // 15 in size.
        s = card.HasAlternate() ? nearness : 0.0f;
        a = card.IsAlternate() ? nearness : 0.0f;
    }
    // This runs each frame, so the colours are worked out again only when the blend has changed.
    if (a != alternateBlend) {
        alternateBlend = a;
        CircadianColor::LerpInto(textColor, UI::Constants::BLACK, UI::Constants::ALTERNATE_CITY_WHITE, a);
        CircadianColor::LerpInto(backgroundColor, UI::Constants::CITY_BACKGROUND,
                                 UI::Constants::ALTERNATE_CITY_BACKGROUND, a);
        highlightRectangle->SetColor(backgroundColor.GetColor(theme));
        for (Label* label : {scoreLabel.get(), scoreValue.get()}) {
            label->SetBackgroundColor(backgroundColor);
            label->SetTextColor(textColor);
        }
        // The docked card's face turns with it, so that the light texts stand on the alternate's dark.
        for (std::size_t i = 0; i < cityCards.size(); ++i) {
            cityCards[i]->SetAlternateTint(static_cast<int>(i) == selection ? a : 0.0f);
        }
    }
    if (alternateCityButton) {
        alternateCityButton->SetSize(30.0f * s);
        alternateCityButton->SetAlternateColorT(a);
    }
}

void UgcCityScreen::OnAlternateCity() {
    if (selection < 0 || selection >= static_cast<int>(cityCards.size())) {
        return;
    }
    CityCard& card = *cityCards[static_cast<std::size_t>(selection)];
    if (!card.HasAlternate()) {
        return;
    }
    // The switch comes first, since both refreshes below read the city through the card. The two
    // cities have separate ids and so their own scores.
    card.SwitchCity();
    UpdateCityStatistics();
    UpdatePlayButtons();
    alternateCityButton->ScheduleUIEvent(card.IsAlternate() ? UIEventType::CheckboxChecked
                                                            : UIEventType::CheckboxUnchecked);
}

void UgcCityScreen::UpdatePlayButtons() {
    const GameMode mode = Profile::Instance().GetGameMode();
    const CircadianColor color = GetMenu().GetModeColor(mode, true);
    for (LabelButton* button : {playButton, modeButton, cityScreenButton}) {
        button->SetBackgroundColor(color);
    }
    CityDefinition* city = SelectedCity();
    playButton->SetIsEnabled(IsPlayable(city));
    // Stays enabled before the row is built; afterwards it needs at least one city card.
    modeButton->SetIsEnabled(!cityCards.empty() || !cityPanel);
    if (alternateCityButton) {
        alternateCityButton->SetIsEnabled(selection >= 0 && selection < static_cast<int>(cityCards.size()) &&
                                          cityCards[static_cast<std::size_t>(selection)]->HasAlternate());
    }
    // A refresh has this side effect: the selected city stops counting as newly unlocked in the
    // current mode, whether or not it can be played.
    if (city) {
        Profile::Instance().GetCityProfile(city->Id()).SetNewlyUnlocked(mode, false);
    }
}

void UgcCityScreen::UpdateCityStatistics() {
    CityDefinition* city = SelectedCity();
    const GameMode mode = Profile::Instance().GetGameMode();
    // Sandbox games keep no score; a city that cannot be played shows none.
    const bool shown = IsPlayable(city) && mode != GameMode::SANDBOX;
    infoPanel->Body().SetIsVisible(shown);
    // Past this return the city is not null, because IsPlayable refuses null.
    if (!shown) {
        return;
    }
    CityStatistics& statistics = Profile::Instance().GetCityProfile(city->Id()).GetStatistics(mode);
    // Zen is scored by its best average of trips, the other modes by their highest number of
    // trips.
    const int value = mode == GameMode::ZEN ? statistics.MaxAverageTrips() : statistics.MaxTrips();
    const std::shared_ptr<const Locale>& locale = LocaleDatabase::Instance().CurrentLocale();
    scoreValue->SetText(LocalizedString(locale, locale ? locale->FormatNumber(value) : std::to_string(value)));
}

void UgcCityScreen::HandleTransitionIn(UI::Screen* previousScreen) {
    // The row is built at the first visit and kept for later ones.
    if (!cityPanel) {
        BuildCarousel();
    }
    GetFrame().SetIsLocked(true);
    MenuScreen::HandleTransitionIn(previousScreen);
    // The way back to the standard cities shows only where their screen exists.
    cityScreenButton->SetIsVisible(GetMenu().GetScreen(MenuOption::City) != nullptr);
    modeButton->SetIsVisible(GetMenu().GetScreen(MenuOption::Mode) != nullptr);
    // Must follow the two visibility changes above, because the panels are aligned by their
    // visible buttons alone.
    RepositionPanels();
    modeButton->SetIsNewIndicatorVisible(false);
    for (auto& card : cards) {
        card->SetIsEnabled(false);
    }
    UpdatePlayButtons();
    UpdateCityStatistics();
}

void UgcCityScreen::HandleTransitionedIn() {
    MenuScreen::HandleTransitionedIn();
    for (auto& card : cards) {
        card->SetIsEnabled(true);
    }
    if (alternateCityButton) {
        alternateCityButton->SetIsLocked(false);
    }
    // Ends the lock that HandleTransitionIn put on the frame; Update ignores the arrow keys until
    // then.
    GetFrame().SetIsLocked(false);
    GlobalFrame().SetIsLocked(false);
}

void UgcCityScreen::HandleTransitionOut(UI::Screen* nextScreen) {
    MenuScreen::HandleTransitionOut(nextScreen);
    for (auto& card : cards) {
        card->SetIsEnabled(false);
    }
    if (alternateCityButton) {
        alternateCityButton->SetIsLocked(true);
    }
    // Both frames are locked because the row of cards hangs in the global one and the panels in
    // the screen's own.
    GetFrame().SetIsLocked(true);
    GlobalFrame().SetIsLocked(true);
}

void UgcCityScreen::HandleThemeChanged(const Theme* newTheme) {
    MenuScreen::HandleThemeChanged(newTheme);
    // The background colour still holds the current alternate blend, so the highlight keeps its
    // tint across a theme change.
    highlightRectangle->SetColor(backgroundColor.GetColor(theme));
    if (openFolderButton) {
        openFolderButton->SetColor(UI::Constants::BLACK.GetColor(theme), false);
    }
    if (alternateCityButton) {
        alternateCityButton->HandleThemeChanged(newTheme);
    }
    HandleGameModeChanged(Profile::Instance().GetGameMode());
}

void UgcCityScreen::HandleProfileChanged() {
    UpdateCityStatistics();
    UpdatePlayButtons();
}

void UgcCityScreen::HandleOrientationChanged() {
    MenuScreen::HandleOrientationChanged();
    RepositionPanels();
}

// The argument is ignored: both refreshes read the mode from the profile, so the profile must
// already hold the new one.
void UgcCityScreen::HandleGameModeChanged(GameMode) {
    UpdateCityStatistics();
    UpdatePlayButtons();
}

void UgcCityScreen::OnPlay() {
    // During a flight the selected card is not yet under the highlight, so Play waits until the
    // menu has come to rest.
    if (GetMenu().IsTweening()) {
        return;
    }
    if (IsPlayable(SelectedCity())) {
        Play();
    }
}

void UgcCityScreen::Play() {
    CityDefinition* city = SelectedCity();
    if (!city) {
        return;
    }
    // No card takes another tap while the menu starts the game.
    for (auto& card : cards) {
        card->SetIsEnabled(false);
    }
    const GameMode mode = Profile::Instance().GetGameMode();
    Veldra::Debug::Log("UgcCityScreen: Starting {0} in {1}.", city->Id(), mode);
    // The city is handed to the game and the game to the menu, so this screen keeps neither.
    auto live = std::make_unique<City>(*city, nullptr, 0, false);
    GetMenu().StartGame(std::make_unique<Game>(mode, std::move(live), nullptr, false, AudioSystem::Instance()));
}

void UgcCityScreen::OnMode() {
    GetMenu().SetOption(MenuOption::Mode);
}

void UgcCityScreen::OnCityScreen() {
    GetMenu().SetOption(MenuOption::City);
}

void UgcCityScreen::OnCity(UI::Button* button) {
    // Looks among the city cards by pointer; the help card is not one of them and has its own
    // handler.
    const auto found =
        std::find_if(cityCards.begin(), cityCards.end(), [button](const CityCard* card) { return card == button; });
    if (found == cityCards.end()) {
        return;
    }
    const int index = static_cast<int>(found - cityCards.begin());
    // A tap on the docked card plays it, a tap on another one selects it. While the menu still
    // moves, even the selected card is only selected again.
    if (index == selection && !GetMenu().IsTweening()) {
        OnPlay();
        return;
    }
    SelectCity(index, true);
    (*found)->ScheduleUIEvent(UIEventType::CitySelected);
}

void UgcCityScreen::OnUgcHelp() {
    VisitUgcHelp();
}

std::string UgcCityScreen::UgcHelpAddress(const std::string& baseAddress, const std::string& localeId) {
    // An empty base gives an empty result, which VisitUgcHelp takes as nothing to open. The path
    // starts with a slash, so the base must not end with one.
    if (baseAddress.empty()) {
        return {};
    }
    return baseAddress + "/1/quelmir/workshop/landing/?platform=default&variant=default&locale=" + localeId;
}

void UgcCityScreen::VisitUgcHelp() {
    // Without a current locale the id is empty and the address ends in an empty locale value.
    const std::string address =
        UgcHelpAddress(WebService::BaseAddress(), LocaleDatabase::Instance().CurrentLocaleId().value_or(""));
    if (address.empty()) {
        Veldra::Debug::Log("UgcCityScreen: No web service is set; the maps' landing page is not opened.");
        return;
    }
    UrlOpener::Open(address);
}

void UgcCityScreen::OnModFolder() {
    const std::string folder = Engine::Get().GetStorage().PathOf("mod");
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // A folder that already exists is no error to create_directories. If creation failed, the
    // check stops there and its message is kept for the log; if the path exists as something else,
    // the error is clear and the fixed text is logged instead.
    if (error || !std::filesystem::is_directory(folder, error)) {
        Veldra::Debug::LogWarning("Could not create mod folder {0}!\n{1}", folder,
                                  error ? error.message() : std::string("it is not a folder"));
        return;
    }
    FolderOpener::Open(folder + "/");
}
