/*
 * Fades a modal screen in and out and builds the message popup with its tick and cross on top of
 * that. Show and Hide only tell the menu which screen is modal; the transition handlers start the
 * blur, the alpha tween and a timer of the same length. Update counts that timer down, and its
 * end, not the tween's, decides when touches are let in or the popup disappears.
 */
#include "menus/PopupScreen.h"

#include "engine/TweenConfig.h"
#include "engine/TweenManager.h"
#include "framework/PostFx.h"
#include "framework/text/FontDatabase.h"
#include "menus/Menu.h"
#include "menus/MenuServices.h"
#include "simulation/common/TimeInterval.h"
#include "ui/Label.h"
#include "ui/Panel.h"
#include "ui/TickButton.h"

namespace {

const DeviceVariable<float> MessageWidthValue(375.0f, 525.0f);
const DeviceVariable<float> ButtonSizeValue(35.0f, 70.0f);
const DeviceVariable<float> ButtonMarginValue(72.0f, 112.0f);
// With a button size of 35 each button stands 1.57 * 35, about 55 units, from the panel's middle.
constexpr float ButtonOffset = 1.57f; // button sizes either side of the centre

} // namespace

PopupScreen::PopupScreen(Menu& menu) : MenuScreen(menu) {
    SetIsVisible(false);
}

void PopupScreen::Show() {
    GetMenu().SetModalScreen(this);
}

// Does nothing while another screen is modal, so an owner may call it without knowing whether its
// popup is showing.
void PopupScreen::Hide() {
    if (GetMenu().ModalScreen() == this) {
        GetMenu().SetModalScreen(nullptr);
    }
}

// Clears isHiding because the popup may come back while it is still fading out. Both frames stay
// locked until Update sees the timer run out. Without a previous screen the popup keeps the place
// it had.
void PopupScreen::HandleTransitionIn(UI::Screen* previousScreen) {
    MenuScreen::HandleTransitionIn(previousScreen);
    isHiding = false;
    SetIsVisible(true);
    GetFrame().SetIsLocked(true);
    GlobalFrame().SetIsLocked(true);
    if (previousScreen) {
        SetPosition(previousScreen->Position());
        SetRotation(previousScreen->Rotation());
    }
    if (PostFx* effects = MenuServices::Effects()) {
        effects->ConfigureBlur(1.0f, PostFx::MaskState::DISABLE, 1.0f, FadeDuration, 0.0f);
    }
    transitionTimer = FadeDuration;
    TweenAlpha(0, 255);
}

void PopupScreen::HandleTransitionOut(UI::Screen* nextScreen) {
    MenuScreen::HandleTransitionOut(nextScreen);
    isHiding = true;
    if (PostFx* effects = MenuServices::Effects()) {
        effects->ConfigureBlur(0.0f, PostFx::MaskState::RETAIN, 1.0f, FadeDuration, 0.0f);
    }
    transitionTimer = FadeDuration;
    TweenAlpha(255, 0);
    GetFrame().SetIsLocked(true);
    GlobalFrame().SetIsLocked(true);
}

void PopupScreen::Update(const TimeInterval& time) {
    MenuScreen::Update(time);
    if (transitionTimer <= 0.0f) {
        return;
    }
    // With 0.15 s frames the timer goes 0.2, 0.05, -0.1, and the fade ends on the second frame. It
    // is then set to -1, so the closing steps below run once for each fade.
    transitionTimer -= time.UnsyncedDelta();
    if (transitionTimer > 0.0f) {
        return;
    }
    transitionTimer = -1.0f;
    if (isHiding) {
        if (GetMenu().ModalScreen() == this) {
            GetMenu().SetModalScreen(nullptr);
        }
        SetIsVisible(false);
    } else {
        GetFrame().SetIsLocked(false);
        GlobalFrame().SetIsLocked(false);
    }
}

void PopupScreen::TweenAlpha(int from, int to) {
    // The old tween is stopped first, or two tweens would write the same alpha. The frame jumps to
    // the starting value at once, so reopening in the middle of a fade begins again from 0.
    alphaTween.Stop();
    UI::Frame* shown = &GetFrame();
    shown->SetAlpha(from);
    alphaTween = TweenManager::Instance().To(
        FadeDuration,
        TweenConfig()
            .SetTarget(shown->Watch(), shown)
            .FloatProp([shown] { return static_cast<float>(shown->alpha()); },
                       [shown](float v) { shown->SetAlpha(static_cast<int>(v + 0.5f)); }, static_cast<float>(to)));
}

float ConfirmationPopupScreen::MessageWidth() {
    return MessageWidthValue;
}

Font* ConfirmationPopupScreen::MessageFont() {
    return BuildFlags::IsMobile ? FontDatabase::Helvetica28 : FontDatabase::Helvetica18;
}

float ConfirmationPopupScreen::ButtonSize() {
    return ButtonSizeValue;
}

float ConfirmationPopupScreen::ButtonMargin() {
    return ButtonMarginValue;
}

ConfirmationPopupScreen::ConfirmationPopupScreen(Menu& menu, float scale, StringId stringId,
                                                 std::function<void()> confirmEvent, std::function<void()> cancelEvent)
    : PopupScreen(menu), panel(std::make_unique<Panel>(theme, MessageWidth(), false, nullptr)) {
    confirmLabel = panel->AddParagraph(StringKey(stringId), MessageFont(), TextJustification::Center, 4.0f, 4.0f, 1);
    confirmLabel->SetAnchorX(0.5f);
    confirmLabel->SetPosition(MessageWidth() * 0.5f, 0.0f);
    const float size = ButtonSize();
    // An empty function means no button, and the pointer stays null. On a panel 375 wide with size
    // 35, the tick stands at about 132.5 and the cross at about 242.5.
    if (confirmEvent) {
        confirmButton = panel->AddTickButton(size, 1, [confirmEvent](UI::Button*, const FTouch*) { confirmEvent(); });
        panel->AddElement(*confirmButton, {panel->Width() * 0.5f - ButtonOffset * size, 0.0f});
    }
    if (cancelEvent) {
        cancelButton = panel->AddCrossButton(size, 1, [cancelEvent](UI::Button*, const FTouch*) { cancelEvent(); });
        panel->AddElement(*cancelButton, {panel->Width() * 0.5f + ButtonOffset * size, 0.0f});
    }
    panel->Build(0.5f, 0.0f);
    GetFrame().AddPanel(*panel);
    SetScale(scale);
}

ConfirmationPopupScreen::~ConfirmationPopupScreen() {
    panel->Release();
}

void ConfirmationPopupScreen::Release() {
    panel->Release();
    PopupScreen::Release();
}

void ConfirmationPopupScreen::HandleTransitionIn(UI::Screen* previousScreen) {
    PopupScreen::HandleTransitionIn(previousScreen);
    ResetPanelPosition();
}

// The buttons go below the message by its height plus the margin, and the panel rises by the same
// amount. A message 40 high with a margin of 72 puts the buttons at -112 and the panel at 112, so
// the two shifts cancel for the buttons. With no buttons the panel stays at 0.
void ConfirmationPopupScreen::ResetPanelPosition() {
    GetFrame().Reset(false);
    const float h = confirmLabel->textRect().height + ButtonMargin();
    if (confirmButton) {
        confirmButton->SetPosition(confirmButton->GetPosition().x, -h);
    }
    if (cancelButton) {
        cancelButton->SetPosition(cancelButton->GetPosition().x, -h);
    }
    panel->SetPosition(0.0f, (confirmButton || cancelButton) ? h : 0.0f);
}
