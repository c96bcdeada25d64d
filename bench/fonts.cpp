// Text layout: 1,000 labels of 20 characters in Latin, Chinese, Thai and Arabic (right to left) laid out with the
// baked "sd" fonts, and the heap allocations of setting each label's text to another text of the same length.
// Counters: microseconds per label and allocations per label.
//
// Font texture memory: the bytes of the font sheets' textures (one byte a texel) that the application holds once
// the menu has started, and once a game on London has, at "sd" (a 1280 x 720 screen) and "hd" (2400 x 1080);
// beside them what the largest font loads when first asked for (its first page) and with every page, and every
// sheet of the character sets the game loads at once (about what the start-up held before sheets were loaded on
// first use, which left characters out at "hd").

#include "BenchSupport.h"
#include "app/Main.h"
#include "base/BuildFlags.h"
#include "content/CityDatabase.h"
#include "content/GameMode.h"
#include "engine/Engine.h"
#include "engine/EngineScreen.h"
#include "framework/Corvane.h"
#include "framework/FAtlas.h"
#include "framework/FAtlasManager.h"
#include "framework/text/FFontLibrary.h"
#include "framework/text/FLabel.h"
#include "framework/text/FStaticFont.h"
#include "framework/text/FontDatabase.h"
#include "text/LocaleDatabase.h"

#include <algorithm>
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
        // Each font's configuration names its sheets' atlases, which loading it loads.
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

// Megabytes of the font sheets' textures loaded now.
double FontTextureMegabytes() {
    long long bytes = 0;
    for (const auto& atlas : FAtlasManager::Instance().Atlases()) {
        if (atlas->name().starts_with("Atlases/mobile/")) {
            bytes += static_cast<long long>(atlas->textureWidth()) * atlas->textureHeight();
        }
    }
    return static_cast<double>(bytes) / 1e6;
}

void RunFrames(Main& main, int count) {
    for (int i = 0; i < count; ++i) {
        Engine::Get().Time().BeginFrame(1.0f / 60.0f);
        main.FixedUpdate();
        main.Update();
        main.LateUpdate();
        main.EndOfFrame();
    }
}

// Argument 0: "sd", 1: "hd".
void BM_FontTextureMemory(benchmark::State& state) {
    const bool hd = state.range(0) == 1;
    Engine::Get().SetLog(std::make_shared<NullLog>());
    for (auto _ : state) {
        Engine::Get().SetScreen(std::make_shared<NullScreen>(hd ? 2400 : 1280, hd ? 1080 : 720, 0.0f));
        Engine::Get().Time() = EngineTime();
        auto main = std::make_unique<Main>();
        main->Start();
        RunFrames(*main, 3);
        if (Corvane::resourceSuffix != (hd ? "hd" : "sd")) {
            state.SkipWithError("the screen did not choose the level asked for");
            return;
        }
        state.counters["menuMB"] = FontTextureMegabytes();
        const CityDefinition* london = CityDatabase::Instance().Item("london");
        if (!london) {
            state.SkipWithError("no London");
            return;
        }
        main->StartGame(GameMode::CLASSIC, nullptr, *london);
        RunFrames(*main, 60);
        state.counters["londonGameMB"] = FontTextureMegabytes();
        // Each font of the loaded character sets alone: its first page (what asking for it loads) and all its
        // pages (what texts using every character load); then all of them at once.
        const double before = FontTextureMegabytes();
        double largestFirst = 0.0;
        double largest = 0.0;
        std::string largestName;
        for (const auto& font : FontDatabase::Instance()->Fonts()) {
            if (font->IsDynamic()) {
                continue;
            }
            for (const std::string& charset : LocaleDatabase::Instance().Charsets()) {
                const double start = FontTextureMegabytes();
                FFont* face = FFontLibrary::Instance().FindFont(font->GetName(charset));
                largestFirst = std::max(largestFirst, FontTextureMegabytes() - start);
                for (int page = 1; face && page < face->pageCount(); ++page) {
                    face->pageElement(page);
                }
                if (FontTextureMegabytes() - start > largest) {
                    largest = FontTextureMegabytes() - start;
                    largestName = font->GetName(charset);
                }
            }
        }
        state.counters["largestFirstPageMB"] = largestFirst;
        state.counters["largestFontMB"] = largest;
        state.counters["everySheetMB"] = FontTextureMegabytes() - before;
        state.SetLabel(std::string(hd ? "hd" : "sd") + ", largest " + largestName);
        main.reset();
        Engine::Get().SetScreen(std::make_shared<NullScreen>());
    }
}
BENCHMARK(BM_FontTextureMemory)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
