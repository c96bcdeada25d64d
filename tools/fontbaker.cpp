// Bakes the game's bitmap fonts and the dynamic font's faces into the resource root:
//
//     quelmir-fontbaker <resource root> <face table>
//
// The face table names one font file per line as "<key> <path>" (cmake/Fonts.cmake writes it from the Debian
// font packages). The locale files must already be in the root: their character sets say which sheets to bake,
// their texts which characters (every character they use, plus printable ASCII).
//
// For each resolution level ("sd" at 1 pixel a point, "hd" at 2) it writes into Atlases/mobile/<suffix>/:
//   <font>-<charset>.txt   the glyph sheet's configuration (text lines "common", "chars", "char", "kernings",
//                          "kerning", "clusters", "cluster"; positions in pixels of the sheet, y down)
//   fonts-<n>_rle.bytes    the alpha-only pages (run-length image), each holding several glyph sheets of the
//                          character sets of the locales the game loads
//   fonts-<n>.json         the element table of page n: one untrimmed element per sheet, named as the sheet
//   fonts-<charset>-<n>... the same for a character set only locales the game skips (incomplete ones) use
// A sheet holds at most 4096 x 4096 pixels; when a large font's characters do not all fit, the least used ones
// are left out and named on stdout. Kerning pairs come from the first face's pair-adjustment table; clusters
// (a Thai base letter with the marks that follow it in the locale texts) stack a second mark above the first.
//
// It also copies the dynamic font's faces to Fonts/ and writes "Fonts/HelveticaLTCom-Roman.json", the fallback
// chain the dynamic font reads (regular and bold, the first face that has a character draws it). Exits non-zero
// with one line on stderr when a face cannot be read or a file cannot be written.

#include "base/JSON.h"
#include "base/JSONTree.h"
#include "base/Utf8.h"
#include "engine/Engine.h"
#include "framework/text/FFont.h"
#include "native/RleImage.h"
#include "text/Locale.h"
#include "text/LocaleDatabase.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Level {
    const char* suffix;
    int scale;
};
constexpr Level Levels[] = {{"sd", 1}, {"hd", 2}};
constexpr int MaxSheetSide = 4096;
constexpr int PageSide = 4096;
constexpr int GlyphPadding = 3; // empty pixels between glyphs: labels sample one texel beyond a glyph's box
constexpr int SheetPadding = 2;

struct FontSpec {
    std::string family;
    int size;
    bool bold;
    bool multipleCharsets;
    std::string Name() const { return family + "-" + std::to_string(size) + "-" + (bold ? "bold" : "regular"); }
};

// The static fonts of the font database: family, size, style, whether it has a sheet per character set.
std::vector<FontSpec> StaticFonts() {
    std::vector<FontSpec> fonts;
    for (int size : {110, 100, 90, 85, 72, 65, 60, 55, 45, 40, 38, 30, 24, 22, 18, 15}) {
        fonts.push_back({"helvetica", size, true, true});
    }
    for (int size : {45, 38, 28, 24, 22, 19, 18, 15, 14}) {
        fonts.push_back({"helvetica", size, false, true});
    }
    for (int size : {22, 18}) {
        fonts.push_back({"helvetica-neue", size, true, false});
    }
    for (int size : {30, 24, 22, 18}) {
        fonts.push_back({"helvetica-neue", size, false, false});
    }
    return fonts;
}

std::map<std::string, std::string> faceFiles; // key -> path, from the face table

struct FaceRef {
    std::string key;
    bool embolden = false;
};

// The faces a sheet draws from, first one first: the Latin sans, then the script's own.
std::vector<std::string> ChainFor(const std::string& charset, bool bold) {
    const std::string w = bold ? "bold" : "regular";
    std::vector<std::string> chain = {"heros-" + w, "notosans-" + w};
    auto add = [&](const std::string& script) { chain.push_back(script + "-" + w); };
    if (charset == "thai") {
        add("thai");
    } else if (charset == "arabic") {
        add("arabic");
    } else if (charset == "devanagari") {
        add("devanagari");
    } else if (charset == "ethiopic") {
        add("ethiopic");
    } else if (charset == "zh-hans") {
        add("cjk-sc");
    } else if (charset == "zh-hant") {
        add("cjk-tc");
    } else if (charset == "ja") {
        add("cjk-jp");
    } else if (charset == "ko") {
        add("cjk-kr");
    } else if (charset != "latin" && charset != "greek" && charset != "cyrillic") {
        for (const char* script : {"arabic", "thai", "devanagari", "ethiopic", "cjk-sc"}) {
            add(script);
        }
    }
    return chain;
}

