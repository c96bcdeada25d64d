#include "audio/TWKManager.h"

#include "audio/TWKInfo.h"
#include "base/Debug.h"
#include "engine/Engine.h"

namespace Tonwerk {

TWKManager* TWKManager::uniqueInstance = nullptr;

TWKManager::TWKManager(std::string name) : objectName(std::move(name)) {
    if (uniqueInstance) {
        Veldra::Debug::LogWarning("Only one TWKManager may exist per scene! Manager found on go: " +
                                  uniqueInstance->objectName);
        return;
    }
    InitManager();
}

TWKManager::~TWKManager() {
    if (active && uniqueInstance == this) {
        uniqueInstance = nullptr;
    }
}

void TWKManager::InitManager() {
    uniqueInstance = this;
    active = true;
    if (!TWKInfo::IsInitialized()) {
        TWKInfo::Init();
    }
    TWKInfo::SetSyncDspTime(Engine::Get().Audio().DspTime());
    TWKInfo::SetPulseLatency(pulseLatency);
    TWKInfo::SetMaxIOChannels(maxIOChannels);
}

void TWKManager::HandleSceneLoaded() {
    if (active) {
        TWKInfo::SetSyncDspTime(Engine::Get().Audio().DspTime());
    }
}

} // namespace Tonwerk
