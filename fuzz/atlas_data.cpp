// Fuzzes the atlas element table reader FAtlas::LoadAtlasData: any text gives a table or a framework error,
// never a crash; every element read lies inside the texture, is numbered in order and has a name of its own.
#include "framework/FAtlas.h"
#include "framework/FScreen.h"

#include "FuzzSupport.h"

#include <cstdlib>
#include <set>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::Init();
    FAtlas atlas("Atlases/fuzz", nullptr, 0, 256, 128); // no device: no texture of its own
    try {
        atlas.LoadAtlasData(std::string_view(reinterpret_cast<const char*>(data), size), size % 2 == 0, 0.5f);
    } catch (const CorvaneException&) {
        if (!atlas.elements().empty()) {
            std::abort(); // a failed table left elements behind
        }
        return 0;
    }
    std::set<std::string> names;
    int index = 0;
    for (const auto& element : atlas.elements()) {
        const Rect uv = element->uvRect;
        if (element->indexInAtlas != index++ || !names.insert(element->name).second || uv.xMin() < 0.0f ||
            uv.yMin() < 0.0f || uv.xMax() > 1.0f || uv.yMax() > 1.0f ||
            atlas.GetElementWithName(element->name) != element.get() || element->atlas != &atlas) {
            std::abort();
        }
    }
    return 0;
}
