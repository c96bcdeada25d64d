/*
 * Keeps named samples in memory and hands out pitched and enveloped copies of them. A TWKSoundBank
 * describes the samples and loads their files; a TWKSampleBank picks the sound bank that fits the
 * output rate and retains each sample it takes in. TWKActiveSampleBank adds a cache that holds,
 * for each sample, chunks keyed by envelope and pitch, whose data is made when it is first asked
 * for. Chunks point at samples without retaining them, so a sample leaves the cache before the
 * bank releases it. TWKLoopedSample, a voice that repeats its data without resampling, stands
 * apart from the banks.
 */
#include "audio/TWKSampleBank.h"

#include "audio/ATWKPanInfo.h"
#include "audio/TWKException.h"
#include "audio/TWKInfo.h"
#include "audio/TWKManager.h"
#include "audio/TWKMaths.h"
#include "audio/TWKPlayer.h"
#include "audio/TWKTrack.h"
#include "base/Debug.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <limits>
#include <stdexcept>

namespace Tonwerk {

// While this is null, each check of a resource sample fails with a warning.
ITWKResourceSamples* TWKSoundBank::resourceSamples = nullptr;

namespace {

// Channel 1 of "kick" is "kick_1". Sound bank loading, the resource check and AddLoadedFile share
// this form, so a channel has the same name whichever way it came.
std::string ChannelName(const std::string& name, int channel) {
    return name + "_" + std::to_string(channel);
}

// A refused play: options that say so.
struct RefusedOptions final : ITWKBufferedSampleOptions {
    void SetEnd(int, int) override {}
    bool Accepted() const override { return false; }
};
// One shared object is enough, as it holds no state and SetEnd does nothing. It lets a refused
// play return a valid pointer.
RefusedOptions refused;

} // namespace

std::optional<std::string> TWKSampleInfo::GetStreamingAssetFullPath() const {
    if (!IsStreamingAsset) {
        return std::nullopt;
    }
    return (std::filesystem::path(TWKPathsHelper::StreamingAssetsFolder()) / PathInResources).string();
}

// --- sound bank ---

void TWKSoundBank::Init(int rate) {
    // A rate of 0 means not set yet; a second Init throws, so the rate cannot change under banks
    // that chose this one by it.
    if (sampleRate != 0) {
        throw TWKException("Sound Bank's sample rate is already set.");
    }
    sampleRate = rate;
}

void TWKSoundBank::AddSample(const std::string& pathInResources, const std::string& guid, int numChannels,
                             int samplesPerChannel, bool isStreamingAsset) {
    TWKSampleInfo info;
    // A streaming asset goes by its bare file name, "Drums/kick.wav" as "kick", while a resource
    // keeps its whole path as its name. Names are not checked for duplicates; a lookup finds the
    // first.
    info.Name = isStreamingAsset ? std::filesystem::path(pathInResources).stem().string() : pathInResources;
    info.PathInResources = pathInResources;
    info.Guid = guid;
    info.NumChannels = numChannels;
    info.SamplesPerChannel = samplesPerChannel;
    info.IsStreamingAsset = isStreamingAsset;
    totalUncompressedBytes += info.UncompressedBytesInMemory();
    sampleInfos.push_back(std::move(info));
    // An empty text makes HumanReadableUncompressedSize build it anew from the changed total.
    humanReadable.clear();
}

void TWKSoundBank::RemoveSample(const std::string& name) {
    auto it = std::find_if(sampleInfos.begin(), sampleInfos.end(), [&](const TWKSampleInfo& i) { return i.Name == name; });
    if (it != sampleInfos.end()) {
        // Subtracted before the erase, which ends the entry that the iterator points at.
        totalUncompressedBytes -= it->UncompressedBytesInMemory();
        sampleInfos.erase(it);
        humanReadable.clear();
    }
}

bool TWKSoundBank::ContainsSampleNamed(const std::string& name) const {
    return GetSampleInfo(name) != nullptr;
}

// The pointer leads into the vector, so it holds only until the next AddSample or RemoveSample.
const TWKSampleInfo* TWKSoundBank::GetSampleInfo(const std::string& name) const {
    for (const TWKSampleInfo& info : sampleInfos) {
        if (info.Name == name) {
            return &info;
        }
    }
    return nullptr;
}

// An empty bank gives the largest int here, but 0 in SizeOfLongestSample.
int TWKSoundBank::SizeOfShortestSample() const {
    int shortest = std::numeric_limits<int>::max();
    for (const TWKSampleInfo& info : sampleInfos) {
        shortest = std::min(shortest, info.SamplesPerChannel);
    }
    return shortest;
}

int TWKSoundBank::SizeOfLongestSample() const {
    int longest = 0;
    for (const TWKSampleInfo& info : sampleInfos) {
        longest = std::max(longest, info.SamplesPerChannel);
    }
    return longest;
}

const std::string& TWKSoundBank::HumanReadableUncompressedSize() {
    if (humanReadable.empty()) {
        // The formatter takes an int, so a larger total is held at INT_MAX: 3000000000 bytes are
        // shown as 2147483647.
        humanReadable = TWKStringExtensions::HumanReadableBytes(
            static_cast<int>(std::min<long long>(totalUncompressedBytes, INT_MAX)));
    }
    return humanReadable;
}

std::map<std::string, TWKData*> TWKSoundBank::LoadAll(TWKDataAllocationMode mode) {
    std::map<std::string, TWKData*> loaded;
    for (const TWKSampleInfo& info : sampleInfos) {
        LoadSample(info, loaded, mode);
    }
    return loaded;
}

std::map<std::string, TWKData*> TWKSoundBank::LoadSamplesNamed(const std::vector<std::string>& names,
                                                               TWKDataAllocationMode mode) {
    std::map<std::string, TWKData*> loaded;
    // Walks the bank's own entries and not the names, so an unknown name is passed over and a name
    // given twice is loaded once.
    for (const TWKSampleInfo& info : sampleInfos) {
        if (std::find(names.begin(), names.end(), info.Name) != names.end()) {
            LoadSample(info, loaded, mode);
        }
    }
    return loaded;
}

std::vector<std::string> TWKSoundBank::GetFullPathsInStreamingAssets(const std::vector<std::string>& names) const {
    std::vector<std::string> paths;
    for (const TWKSampleInfo& info : sampleInfos) {
        // Resource samples are left out, which also makes the dereference below valid: the path is
        // empty only for them.
        if (info.IsStreamingAsset && std::find(names.begin(), names.end(), info.Name) != names.end()) {
            paths.push_back(*info.GetStreamingAssetFullPath());
        }
    }
    return paths;
}

void TWKSoundBank::LoadSample(const TWKSampleInfo& info, std::map<std::string, TWKData*>& target,
                              TWKDataAllocationMode mode) {
    if (info.IsStreamingAsset) {
        LoadSampleFromStreamingAssets(mode, info, target);
    } else {
        LoadSampleFromResources(info);
    }
}

void TWKSoundBank::LoadSampleFromStreamingAssets(TWKDataAllocationMode mode, const TWKSampleInfo& info,
                                                 std::map<std::string, TWKData*>& loaded) {
    std::vector<TWKData*> channels;
    try {
        auto file = ATWKAudioFile::OpenAudioFileAtPath(*info.GetStreamingAssetFullPath());
        channels = TWKAudioLoader::LoadSync(*file, mode);
    } catch (const TWKException& e) {
        // A file that cannot be loaded costs only its own sample: the warning is logged and the
        // caller goes on with the next one. Exceptions of other types pass through.
        Veldra::Debug::LogWarning("TWKSoundBank: Unable to load data for sample '{0}': {1}", info.Name, e.what());
        return;
    }
    // A mono file keeps the plain name; a stereo file "pad" becomes "pad_0" and "pad_1".
    if (channels.size() == 1) {
        loaded[info.Name] = channels[0];
    } else {
        for (std::size_t c = 0; c < channels.size(); ++c) {
            loaded[ChannelName(info.Name, static_cast<int>(c))] = channels[c];
        }
    }
}

void TWKSoundBank::LoadSampleFromResources(const TWKSampleInfo& info) {
    for (int c = 0; c < std::max(1, info.NumChannels); ++c) {
        const std::string name = info.NumChannels > 1 ? ChannelName(info.Name, c) : info.Name;
        // Stops at the first channel that is not there, so a sample gives at most one warning.
        if (!resourceSamples || !resourceSamples->GetSampleData(name)) {
            Veldra::Debug::LogWarning("TWKSoundBank: Unable to load data for sample '{0}'.", name);
            return;
        }
    }
}

// --- sample bank ---

TWKSampleBank::TWKSampleBank(std::vector<std::shared_ptr<TWKSoundBank>> banks, bool loadInAwake, int extra)
    : soundBanks(std::move(banks)), extraCapacity(extra) {
    // Before LoadAll, which does nothing while no sound bank is chosen.
    UpdateSoundBank();
    if (loadInAwake) {
        LoadAll();
    }
}

TWKSampleBank::~TWKSampleBank() {
    UnloadAll();
}

void TWKSampleBank::UpdateSoundBank() {
    if (!soundBank && soundBanks.empty()) {
        return;
    }
    for (const auto& candidate : soundBanks) {
        // The first bank recorded at the output rate wins. Without a match the current choice
        // stays, which may be none.
        if (candidate && candidate->SampleRate() == TWKInfo::OutputSampleRate()) {
            soundBank = candidate;
            return;
        }
    }
}

void TWKSampleBank::SetAllocationMode(TWKDataAllocationMode mode) {
    // Ignored while the bank is loaded, so the mode cannot change between two loads. It can be set
    // again after UnloadAll or once the last sample is removed.
    if (!loaded) {
        allocationMode = mode;
    }
}

// Clears the collections without releasing what they hold, so it may run only while the bank is
// not loaded, as its callers check. The capacity is a size hint and no limit: 20 described samples
// and 10 extra reserve room for 30.
void TWKSampleBank::InitCollections() {
    const int capacity = extraCapacity + (soundBank ? static_cast<int>(soundBank->SampleInfos().size()) : 0);
    samplesByName.clear();
    samplesByName.reserve(static_cast<std::size_t>(std::max(0, capacity)));
    allSamples.clear();
    allSamples.reserve(static_cast<std::size_t>(std::max(0, capacity)));
    totalCapacity = capacity;
    loaded = true;
}

const std::vector<std::string>* TWKSampleBank::AllSampleNames() {
    if (!loaded) {
        return nullptr;
    }
    // The list is rebuilt only after a sample came or went. The returned pointer stays the same,
    // but its contents change with the next rebuild.
    if (!keysValid) {
        allKeys.clear();
        for (TWKData* sample : allSamples) {
            allKeys.push_back(sample->SampleName);
        }
        keysValid = true;
    }
    return &allKeys;
}

void TWKSampleBank::LoadAll() {
    if (!soundBank) {
        return;
    }
    if (!loaded) {
        InitCollections();
    }
    // AddSample throws on a name the bank already holds, so loading the same set twice needs an
    // UnloadAll in between.
    for (auto& [name, data] : soundBank->LoadAll(allocationMode)) {
        AddSample(data, name);
    }
}

void TWKSampleBank::LoadSamplesNamed(const std::vector<std::string>& names) {
    if (!soundBank) {
        return;
    }
    if (!loaded) {
        InitCollections();
    }
    for (auto& [name, data] : soundBank->LoadSamplesNamed(names, allocationMode)) {
        AddSample(data, name);
    }
}

void TWKSampleBank::LoadStreamingAssetsAsync(const std::vector<std::string>& sampleNames,
                                             ATWKLoadingOperation::OperationCompletedHandler onCompleted) {
    if (!soundBank) {
        // Returns without calling onCompleted, as no operation was started.
        return;
    }
    // The paths already contain the streaming assets folder, hence Absolute.
    TWKAudioLoader::SharedInstance().LoadFilesToSampleBank(soundBank->GetFullPathsInStreamingAssets(sampleNames),
                                                           PathRelativeType::Absolute, *this, allocationMode,
                                                           std::move(onCompleted), false);
}

// Takes one retain on the data, which RemoveSample or UnloadAll gives back. Both checks come
// before the sample is stored, so a refused one is neither renamed nor retained.
void TWKSampleBank::AddSample(TWKData* data, const std::string& sampleName) {
    if (!data) {
        throw std::invalid_argument("A sample bank takes no empty sample ('" + sampleName + "')");
    }
    if (!loaded) {
        InitCollections();
    }
    if (samplesByName.count(sampleName) != 0) {
        throw std::invalid_argument("The sample bank already holds a sample named '" + sampleName + "'");
    }
    // AllSampleNames reads the name from the data, so it must match the key in the map.
    data->SampleName = sampleName;
    samplesByName.emplace(sampleName, data);
    allSamples.push_back(data);
    data->Retain();
    keysValid = false;
}

void TWKSampleBank::AddLoadedFile(const std::vector<TWKData*>& channelsData, const std::string& fileName) {
    // Folder and extension are dropped: "loops/bass.wav" with two channels is added as "bass_0"
    // and "bass_1".
    const std::string name = std::filesystem::path(fileName).stem().string();
    if (channelsData.size() == 1) {
        AddSample(channelsData[0], name);
        return;
    }
    for (std::size_t c = 0; c < channelsData.size(); ++c) {
        AddSample(channelsData[c], ChannelName(name, static_cast<int>(c)));
    }
}

void TWKSampleBank::RemoveSample(const std::string& sampleName) {
    auto it = samplesByName.find(sampleName);
    if (it == samplesByName.end()) {
        throw std::out_of_range("No sample named '" + sampleName + "' in the bank");
    }
    TWKData* data = it->second;
    samplesByName.erase(it);
    // Later samples move down by one, so positions kept for GetAudioData(int) no longer fit.
    allSamples.erase(std::find(allSamples.begin(), allSamples.end(), data));
    keysValid = false;
    // Released after both collections have forgotten it, because this may be the last reference.
    data->Release();
    if (allSamples.empty()) {
        samplesByName.clear();
        // An empty bank counts as not loaded: AllSampleNames gives null and the allocation mode
        // can be set again.
        loaded = false;
    }
}

void TWKSampleBank::RemoveSamples(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        // An unknown name throws here, and the names before it are already gone by then.
        RemoveSample(name);
    }
}

