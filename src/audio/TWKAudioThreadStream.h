#pragma once
// Streams: listening to audio buffers while they are produced on the audio thread (a player's mixed output, a
// track's buffer, or one channel split off another stream). A stream describes its buffer and calls its clients
// synchronously, once per buffer, with the data and a flag that says the buffer is silent.
//
// Clients sit in a fixed row of slots: joining and leaving never allocate and never block the audio thread, and a
// client may leave from inside a broadcast. A client that leaves from another thread is never called again once
// RemoveAudioThreadStreamClient has returned (it waits for a broadcast under way to finish).

#include "audio/TWKData.h"
#include "audio/TWKDataAllocator.h"
#include "audio/TWKTrack.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Tonwerk {

class TWKTrack;
class ITWKAudioThreadStream;

class ITWKAudioThreadStreamClient {
public:
    virtual ~ITWKAudioThreadStreamClient() = default;
    // Audio thread: NbOfChannels x BufferSizePerChannel values from data[offset], interleaved; valid only during
    // the call. With `emptyData` the buffer is silent and need not be read.
    virtual void HandleAudioThreadStream(const float* data, int offset, bool emptyData,
                                         ITWKAudioThreadStream& stream) = 0;
};

class ITWKAudioThreadStream {
public:
    virtual ~ITWKAudioThreadStream() = default;
    // Throws TWKException when the stream has no room for another client.
    virtual void AddAudioThreadStreamClient(ITWKAudioThreadStreamClient* client) = 0;
    virtual void RemoveAudioThreadStreamClient(ITWKAudioThreadStreamClient* client) = 0;
    virtual int NbOfChannels() const = 0;
    virtual int BufferSizePerChannel() const = 0;
    virtual const std::string& StreamName() const = 0;
};

class ITWKAudioThreadStreamOwner {
public:
    virtual ~ITWKAudioThreadStreamOwner() = default;
    virtual ITWKAudioThreadStream* GetAudioThreadStream(int streamIndex) = 0;
    virtual int NbOfStreams() const = 0;
};

// Audio thread: for a client armed to start at `targetDspTime` (moved up to now when already past), the frames to
// skip in the buffer being mixed when the start falls inside it, else -1 (the buffer is ignored).
int FramesToStartInThisBuffer(double& targetDspTime);

class TWKAudioThreadStreamProxy final : public ITWKAudioThreadStream {
public:
    static constexpr int MaxClients = 16;

    TWKAudioThreadStreamProxy(int bufferSizePerChannel, int nbOfChannels, std::string streamName);

    void AddAudioThreadStreamClient(ITWKAudioThreadStreamClient* client) override;
    void RemoveAudioThreadStreamClient(ITWKAudioThreadStreamClient* client) override;
    int NbOfChannels() const override { return nbOfChannels; }
    int BufferSizePerChannel() const override { return bufferSizePerChannel; }
    const std::string& StreamName() const override { return streamName; }
    bool HasClient() const { return clientCount.load(std::memory_order_acquire) > 0; }

    // Audio thread: every client, in slot order.
    void BroadcastStream(const float* data, int offset, bool isEmptyData);

private:
    int bufferSizePerChannel;
    int nbOfChannels;
    std::string streamName;
    std::array<std::atomic<ITWKAudioThreadStreamClient*>, MaxClients> clients{};
    std::atomic<int> clientCount{0};
    std::atomic<int> broadcasting{0};
};

// Splits an interleaved stream into mono streams, named after it with " split " and the channel number. A channel
// is copied only while its stream has clients.
class TWKAudioThreadStreamSplitter final : public ITWKAudioThreadStreamClient, public ITWKAudioThreadStreamOwner {
public:
    TWKAudioThreadStreamSplitter(ITWKAudioThreadStream& stream, TWKDataAllocationMode bufferAllocationMode);
    ~TWKAudioThreadStreamSplitter() override;
    TWKAudioThreadStreamSplitter(const TWKAudioThreadStreamSplitter&) = delete;
    TWKAudioThreadStreamSplitter& operator=(const TWKAudioThreadStreamSplitter&) = delete;

    ITWKAudioThreadStream* GetAudioThreadStream(int index) override;
    int NbOfStreams() const override { return static_cast<int>(proxies.size()); }
    void HandleAudioThreadStream(const float* data, int offset, bool emptyData, ITWKAudioThreadStream& stream) override;
    void Dispose();

private:
    std::vector<std::unique_ptr<TWKAudioThreadStreamProxy>> proxies;
    std::vector<float> buffer; // one buffer of frames, made beforehand
    int sourceChannels = 1;
    ITWKAudioThreadStream* sourceStream;
    bool disposed = false;
};

