/*
 * Runs the upgrade offer from opening to close. HandleTransitionIn pauses the game, takes over the
 * pending counts, lets ConfigureLocomotiveChoices settle the locomotive rows and builds the first
 * row. Choose grants what the pressed button holds and moves on through ShowNextRow, until Close
 * leaves the screen and HandleTransitionOut starts the week. Rows not fixed beforehand are drawn
 * by GetAssets. Each row built lowers its counter by one, which is what moves the sequence
 * forward.
 */
#include "editing/NewAssetScreen.h"

#include "base/Debug.h"
#include "content/CityDefinition.h"
#include "save/Profile.h"
#include "simulation/City.h"
#include "simulation/Game.h"
#include "simulation/Randomator.h"
#include "simulation/Station.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

// Upgrades granted by one choice; a definition that gives none counts as one, so that no share divides by 0.
int GrantOf(const UpgradeDefinition& upgrade) {
    return std::max(1, upgrade.Count());
}

} // namespace

NewAssetScreen::NewAssetScreen(Game& owner) : game(owner) {
    // Stands only until HandleTransitionIn writes the title of the actual opening.
    view.title = StringKey(StringId::WEEK, MakeStringParameters({{StringParameterId::WEEK, "2"}}));
}

// ---- Groups ----

int NewAssetScreen::CustomGroupCount() const {
    const CityDefinition& definition = game.GetCity().Definition();
    // 0 means the city has no groups of its own: GroupCount then falls back to the standard number
    // and ShowNextRow to group 1.
    const auto* custom = definition.IsUgc() ? definition.CustomUpgradeDefinitions() : nullptr;
    return custom ? static_cast<int>(custom->size()) : 0;
}

int NewAssetScreen::GroupCount() const {
    const int custom = CustomGroupCount();
    return custom > 0 ? custom : CityDefinition::UpgradeGroupCount;
}

std::vector<const UpgradeDefinition*> NewAssetScreen::Group(int groupIndex) const {
    std::vector<const UpgradeDefinition*> upgrades;
    if (groupIndex < 0 || groupIndex >= GroupCount()) {
        return upgrades;
    }
    const CityDefinition& definition = game.GetCity().Definition();
    const int count = definition.GetUnlockableUpgradeCount(groupIndex);
    upgrades.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Pointers into the city's definition, not copies. GetAssets compares them to tell whether
        // an upgrade is already offered, and they hold only as long as the definition does.
        upgrades.push_back(&definition.GetUnlockableUpgrade(groupIndex, i));
    }
    return upgrades;
}

// ---- The offer ----

int NewAssetScreen::AvailableLocomotives() const {
    const City& city = game.GetCity();
    // In 64 bits: a user-made city's per-line limits may be as large as an int holds.
    std::int64_t room = 0;
    // Adds up every slot without asking whether the player holds its line. The result can fall
    // below 0: two limits of 4 with 9 trains held give -1.
    for (int slot = 0; slot < city.Definition().LineCount(); ++slot) {
        room += city.GetMaxLocomotivesPerLine(slot);
    }
    const Veldra::AssetDatabase& assets = game.Assets();
    room -= std::int64_t{assets.GetTotalAssets(AssetType::Locomotive)} + assets.GetTotalAssets(AssetType::Shinkansen) +
            assets.GetTotalAssets(AssetType::Tram);
    return static_cast<int>(std::clamp<std::int64_t>(room, INT32_MIN, INT32_MAX));
}

