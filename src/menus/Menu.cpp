/*
 * Owns the menu's screens and the city behind them, and keeps the two in step. Each MenuOption
 * indexes one slot of the screens array, and SetOption moves between slots either by a city
 * flight, finished later in HandleTransitionCompleted, or by placing the city at once. Audio
 * pulses are queued as they are signalled and consumed in Update, which also syncs the clock,
 * pans, and updates the screens and then the city. Games pass through as unique_ptr, and a city
 * that accepts a flight takes the game over.
 */
#include "menus/Menu.h"

#include "base/Constants.h"
#include "base/Debug.h"
#include "cityview/CityLayer.h"
#include "content/CityDefinition.h"
#include "content/Theme.h"
#include "engine/Engine.h"
#include "engine/TweenConfig.h"
#include "engine/TweenManager.h"
#include "framework/Corvane.h"
#include "framework/FClearSprite.h"
#include "framework/PostFx.h"
#include "menus/IMenuCity.h"
#include "menus/MenuScreen.h"
#include "menus/MenuScreenFactory.h"
#include "menus/MenuServices.h"
#include "music/AudioSystem.h"
#include "platform/Platform.h"
#include "save/Profile.h"
#include "simulation/City.h"
#include "simulation/Game.h"
#include "ui/Frame.h"

#include <cmath>

namespace {

bool IsSkippingTransitions() {
    return Profile::Instance().IsSkippingTransitions();
}

} // namespace

// The city is created first because the pulse hour and the theme are both read from it. It
// receives this menu while the constructor is still running, so a factory must not rely on the
// members set below.
Menu::Menu(const Game*) : sync(AudioSystem::Active()) {
    time = TimeInterval(0.0f, TimeScale::Single);
    city = MenuCityFactory::Create(*this, *this);
    // Rounds to the nearest hour, so a clock a hair under or over a whole hour gives the same
    // starting count.
    nextPulseHour = static_cast<int>(std::lround(city->GetCity().Clock().GetAbsoluteHour(0.0f)));
    // The callback holds this menu's pointer, so Release has to disconnect it.
    pulseConnection = AudioSystem::Active().SignalPulse.Connect(
        [this](double pulseTime, int pulseStep, int pulseCount) { OnPulse(pulseTime, pulseStep, pulseCount); });
    if (const Theme* theme = GetTheme()) {
        backgroundColor = theme->BackgroundColor().Resolve().ToColor();
    }
}

Menu::~Menu() {
    Release();
}

// The menu's theme is that of the city behind it. It can be null, and callers here check for that.
const Theme* Menu::GetTheme() const {
    return city->GetCity().Definition().GetTheme();
}

// Opens the menu either fresh or on the way back from a game. In both cases the city starts before
// the screens are made, and the screens exist before SetOption looks for one.
void Menu::Start(std::unique_ptr<Game> game) {
    PostFx* effects = MenuServices::Effects();
    if (!game) {
        city->Start();
        CreateScreens();
        SetOption(BuildFlags::HasLoadingScreen && GetScreen(MenuOption::Loading) ? MenuOption::Loading
                                                                                 : MenuOption::Home,
                  true, true);
    } else {
        game->GetCity().GetCityLayer().SetIsTransformingStage(false);
        city->Start();
        CreateScreens();
        game->GetCity().FadeOutAudio();
        // The player lands on the city screen of the game's kind of city (else at home), with the game's city
        // selected.
        MenuOption landing = MenuOption::Home;
        const bool isUgc = game->GetCity().Definition().IsUgc();
        for (MenuOption candidate : {isUgc ? MenuOption::UgcCity : MenuOption::City, MenuOption::Home}) {
            if (GetScreen(candidate)) {
                landing = candidate;
                break;
            }
        }
        // The transition is left unfinished on purpose: HandleTransitionedIn must wait until the
        // city is selected and the flight is decided. It is called below when there is no flight,
        // and by HandleTransitionCompleted when there is one.
        SetOption(landing, false, false);
        if (MenuScreen* current = CurrentScreen()) {
            current->SelectCity(game->GetCity().Definition(), false);
        }
        const bool flies = !IsSkippingTransitions() && city->StartTransition("city-game", game);
        MenuServices::RetireGame(std::move(game)); // none left when the city flies it
        if (!flies) {
            if (MenuScreen* current = CurrentScreen()) {
                current->HandleTransitionedIn();
            }
            if (effects) {
                effects->ConfigureVignette(1.0f, 0.0f, 0.0f);
                effects->ConfigureBlur(0.0f, PostFx::MaskState::DISABLE, 1.0f, 0.0f, 0.0f);
            }
        } else {
            if (effects) {
                effects->ConfigureVignette(1.0f, 4.0f, 0.0f);
                effects->ConfigureBlur(0.0f, PostFx::MaskState::DISABLE, 1.0f, 4.0f, 0.0f);
            }
            if (MenuScreen* current = CurrentScreen()) {
                // SetOption has just unlocked these frames. They are locked again for the flight
                // and freed in HandleTransitionCompleted.
                LockFrames(*current, true);
            }
        }
    }
    if (effects && GetTheme()) {
        effects->HandleThemeChanged(GetTheme()->IsDark(), true);
    }
}

