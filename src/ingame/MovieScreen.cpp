/*
 * Plays a finished game back and exports it. Each transition in takes the game's movie and hangs
 * its render city in `movieContainer`. From then on the scrubber's cursor drives the picture:
 * play, skip and drag move the cursor, its position signal reaches `OnScrub`, and that picks the
 * frame. `currentFrame` remembers the frame last set, so that small cursor moves cost nothing,
 * with -1 to force a redraw. During an export `Update` takes the cursor over as a progress bar,
 * and `OnScrub` ignores it. `Release` hands the shared scene and render city back.
 */
#include "ingame/MovieScreen.h"

#include "base/BuildFlags.h"
#include "cityview/AppServices.h"
#include "cityview/CityLayer.h"
#include "content/CityDefinition.h"
#include "content/Theme.h"
#include "content/UIConstants.h"
#include "framework/Corvane.h"
#include "framework/FGeoSprite.h"
#include "framework/FShader.h"
#include "framework/Scene.h"
#include "geometry/GeoFactory.h"
#include "ingame/NotificationSystem.h"
#include "ingame/VCRButton.h"
#include "math/Direction.h"
#include "music/UIEventType.h"
#include "platform/Platform.h"
#include "simulation/City.h"
#include "simulation/Game.h"
#include "simulation/Movie.h"
#include "text/Locale.h"
#include "text/LocaleDatabase.h"
#include "text/StringKey.h"
#include "ui/ButtonContext.h"
#include "ui/Frame.h"
#include "ui/Icon.h"
#include "ui/LabelButton.h"
#include "ui/Panel.h"
#include "ui/Scrubber.h"

#include <algorithm>
#include <cmath>

namespace {

// Never zero or negative, because callers divide by it; with no application installed or no usable
// scale it is 1.
float AspectScale() {
    const IAppServices* app = AppServices::Installed();
    return app && app->AspectScale() > 0.0f ? app->AspectScale() : 1.0f;
}

// Without a screen, this and `HalfHeight` fall back to half of 1024 by 768, which also keeps the
// aspect division in `HandleTransitionIn` defined.
float HalfWidth() {
    return Corvane::screen ? Corvane::screen->halfWidth : 512.0f;
}

float HalfHeight() {
    return Corvane::screen ? Corvane::screen->halfHeight : 384.0f;
}

struct PlayerButtonPlace {
    VCRButtonType type;
    float scale;
    float x;
};
// The order is a contract: the constructor's click switch and the show methods address these
// buttons by index, 1 being pause and 2 play. Those two share x = 0 because only one of them is
// visible at a time.
constexpr PlayerButtonPlace PlayerButtons[4] = {{VCRButtonType::SKIP_PREVIOUS, 1.8f, -110.0f},
                                                {VCRButtonType::PAUSE, 2.0f, 0.0f},
                                                {VCRButtonType::PLAY, 2.0f, 0.0f},
                                                {VCRButtonType::SKIP_NEXT, 1.8f, 110.0f}};

} // namespace

