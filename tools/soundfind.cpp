// Finds where one of the game's samples sounds in a recording of the game's output, for the window road: SDL's
// disk audio driver writes what the game mixed (32-bit float, interleaved, at the rate the game opened), and this
// looks for the sample's waveform in it by normalised cross-correlation on the channels' mean. A match near 1 means
// the sample was mixed there at some gain; other sounds mixed over it lower the figure.
//
// usage: quelmir-soundfind RECORDING SAMPLE [--rate HZ] [--channels N] [--from SECONDS] [--until SECONDS]
//
// Prints "best <sample> at <seconds> s, match <0..1>" for the best start from --from up to --until (the sample may
// run past it), and exits 0, or 1 with
// the reason when the recording or the sample cannot be read. Reads the built content through QUELMIR_RESOURCES as
// the game does.

#include "engine/BoundedFile.h"
#include "music/AudioDatabase.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

namespace {

// A recording of ten minutes at 48 kHz in stereo is far more than the road makes.
constexpr std::uint64_t MaxRecordingBytes = 10LL * 60 * 48000 * 2 * 4;

bool ReadRecording(const std::string& path, int channels, std::vector<float>& mono) {
    std::vector<std::uint8_t> bytes;
    if (BoundedFile::Read(path, MaxRecordingBytes, bytes) != FileReadStatus::Read) {
        return false;
    }
    const std::size_t frameBytes = sizeof(float) * static_cast<std::size_t>(channels);
    const std::size_t frames = bytes.size() / frameBytes;
    mono.resize(frames);
    for (std::size_t f = 0; f < frames; ++f) {
        float sum = 0.0f;
        for (int c = 0; c < channels; ++c) {
            float v;
            std::memcpy(&v, bytes.data() + f * frameBytes + sizeof(float) * static_cast<std::size_t>(c), sizeof v);
            sum += std::isfinite(v) ? v : 0.0f;
        }
        mono[f] = sum / static_cast<float>(channels);
    }
    return true;
}

// An in-place radix-2 transform of a power-of-two length; the inverse is scaled by 1/n.
void Transform(std::vector<std::complex<double>>& a, bool inverse) {
    const std::size_t n = a.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) {
            j ^= bit;
        }
        j ^= bit;
        if (i < j) {
            std::swap(a[i], a[j]);
        }
    }
    for (std::size_t length = 2; length <= n; length <<= 1) {
        const double angle = 2.0 * std::numbers::pi / static_cast<double>(length) * (inverse ? 1.0 : -1.0);
        const std::complex<double> unit(std::cos(angle), std::sin(angle));
        for (std::size_t i = 0; i < n; i += length) {
            std::complex<double> w(1.0);
            for (std::size_t k = 0; k < length / 2; ++k) {
                const std::complex<double> u = a[i + k];
                const std::complex<double> v = a[i + k + length / 2] * w;
                a[i + k] = u + v;
                a[i + k + length / 2] = u - v;
                w *= unit;
            }
        }
    }
    if (inverse) {
        for (auto& v : a) {
            v /= static_cast<double>(n);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: quelmir-soundfind RECORDING SAMPLE [--rate HZ] [--channels N] [--from SECONDS] "
                     "[--until SECONDS]\n");
        return 2;
    }
    const std::string recordingPath = argv[1];
    const std::string sampleName = argv[2];
    int rate = 24000;
    int channels = 2;
    double from = 0.0;
    double until = 1e9;
    for (int i = 3; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--rate") {
            rate = std::atoi(argv[i + 1]);
        } else if (option == "--channels") {
            channels = std::atoi(argv[i + 1]);
        } else if (option == "--from") {
            from = std::atof(argv[i + 1]);
        } else if (option == "--until") {
            until = std::atof(argv[i + 1]);
        } else {
            std::fprintf(stderr, "soundfind: unknown option %s\n", option.c_str());
            return 2;
        }
    }
    if (rate < 8000 || rate > 192000 || channels < 1 || channels > 8 || !(from >= 0.0) || !(until >= from)) {
        std::fprintf(stderr, "soundfind: the rate, channel count or start is out of range\n");
        return 2;
    }

    std::vector<float> recording;
    if (!ReadRecording(recordingPath, channels, recording)) {
        std::fprintf(stderr, "soundfind: cannot read the recording %s\n", recordingPath.c_str());
        return 1;
    }
    AudioDatabase database;
    if (!database.LoadBanks()) {
        std::fprintf(stderr, "soundfind: no sample bank could be loaded\n");
        return 1;
    }
    AudioSampleData* sample = database.GetSampleData(sampleName);
    if (!sample) {
        std::fprintf(stderr, "soundfind: the bank has no sample %s\n", sampleName.c_str());
        return 1;
    }
    // The sample at the recording's rate (linear interpolation; the bank and the game's output share 24 kHz).
    const std::span<const std::int16_t> values = sample->Values();
    const double step = static_cast<double>(sample->Bank().Frequency()) / rate;
    std::vector<float> wave;
    for (double at = 0.0; at + 1.0 < static_cast<double>(values.size()); at += step) {
        const std::size_t i = static_cast<std::size_t>(at);
        const double t = at - static_cast<double>(i);
        wave.push_back(static_cast<float>((values[i] * (1.0 - t) + values[i + 1] * t) / 32768.0));
    }
    double waveEnergy = 0.0;
    for (float v : wave) {
        waveEnergy += static_cast<double>(v) * v;
    }
    if (wave.empty() || waveEnergy <= 0.0 || recording.size() < wave.size()) {
        std::printf("best %s nowhere: the recording is shorter than the sample or the sample is silent\n",
                    sampleName.c_str());
        return 0;
    }

    // Window energies by running sums; the dot products of the sample with every window at once, through the
    // spectra (the recording's spectrum times the conjugate of the sample's).
    std::vector<double> running(recording.size() + 1, 0.0);
    for (std::size_t i = 0; i < recording.size(); ++i) {
        running[i + 1] = running[i] + static_cast<double>(recording[i]) * recording[i];
    }
    std::size_t size = 1;
    while (size < recording.size() + wave.size()) {
        size *= 2;
    }
    std::vector<std::complex<double>> x(size), y(size);
    std::copy(recording.begin(), recording.end(), x.begin());
    std::copy(wave.begin(), wave.end(), y.begin());
    Transform(x, false);
    Transform(y, false);
    for (std::size_t i = 0; i < size; ++i) {
        x[i] *= std::conj(y[i]);
    }
    Transform(x, true);
    const std::size_t n = wave.size();
    const std::size_t first = std::min(static_cast<std::size_t>(from * rate), recording.size() - n);
    double best = 0.0;
    std::size_t bestAt = first;
    const std::size_t last = static_cast<std::size_t>(std::min(until * rate, 1e12));
    for (std::size_t at = first; at + n <= recording.size() && at <= last; ++at) {
        const double energy = running[at + n] - running[at];
        if (energy <= waveEnergy * 1e-6) {
            continue; // silence: no match, and no division by nothing
        }
        const double match = x[at].real() / std::sqrt(energy * waveEnergy);
        if (match > best) {
            best = match;
            bestAt = at;
        }
    }
    std::printf("best %s at %.3f s, match %.3f\n", sampleName.c_str(), static_cast<double>(bestAt) / rate, best);
    return 0;
}
