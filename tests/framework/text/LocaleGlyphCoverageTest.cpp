// Every text a player can meet, laid out in the baked sheets the game draws it with: no glyph missing, no tone-mark
// cluster missing, in any locale, at either resolution level.

#include "TestSupport.h"
#include "base/JSON.h"
#include "base/JSONTree.h"
#include "base/Utf8.h"
#include "engine/Engine.h"
#include "framework/Corvane.h"
#include "framework/FAtlasElement.h"
#include "framework/text/FFont.h"
#include "framework/text/FStaticFont.h"
#include "framework/text/FontDatabase.h"
#include "text/Locale.h"
#include "text/LocaleDatabase.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct LocaleTexts {
    std::string id;
    std::string charset;
    TextDirection direction = TextDirection::LEFT_TO_RIGHT;
    std::vector<std::string> texts;
    std::set<char32_t> characters; // what the texts draw, Arabic in its joining forms
};

void CollectStrings(const nlohmann::json& value, std::vector<std::string>& out) {
    if (value.is_string()) {
        out.push_back(value.get<std::string>());
    } else if (value.is_object() || value.is_array()) {
        for (const auto& item : value) {
            CollectStrings(item, out);
        }
    }
}

// Each locale file's texts with its character set and direction, read as the files stand (a locale the game still
// skips as incomplete is checked too: it is switched on by its file alone).
std::vector<LocaleTexts> ReadLocales() {
    std::vector<LocaleTexts> locales;
    for (std::string_view id : LocaleDatabase::LocaleFiles) {
        const std::string path = "Locales/" + std::string(id);
        const std::optional<std::string> source = Engine::Get().GetResources().LoadText(path);
        std::optional<JSON::Dictionary> dictionary = JSON::ToDictionary(JSON::Load(path));
        const std::shared_ptr<Locale> locale = dictionary ? Locale::FromJSON(*dictionary) : nullptr;
        EXPECT_TRUE(source && locale) << path;
        if (!source || !locale) {
            continue;
        }
        LocaleTexts entry;
        entry.id = locale->Id();
        entry.charset = locale->Charset().value_or(Locale::DefaultCharset);
        entry.direction = locale->TextDirection();
        const nlohmann::json doc = nlohmann::json::parse(*source);
        CollectStrings(doc.at("stringTable"), entry.texts);
        entry.texts.push_back(doc.value("name", ""));
        locales.push_back(std::move(entry));
    }
    return locales;
}

// The texts of the content the game draws in the fallback locale's fonts (the folders the baker is given).
std::vector<std::string> ReadContentFolders() {
    std::vector<std::string> texts;
    for (const char* folder : {"Credits", "Changelog"}) {
        const std::filesystem::path root = std::filesystem::path(Engine::Get().GetResources().Root()) / folder;
        std::error_code error;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root, error)) {
            if (entry.path().extension() != ".json") {
                continue;
            }
            std::ifstream in(entry.path());
            std::ostringstream source;
            source << in.rdbuf();
            CollectStrings(nlohmann::json::parse(source.str()), texts);
        }
    }
    return texts;
}

// One baked sheet read from the resource root, with stand-in elements for its pages (layout needs no texture).
struct Sheet {
    std::vector<std::unique_ptr<FAtlasElement>> elements;
    std::unique_ptr<FStaticFont> font;
};

Sheet LoadSheet(const std::string& config) {
    Sheet sheet;
    const std::optional<std::string> text = Engine::Get().GetResources().LoadText(config);
    EXPECT_TRUE(text) << config;
    if (!text) {
        return sheet;
    }
    std::vector<FAtlasElement*> pages;
    for (std::size_t p = 0; p < std::max<std::size_t>(1, FStaticFont::ReadPageFiles(*text).size()); ++p) {
        sheet.elements.push_back(std::make_unique<FAtlasElement>());
        pages.push_back(sheet.elements.back().get());
    }
    sheet.font = FStaticFont::FromConfigText(config, pages, *text);
    return sheet;
}

