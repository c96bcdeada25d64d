#pragma once
// Sample banks: one resource holding many mono 16-bit samples back to back, and the named samples in it.
//
// A raw bank is read whole at start-up; each AudioSampleData is a window onto its array. No decoder exists for
// compressed banks on this platform: one declared compressed is refused when it is loaded, and its samples
// play nothing.
//
// Voices play a sample through its 16-bit view (TWKData over ITWKSampleData16), made the first time a voice is
// given it (on the main thread) and kept; the mixer converts it chunk by chunk.
//
// Threads: construction, loading and look-ups on the main thread; the mixer reads the bank's array and stamps
// the samples' last use on the audio thread, which allocates nothing here.

#include "audio/ITWKSampleData16.h"
#include "audio/TWKData.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class AudioDataBank;

class AudioSampleData final : public Tonwerk::ITWKDataOwner, public Tonwerk::ITWKSampleData16 {
public:
    AudioSampleData(AudioDataBank& owner, std::string sampleName, int byteOffset, int nativeLength,
                    int resampledLength);

    const std::string& Name() const { return name; }
    int Offset() const { return offset; } // bytes from the bank data's start
    int NativeLength() const { return nativeLength; }
    int Length() const override { return length; }
    // DSP seconds of the last access to SampleBuffer (on either thread); -1 before its first use. The samples of a
    // bank share its array.
    double LastUseTime() const { return lastUseTime.load(std::memory_order_relaxed); }
    AudioDataBank& Bank() const { return bank; }

    // The 16-bit buffer the sample lies in (its bank's whole array; empty for a bank that did not load); every
    // access stamps the DSP time (the engine's audio clock).
    std::span<const std::int16_t> SampleBuffer() override;
    // Index of the sample's first value in SampleBuffer.
    int SampleBufferOffset() const override;
    // The sample's values (at most Length; fewer when the bank's data ends early).
    std::span<const std::int16_t> Values();

    // ITWKDataOwner: the 16-bit view the voices play. Made on the first call (main thread) and kept.
    Tonwerk::TWKData* AudioData() override;

private:
    friend class AudioDataBank;

    AudioDataBank& bank;
    std::string name;
    int offset;
    int nativeLength;
    int length;
    std::atomic<double> lastUseTime{-1.0}; // stamped by the mixer on the audio thread and by the main thread
    std::unique_ptr<Tonwerk::TWKData> view;
};

class AudioDataBank {
public:
    AudioDataBank(std::string bankId, int frequency, bool isCompressed);
    ~AudioDataBank();
    AudioDataBank(const AudioDataBank&) = delete;
    AudioDataBank& operator=(const AudioDataBank&) = delete;

    const std::string& Id() const { return id; }
    int Frequency() const { return bankFrequency; }
    bool IsCompressed() const { return compressed; }
    float ResampleFactor() const { return resampleFactor; }
    int OutputSampleRate() const { return outputSampleRate; }

    void ReserveSamples(std::size_t count) { samples.reserve(count); }
    // Appends a sample of `nativeLength` samples at `byteOffset` of the bank's data.
    void AddSampleData(const std::string& name, int byteOffset, int nativeLength);
    int GetResampledLength(int nativeLength) const;
    const std::vector<std::unique_ptr<AudioSampleData>>& Samples() const { return samples; }
    AudioSampleData* GetSampleData(const std::string& name) const;

    // Reads the bank's resource ("Sounds/<rate>/<id>.raw.bytes") once, straight into the array the samples play
    // from. False (logged) when it is missing, cannot be read, is larger than a resource may be, does not hold
    // exactly the bytes of its table (a bank without a table: an even count), or is compressed (no decoder).
    bool Load();
    // The bytes a raw bank's table says it holds (the last sample's end); -1 without samples.
    long long TableBytes() const;
    bool IsLoaded() const { return loaded; }
    // A raw bank's values (16-bit mono, as read).
    std::span<const std::int16_t> UncompressedData() const {
        return mapping ? mapped : std::span<const std::int16_t>(uncompressedData);
    }
    // Whether a raw bank's data is its file mapped read-only (Load on a little-endian machine) rather than a copy.
    bool IsMapped() const { return mapping != nullptr; }
    // Sets a raw bank's data directly (tests and tools that make a bank in memory).
    void SetUncompressedData(std::vector<std::int16_t> values);

    std::string ResourceName() const;

private:
    std::string id;
    int bankFrequency;
    bool compressed;
    int outputSampleRate;
    float resampleFactor = 1.0f;
    bool loaded = false;
    std::vector<std::unique_ptr<AudioSampleData>> samples;
    std::vector<std::int16_t> uncompressedData;
    // A raw bank's file mapped read-only (unmapped when the last holder goes), and its values.
    std::shared_ptr<const void> mapping;
    std::span<const std::int16_t> mapped;
    // Maps the raw bank at `path` when it is a regular file of exactly `expected` bytes (any even count when
    // `expected` is -1, at most the resource cap); false leaves the reading to Load.
    bool MapRaw(const std::string& path, long long expected);
};
