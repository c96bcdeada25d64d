#pragma once
// The mixer. The audio output calls Mix once per buffer on the audio thread; the player adds into it every
// sample that is due. Samples reach it from the main thread to play at once (PlayData) or at a DSP time at
// least one buffer ahead (PlayDataScheduled). Each request is wrapped in a pooled TWKBufferedSample that
// remembers where its next chunk starts and how it is spread over the channels (a pan info) or into which
// track it goes. A sample may carry a mix callback (the voices use it to render every chunk themselves). After
// the samples the tracks mix in and the filter chain (master gain and clip at slot 999) runs.
//
// Threads. Main thread: play requests, clears, Stop, gains, tracks, listeners. Audio thread: Mix. Locks, each
// held only to splice a list or walk a short one, never across an allocation on the audio thread:
// - the mix lock (audio: the whole of each buffer; main: only to let go of samples at once, when a voice or a
//   track goes while the mixer may still reach it, so it waits for at most a buffer);
// - the scheduled queue's lock (main: link a wrapper in, clear; audio: mark due wrappers and move them out);
// - the lock of the samples to enqueue (main: link in, clear; audio: splice them into the playing list);
// - the pool's lock (either side pushes or pops one wrapper); a queue lock may be held while it is taken, never
//   the reverse;
// - the structure lock over the listener lists and the tracks (audio: while calling them).
// The playing list belongs to the audio thread. Wrappers come from the pool; the main thread makes new ones
// when it is empty. Each audio-side lock first tries without waiting and counts the times it had to wait
// (AudioThreadLockWaits), so that a benchmark can show the steady state never does.

#include "audio/ATWKPanInfo.h"
#include "audio/TWKData.h"
#include "audio/TWKFiltersHandler.h"
#include "audio/TWKPlayerListener.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

class IAudioOutput;

namespace Tonwerk {

class TWKPlayer;
class TWKTrack;
class TWKGainFilter;
class ITWKAudioThreadStream;
class TWKAudioThreadStreamProxy;

// A per-chunk callback: true lets the player mix the chunk from the sample's data; false means the callback
// handled the chunk (and the player neither mixes nor advances the sample).
//
// A callback keeps count of the wrappers that refer to it (on one player at a time). Going while the player may
// still call it, it first lets go of that player (LetGoOfPlayer, which the destructor runs too): the player
// drops its wrappers at once, after a buffer the audio thread may be mixing, so the audio thread never calls a
// callback that is gone. A class whose calls read its own members lets go in its own destructor, before they go.
class ITWKMixCallback {
public:
    ITWKMixCallback() = default;
    ITWKMixCallback(const ITWKMixCallback&) = delete;
    ITWKMixCallback& operator=(const ITWKMixCallback&) = delete;
    virtual ~ITWKMixCallback();
    virtual bool PlayerWillMixSample(TWKBufferedSample& sample, int length, std::span<float> audioBuffer) = 0;
    // The player let the sample go before its last chunk (a clear or a stop); either thread.
    virtual void PlayerDroppedSample() {}
    // Wrappers of a player that refer to the callback now.
    int QueuedWrappers() const { return queuedWrappers.load(std::memory_order_acquire); }
    // Main thread: the player it is queued on drops every wrapper that refers to it (telling it as a clear
    // does); waits for a buffer in progress. Nothing when it is not queued.
    void LetGoOfPlayer();

private:
    friend class TWKPlayer;
    friend class TWKBufferedSample;
    TWKPlayer* queuedOn = nullptr;           // main thread: the player of the last request
    std::atomic<int> queuedWrappers{0};      // raised by a request (main), lowered when a wrapper is pooled
};

class ITWKBufferedSampleOptions {
public:
    virtual ~ITWKBufferedSampleOptions() = default;
    // The sample ends after `numSamples` samples; its last `fadeLength` fade linearly from its gain to 0.
    virtual void SetEnd(int numSamples, int fadeLength) = 0;
    // False for the options of a refused request (whose SetEnd does nothing).
    virtual bool Accepted() const { return true; }
};

class TWKBufferedSample final : public ITWKBufferedSampleOptions {
public:
    int Id() const { return id; }
    bool IsFirstChunk() const { return isFirstChunk; }
    bool IsLastChunk() const { return isLastChunk; }
    void SetIsLastChunk(bool value) { isLastChunk = value; }
    ATWKPanInfo* PanInfo() const { return panInfo; }
    TWKData* AudioData() const { return audioData; }
    int NextIndex() const { return nextIndex; }
    void SetNextIndex(int value) { nextIndex = value; }
    int OffsetInBuffer() const { return offsetInBuffer; }
    TWKData& ProcessingBuffer() const;
    TWKTrack* Track() const { return track; }
    float PlayingGain() const { return gain; }
    TWKPlayer& Player() const { return *player; }
    // `length` samples of the data from NextIndex to the start of the processing buffer.
    void CacheToProcessingBuffer(int length);
    void SetEnd(int numSamples, int fadeLength) override;

private:
    friend class TWKPlayer;
    friend class SampleQueue;
    explicit TWKBufferedSample(TWKPlayer* owner);
    bool MixNow(std::span<float> audioBuffer, int bufferFrames);
    void ClearForPool();

