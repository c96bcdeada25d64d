#include "music/AudioDataBank.h"

#include "audio/TWKInfo.h"
#include "base/Debug.h"
#include "engine/BoundedFile.h"
#include "engine/Engine.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <bit>
#include <chrono>
#include <cmath>

using namespace Tonwerk;

namespace {

double NowDsp() {
    return Engine::Get().Audio().DspTime();
}

} // namespace

// ---- DecodedSampleBuffers ----

bool DecodedSampleBuffers::IsOverBudget(int extraSamples) const {
    return static_cast<long long>(totalDecompressedSamples) + extraSamples > maxDecompressedSamples;
}

std::vector<std::int16_t> DecodedSampleBuffers::Take(int length) {
    totalDecompressedSamples += length;
    auto chosen = freeSampleBuffers.end();
    for (auto it = freeSampleBuffers.begin(); it != freeSampleBuffers.end(); ++it) {
        auto size = static_cast<int>(it->size());
        if (size == length) {
            chosen = it;
            break;
        }
        if (size > length && (chosen == freeSampleBuffers.end() || size < static_cast<int>(chosen->size()))) {
            chosen = it;
        }
    }
    if (chosen == freeSampleBuffers.end()) {
        return std::vector<std::int16_t>(static_cast<std::size_t>(std::max(length, 0)));
    }
    std::vector<std::int16_t> buffer = std::move(*chosen);
    freeSampleBuffers.erase(chosen);
    return buffer;
}

void DecodedSampleBuffers::Give(std::vector<std::int16_t>&& buffer, int length) {
    totalDecompressedSamples -= length;
    freeSampleBuffers.push_back(std::move(buffer));
}

void DecodedSampleBuffers::Prune() {
    long long freeSamples = 0;
    for (const auto& buffer : freeSampleBuffers) {
        freeSamples += static_cast<long long>(buffer.size());
    }
    if (totalDecompressedSamples < 2 * freeSamples) {
        freeSampleBuffers.clear();
        freeSampleBuffers.shrink_to_fit();
        freeSamples = 0;
    }
    long long total = totalDecompressedSamples;
    Veldra::Debug::Log("AudioDataBank: {0} bytes allocated for playing samples, {2} bytes allocated for {1} free "
                       "sample buffers.\n\t{3} bytes allocated in total.",
                       2 * total, static_cast<long long>(freeSampleBuffers.size()), 2 * freeSamples,
                       2 * (freeSamples + total));
}

// ---- AudioSampleData ----

AudioSampleData::AudioSampleData(AudioDataBank& owner, std::string sampleName, int byteOffset, int native,
                                 int resampled)
    : bank(owner), name(std::move(sampleName)), offset(byteOffset), nativeLength(native), length(resampled) {}

std::span<const std::int16_t> AudioSampleData::SampleBuffer() {
    const double now = std::max(NowDsp(), 0.0);
    if (!bank.IsCompressed()) {
        // The bank's whole array, read once at start-up; the stamp says when the sample was last played.
        lastUseTime.store(now, std::memory_order_relaxed);
        return bank.UncompressedData();
    }
    std::span<const std::int16_t> buffer = !HasBuffer() ? bank.DecompressSample(*this) : decoded;
    lastUseTime.store(now, std::memory_order_relaxed);
    return buffer;
}

int AudioSampleData::SampleBufferOffset() const {
    return bank.IsCompressed() ? 0 : offset / 2;
}

std::span<const std::int16_t> AudioSampleData::Values() {
    std::span<const std::int16_t> buffer = SampleBuffer();
    auto first = static_cast<std::size_t>(std::max(SampleBufferOffset(), 0));
    if (first >= buffer.size()) {
        return {};
    }
    return buffer.subspan(first, std::min(buffer.size() - first, static_cast<std::size_t>(std::max(length, 0))));
}

void AudioSampleData::ReleaseBuffer() {
    decoded = {};
    lastUseTime.store(-1.0, std::memory_order_relaxed);
}

TWKData* AudioSampleData::AudioData() {
    if (!view) {
        view = std::make_unique<TWKData>(static_cast<ITWKSampleData16&>(*this));
        view->SampleName = name;
    }
    return view.get();
}

// ---- AudioDataBank ----

