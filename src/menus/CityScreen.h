#pragma once
// The city-select screen: the enabled built-in cities in display order, one selected at a time (Left and Right
// step through them), its name, and what unlocks it when it is locked in the profile's game mode. Play starts a
// new game of the selected city in that mode; Mode opens the mode screen.
#include "content/GameMode.h"
#include "menus/MenuScreen.h"
#include "save/Profile.h"

#include <memory>
#include <vector>

class CityDefinition;
class Label;
class LabelButton;
class Panel;

class CityScreen : public MenuScreen, public IGameModeListener {
public:
    explicit CityScreen(Menu& menu);
    ~CityScreen() override;
    void Release() override;

    void Update(const TimeInterval& time) override;
    void HandleTransitionIn(UI::Screen* previousScreen) override;
    void HandleProfileChanged() override;
    using UI::Screen::HandleGameModeChanged;
    void HandleGameModeChanged(GameMode newGameMode) override;

    // Selects a city of the list; a city that is not on it changes nothing.
    void SelectCity(const CityDefinition& city, bool tween);
    const CityDefinition* Selection() const;
    const std::vector<CityDefinition*>& Cities() const { return cities; }

    void OnPlay();
    void OnMode();

    const Label* NameLabel() const { return nameLabel; }
    const Label* LockLabel() const { return lockLabel; }
    LabelButton* PlayButton() const { return playButton; }
    LabelButton* ModeButton() const { return modeButton; }

private:
    void Select(int index);
    void Refresh();

    std::vector<CityDefinition*> cities; // owned by the city database
    int selection = -1;
    std::unique_ptr<Panel> infoPanel;
    std::unique_ptr<Panel> playPanel;
    Label* nameLabel = nullptr;
    Label* lockLabel = nullptr;
    LabelButton* playButton = nullptr;
    LabelButton* modeButton = nullptr;
    bool released = false;
};
