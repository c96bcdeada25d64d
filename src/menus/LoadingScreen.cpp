/*
 * Runs the loading screen as a small sequence driven by Update. Two passengers are booked on the
 * menu city's clock, and once both have arrived totalTime starts to count. When the platform is
 * ready or the wait has run out, the screen either asks the menu for the home screen or builds the
 * play arrow, which then bounces in time with the same clock. A negative totalTime means that this
 * decision has been made. Sprites, container and panel belong to the screen, while the frame is
 * given plain pointers to them.
 */
#include "menus/LoadingScreen.h"

#include "base/Constants.h"
#include "base/Debug.h"
#include "base/DeviceVariable.h"
#include "cityview/AppServices.h"
#include "content/CityDatabase.h"
#include "content/ScenarioDatabase.h"
#include "content/Theme.h"
#include "content/UIConstants.h"
#include "engine/TweenChain.h"
#include "engine/TweenConfig.h"
#include "engine/TweenManager.h"
#include "framework/Corvane.h"
#include "framework/FGeoSprite.h"
#include "framework/FScreen.h"
#include "framework/FSprite.h"
#include "framework/Scene.h"
#include "geometry/GeoFactory.h"
#include "menus/IMenuCity.h"
#include "menus/Menu.h"
#include "menus/MenuLayout.h"
#include "music/AudioEvent.h"
#include "music/AudioSystem.h"
#include "platform/Platform.h"
#include "save/Profile.h"
#include "simulation/City.h"
#include "simulation/Game.h"
#include "simulation/Peep.h"
#include "simulation/PeepBatchSprite.h"
#include "simulation/PeepContainer.h"
#include "simulation/Scenario.h"
#include "simulation/common/TimeInterval.h"
#include "ui/Icon.h"
#include "ui/IconButton.h"
#include "ui/Panel.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace {

const DeviceVariable<float> SyncIndicatorSizeValue(30.0f, 40.0f);
// A bounce rises to 1.2 in 0.12 and settles back to 1 in 0.84, so it takes 0.96 in all.
// GrowDuration is for the arrow's first appearance, from nothing to full size.
constexpr float JumpScale = 1.2f;
constexpr float JumpDuration = 0.12f;
constexpr float LandDuration = 0.84f;
constexpr float GrowDuration = 0.72f;
constexpr int HoursBetweenBounces = 3;

// Takes the getter as a member pointer so that the check for a current scene is written once.
// Without a scene the partition is 0.
int PartitionOf(int (Scene::*id)() const) {
    Scene* scene = Scene::Current();
    return scene ? (scene->*id)() : 0;
}

// Standard rotation about the origin: (1, 0) turned by 90 degrees becomes (0, 1).
Vector2 Turned(Vector2 v, float degrees) {
    const float r = degrees * 3.14159265f / 180.0f;
    return {v.x * std::cos(r) - v.y * std::sin(r), v.x * std::sin(r) + v.y * std::cos(r)};
}

// Channels are cut to five characters, not rounded: 128 / 255 is 0.50196 and prints as 0.501.
std::string ColorText(Color32 c) {
    auto channel = [](std::uint8_t v) { return std::to_string(static_cast<float>(v) / 255.0f).substr(0, 5); };
    return "RGBA(" + channel(c.r) + ", " + channel(c.g) + ", " + channel(c.b) + ", " + channel(c.a) + ")";
}

} // namespace

float LoadingScreen::SyncIndicatorSize() {
    return SyncIndicatorSizeValue;
}