void TWKSampleBank::UnloadAll() {
    std::vector<TWKData*> gone;
    // The bank is empty before the first Release, so nothing that a release sets off can find a
    // half-released list.
    gone.swap(allSamples);
    samplesByName.clear();
    keysValid = false;
    loaded = false;
    for (TWKData* data : gone) {
        data->Release();
    }
}

bool TWKSampleBank::ContainsSampleNamed(const std::string& name) const {
    return loaded && samplesByName.count(name) != 0;
}

// The reference carries no retain of its own; a caller that keeps it past the sample's removal
// must retain the data.
TWKData& TWKSampleBank::GetAudioData(const std::string& sampleName) const {
    auto it = samplesByName.find(sampleName);
    if (it == samplesByName.end()) {
        throw std::out_of_range("No sample named '" + sampleName + "' in the bank");
    }
    return *it->second;
}

TWKData& TWKSampleBank::GetAudioData(int indexInBank) const {
    if (indexInBank < 0 || indexInBank >= static_cast<int>(allSamples.size())) {
        throw std::out_of_range("No sample at position " + std::to_string(indexInBank) + " in the bank");
    }
    return *allSamples[static_cast<std::size_t>(indexInBank)];
}

void TWKSampleBank::FillWithSampleData(TWKData& data, const std::string& sampleName, int fromIndex, int length) const {
    FillWithSampleData(GetAudioData(sampleName), data, fromIndex, length);
}

