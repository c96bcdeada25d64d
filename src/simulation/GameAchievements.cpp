// The game's side of the achievements: the measures of the network recorded through the game, the live tests of
// the challenge played (a broken limit pauses the game and points at the offending element; a drop that would
// break a carriage or locomotive limit is refused), and the award pass when a day passes or the score rises.

#include "simulation/Game.h"

#include "base/Constants.h"
#include "base/Debug.h"
#include "content/AchievementDatabase.h"
#include "content/CityDefinition.h"
#include "content/StationType.h"
#include "save/Profile.h"
#include "simulation/City.h"
#include "simulation/Station.h"
#include "simulation/common/IGameTips.h"
#include "simulation/network/Line.h"
#include "simulation/network/LineBuilder.h"
#include "simulation/network/Link.h"
#include "simulation/network/LinkStop.h"
#include "simulation/network/Railcar.h"
#include "simulation/network/Terminator.h"
#include "simulation/network/Train.h"

#include <algorithm>

namespace {

// Restriction types give the first subscript of the recorded minimum and maximum tables, and
// scopes the second, so the values of both enums must stay within the sizes of those tables.
std::size_t Index(RestrictionType type) {
    return static_cast<std::size_t>(type);
}

std::size_t Index(RestrictionScope scope) {
    return static_cast<std::size_t>(scope);
}

bool IsActive(const Link& link) {
    return link.State() == LinkState::ACTIVE;
}

// The Square station a link touches, its first stop checked first; null for none.
Station* SquareStationOf(const Link& link) {
    // A link has two stops. When both touch a Square station the one at stop 0 wins, so a message
    // about the link has a single place to point at.
    for (int stop = 0; stop < 2; ++stop) {
        Station* station = link.GetStop(stop).GetStation();
        if (station && station->Type() == StationType::SQUARE) {
            return station;
        }
    }
    return nullptr;
}

// A null railcar counts as mothballed, so a caller that skips on true can dereference the pointer
// afterwards without a check of its own.
bool IsMothballed(const Railcar* railcar) {
    return !railcar || railcar->State() == RailcarState::MOTHBALLED;
}

// A train's carriages: its railcars after the locomotive that are not mothballed.
int CarriagesOf(const Train& train) {
    int carriages = 0;
    for (int i = 1; i < train.RailcarCount(); ++i) {
        if (!IsMothballed(train.GetRailcar(i))) {
            ++carriages;
        }
    }
    return carriages;
}

// The value -1 marks a bound that is not set, and a null restriction has no bound at all. A true
// result therefore also tells the caller that the pointer may be dereferenced, which the counting
// methods rely on.
bool HasMaximum(const AchievementRestrictionDefinition* restriction) {
    return restriction && restriction->Maximum() != -1;
}

bool HasMinimum(const AchievementRestrictionDefinition* restriction) {
    return restriction && restriction->Minimum() != -1;
}

// Where a message about the whole line points when nothing better is known: its first end bar.
Vector2 LinePoint(const Line& line) {
    const Terminator* terminator = line.GetTerminator(0);
    return terminator ? terminator->HandleCentre() : Vector2{};
}

} // namespace

// ---- The challenge played ----

void Game::SetActiveAchievementModeDefinition(const AchievementDefinition* value) {
    // The definition and its id are set together so that they agree, and the hud is told last so
    // that it finds the new challenge already in place. Null clears the challenge.
    achievementState.activeAchievementModeDefinition = value;
    achievementState.activeChallengeAchievementId = value ? value->Id() : std::string();
    if (hud) {
        hud->HandleChallengeChanged();
    }
}

// Pauses before testing, so the test records no measures and the kinds the challenge does not
// restrict return early from their counts. The pause is lifted only if no limit is already broken;
// otherwise the game stays paused with the tip showing.
void Game::BeginAchievementChallenge() {
    if (!achievementState.activeAchievementModeDefinition) {
        return;
    }
    SetIsPaused(true);
    if (!HasBreachedTrackedAchievementRestriction(nullptr, true)) {
        SetIsPaused(false);
    }
}

bool Game::IsEditingNetwork() const {
    return (lineBuilder && lineBuilder->IsBuilding()) || IsAssetBuilding();
}

// Takes ownership. While one is set, it answers the questions about a drop in place of the active
// definition; setting null hands them back to the restriction counts below.
void Game::SetAchievementChallenge(std::unique_ptr<IAchievementChallenge> value) {
    achievementChallenge = std::move(value);
}

