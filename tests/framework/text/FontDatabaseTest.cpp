#include "framework/text/FontDatabase.h"

#include "TestSupport.h"
#include "base/BuildFlags.h"
#include "base/JSON.h"
#include "base/JSONTree.h"
#include "base/Utf8.h"
#include "engine/Engine.h"
#include "framework/Corvane.h"
#include "framework/FAtlasElement.h"
#include "framework/FAtlasManager.h"
#include "framework/text/FFont.h"
#include "framework/text/FFontLibrary.h"
#include "framework/text/FStaticFont.h"
#include "native/RleImage.h"
#include "text/Locale.h"
#include "text/LocaleDatabase.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A resource root of its own holding alpha-only font atlases (run-length image and element table) for each level; the
// engine's root and the framework's suffix put back.
class FontDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = std::filesystem::temp_directory_path() /
               ("quelmir-fonts-" + std::to_string(::getpid()) + "-" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(root);
        savedRoot = Engine::Get().GetResources().Root();
        savedSuffix = Corvane::resourceSuffix;
        Engine::Get().GetResources().SetRoot(root.string());
    }
    void TearDown() override {
        Engine::Get().GetResources().SetRoot(savedRoot);
        Corvane::resourceSuffix = savedSuffix;
        std::filesystem::remove_all(root);
    }

    void WriteFontAtlas(const std::string& suffix, int index) {
        const std::filesystem::path folder = root / "Atlases" / BuildFlags::PlatformGroup / suffix;
        std::filesystem::create_directories(folder);
        std::vector<std::uint8_t> pixels(8 * 4, static_cast<std::uint8_t>(index * 40));
        std::vector<std::uint8_t> bytes = RleImage::Encode(8, 4, pixels);
        std::ofstream out(folder / ("fonts-" + std::to_string(index) + "_rle.bytes"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Its element table: one glyph sheet named after the atlas.
        std::ofstream(folder / ("fonts-" + std::to_string(index) + ".json"))
            << R"({"frames": {")" << suffix << "-" << index
            << R"(": {"frame": {"x": 0, "y": 0, "w": 8, "h": 4}, "rotated": false, "trimmed": false,
                "spriteSourceSize": {"x": 0, "y": 0, "w": 8, "h": 4}, "sourceSize": {"w": 8, "h": 4}}}})";
    }

    // A sheet as the baker writes it: its configuration naming `pages` pages, each page an atlas of its own under
    // "sheets/" with one element named as the file, and the glyphs "A" (page 0) and "B" (last page).
    void WriteSheet(const std::string& suffix, const std::string& sheet, int pages, const std::string& firstFile = "",
                    int givenSide = 16) {
        const std::filesystem::path folder = root / "Atlases" / BuildFlags::PlatformGroup / suffix;
        std::filesystem::create_directories(folder / "sheets");
        std::ofstream config(folder / (sheet + ".txt"));
        config << "common lineHeight=20 base=16 scaleW=16 scaleH=16 pages=" << pages << "\n";
        for (int p = 0; p < pages; ++p) {
            const std::string file = p == 0 ? sheet : sheet + "-" + std::to_string(p);
            config << "page id=" << p << " file=\"" << (p == 0 && !firstFile.empty() ? firstFile : "sheets/" + file)
                   << "\" width=" << givenSide << " height=" << givenSide << "\n";
            std::vector<std::uint8_t> bytes = RleImage::Encode(16, 16, std::vector<std::uint8_t>(16 * 16, 0));
            std::ofstream(folder / "sheets" / (file + "_rle.bytes"), std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            std::ofstream(folder / "sheets" / (file + ".json"))
                << R"({"frames": {")" << file
                << R"(": {"frame": {"x": 0, "y": 0, "w": 16, "h": 16}, "rotated": false, "trimmed": false,
                    "spriteSourceSize": {"x": 0, "y": 0, "w": 16, "h": 16}, "sourceSize": {"w": 16, "h": 16}}}})";
        }
        config << "chars count=2\nchar id=65 x=0 y=0 width=8 height=12 xoffset=0 yoffset=4 xadvance=9 page=0\n"
               << "char id=66 x=0 y=0 width=8 height=12 xoffset=0 yoffset=4 xadvance=9 page=" << pages - 1 << "\n";
    }

    static std::string Name(const std::string& suffix, int index) {
        return std::string("Atlases/") + BuildFlags::PlatformGroup + "/" + suffix + "/fonts-" + std::to_string(index);
    }

    std::filesystem::path root;
    std::string savedRoot;
    std::string savedSuffix;
};

} // namespace