void TWKSampleBank::FillWithResampledData(TWKData& data, const std::string& sampleName, int fromIndex,
                                          int targetLength, double pitch) const {
    FillWithResampledData(GetAudioData(sampleName), data, fromIndex, targetLength, pitch);
}

void TWKSampleBank::FillWithSampleData(const TWKData& source, TWKData& target, int fromIndex, int length) {
    // Cut to what the source has left: 1000 samples read from 900 with a length of 256 give 100.
    // The rest of the target is not cleared here, unlike in FillWithResampledData. A start past
    // the end makes the length negative, and nothing is copied.
    if (source.Count() < fromIndex + length) {
        length = source.Count() - fromIndex;
    }
    length = std::min(length, target.Count());
    if (length >= 0 && fromIndex >= 0) {
        source.CopyTo(target, 0, fromIndex, length);
    }
}

void TWKSampleBank::FillWithResampledData(const TWKData& source, TWKData& target, int fromIndex, int targetLength,
                                          double pitch) {
    targetLength = std::min(targetLength, target.Count());
    // The number of target samples that the rest of the source can fill at this pitch; what is
    // left up to targetLength is silenced below.
    const int n = TWKMaths::ClampedResampledLength(source.Count() - fromIndex, targetLength, pitch);
    if (n < 0 || fromIndex < 0) {
        return;
    }
    source.ResampleCopyTo(fromIndex, target, n, pitch);
    if (n < targetLength) {
        target.Clear(n, targetLength - n);
    }
}