// A face table key's file and, for a collection, the face whose family name ends in the key's region.
struct FaceFile {
    std::string path;
    std::string familySuffix; // "" for a single face
};

FaceFile FileOf(const std::string& key) {
    static const std::map<std::string, std::string> regions = {
        {"cjk-sc", "SC"}, {"cjk-tc", "TC"}, {"cjk-jp", "JP"}, {"cjk-kr", "KR"}};
    for (const auto& [prefix, region] : regions) {
        if (key.starts_with(prefix)) {
            const std::string weight = key.substr(prefix.size());
            auto it = faceFiles.find("cjk" + weight);
            return {it == faceFiles.end() ? "" : it->second, region};
        }
    }
    auto it = faceFiles.find(key);
    return {it == faceFiles.end() ? "" : it->second, ""};
}

FT_Face OpenFace(FT_Library library, const FaceFile& file, long* indexOut = nullptr) {
    FT_Face face = nullptr;
    if (file.path.empty() || FT_New_Face(library, file.path.c_str(), 0, &face) != 0) {
        return nullptr;
    }
    if (file.familySuffix.empty()) {
        return face;
    }
    const long count = face->num_faces;
    FT_Done_Face(face);
    for (long i = 0; i < count; ++i) {
        if (FT_New_Face(library, file.path.c_str(), i, &face) != 0) {
            continue;
        }
        const std::string family = face->family_name ? face->family_name : "";
        if (family == "Noto Sans CJK " + file.familySuffix) {
            if (indexOut) {
                *indexOut = i;
            }
            return face;
        }
        FT_Done_Face(face);
    }
    return nullptr;
}

// Pair adjustments (horizontal advance of the first glyph) read from a face's GPOS table, formats 1 and 2.
class PairKerning {
public:
    explicit PairKerning(FT_Face face) {
        FT_ULong length = 0;
        if (FT_Load_Sfnt_Table(face, TTAG_GPOS, 0, nullptr, &length) != 0 || length == 0) {
            return;
        }
        data.resize(length);
        if (FT_Load_Sfnt_Table(face, TTAG_GPOS, 0, data.data(), &length) != 0) {
            data.clear();
            return;
        }
        const std::uint32_t lookupList = U16(8);
        const std::uint32_t count = U16(lookupList);
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint32_t lookup = lookupList + U16(lookupList + 2 + 2 * i);
            const std::uint32_t type = U16(lookup);
            const std::uint32_t subCount = U16(lookup + 4);
            for (std::uint32_t s = 0; s < subCount; ++s) {
                std::uint32_t sub = lookup + U16(lookup + 6 + 2 * s);
                std::uint32_t subType = type;
                if (type == 9) {
                    subType = U16(sub + 2);
                    sub = sub + U32(sub + 4);
                }
                if (subType == 2) {
                    subtables.push_back(sub);
                }
            }
        }
    }

    // The adjustment in font units, 0 when no pair table names the two glyphs.
    int Amount(std::uint32_t first, std::uint32_t second) const {
        for (std::uint32_t sub : subtables) {
            int value = 0;
            if (Lookup(sub, first, second, value)) {
                return value;
            }
        }
        return 0;
    }

