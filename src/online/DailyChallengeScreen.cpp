/*
 * Shows today's challenge with its city, mode and time left, starts the daily game and opens the
 * week's leaderboards. UpdateDailyChallengeState redraws it all from the DailyChallenge service;
 * it runs once in the constructor and then on each SignalChange. Update only turns the loading
 * indicator and refreshes the time left. Play and OnLeaderboard first pass through the nickname
 * hooks, which are shared by all instances and may be unset. The service owns the random generator
 * that a started game uses.
 */
#include "online/DailyChallengeScreen.h"

#include "base/Debug.h"
#include "base/DeviceVariable.h"
#include "content/CityDefinition.h"
#include "content/Theme.h"
#include "content/UIConstants.h"
#include "framework/FContainer.h"
#include "framework/FGeoSprite.h"
#include "framework/text/FontDatabase.h"
#include "geometry/GeoFactory.h"
#include "menus/Menu.h"
#include "menus/MenuLayout.h"
#include "music/AudioSystem.h"
#include "online/DailyChallenge.h"
#include "save/Profile.h"
#include "simulation/City.h"
#include "simulation/Game.h"
#include "simulation/Randomator.h"
#include "simulation/common/TimeInterval.h"
#include "text/Locale.h"
#include "text/LocaleDatabase.h"
#include "ui/Icon.h"
#include "ui/IconCircleButton.h"
#include "ui/Label.h"
#include "ui/LabelButton.h"
#include "ui/Panel.h"
#include "ui/ScenePartition.h"

#include <algorithm>
#include <cmath>

namespace {

// Titles are anchored at their right edge and values at their left, so x = -20 and x = -2 leave a
// gap of 18 between the columns.
const DeviceVariable<Vector2> TitleBasePosition(Vector2(-20.0f, -12.0f), Vector2(-20.0f, -12.0f));
const DeviceVariable<Vector2> LabelBasePosition(Vector2(-2.0f, -12.0f), Vector2(-2.0f, -12.0f));
const DeviceVariable<float> LineHeight(28.0f, 52.0f);
const DeviceVariable<Vector2> InfoPanelPosition(Vector2(0.0f, 100.0f), Vector2(0.0f, 150.0f));
const DeviceVariable<float> LeaderboardButtonScale(1.5f, 3.5f);
const DeviceVariable<float> LoadingIndicatorSize(30.0f, 70.0f);
const DeviceVariable<Vector2> LoadingIndicatorPosition(Vector2(0.0f, -60.0f), Vector2(0.0f, -140.0f));
// The messages stand just below the info rows, where the spinner and the leaderboard button (both hidden while a
// message shows) would be: lower down, a wrapped message ran into the play button in the corner.
const DeviceVariable<Vector2> MessagePosition(Vector2(0.0f, -40.0f), Vector2(0.0f, -75.0f));
constexpr float MessageWidth = 560.0f;

// Relative to the info panel. The rows end three line heights down, so both formulas place the
// button below them; at a line height of 28 the second gives -180.
Vector2 LeaderboardButtonPosition() {
    return BuildFlags::IsMobile ? Vector2(0.0f, -5.0f * LineHeight.Value() - 24.0f)
                                : Vector2(0.0f, -6.0f * LineHeight.Value() - 12.0f);
}
Font* HeadingFont() {
    return BuildFlags::IsMobile ? FontDatabase::Helvetica55Bold : FontDatabase::Helvetica30Bold;
}
Font* TitleFont() {
    return BuildFlags::IsMobile ? FontDatabase::Helvetica45Bold : FontDatabase::Helvetica22Bold;
}
Font* TextFont() {
    return BuildFlags::IsMobile ? FontDatabase::Helvetica45 : FontDatabase::Helvetica22;
}
Font* MessageFont() {
    return BuildFlags::IsMobile ? FontDatabase::Helvetica28 : FontDatabase::Helvetica22;
}

// One set for the whole program, made on first use and empty until InstallNicknameHooks fills it.
DailyChallengeScreen::NicknameHooks& Hooks() {
    static DailyChallengeScreen::NicknameHooks hooks;
    return hooks;
}

// Without the hook nobody counts as lacking a nickname, and Play and OnLeaderboard go straight on.
bool LacksNickname() {
    return Hooks().lacksNickname && Hooks().lacksNickname();
}

// Asks for a nickname; `then` runs once the bridge has answered.
void AskNicknameThen(std::function<void()> then) {
    // Without this hook `then` is dropped and never runs, so a lacksNickname hook needs an
    // askNickname hook beside it.
    if (Hooks().askNickname) {
        Hooks().askNickname(std::move(then));
    }
}

} // namespace

