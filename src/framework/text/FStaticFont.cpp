/*
 * Turns the text description of a glyph sheet into lookup tables, then lays texts out from them as
 * positioned, textured quads grouped by line. Parsing places the sheet's pages first and then
 * takes the lines in file order, so order matters: "common" sets the ratio that scales the glyph,
 * kerning and cluster lines after it, and a cluster finds its base and drawn glyphs among the
 * "char" lines already read. Glyphs are owned by one vector, while a map from character code holds
 * plain pointers to them. Layout decodes and shapes the text into shared buffers, which the
 * cluster search also reads, then walks it with a cursor.
 */
#include "framework/text/FStaticFont.h"

#include "base/Debug.h"
#include "engine/Engine.h"
#include "framework/Corvane.h"
#include "framework/FAtlas.h"
#include "framework/FAtlasElement.h"
#include "framework/FScreen.h"
#include "framework/text/ThaiText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

// The results are views into `text`, which must outlive them. Empty lines are dropped, so "a\n\nb"
// gives two lines. The separator must not be empty, or the search would never move on.
std::vector<std::string_view> SplitLines(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            at = text.size();
        }
        if (at > start) {
            lines.push_back(text.substr(start, at - start));
        }
        // After the last line `at` equals the text's size, so this puts `start` past the end and
        // stops the loop.
        start = at + separator.size();
    }
    return lines;
}

// Only spaces separate pieces, so the "\r" of a "\r\n" file stays on the end of the last piece and
// the value readers have to cope with it. The vector is cleared and refilled so that one buffer
// serves all lines.
void SplitPieces(std::string_view line, std::vector<std::string_view>& pieces) {
    pieces.clear();
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') {
            ++i;
        }
        std::size_t end = i;
        while (end < line.size() && line[end] != ' ') {
            ++end;
        }
        if (end > i) {
            pieces.push_back(line.substr(i, end - i));
        }
        i = end;
    }
}

// A piece without "=" has an empty key, which matches none of the keys the parsers test for.
std::string_view KeyOf(std::string_view piece) {
    const std::size_t eq = piece.find('=');
    return eq == std::string_view::npos ? std::string_view() : piece.substr(0, eq);
}

// A piece without "=" is its own value, so bare numbers in a list and "key=number" pieces can be
// read by the same call.
std::string_view ValueOf(std::string_view piece) {
    const std::size_t eq = piece.find('=');
    return eq == std::string_view::npos ? piece : piece.substr(eq + 1);
}

// An integer, or 0 when the text is not one (a trailing "\r" is allowed).
long long Integer(std::string_view text) {
    long long value = 0;
    // `end` is not examined: "12abc" reads as 12. A number too large for long long sets the error
    // and reads as 0.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() ? value : 0;
}

float Decimal(std::string_view text) {
    float value = 0.0f;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars accepts "inf" and "nan" as floats; they become 0 here so that they cannot spread
    // into glyph positions.
    return error == std::errc() && std::isfinite(value) ? value : 0.0f;
}

// Limits to half the int range, so that adding or subtracting two such values cannot overflow.
int ClampedInt(long long value) {
    return static_cast<int>(
        std::clamp<long long>(value, std::numeric_limits<int>::min() / 2, std::numeric_limits<int>::max() / 2));
}

// Between two neighbours that both answer true here, the layout leaves out the extra letter
// spacing and applies kerning alone.
bool UsesDefaultLetterSpacing(char32_t c) {
    return FFont::isCJK(c) || FFont::isArabic(c) || FFont::isThai(c) || FFont::isHindi(c);
}

} // namespace

// Sets up the pages but reads no configuration: FromConfigText calls ParseConfig on the result
// before handing it out.
FStaticFont::FStaticFont(Tag, std::string name, std::vector<FAtlasElement*> pages, FTextParams textParams)
    : FFont(std::move(name), 0.0f, 0.0f, textParams), _pages(std::move(pages)) {
    _element = _pages.empty() ? nullptr : _pages[0];
}

FStaticFont::FStaticFont(std::string name, FAtlasElement* element, const std::string& configPath, float offsetX,
                         float offsetY, FTextParams textParams)
    : FStaticFont(std::move(name), std::vector<FAtlasElement*>{element}, configPath, offsetX, offsetY, textParams) {}

FStaticFont::FStaticFont(std::string name, std::vector<FAtlasElement*> pages, const std::string& configPath,
                         float offsetX, float offsetY, FTextParams textParams)
    : FFont(std::move(name), offsetX, offsetY, textParams), _pages(std::move(pages)) {
    // Must be set before ParseConfig, which takes the width of the first page's element to work
    // out the scale ratio.
    _element = _pages.empty() ? nullptr : _pages[0];
    std::optional<std::string> text = Engine::Get().GetResources().LoadText(configPath);
    if (!text) {
        throw CorvaneException("Couldn't find font config file " + configPath);
    }
    ParseConfig(*text);
}

