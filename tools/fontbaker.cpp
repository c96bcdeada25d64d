// Bakes the game's bitmap fonts and the dynamic font's faces into the resource root:
//
//     quelmir-fontbaker <resource root> <face table> [<text folder>...]
//
// The face table names one font file per line as "<key> <path>" (cmake/Fonts.cmake writes it from the Debian
// font packages). The locale files must already be in the root: their character sets say which sheets to bake,
// their texts which characters (every character they use, plus printable ASCII). Each text folder (relative to
// the root, for example "Credits") holds content of its own: every character of every file in it (a ".json" file's
// strings, any other file's whole text) goes into every character set's sheets.
//
// For each resolution level ("sd" at 1 pixel a point, "hd" at 2) it writes into Atlases/mobile/<suffix>/:
//   <font>-<charset>.txt   the glyph sheet's configuration (text lines "common", "page", "chars", "char",
//                          "kernings", "kerning", "clusters", "cluster"; positions in pixels of the glyph's page,
//                          y down)
//   sheets/<font>-<charset>[-<k>]_rle.bytes, .json
//                          one alpha-only atlas (run-length image and element table) per page of the sheet, as
//                          large as its glyphs need, with one untrimmed element named as the file; the
//                          configuration's "page" lines name them ("sheets/<font>-<charset>" for page 0,
//                          "...-1" and on for the next) with their sizes
// A page holds at most 4096 x 4096 pixels; a large font whose characters do not fit one has further pages, the
// most used characters on the first. The game loads a sheet's first page when a label first asks for its font,
// a further one when a label's text first uses one of its characters.
// Kerning pairs come from the first face's pair-adjustment table; clusters (a Thai or Devanagari base letter with
// the marks that follow it in the locale texts, Devanagari once reordered and joined as the fonts draw it) draw the
// glyphs the face substitutes in them, each mark on the face's mark anchors. A Devanagari syllable that the face
// draws in other glyphs than its letters' own (a conjunct letter, a vowel sign joined with the anusvara or the
// reph, the short i as wide as its consonants) gets a whole cluster ("draw=" and its glyphs, each at its place from
// the pen), taken from the face's conjunct and presentation substitutions (single, ligature, contextual and chained
// ones, over the glyphs each lookup's flags do not skip). The same inputs give the same bytes.
//
// It also copies the dynamic font's faces to Fonts/ and writes "Fonts/HelveticaLTCom-Roman.json", the fallback
// chain the dynamic font reads (regular and bold, the first face that has a character draws it). Exits non-zero
// with one line on stderr when a face cannot be read or a file cannot be written.

#include "base/JSON.h"
#include "base/JSONTree.h"
#include "base/Utf8.h"
#include "engine/Engine.h"
#include "framework/text/FFont.h"
#include "framework/text/FStaticFont.h"
#include "framework/text/ThaiText.h"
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
#include <optional>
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
constexpr int GlyphPadding = 3; // empty pixels between glyphs: labels sample one texel beyond a glyph's box
constexpr int MaxPages = 16;    // what the game reads of a configuration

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

// Mark attachment read from a face's GPOS table: mark-to-base (lookup type 4) and mark-to-mark (type 6), also
// behind extension lookups, format 1. Each gives where a mark's origin goes, in font units from the origin of the
// glyph it attaches to: that glyph's anchor of the mark's class less the mark's own anchor. The first subtable
// that covers both glyphs answers, in lookup order.
class MarkAnchors {
public:
    struct Offset {
        int x = 0;
        int y = 0;
    };

    explicit MarkAnchors(FT_Face face) {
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
            for (std::uint32_t k = 0; k < subCount; ++k) {
                std::uint32_t sub = lookup + U16(lookup + 6 + 2 * k);
                std::uint32_t subType = type;
                if (type == 9) {
                    subType = U16(sub + 2);
                    sub = sub + U32(sub + 4);
                }
                if ((subType == 4 || subType == 6) && U16(sub) == 1) {
                    (subType == 4 ? toBase : toMark).push_back(sub);
                }
            }
        }
    }

    // A mark on a base letter (or a ligature drawn as one); none when no table attaches the two.
    std::optional<Offset> OnBase(std::uint32_t base, std::uint32_t mark) const { return Find(toBase, base, mark); }
    // A mark on the mark before it.
    std::optional<Offset> OnMark(std::uint32_t previous, std::uint32_t mark) const {
        return Find(toMark, previous, mark);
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

    std::optional<Offset> Find(const std::vector<std::uint32_t>& subtables, std::uint32_t target,
                               std::uint32_t mark) const {
        for (std::uint32_t sub : subtables) {
            // format, mark coverage, base (or first mark) coverage, class count, mark array, base array
            const int markIndex = Coverage(sub + U16(sub + 2), mark);
            const int targetIndex = Coverage(sub + U16(sub + 4), target);
            if (markIndex < 0 || targetIndex < 0) {
                continue;
            }
            const std::uint32_t classCount = U16(sub + 6);
            const std::uint32_t markArray = sub + U16(sub + 8);
            const std::uint32_t targetArray = sub + U16(sub + 10);
            if (static_cast<std::uint32_t>(markIndex) >= U16(markArray) ||
                static_cast<std::uint32_t>(targetIndex) >= U16(targetArray)) {
                continue;
            }
            const std::uint32_t markRecord = markArray + 2 + 4 * static_cast<std::uint32_t>(markIndex);
            const std::uint32_t markClass = U16(markRecord);
            const std::uint32_t markAnchorOffset = U16(markRecord + 2);
            if (markClass >= classCount || markAnchorOffset == 0) {
                continue;
            }
            const std::uint32_t targetAnchorOffset =
                U16(targetArray + 2 + 2 * (static_cast<std::uint32_t>(targetIndex) * classCount + markClass));
            if (targetAnchorOffset == 0) {
                continue; // the glyph has no anchor for this class
            }
            const std::uint32_t markAnchor = markArray + markAnchorOffset;
            const std::uint32_t targetAnchor = targetArray + targetAnchorOffset;
            return Offset{S16(targetAnchor + 2) - S16(markAnchor + 2), S16(targetAnchor + 4) - S16(markAnchor + 4)};
        }
        return std::nullopt;
    }

    std::vector<std::uint8_t> data;
    std::vector<std::uint32_t> toBase;
    std::vector<std::uint32_t> toMark;
};

// The ligature substitutions of a face's GSUB table (lookup type 4, also behind extension lookups), by feature tag:
// what a sequence of glyphs becomes.
class LigatureSubstitutions {
public:
    explicit LigatureSubstitutions(FT_Face face) {
        FT_ULong length = 0;
        if (FT_Load_Sfnt_Table(face, TTAG_GSUB, 0, nullptr, &length) != 0 || length == 0) {
            return;
        }
        data.resize(length);
        if (FT_Load_Sfnt_Table(face, TTAG_GSUB, 0, data.data(), &length) != 0) {
            data.clear();
        }
    }