private:
    std::uint32_t U16(std::uint32_t at) const {
        return at + 2 <= data.size() ? static_cast<std::uint32_t>(data[at] << 8 | data[at + 1]) : 0;
    }
    std::uint32_t U32(std::uint32_t at) const { return U16(at) << 16 | U16(at + 2); }
    int S16(std::uint32_t at) const { return static_cast<std::int16_t>(U16(at)); }

    int Coverage(std::uint32_t table, std::uint32_t glyph) const {
        const std::uint32_t format = U16(table);
        const std::uint32_t count = U16(table + 2);
        if (format == 1) {
            for (std::uint32_t i = 0; i < count; ++i) {
                if (U16(table + 4 + 2 * i) == glyph) {
                    return static_cast<int>(i);
                }
            }
        } else if (format == 2) {
            for (std::uint32_t i = 0; i < count; ++i) {
                const std::uint32_t r = table + 4 + 6 * i;
                if (glyph >= U16(r) && glyph <= U16(r + 2)) {
                    return static_cast<int>(U16(r + 4) + glyph - U16(r));
                }
            }
        }
        return -1;
    }
    std::uint32_t ClassOf(std::uint32_t table, std::uint32_t glyph) const {
        const std::uint32_t format = U16(table);
        if (format == 1) {
            const std::uint32_t start = U16(table + 2);
            const std::uint32_t count = U16(table + 4);
            return glyph >= start && glyph < start + count ? U16(table + 6 + 2 * (glyph - start)) : 0;
        }
        if (format == 2) {
            const std::uint32_t count = U16(table + 2);
            for (std::uint32_t i = 0; i < count; ++i) {
                const std::uint32_t r = table + 4 + 6 * i;
                if (glyph >= U16(r) && glyph <= U16(r + 2)) {
                    return U16(r + 4);
                }
            }
        }
        return 0;
    }
    static int ValueSize(std::uint32_t format) { return 2 * __builtin_popcount(format & 0xff); }
    // The x advance of a value record, 0 when it has none.
    int XAdvance(std::uint32_t record, std::uint32_t format) const {
        if (!(format & 4)) {
            return 0;
        }
        return S16(record + 2 * __builtin_popcount(format & 3));
    }

    bool Lookup(std::uint32_t sub, std::uint32_t first, std::uint32_t second, int& value) const {
        const std::uint32_t format = U16(sub);
        const int index = Coverage(sub + U16(sub + 2), first);
        if (index < 0) {
            return false;
        }
        const std::uint32_t f1 = U16(sub + 4);
        const std::uint32_t f2 = U16(sub + 6);
        if (format == 1) {
            const std::uint32_t set = sub + U16(sub + 10 + 2 * static_cast<std::uint32_t>(index));
            const std::uint32_t count = U16(set);
            const std::uint32_t recordSize = 2 + ValueSize(f1) + ValueSize(f2);
            for (std::uint32_t i = 0; i < count; ++i) {
                const std::uint32_t r = set + 2 + i * recordSize;
                if (U16(r) == second) {
                    value = XAdvance(r + 2, f1);
                    return true;
                }
            }
            return false;
        }
        if (format == 2) {
            const std::uint32_t c1 = ClassOf(sub + U16(sub + 8), first);
            const std::uint32_t c2 = ClassOf(sub + U16(sub + 10), second);
            const std::uint32_t class1Count = U16(sub + 12);
            const std::uint32_t class2Count = U16(sub + 14);
            if (c1 >= class1Count || c2 >= class2Count) {
                return false;
            }
            const std::uint32_t recordSize = ValueSize(f1) + ValueSize(f2);
            value = XAdvance(sub + 16 + (c1 * class2Count + c2) * recordSize, f1);
            return true;
        }
        return false;
    }

    std::vector<std::uint8_t> data;
    std::vector<std::uint32_t> subtables;
};

bool IsToneMark(char32_t c) {
    return c == 0x0E31 || (c >= 0x0E34 && c <= 0x0E3A) || (c >= 0x0E47 && c <= 0x0E4E);
}

std::string Utf8Of(char32_t c) {
    std::string out;
    Utf8::Append(out, c);
    return out;
}

// What the locale texts of one character set use.
struct CharsetText {
    std::map<char32_t, int> uses;      // character -> how often it appears
    std::set<std::u32string> clusters; // base letter followed by its tone marks, as they appear
};

void Collect(const nlohmann::json& value, CharsetText& text) {
    if (value.is_string()) {
        std::u32string s = Utf8::ToCodePoints(value.get<std::string>());
        // Arabic is drawn in its joining forms (the fonts shape it before laying it out): bake those.
        FFont::ShapeArabicLetters(s);
        for (std::size_t i = 0; i < s.size(); ++i) {
            ++text.uses[s[i]];
            if (!IsToneMark(s[i])) {
                std::size_t j = i + 1;
                while (j < s.size() && IsToneMark(s[j])) {
                    ++j;
                }
                if (j > i + 1) {
                    text.clusters.insert(s.substr(i, j - i));
                }
            }
        }
    } else if (value.is_object() || value.is_array()) {
        for (const auto& item : value) {
            Collect(item, text);
        }
    }
}