// Runs once, from the owner or the destructor. Screens go before the city because they use it
// through the menu. The city object itself is kept, so GetTheme can still reach it.
void Menu::Release() {
    if (released) {
        return;
    }
    released = true;
    backgroundTween.Stop();
    // A plain pointer that owns nothing, cleared before the screens are destroyed so that it
    // cannot outlive its target.
    modalScreen = nullptr;
    ReleaseScreens();
    city->Release();
    pulseConnection.Disconnect();
}

const UI::Screen* Menu::ScreenAt(MenuOption slot) const {
    return GetScreen(slot);
}

// Gives null both for a value outside the array and for a slot with no screen, so every caller has
// to check.
MenuScreen* Menu::GetScreen(MenuOption slot) const {
    const int index = static_cast<int>(slot);
    if (index < 0 || index >= MenuOptionCount) {
        return nullptr;
    }
    return screens[static_cast<std::size_t>(index)].get();
}

// Two passes, so that every screen is released while all the others still exist, and only then are
// they destroyed.
void Menu::ReleaseScreens() {
    for (auto& screen : screens) {
        if (screen) {
            screen->Release();
        }
    }
    // The popups and panels the screens own go with them, latest slot first.
    for (auto it = screens.rbegin(); it != screens.rend(); ++it) {
        it->reset();
    }
}

// Rebuilds every screen from nothing, so any MenuScreen pointer held from before is invalid
// afterwards. Home is made first because several others are placed relative to it.
void Menu::CreateScreens() {
    modalScreen = nullptr;
    ReleaseScreens();
    auto make = [this](MenuOption slot, const MenuScreenPlace& place) {
        // The factory may return null, which leaves the slot empty.
        screens[static_cast<std::size_t>(slot)] = MenuScreenFactory::Create(slot, *this, place);
    };
    make(MenuOption::Home, {});
    MenuScreenPlace home;
    if (MenuScreen* h = HomeScreen()) {
        home = {h->Position(), h->Scale(), h->Rotation()};
    }
    make(MenuOption::Options, home);
    make(MenuOption::City, {});
    make(MenuOption::Mode, {});
    make(MenuOption::Leaderboard, {});
    make(MenuOption::DailyChallenge, home);
    make(MenuOption::DailyChallengeLeaderboard, {});
    make(MenuOption::Credits, home);
    // Empty unless a variant registers a changelog.
    make(MenuOption::Changelog, home);
    // Empty unless a variant registers the age-notice screen (the profile select screen has its own notice).
    make(MenuOption::AgeOfRight, home);
    make(MenuOption::Studio, {});
    make(MenuOption::FAQ, {});
    make(MenuOption::Achievement, {});
    const Platform* platform = Platform::HasInstance() ? &Platform::Instance() : nullptr;
    if (platform && platform->SupportsUgc()) {
        make(MenuOption::UgcCity, {});
    }
    if (platform && platform->CanResumeForeignArchives()) {
        make(MenuOption::Resume, {});
    }
    MenuScreenPlace loadingPlace = home;
    if (platform && platform->SupportsAntiAddictionProfiles()) {
        make(MenuOption::SelectProfile, {});
        if (MenuScreen* select = GetScreen(MenuOption::SelectProfile)) {
            // With profiles in use, the loading screen stands beside profile selection, since that
            // is where SetOption sends a player who has no active profile.
            loadingPlace = {select->Position(), select->Scale(), select->Rotation()};
        }
        make(MenuOption::CreateEditProfile, loadingPlace);
    }
    if (BuildFlags::HasLoadingScreen) {
        make(MenuOption::Loading, loadingPlace);
    }
    make(MenuOption::AchievementSystem, {});
    make(MenuOption::AchieveInfoPanel, {});
}

