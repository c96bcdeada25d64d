/*
 * Turns a buffer of samples into spectrum values and locates peaks in them. FFTModule fixes its
 * size, window and band when made; RealFFT then applies the window, passes the buffer to FloatFFT
 * as the real part beside a zeroed imaginary buffer, and rewrites the band's bins in the same
 * memory. FloatFFT needs init before run. FFTBinInfo works on a finished magnitude array and has
 * no link to the module that filled it.
 */
#include "audio/TWKFFT.h"

#include "audio/TWKInfo.h"
#include "audio/TWKMaths.h"
#include "base/Debug.h"
#include "base/Format.h"

#include <algorithm>
#include <cmath>

namespace Tonwerk {

namespace {

constexpr float Pi = 3.1415927f;

} // namespace

// Bits leave the low end of x and enter the low end of y, so the first one read ends highest. With
// numBits 3, x = 6 (110) takes y through 0, 1 and 3 (011).
std::uint32_t FloatFFT::BitReverse(std::uint32_t x, std::uint32_t numBits) {
    std::uint32_t y = 0;
    for (std::uint32_t i = 0; i < numBits; ++i) {
        y = (y << 1) | (x & 1u);
        x >>= 1;
    }
    return y;
}

void FloatFFT::init(std::uint32_t bits) {
    logN = std::min<std::uint32_t>(bits, 24);
    n = 1u << logN;
    re.assign(n, 0.0f);
    im.assign(n, 0.0f);
    revTgt.resize(n);
    for (std::uint32_t k = 0; k < n; ++k) {
        revTgt[k] = BitReverse(k, logN);
    }
}

// Decimation in frequency: the input is read in natural order, each stage halves the block length,
// and the results land in bit-reversed places, which the last loop undoes. Spans shorter than n
// are left untouched.
void FloatFFT::run(std::span<float> xRe, std::span<float> xIm, bool inverse) {
    if (xRe.size() < n || xIm.size() < n) {
        return;
    }
    // Scaling the inverse's input by 1/n makes a forward run followed by an inverse one give back
    // the original values, up to rounding.
    const float scale = inverse ? 1.0f / static_cast<float>(n) : 1.0f;
    for (std::uint32_t k = 0; k < n; ++k) {
        re[k] = xRe[k] * scale;
        im[k] = xIm[k] * scale;
    }
    for (std::uint32_t s = 0; s < logN; ++s) {
        const std::uint32_t span = n >> s;
        const std::uint32_t half = span / 2;
        // The angle is one full turn divided by span: for n = 8 the stages use 45, 90 and 180
        // degrees, negative in the forward direction.
        const float theta = (inverse ? 2.0f : -2.0f) * Pi * static_cast<float>(1u << s) / static_cast<float>(n);
        const float stepRe = std::cos(theta), stepIm = std::sin(theta);
        for (std::uint32_t g = 0; g < n; g += span) {
            float wRe = 1.0f, wIm = 0.0f;
            for (std::uint32_t j = 0; j < half; ++j) {
                const std::uint32_t a = g + j, b = a + half;
                // The differences are saved first because the sums overwrite the a half; the b
                // half then receives the difference rotated by w.
                const float dRe = re[a] - re[b], dIm = im[a] - im[b];
                re[a] += re[b];
                im[a] += im[b];
                re[b] = dRe * wRe - dIm * wIm;
                im[b] = dRe * wIm + dIm * wRe;
                // One complex multiplication advances w without a cos and sin per step. nextRe
                // waits aside because the wIm line still needs the old wRe.
                const float nextRe = wRe * stepRe - wIm * stepIm;
                wIm = wRe * stepIm + wIm * stepRe;
                wRe = nextRe;
            }
        }
    }
    for (std::uint32_t k = 0; k < n; ++k) {
        xRe[revTgt[k]] = re[k];
        xIm[revTgt[k]] = im[k];
    }
}

FFTModule::FFTModule() : FFTModule(Settings{}) {}

FFTModule::FFTModule(Settings given) : settings(given) {
    int size = TWKInfo::AudioBufferSizePerChannel();
    if (settings.fftSize == FFTSize::Custom) {
        // Doubles up to the first power of two that reaches the request: 1000 gives 1024, and a
        // request above 2^24 stops there.
        size = 1;
        while (size < settings.customFftSize && size < (1 << 24)) {
            size <<= 1;
        }
        if (size != settings.customFftSize) {
            Veldra::Debug::LogWarning(
                "This FFT implementation only supports power of 2 lengths, defaulting to next possible value: " +
                std::to_string(size));
            settings.customFftSize = size;
        }
    }
    size = std::max(1, size);
    // SetWindow sizes its table from this field, so it must be set first.
    appliedFFTSize = size;
    if (settings.useWindowFunction) {
        SetWindow(settings.window);
    }
    imaginary.assign(static_cast<std::size_t>(size), 0.0f);
    std::uint32_t bits = 0;
    while ((1 << bits) < size) {
        ++bits;
    }
    fft.init(bits);
    // The floor of 1 prevents a division by zero, and the long long product prevents overflow. The
    // division truncates: size 1024 at 48000 Hz with the band 40 to 22000 gives first 0 and last
    // 469, and bin 469 itself is not converted.
    const long long rate = std::max(1, TWKInfo::OutputSampleRate());
    FirstOutputBinIndex = static_cast<int>(std::clamp<long long>(size * static_cast<long long>(settings.fromFrequency) / rate, 0, size));
    LastOutputBinIndex = static_cast<int>(std::clamp<long long>(size * static_cast<long long>(settings.toFrequency) / rate, 0, size));
}

void FFTModule::SetWindow(WindowFunction) {
    if (windowData.size() != static_cast<std::size_t>(appliedFFTSize)) {
        windowData.assign(static_cast<std::size_t>(appliedFFTSize), 0.0f);
    }
    if (settings.window == WindowFunction::Hamming) {
        TWKMaths::MakeHammingWindow(windowData);
    } else {
        TWKMaths::MakeHanningWindow(windowData);
    }
}

void FFTModule::RealFFT(std::span<float> data) {
    if (data.size() != static_cast<std::size_t>(appliedFFTSize)) {
        Veldra::Debug::LogWarning("Expected data lengt: " + std::to_string(appliedFFTSize) + ", received " +
                                std::to_string(data.size()));
        return;
    }
    // A module made with the window switched off has an empty table, so the size test leaves the
    // data unweighted until SetWindow is called.
    if (settings.useWindowFunction && windowData.size() == data.size()) {
        for (std::size_t i = 0; i < data.size(); ++i) {
            data[i] *= windowData[i];
        }
    }
    fft.run(data, imaginary, false);
    switch (settings.output) {
    case FFTOutput::SquareMagnitudes:
        ComputeSquareMagnitudes(data);
        break;
    case FFTOutput::Magnitudes:
        ComputeMagnitudes(data);
        break;
    case FFTOutput::Decibels:
        ComputeDB(data);
        break;
    case FFTOutput::Real:
        break;
    }
    // The transform left its imaginary output here, and the next real buffer needs zeros again.
    // This has to follow the conversions, which read it.
    std::fill(imaginary.begin(), imaginary.end(), 0.0f);
}

// Bins outside the band keep their real part. The imaginary values exist only during RealFFT; a
// direct call afterwards finds zeros and merely squares data.
void FFTModule::ComputeSquareMagnitudes(std::span<float> data) {
    for (int i = FirstOutputBinIndex; i < LastOutputBinIndex; ++i) {
        const auto k = static_cast<std::size_t>(i);
        data[k] = data[k] * data[k] + imaginary[k] * imaginary[k];
    }
}

void FFTModule::ComputeMagnitudes(std::span<float> data) {
    for (int i = FirstOutputBinIndex; i < LastOutputBinIndex; ++i) {
        const auto k = static_cast<std::size_t>(i);
        data[k] = std::sqrt(data[k] * data[k] + imaginary[k] * imaginary[k]);
    }
}

void FFTModule::ComputeDB(std::span<float> data) {
    for (int i = FirstOutputBinIndex; i < LastOutputBinIndex; ++i) {
        const auto k = static_cast<std::size_t>(i);
        // The factor equals 20 / ln 10, so magnitude 1 gives 0 dB and 0.1 gives -20. The tiny
        // addend keeps a zero bin finite, at about -897 dB, where the logarithm would be minus
        // infinity.
        data[k] = std::log(std::sqrt(data[k] * data[k] + imaginary[k] * imaginary[k]) + 1.401298e-45f) * 8.685889f;
    }
}

FFTBinInfo::FFTBinInfo(std::span<const float> magnitudes, int index, float binFreqWidth) {
    BinIndex = index;
    float p = 0.0f;
    float b = 0.0f;
    const int count = static_cast<int>(magnitudes.size());
    if (index >= 0 && index < count) {
        b = magnitudes[static_cast<std::size_t>(index)];
    }
    if (index > 0 && index + 1 < count) {
        const float a = magnitudes[static_cast<std::size_t>(index - 1)];
        const float c = magnitudes[static_cast<std::size_t>(index + 1)];
        // p is the vertex offset in bins. For a = 1, b = 3, c = 2 the curvature is 6, p is 1/6 and
        // the magnitude about 3.04. Zero curvature leaves p at 0 and avoids the division.
        const float curvature = 2.0f * (2.0f * b - a - c);
        if (curvature != 0.0f) {
            p = (c - a) / curvature;
        }
        InterpolatedMagnitude = b - 0.25f * (a - c) * p;
    } else {
        InterpolatedMagnitude = b;
    }
    InterpolatedBinIndex = static_cast<float>(index) + p;
    InterpolatedFrequency = InterpolatedBinIndex * binFreqWidth;
}

FFTBinInfo::FFTBinInfo(std::span<const float> magnitudes, int index, int sampleRate, int fftSize)
    : FFTBinInfo(magnitudes, index, static_cast<float>(sampleRate) / static_cast<float>(std::max(1, fftSize))) {}

int FFTBinInfo::GetMidiCode() const {
    return TWKMidiHelper::FrequencyToClosestMidiCode(InterpolatedFrequency);
}

std::string FFTBinInfo::Description() const {
    return Veldra::FormatV("Interpolated frequency: {0}, magnitude: {1}, midicode: {2}", InterpolatedFrequency,
                           InterpolatedMagnitude, GetMidiCode());
}

std::vector<FFTBinInfo> FFTBinInfo::GetLowerMaxBins(std::span<const float> magnitudes, int fromIndex, int toIndex,
                                                    float binFrequencyWidth, float magThresholdRatio) {
    std::vector<FFTBinInfo> peaks;
    const int count = static_cast<int>(magnitudes.size());
    const int f = std::max(0, fromIndex + 1);
    const int end = std::min(toIndex - 1, count);
    if (f >= end) {
        return peaks;
    }
    const int first = TWKMaths::GetIndexOfMaxValue(magnitudes, f, end);
    if (magnitudes[static_cast<std::size_t>(first)] <= 0.0f) {
        return peaks;
    }
    peaks.emplace_back(magnitudes, first, binFrequencyWidth);
    const float threshold = peaks.front().InterpolatedMagnitude * magThresholdRatio;
    int e = first - 1;
    // Each round searches below the last peak, so e keeps falling and the loop ends. With f = 1, a
    // first peak at 5 gives e = 4 and another search; one at 4 gives e = 3 and none.
    while (e - f > 2) {
        const int next = TWKMaths::GetIndexOfMaxValue(magnitudes, f, e);
        if (magnitudes[static_cast<std::size_t>(next)] <= 0.0f) {
            break;
        }
        FFTBinInfo candidate(magnitudes, next, binFrequencyWidth);
        // A narrower range cannot hold a larger bin, so a weak candidate ends the search and is
        // not merely skipped.
        if (candidate.InterpolatedMagnitude < threshold) {
            break;
        }
        peaks.push_back(candidate);
        e = next - 1;
    }
    return peaks;
}

} // namespace Tonwerk
