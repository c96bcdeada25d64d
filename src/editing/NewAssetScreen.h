#pragma once
// The weekly upgrade offer (at every score milestone in ZEN): first, while the lines have room for another
// train, a row of locomotives, then one row of two drawn upgrades per pending award. A choice adds the upgrade
// to the game's inventory; the screen closes once every pending choice has been made, which starts the new week.
// It lives in the game's NewAsset slot as long as the game; its lists and counters carry over from one week to
// the next and across a restart.
//
// What the screen shows is kept as plain values (View()); the interface draws them and passes a press of an
// offer button to Choose. While it is shown the game is paused and locked. Main thread only.

#include "content/AssetType.h"
#include "content/UpgradeDefinition.h"
#include "simulation/GameScreens.h"
#include "text/StringKey.h"

#include <array>
#include <optional>
#include <vector>

class Game;

class NewAssetScreen : public IGameScreen {
public:
    // A locomotive offer decided ahead of its row (ZEN).
    struct AssetChoice {
        AssetType Type;
        int Count;
        bool operator==(const AssetChoice&) const = default;
    };

    // One offer button of the row shown.
    struct Button {
        AssetType type = AssetType::None;
        // Assets granted when it is chosen.
        int count = 0;
        // The kind has never been chosen by this player: its tip pulses, starting `pulseDelay` seconds in.
        bool pulsesTip = false;
        float pulseDelay = 0.0f;
    };

    // Everything the screen shows.
    struct View {
        // `WEEK` with the week number, or `EFFICIENCY_MILESTONE`.
        StringKey title;
        StringKey blurb;
        // The remaining-choices suffix shown after the blurb, when more than one choice is left.
        std::optional<StringKey> remaining;
        // The row now shown, left to right; empty while closed.
        std::vector<Button> buttons;
    };

    // Most assets one choice grants. A user-made city may give any count; far more than any network can use is
    // granted as this many, so that the grant neither stalls the frame nor runs the inventory's counters past
    // their range.
    static constexpr int MaxGrantPerChoice = 32767;

    explicit NewAssetScreen(Game& game);

    const View& GetView() const { return view; }
    // The player picked the offer button at `index` of the row shown: the upgrade joins the inventory, and the
    // next row is shown or the screen closes. An index outside the row does nothing (logged).
    void Choose(int index);

    // ---- The offer ----
    // Room left on the lines for new trains: every line slot's locomotive limit, less the trains held.
    int AvailableLocomotives() const;
    // The upgrades offered in one row of the group, sorted; draws from the game's seeded generator.
    std::vector<UpgradeDefinition> GetAssets(int assetGroupIndex);
    // Decides how many locomotive rows this opening shows (and in ZEN which kinds).
    void ConfigureLocomotiveChoices(int newAssetCount);
    int LocomotiveChoiceCount() const { return locomotiveChoiceCount; }
    int AssetChoiceCount() const { return assetChoiceCount; }
    const std::vector<AssetChoice>& FixedLocomotiveChoices() const { return fixedLocomotiveChoices; }
    const std::optional<std::vector<UpgradeDefinition>>& FixedAssetChoices() const { return fixedAssetChoices; }

    // ---- IGameScreen ----
    void Release() override {}
    void Update(const TimeInterval& time) override;
    void HandleTransitionIn(IGameScreen* previous) override;
    void HandleTransitionOut(IGameScreen* next) override;
    void HandleThemeChanged() override {}
    void HandleProfileChanged() override {}
    void HandleOrientationChanged() override {}
    void HandleGameOver() override {}
    void HandlePause() override {}
    void HandleGameCityChanged() override {}
    void HandleGameRestarted() override {}
    void HandleGameModeChanged() override {}
    // Taken on this screen since it opened.
    int GetChosenAssetCount(AssetType type) const override;

private:
    // The groups of the city's upgrades: group 0 the locomotive kinds, then the others.
    int GroupCount() const;
    int CustomGroupCount() const;
    std::vector<const UpgradeDefinition*> Group(int groupIndex) const;
    void BuildLocomotivePanel();
    void BuildAssetsPanel();
    void BuildCustomAssetsPanel(int panelNumber);
    void ShowRow(const std::vector<UpgradeDefinition>& offer, int roomForTrains);
    // After a choice (or a row with nothing to choose): the next row, or closing.
    void ShowNextRow();
    void Close();

    Game& game; // owns the screen
    View view;
    int locomotiveChoiceCount = 0;
    std::vector<AssetChoice> fixedLocomotiveChoices;
    int assetChoiceCount = 0;
    std::optional<std::vector<UpgradeDefinition>> fixedAssetChoices;
    std::array<int, AssetTypeCount> chosenAssetsCount{};
    bool isShown = false;
    // A row came out empty while the screen was opening; it closes on its next update.
    bool closeRequested = false;
};
