/*
 * Builds the settings and corner panels and keeps their widgets and the profile in step.
 * HandleProfileChanged copies the profile into the widgets, while the On... handlers carry a
 * player's change the other way; the index helpers and the OnAudio and OnVolume handlers must
 * agree on the order in which the options are added. The corner buttons start the tutorial, open
 * the help screen or open a web page. HandleTransitionIn decides whether the help button shows and
 * bounces, Update runs the bounce timer, and HandleTransitionOut saves.
 */
#include "menus/OptionsScreen.h"

#include "base/Debug.h"
#include "base/DeviceVariable.h"
#include "cityview/AppServices.h"
#include "content/CityDatabase.h"
#include "content/ScenarioDatabase.h"
#include "content/UIConstants.h"
#include "engine/UrlOpener.h"
#include "framework/Corvane.h"
#include "framework/text/Font.h"
#include "menus/Menu.h"
#include "menus/MenuLayout.h"
#include "menus/MenuServices.h"
#include "music/AudioSystem.h"
#include "platform/Platform.h"
#include "save/Profile.h"
#include "simulation/City.h"
#include "simulation/Game.h"
#include "simulation/Scenario.h"
#include "simulation/common/TimeInterval.h"
#include "ui/Icon.h"
#include "ui/Label.h"
#include "ui/LabelButton.h"
#include "ui/OutlineIconCheckbox.h"
#include "ui/Select.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

const DeviceVariable<float> SelectOptionWidthValue(230.0f, 300.0f);

// Options are 0 silent, 1 minimal, 2 full. The on flag is tested first, so with sound off the
// minimal flag makes no difference.
int AudioIndex(const Profile& profile) {
    return !profile.IsAudioOn() ? 0 : profile.IsAudioMinimal() ? 1 : 2;
}

// The profile stores silence as 3, but the list shows it first: stored 3 gives option 0, and
// stored 0, 1 and 2 give options 1, 2 and 3 (quiet, medium, loud). OnVolume does the reverse.
int VolumeIndex(const Profile& profile) {
    const int volume = profile.Volume();
    return volume == 3 ? 0 : volume + 1;
}


// The publisher's privacy page on its web host, the setting QUELMIR_PUBLISHER_WEB_HOST (https unless it names a
// scheme); empty when none is set.
std::string PrivacyPolicyUrl() {
    const char* configured = std::getenv("QUELMIR_PUBLISHER_WEB_HOST");
    // An unset and an empty variable both mean that there is no page; the constructor hides the
    // button on the empty result.
    if (!configured || !*configured) {
        return {};
    }
    std::string base = configured;
    if (base.find("://") == std::string::npos) {
        base = "https://" + base;
    }
    // The path added below begins with a slash, so slashes at the end of the setting would double
    // it.
    while (!base.empty() && base.back() == '/') {
        base.pop_back();
    }
    return base + "/statement/PrivacyPolicy.html";
}

// The options screen's privacy-policy handler: the page in the browser.
void OnPrivacyPolicy() {
    Veldra::Debug::Log("打开K4X隐私政策链接");
    const std::string url = PrivacyPolicyUrl();
    if (!url.empty()) {
        UrlOpener::Open(url); // https only: the opener refuses any other scheme
    }
}

} // namespace

float OptionsScreen::SelectOptionWidth() {
    return SelectOptionWidthValue;
}

