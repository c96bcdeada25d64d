#pragma once
// The weekly upgrade offer on screen: the week's title, the blurb and the row of offer buttons the offer's rules
// (editing/NewAssetScreen) decide, over the blurred city with the upgrade toolbar forced up. A pressed offer flies
// its disc to its toolbar button and is handed to the rules, which give the next row or close the screen. It
// fills the game's NewAsset slot. Main thread only.

#include "editing/NewAssetScreen.h"
#include "ingame/BlurredInGameScreen.h"

#include <memory>
#include <vector>

class AnimatedAssetCircle;
class Label;
class NewAssetButton;
class NewAssetPanel;
class Panel;

class NewAssetOfferScreen final : public BlurredInGameScreen {
public:
    static constexpr float PanelWidth = 450.0f;
    static constexpr Vector2 TextPosition{0.0f, 155.0f};
    static constexpr Vector2 AssetPosition{0.0f, -35.0f};

    explicit NewAssetOfferScreen(Game& game);
    ~NewAssetOfferScreen() override;

    NewAssetScreen& Offer() { return offer; }
    NewAssetPanel* Row() const { return row.get(); }
    Panel* TextPanel() const { return textPanel.get(); }
    Label* Title() const { return title.get(); }
    Label* Blurb() const { return blurb.get(); }
    std::size_t FlightCount() const { return flights.size(); }
    const std::vector<std::unique_ptr<AnimatedAssetCircle>>& Flights() const { return flights; }
    // What the player's press of the offer button at `index` does.
    void OnAsset(int index);

    bool AssetPanelShouldBeVisible() const override { return true; }
    int GetChosenAssetCount(AssetType type) const override { return offer.GetChosenAssetCount(type); }
    void HandleTransitionIn(UI::Screen* previousScreen) override;
    void HandleTransitionOut(UI::Screen* nextScreen) override;
    // The title and the column again in the new locale, and the blurb without the remaining choices.
    void HandleLocaleChanged(const Locale* newLocale) override;
    void Update(const TimeInterval& time) override;
    void Release() override;

private:
    // The title, blurb and row as the rules now have them.
    void Refresh();
    // The title, the column centred under it.
    void ShowTitle();
    // The blurb, followed by the remaining choices when asked and there are some.
    void ShowBlurb(bool withRemaining);
    static bool IsRightToLeft();
    void ClearRow();

    NewAssetScreen offer;
    std::unique_ptr<Panel> textPanel;
    std::unique_ptr<Label> title;
    std::unique_ptr<Label> blurb;
    std::unique_ptr<NewAssetPanel> row;
    std::vector<std::unique_ptr<AnimatedAssetCircle>> flights;
};