// Place and scale come from the screen this one stands beside, so that screen must already exist
// when Menu::CreateScreens makes this one.
LoadingScreen::LoadingScreen(Menu& menu, Vector2 homePosition, float homeScale, float homeRotation) : MenuScreen(menu) {
    const float s = MenuLayout::AspectScale();
    loadingSprite = std::make_unique<FSprite>("Atlases/loading", PartitionOf(&Scene::MenuGeoPartitionId), 0);
    const CircadianColor color = Color();
    loadingSprite->SetColor(color.Resolve());
    Veldra::Debug::Log("Set loading sprite text color to {0}", ColorText(color.Resolve()));
    const float spriteWidth = loadingSprite->textureRect().width;
    const float screenWidth = Corvane::screen ? Corvane::screen->width : 1024.0f;
    // Both the screen width and the modifier have fallbacks. The modifier is a divisor below, so
    // zero is replaced by 1.
    const float modifier = FScreen::loadingScaleModifier != 0.0f ? FScreen::loadingScaleModifier : 1.0f;
    if (spriteWidth > 0.0f) {
        // Makes the artwork 74% of the screen width before the aspect scale and modifier are
        // divided out. With a width of 1024, a sprite of 512 and both divisors at 1, the scale is
        // 2 * 0.74 = 1.48.
        loadingSprite->SetScale(screenWidth / spriteWidth / s * 0.74f / modifier);
    }
    GetFrame().AddChild(loadingSprite.get());

    peepPosition = Vector2(389.98f, 37.0f) / s;
    peepSpacing = Vector2(36.0f / s, 0.0f);
    peepScale = 2.0f / s;
    peepContainer = std::make_unique<PeepContainer>(2, 2, peepSpacing, false, 0);
    peepSprite = std::make_unique<PeepBatchSprite>(2, PartitionOf(&Scene::PeepPartitionId), 0);
    peepSprite->SetPosition(peepPosition);
    GetFrame().AddChild(peepSprite.get());

    SetScale(homeScale);
    SetRotation(homeRotation);
    // The offset runs along the home screen's own horizontal axis, hence the turn. For a home at
    // the origin with scale 1, no rotation and a width of 1024, x is -1024 * 2.2 / 0.67185, about
    // -3353.
    SetPosition(homePosition +
                Turned(Vector2(homePosition.x - homeScale * screenWidth * 2.2f / 0.67185f, 0.0f), -homeRotation));
}

// Release may have run already through the menu; its flag makes this second call do nothing.
LoadingScreen::~LoadingScreen() {
    Release();
}

// Falls back to black when there is no theme or the theme gives no outline colour, so callers need
// no check.
CircadianColor LoadingScreen::Color() const {
    const Theme* menuTheme = GetMenu().GetTheme();
    if (menuTheme && menuTheme->StationColor().OutlineColor()) {
        return *menuTheme->StationColor().OutlineColor();
    }
    return UI::Constants::BLACK;
}

void LoadingScreen::Release() {
    if (released) {
        return;
    }
    released = true;
    // The tween writes to the button inside playPanel, so it is stopped before the panel is
    // released.
    bounceTween.Stop();
    if (playPanel) {
        playPanel->Release();
    }
    MenuScreen::Release();
}

// Slots fill from the front, so a count of 1 means that peeps[0] is set and peeps[1] is still
// null.
int LoadingScreen::ArrivedCount() const {
    return (peeps[0] ? 1 : 0) + (peeps[1] ? 1 : 0);
}

void LoadingScreen::HandleTransitionIn(UI::Screen* previousScreen) {
    MenuScreen::HandleTransitionIn(previousScreen);
    // Restarts the countdown, including after an earlier visit left it at -1.
    totalTime = 0.0f;
}

void LoadingScreen::HandleThemeChanged(const Theme* newTheme) {
    // Color reads the menu's current theme, whereas the passengers are recoloured from the theme
    // passed in. The button is null until the arrow has been built.
    const CircadianColor color = Color();
    loadingSprite->SetColor(color.Resolve());
    Veldra::Debug::Log("Updated loading sprite text color to {0}", ColorText(color.Resolve()));
    RecolourPassengers(newTheme);
    if (playButton) {
        playButton->SetColor(color);
    }
}

// With a null theme the passengers keep their colours, but the batch sprite is still synced.
void LoadingScreen::RecolourPassengers(const Theme* newTheme) {
    for (Peep* peep : peeps) {
        if (peep && newTheme) {
            peep->SetColor(newTheme->PeepColor());
        }
    }
    peepSprite->Sync(*peepContainer, newTheme);
}

