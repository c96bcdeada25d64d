/*
 * Starts and tears down the audio engine for one thread. The first manager on a thread takes
 * uniqueInstance and runs InitManager, which builds the allocator and the default player and
 * installs the callback that passes the output's buffers to that player; a later one only warns
 * and stays inactive. While a buffer is mixed, a thread-local names its output, so MixingDspTime
 * answers for the right one.
 */
#include "audio/TWKManager.h"

#include "audio/TWKInfo.h"
#include "audio/TWKPlayer.h"
#include "base/Debug.h"
#include "engine/Engine.h"

namespace Tonwerk {

thread_local TWKManager* TWKManager::uniqueInstance = nullptr;
thread_local std::unique_ptr<TWKDataAllocator> TWKManager::allocator;

namespace {
// The output whose buffer this thread is mixing now (the audio thread's, or a headless game's offline output
// pumped on the game's thread); null outside a mix.
thread_local const IAudioOutput* mixingOutput = nullptr;

class MixingScope {
public:
    // Keeps the previous value instead of assuming null, so that a nested mix puts the outer
    // output back.
    explicit MixingScope(const IAudioOutput* output) : previous(mixingOutput) { mixingOutput = output; }
    ~MixingScope() { mixingOutput = previous; }
    MixingScope(const MixingScope&) = delete;
    MixingScope& operator=(const MixingScope&) = delete;

private:
    const IAudioOutput* previous;
};
} // namespace

double TWKManager::MixingDspTime() {
    // The marker comes first because uniqueInstance is thread-local: an audio thread that did not
    // create the manager finds it null.
    if (mixingOutput) {
        return mixingOutput->MixingDspTime();
    }
    const TWKManager* manager = uniqueInstance;
    return manager && manager->output ? manager->output->MixingDspTime() : 0.0;
}

TWKManager::TWKManager(std::string name) : TWKManager(std::move(name), TWKDataAllocator::InitializationSettings()) {}

TWKManager::TWKManager(std::string name, const TWKDataAllocator::InitializationSettings& allocatorSettings)
    : objectName(std::move(name)), allocatorInitSettings(allocatorSettings) {
    if (uniqueInstance) {
        Veldra::Debug::LogWarning("Only one TWKManager may exist per scene! Manager found on go: " +
                                  uniqueInstance->objectName);
        return;
    }
    InitManager();
}

TWKManager::~TWKManager() {
    // A refused manager must not detach the mixer or free the allocator of the one in charge.
    if (!active || uniqueInstance != this) {
        return;
    }
    // The mixer leaves the output first: once SetMixCallback returns it is not running and never runs again.
    if (output) {
        output->SetMixCallback({});
    }
    TWKPlayer::SetDefault(nullptr);
    allocator.reset();
    uniqueInstance = nullptr;
}

const std::shared_ptr<TWKPlayer>& TWKManager::DefaultPlayer() {
    return TWKPlayer::Default();
}

TWKData* TWKManager::GetDataContainer(int length) {
    return allocator ? allocator->GetDataContainer(length) : nullptr;
}

TWKData* TWKManager::GetFixedDataContainer(int length, const std::string& description) {
    return allocator ? allocator->GetFixedDataContainer(length, description) : nullptr;
}

void TWKManager::InitManager() {
    uniqueInstance = this;
    active = true;
    // Must come before the buffer size is read below.
    TWKInfo::EnsureInitialized();
    output = Engine::Get().AudioPtr();
    TWKInfo::SetSyncDspTime(output->DspTime());
    TWKInfo::SetPulseLatency(pulseLatency);
    TWKInfo::SetMaxIOChannels(maxIOChannels);
    if (!allocator) {
        allocator = std::make_unique<TWKDataAllocator>(allocatorInitSettings);
    }
    TWKData* processing = nullptr;
    try {
        // If this throws, processing stays null and the player makes its own buffer of the same
        // size.
        processing =
            allocator->GetFixedDataContainer(2 * TWKInfo::AudioBufferSizePerChannel(), "Player Processing Buffer");
    } catch (const std::exception& e) {
        Veldra::Debug::LogWarning("TWKManager: {0}", e.what());
    }
    auto player = std::make_shared<TWKPlayer>(output.get(), processing);
    player->AddTrack();
    TWKPlayer::SetDefault(player);
    // The callback holds raw pointers, so both objects must outlive it; the destructor removes it
    // before it lets the player go.
    TWKPlayer* mixer = player.get();
    const IAudioOutput* mixed = output.get();
    output->SetMixCallback([mixer, mixed](float* data, int frames, int channels) {
        MixingScope scope(mixed);
        mixer->Mix(data, frames, channels);
    });
}

void TWKManager::HandleSceneLoaded() {
    // A refused manager leaves the reference time of the one in charge alone.
    if (active) {
        TWKInfo::SetSyncDspTime(Engine::Get().Audio().DspTime());
    }
}

} // namespace Tonwerk