TEST(LocaleGlyphCoverage, EveryTextOfEveryLocaleLaysOutInEveryStaticFontWithoutAMissingGlyph) {
    GlobalStateGuard guard;
    if (!Engine::Get().GetResources().Exists("Atlases/mobile/sd/helvetica-24-regular-latin", ResourceKind::Text)) {
        GTEST_SKIP() << "the fonts are not baked";
    }
    std::vector<LocaleTexts> locales = ReadLocales();
    ASSERT_EQ(locales.size(), LocaleDatabase::LocaleFiles.size());
    // The credits and the changelog are drawn in the fallback locale's fonts.
    for (LocaleTexts& locale : locales) {
        if (locale.id == LocaleDatabase::FallbackLocaleId) {
            const std::vector<std::string> content = ReadContentFolders();
            ASSERT_FALSE(content.empty());
            locale.texts.insert(locale.texts.end(), content.begin(), content.end());
        }
    }
    std::map<std::string, std::vector<const LocaleTexts*>> byCharset;
    for (LocaleTexts& locale : locales) {
        for (const std::string& text : locale.texts) {
            std::u32string drawn = Utf8::ToCodePoints(text);
            FFont::ShapeArabicLetters(drawn);
            for (char32_t c : drawn) {
                if (c >= 32 && c != 0xA0 && c != 0x200E && c != 0x200F && c != 0xFEFF) {
                    locale.characters.insert(c);
                }
            }
        }
    }
    for (const LocaleTexts& locale : locales) {
        byCharset[locale.charset].push_back(&locale);
    }

    FontDatabase fonts;
    std::vector<FLetterQuadLine> lines;
    std::map<std::string, int> faults; // locale -> missing glyphs and clusters
    std::vector<std::string> firstFaults;
    int layouts = 0;
    for (const char* suffix : {"sd", "hd"}) {
        Corvane::resourceSuffix = suffix;
        for (const auto& font : fonts.Fonts()) {
            if (font->IsDynamic()) {
                continue;
            }
            // Single-charset fonts (the score and count widgets) draw digits only; every sheet has ASCII.
            if (!font->HasMultipleCharsets()) {
                continue;
            }
            for (const auto& [charset, members] : byCharset) {
                const Sheet sheet =
                    LoadSheet(std::string("Atlases/mobile/") + suffix + "/" + font->GetName(charset));
                ASSERT_TRUE(sheet.font) << font->GetName(charset);
                for (const LocaleTexts* locale : members) {
                    LogCapture log;
                    // Every sheet of a character set is baked from the same characters: the texts are laid out
                    // in a regular and a bold size at "sd" (shaping, clusters and all); in every other sheet each
                    // character they draw (Arabic in its joining forms) is looked up, which keeps the test quick.
                    const bool laidOut = std::string_view(suffix) == "sd" &&
                                         (font.get() == FontDatabase::Helvetica24 ||
                                          font.get() == FontDatabase::Helvetica110Bold);
                    if (!laidOut) {
                        for (char32_t c : locale->characters) {
                            if (!sheet.font->GetCharInfoForLetter(c)) {
                                ++faults[locale->id];
                                if (firstFaults.size() < 20) {
                                    std::string letter;
                                    Utf8::Append(letter, c);
                                    firstFaults.push_back(locale->id + " " + suffix + ": " + font->GetName(charset) +
                                                          " lacks '" + letter + "'");
                                }
                            }
                        }
                        continue;
                    }
                    for (const std::string& text : locale->texts) {
                        sheet.font->GetQuadInfoForText(text, {}, locale->direction, lines);
                        ++layouts;
                    }
                    for (const RecordingLog::Line& line : log->Lines()) {
                        if (line.isWarning) {
                            ++faults[locale->id];
                            if (firstFaults.size() < 20) {
                                firstFaults.push_back(locale->id + " " + suffix + ": " + line.text);
                            }
                        }
                    }
                }
            }
        }
    }
    EXPECT_GT(layouts, 10000);
    // The check sees a missing glyph: a Chinese character is not in a Latin sheet.
    {
        Corvane::resourceSuffix = "sd";
        const Sheet latin = LoadSheet("Atlases/mobile/sd/" + FontDatabase::Helvetica24->GetName("latin"));
        ASSERT_TRUE(latin.font);
        LogCapture log;
        latin.font->GetQuadInfoForText("Quelmir \u5458", {}, TextDirection::LEFT_TO_RIGHT, lines);
        ASSERT_EQ(log->Lines().size(), 1u);
        EXPECT_TRUE(log->Lines()[0].isWarning);
    }
    std::string summary;
    for (const auto& [id, count] : faults) {
        summary += id + " " + std::to_string(count) + "; ";
    }
    EXPECT_TRUE(faults.empty()) << summary;
    for (const std::string& line : firstFaults) {
        ADD_FAILURE() << line;
    }
}

} // namespace