std::unique_ptr<FStaticFont> FStaticFont::FromConfigText(std::string name, FAtlasElement* element,
                                                         std::string_view configText, FTextParams textParams) {
    return FromConfigText(std::move(name), std::vector<FAtlasElement*>{element}, configText, textParams);
}

std::unique_ptr<FStaticFont> FStaticFont::FromConfigText(std::string name, std::vector<FAtlasElement*> pages,
                                                         std::string_view configText, FTextParams textParams) {
    std::unique_ptr<FStaticFont> font(new FStaticFont(Tag{}, std::move(name), std::move(pages), textParams));
    // If the text is refused, the exception leaves through here and the unique_ptr frees the
    // half-built font.
    font->ParseConfig(configText);
    return font;
}

// Works from the text alone and touches no loaded page, so it can tell which files a font needs.
// Ids 0, 1, 3 give two files: the third entry would have to be 2, so reading stops there.
std::vector<FStaticFont::PageFile> FStaticFont::ReadPageFiles(std::string_view configText) {
    std::vector<PageFile> files;
    std::vector<std::string_view> pieces;
    for (std::string_view line : SplitLines(configText, "\n")) {
        SplitPieces(line, pieces);
        if (pieces.empty() || pieces[0] != "page") {
            continue;
        }
        // A line without an id keeps -1, which can never equal the number of files so far, so it
        // ends the list.
        long long id = -1;
        std::string_view file;
        long long width = 0;
        long long height = 0;
        for (std::size_t p = 1; p < pieces.size(); ++p) {
            if (KeyOf(pieces[p]) == "id") {
                id = Integer(ValueOf(pieces[p]));
            } else if (KeyOf(pieces[p]) == "width") {
                width = Integer(ValueOf(pieces[p]));
            } else if (KeyOf(pieces[p]) == "height") {
                height = Integer(ValueOf(pieces[p]));
            } else if (KeyOf(pieces[p]) == "file") {
                file = ValueOf(pieces[p]);
                // Trailing quotes and "\r" go in whichever order they come, then one opening
                // quote, so "sheet.png" in quotes followed by "\r" becomes the bare name.
                while (!file.empty() && (file.back() == '\r' || file.back() == '"')) {
                    file.remove_suffix(1);
                }
                if (!file.empty() && file.front() == '"') {
                    file.remove_prefix(1);
                }
            }
        }
        // Pages are numbered from 0 in order; a gap, a repeat or one past the bound ends the list.
        if (id != static_cast<long long>(files.size()) || file.empty() || files.size() >= MaxPages) {
            break;
        }
        // A size that is missing or over the bound is stored as 0 by 0, meaning unknown, and the
        // page stays in the list. If such a page has no element yet, ParseCharLine leaves its
        // glyphs out.
        const bool sized = width > 0 && height > 0 && width <= MaxPageSide && height <= MaxPageSide;
        files.push_back({std::string(file), sized ? static_cast<int>(width) : 0, sized ? static_cast<int>(height) : 0});
    }
    return files;
}

// A page outside the range gives null. A further page is loaded the first time it is asked for and
// then kept; page 0 never goes to the loader.
FAtlasElement* FStaticFont::pageElement(int page) const {
    if (page < 0 || page >= static_cast<int>(_pages.size())) {
        return nullptr;
    }
    // A reference to the stored slot, so that assigning the loaded element below also remembers it
    // for later calls.
    FAtlasElement*& element = _pages[static_cast<std::size_t>(page)];
    if (!element && page > 0 && _pageLoader) {
        FAtlasElement* loaded = _pageLoader(page);
        const Vector2 size =
            page < static_cast<int>(_pageSizes.size()) ? _pageSizes[static_cast<std::size_t>(page)] : Vector2();
        // Its glyphs' texture corners were worked out for the size the configuration gave.
        if (loaded && loaded->atlas &&
            (static_cast<float>(loaded->atlas->textureWidth()) != size.x ||
             static_cast<float>(loaded->atlas->textureHeight()) != size.y || loaded->uvRect.x != 0.0f ||
             loaded->uvRect.y != 0.0f)) {
            // The page must have exactly the configured texture size and start at texture
            // coordinate 0, 0. For example, glyph corners computed for a 512 wide page would point
            // at the wrong pixels of a 1024 wide one. An element without an atlas skips this
            // check.
            Veldra::Debug::LogWarning("FStaticFont: page {0} of font {1} is not the size its configuration gives.",
                                      page, _name);
            loaded = nullptr;
        }
        element = loaded;
        if (!element) {
            // Dropping the loader stops the loading of every page still missing, not just this
            // one, until SetPageLoader supplies another.
            _pageLoader = nullptr; // one warning, not one a layout
        }
    }
    return element;
}

void FStaticFont::SetPageLoader(PageLoader loader) {
    _pageLoader = std::move(loader);
}