struct Glyph {
    char32_t code = 0;
    int face = -1; // index in the sheet's chain
    int width = 0, height = 0, left = 0, top = 0, advance = 0;
    std::vector<std::uint8_t> pixels; // width x height, top row first
    int x = 0, y = 0;                 // in the sheet, y down
    int uses = 0;
};

struct Sheet {
    std::string name; // font name and charset
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels; // top row first
    std::string config;
    std::vector<std::string> dropped;
    int page = 0, x = 0, y = 0; // place on its page
};

// Packs glyphs in rows by height into a sheet `width` wide; the height used, or -1 past MaxSheetSide.
int PackRows(std::vector<Glyph*>& glyphs, int width) {
    std::sort(glyphs.begin(), glyphs.end(), [](const Glyph* a, const Glyph* b) {
        return a->height != b->height ? a->height > b->height : a->code < b->code;
    });
    int x = GlyphPadding, y = GlyphPadding, row = 0;
    for (Glyph* g : glyphs) {
        if (x + g->width + GlyphPadding > width) {
            x = GlyphPadding;
            y += row + GlyphPadding;
            row = 0;
        }
        g->x = x;
        g->y = y;
        x += g->width + GlyphPadding;
        row = std::max(row, g->height);
    }
    const int height = y + row + GlyphPadding;
    return height > MaxSheetSide ? -1 : height;
}

