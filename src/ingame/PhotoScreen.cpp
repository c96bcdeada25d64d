/*
 * Adds a share button to the faded-in post-game screen and turns a press into a picture of the
 * bare city. OnShare raises a flag; the next Update does the work: it hides the interface, removes
 * blur and vignette, turns off the city's overlays, calls TakeScreenshot and puts things back.
 * TakeScreenshot forces a redraw first, because the hiding happened within the same update. Corner
 * positions are kept in the frame's own units, so screen distances are divided by the aspect
 * scale.
 */
#include "ingame/PhotoScreen.h"

#include "base/Debug.h"
#include "base/Format.h"
#include "content/CityDefinition.h"
#include "content/UIConstants.h"
#include "engine/Engine.h"
#include "engine/EngineScreen.h"
#include "engine/PngImage.h"
#include "framework/Corvane.h"
#include "framework/FrameCapture.h"
#include "framework/PostFx.h"
#include "ingame/InGameEffects.h"
#include "ingame/InGameLayout.h"
#include "ingame/InGameScreenFactory.h"
#include "ingame/NotificationSystem.h"
#include "math/CardinalDirection.h"
#include "platform/Platform.h"
#include "simulation/City.h"
#include "simulation/Game.h"
#include "simulation/common/IGameInterface.h"
#include "text/LocalizedString.h"
#include "ui/Icon.h"
#include "ui/Label.h"
#include "ui/LabelButton.h"
#include "ui/Panel.h"

PhotoScreen::PhotoScreen(Game& owner)
    : PostGameScreen(owner), sharePanel(std::make_unique<Panel>(theme, 0.0f, false, nullptr)) {
    shareButton = sharePanel->AddButton(
        std::make_unique<Icon>(theme, Icon::Type::SHARE, UI::Constants::PERSISTENT_WHITE, false, -1.0f, 1),
        ButtonFlags::LARGE, nullptr, [this](UI::Button* b, const FTouch* touch) { OnShare(b, touch); }, 0.5f, 1);
    shareButton->SetAudioProfile(UIAudioProfile::Save);
    sharePanel->Build(1.0f, 1.0f);
    sharePanel->SetScale(InGameLayout::AspectRatioDelta());
    const Vector2 half = InGameLayout::HalfScreen();
    const float s = InGameLayout::AspectScale();
    // Screen units are divided by the scale to get frame units: with a half width of 500, a margin
    // of 20 and a scale of 2, x is (500 - 20) / 2 = 240. The safe area is left out here and added
    // on each call of SharePosition, so it is read afresh after a rotation.
    unmodifiedSharePosition = Vector2((half.x - MARGIN) / s, (MARGIN - half.y) / s);
    GetFrame().AddPanel(*sharePanel, SharePosition());
    if (Panel* back = BackPanel()) {
        back->SetPosition(BackPosition()); // the base placed it before this class's place was known
    }
}

PhotoScreen::~PhotoScreen() {
    // The panel leaves its container before the unique_ptr frees it, so the frame keeps no pointer
    // to a dead child. Panel::Release may already have run through this class's Release.
    sharePanel->Release();
    sharePanel->RemoveFromContainer();
}

void PhotoScreen::Release() {
    PostGameScreen::Release();
    sharePanel->Release();
}

Vector2 PhotoScreen::SharePosition() const {
    const Vector2 safe =
        Platform::HasInstance() ? Platform::Instance().GetSafeAreaOffset(CardinalDirection::EAST) : Vector2();
    return unmodifiedSharePosition + safe / InGameLayout::AspectScale();
}

Vector2 PhotoScreen::BackPosition() const {
    // The frame stands in the city at the view's scale: the corner place is measured in its units, as the share
    // button's is, so that the arrow keeps to the top-left corner, off the city.
    const Vector2 safe =
        Platform::HasInstance() ? Platform::Instance().GetSafeAreaOffset(CardinalDirection::WEST) : Vector2();
    const Vector2 half = InGameLayout::HalfScreen();
    const float s = InGameLayout::AspectScale();
    const Panel* back = BackPanel();
    const float width = back ? back->Width() : 0.0f;
    const float height = back ? back->Dimensions().height : 0.0f;
    // Guards the divisions below; the arrow then sits at the frame's origin.
    if (s == 0.0f) {
        return Vector2();
    }
    // With half sizes 600 by 400, scale 2, no safe area, a panel 40 by 40 and a margin of 20: x =
    // -300 + 40 + 20 + 3 = -237 and y = 200 - 20 - 18 = 162.
    return Vector2((safe.x - half.x) / s + width + MARGIN + 3.0f, half.y / s - height / 2.0f - (MARGIN - 2.0f));
}

void PhotoScreen::HandleOrientationChanged() {
    PostGameScreen::HandleOrientationChanged();
    sharePanel->SetPosition(SharePosition());
}