void Menu::LockFrames(MenuScreen& screen, bool locked) {
    screen.GetFrame().SetIsLocked(locked);
    screen.GlobalFrame().SetIsLocked(locked);
}

// Leaves the current screen for another. With tween set and transitions not skipped it tries a
// flight; otherwise, or if the city has no flight to offer, the change is completed here. Asking
// for the current option does nothing.
void Menu::SetOption(MenuOption value, bool tween, bool handleTransition) {
    if (value == option) {
        return;
    }
    const Platform* platform = Platform::HasInstance() ? &Platform::Instance() : nullptr;
    // Home needs an active profile where the platform uses them. Coming from SelectProfile is
    // exempt, which also keeps the redirect from ever naming the screen already shown.
    if (platform && platform->SupportsAntiAddictionProfiles() && value == MenuOption::Home &&
        !Profile::Instance().ActiveAaProfile() && option != MenuOption::SelectProfile) {
        value = MenuOption::SelectProfile;
    }
    Veldra::Debug::Log("Menu: Setting option to {0}.", value);
    MenuScreen* previous = CurrentScreen();
    MenuScreen* next = GetScreen(value);
    if (previous) {
        // Both handlers run while option still names the old screen.
        previous->HandleTransitionOut(next);
    }
    if (next) {
        next->HandleTransitionIn(previous);
    }
    bool flies = false;
    if (previous && next && !IsSkippingTransitions() && tween) {
        // Paths are named from the lower option to the higher, so one path serves both directions.
        // Going from slot 3 to slot 1 flies path 1 to 3 in reverse, which makes the enum's order
        // matter.
        const bool reverse = static_cast<int>(value) < static_cast<int>(option);
        const MenuOption low = reverse ? value : option;
        const MenuOption high = reverse ? option : value;
        const std::string id = MenuPathId(low, high);
        // The city moves inversely to the screen: a screen at scale 2 turned by 30 needs the city
        // at scale 0.5 turned by -30. A zero scale is treated as 1 to avoid dividing by it.
        flies = city->StartTransition(id, reverse, next->Position(), -next->Rotation(),
                                      next->Scale() != 0.0f ? 1.0f / next->Scale() : 1.0f);
    }
    const MenuOption previousOption = option;
    // Drops a pan in progress, whose target belonged to the old screen.
    isTweening = false;
    option = value;
    if (!flies && next) {
        city->SetPosition(next->Position());
        city->SetRotation(-next->Rotation());
        city->SetScale(next->Scale() != 0.0f ? 1.0f / next->Scale() : 1.0f);
        // What a flight would leave to HandleTransitionCompleted is done here at once. A caller
        // that passes handleTransition as false must call HandleTransitionedIn itself, as Start
        // does.
        LockFrames(*next, false);
        if (previous) {
            previous->GetFrame().Reset(false);
            previous->SetIsVisible(next->IsOtherScreenVisible(previousOption));
        }
        if (handleTransition) {
            next->HandleTransitionedIn();
        }
    }
}

// Second half of a flown SetOption. Visibility is settled for every slot, since a flight may have
// passed over more screens than the two at its ends, and the arriving screen is told last.
void Menu::HandleTransitionCompleted() {
    MenuScreen* current = CurrentScreen();
    if (!current) {
        return;
    }
    LockFrames(*current, false);
    for (int i = 0; i < MenuOptionCount; ++i) {
        MenuScreen* other = screens[static_cast<std::size_t>(i)].get();
        if (other && other != current) {
            other->SetIsVisible(current->IsOtherScreenVisible(static_cast<MenuOption>(i)));
        }
    }
    current->HandleTransitionedIn();
}

// Passes the game on directly, without the flight that StartGame tries first.
void Menu::HandOverGame(std::unique_ptr<Game> game) {
    MenuServices::StartGame(std::move(game));
}

// Touches the post effects alone; the menu's own background and screens keep their theme.
void Menu::HandleShownThemeChanged(const Theme& shown) {
    if (PostFx* effects = MenuServices::Effects()) {
        effects->HandleThemeChanged(shown.IsDark(), true);
    }
}

// The menu does not own the modal screen. While one is set the current screen's frames are locked;
// replacing it with another keeps them locked, and setting null frees them.
void Menu::SetModalScreen(MenuScreen* value) {
    MenuScreen* current = CurrentScreen();
    if (modalScreen) {
        modalScreen->HandleTransitionOut(current);
    }
    modalScreen = value;
    if (modalScreen) {
        modalScreen->HandleTransitionIn(current);
        if (current) {
            LockFrames(*current, true);
        }
    } else if (current) {
        LockFrames(*current, false);
    }
}

