/*
 * Lets the player choose a game mode and shows the choice as a selected button, a description and
 * the colour of a short line in the menu city. A button writes the mode to the profile, and the
 * screen listens to the profile's game mode to recolour the line and keep the buttons in step. On
 * an entrance with a previous screen, this one is first placed beside it and then the line is
 * rebuilt, because the line's stations take their places from this screen's position. The zen and
 * sandbox buttons exist only where their modes are supported, so they are checked before use.
 */
#include "menus/ModeScreen.h"

#include "base/BuildFlags.h"
#include "base/DeviceVariable.h"
#include "cityview/AppServices.h"
#include "content/CityDatabase.h"
#include "content/CityDefinition.h"
#include "content/CityProfile.h"
#include "framework/Corvane.h"
#include "framework/text/FontDatabase.h"
#include "base/Constants.h"
#include "math/Vector2Extensions.h"
#include "menus/IMenuCity.h"
#include "menus/Menu.h"
#include "menus/MenuLayout.h"
#include "simulation/City.h"
#include "simulation/Station.h"
#include "simulation/network/Line.h"
#include "simulation/network/Link.h"
#include "simulation/network/Terminator.h"
#include "simulation/network/Train.h"
#include "ui/Label.h"
#include "ui/LabelButton.h"
#include "ui/Panel.h"
#include "ui/RadioButton.h"
#include "engine/TweenManager.h"
#include "ui/AnimButton.h"

#include <algorithm>
#include <optional>

namespace {

const DeviceVariable<float> ScreenScale(0.5f, 0.4f);
const DeviceVariable<Vector2> PositionOffset(Vector2(-350.0f, -550.0f), Vector2(-375.0f, -575.0f));
const DeviceVariable<Vector2> ButtonPanelPosition(Vector2(0.0f, 40.0f), Vector2(0.0f, 100.0f));
const DeviceVariable<float> DescriptionSpacing(35.0f, 45.0f);
const DeviceVariable<Vector2> OnscreenStationOffset(Vector2(0.0f, -250.0f), Vector2(0.0f, -300.0f));
const DeviceVariable<Vector2> OffscreenStationOffset(Vector2(0.0f, -600.0f), Vector2(0.0f, -700.0f));

Font* DescriptionFont() {
    return BuildFlags::IsMobile ? FontDatabase::Helvetica24 : nullptr;
}

std::optional<StringId> DescriptionOf(GameMode mode) {
    switch (mode) {
    case GameMode::CLASSIC:
        return StringId::CLASSIC_DESCRIPTION;
    case GameMode::ZEN:
        return StringId::ZEN_DESCRIPTION;
    case GameMode::EXTREME:
        return StringId::EXTREME_DESCRIPTION;
    case GameMode::SANDBOX:
        return StringId::SANDBOX_DESCRIPTION;
    default:
        // A mode without a text of its own leaves the description blank.
        return std::nullopt;
    }
}

} // namespace