// Walks the samples while they get closer and stops at the first that does not. This needs the
// infos in rising MIDI order and the loaded samples in the same order. With codes 48, 60 and 72, a
// note of 61 has distances 13, 1 and 11 and takes 60, shifted up by one semitone. On a tie, such
// as 54, the lower sample stays.
TWKData& TWKSampleBank::GetClosestSampleForMidiCode(float midiCode, float& pitchShift) const {
    if (!soundBank || allSamples.empty()) {
        throw std::out_of_range("The bank holds no sample to play a note with");
    }
    const auto& infos = soundBank->SampleInfos();
    const std::size_t count = std::min(infos.size(), allSamples.size());
    float best = std::numeric_limits<float>::max();
    // The last sample is the answer when the distance shrinks right to the end, as for a note
    // above all codes.
    std::size_t chosen = count == 0 ? 0 : count - 1;
    for (std::size_t i = 0; i < count; ++i) {
        const float distance = std::fabs(midiCode - static_cast<float>(infos[i].MidiCode));
        if (distance < best) {
            best = distance;
            continue;
        }
        chosen = i - 1; // i > 0 here: the first one is always closer than the largest float
        break;
    }
    pitchShift = TWKMaths::GetRatioForInterval(midiCode - static_cast<float>(infos.empty() ? 0 : infos[chosen].MidiCode));
    return *allSamples[chosen];
}