    // The glyph `glyphs` become under the features tagged `tag`, 0 when none of its ligatures makes it.
    std::uint32_t Ligature(const char* tag, const std::vector<std::uint32_t>& glyphs) const {
        if (data.size() < 10 || glyphs.size() < 2) {
            return 0;
        }
        const std::uint32_t features = U16(6);
        const std::uint32_t lookups = U16(8);
        const std::uint32_t featureCount = U16(features);
        for (std::uint32_t f = 0; f < featureCount; ++f) {
            const std::uint32_t record = features + 2 + 6 * f;
            if (record + 6 > data.size() || std::string(reinterpret_cast<const char*>(&data[record]), 4) != tag) {
                continue;
            }
            const std::uint32_t feature = features + U16(record + 4);
            const std::uint32_t indexCount = U16(feature + 2);
            for (std::uint32_t k = 0; k < indexCount; ++k) {
                const std::uint32_t lookup = lookups + U16(lookups + 2 + 2 * U16(feature + 4 + 2 * k));
                if (const std::uint32_t found = FromLookup(lookup, glyphs)) {
                    return found;
                }
            }
        }
        return 0;
    }

private:
    std::uint32_t U16(std::uint32_t at) const {
        return at + 2 <= data.size() ? static_cast<std::uint32_t>(data[at] << 8 | data[at + 1]) : 0;
    }
    std::uint32_t U32(std::uint32_t at) const { return U16(at) << 16 | U16(at + 2); }

    int Coverage(std::uint32_t table, std::uint32_t glyph) const {
        const std::uint32_t format = U16(table);
        const std::uint32_t count = U16(table + 2);
        for (std::uint32_t i = 0; i < count; ++i) {
            if (format == 1 && U16(table + 4 + 2 * i) == glyph) {
                return static_cast<int>(i);
            }
            const std::uint32_t r = table + 4 + 6 * i;
            if (format == 2 && glyph >= U16(r) && glyph <= U16(r + 2)) {
                return static_cast<int>(U16(r + 4) + glyph - U16(r));
            }
        }
        return -1;
    }

    std::uint32_t FromLookup(std::uint32_t lookup, const std::vector<std::uint32_t>& glyphs) const {
        const std::uint32_t type = U16(lookup);
        const std::uint32_t subCount = U16(lookup + 4);
        for (std::uint32_t i = 0; i < subCount; ++i) {
            std::uint32_t sub = lookup + U16(lookup + 6 + 2 * i);
            std::uint32_t subType = type;
            if (type == 7) {
                subType = U16(sub + 2);
                sub += U32(sub + 4);
            }
            if (subType != 4 || U16(sub) != 1) {
                continue;
            }
            const int index = Coverage(sub + U16(sub + 2), glyphs[0]);
            if (index < 0 || static_cast<std::uint32_t>(index) >= U16(sub + 4)) {
                continue;
            }
            const std::uint32_t set = sub + U16(sub + 6 + 2 * static_cast<std::uint32_t>(index));
            const std::uint32_t count = U16(set);
            for (std::uint32_t l = 0; l < count; ++l) {
                const std::uint32_t ligature = set + U16(set + 2 + 2 * l);
                if (U16(ligature + 2) != glyphs.size()) {
                    continue;
                }
                bool same = true;
                for (std::size_t c = 1; c < glyphs.size() && same; ++c) {
                    same = U16(ligature + 4 + 2 * static_cast<std::uint32_t>(c - 1)) == glyphs[c];
                }
                if (same) {
                    return U16(ligature);
                }
            }
        }
        return 0;
    }

    std::vector<std::uint8_t> data;
};

// The single substitutions a face makes by default for one script, as a run of glyphs takes them: single
// substitutions (lookup type 1) and chained-context ones (type 6, format 3) whose nested lookups are single, also
// behind extension lookups (type 7), lookup by lookup in the table's order over the script's features that are on
// by default. A lookup's flags are not read (no mark is skipped in a context); ligatures and multiple
// substitutions, which change the glyph count, are left to the callers that know their sequences (the Devanagari
// forms, the sara am's parts).
class GlyphSubstitutions {
public:
    // The features on by default in every script; a script's own presentation features are added by the caller.
    static constexpr const char* DefaultFeatures[] = {"ccmp", "locl", "rlig", "calt", "clig"};

    // With `ligatures`, the ligature substitutions (lookup type 4) join glyphs too, and each lookup skips the
    // glyph classes its flags ignore (the face's GDEF): the glyph count may shrink. Without `defaults`, only
    // `extraFeatures` are taken.
    GlyphSubstitutions(FT_Face face, const char* script, const std::vector<std::string>& extraFeatures = {},
                       bool ligatures = false, bool defaults = true)
        : joins(ligatures) {
        if (ligatures) {
            LoadGlyphClasses(face);
        }
        FT_ULong length = 0;
        if (FT_Load_Sfnt_Table(face, TTAG_GSUB, 0, nullptr, &length) != 0 || length < 10) {
            return;
        }
        data.resize(length);
        if (FT_Load_Sfnt_Table(face, TTAG_GSUB, 0, data.data(), &length) != 0) {
            data.clear();
            return;
        }
        const std::uint32_t scripts = U16(4);
        const std::uint32_t features = U16(6);
        lookupList = U16(8);
        std::uint32_t langSys = 0;
        for (std::uint32_t s = 0; s < U16(scripts); ++s) {
            const std::uint32_t record = scripts + 2 + 6 * s;
            if (Tag(record) == script || (langSys == 0 && Tag(record) == "DFLT")) {
                const std::uint32_t table = scripts + U16(record + 4);
                if (U16(table) != 0) {
                    langSys = table + U16(table);
                }
                if (Tag(record) == script) {
                    break;
                }
            }
        }
        if (langSys == 0) {
            return;
        }
        std::set<std::uint32_t> lookups;
        for (std::uint32_t k = 0; k < U16(langSys + 4); ++k) {
            const std::uint32_t record = features + 2 + 6 * U16(langSys + 6 + 2 * k);
            const std::string tag = Tag(record);
            const bool wanted =
                (defaults &&
                 std::find(std::begin(DefaultFeatures), std::end(DefaultFeatures), tag) != std::end(DefaultFeatures)) ||
                std::find(extraFeatures.begin(), extraFeatures.end(), tag) != extraFeatures.end();
            if (!wanted) {
                continue;
            }
            const std::uint32_t feature = features + U16(record + 4);
            for (std::uint32_t l = 0; l < U16(feature + 2); ++l) {
                lookups.insert(U16(feature + 4 + 2 * l));
            }
        }
        order.assign(lookups.begin(), lookups.end());
    }

    // The face's class of a glyph (1 base, 2 ligature, 3 mark, 4 component; 0 unknown), read with `ligatures`; with
    // `classTable` 10, its mark attachment class.
    std::uint32_t ClassOf(std::uint32_t glyph, std::uint32_t classTable = 4) const {
        if (glyphClasses.empty()) {
            return 0;
        }
        auto at = [&](std::uint32_t o) {
            return o + 2 <= glyphClasses.size() ? static_cast<std::uint32_t>(glyphClasses[o] << 8 | glyphClasses[o + 1])
                                               : 0u;
        };
        const std::uint32_t table = at(classTable);
        if (table == 0) {
            return 0;
        }
        if (at(table) == 1) {
            const std::uint32_t start = at(table + 2);
            return glyph >= start && glyph - start < at(table + 4) ? at(table + 6 + 2 * (glyph - start)) : 0;
        }
        for (std::uint32_t i = 0, count = at(table + 2); at(table) == 2 && i < count; ++i) {
            const std::uint32_t r = table + 4 + 6 * i;
            if (glyph >= at(r) && glyph <= at(r + 2)) {
                return at(r + 4);
            }
        }
        return 0;
    }