Sheet BakeSheet(FT_Library library, const FontSpec& font, const std::string& charset, const CharsetText& text,
                int scale) {
    Sheet sheet;
    sheet.name = font.Name() + "-" + charset;
    const int pixelSize = font.size * scale;

    std::vector<FT_Face> faces;
    for (const std::string& key : ChainFor(charset, font.bold)) {
        FT_Face face = OpenFace(library, FileOf(key));
        if (!face) {
            throw std::runtime_error("cannot open the face '" + key + "'");
        }
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize));
        faces.push_back(face);
    }
    const int ascender = static_cast<int>(std::lround(faces[0]->size->metrics.ascender / 64.0));
    const int lineHeight = static_cast<int>(std::lround(faces[0]->size->metrics.height / 64.0));

    std::map<char32_t, int> wanted = text.uses;
    for (char32_t c = 32; c < 127; ++c) {
        wanted[c] += 1 << 20; // ASCII always comes first
    }
    std::vector<Glyph> glyphs;
    for (const auto& [code, uses] : wanted) {
        if (code < 32 || code == 0x200F || code == 0x200E || code == 0xFEFF) {
            continue;
        }
        for (std::size_t f = 0; f < faces.size(); ++f) {
            const FT_UInt index = FT_Get_Char_Index(faces[f], code);
            if (index == 0 || FT_Load_Glyph(faces[f], index, FT_LOAD_RENDER) != 0) {
                continue;
            }
            const FT_GlyphSlot slot = faces[f]->glyph;
            Glyph g;
            g.code = code;
            g.face = static_cast<int>(f);
            g.width = static_cast<int>(slot->bitmap.width);
            g.height = static_cast<int>(slot->bitmap.rows);
            g.left = slot->bitmap_left;
            g.top = slot->bitmap_top;
            g.advance = static_cast<int>(std::lround(slot->advance.x / 64.0));
            g.uses = uses;
            g.pixels.resize(static_cast<std::size_t>(g.width) * static_cast<std::size_t>(g.height));
            for (int row = 0; row < g.height; ++row) {
                const std::uint8_t* src = slot->bitmap.buffer + row * slot->bitmap.pitch;
                std::copy(src, src + g.width, g.pixels.begin() + static_cast<std::ptrdiff_t>(row * g.width));
            }
            glyphs.push_back(std::move(g));
            break;
        }
    }

    // Least used first out when the sheet cannot hold them all.
    std::vector<Glyph*> order;
    for (Glyph& g : glyphs) {
        order.push_back(&g);
    }
    std::sort(order.begin(), order.end(), [](const Glyph* a, const Glyph* b) {
        return a->uses != b->uses ? a->uses > b->uses : a->code < b->code;
    });
    std::vector<Glyph*> packed;
    int kept = static_cast<int>(order.size());
    for (;;) {
        packed.assign(order.begin(), order.begin() + kept);
        long long area = 0;
        for (const Glyph* g : packed) {
            area += static_cast<long long>(g->width + GlyphPadding) * (g->height + GlyphPadding);
        }
        int width = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(area) * 1.1)));
        width = std::clamp((width + 15) / 16 * 16, 64, MaxSheetSide);
        const int height = PackRows(packed, width);
        if (height > 0) {
            sheet.width = width;
            sheet.height = height;
            break;
        }
        kept = kept * 95 / 100;
    }
    for (std::size_t i = static_cast<std::size_t>(kept); i < order.size(); ++i) {
        sheet.dropped.push_back(Utf8Of(order[i]->code));
    }

    sheet.pixels.assign(static_cast<std::size_t>(sheet.width) * static_cast<std::size_t>(sheet.height), 0);
    std::ostringstream config;
    std::sort(packed.begin(), packed.end(), [](const Glyph* a, const Glyph* b) { return a->code < b->code; });
    config << "info face=\"" << font.family << "\" size=" << pixelSize << " bold=" << (font.bold ? 1 : 0)
           << " charset=\"" << charset << "\"\n";
    config << "common lineHeight=" << lineHeight << " base=" << ascender << " scaleW=" << sheet.width
           << " scaleH=" << sheet.height << " pages=1\n";
    config << "chars count=" << packed.size() << "\n";
    std::map<char32_t, const Glyph*> byCode;
    for (const Glyph* g : packed) {
        byCode[g->code] = g;
        for (int row = 0; row < g->height; ++row) {
            std::copy(g->pixels.begin() + row * g->width, g->pixels.begin() + (row + 1) * g->width,
                      sheet.pixels.begin() + static_cast<std::ptrdiff_t>((g->y + row) * sheet.width + g->x));
        }
        const std::string letter = g->code == ' ' ? "space" : Utf8Of(g->code);
        config << "char id=" << static_cast<std::uint32_t>(g->code) << " x=" << g->x << " y=" << g->y
               << " width=" << g->width << " height=" << g->height << " xoffset=" << g->left
               << " yoffset=" << ascender - g->top << " xadvance=" << g->advance << " page=0 chnl=15 letter=\""
               << letter << "\"\n";
    }

    // Kerning of the first face's own glyphs, between the Latin and punctuation characters of the sheet.
    PairKerning kerning(faces[0]);
    std::vector<std::string> pairs;
    const double unitsToPixels = static_cast<double>(pixelSize) / faces[0]->units_per_EM;
    for (const Glyph* a : packed) {
        if (a->face != 0 || a->code > 0x24F) {
            continue;
        }
        const FT_UInt ga = FT_Get_Char_Index(faces[0], a->code);
        for (const Glyph* b : packed) {
            if (b->face != 0 || b->code > 0x24F) {
                continue;
            }
            const int units = kerning.Amount(ga, FT_Get_Char_Index(faces[0], b->code));
            const long amount = std::lround(units * unitsToPixels);
            if (amount != 0) {
                pairs.push_back("kerning first=" + std::to_string(a->code) + " second=" + std::to_string(b->code) +
                                " amount=" + std::to_string(amount));
            }
        }
    }
    config << "kernings count=" << pairs.size() << "\n";
    for (const std::string& pair : pairs) {
        config << pair << "\n";
    }

    // Clusters: the marks keep their own offsets; a mark above another one is lifted over it.
    // Every Thai consonant with an upper or lower vowel, a tone mark, or both, besides what the texts hold.
    std::set<std::u32string> clusters = text.clusters;
    if (charset == "thai") {
        const std::u32string vowels = U"\u0E31\u0E34\u0E35\u0E36\u0E37\u0E38\u0E39\u0E3A";
        const std::u32string tones = U"\u0E47\u0E48\u0E49\u0E4A\u0E4B\u0E4C\u0E4D\u0E4E";
        for (char32_t base = 0x0E01; base <= 0x0E2E; ++base) {
            for (char32_t vowel : vowels) {
                clusters.insert(std::u32string{base, vowel});
                for (char32_t tone : tones) {
                    clusters.insert(std::u32string{base, vowel, tone});
                }
            }
            for (char32_t tone : tones) {
                clusters.insert(std::u32string{base, tone});
            }
        }
    }
    std::vector<std::string> clusterLines;
    for (const std::u32string& cluster : clusters) {
        auto base = byCode.find(cluster[0]);
        if (base == byCode.end()) {
            continue;
        }
        bool complete = true;
        std::ostringstream line;
        line << "cluster base=" << static_cast<std::uint32_t>(cluster[0]) << " xadvance=" << base->second->advance
             << " markcount=" << cluster.size() - 1;
        int lift = 0;
        for (std::size_t k = 1; k < cluster.size(); ++k) {
            auto mark = byCode.find(cluster[k]);
            if (mark == byCode.end()) {
                complete = false;
                break;
            }
            const Glyph* m = mark->second;
            const bool above = m->top > 0 && m->top - m->height > ascender / 3;
            line << " " << static_cast<std::uint32_t>(cluster[k]) << " " << base->second->advance << " " << -lift;
            if (above) {
                lift += m->height + std::max(1, pixelSize / 20);
            }
        }
        if (complete) {
            clusterLines.push_back(line.str());
        }
    }
    config << "clusters count=" << clusterLines.size() << "\n";
    for (const std::string& line : clusterLines) {
        config << line << "\n";
    }
    sheet.config = config.str();
    for (FT_Face face : faces) {
        FT_Done_Face(face);
    }
    return sheet;
}