// Throws when no line separator yields at least two non-empty lines. Unknown line kinds are passed
// over.
void FStaticFont::ParseConfig(std::string_view text) {
    // A "\r\n" file already splits here, leaving a "\r" on each line's last piece, which Integer
    // ignores.
    std::vector<std::string_view> lines = SplitLines(text, "\n");
    if (lines.size() <= 1) {
        lines = SplitLines(text, "\r\n");
    }
    if (lines.size() <= 1) {
        lines = SplitLines(text, "\r");
    }
    if (lines.size() <= 1) {
        throw CorvaneException("Your font file is messed up");
    }
    const float scaleInverse = Corvane::resourceScaleInverse;
    const float elementSourceWidth = _element ? _element->sourcePixelSize.x : 0.0f;
    // Has to come before the loop, because each "char" line needs its page's texture size and
    // position to compute texture coordinates.
    const std::vector<PagePlace> places = PlacePages(text);
    // Gives code 0 an entry without a sheet glyph. The cluster parsers compare against this
    // address to treat it as no glyph at all.
    _charInfosByID[0] = &_emptyGlyph;
    std::vector<std::string_view> pieces;
    int kerningIndex = 0;
    for (std::string_view line : lines) {
        SplitPieces(line, pieces);
        if (pieces.empty()) {
            continue;
        }
        const std::string_view kind = pieces[0];
        // These values are taken by position, not by key: piece 3 is the width and piece 1 the
        // line height. The width is read first because the ratio it gives also scales the line
        // height.
        if (kind == "common") {
            if (pieces.size() > 3) {
                _configWidth = ClampedInt(Integer(ValueOf(pieces[3])));
                _configRatio = _configWidth == 0 ? 1.0f : elementSourceWidth / static_cast<float>(_configWidth);
            }
            if (pieces.size() > 1) {
                // With an element 512 pixels wide, a configured width of 1024 and an inverse scale
                // of 0.5, the ratio is 0.5 and a line height of 40 becomes 0.5 * 0.5 * 40 = 10.
                _lineHeight = scaleInverse * _configRatio * static_cast<float>(Integer(ValueOf(pieces[1])));
            }
        } else if (kind == "chars") {
            if (pieces.size() > 1) {
                // The announced count only reserves memory, and the clamp keeps a wild number from
                // reserving too much. The real limit on glyphs is enforced in ParseCharLine.
                const long long count = std::clamp<long long>(Integer(ValueOf(pieces[1])), 0, MaxGlyphs);
                _charInfos.reserve(static_cast<std::size_t>(count) + 1);
            }
        } else if (kind == "char") {
            ParseCharLine(pieces, places);
        } else if (kind == "kernings") {
            if (pieces.size() > 1) {
                // The limit leaves room for the 100 spare slots, so the table never exceeds
                // MaxKernings.
                const long long count = std::clamp<long long>(Integer(ValueOf(pieces[1])), 0, MaxKernings - 100);
                _kerningInfos.assign(static_cast<std::size_t>(count) + 100, FKerningInfo{});
            }
        } else if (kind == "kerning") {
            ParseKerningLine(pieces, kerningIndex);
        } else if (kind == "cluster") {
            ParseClusterLine(pieces);
        }
    }
    // The index counts every "kerning" line, also those that found no slot. With 10 announced
    // there are 110 slots, so 150 lines give a count of 110.
    _kerningCount = std::min(kerningIndex, static_cast<int>(_kerningInfos.size()));
    // Done after the loop because the space's own line may stand anywhere among the glyphs.
    auto space = _charInfosByID.find(ASCII_SPACE);
    if (space != _charInfosByID.end()) {
        space->second->offsetX = 0.0f;
        space->second->offsetY = 0.0f;
    }
}

std::vector<FStaticFont::PagePlace> FStaticFont::PlacePages(std::string_view text) {
    // At least one place exists even without pages, so a glyph on page 0 can always be looked up.
    std::vector<PagePlace> places(std::max<std::size_t>(1, _pages.size()));
    // A further page not loaded yet lies on its own texture of the size its "page" line gives.
    const std::vector<PageFile> files = ReadPageFiles(text);
    // Kept the same length as `_pages`, since ParseCharLine indexes both by page.
    _pageSizes.assign(_pages.size(), Vector2());
    for (std::size_t p = 0; p < _pages.size() && p < files.size(); ++p) {
        _pageSizes[p] = Vector2(static_cast<float>(files[p].width), static_cast<float>(files[p].height));
        // Page 0 is never placed from the configured size; without an element it keeps the default
        // place.
        if (!_pages[p] && p > 0 && files[p].width > 0) {
            places[p].textureWidth = _pageSizes[p].x;
            places[p].textureHeight = _pageSizes[p].y;
        }
    }
    for (std::size_t p = 0; p < _pages.size(); ++p) {
        const FAtlasElement* element = _pages[p];
        if (!element) {
            continue;
        }
        PagePlace& place = places[p];
        place.uv = element->uvRect;
        // The source rectangle is scaled up to pixels here, because glyph positions are still in
        // pixels when this origin is subtracted from them.
        place.sourceX = element->sourceRect.x * Corvane::resourceScale;
        place.sourceY = element->sourceRect.y * Corvane::resourceScale;
        if (element->atlas) {
            // At least 1, because the glyph coordinates are divided by these sizes.
            place.textureWidth = static_cast<float>(std::max(1, element->atlas->textureWidth()));
            place.textureHeight = static_cast<float>(std::max(1, element->atlas->textureHeight()));
        } else if (element->sourcePixelSize.x > 0.0f && element->sourcePixelSize.y > 0.0f) {
            place.textureWidth = element->sourcePixelSize.x;
            place.textureHeight = element->sourcePixelSize.y;
        }
    }
    return places;
}

