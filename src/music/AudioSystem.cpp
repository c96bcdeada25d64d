#include "music/AudioSystem.h"

#include "base/Debug.h"
#include "engine/Engine.h"

int AudioDataBank::pruneCount = 0;

AudioSystem& AudioSystem::Instance() {
    static AudioSystem system;
    return system;
}

bool AudioSystem::Start(bool isAudioRunning) {
    started = true;
    enabled = false;
    if (Engine::Get().Audio().SampleRate() != OutputSampleRate) {
        Veldra::Debug::LogWarning("AudioSystem: Output runs at {0} Hz instead of {1} Hz.",
                                  Engine::Get().Audio().SampleRate(), OutputSampleRate);
    }
    if (!isAudioRunning) {
        Veldra::Debug::Log("AudioSystem: Audio is not running; starting silent.");
        return false;
    }
    if (!Engine::Get().GetResources().Exists(CoreBank, ResourceKind::Binary)) {
        Veldra::Debug::LogWarning("AudioSystem: Failed to load sample bank {0}; audio disabled.", CoreBank);
        return false;
    }
    enabled = true;
    return true;
}

void AudioSystem::Update(float) {}

double AudioSystem::DspTime() const {
    return Engine::Get().Audio().DspTime();
}

void AudioDataBank::PruneSampleBuffers() {
    ++pruneCount;
}
