// The rules that differ by game mode, asked of the game by the city, its stations and passengers, the editors
// and the interface, so that none of them tests the mode itself.

#include "base/Constants.h"
#include "engine/EnumTable.h"
#include "platform/Platform.h"
#include "simulation/City.h"
#include "simulation/Game.h"

#include "cityview/AppServices.h"
#include <algorithm>

namespace {
// The extra camera pan margin of the sandbox.
constexpr float FOCUS_BOUND_MARGIN = 144.0f;
// MaxStationOverflow gives this to SANDBOX as well as ZEN.
constexpr int ZEN_STATION_OVERFLOW = 2;
// The first text key of the playable modes' display names (CLASSIC); the others follow in mode order.
constexpr int FirstModeNameKey = 4016;
} // namespace

// Goes by the mode alone. The CanStationsOvercrowd flag that a scenario event switches is not
// consulted here; MaxStationOverflow and AreSpawnsRestricted are the rules that read it.
bool Game::DoStationsOvercrowd() const {
    return mode == GameMode::CLASSIC || mode == GameMode::EXTREME || mode == GameMode::FAQ;
}

bool Game::DoPeepsExpire() const {
    return mode == GameMode::ZEN || mode == GameMode::SANDBOX;
}

// Tied to DoPeepsExpire, as is DoesServiceAffectPeepSpawns, so changing the modes listed there
// changes all three rules together.
bool Game::DoCarriagesEmbarkInParallel() const {
    return DoPeepsExpire();
}

bool Game::DoesServiceAffectPeepSpawns() const {
    return DoPeepsExpire();
}

// ZEN and SANDBOX are tested first and give 2 whatever a scenario has set. In the other modes the
// flag decides: -1 while stations can overcrowd, 0 once an event has switched that off. A caller
// must therefore tell the negative value from a count.
int Game::MaxStationOverflow() const {
    if (mode == GameMode::ZEN || mode == GameMode::SANDBOX) {
        return ZEN_STATION_OVERFLOW;
    }
    return CanStationsOvercrowd ? -1 : 0;
}

bool Game::AreSpawnsRestricted() const {
    return mode == GameMode::ZEN || !CanStationsOvercrowd;
}

bool Game::IsStationCapacityLimited() const {
    return mode == GameMode::FAQ;
}

bool Game::ArePeepsVerbose() const {
    return mode == GameMode::CLASSIC || mode == GameMode::EXTREME;
}

bool Game::DoStationsDoWarnings() const {
    return mode != GameMode::FAQ;
}

bool Game::DoesPeepPickupAffectService() const {
    return mode != GameMode::FAQ;
}

float Game::StationSpawnPreviewTime() const {
    return mode == GameMode::EXTREME ? 20.0f : 1.333f;
}

float Game::PassengerSpawnBoost() const {
    return mode == GameMode::ZEN ? 0.01f : 0.05f;
}

// A scenario that switches off automatic station spawning also stops the scaling, whatever the
// mode.
bool Game::DoesPeepSpawnScale() const {
    return mode != GameMode::SANDBOX && IsAutoStationSpawningEnabled;
}

bool Game::CanRemoveTracks() const {
    return mode != GameMode::EXTREME;
}

bool Game::CanMoveAssets() const {
    return mode != GameMode::EXTREME;
}

bool Game::HasInfiniteAssets() const {
    return mode == GameMode::SANDBOX;
}

int Game::MaxLocomotivesPerRoute() const {
    if (!city) {
        return Constants::MAX_LOCOMOTIVES_PER_ROUTE;
    }
    // The more lines a city can have, the fewer locomotives each may carry: 7 lines give 4 and 3
    // lines give 8. SANDBOX uses this only when it exceeds its own constant.
    const int perRoute = 11 - city->MaxLineCount();
    if (mode == GameMode::SANDBOX) {
        return std::max(Constants::MAX_LOCOMOTIVES_PER_ROUTE_SANDBOX(), perRoute);
    }
    return perRoute;
}

float Game::AdditionalMarginBounds() const {
    return mode == GameMode::SANDBOX ? FOCUS_BOUND_MARGIN : 0.0f;
}

bool Game::DoesAllowMovies() const {
    return mode != GameMode::SANDBOX;
}

bool Game::IsScoreRolling() const {
    return mode == GameMode::ZEN;
}

bool Game::AreAwardsBasedOnMilestones() const {
    return mode == GameMode::ZEN;
}

bool Game::DoesModeShowTextTips() const {
    return mode != GameMode::FAQ;
}

bool Game::AreAssetsEnabled() const {
    return mode != GameMode::FAQ;
}

bool Game::CanContinueInScenicMode() const {
    return mode != GameMode::ZEN && AppServices::IsModeSupported(GameMode::ZEN) && !HasScenario() &&
           !dailyChallengeState.isDailyChallenge;
}

// A daily challenge is limited without asking the platform. Otherwise HasInstance must come first,
// since Instance is only called once there is one.
bool Game::IsPlayableAreaLimited() const {
    return dailyChallengeState.isDailyChallenge ||
           (Platform::HasInstance() && Platform::Instance().CanResumeForeignArchives());
}

// A daily challenge hides the mode it is played in, so the mode cannot be read back from this
// string.
std::string Game::ModeString() const {
    if (dailyChallengeState.isDailyChallenge) {
        return "DAILY_CHALLENGE";
    }
    return std::string(EnumName(mode));
}

// The key is the base plus the enum value, so a value of 2 gives 4018. Reordering the enum would
// shift the names, and a new mode needs both a case here and a text at its offset. Other modes,
// FAQ among them, give -1.
int Game::GameModeString(GameMode value) {
    switch (value) {
    case GameMode::CLASSIC:
    case GameMode::ZEN:
    case GameMode::EXTREME:
    case GameMode::SANDBOX:
        return FirstModeNameKey + static_cast<int>(value);
    default:
        return -1;
    }
}
