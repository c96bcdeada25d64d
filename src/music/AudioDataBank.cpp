#include "music/AudioDataBank.h"

#include "audio/TWKInfo.h"
#include "base/Debug.h"
#include "engine/Engine.h"

#include <algorithm>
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
    if (!bank.IsCompressed()) {
        return bank.UncompressedData();
    }
    std::span<const std::int16_t> buffer = lastUseTime < 0.0 ? bank.DecompressSample(*this) : decoded;
    lastUseTime = std::max(NowDsp(), 0.0);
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
    lastUseTime = -1.0;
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
    uncompressedData = std::move(values);
    loaded = true;
}

bool AudioDataBank::Load() {
    auto started = std::chrono::steady_clock::now();
    std::string resource = ResourceName();
    // The engine's log names the asset as the platform's asset reader does.
    Veldra::Debug::Log("sound path\xEF\xBC\x9A" + resource);
    std::string name = resource.substr(0, resource.size() - std::string(".bytes").size());
    auto bytes = Engine::Get().GetResources().LoadBytes(name, ResourceKind::Binary);
    if (!bytes || bytes->empty()) {
        Veldra::Debug::LogWarning("AudioBank: Failed to load audio data from '{0}'.", resource);
        return false;
    }
    if (compressed) {
        compressedData = std::move(*bytes);
    } else {
        // 16-bit little-endian samples; an odd last byte leaves the last value at 0.
        uncompressedData.assign((bytes->size() + 1) / 2, 0);
        for (std::size_t i = 0; i + 1 < bytes->size(); i += 2) {
            uncompressedData[i / 2] = static_cast<std::int16_t>(static_cast<std::uint16_t>((*bytes)[i]) |
                                                                static_cast<std::uint16_t>((*bytes)[i + 1] << 8));
        }
        bytes.reset();
        // A bank shorter than its table: the samples past its end play only what there is (or nothing).
        if (!samples.empty()) {
            const AudioSampleData& last = *samples.back();
            long long needed = static_cast<long long>(last.Offset()) + 2LL * last.NativeLength();
            long long have = 2LL * static_cast<long long>(uncompressedData.size());
            if (have < needed) {
                Veldra::Debug::LogWarning("AudioBank: '{0}' holds {1} bytes, fewer than the {2} of its table; the "
                                          "samples past its end are cut short.",
                                          resource, have, needed);
            }
        }
    }
    loaded = true;
    float seconds = std::chrono::duration<float>(std::chrono::steady_clock::now() - started).count();
    Veldra::Debug::Log("AudioDataBank: Loaded audio bank '{0}' in {1}s.", id, seconds);
    return true;
}

std::span<const std::int16_t> AudioDataBank::DecompressSample(AudioSampleData& sample) {
    if (!compressed) {
        return uncompressedData;
    }
    DecodedSampleBuffers& shared = SharedBuffers();
    std::lock_guard<std::mutex> guard(shared.Lock());
    if (shared.IsOverBudget(sample.Length())) {
        // Only this bank's samples unused for long give their buffers back; the decode goes ahead regardless.
        double now = NowDsp();
        for (auto& other : samples) {
            if (other.get() != &sample && other->lastUseTime > 0.0 && now - other->lastUseTime > MaxSampleAge) {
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