// --- processed copies ---

class TWKProcessedSamplesCache::ProcessedAudioChunk final : public RetainableObject,
                                                            public ITWKProcessedSample,
                                                            public std::enable_shared_from_this<ProcessedAudioChunk> {
public:
    ProcessedAudioChunk(const std::shared_ptr<ChunkLists>& owner, TWKData& source, TWKEnvelope& shape)
        : envelope(&shape), parentCache(owner), sourceSample(&source) {
        // Without an envelope the copy is as long as the source; otherwise the envelope sets the
        // length, whatever the pitch.
        cachedLength = shape.IsNull() ? source.Count() : shape.Length();
    }
    ~ProcessedAudioChunk() override { CleanUp(); }

    int RetainCount() const override { return RetainableObject::RetainCount(); }
    // The first retain keeps the chunk alive on its own, whatever the cache does meanwhile.
    void Retain() override {
        if (RetainableObject::RetainCount() <= 0) {
            // The chunk now holds a reference to itself, which Discard must move out again or it
            // would never be destroyed.
            self = shared_from_this();
        }
        RetainableObject::Retain();
    }
    void Release() override { RetainableObject::Release(); }

    double Pitch() const override { return pitch; }
    TWKEnvelope* Envelope() const { return envelope; }
    bool IsDetached() const { return sourceSample == nullptr; }
    void SetPitch(double value) override {
        if (value == nextPitch || IsDetached()) {
            return;
        }
        // Only noted here; the data is made anew at the next AudioData call, so several changes in
        // a row cost one rendering.
        nextPitch = value;
        needsDataUpdate = true;
        if (envelope->IsNull()) {
            // Without an envelope the length follows the pitch, so the old container no longer
            // fits. With one it can be used again.
            cachedLength = TWKMaths::ResampledLength(sourceSample->Count(), value);
            needsNewContainer = true;
        }
    }

    TWKData* AudioData() override {
        UpdateAudioData();
        // Null when no container could be had, and also for a detached chunk, whose data was given
        // back.
        return needsDataUpdate ? nullptr : audioData;
    }

    void UpdateAudioData() override {
        if (IsDetached()) {
            return;
        }
        // Compares change times instead of being told about changes. A new length is only looked
        // at along with a newer LastChangeTime, so an envelope has to move both.
        if (lastDataChange < envelope->LastChangeTime) {
            needsDataUpdate = true;
            lastDataChange = envelope->LastChangeTime;
            if (lastLengthChange < envelope->LastLengthChangeTime) {
                needsNewContainer = true;
                lastLengthChange = envelope->LastLengthChangeTime;
                // The null envelope has no length of its own to take; SetPitch or the constructor
                // has set the right one.
                if (!envelope->IsNull()) {
                    cachedLength = envelope->Length();
                }
            }
        }
        if (!needsDataUpdate) {
            return;
        }
        // The chunk holds one retain itself, so a count above 1 means someone else still uses the
        // data, such as a play in progress. Writing into it would change that sound, so a fresh
        // container is taken.
        if (needsNewContainer || !audioData || audioData->RetainCount() > 1) {
            CleanUp();
            TWKData* container = cachedLength > 0 ? TWKManager::GetDataContainer(cachedLength) : nullptr;
            if (!container) {
                return; // no allocator or no room: stays stale and plays nothing
            }
            container->Retain();
            audioData = container;
            needsNewContainer = false;
        }
        FillAndProcessData();
    }

    ITWKBufferedSampleOptions* PlayScheduled(TWKPlayer* player, double dspTime, int trackNb, float gain) override {
        TWKPlayer* target = player ? player : TWKManager::DefaultPlayer().get();
        TWKData* data = AudioData();
        // The pointer is valid on either path; callers tell a refusal by Accepted().
        return target && data ? &target->PlayDataScheduled(data, dspTime, trackNb, gain) : &refused;
    }

    ITWKBufferedSampleOptions* Play(TWKPlayer* player, int trackNb, float gain) override {
        TWKPlayer* target = player ? player : TWKManager::DefaultPlayer().get();
        TWKData* data = AudioData();
        return target && data ? &target->PlayData(data, trackNb, gain) : &refused;
    }

    void CleanUp() {
        if (audioData) {
            audioData->Release();
            audioData = nullptr;
        }
    }

    // Out of the cache: the data goes back and the chunk plays nothing from now on.
    void Detach() {
        CleanUp();
        // The sample and the envelope may be destroyed after this. A caller that retained the
        // chunk can still use it, so it must not keep pointers to them.
        sourceSample = nullptr;
        envelope = &TWKEnvelope::NullEnvelope();
    }

protected:
    void Discard() override {
        CleanUp();
        ResetRetainCount();
        std::shared_ptr<ProcessedAudioChunk> keep = std::move(self); // alive until this call returns
        // The lock fails once the cache is gone, and there is nothing left to erase from. The
        // lists are searched by the chunk's own address because a detached chunk no longer knows
        // its source.
        if (auto lists = parentCache.lock()) {
            for (auto& [sample, list] : *lists) {
                std::erase_if(list, [this](const auto& c) { return c.get() == this; });
            }
        }
    }

private:
    // Fills the container from the source, then shapes it. The order matters, since the envelope
    // works in place on what is there.
    void FillAndProcessData() {
        const int offset = envelope->Offset();
        if (nextPitch != 1.0) {
            TWKSampleBank::FillWithResampledData(*sourceSample, *audioData, offset, cachedLength, nextPitch);
        } else {
            TWKSampleBank::FillWithSampleData(*sourceSample, *audioData, offset, cachedLength);
            // A reused container may hold another sound past what the source fills.
            const int filled = std::max(0, std::min(cachedLength, sourceSample->Count() - offset));
            // With a length of 1000, an offset of 300 and a source of 800 samples, 500 are filled
            // and the rest is cleared. An offset past the source's end clears everything.
            if (filled < audioData->Count()) {
                audioData->Clear(filled, audioData->Count() - filled);
            }
        }
        pitch = nextPitch;
        envelope->ProcessSample(*audioData);
        needsDataUpdate = false;
    }

    // The pitch of the data as last made, while nextPitch is the one asked for. Both start at 0,
    // so that the first SetPitch, even to 1, counts as a change.
    double pitch = 0.0;
    double nextPitch = 0.0;
    TWKEnvelope* envelope;
    // Weak, because the lists own the chunks: a strong reference back would keep both alive for
    // good.
    std::weak_ptr<ChunkLists> parentCache;
    std::shared_ptr<ProcessedAudioChunk> self; // while retained
    TWKData* audioData = nullptr;
    bool needsNewContainer = true;
    bool needsDataUpdate = true;
    int cachedLength = 0;
    // Below any time from 0 on, so an envelope changed at time 0 still counts as newer.
    double lastLengthChange = -1.0;
    double lastDataChange = -1.0;
    // Not retained; null once the chunk is detached.
    TWKData* sourceSample;
};