// With tween set, this just records the target and UpdatePan does the moving. tweenSpeed is left
// as it is, so a new target given in mid-pan carries on at the present speed.
void Menu::SetLocalPosition(Vector2 position, bool tween) {
    if (tween) {
        isTweening = true;
        tweenTarget = position;
        return;
    }
    city->SetPosition(position);
    if (MenuScreen* current = CurrentScreen()) {
        current->SetLocalPosition(position);
    }
}

CircadianColor Menu::GetModeColor(GameMode mode, bool ugcMode) const {
    // Classic games on user-made cities take line colour 5 in place of the mode's own index.
    // Without a theme the result is opaque black.
    const int index = ugcMode && mode == GameMode::CLASSIC ? 5 : static_cast<int>(mode);
    const Theme* theme = GetTheme();
    const Color32 color = theme ? theme->GetLineColor(index, false) : Color32(0, 0, 0, 255);
    return CircadianColor(color, false);
}

void Menu::StartGame(std::unique_ptr<Game> game) {
    if (!game) {
        return;
    }
    // On success the city has the game, so nothing more is done with it here. On false it is still
    // held and goes straight to the services below.
    if (!IsSkippingTransitions() && city->TransitionToGame(option, game)) {
        if (MenuScreen* current = CurrentScreen()) {
            LockFrames(*current, true);
            current->HandleTransitionOut(nullptr);
        }
        return;
    }
    MenuServices::StartGame(std::move(game));
}

// Only queues the pulse, to be acted on in Update once the audio clock reaches it. The two vectors
// run in parallel and must always grow and shrink together.
void Menu::OnPulse(double pulseTime, int, int pulseCount) {
    pulseTimes.push_back(pulseTime);
    pulseSteps.push_back(pulseCount);
}

// Handles all pulses that have come due as one. With pulses at 10.0, 10.5 and 11.0 and the audio
// clock at 10.6, two are taken and the third stays queued.
void Menu::ConsumePulses() {
    const double dsp = AudioSystem::Active().DspTime();
    std::size_t taken = 0;
    while (taken < pulseTimes.size() && dsp >= pulseTimes[taken]) {
        ++taken;
    }
    if (taken == 0) {
        return;
    }
    const int lastStep = pulseSteps[taken - 1];
    pulseTimes.erase(pulseTimes.begin(), pulseTimes.begin() + static_cast<std::ptrdiff_t>(taken));
    pulseSteps.erase(pulseSteps.begin(), pulseSteps.begin() + static_cast<std::ptrdiff_t>(taken));
    city->Pulse(time);
    if (sync.State == AudioSyncState::Synced) {
        // Skips the hours of merged pulses, so the city hears just the latest. With nextPulseHour
        // at 7 and two taken, the city gets hour 8 and the next expected is 9. The count stands
        // still while audio is not synced.
        nextPulseHour += static_cast<int>(taken) - 1;
        city->GetCity().OnPulse(static_cast<float>(nextPulseHour) * Constants::HOUR_LENGTH, lastStep);
        ++nextPulseHour;
    }
}

// Moves the city one frame towards tweenTarget, speeding up at first and braking in time to stop
// there.
void Menu::UpdatePan() {
    const Vector2 at = city->Position();
    const Vector2 remaining = tweenTarget - at;
    const float d = remaining.Magnitude();
    // Already there; leaving now also avoids dividing by a zero distance below.
    if (d == 0.0f) {
        isTweening = false;
        return;
    }
    const float dt = time.Delta();
    float v = tweenSpeed;
    // v * v / (2 * a) is the distance needed to stop from speed v. Inside it, the braking rate is
    // worked out from the distance left: at speed 100 with 50 to go it is 10000 / 100 = 100, which
    // reaches zero at the target.
    if (d <= v * v / (2.0f * TWEEN_DECELERATION)) {
        v += dt * (-v * v / (2.0f * d));
    } else {
        v += dt * TWEEN_ACCELERATION;
    }
    const Vector2 direction = remaining / d;
    Vector2 next = at + direction * (v * dt);
    // A dot product of zero or less means this step reached or passed the target, so the pan snaps
    // to it and ends, with no swinging back.
    if (v <= 0.0f || Vector2::Dot(direction, tweenTarget - next) <= 0.0f) {
        next = tweenTarget;
        v = 0.0f;
        isTweening = false;
    }
    tweenSpeed = v;
    city->SetPosition(next);
    if (MenuScreen* current = CurrentScreen()) {
        current->SetLocalPosition(next);
    }
}