OptionsScreen::OptionsScreen(Menu& menu, Vector2 homePosition, float homeScale) : MenuScreen(menu) {
    SetBackOption(MenuOption::Home, CardinalDirection::NORTH, KeyCode::Escape);
    Profile& profile = Profile::Instance();
    settingsPanel = std::make_unique<Panel>(theme, -1.0f, false, nullptr);
    nightModeCheckbox = settingsPanel->AddCheckbox(
        StringId::NIGHT_MODE, CheckboxStyle::OPTION, profile.IsNightModeOn(),
        [this](Checkbox* box) { OnNightMode(box); }, -1.0f, true, 0);
    colorblindModeCheckbox = settingsPanel->AddCheckbox(
        StringId::COLORBLIND_MODE, CheckboxStyle::OPTION, profile.IsColorblindModeOn(),
        [this](Checkbox* box) { OnColorblindMode(box); }, -1.0f, true, 0);
    audioSelect = settingsPanel->AddSelect(
        StringId::AUDIO, [this](Select* select) { OnAudio(select); }, false, true, 0, SelectOptionWidth(), false);
    // The order fixes the indices that AudioIndex and OnAudio work with; a new or moved option
    // means changing both.
    for (StringId id : {StringId::AUDIO_SILENT, StringId::AUDIO_MINIMAL, StringId::AUDIO_FULL}) {
        audioSelect->AddOption(StringKey(id), SelectData(), false);
    }
    volumeSelect = settingsPanel->AddSelect(
        StringId::VOLUME, [this](Select* select) { OnVolume(select); }, false, true, 0, SelectOptionWidth(), false);
    // Silent comes first here although its stored value is 3; VolumeIndex and OnVolume rely on
    // this order.
    for (StringId id :
         {StringId::AUDIO_SILENT, StringId::VOLUME_QUIET, StringId::VOLUME_MEDIUM, StringId::VOLUME_LOUD}) {
        volumeSelect->AddOption(StringKey(id), SelectData(), false);
    }
    // Without a haptic engine the checkbox pointer stays null, and HandleProfileChanged tests for
    // that.
    if (Platform::HasInstance() && Platform::Instance().HasHapticEngine()) {
        hapticCheckbox = settingsPanel->AddCheckbox(
            StringId::VIBRATION, CheckboxStyle::OPTION, profile.UseHaptic(), [this](Checkbox* box) { OnHaptic(box); },
            -1.0f, true, 0);
    }
    skipTransitionsCheckbox = settingsPanel->AddCheckbox(
        StringId::SKIP_TRANSITIONS, CheckboxStyle::OPTION, profile.IsSkippingTransitions(),
        [this](Checkbox* box) { OnSkipTransitions(box); }, -1.0f, true, 0);
    // The selects were made without a selection and get theirs here. The call uses the other
    // widgets without a null check, so it has to come after they are all added.
    HandleProfileChanged();
    // The Android platform adds no controls of its own here.
    settingsPanel->Build(0.5f, 0.5f);
    GetFrame().AddPanel(*settingsPanel, BuildFlags::IsMobile ? Vector2(0.0f, 0.0f) : Vector2(40.0f, 0.0f));

    SetScale(homeScale);
    float down = BuildFlags::IsMobile ? -550.0f : -740.0f;
    // Limits the distance below the home screen to one screen height in the home screen's scale.
    // On a desktop with height 1080, a scale of 2 gives min(740, 540), so down is -540; a scale of
    // 1 leaves it at -740. The scale test also keeps the division from a zero.
    if (Corvane::screen && homeScale > 0.0f) {
        down = -std::min(-down, Corvane::screen->height / homeScale);
    }
    SetPosition(homePosition + Vector2(0.0f, down));

    // The corner panel.
    const ButtonFlags flags = BuildFlags::IsMobile ? ButtonFlags::DEFAULT : ButtonFlags::SECONDARY;
    restartPanel = std::make_unique<Panel>(theme, -1.0f, false, nullptr);
    // Makes a new icon for each button, or none on mobile, where the buttons carry text alone.
    auto arrow = [this](CardinalDirection direction) -> std::unique_ptr<Icon> {
        if (BuildFlags::IsMobile) {
            return nullptr;
        }
        return std::make_unique<Icon>(theme, direction, UI::Constants::BLACK, -1.0f, 0);
    };
    auto addTutorial = [&] {
        tutorialButton = restartPanel->AddButton(
            StringId::TUTORIAL, flags, arrow(CardinalDirection::SOUTH),
            [this](UI::Button*, const FTouch*) { OnReplayTutorial(); }, 1.0f, KeyCode::None, 0, true);
    };
    auto addGuide = [&] {
        faqButton = restartPanel->AddButton(
            StringId::GUIDE, flags, arrow(CardinalDirection::NORTHEAST),
            [this](UI::Button*, const FTouch*) { OnFAQ(); }, 1.0f, KeyCode::None, 1, true);
    };
    if (ShouldPlaceGuideButtonFirst(flags)) {
        addGuide();
        addTutorial();
    } else {
        addTutorial();
        addGuide();
    }
    privacyPolicyButton = restartPanel->AddButton(StringId::PRIVACY_POLICY, flags, arrow(CardinalDirection::SOUTH),
                                                  [](UI::Button*, const FTouch*) { OnPrivacyPolicy(); }, 1.0f,
                                                  KeyCode::None, 1, true);
    // No screen of help pages yet; the privacy page only where the publisher's web host is set.
    faqButton->SetIsVisible(false);
    privacyPolicyButton->SetIsVisible(!PrivacyPolicyUrl().empty());
    // Built before the position is worked out, because that needs the panel's final width and
    // height.
    restartPanel->Build(0.5f, 0.5f);
    const float halfWidth = MenuLayout::HalfWidth();
    const float halfHeight = MenuLayout::HalfHeight();
    const float s = MenuLayout::AspectScale();
    // The panel's place at the lower right without the safe area. It is kept apart so that
    // RestartPanelPosition can add the current offset each time instead of piling one on another.
    unmodifiedRestartPanelPosition =
        Vector2((halfWidth - restartPanel->Width() * 0.5f - UI::Screen::MARGIN) / s,
                -((halfHeight - UI::Screen::MARGIN) / s - restartPanel->Dimensions().height * 0.5f));
    GetFrame().AddPanel(*restartPanel, RestartPanelPosition());
}