TEST_F(FontDatabaseTest, LoadsTheFontAtlasesOfEachSuffixOnce) {
    WriteFontAtlas("sd", 0);
    WriteFontAtlas("sd", 1);
    WriteFontAtlas("hd", 0);
    FAtlasManager& atlases = FAtlasManager::Instance();
    {
        LogCapture log;
        FontDatabase fonts;
        Corvane::resourceSuffix = "sd";
        fonts.LoadFonts();
        EXPECT_EQ(fonts.LoadedAtlases(), (std::vector<std::string>{Name("sd", 0), Name("sd", 1)}));
        EXPECT_TRUE(atlases.IsLoaded(Name("sd", 0)));
        EXPECT_TRUE(atlases.IsLoaded(Name("sd", 1)));
        EXPECT_TRUE(log->Contains("Loaded " + Name("sd", 2))); // the attempt that ends the series
        bool timed = false;
        for (const std::string& line : log->Texts()) {
            timed = timed || line.starts_with("FontDatabase: Loaded fonts for resource suffix 'sd' in ");
        }
        EXPECT_TRUE(timed);
        // The same suffix again: nothing happens.
        const std::size_t lines = log->Texts().size();
        fonts.LoadFonts();
        EXPECT_EQ(log->Texts().size(), lines);
        // Another suffix unloads the previous set and loads its own.
        Corvane::resourceSuffix = "hd";
        fonts.LoadFonts();
        EXPECT_EQ(fonts.LoadedAtlases(), (std::vector<std::string>{Name("hd", 0)}));
        EXPECT_FALSE(atlases.IsLoaded(Name("sd", 0)));
        EXPECT_FALSE(atlases.IsLoaded(Name("sd", 1)));
        EXPECT_TRUE(atlases.IsLoaded(Name("hd", 0)));
        EXPECT_EQ(fonts.LoadedSuffix(), std::optional<std::string>("hd"));
    }
    // The database takes its atlases with it.
    EXPECT_FALSE(atlases.IsLoaded(Name("hd", 0)));
}

// The baked layout: no shared pages, every sheet in atlases of its own. A font is declared by LoadFonts and read,
// its first page's atlas loaded, at its first lookup, a further page's when its element is first asked for (a
// label's text uses it); the database's end unloads them. A page outside the configuration's folder is refused,
// and so is a page whose texture is not the size its line gives.
TEST_F(FontDatabaseTest, ReadsASheetAndLoadsItsPagesWhenItsFontIsFirstAskedFor) {
    WriteSheet("sd", "helvetica-neue-18-regular-latin", 2);
    WriteSheet("sd", "helvetica-neue-22-regular-latin", 1, "../../../../Elsewhere/x");
    WriteSheet("sd", "helvetica-neue-24-regular-latin", 2, "", 32);
    Corvane::resourceSuffix = "sd";
    FAtlasManager& atlases = FAtlasManager::Instance();
    const std::string folder = std::string("Atlases/") + BuildFlags::PlatformGroup + "/sd/sheets/";
    LogCapture log;
    {
        FontDatabase fonts;
        fonts.LoadFonts();
        EXPECT_TRUE(fonts.LoadedAtlases().empty());
        EXPECT_TRUE(FFontLibrary::Instance().IsDeclared("helvetica-neue-18-regular-latin"));
        EXPECT_FALSE(atlases.IsLoaded(folder + "helvetica-neue-18-regular-latin"));

        FFont* font = FFontLibrary::Instance().FindFont("helvetica-neue-18-regular-latin");
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->pageCount(), 2);
        EXPECT_EQ(FFontLibrary::Instance().LoadedAtlases(),
                  (std::vector<std::string>{folder + "helvetica-neue-18-regular-latin"}));
        EXPECT_EQ(font->GetCharInfoForLetter('B')->page, 1); // laid out before its page is loaded
        ASSERT_NE(font->pageElement(1), nullptr);
        EXPECT_EQ(FFontLibrary::Instance().LoadedAtlases(),
                  (std::vector<std::string>{folder + "helvetica-neue-18-regular-latin",
                                            folder + "helvetica-neue-18-regular-latin-1"}));
        EXPECT_EQ(font->pageElement(1), atlases.GetElementWithName("helvetica-neue-18-regular-latin-1"));
        EXPECT_EQ(font->GetCharInfoForLetter('B')->page, 1);
        EXPECT_EQ(FFontLibrary::Instance().FindFont("helvetica-neue-18-regular-latin"), font);

        EXPECT_EQ(FFontLibrary::Instance().FindFont("helvetica-neue-22-regular-latin"), nullptr);
        EXPECT_TRUE(log->Contains("FFontLibrary: font helvetica-neue-22-regular-latin names the page "
                                  "'../../../../Elsewhere/x' outside its folder."));
        EXPECT_FALSE(FFontLibrary::Instance().IsDeclared("helvetica-neue-22-regular-latin"));

        FFont* wrong = FFontLibrary::Instance().FindFont("helvetica-neue-24-regular-latin");
        ASSERT_NE(wrong, nullptr);
        EXPECT_EQ(wrong->pageElement(1), nullptr);
        EXPECT_TRUE(log->Contains("FStaticFont: page 1 of font helvetica-neue-24-regular-latin is not the size its "
                                  "configuration gives."));
    }
    EXPECT_FALSE(atlases.IsLoaded(folder + "helvetica-neue-18-regular-latin"));
    EXPECT_FALSE(atlases.IsLoaded(folder + "helvetica-neue-18-regular-latin-1"));
    EXPECT_TRUE(FFontLibrary::Instance().LoadedAtlases().empty());
}

