#include "audio/TWKInfo.h"

#include "base/Debug.h"
#include "engine/Engine.h"

namespace Tonwerk {

TWKInfo::Facts TWKInfo::facts;

void TWKInfo::Init() {
    if (facts.initialized) {
        Veldra::Debug::LogWarning("TWKInfo can only be initialized once!");
        return;
    }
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
    facts.audioBufferDuration =
        static_cast<double>(facts.audioBufferSizePerChannel) / static_cast<double>(facts.outputSampleRate);
    facts.maxGainDelta = 0.005f;
    facts.initialized = true;
    if (facts.requestedSampleRate != 0 && facts.requestedSampleRate != facts.outputSampleRate) {
        Veldra::Debug::LogWarning("Requested sample rate of " + std::to_string(facts.requestedSampleRate) +
                                  " is not available on this platform.");
    }
}

} // namespace Tonwerk