namespace {

void DetachAll(std::vector<std::shared_ptr<TWKProcessedSamplesCache::ProcessedAudioChunk>>& list) {
    for (auto& chunk : list) {
        chunk->Detach();
    }
}

} // namespace

TWKProcessedSamplesCache::TWKProcessedSamplesCache(int capacity) : chunks(std::make_shared<ChunkLists>()) {
    chunks->reserve(static_cast<std::size_t>(std::max(0, capacity)));
}

TWKProcessedSamplesCache::~TWKProcessedSamplesCache() {
    Dispose();
}

void TWKProcessedSamplesCache::AddSample(TWKData& sample) {
    // The key is the sample's address, so an entry must be removed before its sample is freed, or
    // a new sample at that address would meet the old chunks.
    if (!chunks->emplace(&sample, std::vector<std::shared_ptr<ProcessedAudioChunk>>{}).second) {
        throw std::invalid_argument("The cache already holds the sample '" + sample.SampleName + "'");
    }
}

// Finds or makes the chunk for an envelope and a pitch, comparing the envelope by address and the
// pitch exactly. The pitch compared is the one the chunk's data was last made at. The cache owns
// the result, so a caller that keeps it must retain it.
ITWKProcessedSample& TWKProcessedSamplesCache::GetProcessedSample(TWKData& sourceSample, double pitch,
                                                                  TWKEnvelope* envelope) {
    TWKEnvelope& shape = envelope ? *envelope : TWKEnvelope::NullEnvelope();
    auto it = chunks->find(&sourceSample);
    if (it == chunks->end()) {
        throw std::out_of_range("The sample '" + sourceSample.SampleName + "' is not in the cache");
    }
    for (auto& chunk : it->second) {
        if (chunk->Envelope() == &shape && chunk->Pitch() == pitch) {
            return *chunk;
        }
    }
    auto chunk = std::make_shared<ProcessedAudioChunk>(chunks, sourceSample, shape);
    chunk->SetPitch(pitch);
    it->second.push_back(chunk);
    return *chunk;
}