    static std::atomic<int> counter;
    TWKPlayer* player;
    int id;
    bool isFirstChunk = true;
    bool isLastChunk = false;
    ATWKPanInfo* panInfo = nullptr;
    TWKData* audioData = nullptr; // retained while the wrapper holds it
    int offsetInBuffer = 0;
    int nextIndex = 0;
    TWKBufferedSample* next = nullptr;     // link in the queue that holds it
    TWKBufferedSample* poolNext = nullptr; // link in the pool
    bool shouldBeRemoved = false;
    double scheduledDspTime = 0.0;
    ITWKMixCallback* mixCallback = nullptr;
    float gain = 1.0f;
    TWKTrack* track = nullptr;
    // The samples to play (high half) and the length of the end fade (low half), published together.
    std::atomic<std::uint64_t> end{0};
    static std::uint64_t Pack(int count, int fade) {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(count)) << 32) | static_cast<std::uint32_t>(fade);
    }
};

// An intrusive singly linked list of wrappers, newest first.
class SampleQueue {
public:
    bool Empty() const { return head == nullptr; }
    TWKBufferedSample* Head() const { return head; }
    void Add(TWKBufferedSample* sample);
    // Links the other queue's chain in front, in its own order; the other queue is left as it was.
    void AddQueue(const SampleQueue& other);
    void Clear() { head = last = nullptr; }
    void ReleaseAllAndPool(TWKPlayer& player);
    // Empties `discarded`, then moves every flagged wrapper into it (flag cleared), keeping the others' order.
    void TrimAndKeepDiscarded(SampleQueue& discarded);
    // Unlinks every flagged wrapper and returns it to the player's pool.
    void TrimAndReleaseDiscarded(TWKPlayer& player);

private:
    // Unlinks every flagged wrapper, in order, and hands it to `take`.
    template <typename Take> void UnlinkFlagged(Take take);

    TWKBufferedSample* head = nullptr;
    TWKBufferedSample* last = nullptr;
};

class TWKPlayer : public std::enable_shared_from_this<TWKPlayer> {
public:
    static constexpr int InitialPoolSize = 30;

    // `output` gives the DSP time and is not owned; it must outlive the player's use of it. `processingBuffer`
    // is the shared scratch of 2 x buffer frames (the player makes its own when none is given).
    explicit TWKPlayer(IAudioOutput* output, TWKData* processingBuffer = nullptr);
    ~TWKPlayer();
    TWKPlayer(const TWKPlayer&) = delete;
    TWKPlayer& operator=(const TWKPlayer&) = delete;

    // The player voices use when none is given (the manager's); may be null.
    static const std::shared_ptr<TWKPlayer>& Default() { return defaultPlayer; }
    static void SetDefault(std::shared_ptr<TWKPlayer> player) { defaultPlayer = std::move(player); }

    // Main thread. A track number outside the track list throws std::out_of_range; a null sample is refused.
    ITWKBufferedSampleOptions& PlayData(TWKData* sample, int trackNb, float gain, ITWKMixCallback* callback = nullptr);
    ITWKBufferedSampleOptions& PlayData(TWKData* sample, ATWKPanInfo* panInfo, float gain,
                                        ITWKMixCallback* callback = nullptr);
    // Refused (nothing queued or retained; the returned options are not Accepted) when `dspTime` is earlier
    // than the DSP time plus one buffer.
    ITWKBufferedSampleOptions& PlayDataScheduled(TWKData* sample, double dspTime, int trackNb, float gain,
                                                 ITWKMixCallback* callback = nullptr);
    ITWKBufferedSampleOptions& PlayDataScheduled(TWKData* sample, double dspTime, ATWKPanInfo* panInfo, float gain,
                                                 ITWKMixCallback* callback = nullptr);
    void ClearScheduledSamples();
    // The playing samples are let go at the end of the next buffer the audio thread mixes (with a fade).
    void ClearPlayingSamples();
    // Every sample, scheduled, queued or playing, is let go at once (their callbacks told), after a buffer the
    // audio thread may be mixing: nothing of theirs is touched by the mixer afterwards.
    void ReleaseAllSamples();
    // Every wrapper that refers to `callback` is let go at once, as ReleaseAllSamples does.
    void LetGo(ITWKMixCallback* callback);
    void Stop();

    float Gain() const { return gainValue; }
    void SetGain(float value);
    bool Clip() const { return clipValue; }
    void SetClip(bool value);
    float ClipThreshold() const { return clipThresholdValue; }
    void SetClipThreshold(float value);
    int NbOfClippedSamples() const;

    template <typename T> T* AddTrack() {
        auto track = std::make_unique<T>();
        T* result = track.get();
        AppendTrack(std::move(track));
        return result;
    }
    TWKTrack* AddTrack();
    TWKTrack* GetTrack(int trackIndex) const;
    int NbOfTracks() const { return static_cast<int>(tracks.size()); }
    // The samples playing through the track (or through any, for ClearTracks) are let go first, as LetGo does,
    // so the mixer never reaches a track that is gone.
    void DeleteTrack(TWKTrack* track);
    void ClearTracks();
    TWKFiltersHandler& FiltersHandler() { return filters; }