// Works in three stages: sizes in texture pixels, then texture coordinates from those pixels, then
// sizes scaled to layout units. A glyph dropped on the way never reaches the map, so the layout
// reports its character as missing.
void FStaticFont::ParseCharLine(const std::vector<std::string_view>& pieces, const std::vector<PagePlace>& places) {
    const float scaleInverse = Corvane::resourceScaleInverse;
    // Glyphs past the limit are dropped silently; those already read stay usable.
    if (static_cast<int>(_charInfos.size()) >= MaxGlyphs) {
        return;
    }
    auto info = std::make_unique<FCharInfo>();
    long long x = 0;
    long long y = 0;
    for (std::size_t p = 1; p < pieces.size(); ++p) {
        const std::string_view key = KeyOf(pieces[p]);
        const std::string_view value = ValueOf(pieces[p]);
        if (key == "id") {
            info->charID = ClampedInt(Integer(value));
        } else if (key == "x") {
            x = Integer(value);
        } else if (key == "y") {
            y = Integer(value);
        } else if (key == "width") {
            info->width = _configRatio * static_cast<float>(Integer(value));
        } else if (key == "height") {
            info->height = _configRatio * static_cast<float>(Integer(value));
        } else if (key == "xoffset") {
            info->offsetX = _configRatio * static_cast<float>(Integer(value));
        } else if (key == "yoffset") {
            info->offsetY = _configRatio * static_cast<float>(Integer(value));
        } else if (key == "xadvance") {
            info->xadvance = _configRatio * static_cast<float>(Integer(value));
        } else if (key == "page") {
            info->page = ClampedInt(Integer(value));
        } else if (key == "letter") {
            // The character inside the quotes.
            std::u32string letter;
            DecodeUtf8(value, letter);
            info->letter.clear();
            // Three code points are needed: the opening quote, the character and something after
            // it. A quoted space is cut apart by SplitPieces, leaving a lone quote, so its letter
            // stays empty.
            if (letter.size() > 2) {
                AppendUtf8(letter[1], info->letter);
            }
        }
    }
    // A glyph on a further page the font was not given, and cannot load, cannot be drawn: it is left out.
    if (info->page < 0 || info->page >= static_cast<int>(places.size()) ||
        (info->page > 0 && !_pages[static_cast<std::size_t>(info->page)] &&
         _pageSizes[static_cast<std::size_t>(info->page)].x <= 0.0f)) {
        return;
    }
    const PagePlace& place = places[static_cast<std::size_t>(info->page)];
    // Turns the position on the configured sheet into one relative to the element, so that the
    // element's own texture offset can be added below.
    info->x = _configRatio * static_cast<float>(x) - place.sourceX;
    info->y = _configRatio * static_cast<float>(y) - place.sourceY;
    const char32_t code = static_cast<char32_t>(info->charID);
    info->usesDefaultLetterSpacing = UsesDefaultLetterSpacing(code);
    const float textureWidth = place.textureWidth;
    const float textureHeight = place.textureHeight;
    const Rect& elementUV = place.uv;
    // The sheet counts y down from the top, textures count up from the bottom. On a 256 high
    // texture that the element fills, y 16 and height 32 give (256 - 16 - 32) / 256 = 0.8125 for
    // the lower edge and 0.9375 for the upper. The last term lowers the result when the element's
    // top lies below the texture's top.
    info->uvRect = Rect(elementUV.x + info->x / textureWidth,
                        (textureHeight - info->y - info->height) / textureHeight - (1.0f - elementUV.yMax()),
                        info->width / textureWidth, info->height / textureHeight);
    info->uvTopLeft = {info->uvRect.xMin(), info->uvRect.yMax()};
    info->uvTopRight = {info->uvRect.xMax(), info->uvRect.yMax()};
    info->uvBottomRight = {info->uvRect.xMax(), info->uvRect.yMin()};
    info->uvBottomLeft = {info->uvRect.xMin(), info->uvRect.yMin()};
    // Only now, because the texture coordinates above needed the sizes in pixels.
    info->width *= scaleInverse;
    info->height *= scaleInverse;
    info->offsetX *= scaleInverse;
    info->offsetY *= scaleInverse;
    info->xadvance *= scaleInverse;
    // The pointer stays valid when the vector grows, since the vector moves the owners and not the
    // glyphs. A repeated id makes the later glyph the one found; the earlier one stays owned but
    // the map no longer leads to it.
    _charInfosByID[code] = info.get();
    _charInfos.push_back(std::move(info));
}

