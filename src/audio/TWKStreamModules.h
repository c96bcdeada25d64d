#pragma once
// Components that put streams to work: find a stream (a player's output, one of its tracks, or a stream of an
// owner such as a splitter), then split it into mono streams, record it into memory caches, route a mono stream
// into a track, or write it to a WAV file from a chosen DSP time. A refusal while finding the stream disables the
// component (logged), as a component that cannot start does.

#include "audio/TWKAsyncWavWriter.h"
#include "audio/TWKAudioFile.h"
#include "audio/TWKAudioThreadStream.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace Tonwerk {

class TWKPlayer;

class ATWKStreamObserver {
public:
    virtual ~ATWKStreamObserver() = default;

    // Where the stream comes from: a player (its output, or with `streamIsTrack` its track `streamIndex`), or a
    // stream owner's stream `streamIndex`.
    TWKPlayer* player = nullptr;
    ITWKAudioThreadStreamOwner* streamComponent = nullptr;
    bool streamIsTrack = false;
    int streamIndex = 0;

    // The first-frame step: finds the stream; a refusal disables the component.
    virtual void Start();
    bool IsEnabled() const { return enabled; }
    ITWKAudioThreadStream* Stream() const { return stream; }

protected:
    // Throws TWKException "Cannot find TWKPlayer to observe track stream. ", "Track does not exist!" or
    // "Requested stream index does not exist.".
    void GetStream();
    bool enabled = true;
    bool started = false;
    ITWKAudioThreadStream* stream = nullptr;
};

class StreamSplitterModule final : public ATWKStreamObserver, public ITWKAudioThreadStreamOwner {
public:
    void Start() override;
    ITWKAudioThreadStream* GetAudioThreadStream(int index) override;
    int NbOfStreams() const override { return splitter ? splitter->NbOfStreams() : 0; }

private:
    std::unique_ptr<TWKAudioThreadStreamSplitter> splitter;
};

class StreamToCacheModule final : public ATWKStreamObserver {
public:
    bool allocateCacheInStart = false;
    double cacheDuration = 1.0;
    bool useManagedData = false;

    ~StreamToCacheModule() override;
    void Start() override;
    // One cache per channel of `duration` seconds. Throws TWKException when managed memory cannot hold one.
    void AllocateCaches(double duration, bool managedData);
    const std::vector<TWKData*>* Caches() const { return recorder ? &recorder->Caches() : nullptr; }
    int RecPosition() const { return recorder ? recorder->Position() : 0; }
    bool LoopedRec() const { return loopedCaching; }
    void SetLoopedRec(bool value);
    // Throws TWKException "No cache is setup." without a recorder or caches.
    void StartCaching(double dspTime, TWKAudioThreadStreamToCache::AtEndHandler onAtEnd = {});
    void StopCaching();
    void ReleaseCache();
    int CacheNumFrames() const { return cacheNumFrames; }

private:
    std::unique_ptr<TWKAudioThreadStreamToCache> recorder;
    int cacheNumFrames = 0;
    bool loopedCaching = false;
};

class StreamToTrackModule final : public ATWKStreamObserver {
public:
    int trackNumber = 0;
    bool exclusive = false;

    // Throws TWKException for a stream of more than one channel (the module is disabled) or a track that has a
    // contributor already.
    void Start() override;
    void Enable();
    void Disable();

private:
    std::unique_ptr<TWKAudioThreadStreamToTrack> router;
};

class StreamToWavModule final : public ATWKStreamObserver, public ITWKAudioThreadStreamClient {
public:
    std::string path;
    PathRelativeType pathType = PathRelativeType::ApplicationPersistentDataPath;

    ~StreamToWavModule() override;
    void Start() override;
    const std::string& SetPath(const std::string& newPath, PathRelativeType newPathType);
    // Arms a recording of `recNumFrames` frames (0 or less: until EndWriting) from `targetDspTime`. Throws
    // TWKException when the file cannot be created.
    void StartWriting(double targetDspTime, int recNumFrames);
    void EndWriting();
    void Disable();
    bool IsWriting() const { return writing.load(std::memory_order_acquire); }
    bool IsArmed() const { return waiting.load(std::memory_order_acquire); }
    const std::string& AbsolutePath() const { return absPath; }
    std::string FileURL() const { return absPath.empty() ? std::string() : TWKPathsHelper::URLFromFilePath(absPath); }
    // Main thread: waits until the last recording's file is finished; true when it was written whole.
    bool WaitForFile();

    void HandleAudioThreadStream(const float* data, int offset, bool emptyData, ITWKAudioThreadStream& stream) override;

private:
    std::unique_ptr<TWKAsyncWavWriter> writer;
    std::atomic<bool> writing{false};
    std::atomic<bool> waiting{false};
    bool subscribed = false;
    std::string absPath;
    double targetDspTime = 0.0;
    int writtenFrames = 0;
    int recFixedFrames = 0;
};

// An engine audio source: something that renders interleaved buffers of its own on the audio thread and hands
// each to a callback before it is heard.
class IEngineAudioSource {
public:
    using RenderCallback = std::function<void(float* data, int length, int channels)>;
    virtual ~IEngineAudioSource() = default;
    // An empty callback removes it; the source waits for a render under way before it returns.
    virtual void SetRenderCallback(RenderCallback callback) = 0;
};

// Offers the audio of an engine source as a stream ("MicrophoneStream"); without `playThrough` the source itself
// is heard only through the stream's clients.
class SourceToStreamModule final : public ITWKAudioThreadStreamOwner {
public:
    explicit SourceToStreamModule(IEngineAudioSource& source);
    ~SourceToStreamModule() override;
    SourceToStreamModule(const SourceToStreamModule&) = delete;
    SourceToStreamModule& operator=(const SourceToStreamModule&) = delete;

    std::atomic<bool> playThrough{false};
    ITWKAudioThreadStream* GetAudioThreadStream(int) override { return &proxy; }
    int NbOfStreams() const override { return 1; }

private:
    IEngineAudioSource* source;
    TWKAudioThreadStreamProxy proxy;
};

} // namespace Tonwerk
