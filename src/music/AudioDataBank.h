#pragma once
// Sample banks: one resource holding many mono 16-bit samples back to back, and the named samples in it.
//
// A raw bank is read whole at start-up; each AudioSampleData is a window onto its array. A compressed bank keeps
// its bytes and decodes a sample into a buffer of its own on first use; decoded buffers come from a shared pool
// (DecodedSampleBuffers) that keeps freed buffers for reuse and is bounded softly by a budget.
//
// Voices play a sample through its 16-bit view (TWKData over ITWKSampleData16), made the first time a voice is
// given it (on the main thread) and kept; the mixer converts it chunk by chunk.
//
// Threads: construction, loading and look-ups on the main thread. The decoded-buffer pool is shared by a decode
// (which may run on the audio thread) and PruneSampleBuffers on the main thread, under the pool's lock.

#include "audio/ITWKSampleData16.h"
#include "audio/TWKData.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

class AudioDataBank;

// The decoded buffers of compressed samples, shared by every bank.
class DecodedSampleBuffers {
public:
    // `maxSamples`: the soft budget of samples held by samples' buffers.
    explicit DecodedSampleBuffers(int maxSamples = -1) : maxDecompressedSamples(maxSamples) {}

    // A buffer for `length` samples: the first free one of exactly that length, else the shortest longer one (of
    // equal lengths the one met first), else a new one. The samples held grow by `length`.
    std::vector<std::int16_t> Take(int length);
    // A sample gives back its buffer (of a sample of `length` samples): it joins the free list.
    void Give(std::vector<std::int16_t>&& buffer, int length);
    // A buffer of a sample of `length` samples went with its bank: it is no longer counted.
    void Forget(int length) { totalDecompressedSamples -= length; }
    // Drops every free buffer when the samples held are fewer than twice the free samples, then logs the memory.
    void Prune();

    bool IsOverBudget(int extraSamples) const;
    int TotalDecompressedSamples() const { return totalDecompressedSamples; }
    int MaxDecompressedSamples() const { return maxDecompressedSamples; }
    void SetMaxDecompressedSamples(int value) { maxDecompressedSamples = value; }
    std::size_t FreeBufferCount() const { return freeSampleBuffers.size(); }
    std::mutex& Lock() { return lock; }

private:
    std::mutex lock;
    int totalDecompressedSamples = 0;
    int maxDecompressedSamples = -1;
    std::vector<std::vector<std::int16_t>> freeSampleBuffers;
};

class AudioSampleData final : public Tonwerk::ITWKDataOwner, public Tonwerk::ITWKSampleData16 {
public:
    AudioSampleData(AudioDataBank& owner, std::string sampleName, int byteOffset, int nativeLength,
                    int resampledLength);

    const std::string& Name() const { return name; }
    int Offset() const { return offset; } // bytes from the bank data's start
    int NativeLength() const { return nativeLength; }
    int Length() const override { return length; }
    // DSP seconds of the last access to SampleBuffer (on either thread); -1 while the sample has no buffer (before
    // its first use, and once a compressed sample's buffer was given back). A raw bank's samples share its array.
    double LastUseTime() const { return lastUseTime.load(std::memory_order_relaxed); }
    AudioDataBank& Bank() const { return bank; }

    // The 16-bit buffer the sample lies in (a raw bank's whole array, else its own decoded buffer, decoded on
    // first access); every access stamps the DSP time (the engine's audio clock).
    std::span<const std::int16_t> SampleBuffer() override;
    // Index of the sample's first value in SampleBuffer.
    int SampleBufferOffset() const override;
    // The sample's values (at most Length; fewer when the bank's data ends early).
    std::span<const std::int16_t> Values();
    void ReleaseBuffer();
    bool HasBuffer() const { return LastUseTime() >= 0.0; }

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
    std::vector<std::int16_t> decoded;     // a compressed bank's decoded buffer
    std::unique_ptr<Tonwerk::TWKData> view;
};

class AudioDataBank {
public:
    static constexpr double MaxSampleAge = 30.0; // seconds a decoded buffer is kept unused under pressure

    AudioDataBank(std::string bankId, int frequency, bool isCompressed);
    // The decoded buffers its samples hold leave the shared pool's count with them.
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

    // Reads the bank's resource ("Sounds/<rate>/<id>.raw.bytes" or ".flac.bytes") once, straight into the array
    // the samples play from. False (logged) when it is missing, cannot be read, is larger than a resource may be,
    // or is a raw bank that does not hold exactly the bytes of its table (a bank without a table: an even count).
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

    // The buffer a sample of this bank plays from: a raw bank's whole array, or a decoded buffer.
    std::span<const std::int16_t> DecompressSample(AudioSampleData& sample);

    // The pool of decoded buffers that every bank shares.
    static DecodedSampleBuffers& SharedBuffers();
    // Every 60 s from the frame driver: drops the free decoded buffers when they are too many, and logs the
    // memory the banks' decoded samples take.
    static void PruneSampleBuffers();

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
    std::vector<std::uint8_t> compressedData;
    // A raw bank's file mapped read-only (unmapped when the last holder goes), and its values.
    std::shared_ptr<const void> mapping;
    std::span<const std::int16_t> mapped;
    // Maps the raw bank at `path` when it is a regular file of exactly `expected` bytes (any even count when
    // `expected` is -1, at most the resource cap); false leaves the reading to Load.
    bool MapRaw(const std::string& path, long long expected);
};