void DailyChallengeScreen::InstallNicknameHooks(NicknameHooks hooks) {
    Hooks() = std::move(hooks);
}

bool DailyChallengeScreen::HasNicknameHooks() {
    return static_cast<bool>(Hooks().lacksNickname) || static_cast<bool>(Hooks().askNickname);
}

std::unique_ptr<MenuScreen> DailyChallengeScreen::Create(Menu& menu, const MenuScreenPlace& place) {
    return std::make_unique<DailyChallengeScreen>(menu, place.position, place.scale);
}

// All labels, messages and buttons are built before UpdateDailyChallengeState runs, because it
// uses them without null checks. The signal is connected last and reports only later changes.
DailyChallengeScreen::DailyChallengeScreen(Menu& menu, Vector2 homePosition, float homeScale) : MenuScreen(menu) {
    SetBackOption(MenuOption::Home, CardinalDirection::WEST, KeyCode::Escape);
    const int detail = CurrentPartition(&Scene::MenuDetailPartitionId);

    playPanel = std::make_unique<Panel>(theme, -1.0f, true, nullptr);
    playButton = playPanel->AddButton(
        StringKey(StringId::DAILY_CHALLENGE_COMPETE), ButtonFlags::LARGE,
        std::make_unique<Icon>(theme, CardinalDirection::EAST, UI::Constants::BLACK, -1.0f, 0),
        [this](UI::Button*, const FTouch*) { Play(); }, 0.5f, KeyCode::Return, 0, true);
    playButton->SetBackgroundColor(std::optional<CircadianColor>(UI::Constants::GREEN));
    playButton->SetAudioProfile(UIAudioProfile::StartGame);
    // Stays disabled until UpdateDailyChallengeState finds that the service allows play.
    playButton->SetIsEnabled(false);
    playPanel->Build(0.5f, 0.5f);
    GetFrame().AddPanel(*playPanel);
    // Must follow Build, as the position is worked out from the panel's dimensions.
    RepositionPanels();

    infoPanel = std::make_unique<FContainer>();
    // infoLabels owns the label, while the container and the caller get a raw pointer. Moving the
    // unique_ptr does not move the label, so that pointer stays valid.
    auto label = [&](StringKey key, Font* font, Vector2 at, float anchorX) {
        auto made = std::make_unique<Label>(theme, std::move(key), font, UI::Constants::BLACK,
                                            TextJustification::DontBreak, -1.0f, detail, 1);
        made->SetAnchor(anchorX, 0.5f);
        Label* raw = made.get();
        made->SetPosition(at);
        infoPanel->AddChild(made.get());
        infoLabels.push_back(std::move(made));
        return raw;
    };
    label(StringKey(StringId::TODAY), HeadingFont(), Vector2(0.0f, 0.0f), 0.5f);
    const StringId titles[] = {StringId::CITY, StringId::MODE, StringId::TIME_LEFT};
    Label** values[] = {&cityLabel, &modeLabel, &timeLeftLabel};
    for (int row = 1; row <= 3; ++row) {
        // At a line height of 28 row 2 lies 56 below the base position, at y = -68. Each value
        // label is made with a placeholder key and blanked at once; UpdateDailyChallengeState
        // fills it.
        const Vector2 down(0.0f, -static_cast<float>(row) * LineHeight.Value());
        label(StringKey(titles[row - 1]), TitleFont(), TitleBasePosition.Value() + down, 1.0f);
        *values[row - 1] = label(StringKey(StringId::CITY), TextFont(), LabelBasePosition.Value() + down, 0.0f);
        (*values[row - 1])->SetPlainText(LocalizedString(nullptr, ""));
    }

    leaderboardButton =
        std::make_unique<IconCircleButton>(theme, Icon::Type::LEADERBOARD, UI::Constants::WHITE, nullptr, false, 1);
    leaderboardButton->SetShortcutKey(KeyCode::UpArrow);
    leaderboardButton->SetScale(LeaderboardButtonScale);
    leaderboardButton->SetColor(UI::Constants::BLACK.GetColor(theme), false);
    leaderboardButton->SnapRadius();
    leaderboardButton->SignalRelease.Connect([this](UI::Button*, const FTouch*) { OnLeaderboard(); });
    leaderboardButton->SetPosition(LeaderboardButtonPosition());
    infoPanel->AddChild(leaderboardButton.get());

    auto message = [&](StringId id) {
        auto made = std::make_unique<Label>(theme, StringKey(id), MessageFont(), UI::Constants::BLACK,
                                            TextJustification::Center, MessageWidth, detail, 1);
        made->SetAnchor(0.5f, 1.0f);
        made->SetIsVisible(false);
        Label* raw = made.get();
        // MessagePosition is given in the frame's coordinates, but the label is a child of the
        // info panel, so the panel's position is taken off: -40 - 100 = -140.
        made->SetPosition(MessagePosition.Value() - InfoPanelPosition.Value());
        infoPanel->AddChild(made.get());
        infoLabels.push_back(std::move(made));
        return raw;
    };
    unavailableMessage = message(StringId::DAILY_CHALLENGE_UNAVAILABLE);
    updateMessage = message(StringId::DAILY_CHALLENGE_UNKNOWN_MAP);
    GetFrame().AddChild(infoPanel.get());
    infoPanel->SetPosition(InfoPanelPosition);

    SetScale(homeScale);
    // The screen stands to the right of the home screen, which agrees with its back direction,
    // west.
    SetPosition(homePosition + (BuildFlags::IsMobile ? Vector2(700.0f, 0.0f) : Vector2(1000.0f, -100.0f)));

    UpdateDailyChallengeState();
    challengeConnection = DailyChallenge::Instance().SignalChange.Connect(
        [this](DailyChallenge& challenge) { OnDailyChallengeChange(challenge); });
}

