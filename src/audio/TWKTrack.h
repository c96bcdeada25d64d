#pragma once
// A mono bus of the mixer: samples played through a track are summed into its buffer instead of the output;
// once per output buffer the track runs its filter chain on the buffer and spreads it over the output channels
// with its own dynamic pan. A track may take one contributor that writes into its buffer on the audio thread.
//
// Threads: the active flag, the mute request and the contributor are written by the main thread and picked up
// by the audio thread at its next buffer (atomics); the buffer, its state flags and the mute in effect belong
// to the audio thread; per-channel gains pass through the pan info's own hand-over.

#include "audio/TWKDynamicPanInfo.h"
#include "audio/TWKFiltersHandler.h"
#include "audio/TWKPlayerListener.h"

#include <atomic>
#include <memory>
#include <span>
#include <vector>

namespace Tonwerk {

class TWKData;
class TWKPlayer;
class ITWKAudioThreadStream;
class TWKAudioThreadStreamProxy;

class ITWKTrackContributor {
public:
    virtual ~ITWKTrackContributor() = default;
    // Audio thread: true when it wrote something into the buffer.
    virtual bool MixToTrack(TWKData& trackMonoBuffer, int trackNb) = 0;
};

class TWKTrack : public ITWKPlayerListener {
public:
    TWKTrack();
    ~TWKTrack() override;

    void InitTrack(TWKPlayer* parentPlayer, int trackNb);
    void Enable();
    void Disable();
    void TrackNbDidChange(int value) { trackNumber = value; }
    int TrackNb() const { return trackNumber; }

    bool Mute() const { return nextMute.load(std::memory_order_relaxed); }
    // A change takes effect at the next buffer, with a one-buffer fade.
    void SetMute(bool value);
    float StereoGain() const { return stereoGain; }
    void SetStereoGain(float value);
    float StereoPan() const { return stereoPan; }
    void SetStereoPan(float value);
    float GetGainForChannel(int channel) const;
    void SetGainForChannel(float gain, int channel);
    bool SubscribeContributor(ITWKTrackContributor* contributor);
    bool UnsubscribeContributor(ITWKTrackContributor* contributor);

    TWKDynamicPanInfo* PanInfo() const { return panInfo.get(); }
    TWKData* TrackBuffer() const { return buffer.get(); }
    TWKFiltersHandler& FiltersHandler() { return *filters; }
    // The track's buffer after its filters, one mono buffer per mix ("Track N stream"); null before InitTrack.
    ITWKAudioThreadStream* Stream() const;
    static int NbOfMixedSamples() { return mixedSamples.load(std::memory_order_relaxed); }

    // Audio thread.
    void PlayerWillMix() override;
    void MixFrom(const TWKData& data, int index, int offsetInBuffer, int length, float gain);
    bool FXAndMixTo(std::span<float> audioBuffer);

private:
    void PassGains();

    static std::atomic<int> mixedSamples;
    int trackNumber = 0;
    TWKPlayer* player = nullptr; // the owner
    std::unique_ptr<TWKDynamicPanInfo> panInfo;
    std::vector<float> bufferStorage;
    std::unique_ptr<TWKData> buffer;
    std::unique_ptr<TWKFiltersHandler> filters;
    std::unique_ptr<TWKAudioThreadStreamProxy> stream;
    std::atomic<ITWKTrackContributor*> contributor{nullptr};
    std::atomic<bool> nextMute{false};
    std::atomic<bool> shouldToggleMute{false};
    bool mute = false;         // audio thread
    bool hasData = false;      // audio thread
    bool bufferIsDirty = true; // audio thread
    std::atomic<bool> active{false};
    std::vector<float> gains; // main thread
    float stereoGain = 1.0f;
    float stereoPan = 0.5f;
};

} // namespace Tonwerk
