// The game's side of the achievements: the measures of the network recorded through the game, the award pass
// when a day passes or the score rises, and the challenge played, as the upgrade drag asks it before a drop.
// Without a challenge every drop passes.

#include "simulation/Game.h"

#include "base/Debug.h"
#include "content/AchievementDatabase.h"
#include "content/CityDefinition.h"
#include "content/StationType.h"
#include "save/Profile.h"
#include "simulation/City.h"
#include "simulation/IGameTips.h"
#include "simulation/Station.h"
#include "simulation/network/Line.h"
#include "simulation/network/Link.h"
#include "simulation/network/Railcar.h"
#include "simulation/network/Train.h"

namespace {

std::size_t Index(RestrictionType type) {
    return static_cast<std::size_t>(type);
}

std::size_t Index(RestrictionScope scope) {
    return static_cast<std::size_t>(scope);
}

bool IsActive(const Link& link) {
    return link.State() == LinkState::ACTIVE;
}

bool TouchesSquare(const Link& link) {
    for (int stop = 0; stop < 2; ++stop) {
        const Station* station = link.GetStop(stop).GetStation();
        if (station && station->Type() == StationType::SQUARE) {
            return true;
        }
    }
    return false;
}

// A train's carriages: its railcars after the locomotive that are not mothballed.
int CarriagesOf(const Train& train) {
    int carriages = 0;
    for (int i = 1; i < train.RailcarCount(); ++i) {
        const Railcar* railcar = train.GetRailcar(i);
        if (railcar && railcar->State() != RailcarState::MOTHBALLED) {
            ++carriages;
        }
    }
    return carriages;
}

} // namespace

void Game::SetAchievementChallenge(std::unique_ptr<IAchievementChallenge> value) {
    achievementChallenge = std::move(value);
}

bool Game::CurrentAchievementPassesIfAssetAdded(AssetType type, int parentId, Vector2 dropPosition) {
    return !achievementChallenge || achievementChallenge->PassesIfAssetAdded(type, parentId, dropPosition);
}

bool Game::CurrentAchievementPassesIfCarriagesAddedToLine(const Line& line, int carriages, Vector2 dropPosition) {
    return !achievementChallenge || achievementChallenge->PassesIfCarriagesAddedToLine(line, carriages, dropPosition);
}

void Game::HandleAssetApplied(bool isNewAsset) {
    if (tips) {
        tips->HandleAssetApplied(isNewAsset);
    }
}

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
    if (isPaused) {
        return;
    }
    std::int32_t& minimum = restrictedAssetMinimum[Index(type)][Index(scope)];
    std::int32_t& maximum = restrictedAssetMaximum[Index(type)][Index(scope)];
    if (value < minimum) {
        minimum = value;
        Veldra::Debug::Log("New minimum {0} / {1}: {2}.", EnumName(type), EnumName(scope), value);
    }
    if (value > maximum) {
        maximum = value;
        Veldra::Debug::Log("New maximum {0} / {1}: {2}.", EnumName(type), EnumName(scope), value);
    }
}

bool Game::CountRestriction(RestrictionType typeToCount) {
    if (isPaused) {
        return true; // paused time leaves no trace
    }
    const int lineCount = city->LineCount();
    switch (typeToCount) {
    case RestrictionType::Carriage: {
        int total = 0;
        for (int i = 0; i < lineCount; ++i) {
            const Line& line = *city->GetLine(i);
            if (line.IsMothballed()) {
                continue;
            }
            int onLine = 0;
            for (int t = 0; t < line.TrainCount(); ++t) {
                const int carriages = CarriagesOf(*line.GetTrain(t));
                RecordRestrictedAsset(RestrictionType::Carriage, RestrictionScope::Train, carriages);
                onLine += carriages;
            }
            RecordRestrictedAsset(RestrictionType::Carriage, RestrictionScope::Line, onLine);
            total += onLine;
        }
        RecordRestrictedAsset(RestrictionType::Carriage, RestrictionScope::Global, total);
        break;
    }
    case RestrictionType::Crossing: {
        int total = 0;
        for (int i = 0; i < lineCount; ++i) {
            const Line& line = *city->GetLine(i);
            if (line.IsMothballed()) {
                continue;
            }
            const int crossings = line.GetAssetCount(AssetType::Crossing);
            RecordRestrictedAsset(RestrictionType::Crossing, RestrictionScope::Line, crossings);
            total += crossings;
        }
        RecordRestrictedAsset(RestrictionType::Crossing, RestrictionScope::Global, total);
        break;
    }
    case RestrictionType::Hub: {
        int hubs = 0;
        for (int s = 0; s < city->StationCount(); ++s) {
            const Station* station = city->GetStation(s);
            if (!station) {
                continue;
            }
            bool onEveryLine = true;
            for (int i = 0; i < lineCount && onEveryLine; ++i) {
                const Line& line = *city->GetLine(i);
                if (!line.IsMothballed() && line.LiveLinkCount() > 0 && !station->IsConnectedToLine(line)) {
                    onEveryLine = false;
                }
            }
            hubs += onEveryLine ? 1 : 0;
        }
        RecordRestrictedAsset(RestrictionType::Hub, RestrictionScope::Global, hubs);
        break;
    }
    case RestrictionType::Line: {
        int lines = 0;
        int squareLines = 0;
        int crossingLines = 0;
        for (int i = 0; i < lineCount; ++i) {
            const Line& line = *city->GetLine(i);
            if (line.IsMothballed()) {
                continue;
            }
            ++lines;
            bool square = false;
            bool crossing = false;
            for (int l = 0; l < line.Count(); ++l) {
                const Link& link = *line.GetItem(l);
                if (IsActive(link)) {
                    square = square || TouchesSquare(link);
                    crossing = crossing || link.HasCrossing();
                }
            }
            squareLines += square ? 1 : 0;
            crossingLines += crossing ? 1 : 0;
        }
        RecordRestrictedAsset(RestrictionType::Line, RestrictionScope::Global, lines);
        RecordRestrictedAsset(RestrictionType::Line, RestrictionScope::Square, squareLines);
        RecordRestrictedAsset(RestrictionType::Line, RestrictionScope::Crossing, crossingLines);
        break;
    }
    case RestrictionType::Locomotive: {
        int total = 0;
        for (int i = 0; i < lineCount; ++i) {
            const Line& line = *city->GetLine(i);
            if (line.IsMothballed()) {
                continue;
            }
            const int trains = line.ActiveTrainCount();
            RecordRestrictedAsset(RestrictionType::Locomotive, RestrictionScope::Line, trains);
            total += trains;
        }
        RecordRestrictedAsset(RestrictionType::Locomotive, RestrictionScope::Global, total);
        break;
    }
    case RestrictionType::Loop: {
        int loops = 0;
        for (int i = 0; i < lineCount; ++i) {
            const Line& line = *city->GetLine(i);
            if (line.IsMothballed()) {
                continue;
            }
            const int looping = line.IsLooping() ? 1 : 0;
            RecordRestrictedAsset(RestrictionType::Loop, RestrictionScope::Line, looping);
            loops += looping;
        }
        RecordRestrictedAsset(RestrictionType::Loop, RestrictionScope::Global, loops);
        break;
    }
    case RestrictionType::Station:
        for (int i = 0; i < lineCount; ++i) {
            const Line& line = *city->GetLine(i);
            const int live = line.LiveLinkCount();
            if (line.IsMothballed() || live == 0) {
                continue;
            }
            RecordRestrictedAsset(RestrictionType::Station, RestrictionScope::Line, live + (line.IsLooping() ? 0 : 1));
        }
        break;
    }
    return true;
}

