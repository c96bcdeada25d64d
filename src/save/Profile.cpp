#include "save/Profile.h"

#include "base/Debug.h"
#include "engine/Engine.h"

Profile& Profile::Instance() {
    static Profile profile;
    return profile;
}

void Profile::LoadLocal() {}

void Profile::LoadRoaming() {}

bool Profile::SaveLocal() {
    ++saveLocalCount;
    return true;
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
