#include "ingame/PhotoScreen.h"

#include "base/Debug.h"
#include "base/Format.h"
#include "content/CityDefinition.h"
#include "content/UIConstants.h"
#include "framework/PostFx.h"
#include "ingame/InGameEffects.h"
#include "ingame/InGameLayout.h"
#include "ingame/InGameScreenFactory.h"
#include "ingame/NotificationSystem.h"
#include "math/CardinalDirection.h"
#include "platform/Platform.h"
#include "simulation/City.h"
#include "simulation/Game.h"
#include "simulation/IGameInterface.h"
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
    unmodifiedSharePosition = Vector2((half.x - MARGIN) / s, (MARGIN - half.y) / s);
    GetFrame().AddPanel(*sharePanel, SharePosition());
}

PhotoScreen::~PhotoScreen() {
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

void PhotoScreen::HandleOrientationChanged() {
    PostGameScreen::HandleOrientationChanged();
    sharePanel->SetPosition(SharePosition());
}

void PhotoScreen::HandleTransitionIn(UI::Screen* previous) {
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
    isTakingScreenshot = true;
}

std::string PhotoScreen::ScreenshotTag() const {
    Game& played = SubjectGame();
    const std::string city = played.GetCity().Definition().LocalizedName().Text();
    const int modeKey = Game::GameModeString(played.Mode());
    const std::string mode =
        modeKey >= 0 ? Label::Lookup(StringKey(static_cast<StringId>(modeKey))).Text() : std::string();
    return Veldra::FormatV("{0} ({1})", Veldra::FormatV("{0} {1}", city, mode), played.Score());
}

void PhotoScreen::Update(const TimeInterval& time) {
    PostGameScreen::Update(time);
    if (!isTakingScreenshot) {
        return;
    }
    isTakingScreenshot = false;
    Game& played = SubjectGame();
    GetFrame().SetIsVisible(false);
    // The HUD is an interface screen of its own; its frame goes with the rest of the interface.
    auto* hud = dynamic_cast<UI::Screen*>(played.Hud());
    const bool wasHudVisible = hud && hud->GetFrame().isVisible();
    if (hud) {
        hud->GetFrame().SetIsVisible(false);
    }
    InGameEffects::ConfigureVignette(1.0f, 0.0f, 0.0f);
    InGameEffects::ConfigureBlur(0.0f, PostFx::MaskState::RETAIN, 1.0f, 0.0f, 0.0f);
    const std::string tag = ScreenshotTag();
    City& city = played.GetCity();
    const bool messages = city.AreMessagesVisible();
    const bool warnings = city.AreStationWarningsVisible();
    city.SetAreMessagesVisible(false);
    city.SetAreStationWarningsVisible(false);

    // This edition shows no message after a photo, whatever the answer: only the flash.
    TakeScreenshot(tag);

    city.SetAreMessagesVisible(messages);
    city.SetAreStationWarningsVisible(warnings);
    if (hud) {
        hud->GetFrame().SetIsVisible(wasHudVisible);
    }
    GetFrame().SetIsVisible(true);
    if (PostFx* effects = InGameEffects::Installed()) {
        effects->DoFlash();
    }
}

bool PhotoScreen::TakeScreenshot(const std::string& tag) {
    // The frame is read back and handed to the platform once the engine's screen capture is part of the build;
    // until then the photo is refused, and said to be.
    Veldra::Debug::LogWarning("PhotoScreen: The photo '{0}' cannot be taken: there is no screen capture yet.", tag);
    return false;
}

void PhotoScreen::OnBack(UI::Button* button, const FTouch* touch) {
    PostGameScreen::OnBack(button, touch);
    NotificationSystem::Instance().DismissNotifications();
}