bool WriteFile(const fs::path& path, const void* data, std::size_t size) {
    fs::create_directories(path.parent_path());
    const fs::path temp = path.string() + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary);
        out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!out) {
            return false;
        }
    }
    std::error_code error;
    fs::rename(temp, path, error);
    return !error;
}

bool WriteText(const fs::path& path, const std::string& text) {
    return WriteFile(path, text.data(), text.size());
}

// Places the sheets on pages in rows, tallest first; writes the pages and their element tables.
bool WritePages(std::vector<Sheet>& sheets, const fs::path& folder, const std::string& series) {
    std::vector<Sheet*> order;
    for (Sheet& s : sheets) {
        order.push_back(&s);
    }
    std::sort(order.begin(), order.end(), [](const Sheet* a, const Sheet* b) {
        return a->height != b->height ? a->height > b->height : a->name < b->name;
    });
    int page = 0, x = 0, y = 0, row = 0;
    std::vector<int> pageHeights(1, 0);
    for (Sheet* s : order) {
        if (x + s->width > PageSide) {
            x = 0;
            y += row + SheetPadding;
            row = 0;
        }
        if (y + s->height > PageSide) {
            ++page;
            pageHeights.push_back(0);
            x = y = row = 0;
        }
        s->page = page;
        s->x = x;
        s->y = y;
        x += s->width + SheetPadding;
        row = std::max(row, s->height);
        pageHeights[static_cast<std::size_t>(page)] =
            std::max(pageHeights[static_cast<std::size_t>(page)], y + s->height);
    }
    for (int p = 0; p <= page; ++p) {
        const int height = pageHeights[static_cast<std::size_t>(p)];
        const int width = PageSide;
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
        std::ostringstream json;
        json << "{\"frames\": {\n";
        bool first = true;
        for (const Sheet* s : order) {
            if (s->page != p) {
                continue;
            }
            for (int r = 0; r < s->height; ++r) {
                // Pages are stored bottom row first, as textures take them.
                std::uint8_t* dst = pixels.data() + static_cast<std::size_t>(height - 1 - (s->y + r)) * width + s->x;
                std::copy(s->pixels.begin() + r * s->width, s->pixels.begin() + (r + 1) * s->width, dst);
            }
            json << (first ? "" : ",\n") << "  \"" << s->name << "\": {\"frame\": {\"x\": " << s->x
                 << ", \"y\": " << s->y << ", \"w\": " << s->width << ", \"h\": " << s->height
                 << "}, \"rotated\": false, \"trimmed\": false, \"spriteSourceSize\": {\"x\": 0, \"y\": 0, \"w\": "
                 << s->width << ", \"h\": " << s->height << "}, \"sourceSize\": {\"w\": " << s->width
                 << ", \"h\": " << s->height << "}}";
            first = false;
        }
        json << "\n},\n\"meta\": {\"image\": \"" << series << "-" << p
             << "\", \"format\": \"A8\", \"size\": {\"w\": " << width << ", \"h\": " << height << "}}}\n";
        const std::vector<std::uint8_t> rle = RleImage::Encode(width, height, pixels);
        const std::string base = series + "-" + std::to_string(p);
        if (rle.empty() || !WriteFile(folder / (base + "_rle.bytes"), rle.data(), rle.size()) ||
            !WriteText(folder / (base + ".json"), json.str())) {
            return false;
        }
    }
    // Pages of an earlier bake beyond this one's count would extend the series.
    for (int p = page + 1;; ++p) {
        const fs::path stale = folder / (series + "-" + std::to_string(p) + "_rle.bytes");
        if (!fs::exists(stale)) {
            break;
        }
        fs::remove(stale);
        fs::remove(folder / (series + "-" + std::to_string(p) + ".json"));
    }
    return true;
}