void FStaticFont::ParseKerningLine(const std::vector<std::string_view>& pieces, int& kerningIndex) {
    const float scaleInverse = Corvane::resourceScaleInverse;
    FKerningInfo pair;
    // Marks a pair whose line names no first character; such a pair is not stored.
    pair.first = -1;
    for (std::size_t p = 1; p < pieces.size(); ++p) {
        const std::string_view key = KeyOf(pieces[p]);
        const std::string_view value = ValueOf(pieces[p]);
        if (key == "first") {
            pair.first = ClampedInt(Integer(value));
        } else if (key == "second") {
            pair.second = ClampedInt(Integer(value));
        } else if (key == "amount") {
            pair.amount = scaleInverse * _configRatio * static_cast<float>(Integer(value));
        }
    }
    // Pairs beyond the announced count + 100 are not kept.
    if (pair.first != -1 && kerningIndex < static_cast<int>(_kerningInfos.size())) {
        _kerningInfos[static_cast<std::size_t>(kerningIndex)] = pair;
    }
    // Advances even when the pair was not stored, so the index may pass the table's end;
    // ParseConfig cuts the count back.
    ++kerningIndex;
}

// Expects base, xadvance and markcount in the first three pieces, then three pieces per mark
// (code, x, y), then an optional "draw" or "glyphs" list. With two marks the triples start at
// pieces 4 and 7 and the list at piece 10. The base must come before the xadvance, which is
// ignored while no cluster exists.
void FStaticFont::ParseClusterLine(const std::vector<std::string_view>& pieces) {
    const float scaleInverse = Corvane::resourceScaleInverse;
    Cluster* cluster = nullptr;
    FCharInfo* owner = nullptr; // the base the cluster is on
    std::size_t markCount = 0;
    for (std::size_t p = 1; p < pieces.size() && p <= 3; ++p) {
        const std::string_view key = KeyOf(pieces[p]);
        const std::string_view value = ValueOf(pieces[p]);
        if (key == "base") {
            // The base glyph must already have been read. An unknown base leaves `cluster` null
            // and the whole line is ignored.
            auto found = _charInfosByID.find(static_cast<char32_t>(ClampedInt(Integer(value))));
            if (found != _charInfosByID.end() && found->second != &_emptyGlyph) {
                FCharInfo& base = *found->second;
                if (!base.clusters) {
                    base.clusters.emplace();
                }
                cluster = &base.clusters->emplace_back();
                owner = &base;
            }
        } else if (key == "xadvance" && cluster) {
            cluster->xAdvance = scaleInverse * _configRatio * static_cast<float>(Integer(value));
        } else if (key == "markcount") {
            markCount = static_cast<std::size_t>(std::clamp<long long>(Integer(value), 0, MaxClusterMarks));
        }
    }
    if (!cluster) {
        return;
    }
    // A mark is taken only when all three of its pieces are there, so a line cut short ends up
    // with fewer marks than announced.
    for (std::size_t k = 0; k < markCount && 6 + 3 * k < pieces.size(); ++k) {
        cluster->marks.push_back(static_cast<std::uint32_t>(ClampedInt(Integer(ValueOf(pieces[4 + 3 * k])))));
        cluster->markPositions.emplace_back(scaleInverse * Decimal(ValueOf(pieces[5 + 3 * k])) * _configRatio,
                                            scaleInverse * Decimal(ValueOf(pieces[6 + 3 * k])) * _configRatio);
    }
    // The glyphs drawn in their place, when the face substitutes any: the base's, then one per mark. A code the
    // sheet does not carry is drawn as its own glyph. Or the glyphs a whole syllable is drawn in.
    const std::size_t glyphsAt = 4 + 3 * cluster->marks.size();
    if (glyphsAt < pieces.size() && KeyOf(pieces[glyphsAt]) == "draw") {
        // A bad or incomplete list removes the whole cluster, which is still the last one of its
        // base. `cluster` points at nothing after this, hence the return straight away.
        if (cluster->marks.size() != markCount || !ParseDrawnGlyphs(pieces, glyphsAt, *cluster)) {
            owner->clusters->pop_back();
        }
        return;
    }
    if (glyphsAt < pieces.size() && KeyOf(pieces[glyphsAt]) == "glyphs") {
        // Yields 0, which stands for "draw the own glyph", for a code of 0 or one the sheet does
        // not carry.
        auto drawn = [&](std::string_view value) {
            const auto code = static_cast<std::uint32_t>(ClampedInt(Integer(value)));
            return code != 0 && _charInfosByID.count(static_cast<char32_t>(code)) != 0 ? code : 0u;
        };
        cluster->drawnBase = drawn(ValueOf(pieces[glyphsAt]));
        for (std::size_t k = 0; k < cluster->marks.size(); ++k) {
            // Missing entries are filled with 0, so the list stays as long as the marks.
            cluster->drawnMarks.push_back(glyphsAt + 1 + k < pieces.size() ? drawn(pieces[glyphsAt + 1 + k]) : 0u);
        }
    }
}