// Falls back on the challenge being played when no achievement is given, and returns null when
// there is neither. The first restriction of the type is the one returned, so a second of the same
// type takes no part in the live tests. The result points into the achievement and lives no longer
// than it.
const AchievementRestrictionDefinition*
Game::GetRestrictionDefinitionMatchingType(RestrictionType typeToCount,
                                           const AchievementDefinition* achievementToTestAgainst) const {
    const AchievementDefinition* achievement =
        achievementToTestAgainst ? achievementToTestAgainst : achievementState.activeAchievementModeDefinition;
    if (!achievement) {
        return nullptr;
    }
    for (int r = 0; r < achievement->RestrictionCount(); ++r) {
        if (achievement->GetRestriction(r).Type() == typeToCount) {
            return &achievement->GetRestriction(r);
        }
    }
    return nullptr;
}

void Game::HandleAchievementModeTip(Vector2 anchorPosition, StringId messageStringId, bool hollowTip, int lineButton,
                                    IMessageAnchor* optionalMessageAnchor, float duration) {
    // The pause goes through the hud when it can, and is set directly when there is no hud or it
    // declines. This runs in the middle of a count, so once isPaused is set, whatever that count
    // still measures is no longer recorded. The hud may be missing here, but achievementHelper
    // must exist.
    if (!hud || !hud->PressPause()) {
        SetIsPaused(true);
    }
    achievementHelper->SetAchievement(anchorPosition, messageStringId, hollowTip, lineButton, optionalMessageAnchor,
                                      AchievementHelperSystem::DEFAULT_SHOW_DELAY, duration);
    Veldra::Debug::Log("We've failed an achievement so we're pausing!  Achievement failed message is {0}.",
                       EnumName(messageStringId));
}

bool Game::CurrentAchievementPassesIfAssetAdded(AssetType type, int parentId, Vector2 dropPosition) {
    if (achievementChallenge) {
        return achievementChallenge->PassesIfAssetAdded(type, parentId, dropPosition);
    }
    return AchievementPassesIfAssetAdded(achievementState.activeAchievementModeDefinition, type, parentId,
                                         dropPosition);
}

// The meaning of parentId depends on the type: for a locomotive it is compared with a line's
// index, for a carriage with a train's id. Other asset types pass. The item is not on the network
// yet, so the counts add it as an extra, and a failure places its tip at dropPosition.
bool Game::AchievementPassesIfAssetAdded(const AchievementDefinition* achievement, AssetType type, int parentId,
                                         Vector2 dropPosition) {
    bool passes = true;
    if (type == AssetType::Locomotive) {
        passes = CountLocomotives(GetRestrictionDefinitionMatchingType(RestrictionType::Locomotive, achievement),
                                  parentId, true, dropPosition);
    } else if (type == AssetType::Carriage) {
        passes = CountCarriages(GetRestrictionDefinitionMatchingType(RestrictionType::Carriage, achievement), parentId,
                                true, dropPosition);
    }
    // These recounts leave out the item being added and test the challenge played, not the
    // achievement passed in. Their results are dropped, so they can refresh the records and show
    // tips but cannot change the verdict already held in passes.
    CountRestriction(RestrictionType::Carriage, nullptr, true);
    CountRestriction(RestrictionType::Locomotive, nullptr, true);
    return passes;
}

bool Game::CurrentAchievementPassesIfCarriagesAddedToLine(const Line& line, int carriages, Vector2 dropPosition) {
    if (achievementChallenge) {
        return achievementChallenge->PassesIfCarriagesAddedToLine(line, carriages, dropPosition);
    }
    const AchievementRestrictionDefinition* restriction =
        GetRestrictionDefinitionMatchingType(RestrictionType::Carriage, nullptr);
    if ((isPaused && !achievementState.activeAchievementModeDefinition) || !HasMaximum(restriction)) {
        return true;
    }
    // Reaching the maximum is allowed and going over it is not. With a maximum of 4 and 3
    // carriages on the line, adding 1 gives 4 and passes, while adding 2 gives 5 and is refused
    // with a tip at the drop point.
    if (line.CarriageCount() + carriages > restriction->Maximum()) {
        HandleAchievementModeTip(dropPosition, StringId::ACHIEVEMENT_FAIL_MAX_CARRIAGE_PER_LINE, true, -1, nullptr,
                                 Constants::ACHIEVEMENT_MODE_TIP_DURATION);
        return false;
    }
    return true;
}

void Game::HandleAssetApplied(bool isNewAsset) {
    if (tips) {
        tips->HandleAssetApplied(isNewAsset);
    }
}

