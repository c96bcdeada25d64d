#pragma once
// The front end's list of one city's achievements: each a checkbox with its description, a tick for those the
// profile holds; the player ticks one and Play starts a new game of the city with it as the challenge. The city
// screens hand it the city (`ICityDetailsScreen`) from their achievement button. It stands beside the city screen,
// which stays visible behind it, and its back arrow returns there.
//
// The list itself is built by `AddAchievementsToPanel`, which the in-game achievement screens share. Main thread
// only.

#include "engine/TweenHandle.h"
#include "menus/ICityDetailsScreen.h"
#include "menus/MenuScreen.h"
#include "menus/MenuScreenFactory.h"
#include "text/ILocalized.h"
#include "ui/Icon.h"

#include <functional>
#include <memory>
#include <vector>

class AchievementDefinition;
class ButtonContext;
class Checkbox;
class Font;
class Game;
class Label;
class LabelButton;
class OutlineIconCheckbox;
class Panel;
class Theme;

// What a built list consists of. The list owns its widgets; the panel shows them (checkboxes in its elements,
// marks in its body). `buttons` and `labels` run parallel, in list order.
struct AchievementList {
    std::vector<OutlineIconCheckbox*> buttons;
    std::vector<Label*> labels;
    std::vector<TweenHandle> fades; // one per label, its running opacity tween
    std::vector<std::unique_ptr<OutlineIconCheckbox>> ownedButtons;
    std::vector<std::unique_ptr<Label>> ownedLabels;
    std::vector<std::unique_ptr<Icon>> marks; // ticks and crosses

    // The checkbox `chosen` stays ticked, every other one is unticked; each label fades in 0.2 s to full opacity,
    // or to DIM_LABEL_OPACITY for the unticked ones.
    void Pick(Checkbox* chosen);
    void Clear();
};

class AchievementScreen : public MenuScreen, public ICityDetailsScreen, public ILocalized {
public:
    // The description font, by device class (15 on the desktop, 22 on a phone), and the title's.
    static Font* AchievementCheckboxFont();
    static Font* TitleFont();
    static constexpr int DIM_LABEL_OPACITY = 50;
    static constexpr float FadeDuration = 0.2f; // seconds

    // Makes the handler of one achievement's checkbox; an empty function: none.
    using AchievementAction = std::function<std::function<void(Checkbox*)>(const AchievementDefinition&)>;

    explicit AchievementScreen(Menu& menu);
    ~AchievementScreen() override;
    static std::unique_ptr<MenuScreen> Create(Menu& menu, const MenuScreenPlace& place);

    const CityDefinition* City() const override { return city; }
    void SetCity(const CityDefinition* value) override { city = value; }
    // The city's achievements and those of its base city, in database order, sorted by difficulty priority.
    const std::vector<const AchievementDefinition*>& AchievementsForCity();

    void Update(const TimeInterval& time) override;
    void HandleTransitionIn(UI::Screen* previousScreen) override;
    void HandleTransitionOut(UI::Screen* nextScreen) override;
    void HandleOrientationChanged() override;
    using UI::Screen::HandleLocaleChanged;
    void HandleLocaleChanged(const Locale& newLocale) override;
    bool IsOtherScreenVisible(MenuOption otherScreen) const override;
    void Release() override;

    void BuildMenu();
    void OnPlay(UI::Button* button, const FTouch* touch);
    std::function<void(Checkbox*)> CreateAchievementModeStartDelegate(const AchievementDefinition& achievement);

    // Adds one row per achievement to `panel` (see the header comment of AchievementList): an icon checkbox in
    // `buttonContext`, ticked for `activeAchievement`, with its description beside it; with `optionalGame`, those
    // earned in that game carry a tick and those it can no longer earn a red cross (both disabled and dimmed);
    // without, a tick marks what the profile holds.
    static void AddAchievementsToPanel(const Theme* theme, Panel& panel,
                                       const std::vector<const AchievementDefinition*>& achievements,
                                       const AchievementAction& achievementAction, ButtonContext* buttonContext,
                                       const AchievementDefinition* activeAchievement, Font* font, AchievementList& out,
                                       Game* optionalGame);
    // The achievement's icon: its upgrade kind or icon kind in BLACK, else a black CROSS (logged).
    static std::unique_ptr<Icon> IconForAchievement(const Theme* theme, const AchievementDefinition& achievement,
                                                    float size);
    // The place of the screen from the previous one's: the offset turned by minus its rotation.
    static Vector2 PlacementOffset(float aspectRatio);

    Panel* AchievementPanel() const { return achievementPanel.get(); }
    LabelButton* PlayButton() const { return playButton; }
    const AchievementList& List() const { return list; }
    const AchievementDefinition* SelectedAchievement() const { return selectedAchievement; }
    Label* Title() const { return title.get(); }

private:
    void RemovePanel();
    // How far left of `panelX` the built list must stand for its right end to stay inside the window.
    float ShiftToFit(float panelX) const;

    const CityDefinition* city = nullptr;
    std::unique_ptr<Panel> achievementPanel;
    std::unique_ptr<Label> title;
    LabelButton* playButton = nullptr; // the panel's
    std::unique_ptr<ButtonContext> buttonContext;
    AchievementList list;
    const AchievementDefinition* selectedAchievement = nullptr;
    std::vector<const AchievementDefinition*> achievementsForCity;
    bool registered = false;
};
