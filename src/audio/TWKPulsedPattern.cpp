/*
 * Turns pulses into samples scheduled on a player. A pulse on a subscribed step goes through
 * OnPulse, which may skip it, picks an index by the playing order, may delay the time, and calls
 * PlaySample; the module then looks the entry up in its bank and queues it on the player. Each
 * entry caches one processed copy made with the envelope and its pitch, dropped when something it
 * was made from changes. Subscription needs a player, a bank and, in the module, at least one
 * entry, so the setters and the edits of the entry list subscribe or unsubscribe as these come and
 * go.
 */
#include "audio/TWKPulsedPattern.h"

#include "audio/PulseModule.h"
#include "audio/TWKEnvelope.h"
#include "audio/TWKManager.h"
#include "audio/TWKMaths.h"
#include "audio/TWKPlayer.h"
#include "audio/TWKSampleBank.h"

#include <algorithm>
#include <stdexcept>

namespace Tonwerk {

// --- entries ---

PatternSample::PatternSample(std::string name, float gainValue, int semis)
    : sampleName(std::move(name)), pitch(semis == 0 ? 1.0f : TWKMaths::GetRatioForInterval(static_cast<float>(semis))),
      semiTones(static_cast<float>(semis)), gain(gainValue) {}

PatternSample::~PatternSample() {
    SetProcessedSample(nullptr);
}

// An equal name keeps the cached copy; a different one drops it, so the next play fetches a copy
// of the new sample.
void PatternSample::SetSampleName(const std::string& value) {
    if (value != sampleName) {
        sampleName = value;
        SetProcessedSample(nullptr);
    }
}

void PatternSample::SetPitch(float value) {
    if (value != pitch) {
        pitch = value;
        SetProcessedSample(nullptr);
    }
}

void PatternSample::SetSemiTones(float value) {
    if (value != semiTones) {
        semiTones = value;
        pitch = value == 0.0f ? 1.0f : TWKMaths::GetRatioForInterval(value);
        SetProcessedSample(nullptr);
    }
}

void PatternSample::SetProcessedSample(ITWKProcessedSample* value) {
    // Retaining the new copy before releasing the old one keeps it alive when both are the same
    // object. Null just drops the reference held.
    if (value) {
        value->Retain();
    }
    ITWKProcessedSample* old = processedSample;
    processedSample = value;
    if (old) {
        old->Release();
    }
}

// --- pattern ---

ATWKPulsedPattern::ATWKPulsedPattern(PulseModule* pulseModule, TWKPlayer* playerValue)
    : ATWKPulseClient(pulseModule), player(playerValue ? playerValue : TWKManager::DefaultPlayer().get()) {}

void ATWKPulsedPattern::SetPlayer(TWKPlayer* value) {
    if (value == player) {
        return;
    }
    player = value;
    if (value) {
        SubscribeToPulseIfNeeded();
    } else {
        UnsubscribeToPulse();
    }
}

void ATWKPulsedPattern::SetSampleBank(TWKActiveSampleBank* value) {
    if (value == sampleBank) {
        return;
    }
    sampleBank = value;
    if (value) {
        SubscribeToPulseIfNeeded();
    } else {
        UnsubscribeToPulse();
    }
}

void ATWKPulsedPattern::SetTrackNb(int value) {
    // A number outside the player's tracks, or any number while there is no player, is ignored and
    // the old track stays.
    if (value != trackNb && player && value >= 0 && value < player->NbOfTracks()) {
        trackNb = value;
    }
}

bool ATWKPulsedPattern::CanSubscribeToPulse() const {
    return ATWKPulseClient::CanSubscribeToPulse() && sampleBank != nullptr && player != nullptr;
}

float ATWKPulsedPattern::Uniform(float max) {
    return std::uniform_real_distribution<float>(0.0f, max)(random);
}

void ATWKPulsedPattern::UpdateIndex(const ITWKPulseInfo& pulseInfo) {
    // With no samples the modulo would divide by zero and the random range would be 0 to -1.
    if (sampleCount <= 0) {
        return;
    }
    switch (SamplesOrdering) {
    case PlayingOrder::MapToPulseIndex:
        // Step 5 with 3 samples gives index 2.
        sampleIndex = pulseInfo.StepIndex() % sampleCount;
        break;
    case PlayingOrder::Sequential:
        sampleIndex = (sampleIndex + 1) % sampleCount;
        break;
    case PlayingOrder::Randomized:
        sampleIndex = std::uniform_int_distribution<int>(0, sampleCount - 1)(random);
        break;
    case PlayingOrder::MapToMasterPulseIndex: {
        const ITWKPulseInfo* master = pulseInfo.PulseSender() ? pulseInfo.PulseSender()->MasterPulseInfo() : nullptr;
        sampleIndex = master ? master->StepIndex() : pulseInfo.StepIndex();
        break;
    }
    case PlayingOrder::Together:
        break;
    }
}

void ATWKPulsedPattern::OnPulse(const ITWKPulseInfo& pulseInfo) {
    const std::vector<bool>& steps = SubscribedSteps();
    const int step = pulseInfo.StepIndex();
    if (step < 0 || step >= static_cast<int>(steps.size()) || !steps[static_cast<std::size_t>(step)]) {
        return;
    }
    // The draw starts at 0, so a chance of 0 never bypasses. Leaving before UpdateIndex means a
    // bypassed pulse does not advance the sequential order.
    if (RandomBypass && Uniform(1.0f) < RandomBypassChance) {
        return;
    }
    UpdateIndex(pulseInfo);
    double t = pulseInfo.PulseDspTime();
    if (AddRandomDelay) {
        // A pulse duration of 0.5 and a maximum ratio of 0.2 move the time later by up to 0.1. The
        // delay is drawn once per pulse, so samples played together stay aligned.
        t += pulseInfo.PulseDuration() * static_cast<double>(Uniform(RandomDelayMaxRatio));
    }
    if (SamplesOrdering == PlayingOrder::Together) {
        for (int i = 0; i < sampleCount; ++i) {
            PlaySample(i, t);
        }
    } else if (sampleIndex >= 0) {
        PlaySample(sampleIndex, t);
    }
}

// --- module ---

PulsedPatternModule::~PulsedPatternModule() {
    samples.clear(); // each entry lets its processed copy go
}

void PulsedPatternModule::SetEnvelope(EnvelopeModule* value) {
    if (value == envelopeModule) {
        return;
    }
    // The cached copies were made with the previous envelope; PlaySample makes new ones on demand.
    for (auto& entry : samples) {
        entry->SetProcessedSample(nullptr);
    }
    envelopeModule = value;
}

void PulsedPatternModule::Added() {
    const int before = SampleCount();
    RefreshSampleCount();
    // Only the step from no entries to some can newly allow the subscription.
    if (before == 0) {
        SubscribeToPulseIfNeeded();
    }
}

void PulsedPatternModule::AddSample(const std::string& sampleName) {
    samples.push_back(std::make_unique<PatternSample>(sampleName));
    Added();
}

void PulsedPatternModule::InsertSample(std::unique_ptr<PatternSample> newSample, int index) {
    // Out-of-range positions are clamped: with 3 entries, -1 inserts at the front and 9 appends.
    const auto at = static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(samples.size())));
    samples.insert(samples.begin() + static_cast<std::ptrdiff_t>(at), std::move(newSample));
    Added();
}

