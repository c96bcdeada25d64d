#pragma once
// The player's settings: night and colour-blind mode, sound, volume, vibration (where the device has it) and
// skipping the camera flights, each written into the profile the moment it changes; leaving the screen saves both
// profile files. A corner panel offers the tutorial again, the help pages (bouncing while the help tip has not
// been seen) and the publisher's privacy policy; the last two show only where they lead somewhere.

#include "engine/Vector2.h"
#include "menus/MenuScreen.h"
#include "ui/Panel.h"

#include <memory>

class Checkbox;
class LabelButton;
class OutlineIconCheckbox;
class Select;

class OptionsScreen : public MenuScreen {
public:
    static constexpr int FAQ_BUTTON_BOUNCE_DELAY = 3; // seconds between bounces
    static float SelectOptionWidth();

    OptionsScreen(Menu& menu, Vector2 homePosition, float homeScale);
    ~OptionsScreen() override;

    void Release() override;
    void Update(const TimeInterval& time) override;
    void HandleOrientationChanged() override;
    void HandleProfileChanged() override;
    void HandleTransitionIn(UI::Screen* previousScreen) override;
    void HandleTransitionOut(UI::Screen* nextScreen) override;

    Vector2 RestartPanelPosition() const;
    static bool ShouldPlaceGuideButtonFirst(ButtonFlags flags);

    void OnNightMode(Checkbox* box);
    void OnColorblindMode(Checkbox* box);
    void OnAudio(Select* select);
    void OnVolume(Select* select);
    void OnHaptic(Checkbox* box);
    void OnSkipTransitions(Checkbox* box);
    void OnReplayTutorial();
    void OnFAQ();

    OutlineIconCheckbox* NightModeCheckbox() const { return nightModeCheckbox; }
    OutlineIconCheckbox* ColorblindModeCheckbox() const { return colorblindModeCheckbox; }
    OutlineIconCheckbox* SkipTransitionsCheckbox() const { return skipTransitionsCheckbox; }
    OutlineIconCheckbox* HapticCheckbox() const { return hapticCheckbox; }
    Select* AudioSelect() const { return audioSelect; }
    Select* VolumeSelect() const { return volumeSelect; }
    LabelButton* TutorialButton() const { return tutorialButton; }
    LabelButton* FaqButton() const { return faqButton; }
    LabelButton* PrivacyPolicyButton() const { return privacyPolicyButton; }
    Panel& SettingsPanel() { return *settingsPanel; }
    float FaqBounceTimer() const { return faqBounceTimer; }

private:
    std::unique_ptr<Panel> settingsPanel;
    std::unique_ptr<Panel> restartPanel;
    OutlineIconCheckbox* nightModeCheckbox = nullptr; // the panels own the widgets
    OutlineIconCheckbox* colorblindModeCheckbox = nullptr;
    OutlineIconCheckbox* skipTransitionsCheckbox = nullptr;
    OutlineIconCheckbox* hapticCheckbox = nullptr;
    Select* audioSelect = nullptr;
    Select* volumeSelect = nullptr;
    LabelButton* tutorialButton = nullptr;
    LabelButton* faqButton = nullptr;
    LabelButton* privacyPolicyButton = nullptr;
    float faqBounceTimer = -1.0f;
    Vector2 unmodifiedRestartPanelPosition;
    bool released = false;
};
