#include "china/PellwickTool.h"

#include "LocaleTestSupport.h"
#include "TestSupport.h"
#include "engine/Engine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Puts the two static tables back as the test found them.
class PellwickToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedOldToNew = PellwickTool::AchievementTransOldToNewDic();
        savedEnToCh = PellwickTool::AchievementEnToChDic();
    }
    void TearDown() override {
        PellwickTool::SetAchievementTransOldToNewDic(savedOldToNew);
        PellwickTool::SetAchievementEnToChDic(savedEnToCh);
    }
    static std::vector<PellwickTable::Entry> Entries(std::string_view text) {
        std::optional<PellwickTable> table = PellwickTool::ParseTable(text);
        return table ? table->Entries() : std::vector<PellwickTable::Entry>{{"<failed>", ""}};
    }
    PellwickTable savedOldToNew;
    PellwickTable savedEnToCh;
};

TEST_F(PellwickToolTest, LinesAreReadInFileOrderByTheLineFormat) {
    using E = std::vector<PellwickTable::Entry>;
    struct Case {
        const char* text;
        E expected;
    };
    const Case cases[] = {
        {"b,2\na,1\nc,3", E{{"b", "2"}, {"a", "1"}, {"c", "3"}}}, // file order, not sorted
        {"  key  ,  value  , third, fourth", E{{"key", "value"}}},
        {"a,1\r\nb,2\r\n", E{{"a", "1"}, {"b", "2"}}},
        {"\n\n a,1\nb,2 \n\n\r\n  ", E{{"a", "1"}, {"b", "2"}}}, // blank lines around the text go
        {"a,\n,b", E{{"a", ""}, {"", "b"}}},
        {"伦敦,London", E{{"伦敦", "London"}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Entries(c.text), c.expected) << c.text;
    }
}

TEST_F(PellwickToolTest, ABadLineFailsTheWholeTable) {
    for (const char* text : {"a,1\nno comma\nb,2", "a,1\n\nb,2", "a,1\nb,2\na,3", "", "   \r\n"}) {
        std::string problem;
        EXPECT_FALSE(PellwickTool::ParseTable(text, &problem)) << text;
        EXPECT_FALSE(problem.empty()) << text;
    }
}

TEST_F(PellwickToolTest, AFailedLoadLeavesTheLoadedTableInPlace) {
    ScratchResources resources;
    auto write = [](const std::string& name, const std::string& text) {
        std::ofstream(std::filesystem::path(Engine::Get().GetResources().Root()) / (name + ".txt"), std::ios::binary)
            << text;
    };
    write(PellwickTool::AchievementOldToNewResource, "old_a,a\nold_b,b\n");
    ASSERT_TRUE(PellwickTool::GetAchievementIdOldToNewTranslate());
    ASSERT_EQ(PellwickTool::AchievementTransOldToNewDic().Count(), 2);

    LogCapture log;
    write(PellwickTool::AchievementOldToNewResource, "old_a,a\nold_c,c\nold_a,d\n");
    EXPECT_FALSE(PellwickTool::GetAchievementIdOldToNewTranslate());
    EXPECT_TRUE(log->Contains("PellwickTool: Resource AchievementIdOldToNew: line 3 repeats the key 'old_a'; the "
                              "table is left as it was."));
    EXPECT_FALSE(PellwickTool::GetAchievementIdEnToChTranslate()); // no such resource here
    EXPECT_TRUE(log->Contains("PellwickTool: Missing resource AchievementIdEnToCh; the table is left as it was."));
    EXPECT_FALSE(PellwickTool::LoadLocalNameDic());
    const PellwickTable& kept = PellwickTool::AchievementTransOldToNewDic();
    ASSERT_EQ(kept.Count(), 2);
    EXPECT_EQ(*kept.Find("old_b"), "b");
    EXPECT_EQ(kept.Find("old_c"), nullptr);
}

TEST_F(PellwickToolTest, TheShippedTablesLoadAndAgree) {
    ASSERT_TRUE(PellwickTool::GetAchievementIdOldToNewTranslate());
    ASSERT_TRUE(PellwickTool::GetAchievementIdEnToChTranslate());
    std::optional<PellwickTable> cities = PellwickTool::LoadLocalNameDic();
    ASSERT_TRUE(cities);
    for (const char* city : {"London", "Chicago", "Chongqing", "Santiago", "Nanjing", "Budapest", "Tashkent",
                             "Addis Ababa", "Lagos", "Hong Kong", "New York City"}) {
        EXPECT_TRUE(cities->ContainsKey(city)) << city;
    }
    const PellwickTable& oldToNew = PellwickTool::AchievementTransOldToNewDic();
    const PellwickTable& enToCh = PellwickTool::AchievementEnToChDic();
    ASSERT_FALSE(oldToNew.Empty());
    for (const auto& [oldId, newId] : oldToNew.Entries()) {
        // Every old id leads to a current id that the Chinese table leaves as it is: the definitions and their
        // descriptions ("ACHIEVEMENT_DESCRIPTION_" and the id) are filed under it.
        EXPECT_EQ(enToCh.Find(newId), nullptr) << oldId;
    }
    // The Chinese table translates titles, such as the daily challenge's.
    EXPECT_EQ(*enToCh.Find("Daily Challenge"), "每日挑战");
    EXPECT_EQ(enToCh.FirstKeyOf("no such id"), nullptr);
}

} // namespace

namespace {

TEST_F(PellwickToolTest, AchievementIdsPassOldToNewThenEnglishToChinese) {
    PellwickTool::SetAchievementTransOldToNewDic(*PellwickTool::ParseTable("old_day,day\nold_other,other"));
    PellwickTool::SetAchievementEnToChDic(*PellwickTool::ParseTable("day,日\nDay title,日\nweek,周"));
    struct Case {
        const char* stored;
        const char* record;     // the record's id once read
        const char* writtenBack; // the id it is saved under
    };
    const Case cases[] = {
        {"old_day", "日", "day"},      // both tables, and the English id goes back into the file
        {"day", "日", "day"},          // the current English id
        {"Day title", "日", "day"},    // the first key of a value is the one written
        {"old_other", "other", "other"}, // renamed, with no Chinese id
        {"week", "周", "week"},
        {"日", "日", "day"},           // already Chinese: no key, kept
        {"unknown", "unknown", "unknown"},
    };
    for (const Case& c : cases) {
        const std::string record = PellwickTool::TranslateRecordId(c.stored);
        EXPECT_EQ(record, c.record) << c.stored;
        EXPECT_EQ(PellwickTool::StoredRecordId(record), c.writtenBack) << c.stored;
    }
    // A definition's id goes through the Chinese table only.
    EXPECT_EQ(PellwickTool::TranslateDefinitionId("old_day"), "old_day");
    EXPECT_EQ(PellwickTool::TranslateDefinitionId("day"), "日");
}

} // namespace
