#pragma once
// A voice: a sample rendered chunk by chunk on the audio thread as its player's mix callback. It can be
// pitched (resampled, also backwards), started at a position, looped (with a callback that may refuse the
// loop), faded in, faded out now or from a scheduled DSP time, stopped gracefully at the end of the next chunk
// and passed through its own filters.
//
// Threads. Main thread: play requests, ElegantStop, FadeOutAndStop, ScheduleFadeOut, Pitch, Loop, Reset,
// SetData, filters (while ReadyToPlay). Audio thread: PlayerWillMixSample. The status, the stop and abort
// requests, Pitch, Loop and StartPosition are atomics. A fade-out asked while playing is handed over as one
// atomic duration; a scheduled fade as one complete description under a lock that the audio thread only ever
// tries (a chunk that finds it held picks the fade up at the next chunk), so the audio thread never waits. The
// fader itself belongs to the audio thread. A voice destroyed while queued or playing lets go of its player
// first (the player drops it at once, after a buffer in progress), so it is ReadyToPlay when it goes.

#include "audio/ATWKFilter.h"
#include "audio/TWKData.h"
#include "audio/TWKPlayer.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace Tonwerk {

class TWKPlayer;

class ATWKWrappedSample : public ITWKMixCallback {
public:
    enum class Status : int { ReadyToPlay = 0, Scheduled = 1, Playing = 2 };

    ATWKWrappedSample(ITWKDataOwner* owner, ATWKPanInfo* panInfo) : dataOwner(owner), pan(panInfo) {}

    // Each does nothing unless ReadyToPlay. Without a player, the default one. A request the player refuses
    // (a scheduled time inside the current buffer) leaves the voice ReadyToPlay.
    void PlayPanned(float gain) { PlayPanned(TWKPlayer::Default().get(), gain); }
    void PlayPanned(TWKPlayer* player, float gain);
    void PlayThroughTrack(int trackNb, float gain) { PlayThroughTrack(TWKPlayer::Default().get(), trackNb, gain); }
    void PlayThroughTrack(TWKPlayer* player, int trackNb, float gain);
    void PlayScheduled(double dspTime, float gain) { PlayScheduled(TWKPlayer::Default().get(), dspTime, gain); }
    void PlayScheduled(TWKPlayer* player, double dspTime, float gain);
    void PlayScheduledThroughTrack(double dspTime, int trackNb, float gain) {
        PlayScheduledThroughTrack(TWKPlayer::Default().get(), dspTime, trackNb, gain);
    }
    void PlayScheduledThroughTrack(TWKPlayer* player, double dspTime, int trackNb, float gain);
    void ElegantStop() { stopRequested.store(true, std::memory_order_release); }

    Status PlayingStatus() const { return status.load(std::memory_order_acquire); }
    bool StopsEarly() const { return stopsEarly.load(std::memory_order_relaxed); }
    void SetStopsEarly(bool value) { stopsEarly.store(value, std::memory_order_relaxed); }
    double MaxDuration() const { return maxDuration.load(std::memory_order_relaxed); }
    void SetMaxDuration(double value) { maxDuration.store(value, std::memory_order_relaxed); }

protected:
    bool BeginPlay(TWKPlayer* player, double startDspTime);
    void EndPlay(const ITWKBufferedSampleOptions& options);

    std::atomic<Status> status{Status::ReadyToPlay};
    ITWKDataOwner* dataOwner;
    ATWKPanInfo* pan;
    std::atomic<bool> stopsEarly{false};
    std::atomic<double> maxDuration{0.0};
    std::atomic<bool> stopRequested{false};
    double endDspTime = 0.0;         // written before the request is queued, read by the audio thread
    TWKPlayer* lastPlayer = nullptr; // main thread: the player of the last request
};

class TWKRealTimeSample final : public ATWKWrappedSample {
public:
    using SampleWillLoopHandler = std::function<bool(TWKRealTimeSample&)>;

    struct FadeInfo {
        float FromGain = -1.0f; // below 0: from the fader's current gain
        float ToGain = 0.0f;
        double StartDspTime = 0.0; // 0: at the first chunk that applies it
        double Duration = 0.0;
    };

