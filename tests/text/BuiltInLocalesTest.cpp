// Checks the shipped locale files against the code that reads them.
#include "text/LocaleDatabase.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

TEST(BuiltInLocales, EveryFileParsesAndCarriesAName) {
    int incomplete = 0;
    for (std::string_view file : LocaleDatabase::LocaleFiles) {
        std::string path = "Locales/" + std::string(file);
        SCOPED_TRACE(path);
        std::optional<JSON::Dictionary> json = JSON::ToDictionary(JSON::Load(path));
        if (!json) {
            ADD_FAILURE() << path << " is missing or malformed";
            continue;
        }
        std::shared_ptr<Locale> locale = Locale::FromJSON(*json);
        if (!locale) {
            ADD_FAILURE() << path << " is not a locale file";
            continue;
        }
        EXPECT_TRUE(locale->Name().has_value() && !locale->Name()->empty());
        EXPECT_TRUE(locale->Charset().has_value());
        incomplete += locale->IsComplete() ? 0 : 1;
    }
    EXPECT_EQ(incomplete, 43);
}

TEST(BuiltInLocales, DatabaseHoldsTheCompleteOnesAndEveryKeyHasChineseAndEnglishText) {
    LogCapture log;
    LocaleDatabase& database = LocaleDatabase::Instance();
    ASSERT_TRUE(database.Load());
    std::string failures;
    for (const std::string& line : log->Texts()) {
        if (line.find("Failed to") != std::string::npos || line.rfind("Locale.FromJSON:", 0) == 0) {
            failures += line + "\n";
        }
    }
    EXPECT_TRUE(failures.empty()) << failures;
    EXPECT_EQ(database.LocaleCount(), 3);
    std::shared_ptr<const Locale> chinese = database.GetLocale("zh_CN");
    std::shared_ptr<const Locale> english = database.GetLocale("en_US");
    ASSERT_TRUE(chinese && english) << "the built-in zh_CN and en_US locales did not load";
    EXPECT_EQ(database.FallbackLocale(), chinese);
    EXPECT_EQ(database.CurrentLocale(), chinese);

    for (const auto& entry : EnumInfo<StringId>::entries) {
        if (entry.value == StringId::NONE) {
            continue;
        }
        for (const auto& locale : {chinese, english}) {
            const std::vector<std::string>* texts = locale->GetTexts(entry.value);
            bool hasText =
                texts && std::any_of(texts->begin(), texts->end(), [](const std::string& t) { return !t.empty(); });
            EXPECT_TRUE(hasText) << locale->Id() << " lacks " << entry.name;
        }
    }
    database.Clear();
}