DailyChallengeScreen::~DailyChallengeScreen() {
    // The handler captures this object, so the connection must not outlive it.
    challengeConnection.Disconnect();
    RemoveLoadingIndicator();
}

// Whole minutes, rounded down and held between 1 and 1440. 59 seconds give 1, 3600 give 60 and
// 90000 give 1440 instead of 1500. The caller deals with -1, which means no expiry, beforehand.
int DailyChallengeScreen::MinutesLeft(std::int64_t secondsLeft) {
    return static_cast<int>(std::clamp<std::int64_t>(secondsLeft / 60, 1, 1440));
}

// Puts the play panel in the bottom right corner, a margin away from both edges. The sum is done
// in screen units and divided by the aspect scale at the end. With a half-width of 500, a panel
// 200 wide, a margin of 20, scale 1 and no safe-area offset, x is 380 and the right edge lies at
// 480.
void DailyChallengeScreen::RepositionPanels() {
    const float w = MenuLayout::HalfWidth();
    const float h = MenuLayout::HalfHeight();
    const float s = MenuLayout::AspectScale();
    const float m = UI::Screen::MARGIN;
    const Vector2 o = MenuLayout::SafeAreaOffset(CardinalDirection::EAST);
    const Rect& dims = playPanel->Dimensions();
    playPanel->SetPosition((w - dims.width * 0.5f * s - m + o.x) / s, (dims.height * 0.5f * s - h + m + o.y) / s);
}