// A font page with the two sheets of the Latin family's 18-point fonts: the bold one's configuration is damaged, the
// regular one's is fine. The damaged font is left out with a line naming it, the rest loads, nothing crashes, and
// a font without a sheet of its own gives no framework font rather than garbage.
TEST_F(FontDatabaseTest, LeavesOutAMissingOrDamagedFontWithAWarning) {
    const std::filesystem::path folder = root / "Atlases" / BuildFlags::PlatformGroup / "sd";
    std::filesystem::create_directories(folder);
    std::vector<std::uint8_t> pixels(64 * 16, 0);
    const std::vector<std::uint8_t> bytes = RleImage::Encode(64, 16, pixels);
    std::ofstream(folder / "fonts-0_rle.bytes", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    std::ofstream(folder / "fonts-0.json") << R"({"frames": {
        "helvetica-neue-18-regular-latin": {"frame": {"x": 0, "y": 0, "w": 32, "h": 16}, "rotated": false,
            "trimmed": false, "spriteSourceSize": {"x": 0, "y": 0, "w": 32, "h": 16}, "sourceSize": {"w": 32, "h": 16}},
        "helvetica-neue-18-bold-latin": {"frame": {"x": 32, "y": 0, "w": 32, "h": 16}, "rotated": false,
            "trimmed": false, "spriteSourceSize": {"x": 0, "y": 0, "w": 32, "h": 16}, "sourceSize": {"w": 32, "h": 16}}}})";
    std::ofstream(folder / "helvetica-neue-18-regular-latin.txt")
        << "common lineHeight=20 base=16 scaleW=32\nchars count=1\nchar id=65 x=0 y=0 width=10 height=12 "
           "xoffset=0 yoffset=4 xadvance=11\n";
    std::ofstream(folder / "helvetica-neue-18-bold-latin.txt") << "\x01\x02 garbage without lines";
    Corvane::resourceSuffix = "sd";
    LogCapture log;
    {
        FontDatabase fonts;
        fonts.LoadFonts();
        EXPECT_TRUE(
            log->Contains("FFontLibrary: font helvetica-neue-18-bold-latin not loaded: Your font file is messed up"));
        EXPECT_TRUE(log->Contains("FFontLibrary: font helvetica-neue-22-regular-latin not loaded: Couldn't find font "
                                  "config file Atlases/" +
                                  std::string(BuildFlags::PlatformGroup) + "/sd/helvetica-neue-22-regular-latin"));
        FFont* regular = FFontLibrary::Instance().FindFont("helvetica-neue-18-regular-latin");
        ASSERT_NE(regular, nullptr);
        EXPECT_FLOAT_EQ(regular->GetTextWidth("A", {}, TextDirection::LEFT_TO_RIGHT), 10.0f);
        std::shared_ptr<Locale> english =
            Locale::FromJSON(*JSON::ToDictionary(JSON::LoadFromString(R"({"id": "en", "stringTable": {}})")));
        EXPECT_EQ(FontDatabase::HelveticaNeue18->GetFFont(*english), regular);
        EXPECT_EQ(FontDatabase::HelveticaNeue18Bold->GetFFont(*english), nullptr);
    }
    EXPECT_EQ(FFontLibrary::Instance().FontCount(), 0);
    EXPECT_EQ(FFontLibrary::Instance().RetiredCount(), 0);
}

