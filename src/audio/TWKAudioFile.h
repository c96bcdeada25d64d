#pragma once
// Reading audio files into sample views: 16-bit PCM WAV through our own parser, Ogg Vorbis through the system's
// Vorbis decoder. A reader reports channels, rate and frames and hands out interleaved float frames in chunks.
//
// Readers take outside files: a header that lies (a data chunk longer than the file, a zero block size, a
// stream that claims more frames than its bytes can hold) is refused or cut to what the file holds, so nothing
// allocates more than the file can fill. Every failure is a TWKException with a message for the log.
//
// `TWKAudioLoader::LoadSync` reads a whole file into one view per channel, in the allocation mode asked for.

#include "audio/TWKData.h"
#include "audio/TWKDataAllocator.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace Tonwerk {

enum class PathRelativeType { ApplicationDataPath = 0, ApplicationPersistentDataPath = 1, StreamingAssets = 2, Absolute = 3 };

// A view over a float array of its own, which goes with the last Release (or at once when released unretained).
class TWKOwnedData final : public TWKData {
public:
    static TWKOwnedData* Make(int length);

protected:
    void Discard() override { delete this; }

private:
    explicit TWKOwnedData(std::unique_ptr<float[]> values, int length);
    std::unique_ptr<float[]> storage;
};

class ATWKAudioFile {
public:
    virtual ~ATWKAudioFile() = default;

    // ".wav" or ".ogg" (the extension compared in lower case). Throws TWKException "Unrecognized extension: .x",
    // "No such file!", or the reader's header error.
    static std::unique_ptr<ATWKAudioFile> OpenAudioFileAtPath(const std::string& path);
    // `format` is "wav" or "ogg" exactly; throws TWKException "Unrecognized format: x" otherwise.
    static std::unique_ptr<ATWKAudioFile> OpenAudioFileFromStream(std::unique_ptr<std::istream> stream,
                                                                  const std::string& format);

    virtual int Channels() const = 0;
    virtual int SampleRate() const = 0;
    virtual int NumFrames() const = 0;
    virtual int ReadPosition() const = 0;
    virtual void SetReadPosition(int frames) = 0;
    // Reads up to `numFrames` interleaved frames into target[offset...]; returns the frames read (0 at the end).
    virtual int ReadNextChunk(float* target, int offset, int numFrames) = 0;

    // Null when opened from a stream.
    const std::string& FilePath() const { return filePath; }
    std::string FileName() const;

protected:
    // The one rule every reader holds its header to: at least one channel, no more than the engine mixes, and a
    // sample rate of at least 1 Hz. Throws TWKException naming what is wrong.
    static void CheckStreamFormat(long long channels, long long sampleRate);

    std::string filePath;
};

class WavFile final : public ATWKAudioFile {
public:
    static constexpr int BUFFER_LENGTH = 16384;
    static constexpr int BYTES_BUFFER_LENGTH = 32768;

    // Parses the header (throws TWKException with the header error); the stream is left at the first sample.
    explicit WavFile(std::unique_ptr<std::istream> stream, std::string path = {});

    int Channels() const override { return channels; }
    int SampleRate() const override { return sampleRate; }
    int NumFrames() const override { return numFrames; }
    int ReadPosition() const override;
    void SetReadPosition(int frames) override;
    int ReadNextChunk(float* target, int offset, int numFrames) override;
    int HeaderSize() const { return headerSize; }

private:
    std::unique_ptr<std::istream> stream;
    long long eofPosition = 0;
    int channels = 0;
    int sampleRate = 0;
    int numFrames = 0;
    int blockAlign = 0;
    int headerSize = 44;
    std::vector<std::uint8_t> bytes; // this reader's own conversion buffer
};

class OggFile final : public ATWKAudioFile {
public:
    // Throws TWKException when the stream is not Ogg Vorbis.
    explicit OggFile(std::unique_ptr<std::istream> stream, std::string path = {});
    ~OggFile() override;

    int Channels() const override { return channels; }
    int SampleRate() const override { return sampleRate; }
    int NumFrames() const override { return numFrames; }
    int ReadPosition() const override;
    void SetReadPosition(int frames) override;
    int ReadNextChunk(float* target, int offset, int numFrames) override;

private:
    struct Decoder;
    std::unique_ptr<Decoder> decoder;
    int channels = 0;
    int sampleRate = 0;
    int numFrames = 0;
};

struct TWKPathsHelper {
    // Folders the relative types resolve against; set by the application at start (tests set their own).
    static std::string& ApplicationDataFolder();
    static std::string& PersistentDataFolder();
    static std::string& StreamingAssetsFolder();

    static std::string GetAbsolutePath(const std::string& relativePath, PathRelativeType type, bool createDirectory);
    // The path with ".wav" unless it ends in exactly ".wav", then resolved as GetAbsolutePath does.
    static std::string PathForWavFile(const std::string& relativePath, PathRelativeType type, bool createDirectory);
    static std::string URLFromFilePath(const std::string& path) { return "file://" + path; }
};