void PhotoScreen::HandleTransitionIn(UI::Screen* previous) {
    // The base has to run first: it sets the previous screen read below and starts the blur that
    // is replaced here.
    PostGameScreen::HandleTransitionIn(previous);
    float duration = PreviousScreen() == GameScreen::Pause ? 1.0f : 2.0f;
    if (InGameLayout::IsSkippingTransitions()) {
        duration = 0.0f;
    }
    // The city sharp: this takes over the blur the base started.
    InGameEffects::ConfigureVignette(1.0f, duration, 0.0f);
    InGameEffects::ConfigureBlur(0.0f, PostFx::MaskState::RETAIN, 1.0f, duration, 0.0f);
    if (IGameInterface* gameInterface = SubjectGame().Interface()) {
        gameInterface->LogAnalyticsEvent("Photo", "Enter", "", -1);
    }
}

void PhotoScreen::OnShare(UI::Button*, const FTouch*) {
    // Several presses before the next Update still give one photo.
    isTakingScreenshot = true;
}

std::string PhotoScreen::ScreenshotTag() const {
    Game& played = SubjectGame();
    const std::string city = played.GetCity().Definition().LocalizedName().Text();
    const int modeKey = Game::GameModeString(played.Mode());
    // A negative key means the mode has no name to look up; the tag then holds just the city and
    // the score.
    const std::string mode =
        modeKey >= 0 ? Label::Lookup(StringKey(static_cast<StringId>(modeKey))).Text() : std::string();
    return Veldra::FormatV("{0} ({1})", Veldra::FormatV("{0} {1}", city, mode), played.Score());
}

void PhotoScreen::Update(const TimeInterval& time) {
    PostGameScreen::Update(time);
    if (!isTakingScreenshot) {
        return;
    }
    // Cleared before the capture, so a failed photo is not tried again every frame.
    isTakingScreenshot = false;
    Game& played = SubjectGame();
    GetFrame().SetIsVisible(false);
    // The HUD is an interface screen of its own; its frame goes with the rest of the interface.
    auto* hud = dynamic_cast<UI::Screen*>(played.Hud());
    // The HUD may already be hidden, so its state is remembered and restored rather than simply
    // switched on. The cast gives null when there is no HUD or it is not a screen, and the HUD
    // steps are then skipped.
    const bool wasHudVisible = hud && hud->GetFrame().isVisible();
    if (hud) {
        hud->GetFrame().SetIsVisible(false);
    }
    // Zero durations make both effects take hold at once; a fade from HandleTransitionIn may still
    // be under way when the button is pressed.
    InGameEffects::ConfigureVignette(1.0f, 0.0f, 0.0f);
    InGameEffects::ConfigureBlur(0.0f, PostFx::MaskState::RETAIN, 1.0f, 0.0f, 0.0f);
    const std::string tag = ScreenshotTag();
    City& city = played.GetCity();
    // Both settings are read before they are changed, so that a city with either one already off
    // gets it back that way.
    const bool messages = city.AreMessagesVisible();
    const bool warnings = city.AreStationWarningsVisible();
    city.SetAreMessagesVisible(false);
    city.SetAreStationWarningsVisible(false);

    // Everything hidden above must stay hidden until this returns. The result is kept rather than
    // returned early on, so a failure also passes through the restoring steps.
    const bool saved = TakeScreenshot(tag);

    city.SetAreMessagesVisible(messages);
    city.SetAreStationWarningsVisible(warnings);
    if (hud) {
        hud->GetFrame().SetIsVisible(wasHudVisible);
    }
    GetFrame().SetIsVisible(true);
    if (Platform::HasInstance()) {
        // This edition's platform has no message: only the flash follows.
        const LocalizedString message = Platform::Instance().ScreenshotMessage();
        // An empty platform message suppresses the error text as well as the success text.
        if (!message.Text().empty()) {
            NotificationSystem::Instance().AddNotification(saved ? message
                                                                 : Label::Lookup(StringKey(StringId::SCREENSHOT_ERROR)),
                                                           NotificationSystem::Position::TOP_CENTRE);
        }
    }
    // The flash starts after the capture, so it cannot whiten the picture, and it also follows a
    // failed one.
    if (PostFx* effects = InGameEffects::Installed()) {
        effects->DoFlash();
    }
}

// Returns false without reaching the platform when the framework or platform is absent or the
// frame cannot be read; otherwise the result is whatever SaveScreenshot reports.
bool PhotoScreen::TakeScreenshot(const std::string& tag) {
    Corvane* framework = Corvane::instance;
    if (!framework || !Platform::HasInstance()) {
        Veldra::Debug::LogWarning("PhotoScreen: No framework or platform to take the photo with.");
        return false;
    }
    // What was just hidden is drawn as it now stands before the frame is read.
    framework->Redraw();
    const IEngineScreen& screen = Engine::Get().Screen();
    PngImage picture;
    std::string error;
    if (!CaptureScreen(framework->Device(), screen.Width(), screen.Height(), picture, error)) {
        Veldra::Debug::LogWarning("PhotoScreen: The photo could not be read: {0}", error);
        return false;
    }
    return Platform::Instance().SaveScreenshot(picture, &SubjectGame().GetCity().Definition(), tag);
}

void PhotoScreen::OnBack(UI::Button* button, const FTouch* touch) {
    // The base locks the frame and switches screens; the notifications go too, so a message about
    // the photo does not linger over the screen returned to.
    PostGameScreen::OnBack(button, touch);
    NotificationSystem::Instance().DismissNotifications();
}