    // Substitutes in place; the glyph count stays (unless `ligatures` was asked for).
    void Apply(std::vector<std::uint32_t>& glyphs) const {
        for (std::uint32_t lookup : order) {
            for (std::size_t at = 0; at < glyphs.size();) {
                at += std::max<std::size_t>(1, ApplyAt(lookup, glyphs, at, 0));
            }
        }
    }

private:
    std::uint32_t U16(std::uint32_t at) const {
        return at + 2 <= data.size() ? static_cast<std::uint32_t>(data[at] << 8 | data[at + 1]) : 0;
    }
    std::uint32_t U32(std::uint32_t at) const { return U16(at) << 16 | U16(at + 2); }
    std::string Tag(std::uint32_t at) const {
        return at + 4 <= data.size() ? std::string(reinterpret_cast<const char*>(&data[at]), 4) : std::string();
    }

    int Coverage(std::uint32_t table, std::uint32_t glyph) const {
        const std::uint32_t format = U16(table);
        const std::uint32_t count = U16(table + 2);
        for (std::uint32_t i = 0; i < count; ++i) {
            if (format == 1 && U16(table + 4 + 2 * i) == glyph) {
                return static_cast<int>(i);
            }
            const std::uint32_t r = table + 4 + 6 * i;
            if (format == 2 && glyph >= U16(r) && glyph <= U16(r + 2)) {
                return static_cast<int>(U16(r + 4) + glyph - U16(r));
            }
        }
        return -1;
    }

    // Applies lookup `index` at glyphs[at]: the number of glyphs it matched (0 for none).
    std::size_t ApplyAt(std::uint32_t index, std::vector<std::uint32_t>& glyphs, std::size_t at, int depth) const {
        if (depth > 2 || at >= glyphs.size() || index >= U16(lookupList)) {
            return 0;
        }
        const std::uint32_t lookup = lookupList + U16(lookupList + 2 + 2 * index);
        const std::uint32_t type = U16(lookup);
        const std::uint32_t flags = U16(lookup + 2);
        if (Skips(flags, glyphs[at])) {
            return 0;
        }
        for (std::uint32_t i = 0; i < U16(lookup + 4); ++i) {
            std::uint32_t sub = lookup + U16(lookup + 6 + 2 * i);
            std::uint32_t subType = type;
            if (type == 7) {
                subType = U16(sub + 2);
                sub += U32(sub + 4);
            }
            if (subType == 4 && joins) {
                if (LigatureAt(sub, glyphs, at, flags) != 0) {
                    return 1;
                }
            } else if (subType == 1) {
                const int covered = Coverage(sub + U16(sub + 2), glyphs[at]);
                if (covered < 0) {
                    continue;
                }
                if (U16(sub) == 1) {
                    glyphs[at] = (glyphs[at] + U16(sub + 4)) & 0xFFFF;
                    return 1;
                }
                if (U16(sub) == 2 && static_cast<std::uint32_t>(covered) < U16(sub + 4)) {
                    glyphs[at] = U16(sub + 6 + 2 * static_cast<std::uint32_t>(covered));
                    return 1;
                }
            } else if (subType == 6 && U16(sub) == 3) {
                if (const std::size_t matched = ChainAt(sub, glyphs, at, depth, flags)) {
                    return matched;
                }
            } else if (subType == 5 && joins && (U16(sub) == 1 || U16(sub) == 2)) {
                if (const std::size_t matched = ContextAt(sub, glyphs, at, depth, flags)) {
                    return matched;
                }
            } else if (subType == 6 && U16(sub) == 2 && joins) {
                if (const std::size_t matched = ClassChainAt(sub, glyphs, at, depth, flags)) {
                    return matched;
                }
            }
        }
        return 0;
    }

    // A chained context of coverages (backtrack nearest first, input, lookahead) at glyphs[at], over the glyphs
    // the lookup's flags do not skip.
    std::size_t ChainAt(std::uint32_t sub, std::vector<std::uint32_t>& glyphs, std::size_t at, int depth,
                        std::uint32_t flags) const {
        std::uint32_t p = sub + 2;
        const std::uint32_t backtrack = U16(p);
        std::size_t k = at;
        for (std::uint32_t b = 0; b < backtrack; ++b) {
            k = Step(glyphs, k, flags, false);
            if (k == glyphs.size() || Coverage(sub + U16(p + 2 + 2 * b), glyphs[k]) < 0) {
                return 0;
            }
        }
        p += 2 + 2 * backtrack;
        const std::uint32_t input = U16(p);
        std::vector<std::size_t> places;
        for (std::uint32_t c = 0; c < input; ++c) {
            const std::size_t place = c == 0 ? at : Step(glyphs, places.back(), flags, true);
            if (place == glyphs.size() || Coverage(sub + U16(p + 2 + 2 * c), glyphs[place]) < 0) {
                return 0;
            }
            places.push_back(place);
        }
        if (places.empty()) {
            return 0;
        }
        p += 2 + 2 * input;
        const std::uint32_t lookahead = U16(p);
        k = places.back();
        for (std::uint32_t c = 0; c < lookahead; ++c) {
            k = Step(glyphs, k, flags, true);
            if (k == glyphs.size() || Coverage(sub + U16(p + 2 + 2 * c), glyphs[k]) < 0) {
                return 0;
            }
        }
        p += 2 + 2 * lookahead;
        const std::size_t count = glyphs.size();
        for (std::uint32_t r = 0; r < U16(p) && glyphs.size() == count; ++r) {
            const std::uint32_t sequence = U16(p + 2 + 4 * r);
            if (sequence < input) {
                ApplyAt(U16(p + 4 + 4 * r), glyphs, places[sequence], depth + 1);
            }
        }
        return glyphs.size() == count ? places.back() - at + 1 : 1;
    }

    // A glyph's class in a class table of the GSUB table (0 when it names none).
    std::uint32_t ClassIn(std::uint32_t table, std::uint32_t glyph) const {
        if (U16(table) == 1) {
            const std::uint32_t start = U16(table + 2);
            return glyph >= start && glyph - start < U16(table + 4) ? U16(table + 6 + 2 * (glyph - start)) : 0;
        }
        for (std::uint32_t i = 0, count = U16(table + 2); U16(table) == 2 && i < count; ++i) {
            const std::uint32_t r = table + 4 + 6 * i;
            if (glyph >= U16(r) && glyph <= U16(r + 2)) {
                return U16(r + 4);
            }
        }
        return 0;
    }

    // A context of glyphs (format 1) or glyph classes (format 2) at glyphs[at]: the rules of the first glyph (or
    // its class) in order.
    std::size_t ContextAt(std::uint32_t sub, std::vector<std::uint32_t>& glyphs, std::size_t at, int depth,
                          std::uint32_t flags) const {
        const int covered = Coverage(sub + U16(sub + 2), glyphs[at]);
        if (covered < 0) {
            return 0;
        }
        const bool byClass = U16(sub) == 2;
        const std::uint32_t classes = byClass ? sub + U16(sub + 4) : 0;
        const std::uint32_t setIndex = byClass ? ClassIn(classes, glyphs[at]) : static_cast<std::uint32_t>(covered);
        const std::uint32_t setsAt = sub + (byClass ? 8 : 6);
        if (setIndex >= U16(setsAt - 2) || U16(setsAt + 2 * setIndex) == 0) {
            return 0;
        }
        const std::uint32_t set = sub + U16(setsAt + 2 * setIndex);
        for (std::uint32_t r = 0; r < U16(set); ++r) {
            const std::uint32_t rule = set + U16(set + 2 + 2 * r);
            const std::uint32_t input = U16(rule);
            std::vector<std::size_t> places = {at};
            bool matches = input > 0;
            for (std::uint32_t c = 1; c < input && matches; ++c) {
                const std::size_t place = Step(glyphs, places.back(), flags, true);
                const std::uint32_t want = U16(rule + 2 + 2 * c);
                matches = place != glyphs.size() && (byClass ? ClassIn(classes, glyphs[place]) : glyphs[place]) == want;
                places.push_back(place);
            }
            if (!matches) {
                continue;
            }
            const std::uint32_t records = rule + 2 + 2 * input;
            const std::size_t count = glyphs.size();
            for (std::uint32_t q = 0; q < U16(rule + 2) && glyphs.size() == count; ++q) {
                const std::uint32_t sequence = U16(records + 4 * q);
                if (sequence < input) {
                    ApplyAt(U16(records + 2 + 4 * q), glyphs, places[sequence], depth + 1);
                }
            }
            return glyphs.size() == count ? places.back() - at + 1 : 1;
        }
        return 0;
    }

