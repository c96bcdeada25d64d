// Checks the shipped locale files against the code that reads them.
#include "text/LocaleDatabase.h"

#include "TestSupport.h"

#include <gtest/gtest.h>
#include <string>

// Every locale the game ships is complete: a player whose system speaks it plays in it.
TEST(BuiltInLocales, EveryFileParsesCarriesANameAndIsComplete) {
    // Gathers the ids of incomplete locales, so that one failure after the loop names them all
    // instead of stopping at the first.
    std::string incomplete;
    for (std::string_view file : LocaleDatabase::LocaleFiles) {
        std::string path = "Locales/" + std::string(file);
        SCOPED_TRACE(path);
        std::optional<JSON::Dictionary> json = JSON::ToDictionary(JSON::Load(path));
        if (!json) {
            ADD_FAILURE() << path << " is missing or malformed";
            continue;
        }
        std::shared_ptr<Locale> locale = Locale::FromJSON(*json);
        // A file can be valid JSON and still give no locale. Skipping it here keeps the checks
        // below from dereferencing null, and the remaining files are still examined.
        if (!locale) {
            ADD_FAILURE() << path << " is not a locale file";
            continue;
        }
        EXPECT_TRUE(locale->Name().has_value() && !locale->Name()->empty());
        EXPECT_TRUE(locale->Charset().has_value());
        if (!locale->IsComplete()) {
            incomplete += (incomplete.empty() ? "" : " ") + locale->Id();
        }
    }
    EXPECT_EQ(incomplete, "") << "locales not complete";
}

// The database holds every complete locale file, skips no other one without saying so, and a complete locale has
// a text for every key (else its player would meet the fallback's text).
TEST(BuiltInLocales, DatabaseHoldsTheCompleteOnesAndEachHasATextForEveryKey) {
    // The capture has to exist before Load runs, since the checks below read the messages that
    // Load writes.
    LogCapture log;
    LocaleDatabase& database = LocaleDatabase::Instance();
    ASSERT_TRUE(database.Load());
    std::string failures;
    for (const std::string& line : log->Texts()) {
        // find matches anywhere in the message, while rfind with position 0 matches only at its
        // start. Every hit is kept, so the failure shows the full text of all of them.
        if (line.find("Failed to") != std::string::npos || line.rfind("Locale.FromJSON:", 0) == 0) {
            failures += line + "\n";
        }
    }
    EXPECT_TRUE(failures.empty()) << failures;
    int complete = 0;
    int skipped = 0;
    // Parses the files again without the database, so that the expected count is independent of
    // what Load kept. A file that fails to parse counts as not complete.
    for (std::string_view file : LocaleDatabase::LocaleFiles) {
        std::optional<JSON::Dictionary> json = JSON::ToDictionary(JSON::Load("Locales/" + std::string(file)));
        std::shared_ptr<Locale> locale = json ? Locale::FromJSON(*json) : nullptr;
        complete += locale && locale->IsComplete() ? 1 : 0;
    }
    for (const std::string& line : log->Texts()) {
        skipped += line.rfind("LocaleDatabase: Skipping incomplete locale", 0) == 0 ? 1 : 0;
    }
    // A floor under the two equalities below, which an empty database could otherwise meet with
    // zero complete locales.
    EXPECT_GE(complete, 3);
    EXPECT_EQ(database.LocaleCount(), complete);
    // Each file left out must have its own message: with 10 files and 8 complete ones, exactly 2
    // skip lines are expected.
    EXPECT_EQ(skipped, static_cast<int>(LocaleDatabase::LocaleFiles.size()) - complete);
    std::shared_ptr<const Locale> chinese = database.GetLocale("zh_CN");
    std::shared_ptr<const Locale> english = database.GetLocale("en_US");
    ASSERT_TRUE(chinese && english) << "the built-in zh_CN and en_US locales did not load";
    // These compare pointers: the fallback and the current locale must be the very objects in the
    // list, not equal copies.
    EXPECT_EQ(database.FallbackLocale(), chinese);
    EXPECT_EQ(database.CurrentLocale(), chinese);

    for (const auto& entry : EnumInfo<StringId>::entries) {
        if (entry.value == StringId::NONE) {
            continue;
        }
        for (int i = 0; i < database.LocaleCount(); ++i) {
            const std::shared_ptr<const Locale> locale = database.GetLocale(i);
            const std::vector<std::string>* texts = locale->GetTexts(entry.value);
            // One non-empty text is enough for a key. A null list, an empty list and a list of
            // empty strings all count as lacking it.
            bool hasText =
                texts && std::any_of(texts->begin(), texts->end(), [](const std::string& t) { return !t.empty(); });
            EXPECT_TRUE(hasText) << locale->Id() << " lacks " << entry.name;
        }
    }
    // The instance outlives this test, so the shipped locales are dropped from it here.
    database.Clear();
}
