// Text layout: 1,000 labels of 20 characters in Latin, Chinese, Thai and Arabic (right to left) laid out with the
// baked "sd" fonts, and the heap allocations of setting each label's text to another text of the same length.
// Counters: microseconds per label and allocations per label.

#include "BenchSupport.h"
#include "base/BuildFlags.h"
#include "engine/Engine.h"
#include "framework/FAtlasManager.h"
#include "framework/text/FFontLibrary.h"
#include "framework/text/FLabel.h"
#include "framework/text/FStaticFont.h"
#include "native/QuelmirX.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Script {
    const char* font;
    const char* texts[2]; // 20 characters each, the same number of bytes
    TextDirection direction;
};

const Script Scripts[] = {
    {"helvetica-24-regular-latin", {"Monday to Friday 123", "Tuesday, in Berlin !"}, TextDirection::LEFT_TO_RIGHT},
    {"helvetica-24-regular-zh-hans",
     {"周一周二柏林开罗广州周一周二柏林开罗广州", "广州开罗柏林周二周一广州开罗柏林周二周一"},
     TextDirection::LEFT_TO_RIGHT},
    {"helvetica-24-regular-thai", {"วันจันทร์วันศุกร์วันพุธ", "วันพุธวันศุกร์วันจันทร์"}, TextDirection::LEFT_TO_RIGHT},
    {"helvetica-24-regular-arabic", {"الاثنين الثلاثاء 1234", "الثلاثاء الاثنين 4321"}, TextDirection::RIGHT_TO_LEFT},
};

struct Fonts {
    std::vector<FFont*> fonts;
    Fonts() {
        Engine::Get().SetLog(std::make_shared<NullLog>());
        for (const char* series : {"fonts", "fonts-thai", "fonts-arabic"}) {
            for (int i = 0; i < 64; ++i) {
                if (!FAtlasManager::Instance().LoadAtlas(
                        std::string("Atlases/mobile/sd/") + series + "-" + std::to_string(i), TextureFormat::Alpha8)) {
                    break;
                }
            }
        }
        quelmirx::releaseRLEDecompressor();
        for (const Script& s : Scripts) {
            FFontLibrary::Instance().LoadFont(s.font, s.font, std::string("Atlases/mobile/sd/") + s.font, 0, 0,
                                              FTextParams(0.0f, -0.96f));
            fonts.push_back(FFontLibrary::Instance().FindFont(s.font));
        }
    }
};

Fonts& Loaded() {
    static Fonts fonts;
    return fonts;
}

void BM_LayOutMixedScriptLabels(benchmark::State& state) {
    Fonts& f = Loaded();
    for (FFont* font : f.fonts) {
        if (!font) {
            state.SkipWithError("the baked fonts are missing: build the quelmir_fonts target");
            return;
        }
    }
    std::vector<std::unique_ptr<FLabel>> labels;
    for (int i = 0; i < 1000; ++i) {
        const Script& s = Scripts[i % 4];
        labels.push_back(
            std::make_unique<FLabel>(f.fonts[static_cast<std::size_t>(i % 4)], s.texts[0], s.direction, 0, 0));
    }
    long long allocated = 0;
    long long laidOut = 0;
    int round = 0;
    for (auto _ : state) {
        ++round;
        const long long before = allocations.load(std::memory_order_relaxed);
        for (int i = 0; i < 1000; ++i) {
            const Script& s = Scripts[i % 4];
            labels[static_cast<std::size_t>(i)]->SetText(s.texts[round % 2], s.direction);
        }
        allocated += allocations.load(std::memory_order_relaxed) - before;
        laidOut += 1000;
    }
    state.counters["usPerLabel"] =
        benchmark::Counter(static_cast<double>(laidOut), benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                           benchmark::Counter::OneK::kIs1000);
    state.counters["allocationsPerLabel"] = laidOut ? static_cast<double>(allocated) / static_cast<double>(laidOut) : 0;
}
BENCHMARK(BM_LayOutMixedScriptLabels)->Unit(benchmark::kMillisecond);

} // namespace