// Runs once the asset is in place, so the recount takes it in as part of the network and not as an
// extra. The result is ignored, the recount serving the records, and the challenge object is told
// afterwards.
void Game::OnAssetApplied(AssetType type) {
    if (type == AssetType::Carriage) {
        CountRestriction(RestrictionType::Carriage);
    } else if (type == AssetType::Locomotive) {
        CountRestriction(RestrictionType::Locomotive);
    }
    if (achievementChallenge) {
        achievementChallenge->OnAssetApplied(type);
    }
}

// ---- Measures ----

void Game::RecordRestrictedAsset(RestrictionType type, RestrictionScope scope, int value) {
    // Measures taken during a pause are dropped, so a layout tried out while paused leaves no mark
    // unless it is counted again with the game running. The minimum can only fall here and the
    // maximum only rise, and the award pass judges by these extremes, not by the network as it
    // stands.
    if (isPaused) {
        return;
    }
    std::int32_t& minimum = achievementState.restrictedAssetMinimum[Index(type)][Index(scope)];
    std::int32_t& maximum = achievementState.restrictedAssetMaximum[Index(type)][Index(scope)];
    if (value < minimum) {
        minimum = value;
        Veldra::Debug::Log("New minimum {0} / {1}: {2}.", EnumName(type), EnumName(scope), value);
    }
    // Not an else of the test above: if a pair starts with its minimum above its maximum, the
    // first value has to set both.
    if (value > maximum) {
        maximum = value;
        Veldra::Debug::Log("New maximum {0} / {1}: {2}.", EnumName(type), EnumName(scope), value);
    }
}

// Finds the restriction of this type, if there is one, and hands it to the matching count. The
// count runs without a restriction too, because it also feeds the records. The -1 given for
// carriages and locomotives means that no item is being added. A type without a count passes.
bool Game::CountRestriction(RestrictionType typeToCount, const AchievementDefinition* achievementToTestAgainst,
                            bool showTipsOnFailure) {
    const AchievementRestrictionDefinition* restriction =
        GetRestrictionDefinitionMatchingType(typeToCount, achievementToTestAgainst);
    switch (typeToCount) {
    case RestrictionType::Carriage:
        return CountCarriages(restriction, -1, showTipsOnFailure);
    case RestrictionType::Crossing:
        return CountCrossings(restriction, showTipsOnFailure);
    case RestrictionType::Hub:
        return CountHubs(restriction, showTipsOnFailure);
    case RestrictionType::Line:
        return CountLines(restriction, showTipsOnFailure);
    case RestrictionType::Locomotive:
        return CountLocomotives(restriction, -1, showTipsOnFailure);
    case RestrictionType::Loop:
        return CountLoops(restriction, showTipsOnFailure);
    case RestrictionType::Station:
        return CountStations(restriction, showTipsOnFailure);
    default:
        return true;
    }
}

bool Game::HasBreachedTrackedAchievementRestriction(const AchievementDefinition* achievementToTestAgainst,
                                                    bool showTipsOnFailure) {
    bool breached = false;
    // Goes on after a breach so that each type is still counted and can show its own tip. The
    // bound must match the types handled by CountRestriction: one with a value of 7 or more would
    // not be reached.
    for (int type = 0; type < 7; ++type) {
        if (!CountRestriction(static_cast<RestrictionType>(type), achievementToTestAgainst, showTipsOnFailure)) {
            breached = true;
        }
    }
    return breached;
}

