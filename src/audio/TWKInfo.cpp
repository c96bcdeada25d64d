/*
 * Copies the audio output's format into process-wide fields once and lets every thread read them
 * without a lock. Init and EnsureInitialized take the same lock and run InitLocked, which fills
 * the fields and sets the flag last with release order, so whoever sees IsInitialized return true
 * also sees them filled. The three manager values live apart in a thread-local struct; Current
 * merges both into one snapshot and Restore writes such a snapshot back.
 */
#include "audio/TWKInfo.h"

#include "base/Debug.h"
#include "engine/Engine.h"

#include <mutex>

namespace Tonwerk {

TWKInfo::Facts TWKInfo::facts;
std::atomic<bool> TWKInfo::ready{false};
thread_local TWKInfo::ManagerValues TWKInfo::manager;

namespace {
// Built on first use, so the lock exists even for a caller that runs during static initialization.
std::mutex& InitLock() {
    static std::mutex lock;
    return lock;
}
} // namespace

TWKInfo::Facts TWKInfo::Current() {
    Facts value = facts;
    value.initialized = IsInitialized();
    value.syncDspTime = manager.syncDspTime;
    value.pulseLatency = manager.pulseLatency;
    value.maxIOChannels = manager.maxIOChannels;
    return value;
}

void TWKInfo::Restore(const Facts& value) {
    std::lock_guard<std::mutex> hold(InitLock());
    facts = value;
    manager = {value.syncDspTime, value.pulseLatency, value.maxIOChannels};
    ready.store(value.initialized, std::memory_order_release);
}

void TWKInfo::EnsureInitialized() {
    if (IsInitialized()) {
        return;
    }
    std::lock_guard<std::mutex> hold(InitLock());
    // Checked again under the lock, since another thread may have finished while this one waited.
    if (!IsInitialized()) {
        InitLocked();
    }
}

void TWKInfo::Init() {
    std::lock_guard<std::mutex> hold(InitLock());
    if (IsInitialized()) {
        Veldra::Debug::LogWarning("TWKInfo can only be initialized once!");
        return;
    }
    InitLocked();
}

void TWKInfo::InitLocked() {
    IAudioOutput& output = Engine::Get().Audio();
    // The engine's outputs are stereo, or mono when they say so; anything else mixes as stereo.
    int channels = output.Channels();
    static constexpr int Known[] = {1, 2, 4, 5, 6, 8};
    bool known = false;
    for (int k : Known) {
        known = known || k == channels;
    }
    facts.nbOfChannels = known ? channels : 2;
    facts.audioBufferSizePerChannel = output.BufferFrames();
    facts.outputSampleRate = output.SampleRate();
    // For example, 1024 frames at 24000 Hz last about 0.0427 seconds.
    facts.audioBufferDuration =
        static_cast<double>(facts.audioBufferSizePerChannel) / static_cast<double>(facts.outputSampleRate);
    facts.maxGainDelta = 0.005f;
    facts.initialized = true;
    ready.store(true, std::memory_order_release);
    if (facts.requestedSampleRate != 0 && facts.requestedSampleRate != facts.outputSampleRate) {
        Veldra::Debug::LogWarning("Requested sample rate of " + std::to_string(facts.requestedSampleRate) +
                                  " is not available on this platform.");
    }
}

} // namespace Tonwerk