OptionsScreen::~OptionsScreen() {
    Release();
}

// The flag lets the owner release the screen early and the destructor call this again without
// releasing the panels twice.
void OptionsScreen::Release() {
    if (released) {
        return;
    }
    released = true;
    settingsPanel->Release();
    restartPanel->Release();
    MenuScreen::Release();
}

Vector2 OptionsScreen::RestartPanelPosition() const {
    const Vector2 east = MenuLayout::SafeAreaOffset(CardinalDirection::EAST);
    return unmodifiedRestartPanelPosition + east / MenuLayout::AspectScale();
}

// Puts the narrower label first, measured in the current language and the buttons' font: a guide
// label of 40 against a tutorial label of 60 gives true. Equal widths, or no font, leave the
// tutorial first.
bool OptionsScreen::ShouldPlaceGuideButtonFirst(ButtonFlags flags) {
    const Font* font = Panel::GetButtonFont(flags);
    if (!font) {
        return false;
    }
    return Label::Lookup(StringKey(StringId::GUIDE)).GetWidth(*font) <
           Label::Lookup(StringKey(StringId::TUTORIAL)).GetWidth(*font);
}

void OptionsScreen::HandleProfileChanged() {
    const Profile& profile = Profile::Instance();
    nightModeCheckbox->SetIsChecked(profile.IsNightModeOn());
    colorblindModeCheckbox->SetIsChecked(profile.IsColorblindModeOn());
    skipTransitionsCheckbox->SetIsChecked(profile.IsSkippingTransitions());
    if (hapticCheckbox) {
        hapticCheckbox->SetIsChecked(Profile::Instance().UseHaptic());
    }
    audioSelect->SetSelectionIndex(AudioIndex(profile));
    volumeSelect->SetSelectionIndex(VolumeIndex(profile));
}

void OptionsScreen::OnNightMode(Checkbox* box) {
    Profile::Instance().SetIsNightModeOn(box->IsChecked());
}

void OptionsScreen::OnColorblindMode(Checkbox* box) {
    Profile::Instance().SetIsColorblindModeOn(box->IsChecked());
}

void OptionsScreen::OnHaptic(Checkbox* box) {
    Profile::Instance().SetUseHaptic(box->IsChecked());
}

