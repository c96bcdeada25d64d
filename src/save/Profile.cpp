#include "save/Profile.h"

#include "base/Debug.h"
#include "engine/Engine.h"

#include <algorithm>

Profile& Profile::Instance() {
    static Profile profile;
    return profile;
}

void Profile::LoadLocal() {}

void Profile::LoadRoaming() {}

bool Profile::SaveLocal() {
    ++saveLocalCount;
    return false;
}

bool Profile::Save() {
    ++saveCount;
    return false;
}

const DailyChallengeResult* Profile::GetDailyChallengeResult(const std::string& leaderboardId) const {
    auto found = dailyChallengeResults.find(leaderboardId);
    return found == dailyChallengeResults.end() ? nullptr : &found->second;
}

void Profile::AddDailyChallengeResult(const std::string& leaderboardId, int score, int dayCount) {
    dailyChallengeResults[leaderboardId] = DailyChallengeResult{score, dayCount};
}

bool Profile::HasMessageBeenViewed(int id) const {
    return std::find(viewedMessages.begin(), viewedMessages.end(), id) != viewedMessages.end();
}

void Profile::MessageViewed(int id) {
    if (!HasMessageBeenViewed(id)) {
        viewedMessages.push_back(id);
    }
}

void Profile::SetFxSupport(FxSupport value) {
    fxSupport = value;
    Veldra::Debug::Log("Profile: Setting FxSupport to {0} on frame {1}.", value, Engine::Get().Time().FrameCount());
    SaveLocal();
}

void Profile::SetLocalSavedGame(std::unique_ptr<LocalSavedGameInfo> value) {
    localSavedGame = std::move(value);
    if (!localSavedGame) {
        Engine::Get().GetStorage().Delete("savegame.dat");
    }
}

void Profile::Reset() {
    *this = Profile();
}