// Walks the lines in order, keeping running sums, and fails at the railcars that go over the
// maximum. Only an upper bound is tested live; a minimum is left to the award pass. With
// extraCarriageTrainId set, that train is tested as if it had one more carriage. All measures are
// still recorded when there is no restriction.
bool Game::CountCarriages(const AchievementRestrictionDefinition* restriction, int extraCarriageTrainId,
                          bool showTipsOnFailure, std::optional<Vector2> messagePositionOverride) {
    // With no limit to test and a pause that blocks recording, the walk would have no effect. The
    // other counts begin with the same shortcut.
    if (!restriction && isPaused) {
        return true;
    }
    const bool tested = HasMaximum(restriction);
    const bool perLine = restriction && restriction->Scope() == RestrictionScope::Line;
    bool passes = true;
    int total = 0;
    // The carriage being added, once its train has been passed: it counts against the trains after it too (of its
    // line, or of the network), though it is never recorded.
    int extraBefore = 0;
    for (int i = 0; i < city->LineCount(); ++i) {
        const Line& line = *city->GetLine(i);
        if (line.IsMothballed()) {
            continue;
        }
        int onLine = 0;
        int extraOnLine = 0;
        for (int t = 0; t < line.TrainCount(); ++t) {
            const Train& train = *line.GetTrain(t);
            const int carriages = CarriagesOf(train);
            RecordRestrictedAsset(RestrictionType::Carriage, RestrictionScope::Train, carriages);
            const int extra = train.Id() == extraCarriageTrainId ? 1 : 0;
            if (tested) {
                // The carriages ahead of this train: those on its own line for a line limit, or
                // those of the whole network so far for any other scope. Carriages being added are
                // included, since they use up room for later trains.
                const int earlier = perLine ? onLine + extraOnLine : total + onLine + extraBefore + extraOnLine;
                int upTo = 0;
                // Starts at the locomotive, which adds nothing to upTo, so that a train without
                // carriages is tested as well. With a maximum of 2 per line, 2 carriages on an
                // earlier train and one being added to a bare train, the locomotive gives 0 + 1 +
                // 2 = 3 and fails. Starting at 1 would miss this.
                for (int r = 0; r < train.RailcarCount(); ++r) {
                    const Railcar* railcar = train.GetRailcar(r);
                    if (IsMothballed(railcar)) {
                        continue;
                    }
                    upTo += r > 0 ? 1 : 0;
                    // The walk does not stop at the first breach, so with tips on, each railcar
                    // past the limit asks for one.
                    if (upTo + extra + earlier > restriction->Maximum()) {
                        passes = false;
                        if (showTipsOnFailure) {
                            // For a drop the tip goes to the drop point; for a plain count it goes
                            // to the railcar that went over.
                            HandleAchievementModeTip(messagePositionOverride.value_or(railcar->Position()),
                                                     perLine ? StringId::ACHIEVEMENT_FAIL_MAX_CARRIAGE_PER_LINE
                                                             : StringId::ACHIEVEMENT_FAIL_MAX_CARRIAGE_GLOBAL,
                                                     true, -1, nullptr, Constants::ACHIEVEMENT_MODE_TIP_DURATION);
                        }
                    }
                }
            }
            // The extra is summed apart from the real carriages, so that the recorded figures hold
            // only what is on the network and a refused drop leaves no trace in them.
            onLine += carriages;
            extraOnLine += extra;
        }
        RecordRestrictedAsset(RestrictionType::Carriage, RestrictionScope::Line, onLine);
        total += onLine;
        extraBefore += extraOnLine;
    }
    RecordRestrictedAsset(RestrictionType::Carriage, RestrictionScope::Global, total);
    return passes;
}

// Works line by line like CountCarriages, but the added train is named by the index of its line,
// not by a train id. Here too only an upper bound is tested, and the extra stays out of the
// recorded figures.
bool Game::CountLocomotives(const AchievementRestrictionDefinition* restriction, int extraLocomotiveLineId,
                            bool showTipsOnFailure, std::optional<Vector2> messagePositionOverride) {
    if (!restriction && isPaused) {
        return true;
    }
    const bool tested = HasMaximum(restriction);
    const bool perLine = restriction && restriction->Scope() == RestrictionScope::Line;
    bool passes = true;
    int total = 0;
    // A network-wide limit counts the train being added against the lines after its own too.
    int extraBefore = 0;
    for (int i = 0; i < city->LineCount(); ++i) {
        const Line& line = *city->GetLine(i);
        if (line.IsMothballed()) {
            continue;
        }
        const int active = line.ActiveTrainCount();
        RecordRestrictedAsset(RestrictionType::Locomotive, RestrictionScope::Line, active);
        const int extra = line.Index() == extraLocomotiveLineId ? 1 : 0;
        if (tested) {
            // The number of trains this line may still hold, which is also the index of the first
            // train over the limit. With 3 allowed per line and 4 active, p is 3 and points at the
            // fourth train. With 5 allowed on the network, 4 on earlier lines and one being added
            // here, p is 5 - 1 - 4 = 0, so one active train already breaks the limit.
            const int p = restriction->Maximum() - extra - (perLine ? 0 : total + extraBefore);
            // A line without active trains can fail as well: with 5 allowed, 5 on earlier lines
            // and one being added here, p is -1, which is below 0.
            if (p < active) {
                passes = false;
                if (showTipsOnFailure) {
                    // Below zero the line is in breach as a whole: its first train's locomotive stands for it.
                    Vector2 at = LinePoint(line);
                    const int anchorTrain = std::max(0, p);
                    // The line may have no train at this index, or one without a locomotive; the
                    // tip then stays at the line's end bar.
                    if (anchorTrain < line.TrainCount() && line.GetTrain(anchorTrain)->GetLocomotive()) {
                        at = line.GetTrain(anchorTrain)->GetLocomotive()->Position();
                    }
                    HandleAchievementModeTip(messagePositionOverride.value_or(at),
                                             perLine ? StringId::ACHIEVEMENT_FAIL_MAX_LOCOS_PER_LINE
                                                     : StringId::ACHIEVEMENT_FAIL_MAX_LOCOS_GLOBAL,
                                             true, -1, nullptr, Constants::ACHIEVEMENT_MODE_TIP_DURATION);
                }
            }
        }
        total += active;
        extraBefore += extra;
    }
    RecordRestrictedAsset(RestrictionType::Locomotive, RestrictionScope::Global, total);
    return passes;
}