void Menu::Update(float deltaTime) {
    if (released) {
        return;
    }
    // Must come before ConsumePulses, which erases the queue this reads its newest pulse from. An
    // empty queue is passed as -1. The resulting time is used by everything after it.
    sync.SyncTime(deltaTime, pulseTimes.empty() ? -1.0 : pulseTimes.back(), city->GetCity().Clock(), time);
    ConsumePulses();
    if (isTweening) {
        UpdatePan();
    }
    // What the screens do may hand a game to the application, or replace the modal screen: each is looked up
    // again before it is called.
    if (MenuScreen* current = CurrentScreen()) {
        current->Update(time);
    }
    if (MenuScreen* modal = modalScreen) {
        modal->Update(time);
    }
    // A screen's update may have led to Release, so the flag is tested again before the city is
    // touched.
    if (!released) {
        city->Update(time);
    }
}

void Menu::FixedUpdate(float deltaTime) {
    // Reuses the member that Update passes around, so its delta is the fixed step while these
    // calls run.
    time.SetDelta(deltaTime);
    if (MenuScreen* current = CurrentScreen()) {
        current->FixedUpdate(time);
    }
    if (modalScreen) {
        modalScreen->FixedUpdate(time);
    }
}

void Menu::HandleThemeChanged() {
    backgroundTween.Stop();
    const Theme* theme = GetTheme();
    if (theme) {
        const Color target = theme->BackgroundColor().Resolve().ToColor();
        // Read after the old tween has stopped, so a theme change during a fade continues from the
        // colour on show without a jump.
        const Color from = BackgroundColor();
        backgroundTween = TweenManager::Instance().To(
            Constants::THEME_TWEEN_DURATION,
            TweenConfig()
                .SetTarget(life.Watch(), this)
                .FloatProp([this, from, target](float t) { SetBackgroundColor(Color::Lerp(from, target, t)); }, 0.0f,
                           1.0f)
                .SetEaseType(Constants::THEME_TWEEN_EASE_TYPE));
    }
    city->HandleThemeChanged();
    // Screens are told even when the theme is null, so their handlers must accept that. The city
    // comes first.
    for (auto& screen : screens) {
        if (screen) {
            screen->HandleThemeChanged(theme);
        }
    }
    if (modalScreen) {
        modalScreen->HandleThemeChanged(theme);
    }
    if (theme) {
        if (PostFx* effects = MenuServices::Effects()) {
            effects->HandleThemeChanged(theme->IsDark(), true);
        }
        if (IMenuServices* app = MenuServices::Installed(); app && app->ClearSprite()) {
            app->ClearSprite()->HandleThemeChanged(theme->BackgroundColor().Resolve(), false);
        }
    }
}

// Goes to hidden screens too, so that they are up to date when next shown.
void Menu::HandleProfileChanged() {
    for (auto& screen : screens) {
        if (screen) {
            screen->HandleProfileChanged();
        }
    }
}

void Menu::HandleGameArchivesChanged() {
    for (auto& screen : screens) {
        if (screen) {
            screen->HandleGameArchivesChanged();
        }
    }
}

void Menu::HandleOrientationChanged() {
    for (auto& screen : screens) {
        if (screen) {
            screen->HandleOrientationChanged();
        }
    }
}

void Menu::HandleApplicationLostFocus() {
    for (auto& screen : screens) {
        if (screen) {
            screen->HandleApplicationLostFocus();
        }
    }
}

// Screens take measurements such as the screen width when constructed, so they are rebuilt and not
// adjusted. This also closes any modal screen.
void Menu::HandleResolutionChanged(int, int) {
    const MenuOption current = option;
    CreateScreens();
    if (MenuScreen* screen = GetScreen(current)) {
        // SetOption would return early because the option has not changed, so the new screen is
        // brought in directly, with no previous screen to name.
        screen->HandleTransitionIn(nullptr);
        LockFrames(*screen, false);
    }
}

Color Menu::BackgroundColor() const {
    return backgroundColor;
}

void Menu::SetBackgroundColor(const Color& value) {
    // Stored even when there is no application instance, because the next fade starts from this
    // value.
    backgroundColor = value;
    if (Corvane::instance) {
        Corvane::instance->SetBackgroundColor(value);
    }
}
