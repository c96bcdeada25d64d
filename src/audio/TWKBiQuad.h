#pragma once
// Second-order filters in six kinds (low pass, the constant-peak band pass registered as "High Pass", notch,
// peak, low shelf, high shelf) and the wrapper that runs one of them per channel over interleaved data.
//
// A filter computes its coefficients whenever a parameter changes, never per sample, and filters in
// transposed direct form II in double precision. Parameters are set on the main thread (or by an automation on
// the audio thread before a mix) without a lock: each coefficient is one relaxed atomic, so a chunk may see a
// change half made but never a torn value.

#include "audio/ATWKFilter.h"

#include <atomic>
#include <memory>
#include <vector>

namespace Tonwerk {

class ATWKBiQuad : public ATWKMonoFilter {
public:
    struct Coefficients {
        double a0 = 0.0, a1 = 0.0, a2 = 0.0, b1 = 0.0, b2 = 0.0;
    };

    const TWKControlInterface& ControlInterfaceType() const override;
    void ResetFilter() override;
    bool ProcessChunk(float* data, int fromIndex, int length, bool emptyData) override;
    bool ProcessChunk(float* data, int fromIndex, int length, int stride) override;
    std::unique_ptr<ATWKMonoFilter> GetMultiChannelWrapper(int nbOfChannels) override;
    int NbOfFilterableChannels() const override { return 1; }

    float Freq() const { return frequency.load(std::memory_order_relaxed); }
    void SetFreq(float value);
    double Q() const { return q.load(std::memory_order_relaxed); }
    void SetQ(double value);
    // On the pass and notch kinds a stored value with no effect; the peak and shelf kinds shape with it.
    virtual float PeakGain() const { return plainPeakGain.load(std::memory_order_relaxed); }
    virtual void SetPeakGain(float value) { plainPeakGain.store(value, std::memory_order_relaxed); }
    float Mix() const { return mix.load(std::memory_order_relaxed); }
    void SetMix(float value) { mix.store(value, std::memory_order_relaxed); }
    virtual void SetParams(float frequencyHz, double quality, float peakGainDb);

    Coefficients GetCoefficients() const;
    double K() const { return k.load(std::memory_order_relaxed); }
    bool InZeroState() const { return inZeroState; }
    double Z1() const { return z1; }
    double Z2() const { return z2; }

    // A new filter of the same kind with its defaults (the wrapper's further channels).
    virtual std::unique_ptr<ATWKBiQuad> NewOfSameKind() const = 0;

protected:
    ATWKBiQuad() = default;
    // The step that an enabled filter runs (a new filter included): its coefficients from its parameters.
    void Enable() { SetParams(Freq(), Q(), storedPeakGain.load(std::memory_order_relaxed)); }
    virtual void CalcBiquad() = 0;
    void UpdateK();
    void StoreCoefficients(double n, double a0, double a1, double a2, double b1, double b2);
    double KValue() const { return k.load(std::memory_order_relaxed); }
    double KSq() const { return kSq.load(std::memory_order_relaxed); }
    float GainForShape() const { return storedPeakGain.load(std::memory_order_relaxed); }

    std::atomic<float> storedPeakGain{5.0f}; // `_peakGain`: the gain the peak and shelf kinds shape with

private:
    // One sample through the filter (the mix rule of ProcessChunk applies).
    float Step(const Coefficients& c, float x, float wet);