bool Game::CountCrossings(const AchievementRestrictionDefinition* restriction, bool showTipsOnFailure) {
    if (!restriction && isPaused) {
        return true;
    }
    // A restriction without an upper bound points at nothing.
    const AchievementRestrictionDefinition* tested = HasMaximum(restriction) ? restriction : nullptr;
    const bool perLine = restriction && restriction->Scope() == RestrictionScope::Line;
    bool passes = true;
    int total = 0;
    for (int i = 0; i < city->LineCount(); ++i) {
        const Line& line = *city->GetLine(i);
        if (line.IsMothballed()) {
            continue;
        }
        // GetAssetCount gets the crossings of the earlier lines and the restriction to test, and
        // an anchor that comes back filled is taken as the breach and the place to point at. The
        // anchor is declared inside the loop so that one line's breach is not read again for the
        // next.
        std::optional<Vector2> anchor;
        const int crossings = line.GetAssetCount(AssetType::Crossing, total, anchor, tested);
        RecordRestrictedAsset(RestrictionType::Crossing, RestrictionScope::Line, crossings);
        if (anchor) {
            passes = false;
            if (showTipsOnFailure) {
                HandleAchievementModeTip(*anchor,
                                         perLine ? StringId::ACHIEVEMENT_FAIL_MAX_CROSSING_PER_LINE
                                                 : StringId::ACHIEVEMENT_FAIL_MAX_CROSSING_GLOBAL,
                                         true, -1, nullptr, -1.0f);
            }
        }
        total += crossings;
    }
    RecordRestrictedAsset(RestrictionType::Crossing, RestrictionScope::Global, total);
    return passes;
}

// A hub is a station connected to every line that is in use, meaning neither mothballed nor
// without live links. This count tests a minimum, so a failure means something is lacking, and the
// tip points at the station closest to being a hub.
bool Game::CountHubs(const AchievementRestrictionDefinition* restriction, bool showTipsOnFailure) {
    if (!restriction && isPaused) {
        return true;
    }
    int hubs = 0;
    bool foundHub = false;
    Station* candidate = nullptr;
    int candidateLines = 0;
    for (int s = 0; s < city->StationCount(); ++s) {
        Station* station = city->GetStation(s);
        if (!station) {
            continue;
        }
        // Starts true, so with no line in use each station counts as a hub and a city without
        // lines is not reported as short of them.
        bool onEveryLine = true;
        int connected = 0;
        for (int i = 0; i < city->LineCount(); ++i) {
            const Line& line = *city->GetLine(i);
            if (line.IsMothballed() || line.LiveLinkCount() == 0) {
                continue;
            }
            if (station->IsConnectedToLine(line)) {
                ++connected;
            } else {
                onEveryLine = false;
            }
        }
        if (onEveryLine) {
            ++hubs;
            foundHub = true;
        } else if (!foundHub && connected > candidateLines) {
            // The best station that falls short, by number of connected lines. On a tie the
            // earlier one stays, and the search ends once a hub has been found. With three lines
            // in use, a station on two of them replaces a candidate on one.
            candidate = station;
            candidateLines = connected;
        }
    }
    RecordRestrictedAsset(RestrictionType::Hub, RestrictionScope::Global, hubs);
    // A failure needs a candidate for the tip to point at; without one the count passes whatever
    // the number of hubs.
    if (HasMinimum(restriction) && hubs < restriction->Minimum() && candidate) {
        if (showTipsOnFailure) {
            HandleAchievementModeTip(candidate->Position(), StringId::ACHIEVEMENT_FAIL_MIN_HUBS_GLOBAL, true, -1,
                                     candidate, -1.0f);
        }
        return false;
    }
    return true;
}

