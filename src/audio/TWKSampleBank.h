#pragma once
// Sample banks: named, retained sample views, looked up by name or position, filled from a sound bank (a list
// of sample files for one output rate), by code, or from loaded files. The active bank adds a cache of processed
// copies (resampled to a pitch and shaped by an envelope) that pulsed patterns play. The looped sample is a voice
// that repeats its data a set number of times.
//
// Main thread only, but for the looped voice's mix callback (audio thread). A processed copy never overwrites a
// container a player still holds: it takes a fresh one.

#include "audio/TWKAudioFile.h"
#include "audio/TWKData.h"
#include "audio/TWKDataAllocator.h"
#include "audio/TWKEnvelope.h"
#include "audio/TWKRealTimeSample.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace Tonwerk {

class TWKPlayer;

struct TWKSampleInfo {
    std::string Name;
    int MidiCode = 0;
    std::string PathInResources;
    int NumChannels = 0;
    int SamplesPerChannel = 0;
    std::string Guid;
    bool IsStreamingAsset = false;

    long long UncompressedBytesInMemory() const {
        return static_cast<long long>(NumChannels) * SamplesPerChannel * 4;
    }
    // Null unless a streaming asset; else the streaming-assets folder joined with the path.
    std::optional<std::string> GetStreamingAssetFullPath() const;
};

// Where packaged samples come from (the game's sample database); set by the layer that owns them.
class ITWKResourceSamples {
public:
    virtual ~ITWKResourceSamples() = default;
    virtual TWKData* GetSampleData(const std::string& name) = 0;
};

class TWKSoundBank {
public:
    // Throws TWKException "Sound Bank's sample rate is already set." on a second call.
    void Init(int sampleRate);
    int SampleRate() const { return sampleRate; }

    // The name is the file name without extension for a streaming asset, the path as given otherwise.
    void AddSample(const std::string& pathInResources, const std::string& guid, int numChannels, int samplesPerChannel,
                   bool isStreamingAsset);
    void RemoveSample(const std::string& name);
    bool ContainsSampleNamed(const std::string& name) const;
    const TWKSampleInfo* GetSampleInfo(const std::string& name) const;
    const std::vector<TWKSampleInfo>& SampleInfos() const { return sampleInfos; }
    std::vector<TWKSampleInfo>& MutableSampleInfos() { return sampleInfos; }
    int SizeOfShortestSample() const;
    int SizeOfLongestSample() const;
    long long TotalUncompressedBytes() const { return totalUncompressedBytes; }
    const std::string& HumanReadableUncompressedSize();

    std::map<std::string, TWKData*> LoadAll(TWKDataAllocationMode mode);
    std::map<std::string, TWKData*> LoadSamplesNamed(const std::vector<std::string>& names, TWKDataAllocationMode mode);
    std::vector<std::string> GetFullPathsInStreamingAssets(const std::vector<std::string>& names) const;

    static void SetResourceSamples(ITWKResourceSamples* samples) { resourceSamples = samples; }

private:
    void LoadSample(const TWKSampleInfo& info, std::map<std::string, TWKData*>& target, TWKDataAllocationMode mode);
    static void LoadSampleFromStreamingAssets(TWKDataAllocationMode mode, const TWKSampleInfo& info,
                                              std::map<std::string, TWKData*>& loaded);
    static void LoadSampleFromResources(const TWKSampleInfo& info);

    int sampleRate = 0;
    std::vector<TWKSampleInfo> sampleInfos;
    long long totalUncompressedBytes = 0;
    std::string humanReadable; // cache; empty after a change
    static ITWKResourceSamples* resourceSamples;
};

class TWKProcessedSamplesCache;

// A processed copy of a sample: resampled to a pitch and shaped by an envelope, refilled when either changes.
class ITWKProcessedSample : public IRetainable, public ITWKDataOwner {
public:
    virtual double Pitch() const = 0;
    virtual void SetPitch(double pitch) = 0;
    virtual ITWKBufferedSampleOptions* PlayScheduled(TWKPlayer* player, double dspTime, int trackNb, float gain) = 0;
    virtual ITWKBufferedSampleOptions* Play(TWKPlayer* player, int trackNb, float gain) = 0;
    virtual void UpdateAudioData() = 0;
};

class TWKSampleBank {
public:
    // Chooses the candidate sound bank of the output rate; loads it at once when `loadInAwake`.
    explicit TWKSampleBank(std::vector<std::shared_ptr<TWKSoundBank>> soundBanks = {}, bool loadInAwake = true,
                           int extraCapacity = 0);
    virtual ~TWKSampleBank();
    TWKSampleBank(const TWKSampleBank&) = delete;
    TWKSampleBank& operator=(const TWKSampleBank&) = delete;

    TWKSoundBank* SoundBank() const { return soundBank.get(); }
    TWKDataAllocationMode AllocationMode() const { return allocationMode; }
    // Only while the bank is not loaded.
    void SetAllocationMode(TWKDataAllocationMode mode);
    bool IsLoaded() const { return loaded; }
    // Null when not loaded.
    const std::vector<std::string>* AllSampleNames();
    int NumberOfSamplesInBank() const { return loaded ? static_cast<int>(allSamples.size()) : 0; }
    int TotalCapacity() const { return totalCapacity; }