// Sets every part of the screen from the service's current state, so it can run at any time and
// any number of times. City and mode depend on whether a challenge is loaded; the indicator, the
// messages and the leaderboard flag depend on the state.
void DailyChallengeScreen::UpdateDailyChallengeState() {
    DailyChallenge& challenge = DailyChallenge::Instance();
    const DailyChallengeState state = challenge.State();
    Veldra::Debug::Log("DailyChallengeScreen: DailyChallenge.State = {0}, IsLoaded = {1}.", state,
                       challenge.IsChallengeLoaded());
    if (challenge.IsChallengeLoaded()) {
        // A city missing from this installation has no string of its own, so the name sent with
        // the challenge is shown.
        if (const CityDefinition* city = challenge.City()) {
            cityLabel->SetStringKey(StringKey(city->NameId()));
        } else {
            cityLabel->SetPlainText(challenge.CityName());
        }
        const int modeString = Game::GameModeString(challenge.Mode());
        // A negative value means that the mode has no string, and the label stays empty.
        if (modeString >= 0) {
            modeLabel->SetStringKey(StringKey(static_cast<StringId>(modeString)));
        } else {
            modeLabel->SetPlainText(LocalizedString(nullptr, ""));
        }
    } else {
        cityLabel->SetPlainText(LocalizedString(nullptr, ""));
        modeLabel->SetPlainText(LocalizedString(nullptr, ""));
    }
    UpdateTimeLeft();

    switch (state) {
    case DailyChallengeState::PollingWebsite:
        // A further change during the same poll leaves a running indicator alone, so its turn does
        // not jump back to the start.
        if (!loadingIndicator) {
            timeSinceLoad = 0.0f;
            UpdateLoadingIndicator();
        }
        SetIsLeaderboardReady(false);
        unavailableMessage->SetIsVisible(false);
        updateMessage->SetIsVisible(false);
        break;
    case DailyChallengeState::Unavailable:
        RemoveLoadingIndicator();
        // The flag alone does not show the button: UpdateLeaderboardButtonVisibility still hides
        // it in this state.
        SetIsLeaderboardReady(true);
        unavailableMessage->SetIsVisible(true);
        updateMessage->SetIsVisible(false);
        break;
    case DailyChallengeState::UnknownCity:
        RemoveLoadingIndicator();
        SetIsLeaderboardReady(false);
        unavailableMessage->SetIsVisible(false);
        updateMessage->SetIsVisible(true);
        break;
    default:
        RemoveLoadingIndicator();
        SetIsLeaderboardReady(true);
        unavailableMessage->SetIsVisible(false);
        updateMessage->SetIsVisible(false);
        break;
    }
    UpdateLeaderboardButtonVisibility();
    // Both answers are asked for again on every change, as a finished game can turn the button
    // from compete to replay.
    playButton->SetIsEnabled(challenge.CanPlay());
    playButton->SetStringKey(StringKey(challenge.HasBeenPlayedLocally() ? StringId::DAILY_CHALLENGE_REPLAY
                                                                        : StringId::DAILY_CHALLENGE_COMPETE));
}

void DailyChallengeScreen::SetIsLeaderboardReady(bool value) {
    isLeaderboardReady = value;
    UpdateLeaderboardButtonVisibility();
}

void DailyChallengeScreen::UpdateLeaderboardButtonVisibility() {
    const DailyChallengeState state = DailyChallenge::Instance().State();
    // The week screen is not built yet: its button stays hidden until it exists.
    const bool hasWeekScreen = GetMenu().GetScreen(MenuOption::DailyChallengeLeaderboard) != nullptr;
    // All the conditions must hold together. The menu is asked for the week screen at each call,
    // so the button can appear once that screen exists.
    leaderboardButton->SetIsVisible(hasWeekScreen && isLeaderboardReady && state != DailyChallengeState::Unavailable &&
                                    state != DailyChallengeState::UnknownCity);
}

// The text is blank while the website is polled, even if an earlier expiry is still held, and also
// when there is no expiry or no locale.
void DailyChallengeScreen::UpdateTimeLeft() {
    const DailyChallenge& challenge = DailyChallenge::Instance();
    const std::int64_t secondsLeft = challenge.SecondsLeft();
    if (challenge.State() == DailyChallengeState::PollingWebsite || secondsLeft == -1) {
        timeLeftLabel->SetPlainText(LocalizedString(nullptr, ""));
        return;
    }
    const std::shared_ptr<const Locale>& locale = LocaleDatabase::Instance().CurrentLocale();
    if (locale) {
        timeLeftLabel->SetStringKey(locale->FormatMinutes(MinutesLeft(secondsLeft)));
    } else {
        timeLeftLabel->SetPlainText(LocalizedString(nullptr, ""));
    }
}

// Replaces the indicator with a new one drawn at the current point of its turn, and Update does so
// each frame. The old one has to go first.
void DailyChallengeScreen::UpdateLoadingIndicator() {
    RemoveLoadingIndicator();
    // One turn takes 5 seconds: at 7.5 seconds the remainder is 2.5 and the progress 0.5.
    loadingIndicator = GeoFactory::GetLoadingIndicator(LoadingIndicatorSize, std::fmod(timeSinceLoad, 5.0f) / 5.0f,
                                                       CurrentPartition(&Scene::MenuGeoPartitionId), 1);
    loadingIndicator->SetColor(theme->UiGreyColor().Resolve());
    loadingIndicator->SetPosition(LoadingIndicatorPosition);
    GetFrame().AddChild(loadingIndicator.get());
}

void DailyChallengeScreen::RemoveLoadingIndicator() {
    if (loadingIndicator) {
        // The frame was given a raw pointer, so the indicator leaves it before being destroyed.
        loadingIndicator->RemoveFromContainer();
        loadingIndicator.reset();
    }
}