// Reads "draw=count" followed by code, x and y for each glyph. A count of 2 at piece 10 needs
// pieces up to 16. False means the caller must discard the cluster, which may already hold some of
// the glyphs.
bool FStaticFont::ParseDrawnGlyphs(const std::vector<std::string_view>& pieces, std::size_t at,
                                   Cluster& cluster) const {
    const float scale = Corvane::resourceScaleInverse * _configRatio;
    const long long count = Integer(ValueOf(pieces[at]));
    // At most one glyph for the base and each mark, so a cluster never draws more quads than the
    // characters it replaces; the layout writes quads without a bounds check. A newline among the
    // marks is refused, because the layout steps over marks and would not end the line.
    if (count < 1 || count > static_cast<long long>(cluster.marks.size()) + 1 ||
        at + 3 * static_cast<std::size_t>(count) >= pieces.size() ||
        std::find(cluster.marks.begin(), cluster.marks.end(), ASCII_NEWLINE) != cluster.marks.end()) {
        return false;
    }
    for (std::size_t k = 0; k < static_cast<std::size_t>(count); ++k) {
        const auto code = static_cast<std::uint32_t>(ClampedInt(Integer(pieces[at + 1 + 3 * k])));
        auto found = _charInfosByID.find(static_cast<char32_t>(code));
        // One glyph that cannot be drawn refuses the whole list. The layout relies on this when it
        // looks these codes up without a fallback.
        if (code == 0 || found == _charInfosByID.end() || found->second == &_emptyGlyph) {
            return false;
        }
        cluster.drawn.push_back({code, Vector2(scale * Decimal(pieces[at + 2 + 3 * k]),
                                               scale * Decimal(pieces[at + 3 + 3 * k]))});
    }
    return true;
}

// Takes the length from the cluster and not from a run of marks, so a cluster may also cover
// characters that are not marks. The first match in file order wins. The glyph must have clusters.
const Cluster* FStaticFont::WholeClusterAt(const FCharInfo& glyph, std::size_t i) const {
    const std::size_t n = prepared.size();
    for (const Cluster& candidate : *glyph.clusters) {
        const std::size_t end = i + 1 + candidate.marks.size();
        // The character after the cluster must not be a mark, or a short cluster would take the
        // front of a longer syllable. At i = 3 with two marks `end` is 6, and prepared[6] is the
        // one tested.
        if (candidate.isWhole() && end <= n && (end == n || !isClusterMark(prepared[end])) &&
            candidate.MatchesCluster(prepared.data(), static_cast<int>(i), static_cast<int>(end - i))) {
            return &candidate;
        }
    }
    return nullptr;
}

const Cluster* FStaticFont::ClusterAt(const FCharInfo& glyph, std::size_t i, bool rightToLeft,
                                      std::string_view text) const {
    // Whole syllables are tried first, and only in left-to-right text. Otherwise the base has to
    // match together with the complete run of marks after it.
    if (!rightToLeft) {
        if (const Cluster* whole = WholeClusterAt(glyph, i)) {
            return whole;
        }
    }
    const std::size_t n = prepared.size();
    int markCount = 0;
    while (i + 1 + static_cast<std::size_t>(markCount) < n &&
           isClusterMark(prepared[i + 1 + static_cast<std::size_t>(markCount)])) {
        ++markCount;
    }
    if (markCount == 0) {
        return nullptr;
    }
    for (const Cluster& candidate : *glyph.clusters) {
        // A base with two marks is matched as three characters; a cluster for just the first mark
        // is not meant to stand in for it.
        if (candidate.MatchesCluster(prepared.data(), static_cast<int>(i), markCount + 1)) {
            return &candidate;
        }
    }
    std::string glyphs;
    for (int k = 0; k <= markCount; ++k) {
        glyphs += std::to_string(static_cast<std::uint32_t>(prepared[i + static_cast<std::size_t>(k)]));
        glyphs += k < markCount ? " " : "";
    }
    Veldra::Debug::LogWarning("Unable to find cluster for glyphs {0} in string {1} in font {2}.", glyphs,
                              std::string(text), _name);
    // Without a cluster the caller draws the base alone, and the marks then pass through the
    // layout as ordinary characters.
    return nullptr;
}

// Falls back to the glyph's own face both for 0 and for a code missing from the map.
const FCharInfo& FStaticFont::DrawnGlyph(std::uint32_t variant, const FCharInfo& own) const {
    if (variant == 0) {
        return own;
    }
    auto found = _charInfosByID.find(static_cast<char32_t>(variant));
    return found != _charInfosByID.end() ? *found->second : own;
}

const FCharInfo* FStaticFont::GetCharInfoForLetter(char32_t letter) {
    auto found = _charInfosByID.find(letter);
    return found == _charInfosByID.end() ? nullptr : found->second;
}