std::vector<UpgradeDefinition> NewAssetScreen::GetAssets(int assetGroupIndex) {
    const City& city = game.GetCity();
    const CityDefinition& definition = city.Definition();
    const Veldra::AssetDatabase& assets = game.Assets();
    const int linesHeld = assets.GetTotalAssets(AssetType::Line);
    const int lineSlots = definition.LineCount();
    const std::vector<const UpgradeDefinition*> group = Group(assetGroupIndex);
    std::vector<const UpgradeDefinition*> offer;

    int crossingsLeft = 0;
    for (const UpgradeDefinition* upgrade : group) {
        if (upgrade->Type() == AssetType::Crossing && upgrade->AnyLeft(assets, linesHeld, lineSlots)) {
            crossingsLeft = upgrade->NumLeft(assets, linesHeld, lineSlots);
        }
    }
    // Drawn whatever follows: the offers of a seeded game depend on the number of draws.
    const float r = game.Random().Range(1.0f);
    if (crossingsLeft >= 1) {
        const int available = assets.GetAvailableAssets(AssetType::Crossing);
        bool force = false;
        // The fewer crossings in stock, the likelier one is offered outright: with one left for r
        // below 0.4, with none below 0.7, or 0.95 while some station has no line stopping there.
        // So r = 0.5 forces a crossing at stock 0 but not at 1. With two or more in stock, a
        // crossing has to come from the weighted draw.
        if (available == 1) {
            force = r < 0.4f;
        } else if (available == 0) {
            bool stationOnNoLine = false;
            for (int i = 0; i < city.StationCount(); ++i) {
                if (city.GetStation(i)->LinkStops().empty()) {
                    stationOnNoLine = true;
                    break;
                }
            }
            force = r < (stationOnNoLine ? 0.95f : 0.7f);
        }
        if (force) {
            auto first = std::find_if(group.begin(), group.end(),
                                      [](const UpgradeDefinition* u) { return u->Type() == AssetType::Crossing; });
            offer.push_back(*first);
        }
    }

    const int week = city.Clock().Week();
    std::vector<const UpgradeDefinition*> pool;
    float totalWeight = 0.0f;
    for (const UpgradeDefinition* upgrade : group) {
        // An upgrade can be drawn from one week before Week() up to and including MaxWeek(), where
        // 0 sets no end: 5 and 8 allow weeks 4 to 8 of the clock. The search in the offer keeps a
        // forced crossing from appearing twice.
        if (std::find(offer.begin(), offer.end(), upgrade) != offer.end() ||
            !upgrade->AnyLeft(assets, linesHeld, lineSlots) || upgrade->Week() > week + 1 ||
            (upgrade->MaxWeek() != 0 && upgrade->MaxWeek() < week)) {
            continue;
        }
        // The whole grant must fit: with 6 of 7 slots filled, an upgrade of two lines is left out
        // although one slot is free.
        if (upgrade->Type() == AssetType::Line && linesHeld + upgrade->Count() > lineSlots) {
            continue;
        }
        pool.push_back(upgrade);
        totalWeight += upgrade->Weight();
    }

    // A forced crossing takes one of the two places.
    int draws = 2 - static_cast<int>(offer.size());
    if (definition.IsUgc() && definition.NumberUpgradeOptions()) {
        const std::vector<int>& options = *definition.NumberUpgradeOptions();
        if (assetGroupIndex >= 0 && assetGroupIndex < static_cast<int>(options.size())) {
            // The city's own number replaces the two, and a forced crossing still counts towards
            // it. A result of 0 or less draws nothing.
            draws = options[static_cast<std::size_t>(assetGroupIndex)] - static_cast<int>(offer.size());
        }
    }
    draws = std::min(draws, static_cast<int>(pool.size()));
    for (int d = 0; d < draws; ++d) {
        // Weighted draw without putting back. Weights 1 and 3 total 4: a pick of 2.5 drops to 1.5
        // at the first and to -1.5 at the second, which is taken. Its weight leaves the total
        // along with its entry, so the next pick spans only what remains. The loop must break
        // after the erase, which invalidates the iterator.
        float pick = game.Random().Range(totalWeight);
        for (auto it = pool.begin(); it != pool.end(); ++it) {
            pick -= (*it)->Weight();
            if (pick <= 0.0f) {
                totalWeight -= (*it)->Weight();
                offer.push_back(*it);
                pool.erase(it);
                break;
            }
        }
    }

    std::vector<UpgradeDefinition> result;
    result.reserve(offer.size());
    for (const UpgradeDefinition* upgrade : offer) {
        result.push_back(*upgrade);
    }
    // The row follows the order of UpgradeDefinition's comparison, not that of the draw; upgrades
    // that compare equal keep their drawn order.
    std::stable_sort(result.begin(), result.end());
    return result;
}