MovieScreen::MovieScreen(Game& subjectGame) : PostGameScreen(subjectGame) {
    const Theme* cityTheme = CityTheme();
    scrubber = std::make_unique<Scrubber>(cityTheme, TimelineWidth, false);
    scrubber->SetPosition(0.0f, -230.0f);
    GetFrame().AddChild(scrubber.get());
    connections.emplace_back(scrubber->SignalPosition.Connect([this](Scrubber& s, float p) { OnScrub(s, p); }));
    connections.emplace_back(scrubber->SignalStop.Connect([this](Scrubber& s) { OnScrubberPause(s); }));
    connections.emplace_back(scrubber->SignalPause.Connect([this](Scrubber& s) { OnScrubberPause(s); }));

    // Dividing by the aspect scale turns the view's size into interface units, as `SharePosition`
    // does for its corner; at an aspect scale of 1.5 the container's scale is 0.6 / 1.5 = 0.4.
    movieContainer.SetScale(movieScale / AspectScale());
    movieContainer.SetPosition(0.0f, 52.0f);
    GetFrame().AddChild(&movieContainer);
    if (Scene* scene = Scene::Current()) {
        // The mask marks the view's box on the replay's sprite layer; while the screen shows, the replay city draws
        // only inside it.
        maskSprite = std::make_unique<FGeoSprite>(GeoFactory::Instance().UnitSquare(), scene->MaskPartitionId(),
                                                  ReplayLayer, FShader::Mask);
        movieContainer.AddChild(maskSprite.get());
        backgroundSprite = std::make_unique<FGeoSprite>(GeoFactory::Instance().UnitSquare(),
                                                        scene->BackgroundPartitionId(), ReplayLayer, FShader::Canvas);
        if (cityTheme) {
            backgroundSprite->SetColor(cityTheme->BackgroundColor().Resolve());
        }
        movieContainer.AddChild(backgroundSprite.get());
    }

    vcrPanel = std::make_unique<Panel>(cityTheme, -1.0f, false, nullptr);
    vcrButtonContext = std::make_unique<ButtonContext>();
    for (std::size_t i = 0; i < vcrButtons.size(); ++i) {
        const PlayerButtonPlace& place = PlayerButtons[i];
        auto button = std::make_unique<VCRButton>(place.type, false, cityTheme, vcrButtonContext.get(), place.scale, 1,
                                                  false, false);
        button->SetAudioProfile(UIAudioProfile::MovieControl);
        vcrPanel->AddElement(*button, Vector2(place.x, 0.0f));
        vcrButtons[i] = std::move(button);
    }
    // Nothing plays yet, so the pair starts with play showing.
    vcrButtons[1]->SetIsVisible(false);
    const auto onClick = [this](int index) {
        return vcrButtons[static_cast<std::size_t>(index)]->SignalRelease.Connect(
            [this, index](UI::Button*, const FTouch*) {
                switch (index) {
                case 0:
                    OnSkipPrevious();
                    break;
                case 1:
                    OnPause();
                    break;
                case 2:
                    OnPlay();
                    break;
                default:
                    OnSkipNext();
                    break;
                }
            });
    };
    for (int i = 0; i < 4; ++i) {
        connections.emplace_back(onClick(i));
    }
    vcrPanel->Build(0.5f, 0.5f);
    GetFrame().AddPanel(*vcrPanel, Vector2(0.0f, -340.0f));

    if (!BuildFlags::IsExpo) {
        sharePanel = std::make_unique<Panel>(cityTheme, -1.0f, false, nullptr);
        const Icon::Type shareIcon = BuildFlags::IsMobile ? Icon::Type::SHARE : Icon::Type::DISK;
        shareButton = sharePanel->AddButton(
            std::make_unique<Icon>(cityTheme, shareIcon, UI::Constants::PERSISTENT_WHITE, false, -1.0f, 1),
            ButtonFlags::LARGE, nullptr, {}, 0.5f, 1);
        if (shareButton) {
            shareButton->SetAudioProfile(UIAudioProfile::Save);
            connections.emplace_back(
                shareButton->SignalRelease.Connect([this](UI::Button*, const FTouch*) { OnShare(); }));
        }
        sharePanel->Build(1.0f, 1.0f);
        sharePanel->SetScale(AppServices::Installed() ? AppServices::Installed()->AspectRatioDelta() : 1.0f);
        GetFrame().AddPanel(*sharePanel, SharePosition());
    }
}

// The qualified call names this class's version, the one a destructor would reach anyway. After an
// earlier `Release` it finds no connections and a null movie, so the render city is left alone.
MovieScreen::~MovieScreen() {
    MovieScreen::Release();
}

void MovieScreen::Release() {
    // Connections go first, so that no signal from the scrubber or a button can call into a screen
    // that is half torn down.
    connections.clear();
    KeepReplayInsideMask(false);
    // Detach the render city only while it still hangs in this screen's container: the container
    // is a member and dies with the screen, but a city since moved elsewhere must stay where it
    // is.
    if (movie && movie->RenderCity() && movie->RenderCity()->GetCityLayer().container() == &movieContainer) {
        movie->RenderCity()->GetCityLayer().SetContainer(nullptr);
    }
    // The game releases its screens before its replay goes; a released screen never looks at it again.
    movie = nullptr;
    if (vcrPanel) {
        vcrPanel->Release();
    }
    if (sharePanel) {
        sharePanel->Release();
    }
    PostGameScreen::Release();
}

void MovieScreen::OnChangeVisibility(bool visible) {
    PostGameScreen::OnChangeVisibility(visible);
    KeepReplayInsideMask(visible);
}

// The mask use is kept by the scene, not by this screen, so it has to be set back to None on
// hiding and on release. Without a mask sprite there is no box to draw inside, and the setting is
// left alone.
void MovieScreen::KeepReplayInsideMask(bool value) {
    if (Scene* scene = Scene::Current(); scene && maskSprite) {
        scene->SetCityMaskUse(ReplayLayer, value ? MaskUse::Inside : MaskUse::None);
    }
}

