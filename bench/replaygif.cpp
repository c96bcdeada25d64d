// Encoding a replay as an animated GIF at the export's size (610 x 343, a 16:9 screen): 100 frames of a drawn
// network (land, a river, lines growing frame by frame, station outlines, with edge shading as the renderer
// leaves it), each quantised and compressed, the last shown a second, and a 20 KB comment. Reports the time a
// frame, the image's size and the peak of heap bytes the encoder held over the pixels it was given (through
// operator new, and all of the heap sampled after each frame).

#include "ingame/replay/GifWriter.h"
#include "simulation/Movie.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace {
// Heap bytes live and their peak, counted by the replacements below (each block carries its size in front).
std::atomic<long long> liveBytes{0};
std::atomic<long long> peakBytes{0};
constexpr std::size_t Header = alignof(std::max_align_t);
} // namespace

void* operator new(std::size_t size) {
    auto* block = static_cast<unsigned char*>(std::malloc(size + Header));
    if (!block) {
        throw std::bad_alloc();
    }
    *reinterpret_cast<std::size_t*>(block) = size;
    const long long live = liveBytes.fetch_add(static_cast<long long>(size)) + static_cast<long long>(size);
    long long peak = peakBytes.load();
    while (live > peak && !peakBytes.compare_exchange_weak(peak, live)) {
    }
    return block + Header;
}
void operator delete(void* p) noexcept {
    if (!p) {
        return;
    }
    unsigned char* block = static_cast<unsigned char*>(p) - Header;
    liveBytes.fetch_sub(static_cast<long long>(*reinterpret_cast<std::size_t*>(block)));
    std::free(block);
}
void operator delete(void* p, std::size_t) noexcept {
    operator delete(p);
}

namespace {

constexpr int Width = Movie::GifWidth;
constexpr int Height = 343;
constexpr int Frames = 100;

void Put(std::vector<std::uint8_t>& rgba, int x, int y, const std::uint8_t (&c)[3], float alpha) {
    if (x < 0 || y < 0 || x >= Width || y >= Height) {
        return;
    }
    std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * Width + x) * 4];
    for (int k = 0; k < 3; ++k) {
        p[k] = static_cast<std::uint8_t>(p[k] + (c[k] - p[k]) * alpha);
    }
}

// Frame `index` of the replay: more of each line drawn the later the frame.
std::vector<std::uint8_t> Picture(int index) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(Width) * Height * 4, 255);
    const std::uint8_t land[3] = {240, 240, 240};
    const std::uint8_t water[3] = {194, 217, 232};
    const std::uint8_t lines[4][3] = {{205, 30, 110}, {20, 135, 140}, {140, 80, 30}, {230, 170, 30}};
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            const float river = 170.0f + 50.0f * std::sin(static_cast<float>(x) / 90.0f);
            const float d = std::fabs(static_cast<float>(y) - river);
            Put(rgba, x, y, land, 1.0f);
            Put(rgba, x, y, water, std::clamp(22.0f - d, 0.0f, 1.0f));
        }
    }
    for (int l = 0; l < 4; ++l) {
        const int length = 40 + (index * (Width - 40)) / Frames;
        for (int t = 0; t < length; ++t) {
            const float x = static_cast<float>(t);
            const float y = 40.0f + 80.0f * static_cast<float>(l) + 0.3f * x * (l % 2 == 0 ? 1.0f : -0.5f);
            for (int w = -5; w <= 5; ++w) {
                const float edge = std::clamp(5.5f - std::fabs(static_cast<float>(w)), 0.0f, 1.0f);
                Put(rgba, static_cast<int>(x), static_cast<int>(y) + w, lines[l], edge);
            }
        }
    }
    return rgba;
}

void BM_EncodeReplayGif(benchmark::State& state) {
    std::vector<std::vector<std::uint8_t>> pictures;
    pictures.reserve(Frames);
    for (int i = 0; i < Frames; ++i) {
        pictures.push_back(Picture(i));
    }
    const std::vector<std::uint8_t> comment(20000, 0x5A);
    std::size_t imageBytes = 0;
    long long peakOverPictures = 0;
    long long mallocPeak = 0;
    for (auto _ : state) {
        const long long before = liveBytes.load();
        peakBytes.store(before);
        const long long heapBefore = static_cast<long long>(mallinfo2().uordblks);
        long long heapPeak = heapBefore;
        std::vector<std::uint8_t> stream;
        GifWriter gif;
        gif.Start(stream);
        gif.SetFrameRate(3.0f);
        gif.SetRepeat(0);
        for (int i = 0; i < Frames; ++i) {
            if (i + 1 == Frames) {
                gif.SetFrameRate(1.0f);
            }
            if (!gif.AddFrame(pictures[static_cast<std::size_t>(i)], Width, Height)) {
                state.SkipWithError("a frame did not encode");
                return;
            }
            heapPeak = std::max(heapPeak, static_cast<long long>(mallinfo2().uordblks));
        }
        gif.AddComment(comment);
        gif.Finish();
        heapPeak = std::max(heapPeak, static_cast<long long>(mallinfo2().uordblks));
        mallocPeak = heapPeak - heapBefore;
        imageBytes = stream.size();
        peakOverPictures = peakBytes.load() - before;
        benchmark::DoNotOptimize(stream.data());
    }
    state.counters["frame_ms"] =
        benchmark::Counter(static_cast<double>(Frames) * 1e-3,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["gif_KiB"] = static_cast<double>(imageBytes) / 1024.0;
    state.counters["peak_new_MiB"] = static_cast<double>(peakOverPictures) / (1024.0 * 1024.0);
    // Sampled after every frame, with what giflib takes through malloc itself.
    state.counters["peak_malloc_MiB"] = static_cast<double>(mallocPeak) / (1024.0 * 1024.0);
}
BENCHMARK(BM_EncodeReplayGif)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