AudioDataBank::AudioDataBank(std::string bankId, int frequency, bool isCompressed)
    : id(std::move(bankId)), bankFrequency(frequency), compressed(isCompressed),
      outputSampleRate(TWKInfo::OutputSampleRate()) {
    if (bankFrequency != outputSampleRate && bankFrequency > 0 &&
        static_cast<double>(outputSampleRate) / bankFrequency > 1.5) {
        resampleFactor = 2.0f;
    }
    DecodedSampleBuffers& shared = SharedBuffers();
    std::lock_guard<std::mutex> guard(shared.Lock());
    if (shared.MaxDecompressedSamples() < 0) {
        shared.SetMaxDecompressedSamples(
            static_cast<int>(std::floor(static_cast<double>(outputSampleRate) / 48000.0 * 10485760.0)));
    }
}

AudioDataBank::~AudioDataBank() {
    if (!compressed) {
        return;
    }
    DecodedSampleBuffers& shared = SharedBuffers();
    std::lock_guard<std::mutex> guard(shared.Lock());
    for (const auto& sample : samples) {
        if (sample->HasBuffer()) {
            shared.Forget(sample->Length());
        }
    }
}

DecodedSampleBuffers& AudioDataBank::SharedBuffers() {
    static DecodedSampleBuffers buffers;
    return buffers;
}

void AudioDataBank::AddSampleData(const std::string& name, int byteOffset, int nativeLength) {
    samples.push_back(
        std::make_unique<AudioSampleData>(*this, name, byteOffset, nativeLength, GetResampledLength(nativeLength)));
}

int AudioDataBank::GetResampledLength(int nativeLength) const {
    if (resampleFactor == 1.0f) {
        return nativeLength;
    }
    return static_cast<int>(std::ceil(static_cast<double>(resampleFactor) * nativeLength));
}

AudioSampleData* AudioDataBank::GetSampleData(const std::string& name) const {
    for (const auto& sample : samples) {
        if (sample->Name() == name) {
            return sample.get();
        }
    }
    return nullptr;
}

std::string AudioDataBank::ResourceName() const {
    return "Sounds/" + std::to_string(bankFrequency) + "/" + id + "." + (compressed ? "flac" : "raw") + ".bytes";
}

void AudioDataBank::SetUncompressedData(std::vector<std::int16_t> values) {
    mapping.reset();
    mapped = {};
    uncompressedData = std::move(values);
    loaded = true;
}

bool AudioDataBank::MapRaw(const std::string& path, long long expected) {
    if constexpr (std::endian::native != std::endian::little) {
        return false; // the values need their bytes turned: read and copied instead
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    const bool fits = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 &&
                      static_cast<std::uint64_t>(info.st_size) <= Resources::MaxResourceBytes &&
                      info.st_size % 2 == 0 && (expected < 0 || info.st_size == expected);
    void* at = fits ? ::mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0)
                    : MAP_FAILED;
    ::close(fd);
    if (at == MAP_FAILED) {
        return false;
    }
    const std::size_t bytes = static_cast<std::size_t>(info.st_size);
    mapping = std::shared_ptr<const void>(at, [bytes](const void* p) { ::munmap(const_cast<void*>(p), bytes); });
    mapped = std::span<const std::int16_t>(static_cast<const std::int16_t*>(at), bytes / 2);
    uncompressedData.clear();
    uncompressedData.shrink_to_fit();
    return true;
}

long long AudioDataBank::TableBytes() const {
    if (samples.empty()) {
        return -1;
    }
    const AudioSampleData& last = *samples.back();
    return static_cast<long long>(last.Offset()) + 2LL * last.NativeLength();
}

