// Fuzzes the bitmap font's configuration reader and its layout: any text gives a font or a framework error, never
// a crash; laying text out (its own last bytes, in both directions) keeps every line within its quads and at most
// the supported number of lines.
#include "framework/FAtlas.h"
#include "framework/FScreen.h"
#include "framework/text/FStaticFont.h"

#include "FuzzSupport.h"

#include <cmath>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::Init();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    FAtlas atlas("Atlases/fuzz-fonts", nullptr, 0, 512, 256);
    FAtlasElement& sheet = atlas.AddElement("sheet", 32.0f, 16.0f, 128.0f, 64.0f);
    std::unique_ptr<FStaticFont> font;
    try {
        font = FStaticFont::FromConfigText("fuzz", &sheet, text, FTextParams(1.0f, -0.5f));
    } catch (const CorvaneException&) {
        return 0;
    }
    std::vector<FLetterQuadLine> lines;
    const std::string_view sample = text.substr(size > 48 ? size - 48 : 0);
    for (TextDirection direction : {TextDirection::LEFT_TO_RIGHT, TextDirection::RIGHT_TO_LEFT}) {
        font->GetQuadInfoForText(sample, FTextParams(2.0f, 1.0f), direction, lines);
        if (lines.empty() || lines.size() > static_cast<std::size_t>(FStaticFont::MaxLines)) {
            std::abort();
        }
        for (const FLetterQuadLine& line : lines) {
            if (line.letterCount < 0 || static_cast<std::size_t>(line.letterCount) > line.quads.size()) {
                std::abort();
            }
            for (int q = 0; q < line.letterCount; ++q) {
                if (!line.quads[static_cast<std::size_t>(q)].charInfo) {
                    std::abort();
                }
            }
        }
    }
    return 0;
}