    // A chained context of glyph classes (format 2) at glyphs[at]: the rules of the first glyph's class in order.
    std::size_t ClassChainAt(std::uint32_t sub, std::vector<std::uint32_t>& glyphs, std::size_t at, int depth,
                             std::uint32_t flags) const {
        if (Coverage(sub + U16(sub + 2), glyphs[at]) < 0) {
            return 0;
        }
        const std::uint32_t backtrackClasses = sub + U16(sub + 4);
        const std::uint32_t inputClasses = sub + U16(sub + 6);
        const std::uint32_t lookaheadClasses = sub + U16(sub + 8);
        const std::uint32_t first = ClassIn(inputClasses, glyphs[at]);
        if (first >= U16(sub + 10) || U16(sub + 12 + 2 * first) == 0) {
            return 0;
        }
        const std::uint32_t set = sub + U16(sub + 12 + 2 * first);
        for (std::uint32_t r = 0; r < U16(set); ++r) {
            std::uint32_t p = set + U16(set + 2 + 2 * r);
            const std::uint32_t backtrack = U16(p);
            std::size_t k = at;
            bool matches = true;
            for (std::uint32_t b = 0; b < backtrack && matches; ++b) {
                k = Step(glyphs, k, flags, false);
                matches = k != glyphs.size() && ClassIn(backtrackClasses, glyphs[k]) == U16(p + 2 + 2 * b);
            }
            p += 2 + 2 * backtrack;
            const std::uint32_t input = U16(p);
            std::vector<std::size_t> places = {at};
            for (std::uint32_t c = 1; c < input && matches; ++c) {
                const std::size_t place = Step(glyphs, places.back(), flags, true);
                matches = place != glyphs.size() && ClassIn(inputClasses, glyphs[place]) == U16(p + 2 * c);
                places.push_back(place);
            }
            p += 2 * std::max<std::uint32_t>(input, 1);
            const std::uint32_t lookahead = U16(p);
            k = places.back();
            for (std::uint32_t c = 0; c < lookahead && matches; ++c) {
                k = Step(glyphs, k, flags, true);
                matches = k != glyphs.size() && ClassIn(lookaheadClasses, glyphs[k]) == U16(p + 2 + 2 * c);
            }
            if (!matches || input == 0) {
                continue;
            }
            p += 2 + 2 * lookahead;
            const std::size_t count = glyphs.size();
            for (std::uint32_t q = 0; q < U16(p) && glyphs.size() == count; ++q) {
                const std::uint32_t sequence = U16(p + 2 + 4 * q);
                if (sequence < input) {
                    ApplyAt(U16(p + 4 + 4 * q), glyphs, places[sequence], depth + 1);
                }
            }
            return glyphs.size() == count ? places.back() - at + 1 : 1;
        }
        return 0;
    }

    void LoadGlyphClasses(FT_Face face) {
        FT_ULong length = 0;
        if (FT_Load_Sfnt_Table(face, TTAG_GDEF, 0, nullptr, &length) != 0 || length < 6) {
            return;
        }
        glyphClasses.resize(length);
        if (FT_Load_Sfnt_Table(face, TTAG_GDEF, 0, glyphClasses.data(), &length) != 0) {
            glyphClasses.clear();
        }
    }
    // Whether a lookup with these flags passes over the glyph (ignore base glyphs, ligatures, marks).
    bool Skips(std::uint32_t flags, std::uint32_t glyph) const {
        if (!joins || (flags & 0xFF0E) == 0) {
            return false;
        }
        const std::uint32_t c = ClassOf(glyph);
        if ((flags & 0xFF00) != 0 && c == 3 && ClassOf(glyph, 10) != flags >> 8) {
            return true; // a mark of another attachment class than the lookup takes
        }
        return ((flags & 2) && c == 1) || ((flags & 4) && c == 2) || ((flags & 8) && c == 3);
    }
    // The next (or previous) glyph after `from` that the lookup does not skip; glyphs.size() when none.
    std::size_t Step(const std::vector<std::uint32_t>& glyphs, std::size_t from, std::uint32_t flags,
                     bool forward) const {
        std::size_t k = from;
        for (;;) {
            if (forward ? k + 1 >= glyphs.size() : k == 0) {
                return glyphs.size();
            }
            k = forward ? k + 1 : k - 1;
            if (!Skips(flags, glyphs[k])) {
                return k;
            }
        }
    }
    // A ligature subtable (format 1) at glyphs[at]: joins them and gives 1, or 0 when none matches.
    std::size_t LigatureAt(std::uint32_t sub, std::vector<std::uint32_t>& glyphs, std::size_t at,
                           std::uint32_t flags) const {
        const int index = Coverage(sub + U16(sub + 2), glyphs[at]);
        if (U16(sub) != 1 || index < 0 || static_cast<std::uint32_t>(index) >= U16(sub + 4)) {
            return 0;
        }
        const std::uint32_t set = sub + U16(sub + 6 + 2 * static_cast<std::uint32_t>(index));
        for (std::uint32_t l = 0; l < U16(set); ++l) {
            const std::uint32_t ligature = set + U16(set + 2 + 2 * l);
            const std::uint32_t components = U16(ligature + 2);
            std::vector<std::size_t> places = {at};
            for (std::uint32_t c = 1; c < components; ++c) {
                const std::size_t next = Step(glyphs, places.back(), flags, true);
                if (next == glyphs.size() || glyphs[next] != U16(ligature + 4 + 2 * (c - 1))) {
                    places.clear();
                    break;
                }
                places.push_back(next);
            }
            if (places.empty() || components == 0) {
                continue;
            }
            glyphs[at] = U16(ligature);
            for (std::size_t k = places.size(); k-- > 1;) {
                glyphs.erase(glyphs.begin() + static_cast<std::ptrdiff_t>(places[k]));
            }
            return 1;
        }
        return 0;
    }

    std::vector<std::uint8_t> data;
    std::vector<std::uint8_t> glyphClasses; // the GDEF table, with `joins`
    bool joins = false;
    std::uint32_t lookupList = 0;
    std::vector<std::uint32_t> order; // lookup indices, in the table's order
};