    void LoadAll();
    void LoadSamplesNamed(const std::vector<std::string>& names);
    // The named streaming-asset samples of the sound bank, loaded by the shared loader in the background; each is
    // added as it finishes (TWKAudioLoader::Update runs the callbacks).
    void LoadStreamingAssetsAsync(const std::vector<std::string>& sampleNames,
                                  ATWKLoadingOperation::OperationCompletedHandler onCompleted);
    // Names the view and retains it. Throws std::invalid_argument for a name already in the bank.
    virtual void AddSample(TWKData* data, const std::string& sampleName);
    // One channel under the file's name without extension; several as "name_0", "name_1", ...
    void AddLoadedFile(const std::vector<TWKData*>& channelsData, const std::string& fileName);
    virtual void RemoveSample(const std::string& sampleName);
    void RemoveSamples(const std::vector<std::string>& names);
    void UnloadAll();
    bool ContainsSampleNamed(const std::string& name) const;
    // Throws std::out_of_range for a name or index not in the bank.
    TWKData& GetAudioData(const std::string& sampleName) const;
    TWKData& GetAudioData(int indexInBank) const;

    void FillWithSampleData(TWKData& data, const std::string& sampleName, int fromIndex, int length) const;
    void FillWithResampledData(TWKData& data, const std::string& sampleName, int fromIndex, int targetLength,
                               double pitch) const;
    static void FillWithSampleData(const TWKData& source, TWKData& target, int fromIndex, int length);
    static void FillWithResampledData(const TWKData& source, TWKData& target, int fromIndex, int targetLength,
                                      double pitch);
    // The sample whose MIDI code is nearest (the sound bank's infos in ascending order), and the pitch shift to
    // play it at. Throws std::out_of_range on an empty bank.
    TWKData& GetClosestSampleForMidiCode(float midiCode, float& pitchShift) const;

protected:
    void InitCollections();
    void UpdateSoundBank();
    std::vector<TWKData*> allSamples;

private:
    std::vector<std::shared_ptr<TWKSoundBank>> soundBanks;
    int extraCapacity;
    std::shared_ptr<TWKSoundBank> soundBank;
    TWKDataAllocationMode allocationMode = TWKDataAllocationMode::Managed;
    std::vector<std::string> allKeys;
    bool keysValid = false;
    int totalCapacity = 0;
    std::unordered_map<std::string, TWKData*> samplesByName;
    bool loaded = false;
};

// Chunks live as long as the cache lists them or someone retains them: one removed from the cache (its sample
// removed, its envelope flushed, the cache gone) while a pattern still holds it is detached: it gives its data
// back, plays nothing and goes with its last release.
class TWKProcessedSamplesCache {
public:
    class ProcessedAudioChunk;
    using ChunkLists = std::unordered_map<const TWKData*, std::vector<std::shared_ptr<ProcessedAudioChunk>>>;

    explicit TWKProcessedSamplesCache(int capacity = 0);
    ~TWKProcessedSamplesCache();
    TWKProcessedSamplesCache(const TWKProcessedSamplesCache&) = delete;
    TWKProcessedSamplesCache& operator=(const TWKProcessedSamplesCache&) = delete;

    // Throws std::invalid_argument for a sample already present.
    void AddSample(TWKData& sample);
    // The first chunk of the source made with this envelope (the null one when none) whose data is at exactly
    // this pitch, or a new chunk; returned unretained. Throws std::out_of_range for a source not registered.
    ITWKProcessedSample& GetProcessedSample(TWKData& sourceSample, double pitch, TWKEnvelope* envelope);
    void RemoveSample(TWKData& sample);
    void FlushCacheForEnvelope(TWKEnvelope* envelope);
    int ChunkCount(const TWKData& sample) const;
    void Dispose();

private:
    std::shared_ptr<ChunkLists> chunks;
    bool disposed = false;
};

class TWKActiveSampleBank final : public TWKSampleBank {
public:
    using TWKSampleBank::TWKSampleBank;
    ~TWKActiveSampleBank() override;

    void AddSample(TWKData* data, const std::string& sampleName) override;
    void RemoveSample(const std::string& sampleName) override;
    ITWKProcessedSample& GetProcessedSample(const std::string& sampleName, TWKEnvelope* envelope, double pitch);
    ITWKProcessedSample& GetProcessedSample(int indexInBank, TWKEnvelope* envelope, double pitch);
    void FlushCacheForEnvelope(TWKEnvelope* envelope);
    void CleanUpCache();
    TWKProcessedSamplesCache* Cache() const { return cache.get(); }

private:
    std::unique_ptr<TWKProcessedSamplesCache> cache;
};

// A voice that repeats its data: NumberOfLoops extra times (-1: until stopped). The data must hold at least
// one buffer's length of samples.
class TWKLoopedSample final : public ATWKWrappedSample {
public:
    TWKLoopedSample(ITWKDataOwner* dataOwner, int numberOfLoops, ATWKPanInfo* panInfo);

    bool Loop() const { return loop; }
    int NumberOfLoops() const { return numberOfLoops; }
    int CurrentLoop() const { return currentLoop.load(std::memory_order_acquire); }

    bool PlayerWillMixSample(TWKBufferedSample& sample, int length, std::span<float> audioBuffer) override;
    void PlayerDroppedSample() override;

private:
    void MixProcessing(TWKBufferedSample& sample, int length);

    bool loop;
    int numberOfLoops;
    std::atomic<int> currentLoop{0};
};

} // namespace Tonwerk