void NewAssetScreen::ConfigureLocomotiveChoices(int newAssetCount) {
    const int room = AvailableLocomotives();
    // Entries already in fixedLocomotiveChoices stay in the list, but with a row count of 0 this
    // opening does not reach them.
    if (newAssetCount <= 0 || room < 1) {
        locomotiveChoiceCount = 0;
        return;
    }
    const std::vector<const UpgradeDefinition*> group = Group(0);
    const bool milestones = game.AreAwardsBasedOnMilestones();
    if (group.size() > 1) {
        if (!milestones) {
            // Both other values are at least 1 here, so this gives one row however many awards are
            // pending.
            locomotiveChoiceCount = std::min({room, newAssetCount, 1});
            return;
        }
        const Veldra::AssetDatabase& assets = game.Assets();
        // Picks settled for a kind but not yet shown, including those kept from an earlier
        // opening.
        auto held = [this](AssetType type) {
            for (const AssetChoice& choice : fixedLocomotiveChoices) {
                if (choice.Type == type) {
                    return choice.Count;
                }
            }
            return 0;
        };
        const int picks = std::min(newAssetCount, room);
        for (int p = 0; p < picks; ++p) {
            // In 64 bits: a user-made grant may be as large as an int holds.
            std::int64_t target = 0;
            // The target is the number of grants the leading kind has had, rounded up: 5 assets at
            // 2 per grant give (5 + 2 - 1) / 2 = 3.
            for (const UpgradeDefinition* upgrade : group) {
                const std::int64_t hk = std::int64_t{held(upgrade->Type())} + assets.GetChosenAssets(upgrade->Type());
                target = std::max(target, (hk + GrantOf(*upgrade) - 1) / GrantOf(*upgrade));
            }
            const UpgradeDefinition* best = nullptr;
            std::int64_t bestDeficit = 0;
            for (const UpgradeDefinition* upgrade : group) {
                // What the kind lacks to reach the target. With grants of 1 and totals of 2 and 1,
                // the target is 2 and the deficits are 0 and 1, so the second kind is picked. The
                // next pick sees 2 and 2, and a tie goes to the earlier kind in the group.
                const std::int64_t deficit =
                    GrantOf(*upgrade) * target - held(upgrade->Type()) - assets.GetChosenAssets(upgrade->Type());
                if (!best || deficit > bestDeficit) {
                    best = upgrade;
                    bestDeficit = deficit;
                }
            }
            auto entry = std::find_if(fixedLocomotiveChoices.begin(), fixedLocomotiveChoices.end(),
                                      [best](const AssetChoice& c) { return c.Type == best->Type(); });
            if (entry != fixedLocomotiveChoices.end()) {
                entry->Count += 1;
            } else {
                fixedLocomotiveChoices.push_back({best->Type(), 1});
            }
        }
        // Rows are counted by kind, not by pick: two picks of one kind share a row with a count of
        // 2.
        locomotiveChoiceCount = static_cast<int>(fixedLocomotiveChoices.size());
        return;
    }
    if (group.empty()) {
        // A city without a locomotive kind has no locomotive row to show.
        Veldra::Debug::LogWarning("NewAssetScreen: {0} offers no locomotive kind.", game.GetCity().Definition().Id());
        locomotiveChoiceCount = 0;
        return;
    }
    locomotiveChoiceCount = 1;
    const UpgradeDefinition& upgrade = *group.front();
    if (upgrade.Type() == AssetType::None) {
        return;
    }
    // With milestones, n stays the number pending. Otherwise each pending award brings a full
    // grant: 2 awards of 3 make 6, cut to 4 if the lines have room for 4. A user-made city gives a
    // single grant whatever is pending.
    std::int64_t n = newAssetCount;
    if (!milestones) {
        n = game.GetCity().Definition().IsUgc() ? upgrade.Count() : n * upgrade.Count();
    }
    fixedLocomotiveChoices.push_back({upgrade.Type(), static_cast<int>(std::min<std::int64_t>(n, room))});
}

// ---- Rows ----

void NewAssetScreen::ShowRow(const std::vector<UpgradeDefinition>& offer, int roomForTrains) {
    view.buttons.clear();
    const Profile& profile = Profile::Instance();
    for (const UpgradeDefinition& upgrade : offer) {
        Button button;
        button.type = upgrade.Type();
        // A roomForTrains of 0 sets no limit, as for rows without trains. Room for 2 turns a grant
        // of 3 into 2.
        button.count =
            std::min(roomForTrains > 0 ? std::min(roomForTrains, upgrade.Count()) : upgrade.Count(), MaxGrantPerChoice);
        button.pulsesTip = !profile.HasAssetBeenChosen(upgrade.Type());
        // Counts the buttons already in the row, so the tips start at 0, 0.25 and 0.5 seconds from
        // left to right.
        button.pulseDelay = 0.25f * static_cast<float>(view.buttons.size());
        view.buttons.push_back(button);
    }
}