// The Devanagari conjunct forms of a face, under the private code points the fonts look them up by (FFont): glyph
// indices of the face by code point.
std::map<char32_t, FT_UInt> DevanagariForms(FT_Face face) {
    std::map<char32_t, FT_UInt> forms;
    const LigatureSubstitutions gsub(face);
    const FT_UInt virama = FT_Get_Char_Index(face, 0x094D);
    const FT_UInt ra = FT_Get_Char_Index(face, 0x0930);
    if (virama == 0 || ra == 0) {
        return forms;
    }
    auto add = [&](char32_t code, std::uint32_t glyph) {
        if (glyph != 0) {
            forms[code] = static_cast<FT_UInt>(glyph);
        }
    };
    add(FFont::DevanagariReph, gsub.Ligature("rphf", {ra, virama}));
    add(FFont::DevanagariRakarMark, gsub.Ligature("blwf", {virama, ra}));
    for (char32_t c = 0x0915; c <= 0x097F; ++c) {
        const FT_UInt glyph = FFont::isDevanagariConsonant(c) ? FT_Get_Char_Index(face, c) : 0;
        if (glyph == 0) {
            continue;
        }
        add(FFont::DevanagariHalfForms + (c - 0x0900), gsub.Ligature("half", {glyph, virama}));
        add(FFont::DevanagariRakarForms + (c - 0x0900), gsub.Ligature("rkrf", {glyph, virama, ra}));
    }
    for (const auto& [first, second] : {std::pair<char32_t, char32_t>{0x0915, 0x0937}, {0x091C, 0x091E}}) {
        const std::uint32_t conjunct =
            gsub.Ligature("akhn", {FT_Get_Char_Index(face, first), virama, FT_Get_Char_Index(face, second)});
        add(FFont::DevanagariConjuncts + (first - 0x0900), conjunct);
        if (conjunct != 0) {
            add(FFont::DevanagariConjunctHalves + (first - 0x0900), gsub.Ligature("half", {conjunct, virama}));
        }
    }
    // The consonants with a nukta of their own, which the sheets draw in place of consonant and nukta.
    for (char32_t c = 0x0958; c <= 0x095F; ++c) {
        add(c, FT_Get_Char_Index(face, c));
    }
    return forms;
}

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
    std::set<std::u32string> devanagariWords; // runs of Devanagari as written (their clusters depend on the sheet)
};

void Collect(const nlohmann::json& value, CharsetText& text) {
    if (value.is_string()) {
        std::u32string s = Utf8::ToCodePoints(value.get<std::string>());
        // Arabic is drawn in its joining forms (the fonts shape it before laying it out): bake those; Thai's
        // sara am in its two parts, as the fonts draw it.
        FFont::ShapeArabicLetters(s);
        if (s.find(U'\u0E33') != std::u32string::npos) {
            ++text.uses[U'\u0E33']; // kept whole as well, for a sheet asked for it as written
        }
        ThaiText::DecomposeSaraAm(s);
        std::u32string word;
        for (char32_t c : s + U" ") {
            if ((c >= 0x0900 && c <= 0x097F) || c == 0x200C || c == 0x200D) {
                word.push_back(c);
            } else if (!word.empty()) {
                text.devanagariWords.insert(word);
                word.clear();
            }
        }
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

// Every file under a folder (or the one file named), in name order: a ".json" file's strings, any other file's
// text. False when the folder cannot be read or a ".json" file does not parse.
bool CollectFolder(const fs::path& folder, CharsetText& text) {
    std::error_code error;
    std::vector<fs::path> files;
    if (fs::is_regular_file(folder, error)) {
        files.push_back(folder); // a single file named in place of a folder
    } else {
        for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
            if (it->is_regular_file(error)) {
                files.push_back(it->path());
            }
        }
    }
    if (error) {
        return false;
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream source;
        source << in.rdbuf();
        if (!in) {
            return false;
        }
        if (file.extension() == ".json") {
            const nlohmann::json doc = nlohmann::json::parse(source.str(), nullptr, false);
            if (doc.is_discarded()) {
                return false;
            }
            Collect(doc, text);
        } else {
            Collect(nlohmann::json(source.str()), text);
        }
    }
    return true;
}

struct Glyph {
    char32_t code = 0;
    int face = -1; // index in the sheet's chain
    int width = 0, height = 0, left = 0, top = 0, advance = 0;
    FT_UInt index = 0; // in its face
    std::vector<std::uint8_t> pixels; // width x height, top row first
    int x = 0, y = 0;                 // in the sheet, y down
    int uses = 0;
};

struct Page {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels; // top row first
};

struct Sheet {
    std::string name; // font name and charset
    std::vector<Page> pages;
    std::string config;
};

// The atlas (and element) name of a sheet's page.
std::string PageName(const std::string& sheet, std::size_t page) {
    return page == 0 ? sheet : sheet + "-" + std::to_string(page);
}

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

// A glyph of a sheet's face drawn under a private code point: a Devanagari form or a variant.
struct Form {
    std::size_t face = 0;
    FT_UInt index = 0;
};

// Cuts a Devanagari word, reordered and joined as the sheets draw it, into syllables: each letter with what joins
// it to the letters after it (a half form, a virama, a joiner, the short i drawn before its consonants) and the
// vowel signs and marks after it.
std::vector<std::u32string> Syllables(const std::u32string& word) {
    auto joinsNext = [](char32_t c) {
        return (c >= FFont::DevanagariHalfForms && c < FFont::DevanagariHalfForms + 0x100) ||
               (c >= FFont::DevanagariConjunctHalves && c < FFont::DevanagariConjunctHalves + 0x100) ||
               c == 0x094D || c == 0x200D || c == 0x200C || c == 0x093F;
    };
    auto trails = [](char32_t c) {
        return FFont::isDevanagariMark(c) || (c >= 0x093A && c <= 0x094F && c != 0x093F);
    };
    std::vector<std::u32string> syllables;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (syllables.empty() || (!trails(word[i]) && !joinsNext(word[i - 1]))) {
            syllables.emplace_back();
        }
        syllables.back().push_back(word[i]);
    }
    return syllables;
}

// A Devanagari syllable the face draws in other glyphs than its characters' own (a conjunct letter, a vowel sign
// joined with the anusvara or the reph, the short i as wide as the consonants it stands over): the glyphs, each
// under its character in the sheet (a variant's private code point for a glyph no character of it has).
struct WholeSyllable {
    std::size_t face = 0;
    std::vector<char32_t> codes;
    std::vector<bool> marks; // per glyph: the face's mark class
};