    void AddWillMix(ITWKPlayerListener* listener) { AddListener(willMix, listener); }
    void RemoveWillMix(ITWKPlayerListener* listener) { RemoveListener(willMix, listener); }
    void AddDidMix(ITWKPlayerListener* listener) { AddListener(didMix, listener); }
    void RemoveDidMix(ITWKPlayerListener* listener) { RemoveListener(didMix, listener); }

    // The mixed output after the filters, one interleaved buffer per mix ("TWKPlayer <name>").
    ITWKAudioThreadStream& Stream() const;
    // Main thread: the output's DSP time.
    double DspTime() const;
    // Audio thread, inside Mix: the DSP time at the start of the buffer being mixed.
    double BufferDspTime() const { return bufferDspTime; }
    TWKData& ProcessingBuffer() const { return *processing; }

    // Audio thread: mixes into `data` (frames x channels interleaved floats, as the output gives it). A call
    // longer than the engine's buffer is mixed as several buffers.
    void Mix(float* data, int frames, int channels);

    // Diagnostics: wrappers made so far, and those in the pool (main thread).
    int WrappersCreated() const { return static_cast<int>(allWrappers.size()); }
    int PoolCount();
    // Process-wide: how often an audio-thread lock had to wait because another thread held it.
    static long long AudioThreadLockWaits() { return audioLockWaits.load(std::memory_order_relaxed); }
    // Takes `lock` on the audio thread, counting a wait when it is held elsewhere.
    static void LockOnAudioThread(std::mutex& lock);

private:
    friend class TWKBufferedSample;
    friend class SampleQueue;
    TWKBufferedSample* TakeWrapper();
    void Pool(TWKBufferedSample* sample);
    TWKBufferedSample* Prepare(TWKData* sample, float gain, ITWKMixCallback* callback);
    // Queues a prepared request for `dspTime` on a track or a pan; a time inside the next buffer is refused.
    ITWKBufferedSampleOptions& Schedule(TWKData* sample, double dspTime, TWKTrack* track, ATWKPanInfo* panInfo,
                                        float gain, ITWKMixCallback* callback);
    void AppendTrack(std::unique_ptr<TWKTrack> track);
    void AddListener(std::vector<ITWKPlayerListener*>& list, ITWKPlayerListener* listener);
    void RemoveListener(std::vector<ITWKPlayerListener*>& list, ITWKPlayerListener* listener);
    void MixBuffer(std::span<float> data, int frames, double now);
    // Main thread: lets go, at once, of every wrapper of every queue that `drop` picks (the mixer kept out by
    // mixLock meanwhile).
    template <typename Drop> void ReleaseNow(Drop drop);

    static thread_local std::shared_ptr<TWKPlayer> defaultPlayer; // the thread's manager's player
    static std::atomic<long long> audioLockWaits;

    IAudioOutput* output;
    // Held by the audio thread for each buffer it mixes; the main thread takes it only to let go of samples at
    // once (ReleaseAllSamples, LetGo, DeleteTrack), never in steady state. Taken before any other lock.
    std::mutex mixLock;
    std::vector<float> ownProcessing;
    std::unique_ptr<TWKData> ownProcessingView;
    TWKData* processing;

    std::mutex scheduledLock;
    SampleQueue scheduled; // guarded by scheduledLock
    std::mutex enqueueLock;
    SampleQueue toEnqueue; // guarded by enqueueLock
    SampleQueue discarded; // audio thread
    SampleQueue playing;   // audio thread
    std::mutex poolLock;
    TWKBufferedSample* poolHead = nullptr;                       // guarded by poolLock
    std::vector<std::unique_ptr<TWKBufferedSample>> allWrappers; // main thread (owner of every wrapper)

    std::atomic<bool> releasePlaying{false}; // set by the main thread, cleared by the audio thread
    std::atomic<bool> release{false};        // set once by the main thread

    std::mutex structureLock;
    std::vector<std::unique_ptr<TWKTrack>> tracks; // written by the main thread under structureLock
    std::vector<ITWKPlayerListener*> willMix;      // written by the main thread under structureLock
    std::vector<ITWKPlayerListener*> didMix;       // written by the main thread under structureLock

    TWKFiltersHandler filters;
    std::unique_ptr<TWKAudioThreadStreamProxy> stream;
    TWKGainFilter* gainFilter = nullptr;
    float gainValue = 1.0f;
    bool clipValue = true;
    float clipThresholdValue = 1.0f;

    double bufferDspTime = 0.0; // audio thread
    int bufferFrames = 0;       // audio thread
};

class TWKVoidSampleOptions final : public ITWKBufferedSampleOptions {
public:
    void SetEnd(int, int) override {}
    bool Accepted() const override { return false; }
};

} // namespace Tonwerk