void PulsedPatternModule::RemoveSampleAt(int index) {
    if (index < 0 || index >= static_cast<int>(samples.size())) {
        throw std::out_of_range("No pattern entry at " + std::to_string(index));
    }
    samples.erase(samples.begin() + index);
    // Read before the refresh, this is still the count from before the erase, so 1 means the last
    // entry has just gone.
    const int before = SampleCount();
    RefreshSampleCount();
    if (before == 1) {
        UnsubscribeToPulse();
    }
}

bool PulsedPatternModule::CanSubscribeToPulse() const {
    return ATWKPulsedPattern::CanSubscribeToPulse() && !samples.empty();
}

void PulsedPatternModule::PlaySample(int index, double dspTime) {
    // Until the bank is loaded pulses stay silent, though OnPulse has already moved the index on.
    if (!sampleBank || !sampleBank->IsLoaded()) {
        return;
    }
    if (index < 0 || index >= static_cast<int>(samples.size())) {
        throw std::out_of_range("No pattern entry at " + std::to_string(index));
    }
    PatternSample& entry = *samples[static_cast<std::size_t>(index)];
    // Listeners run before the entry's name, pitch and gain are read below.
    for (const auto& listener : onPatternWillPlay) {
        listener(entry, index, dspTime);
    }
    if (envelopeModule) {
        // Made on first use and then reused on later pulses; the entry holds its own reference to
        // it.
        if (!entry.ProcessedSample()) {
            entry.SetProcessedSample(
                &sampleBank->GetProcessedSample(entry.SampleName(), &envelopeModule->Envelope(), entry.Pitch()));
        }
        entry.ProcessedSample()->PlayScheduled(player, dspTime, trackNb, entry.Gain());
    } else {
        // The player refuses a time less than one buffer ahead; the returned options are not
        // looked at, so such a sample is simply not heard.
        player->PlayDataScheduled(&sampleBank->GetAudioData(entry.SampleName()), dspTime, trackNb, entry.Gain());
    }
}

} // namespace Tonwerk
