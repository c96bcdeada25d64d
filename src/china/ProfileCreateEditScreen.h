#pragma once
// The screen on which a player gives an anti-addiction sub-profile its look: one of eight asset pictures and one
// of the profile colours, shown on a coloured square, the sub-profile's real-name identity code in a field that
// cannot be edited, a confirm button and a cross back to the profile selection. Each visit starts with
// SetupForProfile for the active sub-profile; both ways out log it out and return to the selection (a new one
// that was never confirmed is thereby dropped).

#include "menus/IAaProfileSetup.h"
#include "menus/MenuScreen.h"
#include "menus/MenuScreenFactory.h"

#include <memory>

class FInstancedGeoSprite;
class Icon;
class LabelButton;
class Panel;
class Select;
class TextField;

class ProfileCreateEditScreen : public MenuScreen, public IAaProfileSetup {
public:
    static const Vector2 HeaderDimensions;
    static constexpr float IconSize = 140.0f;

    // The place of the profile select screen.
    ProfileCreateEditScreen(Menu& menu, float selectX, float selectY, float selectRotation, float selectScale);
    ~ProfileCreateEditScreen() override;
    static std::unique_ptr<MenuScreen> Create(Menu& menu, const MenuScreenPlace& place);

    void SetupForProfile() override;

    void Release() override;
    void Update(const TimeInterval& time) override;
    void HandleThemeChanged(const Theme* newTheme) override;
    void HandleOrientationChanged() override;
    std::unique_ptr<Icon> CreateBackIcon(CardinalDirection direction, float size, int layer) override;
    void OnBack(UI::Button* button, const FTouch* touch) override;

    void OnProfileIcon();
    void OnColor();
    void OnConfirm();

    Select& IconSelect() const { return *profileIconSelect; }
    Select& ColorSelect() const { return *colorSelect; }
    TextField& IdField() const { return *aaIdTextField; }
    LabelButton& ConfirmButton() const { return *confirmButton; }
    const FInstancedGeoSprite& Header() const { return *header; }
    const Icon* ProfileIcon() const { return profileIcon.get(); }

private:
    void RepositionPanels();
    void LogOut();

    std::unique_ptr<Panel> leftPanel;
    std::unique_ptr<Panel> rightPanel;
    std::unique_ptr<Panel> playPanel;
    Select* profileIconSelect = nullptr; // owned by leftPanel
    Select* colorSelect = nullptr;       // owned by leftPanel
    std::unique_ptr<FInstancedGeoSprite> dividerLine;
    std::unique_ptr<TextField> aaIdTextField;
    std::unique_ptr<FInstancedGeoSprite> header;
    std::unique_ptr<Icon> profileIcon; // remade on every change; none when the factory has no picture
    LabelButton* confirmButton = nullptr; // owned by playPanel
    float profileConfigHeight = 0.0f;
    bool released = false;
};