    TWKRealTimeSample(ITWKDataOwner* owner, ATWKPanInfo* panInfo);
    // The flag is no longer used; says so in the log.
    TWKRealTimeSample(ITWKDataOwner* owner, ATWKPanInfo* panInfo, bool canPitchShift);
    ~TWKRealTimeSample() override;

    bool PlayerWillMixSample(TWKBufferedSample& sample, int length, std::span<float> audioBuffer) override;
    // A clear or a stop of the player let the voice go: it is ready to play again.
    void PlayerDroppedSample() override { status.store(Status::ReadyToPlay, std::memory_order_release); }

    double Pitch() const { return pitch.load(std::memory_order_relaxed); }
    // A magnitude below 0.01 becomes 0.01 with the value's sign; exactly 0 stays 0.
    void SetPitch(double value);
    bool Loop() const { return loop.load(std::memory_order_relaxed); }
    void SetLoop(bool value) { loop.store(value, std::memory_order_relaxed); }
    int StartPosition() const { return startPosition.load(std::memory_order_relaxed); }
    void SetStartPosition(int value) { startPosition.store(value, std::memory_order_relaxed); }
    bool FadesIn() const { return fadesIn.load(std::memory_order_relaxed); }
    void SetFadesIn(bool value) { fadesIn.store(value, std::memory_order_relaxed); }
    double FadeInDuration() const { return fadeInDuration.load(std::memory_order_relaxed); }
    void SetFadeInDuration(double value) { fadeInDuration.store(value, std::memory_order_relaxed); }
    // Set while ReadyToPlay.
    void SetLoopCallback(SampleWillLoopHandler handler) { willLoop = std::move(handler); }

    // While ReadyToPlay: moves the read position (one at or beyond the data's end becomes 0) and the start.
    void Seek(int samplePos);
    // While ReadyToPlay only.
    void SetData(ITWKDataOwner* owner);
    void Reset();
    void FadeOutAndStop(double fadeDuration);
    void ScheduleFadeOut(double fadeStartDspTime, double fadeDuration);

    // While ReadyToPlay: a new filter at the end, or at `index` (held to 0 .. the count).
    template <typename T> T* AddFilter() { return AddFilter<T>(static_cast<int>(filters.size())); }
    template <typename T> T* AddFilter(int index) {
        const int at = std::clamp(index, 0, static_cast<int>(filters.size()));
        auto filter = std::make_unique<T>();
        T* result = filter.get();
        filters.insert(filters.begin() + at, std::move(filter));
        return result;
    }
    // While ReadyToPlay: destroys the filter; false when it is not one of the voice's.
    bool RemoveFilter(ATWKMonoFilter* filter);
    int NbOfFilters() const { return static_cast<int>(filters.size()); }
    ATWKMonoFilter* GetFilter(int index) const {
        return index >= 0 && index < static_cast<int>(filters.size()) ? filters[static_cast<std::size_t>(index)].get()
                                                                      : nullptr;
    }
    void ResetFilters();
    void Dispose();

private:
    struct Fader {
        float from = 1.0f;
        float to = 1.0f;
        float lastGain = 1.0f;
        double start = 0.0;
        double duration = 0.0;
        double end = 0.0;
        bool started = false; // false: the fade starts at the first chunk that applies it
        void Set(const FadeInfo& info);
        int DoFade(TWKData& target, double t0, int n);
    };

    SampleWillLoopHandler willLoop;
    std::atomic<int> startPosition{0};
    std::atomic<bool> fadesIn{false};
    std::atomic<double> pitch{1.0};
    TWKDataSource source; // audio thread while playing; main thread while ReadyToPlay
    std::atomic<bool> loop{false};
    std::vector<std::unique_ptr<ATWKMonoFilter>> filters;
    std::atomic<bool> fading{false};
    std::atomic<double> fadeInDuration{1.0};
    std::mutex scheduledFadeLock;
    FadeInfo scheduledFade; // guarded by scheduledFadeLock
    std::atomic<bool> hasScheduledFade{false};
    std::atomic<double> fadeOutRequest{-1.0}; // a duration, or below 0 for none
    std::atomic<bool> abortRequested{false};
    Fader fader; // audio thread
};

} // namespace Tonwerk