bool AudioDataBank::Load() {
    auto started = std::chrono::steady_clock::now();
    const std::string resource = ResourceName();
    // The engine's log names the asset as the platform's asset reader does.
    Veldra::Debug::Log("sound path\xEF\xBC\x9A" + resource);
    const std::string name = resource.substr(0, resource.size() - std::string(".bytes").size());
    const std::string path = Engine::Get().GetResources().Resolve(name, ResourceKind::Binary);
    const long long expected = compressed ? -1 : TableBytes();

    // A raw bank of the right size is mapped read-only, not copied: the bank is about 105 MB, and only the pages
    // of the samples played come into memory (and the system may drop them again).
    if (!compressed && !path.empty() && MapRaw(path, expected)) {
        loaded = true;
        const float mappedSeconds = std::chrono::duration<float>(std::chrono::steady_clock::now() - started).count();
        Veldra::Debug::Log("AudioDataBank: Loaded audio bank '{0}' in {1}s.", id, mappedSeconds);
        return true;
    }
    // Otherwise read once, straight into the array the samples play from.
    std::vector<std::int16_t> values;
    std::vector<std::uint8_t> bytes;
    std::uint64_t fileBytes = 0;
    auto room = [&](std::uint64_t size) -> std::span<std::uint8_t> {
        fileBytes = size;
        if (compressed) {
            bytes.resize(static_cast<std::size_t>(size));
            return bytes;
        }
        // Whole 16-bit values only (a table may end on an odd byte), and exactly the table's bytes.
        if (size % 2 != 0 || (expected >= 0 && size != static_cast<std::uint64_t>(expected))) {
            return {}; // turned down below, before anything is allocated
        }
        values.resize(static_cast<std::size_t>(size / 2));
        return {reinterpret_cast<std::uint8_t*>(values.data()), static_cast<std::size_t>(size)};
    };
    std::uint64_t read = 0;
    const FileReadStatus status =
        path.empty() ? FileReadStatus::Missing : BoundedFile::ReadInto(path, Resources::MaxResourceBytes, room, read);
    bool usable = status == FileReadStatus::Read && fileBytes > 0;
    if (status != FileReadStatus::Read && status != FileReadStatus::Missing) {
        Veldra::Debug::LogWarning(BoundedFile::RefusalLine("AudioBank", path, status, Resources::MaxResourceBytes));
    } else if (usable && !compressed && (values.empty() || 2 * values.size() != fileBytes)) {
        // A bank that does not match its table (cut short, padded, or made from another manifest) would play its
        // samples from the wrong places: the game goes on without sound instead.
        if (expected >= 0 && fileBytes != static_cast<std::uint64_t>(expected)) {
            Veldra::Debug::LogWarning("AudioBank: '{0}' holds {1} bytes where its table needs {2}; it is not loaded.",
                                      resource, static_cast<long long>(fileBytes), expected);
        } else {
            Veldra::Debug::LogWarning("AudioBank: '{0}' holds an odd {1} bytes, no whole 16-bit samples; it is not "
                                      "loaded.",
                                      resource, static_cast<long long>(fileBytes));
        }
        usable = false;
    } else if (usable && read != fileBytes) {
        Veldra::Debug::LogWarning("AudioBank: Only read {0} bytes of an expected {1} from {2}.",
                                  static_cast<long long>(read), static_cast<long long>(fileBytes), resource);
        // The file shrank while it was read: what is left is as damaged as a short bank.
        usable = compressed && read > 0;
        bytes.resize(static_cast<std::size_t>(read));
    }
    if (!usable) {
        Veldra::Debug::LogWarning("AudioBank: Failed to load audio data from '{0}'.", resource);
        return false;
    }
    if (compressed) {
        compressedData = std::move(bytes);
    } else {
        if constexpr (std::endian::native == std::endian::big) {
            for (std::int16_t& v : values) {
                const auto u = static_cast<std::uint16_t>(v);
                v = static_cast<std::int16_t>(static_cast<std::uint16_t>((u >> 8) | (u << 8)));
            }
        }
        mapping.reset();
        mapped = {};
        uncompressedData = std::move(values);
    }
    loaded = true;
    float seconds = std::chrono::duration<float>(std::chrono::steady_clock::now() - started).count();
    Veldra::Debug::Log("AudioDataBank: Loaded audio bank '{0}' in {1}s.", id, seconds);
    return true;
}

std::span<const std::int16_t> AudioDataBank::DecompressSample(AudioSampleData& sample) {
    if (!compressed) {
        return UncompressedData();
    }
    DecodedSampleBuffers& shared = SharedBuffers();
    std::lock_guard<std::mutex> guard(shared.Lock());
    if (shared.IsOverBudget(sample.Length())) {
        // Only this bank's samples unused for long give their buffers back; the decode goes ahead regardless.
        double now = NowDsp();
        for (auto& other : samples) {
            const double lastUse = other->LastUseTime();
            if (other.get() != &sample && lastUse > 0.0 && now - lastUse > MaxSampleAge) {
                shared.Give(std::move(other->decoded), other->Length());
                other->ReleaseBuffer();
            }
        }
    }
    sample.decoded = shared.Take(sample.Length());
    // No decoder for compressed banks exists on this platform (the table declares raw banks only, and only raw
    // banks are loaded here): the buffer stays silent rather than holding invented data.
    std::fill(sample.decoded.begin(), sample.decoded.end(), std::int16_t{0});
    return sample.decoded;
}

void AudioDataBank::PruneSampleBuffers() {
    DecodedSampleBuffers& shared = SharedBuffers();
    std::lock_guard<std::mutex> guard(shared.Lock());
    shared.Prune();
}
