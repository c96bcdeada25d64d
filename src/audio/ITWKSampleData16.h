#pragma once
// 16-bit sample storage that a TWKData can stand over: one sample of the game's banks. The sample's values lie
// in SampleBuffer from SampleBufferOffset on, Length of them. The implementer owns the buffer and keeps it (and
// itself) alive while views over it may be read, on either thread.

#include <cstdint>
#include <span>

namespace Tonwerk {

class ITWKSampleData16 {
public:
    virtual ~ITWKSampleData16() = default;
    // The whole buffer the sample lies in (a raw bank's whole array, or a buffer decoded for the sample alone).
    // It may be decoded on first use, and is read on the audio thread while a voice plays the sample.
    virtual std::span<const std::int16_t> SampleBuffer() = 0;
    // Index of the sample's first value in SampleBuffer.
    virtual int SampleBufferOffset() const = 0;
    // The sample's length in samples.
    virtual int Length() const = 0;
};

} // namespace Tonwerk