void DailyChallengeScreen::Update(const TimeInterval& time) {
    MenuScreen::Update(time);
    if (loadingIndicator) {
        timeSinceLoad += time.Delta();
        UpdateLoadingIndicator();
    }
    // The time left is shown in minutes, so it is refreshed on a timer and not on every frame.
    timeSinceTimeLastRefresh += time.UnsyncedDelta();
    if (timeSinceTimeLastRefresh > TimeLeftRefreshTime) {
        timeSinceTimeLastRefresh = 0.0f;
        UpdateTimeLeft();
    }
}

// Entering the screen tries again to load a challenge that was unavailable; in the other states
// nothing is reloaded.
void DailyChallengeScreen::HandleTransitionIn(UI::Screen* previousScreen) {
    MenuScreen::HandleTransitionIn(previousScreen);
    DailyChallenge& challenge = DailyChallenge::Instance();
    if (challenge.State() == DailyChallengeState::Unavailable) {
        Veldra::Debug::Log(
            "DailyChallengeScreen: Loading challenge from DailyChallengeScreen.HandleTransitionIn().");
        challenge.LoadChallenge();
    }
    // The state is read again because the load above may have changed it.
    if (challenge.State() == DailyChallengeState::UnknownCity) {
        cityLabel->SetPlainText(challenge.CityName());
    }
    UpdateLeaderboardButtonVisibility();
    leaderboardButton->SetIsOver(false);
    UpdateTimeLeft();
    // The time left has just been refreshed, so a full interval starts from here.
    timeSinceTimeLastRefresh = 0.0f;
}

// Starts the game at once when a nickname exists or no hook is set; otherwise only after the
// question has been answered.
void DailyChallengeScreen::Play() {
    if (LacksNickname()) {
        // The callback captures this screen, which must therefore still exist when the answer
        // comes. The profile is saved on this path only, after the start of the game has been
        // tried.
        AskNicknameThen([this] {
            StartDailyGame();
            Profile::Instance().Save();
        });
        return;
    }
    StartDailyGame();
}

void DailyChallengeScreen::StartDailyGame() {
    DailyChallenge& challenge = DailyChallenge::Instance();
    const CityDefinition* definition = challenge.City();
    // Checked here as well as on the button, because the challenge may have changed while the
    // nickname was being asked for. A refused start logs a warning and creates no generator.
    if (!challenge.CanPlay() || definition == nullptr) {
        Veldra::Debug::LogWarning("DailyChallengeScreen: The daily challenge cannot be played now ({0}).",
                                  challenge.State());
        return;
    }
    Veldra::Debug::Log("DailyChallengeScreen: Starting the daily game on {0} in {1}, seed {2}.", definition->Id(),
                       challenge.Mode(), static_cast<long long>(challenge.Seed()));
    // City and game share one generator seeded with the day's seed, so both draw from the same
    // sequence. They keep plain pointers to it, which stay valid because the service owns it.
    Randomator& random = challenge.NewGameRandomator();
    auto city = std::make_unique<City>(*definition, &random, 0, false);
    StartGame(std::make_unique<Game>(challenge.Mode(), std::move(city), &random, true, AudioSystem::Instance()));
}

void DailyChallengeScreen::OnLeaderboard() {
    // The same nickname check as in Play, but without saving the profile afterwards.
    if (LacksNickname()) {
        AskNicknameThen([this] { GetMenu().SetOption(MenuOption::DailyChallengeLeaderboard); });
        return;
    }
    GetMenu().SetOption(MenuOption::DailyChallengeLeaderboard);
}

void DailyChallengeScreen::OnDailyChallengeChange(DailyChallenge&) {
    UpdateDailyChallengeState();
}

void DailyChallengeScreen::Release() {
    // Disconnected first, so that no change of the service redraws a screen that is being
    // released.
    challengeConnection.Disconnect();
    RemoveLoadingIndicator();
    MenuScreen::Release();
}

void DailyChallengeScreen::HandleThemeChanged(const Theme* newTheme) {
    MenuScreen::HandleThemeChanged(newTheme);
    leaderboardButton->HandleThemeChanged(newTheme);
    // The colour was resolved against the old theme when it was set, so it has to be resolved
    // again. The loading indicator needs no such step, as it is rebuilt with the current theme
    // while it runs.
    leaderboardButton->SetColor(UI::Constants::BLACK.GetColor(newTheme), false);
}

void DailyChallengeScreen::HandleOrientationChanged() {
    MenuScreen::HandleOrientationChanged();
    // Of the parts placed here, only the play panel is positioned from the screen's edges, so it
    // alone is moved.
    RepositionPanels();
}