// Takes three measures in one walk: the lines in use, those touching a Square station and those
// with a crossing. All three are recorded, but only the one named by the restriction's scope is
// tested, and only against a maximum.
bool Game::CountLines(const AchievementRestrictionDefinition* restriction, bool showTipsOnFailure) {
    if (!restriction && isPaused) {
        return true;
    }
    const bool tested = HasMaximum(restriction);
    const RestrictionScope scope = restriction ? restriction->Scope() : RestrictionScope::Global;
    bool passes = true;
    int lines = 0;
    int squareLines = 0;
    int crossingLines = 0;
    // A breach of the overall limit is shown at the last line in the city's list, whose index also
    // goes to the tip as its line button.
    const Line* lastLine = city->LineCount() > 0 ? city->GetLine(city->LineCount() - 1) : nullptr;
    for (int i = 0; i < city->LineCount(); ++i) {
        const Line& line = *city->GetLine(i);
        if (line.IsMothballed()) {
            continue;
        }
        ++lines;
        if (tested && scope == RestrictionScope::Global && lines > restriction->Maximum()) {
            passes = false;
            if (showTipsOnFailure && lastLine) {
                HandleAchievementModeTip(LinePoint(*lastLine), StringId::ACHIEVEMENT_FAIL_MAX_LINE_GLOBAL, false,
                                         lastLine->Index(), nullptr, -1.0f);
            }
        }
        // Flags, not counters: a line with three links at Square stations still adds only one to
        // squareLines.
        bool square = false;
        bool crossing = false;
        for (int l = 0; l < line.Count(); ++l) {
            const Link& link = *line.GetItem(l);
            if (!IsActive(link)) {
                continue;
            }
            if (Station* station = SquareStationOf(link)) {
                square = true;
                // The current line joins squareLines only after its links have been walked, hence
                // the + 1. With a maximum of 1 and one such line before it, 1 + 1 > 1 fails at
                // this link, while its station is at hand for the tip. The crossing test below
                // works the same way.
                if (tested && scope == RestrictionScope::Square && squareLines + 1 > restriction->Maximum()) {
                    passes = false;
                    if (showTipsOnFailure) {
                        HandleAchievementModeTip(station->Position(), StringId::ACHIEVEMENT_FAIL_MAX_LINE_SQUARE, true,
                                                 -1, station, -1.0f);
                    }
                }
            }
            if (link.HasCrossing()) {
                crossing = true;
                Vector2 at;
                // GetCrossingPosition comes last so that it is asked only once the limit is
                // exceeded. It fills the point for the tip, and without a position no breach is
                // reported.
                if (tested && scope == RestrictionScope::Crossing && crossingLines + 1 > restriction->Maximum() &&
                    link.GetCrossingPosition(at)) {
                    passes = false;
                    if (showTipsOnFailure) {
                        HandleAchievementModeTip(at, StringId::ACHIEVEMENT_FAIL_MAX_LINE_CROSSING, true, -1, nullptr,
                                                 -1.0f);
                    }
                }
            }
        }
        squareLines += square ? 1 : 0;
        crossingLines += crossing ? 1 : 0;
    }
    RecordRestrictedAsset(RestrictionType::Line, RestrictionScope::Global, lines);
    RecordRestrictedAsset(RestrictionType::Line, RestrictionScope::Square, squareLines);
    RecordRestrictedAsset(RestrictionType::Line, RestrictionScope::Crossing, crossingLines);
    return passes;
}

// The scope decides which bound is tested live: a line restriction asks for a minimum on each
// line, any other scope sets a maximum for the network.
bool Game::CountLoops(const AchievementRestrictionDefinition* restriction, bool showTipsOnFailure) {
    if (!restriction && isPaused) {
        return true;
    }
    const bool perLine = restriction && restriction->Scope() == RestrictionScope::Line;
    bool passes = true;
    int loops = 0;
    for (int i = 0; i < city->LineCount(); ++i) {
        const Line& line = *city->GetLine(i);
        if (line.IsMothballed()) {
            continue;
        }
        const int looping = line.IsLooping() ? 1 : 0;
        RecordRestrictedAsset(RestrictionType::Loop, RestrictionScope::Line, looping);
        loops += looping;
        // For a line with a minimum of 1, an open line measures 0 and fails at once. For the
        // network, loops is the running total, so with a maximum of 1 the second looping line
        // brings it to 2 and fails there.
        const bool breached = perLine ? HasMinimum(restriction) && looping < restriction->Minimum()
                                      : HasMaximum(restriction) && loops > restriction->Maximum();
        if (breached) {
            passes = false;
            if (showTipsOnFailure) {
                HandleAchievementModeTip(LinePoint(line),
                                         perLine ? StringId::ACHIEVEMENT_FAIL_MIN_LOOPS_PER_LINE
                                                 : StringId::ACHIEVEMENT_FAIL_MAX_LOOPS_GLOBAL,
                                         true, -1, nullptr, -1.0f);
            }
        }
    }
    RecordRestrictedAsset(RestrictionType::Loop, RestrictionScope::Global, loops);
    return passes;
}