ModeScreen::ModeScreen(Menu& menu) : MenuScreen(menu) {
    SetBackOption(MenuOption::City, CardinalDirection::NORTH, KeyCode::Escape);
    panel = std::make_unique<Panel>(theme, -1.0f, true, nullptr);
    auto add = [this](StringId text, GameMode mode) {
        RadioButton* button = panel->AddRadioButton(
            StringKey(text), GetMenu().GetModeColor(mode, false), ButtonFlags::LARGE | ButtonFlags::RADIO,
            [this, mode](UI::Button*, const FTouch*) { OnMode(mode); }, 0.5f, KeyCode::None);
        // Entering and leaving run the same method, which works out the text afresh from whichever
        // button is under the pointer.
        button->SignalMouseIn.Connect([this](UI::Button*, const FTouch*) { UpdateDescription(); });
        button->SignalMouseOut.Connect([this](UI::Button*, const FTouch*) { UpdateDescription(); });
        return button;
    };
    classicButton = add(StringId::CLASSIC, GameMode::CLASSIC);
    extremeButton = add(StringId::EXTREME, GameMode::EXTREME);
    // For an unsupported mode the pointer stays null, and GetModeButton answers with the classic
    // button in its place.
    if (AppServices::IsModeSupported(GameMode::ZEN)) {
        zenButton = add(StringId::ZEN, GameMode::ZEN);
    }
    if (AppServices::IsModeSupported(GameMode::SANDBOX)) {
        sandboxButton = add(StringId::SANDBOX, GameMode::SANDBOX);
    }
    panel->AddWhitespace(DescriptionSpacing);
    description = panel->AddParagraph(StringKey(), DescriptionFont(), TextJustification::DontBreak, 4.0f, 4.0f);
    description->SetAlignment(FLabelAlignment::Center);
    panel->Build(0.0f, 0.5f);
    GetFrame().AddPanel(*panel, ButtonPanelPosition);
    SetScale(ScreenScale);
    // FitPanel reads the panel's dimensions, so it comes after Build, and it replaces the position
    // given to AddPanel.
    FitPanel();

    UpdateDescription();
    if (UI::Button* button = GetModeButton(Profile::Instance().GetGameMode())) {
        // Marks the button without going through its callback, so nothing is written to the
        // profile. A mode that has no button shows classic as selected.
        button->SetIsSelected(true);
    } else {
        classicButton->SetIsSelected(true);
    }
    City& city = menu.GetCity().GetCity();
    onScreenStation = city.GetStationByTag("mode.onscreen");
    offScreenStation = city.GetStationByTag("mode.offscreen");
    // Either station may be missing from the city. Those present serve only to carry the line, so
    // nothing should spawn at them.
    for (Station* station : {onScreenStation, offScreenStation}) {
        if (station) {
            station->SetAreSpawnsSuppressed(true);
        }
    }
    Profile::Instance().AddGameModeListener(*this);
    // Called once by hand, after the buttons exist, so that the line takes the colour of the
    // current mode without waiting for a change.
    HandleGameModeChanged(Profile::Instance().GetGameMode());
}

void ModeScreen::FitPanel() {
    // The column stands at its place above the middle where the window has room for it; in a window too low for
    // it the column comes down and, where even that is not enough, shrinks, so that the top button (grown as the
    // chosen one grows) stays below the window's top edge and the description above the mode line's station.
    const float halfHeight = MenuLayout::HalfHeight() / MenuLayout::AspectScale();
    const float top = halfHeight - UI::Screen::MARGIN;
    // The station and the end bar above it reach this far up from the station's middle (menu-city units).
    const Line* line = ModeLine();
    const float barReach =
        Constants::TERMINATOR_LENGTH * (line ? line->TerminatorLengthScale() : 1.0f) + 0.5f * Constants::ROUTE_WIDTH;
    // Dividing by the screen's scale turns menu-city units into the units the panel is laid out
    // in. The taller of the station's half and the bar's reach counts.
    const float reach = std::max(0.5f * Constants::STATION_SIZE, barReach) / ScreenScale;
    const float bottom = static_cast<Vector2>(OnscreenStationOffset).y + reach + UI::Screen::MARGIN;
    const float height = panel->Dimensions().height;
    // The button grows about its middle, so only half of the extra height sticks out at the top. A
    // maximum scale of 1.2 on a button 100 high would add 0.2 * 0.5 * 100 = 10.
    const float growth = (AnimButton::MaximumScale - 1.0f) * 0.5f * classicButton->Dimensions().height;
    float scale = 1.0f;
    // With top 200, bottom -100, height 380 and growth 20, 300 units are left for 400, so the
    // scale is 0.75. A bottom above the top gives 0 instead of a negative scale, and the first
    // test keeps the divisor positive.
    if (height + growth > 0.0f && top - bottom < height + growth) {
        scale = std::max(0.0f, (top - bottom) / (height + growth));
    }
    const Vector2 place = ButtonPanelPosition;
    // Lowers the middle of the panel until the grown top button fits below `top`. In the same
    // example the limit is 200 - 0.75 * (190 + 20) = 42.5.
    float y = std::min(place.y, top - scale * (0.5f * height + growth));
    // Raises the middle until the lower edge clears `bottom`: -100 + 0.75 * 190 = 42.5. When the
    // panel has been shrunk to fit, both limits meet at this one height.
    y = std::max(y, bottom + scale * 0.5f * height);
    panel->SetScale(scale);
    panel->SetPosition(place.x, y);
}

ModeScreen::~ModeScreen() {
    Release();
}

void ModeScreen::Release() {
    // The destructor calls this too, so an explicit release followed by destruction must do the
    // work only once.
    if (released) {
        return;
    }
    released = true;
    panel->Release();
    MenuScreen::Release();
}

void ModeScreen::OnMode(GameMode mode) {
    // The profile comes first because UpdateDescription reads the mode back from it.
    Profile::Instance().SetGameMode(mode);
    UpdateDescription();
}

