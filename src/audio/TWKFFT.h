#pragma once
// Spectral analysis: a radix-2 transform, the module that windows one buffer, transforms it and converts a band
// of bins into magnitudes or decibels, and the peak locator that interpolates between bins.
//
// Nothing here keeps shared state; each object may be used from any one thread. The transform and the module
// allocate once, when made; a run allocates nothing.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Tonwerk {

class FloatFFT {
public:
    // N = 2^logN points (logN at most 24).
    void init(std::uint32_t logN);
    // In place; the output comes back in natural order. Both spans hold N values. The inverse scales by 1/N.
    void run(std::span<float> xRe, std::span<float> xIm, bool inverse = false);
    std::uint32_t Size() const { return n; }

    static std::uint32_t BitReverse(std::uint32_t x, std::uint32_t numBits);

private:
    std::uint32_t logN = 0;
    std::uint32_t n = 0;
    std::vector<float> re, im;
    std::vector<std::uint32_t> revTgt;
};

class FFTModule {
public:
    enum class WindowFunction { Hanning = 0, Hamming = 1 };
    enum class FFTOutput { Real = 0, SquareMagnitudes = 1, Magnitudes = 2, Decibels = 3 };
    enum class FFTSize { AudioBufferSize = 0, Custom = 1 };

    struct Settings {
        bool useWindowFunction = true;
        int fromFrequency = 40;
        int toFrequency = 22000;
        WindowFunction window = WindowFunction::Hanning;
        FFTOutput output = FFTOutput::Magnitudes;
        FFTSize fftSize = FFTSize::AudioBufferSize;
        int customFftSize = 1024;
    };

    // Fixes the size (a custom size that is not a power of two is raised to the next one, with a warning), the
    // window and the band. The band stops at the transform's last bin.
    FFTModule();
    explicit FFTModule(Settings settings);

    // Refills the window from the module's `window` setting (the argument does not choose it).
    void SetWindow(WindowFunction requested);
    // Transforms one buffer in place and converts the band's bins by `output`; a buffer that is not N long is
    // refused with an error in the log and left as it was.
    void RealFFT(std::span<float> data);
    void ComputeSquareMagnitudes(std::span<float> data);
    void ComputeMagnitudes(std::span<float> data);
    void ComputeDB(std::span<float> data);

    int AppliedFFTSize() const { return appliedFFTSize; }
    int FirstOutputBinIndex = 0;
    int LastOutputBinIndex = 0;
    Settings settings;

private:
    std::vector<float> windowData;
    std::vector<float> imaginary;
    FloatFFT fft;
    int appliedFFTSize = 0;
};

class FFTBinInfo {
public:
    // A peak at `index`, interpolated through its two neighbours (a parabola); at the array's ends, or on a
    // flat stretch, the bin's own frequency and magnitude.
    FFTBinInfo(std::span<const float> magnitudes, int index, float binFreqWidth);
    FFTBinInfo(std::span<const float> magnitudes, int index, int sampleRate, int fftSize);

    int GetMidiCode() const;
    std::string Description() const;

    // The strongest peak in (fromIndex, toIndex - 1), then ever lower-frequency peaks, each the strongest below
    // the previous, while it stays above `magThresholdRatio` times the first. Empty when no bin is above 0.
    static std::vector<FFTBinInfo> GetLowerMaxBins(std::span<const float> magnitudes, int fromIndex, int toIndex,
                                                   float binFrequencyWidth, float magThresholdRatio);

    int BinIndex = 0;
    float InterpolatedBinIndex = 0.0f;
    float InterpolatedFrequency = 0.0f;
    float InterpolatedMagnitude = 0.0f;
};

} // namespace Tonwerk