void TWKProcessedSamplesCache::RemoveSample(TWKData& sample) {
    auto it = chunks->find(&sample);
    if (it != chunks->end()) {
        // Moved out before the entry goes, so the chunks are still there to be detached.
        // Afterwards the unretained ones are destroyed with the list, and retained ones live on
        // but play nothing.
        auto list = std::move(it->second);
        chunks->erase(it);
        DetachAll(list);
    }
}

void TWKProcessedSamplesCache::FlushCacheForEnvelope(TWKEnvelope* envelope) {
    TWKEnvelope* shape = envelope ? envelope : &TWKEnvelope::NullEnvelope();
    for (auto& [sample, list] : *chunks) {
        std::vector<std::shared_ptr<ProcessedAudioChunk>> gone;
        std::erase_if(list, [&](const std::shared_ptr<ProcessedAudioChunk>& c) {
            if (c->Envelope() == shape) {
                // The copy keeps the chunk alive until DetachAll has reached it.
                gone.push_back(c);
                return true;
            }
            return false;
        });
        DetachAll(gone);
    }
}

int TWKProcessedSamplesCache::ChunkCount(const TWKData& sample) const {
    auto it = chunks->find(&sample);
    return it == chunks->end() ? 0 : static_cast<int>(it->second.size());
}

void TWKProcessedSamplesCache::Dispose() {
    if (!disposed) {
        disposed = true;
        ChunkLists all = std::move(*chunks);
        // A moved-from map is valid but may hold anything, so it is emptied outright. The map
        // itself stays, as chunks may still lock it in Discard.
        chunks->clear();
        for (auto& [sample, list] : all) {
            DetachAll(list);
        }
    }
}

// --- active bank ---

TWKActiveSampleBank::~TWKActiveSampleBank() {
    // The chunks point at the samples, so they go before the base destructor releases those.
    CleanUpCache();
}

void TWKActiveSampleBank::AddSample(TWKData* data, const std::string& sampleName) {
    // The base goes first: it throws on null or a duplicate name before the data is dereferenced
    // here, and it sets the capacity that the cache is made with.
    TWKSampleBank::AddSample(data, sampleName);
    if (!cache) {
        cache = std::make_unique<TWKProcessedSamplesCache>(TotalCapacity());
    }
    cache->AddSample(*data);
}

void TWKActiveSampleBank::RemoveSample(const std::string& sampleName) {
    // Throws for an unknown name before the cache is touched.
    TWKData& sample = GetAudioData(sampleName);
    if (cache) {
        cache->RemoveSample(sample); // before the bank lets the sample go
    }
    TWKSampleBank::RemoveSample(sampleName);
}

ITWKProcessedSample& TWKActiveSampleBank::GetProcessedSample(const std::string& sampleName, TWKEnvelope* envelope,
                                                             double pitch) {
    TWKData& sample = GetAudioData(sampleName);
    return cache->GetProcessedSample(sample, pitch, envelope);
}

