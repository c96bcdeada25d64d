/*
 * Collects samples in a mono buffer and turns it into output channels once per output buffer. Each
 * round expects PlayerWillMix, then the MixFrom calls, then FXAndMixTo, which applies contributor,
 * filters, broadcast, mute fade and pan in that order. The buffer is not zeroed every round:
 * bufferIsDirty marks used-up content, which the next round's first sample overwrites or an empty
 * round clears.
 */
#include "audio/TWKTrack.h"

#include "audio/TWKAudioThreadStream.h"

#include "audio/TWKData.h"
#include "audio/TWKInfo.h"
#include "audio/TWKPlayer.h"

namespace Tonwerk {

std::atomic<int> TWKTrack::mixedSamples{0};

TWKTrack::TWKTrack() = default;

ITWKAudioThreadStream* TWKTrack::Stream() const {
    return stream.get();
}

TWKTrack::~TWKTrack() {
    Disable();
    if (panInfo) {
        panInfo->CleanUp();
    }
}

void TWKTrack::InitTrack(TWKPlayer* parentPlayer, int trackNb) {
    player = parentPlayer;
    trackNumber = trackNb;
    filters = std::make_unique<TWKFiltersHandler>(1);
    stream = std::make_unique<TWKAudioThreadStreamProxy>(TWKInfo::AudioBufferSizePerChannel(), 1,
                                                         "Track " + std::to_string(trackNb) + " stream");
    // Matches the default pan of 0.5 at gain 1 for stereo, and must be filled before Enable hands
    // the gains to the pan info.
    gains.assign(static_cast<std::size_t>(TWKInfo::NbOfChannels()), 0.5f);
    Enable();
}

void TWKTrack::Enable() {
    if (TWKInfo::NbOfChannels() == 0 || !player || active.load()) {
        return;
    }
    if (panInfo) {
        panInfo->CleanUp();
    }
    // Every activation builds a new pan info, so the stored gains have to be passed again; the
    // buffer is kept from the first time.
    panInfo = std::make_unique<TWKDynamicPanInfo>(player->weak_from_this().lock(), true);
    panInfo->SetGains(gains);
    if (!buffer) {
        bufferStorage.assign(static_cast<std::size_t>(TWKInfo::AudioBufferSizePerChannel()), 0.0f);
        buffer = std::make_unique<TWKData>(std::span<float>(bufferStorage));
        buffer->SampleName = "track" + std::to_string(trackNumber) + " buffer";
    }
    player->AddWillMix(this);
    // Stored last with release: an audio-thread method that reads true also sees the buffer and
    // pan info prepared above.
    active.store(true, std::memory_order_release);
}

void TWKTrack::Disable() {
    // The exchange makes a repeated call harmless, such as the destructor's after an explicit
    // Disable.
    if (!active.exchange(false)) {
        return;
    }
    if (player) {
        player->RemoveWillMix(this);
    }
}

void TWKTrack::SetMute(bool value) {
    if (value != nextMute.load(std::memory_order_relaxed)) {
        // The value is stored before the flag, so the audio thread that takes the flag reads the
        // new value.
        nextMute.store(value, std::memory_order_relaxed);
        shouldToggleMute.store(true, std::memory_order_release);
    }
}

void TWKTrack::PassGains() {
    if (gains.size() >= 2) {
        // Linear pan: pan 0.25 with gain 0.8 gives 0.6 and 0.2. This replaces gains set singly for
        // the first two channels; further channels keep theirs.
        gains[0] = (1.0f - stereoPan) * stereoGain;
        gains[1] = stereoPan * stereoGain;
    }
    if (panInfo) {
        panInfo->SetGains(gains);
    }
}

void TWKTrack::SetStereoGain(float value) {
    if (value != stereoGain) {
        stereoGain = value;
        PassGains();
    }
}

void TWKTrack::SetStereoPan(float value) {
    if (value != stereoPan) {
        stereoPan = value;
        PassGains();
    }
}

float TWKTrack::GetGainForChannel(int channel) const {
    return channel >= 0 && channel < static_cast<int>(gains.size()) ? gains[static_cast<std::size_t>(channel)] : -1.0f;
}

void TWKTrack::SetGainForChannel(float gain, int channel) {
    if (channel < 0 || channel >= static_cast<int>(gains.size()) || gains[static_cast<std::size_t>(channel)] == gain) {
        return;
    }
    gains[static_cast<std::size_t>(channel)] = gain;
    if (panInfo) {
        panInfo->SetGainForChannel(gain, channel);
    }
}

bool TWKTrack::SubscribeContributor(ITWKTrackContributor* value) {
    ITWKTrackContributor* current = contributor.load();
    if (current == value) {
        return true;
    }
    // A different contributor must unsubscribe first. Load and store are separate steps, so this
    // relies on a single subscribing thread.
    if (current) {
        return false;
    }
    contributor.store(value, std::memory_order_release);
    return true;
}

bool TWKTrack::UnsubscribeContributor(ITWKTrackContributor* value) {
    ITWKTrackContributor* current = contributor.load();
    if (!current) {
        return true;
    }
    if (current != value) {
        return false;
    }
    contributor.store(nullptr, std::memory_order_release);
    return true;
}

void TWKTrack::PlayerWillMix() {
    hasData = false;
    // The counter is shared by all tracks and zeroed by each, so these calls must all precede the
    // round's first MixFrom.
    mixedSamples.store(0, std::memory_order_relaxed);
}

void TWKTrack::MixFrom(const TWKData& data, int index, int offsetInBuffer, int length, float gain) {
    if (!active.load(std::memory_order_acquire) || !buffer || length <= 0) {
        return;
    }
    const int frames = buffer->Count();
    length = std::min(length, frames - offsetInBuffer);
    if (bufferIsDirty) {
        // The first sample overwrites old content, so the clear is needed only when it leaves
        // gaps: offset 256 and length 512 in 1024 frames clears, a full-length copy does not.
        if (offsetInBuffer > 0 || offsetInBuffer + length < frames) {
            buffer->Clear();
        }
        if (gain == 1.0f) {
            data.CopyTo(*buffer, offsetInBuffer, index, length);
        } else {
            data.CopyGainTo(*buffer, index, offsetInBuffer, length, gain);
        }
        bufferIsDirty = false;
    } else if (gain == 1.0f) {
        data.MixTo(*buffer, offsetInBuffer, index, length);
    } else {
        data.GainMixTo(*buffer, index, offsetInBuffer, length, gain);
    }
    mixedSamples.fetch_add(1, std::memory_order_relaxed);
    hasData = true;
}

bool TWKTrack::FXAndMixTo(std::span<float> audioBuffer) {
    if (!active.load(std::memory_order_acquire) || !buffer) {
        return false;
    }
    const int frames = buffer->Count();
    bool empty = !hasData;
    // Contributor, filters and stream clients read the buffer even when no sample was mixed, so
    // old content must go.
    if (empty && bufferIsDirty) {
        buffer->Clear();
        bufferIsDirty = false;
    }
    if (ITWKTrackContributor* c = contributor.load(std::memory_order_acquire)) {
        empty = !c->MixToTrack(*buffer, trackNumber);
    }
    if (filters && filters->HasFilters()) {
        const bool wrote = filters->ApplyFilters(buffer->ParentArray(), buffer->MemOffset(), frames, empty);
        // A filter can produce sound from an empty input, such as an echo's tail, and the track
        // then counts as filled.
        empty = empty && !wrote;
    }
    // Sent before the mute fade and the empty check, so clients are served every round and hear a
    // muted track too.
    if (stream) {
        stream->BroadcastStream(buffer->Samples(), 0, empty);
    }
    if (empty) {
        return false;
    }
    // Reached only with content, so a mute request waits through empty buffers. Over 1024 frames
    // the fade-out factor runs from 1 to 1/1024, the fade-in from 0 to 1023/1024.
    if (shouldToggleMute.exchange(false, std::memory_order_acquire)) {
        float* s = buffer->Samples();
        const float step = 1.0f / static_cast<float>(frames);
        if (nextMute.load(std::memory_order_relaxed)) {
            for (int i = 0; i < frames; ++i) {
                s[i] *= 1.0f - static_cast<float>(i) * step;
            }
        } else {
            for (int i = 0; i < frames; ++i) {
                s[i] *= static_cast<float>(i) * step;
            }
            // Cleared before the test below so that the faded-in buffer is heard.
            mute = false;
        }
    }
    bufferIsDirty = true;
    if (mute) {
        return false;
    }
    panInfo->MixInto(*buffer, 0, 0, frames, audioBuffer, 1.0f, false);
    // Takes effect only after mixing, so the faded-out buffer still reaches the output.
    if (nextMute.load(std::memory_order_relaxed)) {
        mute = true;
    }
    return true;
}

} // namespace Tonwerk
