// Fuzzes the reading of one baked font page as the font database reads it: the run-length page, its element
// table and the configuration of a glyph sheet on it, separated in the input by "\n--\n". Bad input gives no
// page or a framework error, never a crash; every glyph of a sheet that reads has its texture corners finite and
// lies on a page the font was given. The configuration is also read as a sheet of several pages (every element
// of the table one page), and its page list stays within its bound.
#include "framework/FAtlas.h"
#include "framework/FScreen.h"
#include "framework/text/FStaticFont.h"
#include "native/RleImage.h"

#include "FuzzSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::Init();
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t first = input.find("\n--\n");
    const std::size_t second = first == std::string_view::npos ? first : input.find("\n--\n", first + 4);
    if (second == std::string_view::npos) {
        return 0;
    }
    const std::optional<RleImage> page = RleImage::Decode(std::span<const std::uint8_t>(data, first));
    if (!page) {
        return 0;
    }
    if (page->pixels.size() != static_cast<std::size_t>(page->width) * static_cast<std::size_t>(page->height)) {
        std::abort();
    }
    FAtlas atlas("Atlases/fuzz/sd/fonts-0", nullptr, 0, page->width, page->height);
    try {
        atlas.LoadAtlasData(input.substr(first + 4, second - first - 4), false, 1.0f);
    } catch (const CorvaneException&) {
        return 0;
    }
    const std::string_view config = input.substr(second + 4);
    const std::vector<FStaticFont::PageFile> files = FStaticFont::ReadPageFiles(config);
    if (files.size() > FStaticFont::MaxPages) {
        std::abort();
    }
    for (const FStaticFont::PageFile& file : files) {
        if (file.file.empty() || file.width < 0 || file.width > FStaticFont::MaxPageSide || file.height < 0 ||
            file.height > FStaticFont::MaxPageSide) {
            std::abort();
        }
    }
    auto check = [](FStaticFont& font) {
        for (char32_t c = 0; c < 256; ++c) {
            const FCharInfo* glyph = font.GetCharInfoForLetter(c);
            if (glyph && !(std::isfinite(glyph->uvRect.x) && std::isfinite(glyph->uvRect.y))) {
                std::abort();
            }
            if (glyph && (glyph->page < 0 || glyph->page >= std::max(1, font.pageCount()))) {
                std::abort();
            }
        }
    };
    std::vector<FAtlasElement*> pages;
    for (const auto& element : atlas.elements()) {
        pages.push_back(element.get());
        try {
            check(*FStaticFont::FromConfigText(element->name, element.get(), config));
        } catch (const CorvaneException&) {
        }
    }
    try {
        check(*FStaticFont::FromConfigText("paged", pages, config));
        // Every further page left out, to be loaded later: glyphs of pages whose lines give a size stay.
        std::vector<FAtlasElement*> firstOnly(pages.begin(), pages.begin() + std::min<std::size_t>(1, pages.size()));
        firstOnly.resize(std::max<std::size_t>(1, files.size()), nullptr);
        check(*FStaticFont::FromConfigText("waiting", firstOnly, config));
    } catch (const CorvaneException&) {
    }
    return 0;
}