// Records a stream into mono caches from a DSP time: once (then it leaves the stream) or in a loop.
class TWKAudioThreadStreamToCache final : public ITWKAudioThreadStreamClient {
public:
    // Audio thread: the caches are full; `willLoop` says whether recording goes on from their start.
    using AtEndHandler = std::function<void(const std::vector<TWKData*>& caches, bool willLoop)>;

    TWKAudioThreadStreamToCache(ITWKAudioThreadStream& stream, std::vector<TWKData*> caches = {},
                                AtEndHandler handler = {});
    ~TWKAudioThreadStreamToCache() override;

    const std::vector<TWKData*>& Caches() const { return caches; }
    // Stops and lets the current caches go, then takes the new ones (retained). Throws TWKException unless there
    // is one cache per channel, all of one length.
    void SetCaches(std::vector<TWKData*> value);
    void ReleaseCache();
    // Arms the recorder for `targetDspTime` (a time already past: the next buffer). Ignored while armed or
    // recording.
    void Start(double targetDspTime, AtEndHandler handler = {});
    void Stop();
    bool Loop = false;
    bool Overdub = false;
    int Position() const { return position.load(std::memory_order_acquire); }
    bool IsRecording() const { return doCache.load(std::memory_order_acquire); }

    void HandleAudioThreadStream(const float* data, int offset, bool emptyData, ITWKAudioThreadStream& stream) override;

private:
    void Write(const float* data, int offset, int from, int frames);

    AtEndHandler onEnd;
    std::vector<TWKData*> caches;
    ITWKAudioThreadStream* stream;
    std::atomic<bool> doCache{false};
    std::atomic<int> position{0};
    std::atomic<bool> waiting{false};
    bool subscribed = false;
    int numFramesPerRead;
    int cacheFrames = 0;
    double targetDspTime = 0.0;
};

class TWKPlayer;

// Routes a mono stream into a player track, as the track's one contributor.
class TWKAudioThreadStreamToTrack final : public ITWKAudioThreadStreamClient, public ITWKTrackContributor {
public:
    TWKAudioThreadStreamToTrack(TWKTrack& track, ITWKAudioThreadStream& stream, bool exclusive);
    ~TWKAudioThreadStreamToTrack() override;

    // Throws TWKException "Track N already has a contributor." when another contributor is there.
    void Start();
    void Stop();
    TWKTrack* TargetTrack() const { return track; }
    // Throws TWKException "track N already has a contributor" when the new track has another.
    void SetTargetTrack(TWKTrack& value);
    bool Exclusive = false;

    void HandleAudioThreadStream(const float* data, int offset, bool emptyData, ITWKAudioThreadStream& stream) override;
    bool MixToTrack(TWKData& trackMonoBuffer, int trackNb) override;

private:
    TWKTrack* track;
    ITWKAudioThreadStream* stream;
    const float* streamBuffer = nullptr; // the last buffer received (valid within the mix that produced it)
    int streamOffset = 0;
    bool streamDataEmpty = true;
    bool started = false;
};

// Hands one buffer at a time of a stream over to the main thread: the audio thread copies a buffer only while
// the main thread is ready for one; the main thread's Update sees it once.
class ATWKChunkCopyClient : public ITWKAudioThreadStreamClient {
public:
    ATWKChunkCopyClient();
    ~ATWKChunkCopyClient() override;

    // The stream to observe (or none); `observedChannel` is the channel copied from an interleaved stream.
    void Observe(ITWKAudioThreadStream* stream, int observedChannel = 0);
    // Main thread, once per frame.
    void Update();
    const std::vector<float>& Data() const { return data; }

    void HandleAudioThreadStream(const float* samples, int offset, bool emptyData,
                                 ITWKAudioThreadStream& stream) override;

protected:
    virtual void HandleAudioDataUpdate() = 0;
    virtual void HandleNoMoreData() = 0;
    // The copied buffer, for a client that transforms it in place during HandleAudioDataUpdate.
    std::vector<float>& MutableData() { return data; }

private:
    std::vector<float> data;
    ITWKAudioThreadStream* observedStream = nullptr;
    int channel = 0;
    std::atomic<bool> dataIsUpdated{false};
    std::atomic<bool> receivedZeroData{false};
    std::atomic<bool> needsData{true};
    bool inZeroState = true;
};

} // namespace Tonwerk