// What the audio toolkit reads of an engine audio clip: its frames, channels, name and interleaved float data.
class IEngineAudioClip {
public:
    virtual ~IEngineAudioClip() = default;
    virtual int Samples() const = 0; // frames
    virtual int Channels() const = 0;
    virtual const std::string& Name() const = 0;
    // Up to `target.size()` interleaved values from the clip's start; false when the clip cannot be read.
    virtual bool GetData(std::span<float> target) const = 0;
};

struct TWKAudioClipExtensions {
    // As many values as the clip has frames, in one view (meant for one-channel clips); null when the clip cannot
    // be read or no container could be had. Fixed views are named "ClipData: <name>".
    static TWKData* ToTWKData(const IEngineAudioClip& clip, TWKDataAllocationMode mode);
    // One view per channel ("<name> channel<i> data" when fixed); empty when any could not be had.
    static std::vector<TWKData*> ExtractChannels(const IEngineAudioClip& clip, TWKDataAllocationMode mode);
};

enum class LoadOperationStatus { Configuring = 0, Scheduled = 1, Loading = 2, Cancelled = 3, Failed = 4, Done = 5 };
enum class LoadOperationFailReason {
    Unknown = 0,
    CannotOpenFile = 1,
    NoLargeEnoughChunkInAllocator = 2,
    OutOfPreAllocatedMemory = 3
};

class TWKSampleBank;

// A list of files loaded one after another by the loader's background worker. Callbacks run on the main thread
// (in TWKAudioLoader::Update); each finished file hands over one unretained view per channel.
class ATWKLoadingOperation {
public:
    using FileLoadProgressHandler = std::function<void(float progress, const std::string& fileName)>;
    using FileLoadedHandler = std::function<void(const std::vector<TWKData*>& audioData, const std::string& fileName)>;
    using OperationCompletedHandler = std::function<void(ATWKLoadingOperation& operation)>;

    virtual ~ATWKLoadingOperation() = default;
    // False unless configuring, the extension is ".wav" or ".ogg" (any case) and the file exists.
    virtual bool AddFile(const std::string& relativePath, PathRelativeType pathType) = 0;

    FileLoadProgressHandler OnFileLoadProgress;
    FileLoadedHandler OnFileWasLoaded;
    OperationCompletedHandler OnOperationCompleted;
    LoadOperationStatus Status() const { return status.load(std::memory_order_acquire); }
    LoadOperationFailReason FailReason() const { return failReason; }
    const std::string& CurrentFileName() const { return currentFileName; }

protected:
    std::atomic<LoadOperationStatus> status{LoadOperationStatus::Configuring};
    LoadOperationFailReason failReason = LoadOperationFailReason::Unknown;
    std::string currentFileName;
};

// Loads files on a background worker, one operation at a time, each file after the other; reports progress and
// finished files on the main thread when Update runs. The worker only reads and decodes into memory of its own:
// views of the engine's allocator (managed or fixed modes) are taken on the main thread as each file is handed
// over, since the allocator is the main thread's.
class TWKAudioLoader {
public:
    class LoadingOperation;

    static TWKAudioLoader& SharedInstance();
    TWKAudioLoader() = default;
    ~TWKAudioLoader();
    TWKAudioLoader(const TWKAudioLoader&) = delete;
    TWKAudioLoader& operator=(const TWKAudioLoader&) = delete;

    std::shared_ptr<ATWKLoadingOperation> NewOperation(int numFilesToLoad, TWKDataAllocationMode allocationMode,
                                                       ATWKLoadingOperation::FileLoadedHandler onFileWasLoaded,
                                                       bool forceMono);
    void EnqueueOperation(const std::shared_ptr<ATWKLoadingOperation>& operation);
    // Every file that is accepted goes to the bank's AddLoadedFile as it finishes.
    std::shared_ptr<ATWKLoadingOperation> LoadFilesToSampleBank(
        const std::vector<std::string>& filePaths, PathRelativeType pathType, TWKSampleBank& targetBank,
        TWKDataAllocationMode allocationMode, ATWKLoadingOperation::OperationCompletedHandler onOperationCompleted,
        bool forceMono);
    // Throws TWKException "No such directory!" for a missing folder; an empty one does nothing.
    std::shared_ptr<ATWKLoadingOperation> LoadFolderToSampleBank(
        const std::string& folderPath, PathRelativeType pathType, TWKSampleBank& targetBank,
        TWKDataAllocationMode allocationMode, ATWKLoadingOperation::OperationCompletedHandler onOperationCompleted,
        bool forceMono);
    void CancelPendingOperations();
    // Main thread, once per frame: delivers the worker's progress, files and completions.
    void Update();
    bool IsIdle() const;

    // One view per channel of the whole file, unretained and unnamed; empty when a container could not be had
    // (every container made is given back then). Unmanaged views own their array (TWKOwnedData).
    static std::vector<TWKData*> LoadSync(ATWKAudioFile& file, TWKDataAllocationMode allocationMode);

private:
    struct Event;
    void StartNext();
    void Work(std::shared_ptr<LoadingOperation> operation);
    void Post(Event event);

    std::shared_ptr<LoadingOperation> current;
    std::vector<std::shared_ptr<LoadingOperation>> pending;
    std::thread worker;
    std::atomic<bool> cancel{false};
    mutable std::mutex eventsLock;
    std::vector<Event> events;
};

} // namespace Tonwerk