void MovieScreen::SizeView(float halfWidth, float halfHeight) {
    for (FGeoSprite* sprite : {maskSprite.get(), backgroundSprite.get()}) {
        if (sprite) {
            sprite->SetScaleX(halfWidth);
            sprite->SetScaleY(halfHeight);
        }
    }
}

const Theme* MovieScreen::CityTheme() const {
    return SubjectGame().GetCity().Definition().GetTheme();
}

// Screen lengths are divided by the aspect scale to give interface units. The platform's safe-area
// offset is applied for the east side only, and only when a platform exists.
Vector2 MovieScreen::SharePosition() const {
    const float s = AspectScale();
    Vector2 position((HalfWidth() - UI::Screen::MARGIN) / s, (UI::Screen::MARGIN - HalfHeight()) / s);
    if (Platform::HasInstance()) {
        position = position + Platform::Instance().GetSafeAreaOffset(CardinalDirection::EAST) / s;
    }
    return position;
}

void MovieScreen::HandleTransitionIn(UI::Screen* previous) {
    PostGameScreen::HandleTransitionIn(previous);
    Game& subjectGame = SubjectGame();
    // Taken again on each entry, since `Release` clears the pointer; until the first entry it is
    // null and the player's handlers that need a movie return early.
    movie = &subjectGame.GetMovie();
    if (City* render = movie->RenderCity()) {
        render->GetCityLayer().SetContainer(&movieContainer);
    }
    const float s = AspectScale();
    float timelineY = -230.0f;
    // A limited playable area keeps a 4:3 view, fitted to the shorter side. Half sizes of 960 by
    // 540 have aspect 1.78, so the view becomes 720 by 540; 384 by 512 has aspect 0.75 and gives
    // 384 by 288. Otherwise the view takes the screen's own shape.
    if (subjectGame.IsPlayableAreaLimited()) {
        const float aspect = HalfWidth() / HalfHeight();
        const float d = 4.0f / 3.0f;
        if (aspect > d) {
            SizeView(HalfHeight() * d, HalfHeight());
        } else {
            SizeView(HalfWidth(), HalfWidth() / d);
        }
    } else {
        SizeView(HalfWidth(), HalfHeight());
        // The timeline follows the view's height here: a half height of 540 at scale 1 puts it at
        // -324 and the player buttons at -394. A half height of 384 gives about the fixed -230.
        timelineY = HalfHeight() * -0.6f / s;
    }
    scrubber->SetPosition(0.0f, timelineY);
    vcrPanel->SetPosition(scrubber->GetPosition().x, timelineY - 70.0f);
    if (scrubber->CursorPosition() > 0.0f) {
        // Frame 0 may be the one last set, and `OnScrub` skips a frame equal to `currentFrame`; -1
        // matches no index, so rewinding the cursor sets it afresh. With the cursor already at 0
        // there is no move to rely on, and the frame is set directly.
        currentFrame = -1;
        scrubber->SetCursorPosition(0.0f);
    } else {
        currentFrame = 0;
        movie->SetFrame(subjectGame, 0);
    }
}

void MovieScreen::OnScrub(Scrubber&, float position) {
    // While saving, the cursor only shows progress, and changing frames would disturb the export.
    // An empty movie has no valid index to clamp to.
    if (!movie || movie->IsSaving() || movie->FrameCount() == 0) {
        return;
    }
    const int count = movie->FrameCount();
    // With 10 frames, position 0.37 gives floor(3.7) = 3. Position 1.0 gives 10, one past the end,
    // which the clamp brings back to 9, so the end of the timeline shows the last frame.
    const int index = std::clamp(static_cast<int>(std::floor(static_cast<float>(count) * position)), 0, count - 1);
    if (index != currentFrame) {
        movie->SetFrame(SubjectGame(), index);
        currentFrame = index;
    }
}

void MovieScreen::OnScrubberPause(Scrubber&) {
    ShowPlayButton();
}

void MovieScreen::OnPlay() {
    if (!movie) {
        return;
    }
    // The scrubber is given the length of the whole timeline in seconds: 50 frames take 50 * 0.4 =
    // 20.
    scrubber->Play(static_cast<float>(movie->FrameCount()) * SecondsPerFrame);
    ShowPauseButton();
}

void MovieScreen::OnPause() {
    Pause();
}

void MovieScreen::Pause() {
    scrubber->Pause();
    ShowPlayButton();
}

void MovieScreen::OnSkipPrevious() {
    scrubber->SetCursorPosition(0.0f);
    scrubber->Pause();
    ShowPlayButton();
}