ITWKProcessedSample& TWKActiveSampleBank::GetProcessedSample(int indexInBank, TWKEnvelope* envelope, double pitch) {
    TWKData& sample = GetAudioData(indexInBank);
    return cache->GetProcessedSample(sample, pitch, envelope);
}

void TWKActiveSampleBank::FlushCacheForEnvelope(TWKEnvelope* envelope) {
    if (cache) {
        cache->FlushCacheForEnvelope(envelope);
    }
}

void TWKActiveSampleBank::CleanUpCache() {
    // Destroying the cache detaches its chunks: retained ones remain valid objects but their plays
    // are refused.
    cache.reset();
}

// --- looped voice ---

TWKLoopedSample::TWKLoopedSample(ITWKDataOwner* owner, int loops, ATWKPanInfo* panInfo)
    : ATWKWrappedSample(owner, panInfo), loop(loops != 0), numberOfLoops(loops) {}

void TWKLoopedSample::PlayerDroppedSample() {
    // The next play must count its loops from the beginning.
    currentLoop.store(0, std::memory_order_release);
    status.store(Status::ReadyToPlay, std::memory_order_release);
}

void TWKLoopedSample::MixProcessing(TWKBufferedSample& sample, int length) {
    if (TWKTrack* track = sample.Track()) {
        track->MixFrom(sample.ProcessingBuffer(), 0, sample.OffsetInBuffer(), length, sample.PlayingGain());
    }
}

// Steps in only for a stop or at the end of the data. It returns false when it has mixed the chunk
// itself, and true when the chunk is left to the mixer.
bool TWKLoopedSample::PlayerWillMixSample(TWKBufferedSample& sample, int length, std::span<float> audioBuffer) {
    if (sample.IsFirstChunk()) {
        status.store(Status::Playing, std::memory_order_release);
    }
    bool stop = stopRequested.load(std::memory_order_acquire);
    if (StopsEarly() && sample.Player().BufferDspTime() >= endDspTime) {
        stop = true;
    }
    if (stop) {
        // The fade is applied to a copy, since other plays may read the same sample data.
        sample.CacheToProcessingBuffer(length);
        sample.ProcessingBuffer().FadeOut(0, length);
        sample.SetIsLastChunk(true);
        if (sample.Track()) {
            MixProcessing(sample, length);
        } else if (sample.PanInfo()) {
            sample.PanInfo()->PanMixProcessingBuffer(sample, length, audioBuffer, sample.PlayingGain());
        }
        status.store(Status::ReadyToPlay, std::memory_order_release);
        currentLoop.store(0, std::memory_order_release);
        stopRequested.store(false, std::memory_order_release);
        return false;
    }
    if (!sample.IsLastChunk()) {
        return true;
    }
    // Counts the repeats already made. With numberOfLoops at 2 the data is heard three times, once
    // and two repeats; -1 repeats until a stop.
    const int loops = CurrentLoop();
    if (loop && (numberOfLoops == -1 || loops < numberOfLoops)) {
        // Takes back the end mark, or the mixer would drop the voice after this chunk.
        sample.SetIsLastChunk(false);
        const int b = TWKInfo::AudioBufferSizePerChannel();
        TWKData& data = *sample.AudioData();
        TWKData& out = sample.ProcessingBuffer();
        // Joins the end of the data to its beginning within one buffer. With 1000 samples, a
        // position of 900 and a buffer of 512, the tail is 100 and the head 412, and the next
        // chunk reads on from 412.
        const int tail = std::min(length, data.Count() - sample.NextIndex());
        data.CopyTo(out, 0, sample.NextIndex(), tail);
        const int head = std::min(b - tail, data.Count());
        data.CopyTo(out, tail, 0, head);
        sample.SetNextIndex(head);
        if (sample.Track()) {
            MixProcessing(sample, tail + head);
        } else if (sample.PanInfo()) {
            sample.PanInfo()->PanMixProcessingBuffer(sample, tail + head, audioBuffer, sample.PlayingGain());
        }
        currentLoop.store(loops + 1, std::memory_order_release);
        return false;
    }
    // No repeat is left. The voice is ready again, and the mixer plays this last chunk as it is.
    status.store(Status::ReadyToPlay, std::memory_order_release);
    currentLoop.store(0, std::memory_order_release);
    return true;
}

} // namespace Tonwerk