// ---- Awards ----

bool Game::CheckAchievementsAndGetFailureReason(AchievementType type, const AchievementDefinition* achievementToCheck,
                                                AchievementFailureDetails* failureDetails, bool recordFailure) {
    AchievementFailureDetails details;
    bool awarded = false;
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
        if (a.CityId() != cityDefinition.Id() &&
            !(cityDefinition.BaseCityId() && a.CityId() == *cityDefinition.BaseCityId())) {
            if (checked) {
                details.failureReason = AchievementFailureReason::Mode;
            }
            continue;
        }
        const bool goalMet = type == AchievementType::Day ? city->Clock().Day() >= a.Day()
                                                          : scoreController->Score() >= a.Score();
        if (!goalMet && !checked) {
            continue;
        }
        const bool completed = profile.IsAchievementCompleted(a.Id(), false);
        if (!goalMet) {
            details.failureReason =
                type == AchievementType::Day ? AchievementFailureReason::Day : AchievementFailureReason::Score;
        } else if (!completed && !a.HasLoggedFailure()) {
            Veldra::Debug::Log("Met goal for achievement {0}, checking restrictions ...", a.Id());
        }
        bool restrictionsMet = true;
        for (int r = 0; r < a.RestrictionCount(); ++r) {
            const AchievementRestrictionDefinition& restriction = a.GetRestriction(r);
            const int recordedMinimum = restrictedAssetMinimum[Index(restriction.Type())][Index(restriction.Scope())];
            const int recordedMaximum = restrictedAssetMaximum[Index(restriction.Type())][Index(restriction.Scope())];
            if (restriction.IsMet(recordedMinimum, recordedMaximum)) {
                continue;
            }
            restrictionsMet = false;
            if (!completed && !a.HasLoggedFailure()) {
                Veldra::Debug::Log(" ... failed for {0} / {1}, needed {2} >= {3}, {4} <= {5}.",
                                   EnumName(restriction.Type()), EnumName(restriction.Scope()), recordedMinimum,
                                   restriction.Minimum(), recordedMaximum, restriction.Maximum());
            }
            if (checked) {
                details.failureReason = AchievementFailureReason::Restriction;
                details.specificRestriction = &restriction;
                break;
            }
        }
        if (!restrictionsMet) {
            if (!checked || recordFailure) {
                a.SetHasLoggedFailure(true);
            }
            continue;
        }
        if (!goalMet) {
            continue;
        }
        if (!completed) {
            Veldra::Debug::Log(" ... succeeded! Awarding achievement.");
        }
        profile.CompleteAchievement(a.Id(), true, false);
        if (!achievementToCheck || checked) {
            awarded = true;
        }
    }
    return finish();
}

bool Game::CheckIfAchievementCanBeCompleted(const AchievementDefinition& achievement) {
    if (!achievement.HasRestrictions()) {
        return true;
    }
    AchievementFailureDetails details;
    CheckAchievementsAndGetFailureReason(achievement.Type(), &achievement, &details, false);
    return details.failureReason != AchievementFailureReason::Restriction;
}