// The syllables of `words` (as the sheets draw them) that the Devanagari face `f` shapes into other glyphs, by
// its conjunct features and then its presentation ones, as a run of glyphs takes them. Their variants join
// `forms`, and `wanted`.
std::map<std::u32string, WholeSyllable> ShapeSyllables(const std::set<std::u32string>& words, FT_Face face,
                                                       std::size_t f, std::map<char32_t, Form>& forms,
                                                       std::map<char32_t, int>& wanted) {
    const GlyphSubstitutions conjuncts(face, "dev2", {"akhn", "cjct"}, true, false);
    const GlyphSubstitutions presentation(face, "dev2", {"nukt", "pres", "abvs", "blws", "psts", "haln"}, true);
    std::map<std::u32string, WholeSyllable> whole;
    for (const std::u32string& word : words) {
        for (const std::u32string& syllable : Syllables(word)) {
            if (syllable.size() < 2 || syllable.size() > FStaticFont::MaxClusterMarks + 1 ||
                whole.count(syllable) != 0) {
                continue;
            }
            std::vector<std::uint32_t> nominal;
            std::map<std::uint32_t, char32_t> codeOf;
            for (char32_t c : syllable) {
                const auto form = forms.find(c);
                const std::uint32_t glyph = form != forms.end() ? (form->second.face == f ? form->second.index : 0)
                                                                : FT_Get_Char_Index(face, c);
                nominal.push_back(glyph);
                codeOf.emplace(glyph, c);
            }
            if (std::find(nominal.begin(), nominal.end(), 0u) != nominal.end()) {
                continue;
            }
            // The reph over vowel signs above stands after them in the face's order (before an anusvara or a
            // candrabindu), where it joins with them.
            const std::size_t reph = syllable.find(FFont::DevanagariReph);
            std::size_t after = reph;
            while (after != std::u32string::npos && after + 1 < syllable.size() &&
                   FFont::isDevanagariMark(syllable[after + 1]) && syllable[after + 1] > 0x0902) {
                ++after;
            }
            if (after != reph) {
                std::rotate(nominal.begin() + static_cast<std::ptrdiff_t>(reph),
                            nominal.begin() + static_cast<std::ptrdiff_t>(reph) + 1,
                            nominal.begin() + static_cast<std::ptrdiff_t>(after) + 1);
            }
            std::vector<std::uint32_t> shaped = nominal;
            conjuncts.Apply(shaped);
            presentation.Apply(shaped);
            if (shaped == nominal || shaped.empty()) {
                continue;
            }
            WholeSyllable drawn{f, {}, {}};
            for (std::uint32_t glyph : shaped) {
                const auto own = codeOf.find(glyph);
                const char32_t code = own != codeOf.end() ? own->second : FFont::GlyphVariants + glyph;
                if (code >= FFont::GlyphVariantsEnd) {
                    drawn.codes.clear();
                    break;
                }
                if (own == codeOf.end()) {
                    forms[code] = {f, static_cast<FT_UInt>(glyph)};
                    wanted[code] += 1;
                }
                drawn.codes.push_back(code);
                drawn.marks.push_back(presentation.ClassOf(glyph) == 3);
            }
            if (!drawn.codes.empty()) {
                whole.emplace(syllable, std::move(drawn));
            }
        }
    }
    return whole;
}