UI::Button* ModeScreen::GetModeButton(GameMode mode) const {
    switch (mode) {
    case GameMode::CLASSIC:
        return classicButton;
    case GameMode::EXTREME:
        return extremeButton;
    case GameMode::ZEN:
        // Classic stands in for a button that was never built, so a caller that needs the mode's
        // own button has to check for that, as HandleTransitionIn does.
        return zenButton ? zenButton : classicButton;
    case GameMode::SANDBOX:
        return sandboxButton ? sandboxButton : classicButton;
    default:
        return nullptr;
    }
}

int ModeScreen::GetColorIndexForMode(GameMode mode) const {
    // The answer depends on the back option, so that must be set before a colour is asked for.
    // Otherwise the mode's number is the colour index, which ties the order of GameMode to the
    // order of the colours.
    if (GetBackOption() == MenuOption::UgcCity && mode == GameMode::CLASSIC) {
        return 5;
    }
    return static_cast<int>(mode);
}

void ModeScreen::UpdateDescription() {
    std::optional<StringId> text = DescriptionOf(Profile::Instance().GetGameMode());
    // A button under the pointer overrides the chosen mode's text; once the pointer has left, the
    // profile's mode shows again.
    if (classicButton->IsOver()) {
        text = StringId::CLASSIC_DESCRIPTION;
    } else if (zenButton && zenButton->IsOver()) {
        text = StringId::ZEN_DESCRIPTION;
    } else if (extremeButton->IsOver()) {
        text = StringId::EXTREME_DESCRIPTION;
    } else if (sandboxButton && sandboxButton->IsOver()) {
        text = StringId::SANDBOX_DESCRIPTION;
    }
    description->SetStringKey(text ? StringKey(*text) : StringKey());
}

Line* ModeScreen::ModeLine() const {
    return GetMenu().GetCity().ModeLine();
}

void ModeScreen::HandleGameModeChanged(GameMode newGameMode) {
    if (Line* line = ModeLine()) {
        line->SetColorIndex(GetColorIndexForMode(newGameMode));
        line->UpdateColor(true);
    }
    UI::Button* button = GetModeButton(newGameMode);
    // A button that is already selected is left alone. Otherwise the click goes through the
    // button's own callback, which brings the mode back to OnMode.
    if (button && !button->IsSelected()) {
        button->Click();
        UpdateDescription();
    }
}

void ModeScreen::SetSelectedColors(bool ugcMode) {
    // The constructor builds the buttons with the `false` variant of the mode colours; this sets
    // the variant asked for on the buttons that exist.
    classicButton->SetSelectedBackgroundColor(GetMenu().GetModeColor(GameMode::CLASSIC, ugcMode));
    extremeButton->SetSelectedBackgroundColor(GetMenu().GetModeColor(GameMode::EXTREME, ugcMode));
    if (zenButton) {
        zenButton->SetSelectedBackgroundColor(GetMenu().GetModeColor(GameMode::ZEN, ugcMode));
    }
    if (sandboxButton) {
        sandboxButton->SetSelectedBackgroundColor(GetMenu().GetModeColor(GameMode::SANDBOX, ugcMode));
    }
}

void ModeScreen::PlaceBeside(const UI::Screen& previous, float k) {
    SetPosition(previous.Position() +
                Vector2Extensions::GetRotatedVector(static_cast<Vector2>(PositionOffset) * k, -previous.Rotation()));
    SetRotation(previous.Rotation() + 45.0f);
}