    std::atomic<float> fq{0.0f};
    std::atomic<float> frequency{440.0f};
    std::atomic<double> a0{0.0}, a1{0.0}, a2{0.0}, b1{0.0}, b2{0.0};
    std::atomic<double> q{0.76};
    double z1 = 0.0; // state: audio thread only
    double z2 = 0.0;
    std::atomic<double> k{0.0};
    std::atomic<double> kSq{0.0};
    bool inZeroState = true;
    std::atomic<float> mix{1.0f};
    std::atomic<float> plainPeakGain{0.0f}; // `PeakGain` of the pass and notch kinds
};

// The peak and shelf kinds: their gain sets V = 10^(|gain| / 20) and sqrt(2 V).
class ATWKBiQuadPeak : public ATWKBiQuad {
public:
    const TWKControlInterface& ControlInterfaceType() const override;
    float PeakGain() const override { return storedPeakGain.load(std::memory_order_relaxed); }
    void SetPeakGain(float value) override;
    void SetParams(float frequencyHz, double quality, float peakGainDb) override;
    double V() const { return v.load(std::memory_order_relaxed); }

protected:
    void UpdateV();
    double VValue() const { return v.load(std::memory_order_relaxed); }
    double Sqrt2V() const { return sqrt2V.load(std::memory_order_relaxed); }

private:
    std::atomic<double> v{0.0};
    std::atomic<double> sqrt2V{0.0};
};

// Each kind computes its coefficients as it is made (in its own constructor, once its calculation exists).
template <class Kind, class Base> class TWKBiQuadKind : public Base {
public:
    std::unique_ptr<ATWKBiQuad> NewOfSameKind() const override { return std::make_unique<Kind>(); }
};

class TWKLowPassFilter final : public TWKBiQuadKind<TWKLowPassFilter, ATWKBiQuad> {
public:
    TWKLowPassFilter() { Enable(); }
    static constexpr const char* RegistryName = "Low Pass";

protected:
    void CalcBiquad() override;
};

// Registered as "High Pass", but its coefficients give a constant-peak band pass around the frequency.
class TWKHighPassFilter final : public TWKBiQuadKind<TWKHighPassFilter, ATWKBiQuad> {
public:
    TWKHighPassFilter() { Enable(); }
    static constexpr const char* RegistryName = "High Pass";

protected:
    void CalcBiquad() override;
};

class TWKNotchFilter final : public TWKBiQuadKind<TWKNotchFilter, ATWKBiQuad> {
public:
    TWKNotchFilter() { Enable(); }
    static constexpr const char* RegistryName = "Notch";

protected:
    void CalcBiquad() override;
};

class TWKPeakFilter final : public TWKBiQuadKind<TWKPeakFilter, ATWKBiQuadPeak> {
public:
    TWKPeakFilter() { Enable(); }
    static constexpr const char* RegistryName = "Peak";

protected:
    void CalcBiquad() override;
};

// The shelves use the fixed factor sqrt(2): their Q has no effect.
class TWKLowShelfFilter final : public TWKBiQuadKind<TWKLowShelfFilter, ATWKBiQuadPeak> {
public:
    TWKLowShelfFilter() { Enable(); }
    static constexpr const char* RegistryName = "Low Shelf";

protected:
    void CalcBiquad() override;
};

class TWKHighShelfFilter final : public TWKBiQuadKind<TWKHighShelfFilter, ATWKBiQuadPeak> {
public:
    TWKHighShelfFilter() { Enable(); }
    static constexpr const char* RegistryName = "High Shelf";

protected:
    void CalcBiquad() override;
};

// One biquad per channel of interleaved data: channel i filters the values i, i + channels, ...
class TWKMultiChannelBiquad final : public ATWKMonoFilter {
public:
    // Channel 0 is `filter` itself; the further channels are new filters of its kind with their defaults.
    void InitMultiChannelBiquad(int nbOfChannels, std::unique_ptr<ATWKBiQuad> filter);

    const TWKControlInterface& ControlInterfaceType() const override;
    void ResetFilter() override;
    bool ProcessChunk(float* data, int fromIndex, int length, bool emptyData) override;
    // Throws TWKException: a wrapper filters whole interleaved chunks only.
    bool ProcessChunk(float* data, int fromIndex, int length, int stride) override;
    // Throws TWKException "already a multichannel wrapper! ".
    std::unique_ptr<ATWKMonoFilter> GetMultiChannelWrapper(int nbOfChannels) override;
    int NbOfFilterableChannels() const override { return 999; }

    float Freq() const { return biquads[0]->Freq(); }
    void SetFreq(float value);
    double Q() const { return biquads[0]->Q(); }
    void SetQ(double value);
    float PeakGain() const { return biquads[0]->PeakGain(); }
    void SetPeakGain(float value);
    float Mix() const { return biquads[0]->Mix(); }
    void SetMix(float value);
    void SetParams(float frequencyHz, double quality, float peakGainDb);

    int NbOfChannels() const { return static_cast<int>(biquads.size()); }
    const ATWKBiQuad& Channel(int index) const { return *biquads[static_cast<std::size_t>(index)]; }

private:
    std::vector<std::unique_ptr<ATWKBiQuad>> biquads;
    bool inZeroState = true;
};

} // namespace Tonwerk