// Books the two passengers, plays their sounds a little early and moves each into the container
// when its time comes. A spawn's optional is emptied on arrival, which is how Update knows that
// both are in.
void LoadingScreen::UpdatePassengers(const TimeInterval& time) {
    City& city = GetMenu().GetCity().GetCity();
    const Clock& clock = city.Clock();
    // Waits for the first frame in which time moves, then books both for the same hour. At hour
    // 4.3 the ceiling is 5 and the booking is for hour 6, which leaves at least one whole hour to
    // schedule the sound.
    if (!spawnsMade && time.Delta() > 0.0f) {
        spawnsMade = true;
        const int hour = static_cast<int>(std::ceil(clock.GetAbsoluteHour(0.0f))) + 1;
        peepSpawns[0].emplace(city, StationType::SQUARE, hour);
        peepSpawns[1].emplace(city, StationType::TRIANGLE, hour);
    }
    AudioSystem& hub = AudioSystem::Active();
    // Latency is multiplied by the time scale because it is compared with times on the city's
    // clock.
    const float latency = hub.PulseLatency() * time.Scale().Scale();
    for (auto& spawn : peepSpawns) {
        if (!spawn) {
            continue;
        }
        // The sound is requested ahead of the arrival by the latency, and the flag keeps later
        // frames from requesting it again. This comes before the arrival test because TakePeep and
        // the reset below end the spawn.
        if (!spawn->IsScheduled && spawn->AudioScheduleTime() < clock.Time() + latency) {
            spawn->IsScheduled = true;
            Peep& peep = spawn->GetPeep(city);
            hub.ScheduleEvent(AudioEvent::CreatePassengerEvent(hub.DspTime(), AudioEventType::PeepAppears, &city, peep,
                                                               nullptr, nullptr, nullptr, false, 0.5f, 1.0f));
        }
        if (clock.Time() >= spawn->Time()) {
            std::unique_ptr<Peep> peep = spawn->TakePeep(city);
            if (const Theme* menuTheme = GetMenu().GetTheme()) {
                peep->SetColor(menuTheme->PeepColor());
            }
            peep->Pop();
            // The plain pointer is taken before the move, after which the container is the owner.
            Peep* raw = peep.get();
            peepContainer->AddPeep(std::move(peep), -1);
            peeps[peeps[0] ? 1 : 0] = raw;
            spawn.reset();
        }
    }
    if (ArrivedCount() > 0) {
        peepContainer->Update(time, peepScale);
    }
    peepSprite->Sync(*peepContainer, GetMenu().GetTheme());
}

// Passengers are updated first, so the frame that brings in the last one already counts towards
// totalTime.
void LoadingScreen::Update(const TimeInterval& time) {
    MenuScreen::Update(time);
    UpdatePassengers(time);
    if (totalTime >= 0.0f) {
        if (spawnsMade && !peepSpawns[1] && !peepSpawns[0]) {
            totalTime += time.Delta();
        }
        const bool canStart = Platform::HasInstance() && Platform::Instance().CanGameStart();
        // totalTime stands still until both passengers are in, so MaxDuration limits the wait for
        // the platform and not the wait for them. A ready platform lets a returning player go at
        // 0.6; one that never becomes ready holds the screen until 4.0.
        if (totalTime >= MaxDuration || (canStart && spawnsMade && !peepSpawns[0] && !peepSpawns[1])) {
            if (Profile::Instance().HasPlayedTutorial()) {
                if (totalTime >= MinTransitionDuration) {
                    Veldra::Debug::Log("LoadingScreen: Transitioning out to menu after {0}s.", totalTime);
                    // Ends the countdown before the menu changes screen, so the request is made
                    // once per visit. The return skips the arrow for a screen that has just been
                    // left.
                    totalTime = -1.0f;
                    GetMenu().SetOption(MenuOption::Home);
                    return;
                }
            } else if (totalTime >= MinTutorialDuration) {
                Veldra::Debug::Log("LoadingScreen: Transitioning out to tutorial after {0}s.", totalTime);
                BuildPlayArrow();
                totalTime = -1.0f;
            }
        }
    }
    if (playButton) {
        UpdatePlayArrow(time);
    }
}

// Built on demand, so playButton doubles as the sign that the arrow exists. The panel owns the
// button.
void LoadingScreen::BuildPlayArrow() {
    const float s = MenuLayout::AspectScale();
    playPanel = std::make_unique<Panel>(theme, -1.0f, false, nullptr);
    playButton = playPanel->AddIconButton(
        std::make_unique<Icon>(theme, CardinalDirection::EAST, Color(), ArrowSize / s, 1),
        [this](UI::Button*, const FTouch*) { OnPlay(); }, 9999.0f, KeyCode::None);
    playPanel->Build(0.0f, 0.5f);
    GetFrame().AddPanel(*playPanel, {0.0f, ArrowPosition / s});
    // Zero scale hides the arrow until its first pulse, and UpdatePlayArrow reads it as the cue to
    // grow instead of bounce.
    playButton->SetIconScale(0.0f);
}