// The dynamic font's faces: copied under Fonts/ with the chain that names them.
bool WriteDynamicFont(FT_Library library, const fs::path& root) {
    const std::vector<std::string> scripts = {"notosans", "arabic",   "hebrew",   "thai",  "devanagari",
                                              "armenian", "georgian", "ethiopic", "cjk-sc"};
    nlohmann::json manifest;
    std::set<std::string> copied;
    for (const char* weight : {"regular", "bold"}) {
        nlohmann::json chain = nlohmann::json::array();
        std::vector<std::string> keys = {std::string("heros-") + weight};
        for (const std::string& s : scripts) {
            keys.push_back(s + "-" + weight);
        }
        for (const std::string& key : keys) {
            FaceFile file = FileOf(key);
            bool embolden = false;
            if (file.path.empty() && std::string(weight) == "bold") {
                // No bold file in the table: the regular face drawn thicker.
                file = FileOf(key.substr(0, key.size() - 4) + "regular");
                embolden = true;
            }
            long index = 0;
            FT_Face face = OpenFace(library, file, &index);
            if (!face) {
                throw std::runtime_error("cannot open the face '" + key + "'");
            }
            FT_Done_Face(face);
            const std::string name = fs::path(file.path).stem().string();
            if (copied.insert(name).second) {
                fs::create_directories(root / "Fonts");
                fs::copy_file(file.path, root / "Fonts" / (name + ".bytes"), fs::copy_options::update_existing);
            }
            chain.push_back({{"file", "Fonts/" + name}, {"index", index}, {"embolden", embolden}});
        }
        manifest[weight] = chain;
    }
    return WriteText(root / "Fonts" / "HelveticaLTCom-Roman.json", manifest.dump(2) + "\n");
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <resource root> <face table>\n", argv[0]);
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    const fs::path root = argv[1];
    {
        std::ifstream table(argv[2]);
        std::string key, path;
        while (table >> key >> path) {
            faceFiles[key] = path;
        }
    }
    Engine::Get().GetResources().SetRoot(root.string());
    Engine::Get().SetLog(std::make_shared<NullLog>());
    // Every character set a locale file declares, those of the locales the game loads first; a locale the game
    // skips (incomplete) still gets its sheets, so that it can be switched on without a new bake.
    LocaleDatabase::Instance().Load();
    const std::vector<std::string> loadedCharsets = LocaleDatabase::Instance().Charsets();
    std::vector<std::string> charsets = loadedCharsets;
    std::map<std::string, CharsetText> texts;
    for (std::string_view id : LocaleDatabase::LocaleFiles) {
        const std::string path = "Locales/" + std::string(id);
        const std::optional<std::string> source = Engine::Get().GetResources().LoadText(path);
        std::optional<JSON::Dictionary> dictionary = JSON::ToDictionary(JSON::Load(path));
        const std::shared_ptr<Locale> locale = dictionary ? Locale::FromJSON(*dictionary) : nullptr;
        if (!source || !locale || !locale->Charset()) {
            continue;
        }
        const std::string& charset = *locale->Charset();
        if (std::find(charsets.begin(), charsets.end(), charset) == charsets.end()) {
            charsets.push_back(charset);
        }
        Collect(nlohmann::json::parse(*source, nullptr, false), texts[charset]);
    }
    if (charsets.empty()) {
        std::fprintf(stderr, "fontbaker: no locale declares a character set under %s\n", root.string().c_str());
        return 1;
    }

    struct Job {
        FontSpec font;
        std::string charset;
        int level;
    };
    std::vector<Job> jobs;
    for (int level = 0; level < 2; ++level) {
        for (const FontSpec& font : StaticFonts()) {
            if (font.multipleCharsets) {
                for (const std::string& charset : charsets) {
                    jobs.push_back({font, charset, level});
                }
            } else {
                jobs.push_back({font, "latin", level});
            }
        }
    }
    std::vector<Sheet> sheets(jobs.size());
    std::atomic<std::size_t> next{0};
    std::mutex errorLock;
    std::string error;
    const unsigned threadCount = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < threadCount; ++t) {
        threads.emplace_back([&] {
            FT_Library library = nullptr;
            FT_Init_FreeType(&library);
            for (std::size_t i; (i = next++) < jobs.size();) {
                try {
                    sheets[i] = BakeSheet(library, jobs[i].font, jobs[i].charset, texts[jobs[i].charset],
                                          Levels[jobs[i].level].scale);
                } catch (const std::exception& e) {
                    std::lock_guard<std::mutex> hold(errorLock);
                    error = e.what();
                }
            }
            FT_Done_FreeType(library);
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    if (!error.empty()) {
        std::fprintf(stderr, "fontbaker: %s\n", error.c_str());
        return 1;
    }

    long long pixels = 0;
    for (int level = 0; level < 2; ++level) {
        const fs::path folder = root / "Atlases" / "mobile" / Levels[level].suffix;
        std::vector<Sheet> levelSheets;
        for (std::size_t i = 0; i < jobs.size(); ++i) {
            if (jobs[i].level != level) {
                continue;
            }
            if (!sheets[i].dropped.empty()) {
                std::string list;
                for (std::size_t k = 0; k < sheets[i].dropped.size() && k < 12; ++k) {
                    list += sheets[i].dropped[k];
                }
                std::printf("fontbaker: %s/%s leaves out %zu rarely used characters (%s...)\n", Levels[level].suffix,
                            sheets[i].name.c_str(), sheets[i].dropped.size(), list.c_str());
            }
            if (!WriteText(folder / (sheets[i].name + ".txt"), sheets[i].config)) {
                std::fprintf(stderr, "fontbaker: cannot write %s\n", (folder / sheets[i].name).string().c_str());
                return 1;
            }
            pixels += static_cast<long long>(sheets[i].width) * sheets[i].height;
            levelSheets.push_back(std::move(sheets[i]));
        }
        // The pages of the character sets the game loads form the series "fonts"; every other character set has
        // a series of its own, "fonts-<charset>", read only when a locale of it is loaded.
        std::map<std::string, std::vector<Sheet>> series;
        for (std::size_t i = 0, k = 0; i < jobs.size(); ++i) {
            if (jobs[i].level != level) {
                continue;
            }
            const std::string& charset = jobs[i].charset;
            const bool loaded =
                std::find(loadedCharsets.begin(), loadedCharsets.end(), charset) != loadedCharsets.end();
            series[loaded ? "fonts" : "fonts-" + charset].push_back(std::move(levelSheets[k++]));
        }
        for (auto& [name, list] : series) {
            if (!WritePages(list, folder, name)) {
                std::fprintf(stderr, "fontbaker: cannot write the pages of %s\n", folder.string().c_str());
                return 1;
            }
        }
    }
    FT_Library library = nullptr;
    FT_Init_FreeType(&library);
    try {
        if (!WriteDynamicFont(library, root)) {
            std::fprintf(stderr, "fontbaker: cannot write the dynamic font's chain\n");
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fontbaker: %s\n", e.what());
        return 1;
    }
    FT_Done_FreeType(library);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("fontbaker: %zu glyph sheets (%.1f Mpixels) in %.1f s\n", jobs.size(),
                static_cast<double>(pixels) / 1e6, seconds);
    return 0;
}