void MovieScreen::OnSkipNext() {
    scrubber->SetCursorPosition(1.0f);
    scrubber->Pause();
    ShowPlayButton();
}

// Both buttons lie in the same place, so a pointer over the hidden one is over its replacement.
// The hover state is read before hiding and carried across; the suppression is set ahead of
// `SetIsOver`, so that the handover does not count as a fresh hover.
void MovieScreen::SwapPlayPause(VCRButton& hide, VCRButton& show) {
    const bool wasOver = hide.IsOver();
    hide.SetIsVisible(false);
    show.SetIsVisible(true);
    if (wasOver) {
        if (!show.IsOver()) {
            show.SetIsSuppressingNextEvent(true);
        }
        show.SetIsOver(true);
    }
}

void MovieScreen::ShowPlayButton() {
    SwapPlayPause(*vcrButtons[1], *vcrButtons[2]);
}

void MovieScreen::ShowPauseButton() {
    SwapPlayPause(*vcrButtons[2], *vcrButtons[1]);
}

void MovieScreen::SetPlayerEnabled(bool value) {
    for (auto& button : vcrButtons) {
        button->SetIsEnabled(value);
    }
    if (shareButton) {
        shareButton->SetIsEnabled(value);
    }
}

void MovieScreen::OnShare() {
    if (!movie || movie->IsSaving()) {
        return;
    }
    Game& subjectGame = SubjectGame();
    const City& city = subjectGame.GetCity();
    std::string name = city.Definition().CustomName() ? city.Definition().CustomName()->Text() : std::string();
    // The export is named after the player's own city name, else the localized name, else the bare
    // string id when no locale is loaded. The score follows in brackets, as in "Name (1234)".
    if (name.empty()) {
        const std::shared_ptr<const Locale>& locale = LocaleDatabase::Instance().CurrentLocale();
        name = locale ? locale->GetString(StringKey(city.Definition().NameId())).Text()
                      : std::string(StringIdName(city.Definition().NameId()));
    }
    // The screen is locked only once the export has started; a refusal leaves the player usable.
    // Playback is paused because a running timeline would fight the progress for the cursor.
    if (!movie->SaveGIF(subjectGame, name + " (" + std::to_string(subjectGame.Score()) + ")")) {
        return;
    }
    Pause();
    GetFrame().SetIsLocked(true);
    SetPlayerEnabled(false);
}

void MovieScreen::Update(const TimeInterval& time) {
    PostGameScreen::Update(time);
    if (movie && movie->IsSaving()) {
        const float progress = movie->ProcessSave(SubjectGame());
        if (progress < 1.0f) {
            scrubber->SetCursorPosition(progress);
        } else {
            GetFrame().SetIsLocked(false);
            SetPlayerEnabled(true);
            // Back to the start after the export. The rewind may already set frame 0 through
            // `OnScrub`, which then leaves `currentFrame` at 0; if it did not, the frame is set
            // here, so the picture never stays on the export's last frame.
            currentFrame = -1;
            scrubber->SetCursorPosition(0.0f);
            if (currentFrame != 0) {
                currentFrame = 0;
                movie->SetFrame(SubjectGame(), 0);
            }
            if (Platform::HasInstance()) {
                LocalizedString message = Platform::Instance().GIFMessage();
                if (!message.Text().empty()) {
                    NotificationSystem::Instance().AddNotification(std::move(message),
                                                                   NotificationSystem::Position::TOP_CENTRE);
                }
            }
        }
    }
    vcrButtonContext->Update();
}

// The view and timeline keep the theme of the city that was played; the new theme goes to the base
// class alone.
void MovieScreen::HandleThemeChanged(const Theme* newTheme) {
    PostGameScreen::HandleThemeChanged(newTheme);
    const Theme* cityTheme = CityTheme();
    if (backgroundSprite && cityTheme) {
        backgroundSprite->SetColor(cityTheme->BackgroundColor().Resolve());
    }
    scrubber->HandleThemeChanged(cityTheme);
}

void MovieScreen::HandleOrientationChanged() {
    PostGameScreen::HandleOrientationChanged();
    if (sharePanel) {
        sharePanel->SetPosition(SharePosition());
    }
}

void MovieScreen::OnBack(UI::Button* button, const FTouch* touch) {
    PostGameScreen::OnBack(button, touch);
    // Leaving also removes messages still on show, such as the one `Update` adds after an export.
    NotificationSystem::Instance().DismissNotifications();
}