// Does two separate jobs each frame: shows a spinner while the platform cannot start a game, and
// starts the arrow's animation when its pulse is due.
void LoadingScreen::UpdatePlayArrow(const TimeInterval& time) {
    syncingSpinner.reset();
    const bool canStart = Platform::HasInstance() && Platform::Instance().CanGameStart();
    if (!canStart) {
        const float s = MenuLayout::AspectScale();
        const float size = SyncIndicatorSize();
        platformSyncTimer += time.UnsyncedDelta();
        // The spinner's shape depends on its progress, so it is made anew every frame. Progress
        // wraps at the period: a timer of 5 with a period of 4 gives 0.25.
        syncingSpinner =
            GeoFactory::GetLoadingIndicator(size, std::fmod(platformSyncTimer, SyncSpinnerPeriod) / SyncSpinnerPeriod,
                                            PartitionOf(&Scene::MenuGeoPartitionId), 1);
        syncingSpinner->SetColor(UI::Constants::DARK_GREY.Resolve());
        const Vector2 west = MenuLayout::SafeAreaOffset(CardinalDirection::WEST);
        const float halfWidth = MenuLayout::HalfWidth();
        const float halfHeight = MenuLayout::HalfHeight();
        syncingSpinner->SetPosition(-(halfWidth - UI::Screen::MARGIN - size) / s + west.x / s,
                                    (halfHeight - UI::Screen::MARGIN - size) / s + west.y / s);
        GetFrame().AddChild(syncingSpinner.get());
    }

    const Clock& clock = GetMenu().GetCity().GetCity().Clock();
    // A negative buttonPulseTime asks for the next pulse to be chosen. At hour 7.2 the first is 8
    // + 1 = 9, then 12, 15 and so on. Counting from the last pulse and not from the present keeps
    // a late frame from shifting the rhythm.
    if (lastButtonPulse < 0 || buttonPulseTime < 0.0f) {
        const int now = static_cast<int>(std::ceil(clock.GetAbsoluteHour(0.0f)));
        lastButtonPulse = lastButtonPulse < 0 ? now + 1 : lastButtonPulse + HoursBetweenBounces;
        buttonPulseTime = static_cast<float>(lastButtonPulse) * Constants::HOUR_LENGTH;
    }
    if (clock.Time() < buttonPulseTime) {
        return;
    }
    buttonPulseTime = -1.0f;
    IconButton* button = playButton;
    // The tween calls these lambdas after this function has returned, so they hold the button
    // pointer by value and not a reference to a local.
    auto scaleTo = [button](float to, EaseType ease) {
        return TweenConfig()
            .SetTarget(button->Watch(), button)
            .FloatProp([button] { return button->IconScale(); }, [button](float v) { button->SetIconScale(v); }, to)
            .SetEaseType(ease);
    };
    // The previous animation is stopped first so that two tweens do not write the scale at once.
    // The new one starts from whatever scale was reached.
    bounceTween.Stop();
    if (button->IconScale() == 0.0f) {
        bounceTween = TweenManager::Instance().To(GrowDuration, scaleTo(1.0f, EaseType::ElasticOut));
    } else {
        auto chain = std::make_shared<TweenChain>();
        chain->Append(JumpDuration, scaleTo(JumpScale, EaseType::Linear));
        chain->Append(LandDuration, scaleTo(1.0f, EaseType::ElasticOut));
        bounceTween = TweenManager::Instance().Add(chain);
    }
}

// Picks the first destination that applies: profile selection, home, then the tutorial. The
// profile is read afresh, since it may differ from the one that caused the arrow to be built.
void LoadingScreen::OnPlay() {
    Profile& profile = Profile::Instance();
    const bool profiles = Platform::HasInstance() && Platform::Instance().SupportsAntiAddictionProfiles();
    if (profiles && !profile.ActiveAaProfile() && GetMenu().GetScreen(MenuOption::SelectProfile)) {
        Veldra::Debug::Log("LoadingScreen: Moving to the select profile screen.");
        GetMenu().SetOption(MenuOption::SelectProfile);
        return;
    }
    if (profile.HasPlayedTutorial()) {
        Veldra::Debug::Log("LoadingScreen: Moving to the home screen because the player has already played the "
                           "tutorial.");
        GetMenu().SetOption(MenuOption::Home);
        return;
    }
    const ScenarioDefinition* scenario = ScenarioDatabase::Instance().Item("tutorial");
    const CityDefinition* cityDefinition = CityDatabase::Instance().Item("tutorial");
    // Both definitions are needed to build the game. If either is missing the player goes home and
    // is not left on this screen.
    if (!scenario || !cityDefinition) {
        Veldra::Debug::LogWarning("LoadingScreen: No tutorial to start; moving to the home screen.");
        GetMenu().SetOption(MenuOption::Home);
        return;
    }
    auto city = std::make_unique<City>(*cityDefinition, nullptr, 0, false);
    GetMenu().StartGame(std::make_unique<Game>(GameMode::CLASSIC, Scenario::Create(*scenario), std::move(city), nullptr,
                                               false, AudioSystem::Active()));
}