void OptionsScreen::OnSkipTransitions(Checkbox* box) {
    Profile::Instance().SetIsSkippingTransitions(box->IsChecked());
    // Only switching the option on resets the home screen's frame, and only when the menu has a
    // home screen.
    if (box->IsChecked()) {
        if (MenuScreen* home = GetMenu().HomeScreen()) {
            home->GetFrame().Reset(false);
        }
    }
}

// Index 0 stores off and minimal, 1 on and minimal, 2 on and not minimal. Silent still reads back
// as 0, since AudioIndex looks at the on flag first.
void OptionsScreen::OnAudio(Select* select) {
    const int index = select->SelectionIndex();
    Profile& profile = Profile::Instance();
    profile.SetIsAudioOn(index != 0);
    profile.SetIsAudioMinimal(index != 2);
}

// Reverses VolumeIndex: option 0 stores 3, and options 1, 2 and 3 store 0, 1 and 2.
void OptionsScreen::OnVolume(Select* select) {
    const int index = select->SelectionIndex();
    Profile::Instance().SetVolume(index == 0 ? 3 : index - 1);
}


void OptionsScreen::OnReplayTutorial() {
    Profile::Instance().ResetTips();
    const ScenarioDefinition* scenario = ScenarioDatabase::Instance().Item("tutorial");
    const CityDefinition* cityDefinition = CityDatabase::Instance().Item("tutorial");
    // Both the scenario and the city are needed; if either is missing, a warning is logged and the
    // player stays on this screen.
    if (!scenario || !cityDefinition) {
        Veldra::Debug::LogWarning("OptionsScreen: No tutorial to replay.");
        return;
    }
    // The city is moved into the game and the game into the menu, so this screen keeps neither.
    // The mode is classic whatever the player has chosen elsewhere.
    auto city = std::make_unique<City>(*cityDefinition, nullptr, 0, false);
    GetMenu().StartGame(std::make_unique<Game>(GameMode::CLASSIC, Scenario::Create(*scenario), std::move(city), nullptr,
                                               false, AudioSystem::Active()));
}

void OptionsScreen::OnFAQ() {
    // Any value not above zero stops the bouncing, which goes no further once the player has
    // pressed the button.
    faqBounceTimer = -1.0f;
    if (GetMenu().GetScreen(MenuOption::FAQ)) {
        GetMenu().SetOption(MenuOption::FAQ);
    }
}

void OptionsScreen::HandleTransitionIn(UI::Screen* previousScreen) {
    MenuScreen::HandleTransitionIn(previousScreen);
    // Visibility is set before the timer, which reads it: a hidden button gets -1 and never
    // pulses, and nor does one whose tip is no longer required.
    faqButton->SetIsVisible(GetMenu().GetScreen(MenuOption::FAQ) != nullptr);
    faqBounceTimer = faqButton->isVisible() && Profile::Instance().IsTipRequired("FAQTip")
                         ? static_cast<float>(FAQ_BUTTON_BOUNCE_DELAY)
                         : -1.0f;
}

void OptionsScreen::Update(const TimeInterval& time) {
    MenuScreen::Update(time);
    // Counts down from 3 seconds and starts over after each pulse. With 0.01 left and a frame of
    // 0.016 the timer falls to -0.006, the button pulses and the timer is 3 again; the overshoot
    // is dropped.
    if (faqBounceTimer > 0.0f) {
        faqBounceTimer -= time.Delta();
        if (faqBounceTimer <= 0.0f) {
            faqButton->Pulse();
            faqBounceTimer = static_cast<float>(FAQ_BUTTON_BOUNCE_DELAY);
        }
    }
}

void OptionsScreen::HandleOrientationChanged() {
    MenuScreen::HandleOrientationChanged();
    // The safe area's east offset can differ after a turn, so the corner position is worked out
    // again from the unmodified one.
    restartPanel->SetPosition(RestartPanelPosition());
}

void OptionsScreen::HandleTransitionOut(UI::Screen* nextScreen) {
    MenuScreen::HandleTransitionOut(nextScreen);
    Profile::Instance().Save();
    Profile::Instance().SaveLocal();
}
