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

// ---- AudioSampleData ----

AudioSampleData::AudioSampleData(AudioDataBank& owner, std::string sampleName, int byteOffset, int native,
                                 int resampled)
    : bank(owner), name(std::move(sampleName)), offset(byteOffset), nativeLength(native), length(resampled) {}

std::span<const std::int16_t> AudioSampleData::SampleBuffer() {
    // The bank's whole array, read once at start-up; the stamp says when the sample was last played.
    lastUseTime.store(std::max(NowDsp(), 0.0), std::memory_order_relaxed);
    return bank.UncompressedData();
}

int AudioSampleData::SampleBufferOffset() const {
    return offset / 2;
}

std::span<const std::int16_t> AudioSampleData::Values() {
    std::span<const std::int16_t> buffer = SampleBuffer();
    auto first = static_cast<std::size_t>(std::max(SampleBufferOffset(), 0));
    if (first >= buffer.size()) {
        return {};
    }
    return buffer.subspan(first, std::min(buffer.size() - first, static_cast<std::size_t>(std::max(length, 0))));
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
}

AudioDataBank::~AudioDataBank() = default;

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
    if (compressed) {
        // Decoding would have to happen where a voice first plays the sample, on the audio thread: until a decoder
        // exists that can decode ahead of it, a compressed bank is not taken.
        Veldra::Debug::LogWarning("AudioBank: '{0}' is compressed and no decoder exists for it; it is not loaded.",
                                  resource);
        return false;
    }
    // The engine's log names the asset as the platform's asset reader does.
    Veldra::Debug::Log("sound path\xEF\xBC\x9A" + resource);
    const std::string name = resource.substr(0, resource.size() - std::string(".bytes").size());
    const std::string path = Engine::Get().GetResources().Resolve(name, ResourceKind::Binary);
    const long long expected = TableBytes();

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
    std::uint64_t fileBytes = 0;
    auto room = [&](std::uint64_t size) -> std::span<std::uint8_t> {
        fileBytes = size;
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
    } else if (usable && (values.empty() || 2 * values.size() != fileBytes)) {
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
        usable = false;
    }
    if (!usable) {
        Veldra::Debug::LogWarning("AudioBank: Failed to load audio data from '{0}'.", resource);
        return false;
    }
    if constexpr (std::endian::native == std::endian::big) {
        for (std::int16_t& v : values) {
            const auto u = static_cast<std::uint16_t>(v);
            v = static_cast<std::int16_t>(static_cast<std::uint16_t>((u >> 8) | (u << 8)));
        }
    }
    mapping.reset();
    mapped = {};
    uncompressedData = std::move(values);
    loaded = true;
    float seconds = std::chrono::duration<float>(std::chrono::steady_clock::now() - started).count();
    Veldra::Debug::Log("AudioDataBank: Loaded audio bank '{0}' in {1}s.", id, seconds);
    return true;
}