// The baked fonts as the game starts with them: every font of every character set the locale database loads,
// not one warning, and no sheet read before a font is first asked for.
TEST(FontDatabaseBaked, StartUpFindsEveryFontWithoutAWarning) {
    GlobalStateGuard guard;
    LocaleDatabase::Instance().Load();
    Corvane::resourceSuffix = "sd";
    if (!Engine::Get().GetResources().Exists("Atlases/mobile/sd/helvetica-24-regular-latin", ResourceKind::Text)) {
        GTEST_SKIP() << "the fonts are not baked";
    }
    LogCapture log;
    {
        FontDatabase fonts;
        fonts.LoadFonts();
        EXPECT_TRUE(FFontLibrary::Instance().LoadedAtlases().empty());
        EXPECT_GT(FFontLibrary::Instance().DeclaredCount(), 50);
        for (const auto& font : fonts.Fonts()) {
            for (std::string_view id : {"zh_CN", "en_US"}) {
                std::shared_ptr<const Locale> locale = LocaleDatabase::Instance().GetLocale(id);
                ASSERT_TRUE(locale);
                FFont* face = font->GetFFont(*locale);
                ASSERT_NE(face, nullptr) << font->Name() << " " << id;
                EXPECT_GT(face->GetTextWidth("Quelmir 2026", {}, TextDirection::LEFT_TO_RIGHT), 0.0f) << font->Name();
            }
        }
        EXPECT_GT(FontDatabase::Helvetica24->GetFFont(*LocaleDatabase::Instance().GetLocale("zh_CN"))
                      ->GetTextWidth("奎米尔", {}, TextDirection::LEFT_TO_RIGHT),
                  40.0f);
        for (const RecordingLog::Line& line : log->Lines()) {
            EXPECT_FALSE(line.isWarning) << line.text;
        }
    }
    EXPECT_TRUE(FFontLibrary::Instance().LoadedAtlases().empty());
}

// Every character the Chinese locale file uses is in the sheet of every size with several character sets, at both
// levels, on a page the font has; the largest sizes at "hd" need more than one page for it.
TEST(FontDatabaseBaked, EveryCharacterOfTheChineseLocaleIsInEverySizesSheet) {
    GlobalStateGuard guard;
    const std::optional<std::string> source = Engine::Get().GetResources().LoadText("Locales/zh_CN");
    ASSERT_TRUE(source);
    if (!Engine::Get().GetResources().Exists("Atlases/mobile/hd/helvetica-110-bold-zh-hans", ResourceKind::Text)) {
        GTEST_SKIP() << "the fonts are not baked";
    }
    // Every character of every text of the file, shaped as the sheets are (no Arabic here: as written).
    std::set<char32_t> characters;
    std::function<void(const nlohmann::json&)> collect = [&](const nlohmann::json& value) {
        if (value.is_string()) {
            for (char32_t c : Utf8::ToCodePoints(value.get<std::string>())) {
                // Line feeds and the direction marks are not drawn.
                if (c >= 32 && c != 0x200E && c != 0x200F && c != 0xFEFF) {
                    characters.insert(c);
                }
            }
        } else if (value.is_object() || value.is_array()) {
            for (const auto& item : value) {
                collect(item);
            }
        }
    };
    collect(nlohmann::json::parse(*source));
    ASSERT_GT(characters.size(), 700u);

    FontDatabase fonts;
    int severalPages = 0;
    for (const char* suffix : {"sd", "hd"}) {
        for (const auto& font : fonts.Fonts()) {
            if (!font->HasMultipleCharsets()) {
                continue;
            }
            const std::string config = std::string("Atlases/mobile/") + suffix + "/" + font->GetName("zh-hans");
            const std::optional<std::string> text = Engine::Get().GetResources().LoadText(config);
            ASSERT_TRUE(text) << config;
            // Each page's atlas is baked; stand-in elements are enough to look the glyphs up.
            const std::vector<FStaticFont::PageFile> pages = FStaticFont::ReadPageFiles(*text);
            ASSERT_FALSE(pages.empty()) << config;
            std::vector<std::unique_ptr<FAtlasElement>> elements;
            std::vector<FAtlasElement*> pointers;
            for (const FStaticFont::PageFile& page : pages) {
                EXPECT_GT(page.width, 0) << page.file;
                const std::string atlas = std::string("Atlases/mobile/") + suffix + "/" + page.file;
                EXPECT_TRUE(Engine::Get().GetResources().Exists(atlas, ResourceKind::RleImage)) << atlas;
                EXPECT_TRUE(Engine::Get().GetResources().Exists(atlas, ResourceKind::Text)) << atlas;
                elements.push_back(std::make_unique<FAtlasElement>());
                pointers.push_back(elements.back().get());
            }
            severalPages += pages.size() > 1 ? 1 : 0;
            std::unique_ptr<FStaticFont> sheet = FStaticFont::FromConfigText(config, pointers, *text);
            std::string missing;
            for (char32_t c : characters) {
                const FCharInfo* glyph = sheet->GetCharInfoForLetter(c);
                if (!glyph || glyph->page < 0 || glyph->page >= static_cast<int>(pages.size())) {
                    Utf8::Append(missing, c);
                }
            }
            EXPECT_EQ(missing, "") << config;
        }
    }
    EXPECT_GE(severalPages, 4);
}