void NewAssetScreen::BuildLocomotivePanel() {
    // Kept at 1 or more, because ShowRow would read 0 as no limit.
    const int room = std::max(1, AvailableLocomotives());
    view.remaining.reset();
    if (fixedLocomotiveChoices.empty()) {
        ShowRow(GetAssets(0), room);
        view.blurb = view.buttons.size() == 1 ? StringKey(StringId::NEW_LOCOMOTIVE_BLURB, view.buttons.front().count)
                                              : StringKey(StringId::NEW_LOCOMOTIVE_CHOICE_BLURB);
    } else {
        // One fixed choice is shown per row, the lowest AssetType value first. It is erased only
        // after its type and count have been read, as the iterator is invalid from then on.
        auto lowest = std::min_element(fixedLocomotiveChoices.begin(), fixedLocomotiveChoices.end(),
                                       [](const AssetChoice& a, const AssetChoice& b) {
                                           return static_cast<int>(a.Type) < static_cast<int>(b.Type);
                                       });
        const int count = std::min({room, lowest->Count, MaxGrantPerChoice});
        view.buttons.clear();
        Button button;
        button.type = lowest->Type;
        button.count = count;
        button.pulsesTip = !Profile::Instance().HasAssetBeenChosen(lowest->Type);
        view.buttons.push_back(button);
        view.blurb = StringKey(StringId::NEW_LOCOMOTIVE_BLURB, count);
        fixedLocomotiveChoices.erase(lowest);
    }
    locomotiveChoiceCount -= 1;
}

void NewAssetScreen::BuildAssetsPanel() {
    BuildCustomAssetsPanel(1);
}

void NewAssetScreen::BuildCustomAssetsPanel(int panelNumber) {
    Veldra::Debug::Assert(panelNumber > 0, "NewAssetScreen: No upgrade row {0}.", panelNumber);
    std::vector<UpgradeDefinition> offer;
    if (fixedAssetChoices) {
        offer = std::move(*fixedAssetChoices);
        // Fixed choices serve one row. Moving from the optional's value leaves the optional
        // engaged, so without the reset the next row would use it instead of drawing.
        fixedAssetChoices.reset();
    } else {
        offer = GetAssets(panelNumber);
    }
    ShowRow(offer, 0);
    view.blurb = offer.size() == 1 ? StringKey(StringId::NEW_ASSET_BLURB) : StringKey(StringId::NEW_ASSETS_BLURB);
    // The count still includes this row: with 3 pending the suffix says 3, then 2, and the last
    // row has none.
    if (assetChoiceCount > 1) {
        view.remaining = StringKey(StringId::NEW_ASSET_REMAINING, assetChoiceCount,
                                   MakeStringParameters({{StringParameterId::NUM, std::to_string(assetChoiceCount)}}));
    } else {
        view.remaining.reset();
    }
    assetChoiceCount -= 1;
}

void NewAssetScreen::ShowNextRow() {
    // Room is measured again for each row, since the trains just chosen may have used it up.
    // Locomotive rows still due are then passed over.
    if (locomotiveChoiceCount >= 1 && AvailableLocomotives() >= 1) {
        BuildLocomotivePanel();
    } else if (assetChoiceCount >= 1) {
        const int groups = CustomGroupCount();
        if (groups == 0) {
            BuildAssetsPanel();
        } else if (groups - 1 >= 1) {
            // Goes through the groups after group 0 in ascending order, ending with the last. With
            // 4 groups and 3 choices left, r is 0 and gives group 1; 2 left gives 4 - 2 = 2, and 1
            // left gives 4 - 1 = 3.
            const int r = assetChoiceCount % (groups - 1);
            BuildCustomAssetsPanel(r == 0 ? 1 : groups - r);
        } else {
            Close();
            return;
        }
    } else {
        // Close empties the row, so the return is needed: the check below would otherwise call
        // this method again without end.
        Close();
        return;
    }
    // A row with nothing to choose could never be answered: it is passed over.
    if (view.buttons.empty()) {
        // The recursion ends because each row built has lowered one of the two counters.
        ShowNextRow();
    }
}