void ModeScreen::HandleTransitionIn(UI::Screen* previousScreen) {
    // The menu's option is taken as the place the player came from. The back option, the button
    // colours, the spacing and the new marks below all depend on it.
    const bool fromUgc = GetMenu().Option() == MenuOption::UgcCity;
    SetBackOption(fromUgc ? MenuOption::UgcCity : MenuOption::City, CardinalDirection::NORTH, KeyCode::Escape);
    SetSelectedColors(fromUgc);
    MenuScreen::HandleTransitionIn(previousScreen);
    if (previousScreen) {
        float k = 1.0f;
        if (fromUgc && Corvane::screen && Corvane::screen->height > 0.0f) {
            // Windows wider than the default push the screen further away. At 2400 by 1000, with a
            // default ratio of 1.6, the factor would be 2.4 / 1.6 = 1.5; narrower windows stay at
            // 1.
            k = std::max(1.0f, Corvane::screen->width / Corvane::screen->height / AppServices::DefaultAspectRatio);
        }
        PlaceBeside(*previousScreen, k);
        RebuildModeLine();
    }
    // A "new" mark on a mode in which some playable city was newly unlocked.
    for (GameMode mode : {GameMode::CLASSIC, GameMode::ZEN, GameMode::EXTREME, GameMode::SANDBOX}) {
        auto* button = dynamic_cast<LabelButton*>(GetModeButton(mode));
        // For an unsupported mode GetModeButton returns classic. Without this test that mode's
        // result would overwrite the mark just set for classic itself.
        if (!button || (button == classicButton && mode != GameMode::CLASSIC)) {
            continue;
        }
        button->SetIsNewIndicatorVisible(!fromUgc && IsAnyCityNewlyUnlocked(mode));
    }
    UpdateDescription();
    // The same mode can need another colour index now that the back option may have changed, so
    // the line is coloured even though the mode has not moved.
    if (Line* line = ModeLine()) {
        line->SetColorIndex(GetColorIndexForMode(Profile::Instance().GetGameMode()));
        line->UpdateColor(false);
    }
    HandleGameModeChanged(Profile::Instance().GetGameMode());
}

void ModeScreen::RebuildModeLine() {
    if (onScreenStation) {
        onScreenStation->SetPosition(GetLocalPosition(Position(), OnscreenStationOffset));
    }
    if (offScreenStation) {
        offScreenStation->SetPosition(GetLocalPosition(Position(), OffscreenStationOffset));
    }
    Line* line = ModeLine();
    if (!line || !onScreenStation || !offScreenStation) {
        return;
    }
    // A short line from the station on the screen to one beyond its edge, shown without trains.
    TweenManager::Instance().StopTweensOf(line);
    // Counting down keeps the remaining indices valid as trains are removed.
    for (int i = line->TrainCount() - 1; i >= 0; --i) {
        line->RemoveTrain(line->GetTrain(i), false);
    }
    // One removal is enough for the line as built below, which has a single link.
    if (line->Count() > 0) {
        line->RemoveLink(line->GetItem(line->Count() - 1), false);
    }
    for (int i = 1; i >= 0; --i) {
        if (Terminator* bar = line->GetTerminator(i)) {
            line->RemoveTerminator(bar, false);
        }
    }
    Link* link = line->AddLink(onScreenStation, LineDirection::FORWARDS);
    link->End().SetStation(offScreenStation);
    link->Start().SetConfiguration({CardinalDirection::WEST, 0});
    link->End().SetConfiguration({CardinalDirection::EAST, 0});
    line->Start(LineDirection::FORWARDS, nullptr, true, true, false);
    // Start can put trains on the line, so they are cleared once more after it.
    for (int i = line->TrainCount() - 1; i >= 0; --i) {
        line->RemoveTrain(line->GetTrain(i), false);
    }
}

bool ModeScreen::IsAnyCityNewlyUnlocked(GameMode mode) {
    const std::vector<CityDefinition*>& cities = CityDatabase::Instance().PlayableCities();
    // One unlocked city is enough, and an empty list gives false.
    return std::any_of(cities.begin(), cities.end(), [mode](const CityDefinition* city) {
        return Profile::Instance().GetCityProfile(city->Id()).IsNewlyUnlocked(mode);
    });
}

void ModeScreen::HandleTransitionOut(UI::Screen* nextScreen) {
    MenuScreen::HandleTransitionOut(nextScreen);
    // Both profile files, as every settings screen leaves them.
    Profile::Instance().Save();
    Profile::Instance().SaveLocal();
}

void ModeScreen::ResetModeLine() {
    if (const MenuScreen* city = GetMenu().GetScreen(MenuOption::City)) {
        // The same placement as an entrance from the city screen. It has to come before the
        // rebuild, which reads this screen's position for the stations.
        PlaceBeside(*city, 1.0f);
        RebuildModeLine();
    }
}

void ModeScreen::HandleThemeChanged(const Theme* newTheme) {
    MenuScreen::HandleThemeChanged(newTheme);
    SetSelectedColors(false);
}

void ModeScreen::HandleProfileChanged() {
    if (UI::Button* button = GetModeButton(Profile::Instance().GetGameMode())) {
        // Selects without a click, so following a changed profile does not write a mode back into
        // it.
        button->SetIsSelected(true);
    }
    UpdateDescription();
}
