#pragma once
// The two achievement overlays of a running game, over the blurred city.
//
// `InGameAchievementScreen` (the HUD's challenge button, Tab) lists the city's achievements with their state in
// this game: earned ones ticked, ones whose limits are already broken crossed, both disabled. The player starts a
// challenge, switches to another one (Play) or gives the current one up (Abandon). Leaving keeps the pause state
// the game had, except after Abandon, which lets the game run.
//
// `CompletedAchievementScreen` opens by itself when the challenge is earned: the achievement, with a tick once the
// profile held it before this game, and Continue, which ends the challenge and lets the game run.
// Main thread only.

#include "ingame/BlurredInGameScreen.h"
#include "online/achievements/AchievementScreen.h"

#include <functional>
#include <memory>
#include <vector>

class AchievementDefinition;
class ButtonContext;
class CityDefinition;
class Font;
class Label;
class LabelButton;
class Panel;

class InGameAchievementScreen final : public BlurredInGameScreen {
public:
    // The description font, by device class (15 on the desktop, 19 on a phone), and the title's (45 and 30 bold).
    static Font* AchievementCheckboxFont();
    static Font* TitleFont();

    explicit InGameAchievementScreen(Game& game);
    ~InGameAchievementScreen() override;

    const CityDefinition& City() const { return city; }
    // The city's achievements (and its base city's), in database order, sorted by the width of their
    // descriptions in the current locale, narrower first.
    const std::vector<const AchievementDefinition*>& AchievementsForCity();

    void Update(const TimeInterval& time) override;
    void HandleTransitionIn(UI::Screen* previousScreen) override;
    void HandleOrientationChanged() override;
    void OnBack(UI::Button* button, const FTouch* touch) override;
    Vector2 BackPosition() const override;
    bool ResumesGameAfter() const override { return false; }
    void Release() override;

    void BuildScreen();
    void OnPlay(UI::Button* button, const FTouch* touch);
    void OnAbandon(UI::Button* button, const FTouch* touch);
    std::function<void(Checkbox*)> CreateAchievementModeStartDelegate(const AchievementDefinition& achievement);

    Panel* AchievementPanel() const { return achievementPanel.get(); }
    LabelButton* PlayButton() const { return playButton; }
    LabelButton* AbandonButton() const { return abandonButton; }
    const AchievementList& List() const { return list; }
    const AchievementDefinition* SelectedAchievement() const { return selectedAchievement; }

private:
    void RemovePanel();

    const CityDefinition& city;
    std::unique_ptr<Panel> achievementPanel;
    std::unique_ptr<Label> title;
    LabelButton* playButton = nullptr;    // the panel's
    LabelButton* abandonButton = nullptr; // the panel's
    std::unique_ptr<ButtonContext> buttonContext;
    AchievementList list;
    const AchievementDefinition* selectedAchievement = nullptr;
    std::vector<const AchievementDefinition*> achievementsForCity;
};

class CompletedAchievementScreen final : public BlurredInGameScreen {
public:
    static Font* AchievementCheckboxFont();
    static Font* TitleFont();

    explicit CompletedAchievementScreen(Game& game);
    ~CompletedAchievementScreen() override;

    void Update(const TimeInterval& time) override;
    void HandleTransitionIn(UI::Screen* previousScreen) override;
    void HandleOrientationChanged() override;
    void Release() override;

    void BuildScreen();
    void OnContinue(UI::Button* button, const FTouch* touch);
    // No handler: the one checkbox is locked.
    std::function<void(Checkbox*)> CreateAchievementModeStartDelegate(const AchievementDefinition& achievement);

    Panel* AchievementPanel() const { return achievementPanel.get(); }
    LabelButton* ContinueButton() const { return continueButton; }
    const AchievementList& List() const { return list; }

private:
    void RemovePanel();

    std::unique_ptr<Panel> achievementPanel;
    std::unique_ptr<Label> title;
    LabelButton* continueButton = nullptr; // the panel's
    std::unique_ptr<ButtonContext> buttonContext;
    AchievementList list;
};