bool Game::CountStations(const AchievementRestrictionDefinition* restriction, bool showTipsOnFailure) {
    if (!restriction && isPaused) {
        return true;
    }
    const bool tested = HasMaximum(restriction) && restriction->Scope() == RestrictionScope::Line;
    bool passes = true;
    for (int i = 0; i < city->LineCount(); ++i) {
        const Line& line = *city->GetLine(i);
        // A line without live links is skipped, since the sum below would otherwise credit an open
        // line with one station.
        const int live = line.LiveLinkCount();
        if (line.IsMothballed() || live == 0) {
            continue;
        }
        // An open line has one more station than it has links, while a loop returns to its first:
        // 4 live links make 5 stations on an open line and 4 on a loop.
        const int stations = live + (line.IsLooping() ? 0 : 1);
        RecordRestrictedAsset(RestrictionType::Station, RestrictionScope::Line, stations);
        if (tested && stations > restriction->Maximum()) {
            passes = false;
            if (showTipsOnFailure) {
                HandleAchievementModeTip(LinePoint(line), StringId::ACHIEVEMENT_FAIL_MAX_STATIONS_PER_LINE, false,
                                         line.Index(), nullptr, -1.0f);
            }
        }
    }
    return passes;
}

// ---- Awards ----

bool Game::CheckAchievementsAndGetFailureReason(AchievementType type, const AchievementDefinition* achievementToCheck,
                                                AchievementFailureDetails* failureDetails, bool recordFailure) {
    // Goes through the database for one kind of achievement, awarding those whose goal and
    // restrictions are met. With achievementToCheck set, the return value and the failure details
    // concern that one alone, but the others of the kind are still judged and awarded on the way.
    AchievementFailureDetails details;
    bool awarded = false;
    // Captures by reference, so each exit hands out the details as they stand at that moment. The
    // caller may pass null if it does not want them.
    auto finish = [&]() {
        if (failureDetails) {
            *failureDetails = details;
        }
        return awarded;
    };
    if (mode == GameMode::ZEN || mode == GameMode::SANDBOX) {
        details.failureReason = AchievementFailureReason::Mode;
        return finish();
    }
    // Only these two kinds have a goal that a game can test; the others are the edition panel's to judge.
    if (type != AchievementType::Score && type != AchievementType::Day) {
        if (achievementToCheck) {
            Veldra::Debug::Log("A game judges only score and day achievements; {0} is not one.",
                               achievementToCheck->Id());
        }
        return finish();
    }
    const CityDefinition& cityDefinition = city->Definition();
    const AchievementDatabase& database = AchievementDatabase::Instance();
    Profile& profile = Profile::Instance();
    for (int i = 0; i < database.Count(); ++i) {
        const AchievementDefinition& a = *database.Item(i);
        // Compared by address, so the caller must pass the database's own object; a copy would
        // never match.
        const bool checked = &a == achievementToCheck;
        if (a.Type() != type) {
            if (checked) {
                Veldra::Debug::Log("The requested achievement will not match because the type is wrong.  Achievement "
                                   "type is {0} and we are only checking {1}.",
                                   EnumName(a.Type()), EnumName(type));
                Veldra::Debug::Assert(false, "Game: Achievement {0} checked as the wrong type.", a.Id());
            }
            continue;
        }
        // A city that names a base city also earns the achievements of that base.
        if (a.CityId() != cityDefinition.Id() &&
            !(cityDefinition.BaseCityId() && a.CityId() == *cityDefinition.BaseCityId())) {
            if (checked) {
                details.failureReason = AchievementFailureReason::Mode;
            }
            continue;
        }
        const bool goalMet = type == AchievementType::Day ? city->Clock().Day() >= a.Day()
                                                          : scoreController->Score() >= a.Score();
        // An achievement short of its goal is dropped here unless it is the one asked about. That
        // one goes on to its restrictions, so the caller learns if it is already spoilt and not
        // merely unfinished.
        if (!goalMet && !checked) {
            continue;
        }
        const bool completed = profile.IsAchievementCompleted(a.Id(), false);
        if (!goalMet) {
            // Provisional: a failed restriction further down replaces this reason, so a broken
            // limit outranks a goal not yet reached.
            details.failureReason =
                type == AchievementType::Day ? AchievementFailureReason::Day : AchievementFailureReason::Score;
        } else if (!completed && !a.HasLoggedFailure()) {
            Veldra::Debug::Log("Met goal for achievement {0}, checking restrictions ...", a.Id());
        }
        bool restrictionsMet = true;
        for (int r = 0; r < a.RestrictionCount(); ++r) {
            const AchievementRestrictionDefinition& restriction = a.GetRestriction(r);
            const int recordedMinimum =
                achievementState.restrictedAssetMinimum[Index(restriction.Type())][Index(restriction.Scope())];
            const int recordedMaximum =
                achievementState.restrictedAssetMaximum[Index(restriction.Type())][Index(restriction.Scope())];
            if (restriction.IsMet(recordedMinimum, recordedMaximum)) {
                continue;
            }
            restrictionsMet = false;
            // Logged only until the achievement is completed or marked as failed; without this the
            // same lines would come back with each pass.
            if (!completed && !a.HasLoggedFailure()) {
                Veldra::Debug::Log(" ... failed for {0} / {1}, needed {2} >= {3}, {4} <= {5}.",
                                   EnumName(restriction.Type()), EnumName(restriction.Scope()), recordedMinimum,
                                   restriction.Minimum(), recordedMaximum, restriction.Maximum());
            }
            if (checked) {
                details.failureReason = AchievementFailureReason::Restriction;
                details.specificRestriction = &restriction;
                // The caller is told of one restriction, the first that fails. For the other
                // achievements the loop runs on, so that each failed restriction can be logged.
                break;
            }
        }
        if (!restrictionsMet) {
            // The mark silences later passes. A mere question about one achievement, asked with
            // recordFailure false, must not set it, or the real failure would go unlogged.
            if (!checked || recordFailure) {
                a.SetHasLoggedFailure(true);
            }
            continue;
        }
        // Only the achievement asked about can get here without its goal: its restrictions hold,
        // and the day or score reason set above stands.
        if (!goalMet) {
            continue;
        }
        if (!completed) {
            Veldra::Debug::Log(" ... succeeded! Awarding achievement.");
        }
        // Passes are repeated during a game, so the list of those accomplished keeps the
        // completion screen from opening again each time the challenge is found to be met.
        if (&a == achievementState.activeAchievementModeDefinition &&
            std::find(achievementState.achievementsAccomplishedThisGame.begin(),
                      achievementState.achievementsAccomplishedThisGame.end(),
                      &a) == achievementState.achievementsAccomplishedThisGame.end()) {
            achievementState.achievementsAccomplishedThisGame.push_back(&a);
            SetScreen(GameScreen::CompletedChallenge);
            achievementHelper->CompletedAchievement();
        }
        profile.CompleteAchievement(a.Id(), true, false);
        // A general pass reports success if anything was met, including achievements completed
        // before. A question about one achievement ignores the success of others.
        if (!achievementToCheck || checked) {
            awarded = true;
        }
    }
    return finish();
}

// Tells if the achievement is still within reach. Only a failed restriction rules it out; a day or
// score not yet reached does not. The question is not free of effects, since the pass it runs
// awards whatever is met at that moment.
bool Game::CheckIfAchievementCanBeCompleted(const AchievementDefinition& achievement) {
    if (!achievement.HasRestrictions()) {
        return true;
    }
    AchievementFailureDetails details;
    CheckAchievementsAndGetFailureReason(achievement.Type(), &achievement, &details, false);
    return details.failureReason != AchievementFailureReason::Restriction;
}

bool Game::CheckIfAchievementWasCompletedThisGame(const AchievementDefinition& achievement) {
    // The list holds only challenges finished while they were the active one. Anything else is
    // judged afresh by the award pass, which returns true if goal and restrictions are met now and
    // awards the achievement as it does so.
    if (std::find(achievementState.achievementsAccomplishedThisGame.begin(),
                  achievementState.achievementsAccomplishedThisGame.end(),
                  &achievement) != achievementState.achievementsAccomplishedThisGame.end()) {
        return true;
    }
    return CheckAchievementsAndGetFailureReason(achievement.Type(), &achievement, nullptr, false);
}