// The height of one reference character stands for the font; a sheet without it gives 0.
float FStaticFont::height() const {
    auto found = _charInfosByID.find(ASCII_LINEHEIGHT_REFERENCE);
    return found == _charInfosByID.end() ? 0.0f : found->second->height;
}

float FStaticFont::KerningAmount(int first, int second) const {
    // The last pair that names both wins.
    const FKerningInfo* match = &_nullKerning;
    // Scans all pairs without stopping early, because a later duplicate must win. It runs for
    // nearly every neighbouring pair of glyphs, so layout time grows with the size of this table.
    for (int i = 0; i < _kerningCount; ++i) {
        const FKerningInfo& pair = _kerningInfos[static_cast<std::size_t>(i)];
        if (pair.first == first && pair.second == second) {
            match = &pair;
        }
    }
    return match->amount;
}

void FStaticFont::CloseLine(FLetterQuadLine& line, int count, float minX, float maxX, float minY, float maxY, float y,
                            float a) const {
    // Readers must go by this count, since the quad list can hold more entries than the line uses.
    line.letterCount = count;
    // Holds as soon as one quad was placed; the limits start at plus and minus infinity, so a line
    // without quads fails the test.
    if (minX <= maxX) {
        line.bounds = Rect(minX, minY, maxX - minX, maxY - minY);
    } else {
        line.bounds = Rect(0.0f, 0.0f, y, y - a);
    }
}