// The cluster lines of the whole syllables, longest first (the layout takes the first that matches): each glyph
// after the one before it, a mark on the face's anchors of the glyph it attaches to.
std::vector<std::string> WholeClusterLines(const std::map<std::u32string, WholeSyllable>& syllables,
                                           const std::map<char32_t, const Glyph*>& byCode,
                                           const std::vector<MarkAnchors>& anchors, const std::vector<FT_Face>& faces,
                                           int pixelSize) {
    std::vector<std::pair<std::u32string, std::string>> lines;
    for (const auto& [syllable, whole] : syllables) {
        const MarkAnchors& table = anchors[whole.face];
        const double unitsToPixel = static_cast<double>(pixelSize) / faces[whole.face]->units_per_EM;
        std::ostringstream draw;
        double pen = 0.0;
        const Glyph* base = nullptr;
        const Glyph* previous = nullptr;
        double baseX = 0.0, previousX = 0.0, previousY = 0.0; // pixels, y up
        bool complete = true;
        for (std::size_t k = 0; k < whole.codes.size() && complete; ++k) {
            const auto found = byCode.find(whole.codes[k]);
            complete = found != byCode.end();
            if (!complete) {
                break;
            }
            const Glyph* g = found->second;
            double x = pen, y = 0.0;
            if (whole.marks[k]) {
                std::optional<MarkAnchors::Offset> onMark;
                if (previous && previous != base) {
                    onMark = table.OnMark(previous->index, g->index);
                }
                const std::optional<MarkAnchors::Offset> onBase =
                    base ? table.OnBase(base->index, g->index) : std::nullopt;
                if (onMark) {
                    x = previousX + onMark->x * unitsToPixel;
                    y = previousY + onMark->y * unitsToPixel;
                } else if (onBase) {
                    x = baseX + onBase->x * unitsToPixel;
                    y = onBase->y * unitsToPixel;
                }
            } else {
                base = g;
                baseX = x;
            }
            draw << " " << static_cast<std::uint32_t>(whole.codes[k]) << " " << std::lround(x) << " "
                 << -std::lround(y);
            pen += g->advance;
            previous = g;
            previousX = x;
            previousY = y;
        }
        if (!complete) {
            continue;
        }
        std::ostringstream line;
        line << "cluster base=" << static_cast<std::uint32_t>(syllable[0]) << " xadvance=" << std::lround(pen)
             << " markcount=" << syllable.size() - 1;
        for (std::size_t k = 1; k < syllable.size(); ++k) {
            line << " " << static_cast<std::uint32_t>(syllable[k]) << " 0 0";
        }
        line << " draw=" << whole.codes.size() << draw.str();
        lines.emplace_back(syllable, line.str());
    }
    std::stable_sort(lines.begin(), lines.end(),
                     [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    std::vector<std::string> out;
    for (auto& [syllable, line] : lines) {
        out.push_back(std::move(line));
    }
    return out;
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
    // Devanagari's conjunct forms, drawn by the script's face under private code points.
    std::map<char32_t, Form> forms;
    if (charset == "devanagari") {
        for (const auto& [code, index] : DevanagariForms(faces.back())) {
            forms[code] = {faces.size() - 1, index};
            wanted[code] += 1;
        }
    }

    // Clusters: every Thai consonant with an upper or lower vowel, a tone mark, or both, besides what the texts
    // hold. The glyphs a Thai face substitutes in a cluster (a letter without its descender over a lower vowel, a
    // tone mark moved over a tall letter or lowered where no vowel stands above) are drawn under private code
    // points, as the forms are.
    std::set<std::u32string> clusters = text.clusters;
    if (charset == "thai") {
        const std::u32string vowels = U"\u0E31\u0E34\u0E35\u0E36\u0E37\u0E38\u0E39\u0E3A";
        const std::u32string tones = U"\u0E47\u0E48\u0E49\u0E4A\u0E4B\u0E4C\u0E4D\u0E4E";
        for (char32_t base = 0x0E01; base <= 0x0E2E; ++base) {
            clusters.insert(std::u32string{base, 0x0E4D}); // a sara am's nikhahit, and a tone mark over it
            for (char32_t tone : tones) {
                if (tone != 0x0E4D) {
                    clusters.insert(std::u32string{base, 0x0E4D, tone});
                }
            }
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
    // Devanagari clusters: each base letter (or form) with the marks after it, as the fonts draw the words of the
    // texts once reordered and joined into the forms this sheet carries.
    std::set<std::u32string> preparedWords; // the Devanagari words as the sheet's layout takes them
    if (charset == "devanagari") {
        auto has = [&](char32_t c) {
            return forms.count(c) != 0 || (c < FFont::DevanagariHalfForms && wanted.count(c) != 0);
        };
        for (std::u32string word : text.devanagariWords) {
            FFont::ReorderDevanagari(word);
            FFont::ShapeDevanagari(word, has);
            preparedWords.insert(word);
            for (std::size_t i = 0; i < word.size(); ++i) {
                std::size_t j = i + 1;
                while (!FFont::isDevanagariMark(word[i]) && j < word.size() && FFont::isDevanagariMark(word[j])) {
                    ++j;
                }
                if (j > i + 1) {
                    clusters.insert(word.substr(i, j - i));
                }
            }
        }
    }
    // A cluster's glyphs as the face substitutes them by default (Devanagari's also by its presentation forms).
    std::map<std::u32string, std::vector<char32_t>> drawnIn; // cluster -> the code drawn per place, 0 for its own
    std::vector<std::optional<GlyphSubstitutions>> substitutions(faces.size());
    for (const std::u32string& cluster : clusters) {
        const bool devanagari = charset == "devanagari" && FFont::isHindi(cluster[0]);
        if (!FFont::isThai(cluster[0]) && !devanagari) {
            continue;
        }
        // The glyph a character is drawn with in face f: a form's own, else the face's for the code.
        auto glyphOf = [&](std::size_t f, char32_t c) -> std::uint32_t {
            const auto form = forms.find(c);
            if (form != forms.end()) {
                return form->second.face == f ? form->second.index : 0;
            }
            return FT_Get_Char_Index(faces[f], c);
        };
        std::size_t f = 0;
        while (f < faces.size() && glyphOf(f, cluster[0]) == 0) {
            ++f;
        }
        if (f == faces.size()) {
            continue;
        }
        std::vector<std::uint32_t> nominal;
        for (char32_t c : cluster) {
            nominal.push_back(glyphOf(f, c));
        }
        if (std::find(nominal.begin(), nominal.end(), 0u) != nominal.end()) {
            continue; // a mark from another face: drawn as it is
        }
        if (!substitutions[f]) {
            if (devanagari) {
                substitutions[f].emplace(faces[f], "dev2",
                                         std::vector<std::string>{"nukt", "pres", "abvs", "blws", "psts", "haln"});
            } else {
                substitutions[f].emplace(faces[f], "thai");
            }
        }
        std::vector<std::uint32_t> substituted = nominal;
        substitutions[f]->Apply(substituted);
        std::vector<char32_t> drawn(cluster.size(), 0);
        bool any = false;
        for (std::size_t k = 0; k < cluster.size(); ++k) {
            const char32_t code = FFont::GlyphVariants + substituted[k];
            if (substituted[k] != nominal[k] && substituted[k] != 0 && code < FFont::GlyphVariantsEnd) {
                drawn[k] = code;
                forms[code] = {f, static_cast<FT_UInt>(substituted[k])};
                wanted[code] += 1;
                any = true;
            }
        }
        if (any) {
            drawnIn[cluster] = std::move(drawn);
        }
    }
    const std::map<std::u32string, WholeSyllable> wholeSyllables =
        charset == "devanagari" ? ShapeSyllables(preparedWords, faces.back(), faces.size() - 1, forms, wanted)
                                : std::map<std::u32string, WholeSyllable>{};
    std::vector<Glyph> glyphs;
    for (const auto& [code, uses] : wanted) {
        if (code < 32 || code == 0x200F || code == 0x200E || code == 0xFEFF) {
            continue;
        }
        const auto form = forms.find(code);
        for (std::size_t f = form != forms.end() ? form->second.face : 0; f < faces.size(); ++f) {
            const FT_UInt index = form != forms.end() ? form->second.index : FT_Get_Char_Index(faces[f], code);
            if (index == 0 || FT_Load_Glyph(faces[f], index, FT_LOAD_RENDER) != 0) {
                continue;
            }
            const FT_GlyphSlot slot = faces[f]->glyph;
            Glyph g;
            g.code = code;
            g.face = static_cast<int>(f);
            g.index = index;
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

    // Pages in order of use: the most used characters on the first page, the rest on further pages when a large
    // font's characters do not fit one.
    std::vector<Glyph*> order;
    for (Glyph& g : glyphs) {
        order.push_back(&g);
    }
    std::sort(order.begin(), order.end(), [](const Glyph* a, const Glyph* b) {
        return a->uses != b->uses ? a->uses > b->uses : a->code < b->code;
    });
    std::map<const Glyph*, int> pageOf;
    std::size_t placed = 0;
    while (placed < order.size() || sheet.pages.empty()) {
        if (static_cast<int>(sheet.pages.size()) == MaxPages) {
            throw std::runtime_error(sheet.name + " needs more than " + std::to_string(MaxPages) + " pages");
        }
        auto widthFor = [&](std::size_t end) {
            long long area = 0;
            for (std::size_t k = placed; k < end; ++k) {
                area += static_cast<long long>(order[k]->width + GlyphPadding) * (order[k]->height + GlyphPadding);
            }
            const int width = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(area) * 1.1)));
            return std::clamp((width + 15) / 16 * 16, 64, MaxSheetSide);
        };
        auto packs = [&](std::size_t end, int width) {
            std::vector<Glyph*> part(order.begin() + static_cast<std::ptrdiff_t>(placed),
                                     order.begin() + static_cast<std::ptrdiff_t>(end));
            return PackRows(part, width);
        };
        // All that is left, on a page as wide as its area asks; else as many as a full-width page holds.
        std::size_t end = order.size();
        int width = widthFor(end);
        if (packs(end, width) < 0) {
            width = MaxSheetSide;
            std::size_t low = placed + 1, high = order.size(); // low fits (one glyph always does), high does not
            while (high - low > 1) {
                const std::size_t middle = low + (high - low) / 2;
                (packs(middle, width) > 0 ? low : high) = middle;
            }
            end = low;
        }
        std::vector<Glyph*> part(order.begin() + static_cast<std::ptrdiff_t>(placed),
                                 order.begin() + static_cast<std::ptrdiff_t>(end));
        Page page;
        page.width = width;
        page.height = std::max(1, PackRows(part, width));
        page.pixels.assign(static_cast<std::size_t>(page.width) * static_cast<std::size_t>(page.height), 0);
        for (const Glyph* g : part) {
            pageOf[g] = static_cast<int>(sheet.pages.size());
            for (int row = 0; row < g->height; ++row) {
                std::copy(g->pixels.begin() + row * g->width, g->pixels.begin() + (row + 1) * g->width,
                          page.pixels.begin() + static_cast<std::ptrdiff_t>((g->y + row) * page.width + g->x));
            }
        }
        sheet.pages.push_back(std::move(page));
        placed = end;
    }
    std::vector<Glyph*> packed = order;

    std::ostringstream config;
    std::sort(packed.begin(), packed.end(), [](const Glyph* a, const Glyph* b) { return a->code < b->code; });
    config << "info face=\"" << font.family << "\" size=" << pixelSize << " bold=" << (font.bold ? 1 : 0)
           << " charset=\"" << charset << "\"\n";
    config << "common lineHeight=" << lineHeight << " base=" << ascender << " scaleW=" << sheet.pages[0].width
           << " scaleH=" << sheet.pages[0].height << " pages=" << sheet.pages.size() << "\n";
    for (std::size_t p = 0; p < sheet.pages.size(); ++p) {
        config << "page id=" << p << " file=\"sheets/" << PageName(sheet.name, p) << "\" width=" << sheet.pages[p].width
               << " height=" << sheet.pages[p].height << "\n";
    }
    config << "chars count=" << packed.size() << "\n";
    std::map<char32_t, const Glyph*> byCode;
    for (const Glyph* g : packed) {
        byCode[g->code] = g;
        const std::string letter = g->code == ' ' ? "space" : Utf8Of(g->code);
        config << "char id=" << static_cast<std::uint32_t>(g->code) << " x=" << g->x << " y=" << g->y
               << " width=" << g->width << " height=" << g->height << " xoffset=" << g->left
               << " yoffset=" << ascender - g->top << " xadvance=" << g->advance << " page=" << pageOf[g]
               << " chnl=15 letter=\"" << letter << "\"\n";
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

    // A mark sits where the face's own mark attachment puts it (on the base, or on the mark before it); a face
    // without one for the pair draws it after the base's advance, a mark above another lifted over it.
    std::vector<MarkAnchors> anchors;
    for (FT_Face face : faces) {
        anchors.emplace_back(face);
    }
    std::vector<std::string> clusterLines;
    for (const std::u32string& cluster : clusters) {
        const auto substituted = drawnIn.find(cluster);
        auto drawnAt = [&](std::size_t k) {
            return substituted != drawnIn.end() && substituted->second[k] != 0 ? substituted->second[k] : cluster[k];
        };
        auto base = byCode.find(drawnAt(0));
        if (base == byCode.end()) {
            continue;
        }
        const Glyph* b = base->second;
        const double unitsToPixel =
            static_cast<double>(pixelSize) / faces[static_cast<std::size_t>(b->face)]->units_per_EM;
        bool complete = true;
        std::ostringstream line;
        line << "cluster base=" << static_cast<std::uint32_t>(cluster[0]) << " xadvance=" << b->advance
             << " markcount=" << cluster.size() - 1;
        int lift = 0;
        const Glyph* previous = nullptr;
        double previousX = 0.0, previousY = 0.0; // pixels from the base's origin, y up
        for (std::size_t k = 1; k < cluster.size(); ++k) {
            auto mark = byCode.find(drawnAt(k));
            if (mark == byCode.end()) {
                complete = false;
                break;
            }
            const Glyph* m = mark->second;
            std::optional<MarkAnchors::Offset> onMark;
            std::optional<MarkAnchors::Offset> onBase;
            if (m->face == b->face) {
                const MarkAnchors& table = anchors[static_cast<std::size_t>(b->face)];
                if (previous && previous->face == m->face) {
                    onMark = table.OnMark(previous->index, m->index);
                }
                onBase = table.OnBase(b->index, m->index);
            }

            double x = b->advance;
            double y = lift;
            if (onMark) {
                x = previousX + onMark->x * unitsToPixel;
                y = previousY + onMark->y * unitsToPixel;
            } else if (onBase) {
                x = onBase->x * unitsToPixel;
                y = onBase->y * unitsToPixel;
            }
            line << " " << static_cast<std::uint32_t>(cluster[k]) << " " << std::lround(x) << " " << -std::lround(y);
            const bool above = m->top > 0 && m->top - m->height > ascender / 3;
            if (above) {
                lift += m->height + std::max(1, pixelSize / 20);
            }
            previous = m;
            previousX = x;
            previousY = y;
        }
        if (complete && substituted != drawnIn.end()) {
            line << " glyphs=";
            for (std::size_t k = 0; k < cluster.size(); ++k) {
                line << (k == 0 ? "" : " ") << static_cast<std::uint32_t>(substituted->second[k]);
            }
        }
        if (complete) {
            clusterLines.push_back(line.str());
        }
    }
    std::vector<std::string> wholeLines = WholeClusterLines(wholeSyllables, byCode, anchors, faces, pixelSize);
    clusterLines.insert(clusterLines.begin(), wholeLines.begin(), wholeLines.end());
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

// Writes each page of a sheet as an atlas of its own under `folder`: the run-length image (bottom row first, as
// textures take it) and its element table with the one element.
bool WriteSheet(const Sheet& sheet, const fs::path& folder) {
    for (std::size_t p = 0; p < sheet.pages.size(); ++p) {
        const Page& page = sheet.pages[p];
        const std::string name = PageName(sheet.name, p);
        std::vector<std::uint8_t> pixels(page.pixels.size());
        for (int r = 0; r < page.height; ++r) {
            std::copy(page.pixels.begin() + static_cast<std::ptrdiff_t>(r) * page.width,
                      page.pixels.begin() + static_cast<std::ptrdiff_t>(r + 1) * page.width,
                      pixels.begin() + static_cast<std::ptrdiff_t>(page.height - 1 - r) * page.width);
        }
        std::ostringstream json;
        json << "{\"frames\": {\n  \"" << name << "\": {\"frame\": {\"x\": 0, \"y\": 0, \"w\": " << page.width
             << ", \"h\": " << page.height
             << "}, \"rotated\": false, \"trimmed\": false, \"spriteSourceSize\": {\"x\": 0, \"y\": 0, \"w\": "
             << page.width << ", \"h\": " << page.height << "}, \"sourceSize\": {\"w\": " << page.width
             << ", \"h\": " << page.height << "}}\n},\n\"meta\": {\"image\": \"" << name
             << "\", \"format\": \"A8\", \"size\": {\"w\": " << page.width << ", \"h\": " << page.height << "}}}\n";
        const std::vector<std::uint8_t> rle = RleImage::Encode(page.width, page.height, pixels);
        if (rle.empty() || !WriteFile(folder / (name + "_rle.bytes"), rle.data(), rle.size()) ||
            !WriteText(folder / (name + ".json"), json.str())) {
            return false;
        }
    }
    return true;
}

// Removes what an earlier bake wrote into a level's folder and this one does not: the shared pages of the
// former layout ("fonts-<n>", "fonts-<charset>-<n>") and sheets' pages no longer made.
void RemoveStale(const fs::path& folder, const std::set<std::string>& written) {
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
        return;
    }
    std::vector<fs::path> stale;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        const std::string file = entry.path().filename().string();
        if (entry.is_regular_file() && file.starts_with("fonts-") &&
            (file.ends_with("_rle.bytes") || file.ends_with(".json"))) {
            stale.push_back(entry.path());
        }
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(folder / "sheets", error)) {
        std::string file = entry.path().filename().string();
        for (const char* ending : {"_rle.bytes", ".json"}) {
            if (file.ends_with(ending)) {
                file.resize(file.size() - std::string(ending).size());
                break;
            }
        }
        if (entry.is_regular_file() && written.count(file) == 0) {
            stale.push_back(entry.path());
        }
    }
    for (const fs::path& path : stale) {
        fs::remove(path, error);
    }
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
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <resource root> <face table> [<text folder>...]\n", argv[0]);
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
    std::vector<std::string> charsets = LocaleDatabase::Instance().Charsets();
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
    // Texts of content of their own (the credits, the changelog, the studio's pages): every file of the folders
    // named on the command line. Their screens draw them in the fallback locale's fonts and, for the translators'
    // names, in their own locale's: every character set's sheets take them (a sheet leaves out what its faces lack).
    for (int a = 3; a < argc; ++a) {
        CharsetText content;
        if (!CollectFolder(root / argv[a], content)) {
            std::fprintf(stderr, "fontbaker: cannot read the text folder %s\n", (root / argv[a]).string().c_str());
            return 1;
        }
        for (const std::string& charset : charsets) {
            CharsetText& text = texts[charset];
            for (const auto& [code, uses] : content.uses) {
                text.uses[code] += uses;
            }
            text.clusters.insert(content.clusters.begin(), content.clusters.end());
            text.devanagariWords.insert(content.devanagariWords.begin(), content.devanagariWords.end());
        }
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
        std::set<std::string> written;
        for (std::size_t i = 0; i < jobs.size(); ++i) {
            if (jobs[i].level != level) {
                continue;
            }
            const Sheet& sheet = sheets[i];
            if (sheet.pages.size() > 1) {
                std::printf("fontbaker: %s/%s takes %zu pages\n", Levels[level].suffix, sheet.name.c_str(),
                            sheet.pages.size());
            }
            if (!WriteText(folder / (sheet.name + ".txt"), sheet.config) || !WriteSheet(sheet, folder / "sheets")) {
                std::fprintf(stderr, "fontbaker: cannot write %s\n", (folder / sheet.name).string().c_str());
                return 1;
            }
            for (std::size_t p = 0; p < sheet.pages.size(); ++p) {
                written.insert(PageName(sheet.name, p));
                pixels += static_cast<long long>(sheet.pages[p].width) * sheet.pages[p].height;
            }
        }
        RemoveStale(folder, written);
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