void NewAssetScreen::Close() {
    view.buttons.clear();
    // During the opening the game may not yet report this screen as current. The request is then
    // kept for Update to carry out.
    if (game.Screen() == GameScreen::NewAsset) {
        game.SetScreen(GameScreen::None);
    } else {
        closeRequested = true;
    }
}

void NewAssetScreen::Choose(int index) {
    if (!isShown || index < 0 || index >= static_cast<int>(view.buttons.size())) {
        Veldra::Debug::LogWarning("NewAssetScreen: No offer {0} to choose.", index);
        return;
    }
    const Button button = view.buttons[static_cast<std::size_t>(index)];
    chosenAssetsCount[static_cast<std::size_t>(button.type)] += button.count;
    // One call per asset, so MaxGrantPerChoice also bounds this loop. The grant comes before
    // ShowNextRow, which measures room and stock afresh.
    for (int i = 0; i < button.count; ++i) {
        game.GetCity().UnlockUpgrade(0, button.type);
    }
    Profile::Instance().SetAssetChosen(button.type);
    ShowNextRow();
}

int NewAssetScreen::GetChosenAssetCount(AssetType type) const {
    // The type serves as an array index below, so values outside the enum's range are answered
    // with 0.
    if (!IsValidAssetType(static_cast<std::int64_t>(type))) {
        return 0;
    }
    return chosenAssetsCount[static_cast<std::size_t>(type)];
}

// ---- Screen ----

void NewAssetScreen::Update(const TimeInterval&) {
    if (closeRequested && game.Screen() == GameScreen::NewAsset) {
        closeRequested = false;
        game.SetScreen(GameScreen::None);
    }
}

void NewAssetScreen::HandleTransitionIn(IGameScreen*) {
    isShown = true;
    closeRequested = false;
    game.SetIsPaused(true);
    game.SetIsLocked(true);
    chosenAssetsCount.fill(0);

    if (game.AreAwardsBasedOnMilestones()) {
        view.title = StringKey(StringId::EFFICIENCY_MILESTONE);
    } else {
        view.title = StringKey(
            StringId::WEEK, MakeStringParameters(
                                {{StringParameterId::WEEK, std::to_string(game.GetCity().Clock().ClosestWeek() + 1)}}));
    }
    // Must be set before a row is built, because the row builders read and lower the counters.
    assetChoiceCount = game.PendingAssetCount();
    ConfigureLocomotiveChoices(game.PendingLocomotiveCount());
    if (locomotiveChoiceCount >= 1) {
        BuildLocomotivePanel();
    } else if (const int groups = CustomGroupCount(); groups > 0) {
        // Each custom group's row replaces the one before, so the last group's row stays.
        for (int p = 1; p < groups; ++p) {
            BuildCustomAssetsPanel(p);
        }
    } else {
        BuildAssetsPanel();
    }

    // Read after the first row is built, so the forced kinds fill the next upgrade row, even if
    // locomotive rows come in between. They are looked up in group 1 only.
    if (const auto& forced = game.ForcedAssets()) {
        std::vector<UpgradeDefinition> choices;
        for (AssetType type : *forced) {
            if (const UpgradeDefinition* upgrade = game.GetCity().Definition().GetUnlockableUpgrade(1, type)) {
                choices.push_back(*upgrade);
            }
        }
        // Forced kinds of which the city has no upgrade leave the next row to the draw.
        if (!choices.empty()) {
            fixedAssetChoices = std::move(choices);
        }
        game.SetForcedAssets(std::nullopt);
    }
    // An opening row without buttons is skipped at once. If no later row has any either, this
    // leads to Close before the screen is fully in.
    if (view.buttons.empty()) {
        ShowNextRow();
    }
}

void NewAssetScreen::HandleTransitionOut(IGameScreen*) {
    isShown = false;
    closeRequested = false;
    view.buttons.clear();
    // The game always resumes after the offer, whatever its paused state before.
    game.SetIsLocked(false);
    game.SetIsPaused(false);
    game.StartWeek();
}