// The first line's top is at y = 0 and later lines go down into negative y. Left-to-right lines
// grow rightwards from 0, right-to-left ones leftwards from 0, and those are shifted at the end.
// `lines` is filled in place so that its storage can be reused.
void FStaticFont::GetQuadInfoForText(std::string_view text, const FTextParams& labelTextParams, TextDirection direction,
                                     std::vector<FLetterQuadLine>& lines) {
    DecodeUtf8(text, decoded);
    // The locale files hold Arabic in its plain letters; the sheets carry their joining forms (the baker bakes the
    // shaped texts), so a sheet draws joined Arabic as the dynamic faces do.
    ShapeArabicLetters(decoded, arabicUnits, arabicShaped);
    // Reordering comes before shaping, and shaping is told which codes the sheet has.
    ReorderDevanagari(decoded);
    ShapeDevanagari(decoded, [this](char32_t c) { return _charInfosByID.count(c) != 0; });
    // A sheet with the sara am's parts draws it as they stack with the tone marks (the baker bakes both).
    if (_charInfosByID.count(0x0E4D) != 0 && _charInfosByID.count(0x0E32) != 0) {
        ThaiText::DecomposeSaraAm(decoded);
    }
    // From here on indexes refer to `prepared`, not to `text`, whose characters may differ in
    // number and order. ClusterAt reads the same buffer.
    PrepareText(decoded, direction, prepared);
    const bool rightToLeft = direction == TextDirection::RIGHT_TO_LEFT;

    // Lines past the last supported one run on in it.
    PrepareLines(MaxLines, lines);

    // The offsets of the label and of the font itself add up, here and for the letter spacing.
    const float a = _lineHeight + labelTextParams.scaledLineHeightOffset + _textParams.scaledLineHeightOffset;
    const float spacing = labelTextParams.scaledLetterSpacing + _textParams.scaledLetterSpacing;
    const float inf = std::numeric_limits<float>::infinity();
    float y = 0.0f;
    std::size_t lineIndex = 0;
    int quadCount = 0;
    float x = 0.0f;
    float minX = inf, maxX = -inf, minY = inf, maxY = -inf;
    bool lineHasDrawn = false;
    const FCharInfo* previous = nullptr;
    const std::size_t n = prepared.size();

    auto place = [&](const FCharInfo& glyph, float px, float offX, float offY) {
        // There is no bounds check: PrepareLines must have made room for every quad of the line.
        // The quad keeps a pointer to the glyph, so it must not outlive the font.
        FLetterQuad& quad = lines[lineIndex].quads[static_cast<std::size_t>(quadCount++)];
        quad.charInfo = &glyph;
        quad.page = glyph.page;
        quad.uvTopLeft = glyph.uvTopLeft;
        quad.uvTopRight = glyph.uvTopRight;
        quad.uvBottomRight = glyph.uvBottomRight;
        quad.uvBottomLeft = glyph.uvBottomLeft;
        // The vertical offset is measured down from the line's top: at y = 0, an offset of 4 and a
        // height of 10 give a quad from -14 to -4.
        quad.rect = Rect(px + offX, y - offY - glyph.height, glyph.width, glyph.height);
        quad.CalculateVectors();
        minX = std::min(minX, quad.rect.xMin());
        maxX = std::max(maxX, quad.rect.xMax());
        // Vertical bounds take the full line height and not the glyph's, so a line of low letters
        // is as tall as one of high letters.
        minY = std::min(minY, y - a);
        maxY = std::max(maxY, y);
    };

    for (std::size_t i = 0; i < n; ++i) {
        char32_t c = prepared[i];
        // A no-break space is drawn and kerned as an ordinary space.
        if (c == 0xA0) {
            c = ASCII_SPACE;
        }
        if (c == ASCII_NEWLINE) {
            CloseLine(lines[lineIndex], quadCount, minX, maxX, minY, maxY, y, a);
            // Not checked against the number of lines; it relies on PrepareLines having one for
            // each newline left in `prepared`.
            ++lineIndex;
            y -= a * LineHeightScale;
            quadCount = 0;
            x = 0.0f;
            minX = minY = inf;
            maxX = maxY = -inf;
            lineHasDrawn = false;
            // Keeps the first glyph of the new line from being kerned against the last one of the
            // line before.
            previous = nullptr;
            continue;
        }
        auto found = _charInfosByID.find(c);
        if (found == _charInfosByID.end()) {
            std::string character;
            AppendUtf8(c, character);
            Veldra::Debug::LogWarning("Font {3} cannot find '{0}' ({1}) for string '{2}'", character,
                                      static_cast<int>(c), std::string(text), _name);
            // The character takes no room and `previous` stays, so the glyphs on either side of it
            // are kerned as neighbours.
            continue;
        }
        const FCharInfo& glyph = *found->second;
        // A glyph without area, such as a blank space, makes no quad but still moves the cursor.
        const bool drawn = glyph.width > 0.0f && glyph.height > 0.0f;
        if (drawn && !lineHasDrawn) {
            // Puts the left edge of the line's first visible glyph at 0: with an offset of 2 the
            // cursor starts at -2. This overwrites the advance of any blanks before it.
            x = -glyph.offsetX;
        } else if (previous) {
            float move = KerningAmount(previous->charID, glyph.charID);
            const bool bothDefault = previous->usesDefaultLetterSpacing && glyph.usesDefaultLetterSpacing;
            // T (84) followed by ī (299) gets its kerning but no extra letter spacing.
            const bool tKerned = previous->charID == 84 && glyph.charID == 299;
            if (!bothDefault && !tKerned) {
                move += spacing;
            }
            x += rightToLeft ? -move : move;
        }
        if (rightToLeft) {
            // Right-to-left text moves the cursor before drawing, left-to-right text after. The
            // first visible glyph moves by its width so that its right edge lands on 0: a width of
            // 8 and an offset of 1 give x = -9 and a quad from -8 to 0.
            x -= drawn && !lineHasDrawn ? glyph.width : glyph.xadvance;
        }

        // A base letter with the marks that follow it drawn as one cluster.
        const Cluster* cluster = glyph.clusters && i + 1 < n ? ClusterAt(glyph, i, rightToLeft, text) : nullptr;

        if (cluster && cluster->isWhole()) {
            for (const Cluster::Drawn& part : cluster->drawn) {
                // `at` throws on an unknown code, but ParseDrawnGlyphs admitted only codes that
                // were in the map.
                const FCharInfo& g = *_charInfosByID.at(static_cast<char32_t>(part.code));
                if (g.width > 0.0f && g.height > 0.0f) {
                    place(g, x, part.position.x + g.offsetX, part.position.y + g.offsetY);
                    lineHasDrawn = true;
                }
            }
        } else if (drawn) {
            // A substitute changes only what is drawn; kerning and advance still come from the
            // cluster and the original glyph.
            const FCharInfo& face = cluster ? DrawnGlyph(cluster->drawnBase, glyph) : glyph;
            place(face, x, face.offsetX, face.offsetY);
            lineHasDrawn = true;
        }
        if (cluster && !cluster->isWhole()) {
            for (std::size_t k = 0; k < cluster->marks.size(); ++k) {
                // A missing or zero entry means the mark is drawn as its own glyph.
                const std::uint32_t own = k < cluster->drawnMarks.size() && cluster->drawnMarks[k] != 0
                                              ? cluster->drawnMarks[k]
                                              : cluster->marks[k];
                auto mark = _charInfosByID.find(static_cast<char32_t>(own));
                if (mark != _charInfosByID.end() && mark->second->width > 0.0f && mark->second->height > 0.0f) {
                    const FCharInfo& m = *mark->second;
                    // Marks are placed relative to the base's cursor position, which they do not
                    // move.
                    place(m, x, cluster->markPositions[k].x + m.offsetX, cluster->markPositions[k].y + m.offsetY);
                    lineHasDrawn = true;
                }
            }
        }
        if (cluster) {
            // Skips the marks just handled, and the loop's own step skips the base: from i = 4
            // with two marks the next character is 7.
            i += cluster->marks.size();
        }
        if (!rightToLeft) {
            x += cluster ? cluster->xAdvance : glyph.xadvance;
        }
        // The base, not its last mark, is what the next glyph is kerned against.
        previous = &glyph;
    }
    // The last line has no newline to close it. An empty text also ends here and closes the first
    // line with no letters.
    CloseLine(lines[lineIndex], quadCount, minX, maxX, minY, maxY, y, a);

    // Until this point these lines lie at negative x, built leftwards from 0.
    if (rightToLeft) {
        ShiftRightToLeftLines(lines);
    }
}
