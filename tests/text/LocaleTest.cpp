/*
 * Checks how a locale is read from JSON text and how it then turns keys, counts, numbers, nouns,
 * lines of text and dates into what a player sees. Many tests build a throwaway locale with
 * LocaleFromText, giving only the members under test so that the rest take their defaults. The
 * LocaleStrings fixture instead writes two locale files, loads the LocaleDatabase singleton and
 * fetches both locales from it, because falling back from one language to another needs more than
 * one. Rules with many cases are tables of rows walked by a loop.
 */
#include "text/Locale.h"

#include "LocaleTestSupport.h"
#include "TestSupport.h"
#include "framework/text/Font.h"

#include <gtest/gtest.h>

// ---- reading a locale file ----

TEST(Locale, FromJSONReadsMembersAndDefaults) {
    // Text direction, digit grouping, plural form, first weekday and noun capitals are all set to
    // something other than the defaults checked on the bare locale below, so a member that was
    // skipped would show. NOT_A_KEY must not make the load fail.
    auto full = LocaleFromText(R"({"id": "ar", "name": "Arabic", "isComplete": true, "textDirection": "rtl",
        "digitGrouping": "SPACE_THOUSANDS", "pluralForm": "Arabic", "startOfWeek": "SUNDAY", "capitaliseNouns": true,
        "charset": "arabic", "lineBreakRules": {"cannotStartLines": "!", "cannotSplit": "-"},
        "stringTable": {"PLAY": "play", "MINUTES": ["a", 5, "b"], "CITY": 3, "EXIT": [1, 2], "NOT_A_KEY": "x"}})");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->Id(), "ar");
    EXPECT_EQ(full->Name(), std::optional<std::string>("Arabic"));
    EXPECT_TRUE(full->IsSelectable());
    EXPECT_EQ(full->TextDirection(), TextDirection::RIGHT_TO_LEFT);
    EXPECT_EQ(full->DigitGrouping(), DigitGrouping::SPACE_THOUSANDS);
    EXPECT_EQ(full->PluralForm(), PluralForm::Arabic);
    EXPECT_EQ(full->StartOfWeek(), StartOfWeek::SUNDAY);
    EXPECT_TRUE(full->CapitaliseNouns());
    EXPECT_EQ(full->Charset(), std::optional<std::string>("arabic"));
    EXPECT_TRUE(full->LineBreakRule());
    // The rules object leaves this member out. It stays without a value instead of becoming an
    // empty text, while the locale still counts as having line-break rules.
    EXPECT_EQ(full->CannotEndLines(), std::nullopt);
    EXPECT_EQ(*full->GetTexts(StringId::PLAY), std::vector<std::string>{"play"});
    EXPECT_EQ(*full->GetTexts(StringId::MINUTES), (std::vector<std::string>{"a", "b"})); // non-strings skipped
    EXPECT_FALSE(full->HasString(StringId::CITY));
    EXPECT_FALSE(full->HasString(StringId::EXIT)); // an array without strings leaves the key undefined

    // Enumeration names are matched with their case: "RTL" is not "rtl", so the direction stays
    // left to right.
    auto bare = LocaleFromText(R"({"id": "xx", "isComplete": "yes", "textDirection": "RTL", "stringTable": {}})");
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->IsComplete()); // present and not true
    EXPECT_FALSE(bare->IsSelectable());
    EXPECT_EQ(bare->TextDirection(), TextDirection::LEFT_TO_RIGHT);
    EXPECT_EQ(bare->DigitGrouping(), DigitGrouping::COMMA_THOUSANDS);
    EXPECT_EQ(bare->PluralForm(), PluralForm::Latin);
    EXPECT_EQ(bare->StartOfWeek(), StartOfWeek::MONDAY);
    EXPECT_FALSE(bare->CapitaliseNouns());
    EXPECT_EQ(bare->Charset(), std::optional<std::string>(Font::DefaultCharset));
    EXPECT_FALSE(bare->LineBreakRule());

    // Completeness has three inputs: absent counts as complete, true as complete, and anything
    // else, such as the "yes" above, as incomplete.
    EXPECT_TRUE(LocaleFromText(R"({"id": "xx", "stringTable": {}})")->IsComplete());
    // A charset of the wrong type is not the same as an absent one: absent gives the font's
    // default, a number gives no charset at all.
    EXPECT_EQ(LocaleFromText(R"({"id": "xx", "charset": 5, "stringTable": {}})")->Charset(), std::nullopt);
}

// The id must be a string and the table an object. An empty table is enough, as the other tests
// rely on, but an array is refused.
TEST(Locale, FromJSONRejectsFilesWithoutIdOrTable) {
    EXPECT_FALSE(LocaleFromText(R"({"stringTable": {}})"));
    EXPECT_FALSE(LocaleFromText(R"({"id": 5, "stringTable": {}})"));
    EXPECT_FALSE(LocaleFromText(R"({"id": "xx"})"));
    EXPECT_FALSE(LocaleFromText(R"({"id": "xx", "stringTable": ["PLAY"]})"));
}

// A bad enumeration name does not reject the file. The fallback is Latin, which is also what
// 'latin' resembles, so the value alone could not tell a default from a match that ignored case;
// the log line does. The capture has to exist before the locale is read.
TEST(Locale, UnknownEnumerationNameKeepsTheDefaultAndIsLogged) {
    LogCapture log;
    auto locale = LocaleFromText(R"({"id": "xx", "pluralForm": "latin", "stringTable": {}})");
    ASSERT_TRUE(locale);
    EXPECT_EQ(locale->PluralForm(), PluralForm::Latin);
    EXPECT_TRUE(log->Contains("Locale.FromJSON: Unknown pluralForm 'latin' in locale 'xx'."));
}

// ---- plural rules ----

TEST(Locale, PluralRules) {
    // The variant is the zero-based index into a key's array of texts. Forms that look alike
    // differ at the edges: 21 gives 0 in Russian and Serbian but 2 in Polish, and 12 gives 2 in
    // Polish although 22 gives 1. Romanian goes by the last two digits, so 101 is back at 1 while
    // 100 gives 2. Negative counts land past the usual variants, as with Russian -1 giving 3. A
    // form outside the enumeration acts like Latin: 1 gives 0 and 2 gives 1.
    struct Row {
        PluralForm form;
        int n;
        int variant;
    };
    const Row rows[] = {
        {PluralForm::Asian, 1, 0},       {PluralForm::Asian, 5, 0},           {PluralForm::Latin, 1, 0},
        {PluralForm::Latin, 0, 1},       {PluralForm::Latin, 5, 1},           {PluralForm::French, 0, 0},
        {PluralForm::French, 1, 0},      {PluralForm::French, 2, 1},          {PluralForm::Czech, 1, 0},
        {PluralForm::Czech, 4, 1},       {PluralForm::Czech, 5, 3},           {PluralForm::Czech, 0, 3},
        {PluralForm::Polish, 1, 0},      {PluralForm::Polish, 22, 1},         {PluralForm::Polish, 12, 2},
        {PluralForm::Polish, 5, 2},      {PluralForm::Polish, 21, 2},         {PluralForm::Polish, -3, 3},
        {PluralForm::Serbian, 21, 0},    {PluralForm::Serbian, 11, 2},        {PluralForm::Serbian, 23, 1},
        {PluralForm::Serbian, 13, 2},    {PluralForm::Romanian, 1, 0},        {PluralForm::Romanian, 0, 1},
        {PluralForm::Romanian, 19, 1},   {PluralForm::Romanian, 20, 2},       {PluralForm::Romanian, 100, 2},
        {PluralForm::Romanian, 101, 1},  {PluralForm::Ukrainian, 22, 1},      {PluralForm::Ukrainian, 11, 2},
        {PluralForm::Welsh, 0, 0},       {PluralForm::Welsh, 3, 3},           {PluralForm::Welsh, 6, 4},
        {PluralForm::Welsh, 7, 5},       {PluralForm::Welsh, 4, 5},           {PluralForm::Russian, 1, 0},
        {PluralForm::Russian, 3, 1},     {PluralForm::Russian, 5, 2},         {PluralForm::Russian, 11, 2},
        {PluralForm::Russian, 21, 0},    {PluralForm::Russian, 22, 1},        {PluralForm::Russian, 112, 2},
        {PluralForm::Russian, -1, 3},    {PluralForm::Slovenian, 101, 1},     {PluralForm::Slovenian, 102, 2},
        {PluralForm::Slovenian, 104, 3}, {PluralForm::Slovenian, 105, 0},     {PluralForm::Gaelic, 1, 0},
        {PluralForm::Gaelic, 2, 1},      {PluralForm::Gaelic, 0, 2},          {PluralForm::Gaelic, 6, 2},
        {PluralForm::Gaelic, 7, 3},      {PluralForm::Gaelic, 10, 3},         {PluralForm::Gaelic, 11, 4},
        {PluralForm::Arabic, 0, 0},      {PluralForm::Arabic, 2, 2},          {PluralForm::Arabic, 3, 3},
        {PluralForm::Arabic, 11, 4},     {PluralForm::Arabic, 100, 5},        {PluralForm::Arabic, 102, 5},
        {PluralForm::Arabic, -4, 5},     {static_cast<PluralForm>(99), 1, 0}, {static_cast<PluralForm>(99), 2, 1},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Locale::GetPluralVariant(row.form, row.n), row.variant) << EnumName(row.form) << " " << row.n;
    }
}

// ---- resolving keys ----

class LocaleStrings : public ::testing::Test {
protected:
    // Both files must be on disk before Load, and the locales can only be fetched after it. A
    // failed assertion here is fatal, so GoogleTest skips the test body and no test dereferences a
    // null locale.
    void SetUp() override {
        resources.WriteLocale("zh_CN", LocaleFile("zh_CN", R"({"PLAY": "zh play", "EXIT": "zh exit"})"));
        // EXIT is missing here but present in the Chinese file, which is what the fallback test
        // needs. HOURS and WEEK hold empty variants, and DAY_TITLE has fewer variants than the
        // Latin rule can ask for.
        resources.WriteLocale("en_US", LocaleFile("en_US", R"({
                "PLAY": "play", "MINUTES": ["{NUM} minute", "{NUM} minutes"], "HOURS": ["{NUM} hour", ""],
                "DAY_TITLE": ["only"], "WEEK": ["", "", "third"], "CITY": "{CITY} and {CITY}.", "MODE": "{NUM}{NUM} {MODE}",
                "GAME_OVER": "Game Over In {CITY}", "TODAY": "{NUM} left"})",
                                                  R"("pluralForm": "Latin")"));
        LocaleDatabase::Instance().Load();
        english = LocaleDatabase::Instance().GetLocale("en_US");
        chinese = LocaleDatabase::Instance().GetLocale("zh_CN");
        ASSERT_TRUE(english && chinese);
    }

    // Returns only the text and drops the locale that supplied it; tests that care about the
    // fallback call GetString themselves. A bare StringId converts to a key without a count.
    std::string Text(const StringKey& key) { return english->GetString(key).Text(); }

    // Declared first and so destroyed last, after both locale pointers have been released.
    ScratchResources resources;
    std::shared_ptr<const Locale> english;
    std::shared_ptr<const Locale> chinese;
};

TEST_F(LocaleStrings, PluralVariantsClampAndSkipEmptyOnes) {
    // This fills only the {NUM} placeholder. The variant is picked from the count passed to the
    // key separately, so each call has to give both.
    auto num = [](const char* v) { return MakeStringParameters({{StringParameterId::NUM, v}}); };
    EXPECT_EQ(Text(StringKey(StringId::MINUTES, 1, num("1"))), "1 minute");
    EXPECT_EQ(Text(StringKey(StringId::MINUTES, 5, num("5"))), "5 minutes");
    // Latin asks for variant 1 at a count of 5, but the array has only index 0, so the index is
    // clamped to the last one.
    EXPECT_EQ(Text(StringKey(StringId::DAY_TITLE, 5)), "only");         // one variant serves every count
    EXPECT_EQ(Text(StringKey(StringId::HOURS, 5, num("5"))), "5 hour"); // the chosen variant is empty
    // A count of 1 asks for index 0, which is empty, as is index 1, so the search ends at index 2.
    // For HOURS it went the other way, from index 1 back to 0.
    EXPECT_EQ(Text(StringKey(StringId::WEEK, 1)), "third");
    // A key that is not plural takes the first variant whatever its count would say.
    EXPECT_EQ(Text(StringKey(StringId::MINUTES, num("7"))), "7 minute");
}

TEST_F(LocaleStrings, ParametersAreSubstitutedOnce) {
    // Every occurrence of a set placeholder is replaced, here both {NUM}, and one without a value
    // stays in the text as written.
    EXPECT_EQ(Text(StringKey(StringId::MODE, MakeStringParameters({{StringParameterId::NUM, "3"}}))), "33 {MODE}");
    // A value that is itself the placeholder stays literally.
    EXPECT_EQ(Text(StringKey(StringId::TODAY, MakeStringParameters({{StringParameterId::NUM, "{NUM}"}}))),
              "{NUM} left");
    // A value ending in a full stop before a full stop of the text leaves one full stop.
    EXPECT_EQ(Text(StringKey(StringId::CITY, MakeStringParameters({{StringParameterId::CITY, "St."}}))), "St. and St.");
    // Parameters go in the order they were set: a value may hold a later placeholder.
    EXPECT_EQ(Text(StringKey(StringId::MODE, MakeStringParameters({{StringParameterId::NUM, "{MODE}"},
                                                                   {StringParameterId::MODE, "x"}}))),
              "xx x");
    // Without parameters the placeholders stay.
    EXPECT_EQ(Text(StringId::GAME_OVER), "Game Over In {CITY}");
}

// Lookup goes from the locale itself to Chinese and then to the key's own name. The result carries
// the locale that the text came from, and a bare name is attributed to Chinese, not to the locale
// that was asked.
TEST_F(LocaleStrings, MissingKeysFallBackToChineseThenToTheName) {
    LocalizedString exit = english->GetString(StringId::EXIT);
    EXPECT_EQ(exit.Text(), "zh exit");
    EXPECT_EQ(exit.GetLocale(), chinese);
    LocalizedString missing = english->GetString(StringId::GAME_OVER_BLURB_DAYS);
    EXPECT_EQ(missing.Text(), "GAME_OVER_BLURB_DAYS");
    EXPECT_EQ(missing.GetLocale(), chinese);
    EXPECT_EQ(chinese->GetString(StringId::MENU).Text(), "MENU");
    // An id outside the enumeration has no name, so its number is shown instead.
    EXPECT_EQ(english->GetString(static_cast<StringId>(123456)).Text(), "123456");
    EXPECT_TRUE(english->HasString(StringId::PLAY));
    // HasString looks only at the locale's own table: EXIT is reported as absent even though
    // GetString finds a text for it through the fallback.
    EXPECT_FALSE(english->HasString(StringId::EXIT));
    EXPECT_EQ(english->GetString(StringId::PLAY).GetLocale(), english);
}

TEST_F(LocaleStrings, NounsAreLowerCasedUnlessTheLocaleCapitalisesThem) {
    // Lower-casing runs over the whole text, so the placeholder's name changes with it.
    EXPECT_EQ(english->GetNoun(StringId::GAME_OVER), "game over in {city}");
    auto german = LocaleFromText(R"({"id": "de", "capitaliseNouns": true, "stringTable": {"CITY": "Stadt"}})");
    EXPECT_EQ(german->GetNoun(StringId::CITY), "Stadt");
    // Letters beyond ASCII must change too. Ÿ is U+0178 and its small form is U+00FF, so a fixed
    // offset between the cases would not do.
    auto russian = LocaleFromText(R"({"id": "ru", "stringTable": {"CITY": "ГОРОД Ÿ"}})");
    EXPECT_EQ(russian->GetNoun(StringId::CITY), "город ÿ");
    auto turkish = LocaleFromText(R"({"id": "tr", "stringTable": {"CITY": "İSTANBUL IRMAK"}})");
    EXPECT_EQ(turkish->GetNoun(StringId::CITY), "istanbul ırmak");
}

TEST_F(LocaleStrings, LocalizedStringsCompareByLocaleObjectAndText) {
    LocalizedString a = english->GetString(StringId::PLAY);
    LocalizedString b = english->GetString(StringId::PLAY);
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<LocalizedString>()(a), std::hash<LocalizedString>()(b));
    // The same text from another locale is a different string, because the comparison includes the
    // locale object. Equal strings must also hash alike to work as keys in unordered containers.
    EXPECT_NE(a, LocalizedString(chinese, "play"));
    // No font is loaded here, so nothing has a width.
    EXPECT_EQ(a.GetWidth(Font(Font::Helvetica, 24, Font::Style::Regular, true)), 0.0f);
}

// Two parameter objects with identical contents make unequal keys; only sharing the same object
// makes them equal. Anyone comparing keys to detect a change has to keep the parameter object and
// not rebuild it.
TEST(StringKey, EqualityIsByParameterObject) {
    auto first = MakeStringParameters({{StringParameterId::NUM, "3"}});
    auto second = MakeStringParameters({{StringParameterId::NUM, "3"}});
    EXPECT_EQ(StringKey(StringId::PLAY, 2, first), StringKey(StringId::PLAY, 2, first));
    EXPECT_NE(StringKey(StringId::PLAY, 2, first), StringKey(StringId::PLAY, 2, second));
    EXPECT_NE(StringKey(StringId::PLAY, 2, first), StringKey(StringId::PLAY, 3, first));
    // A count of 0 is still a plural key, so it differs from a key that has no count.
    EXPECT_NE(StringKey(StringId::PLAY, 0), StringKey(StringId::PLAY));
    EXPECT_EQ(StringKey(StringId::PLAY), StringKey(StringId::PLAY));
    StringParameters parameters{{StringParameterId::CITY, "a"}, {StringParameterId::NUM, "1"}};
    // Setting an id again replaces its value in place, so CITY stays first. The position matters
    // because substitution runs in the order of the entries.
    parameters.Set(StringParameterId::CITY, "b");
    EXPECT_EQ(parameters.Entries().front(), (StringParameters::Entry{StringParameterId::CITY, "b"}));
}

TEST(StringKey, FractionalCountsRoundAwayFromOne) {
    struct Row {
        float amount;
        int count;
    };
    // Below one the amount rounds down and above one it rounds up, so among fractions near it only
    // exactly 1 gives the count 1: 0.5 becomes 0 and 1.01 becomes 2. 1e20 does not fit an int, and
    // converting it directly would be undefined, so it is held at INT_MAX.
    for (Row row : {Row{0.5f, 0}, Row{-0.5f, -1}, Row{1.0f, 1}, Row{1.01f, 2}, Row{2.5f, 3}, Row{1e20f, INT_MAX}}) {
        StringKey key(StringId::PLAY, row.amount);
        EXPECT_TRUE(key.IsPlural());
        EXPECT_EQ(key.Count(), row.count) << row.amount;
    }
}

// ---- numbers, durations, weekdays ----

TEST(Locale, FormatNumberForEveryGrouping) {
    struct Row {
        int number;
        const char* comma;
        const char* space;
        const char* period;
        const char* tenThousands;
        const char* hundreds;
    };
    // Ten-thousands grouping cuts every four digits, so 1234 has no separator and 12345 becomes
    // 1,2345. The last column cuts three digits and then pairs: 1234567 becomes 12,34,567. INT_MIN
    // is included because its magnitude does not fit an int, so negating it as one would overflow.
    const Row rows[] = {
        {0, "0", "0", "0", "0", "0"},
        {123, "123", "123", "123", "123", "123"},
        {1234, "1,234", "1 234", "1.234", "1234", "1,234"},
        {12345, "12,345", "12 345", "12.345", "1,2345", "12,345"},
        {123456, "123,456", "123 456", "123.456", "12,3456", "1,23,456"},
        {1234567, "1,234,567", "1 234 567", "1.234.567", "123,4567", "12,34,567"},
        {2147483647, "2,147,483,647", "2 147 483 647", "2.147.483.647", "21,4748,3647", "2,14,74,83,647"},
        {-1234, "-1,234", "-1 234", "-1.234", "-1234", "-1,234"},
        {INT_MIN, "-2,147,483,648", "-2 147 483 648", "-2.147.483.648", "-21,4748,3648", "-2,14,74,83,648"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Locale::FormatNumber(row.number, DigitGrouping::COMMA_THOUSANDS), row.comma);
        EXPECT_EQ(Locale::FormatNumber(row.number, DigitGrouping::SPACE_THOUSANDS), row.space);
        EXPECT_EQ(Locale::FormatNumber(row.number, DigitGrouping::PERIOD_THOUSANDS), row.period);
        EXPECT_EQ(Locale::FormatNumber(row.number, DigitGrouping::COMMA_TEN_THOUSANDS), row.tenThousands);
        EXPECT_EQ(Locale::FormatNumber(row.number, DigitGrouping::COMMA_THOUSANDS_HUNDREDS), row.hundreds);
        // A grouping outside the enumeration falls back to commas at thousands.
        EXPECT_EQ(Locale::FormatNumber(row.number, static_cast<DigitGrouping>(42)), row.comma);
    }
}

TEST(Locale, FormatMinutesSwitchesToHoursAtTwoHours) {
    auto locale = LocaleFromText(R"({"id": "fr", "digitGrouping": "SPACE_THOUSANDS", "stringTable": {}})");
    struct Row {
        int minutes;
        StringId id;
        int count;
        const char* num;
    };
    // Hours are whole and cut off, not rounded: 179 / 60 gives 2. 600000 minutes give the plain
    // count 10000 for choosing the plural, while the {NUM} text is grouped the locale's way as "10
    // 000".
    for (Row row :
         {Row{0, StringId::MINUTES, 0, "0"}, Row{119, StringId::MINUTES, 119, "119"}, Row{120, StringId::HOURS, 2, "2"},
          Row{179, StringId::HOURS, 2, "2"}, Row{600000, StringId::HOURS, 10000, "10 000"}}) {
        StringKey key = locale->FormatMinutes(row.minutes);
        EXPECT_EQ(key.Id(), row.id) << row.minutes;
        EXPECT_TRUE(key.IsPlural());
        EXPECT_EQ(key.Count(), row.count);
        ASSERT_TRUE(key.Parameters());
        EXPECT_EQ(*key.Parameters()->Get(StringParameterId::NUM), row.num);
    }
}

// The argument is a column counted from the locale's first weekday, so column 0 is Monday or
// Sunday depending on startOfWeek.
TEST(Locale, DayLabelsFollowTheFirstDayOfTheWeek) {
    auto monday = LocaleFromText(R"({"id": "de", "startOfWeek": "MONDAY", "stringTable": {}})");
    auto sunday = LocaleFromText(R"({"id": "en_US", "startOfWeek": "SUNDAY", "stringTable": {}})");
    EXPECT_EQ(monday->GetDayLabel(0), StringId::MONDAY);
    EXPECT_EQ(monday->GetDayLabel(6), StringId::SUNDAY);
    EXPECT_EQ(sunday->GetDayLabel(0), StringId::SUNDAY);
    EXPECT_EQ(sunday->GetDayLabel(1), StringId::MONDAY);
    EXPECT_EQ(sunday->GetDayLabel(6), StringId::SATURDAY);
    // Columns wrap around by sevens: 9 becomes 2, which is Wednesday. For -1 the C++ remainder is
    // -1, so it must be lifted to 6 to reach Sunday.
    EXPECT_EQ(monday->GetDayLabel(9), StringId::WEDNESDAY);
    EXPECT_EQ(monday->GetDayLabel(-1), StringId::SUNDAY); // any column maps into the week
}

// ---- case endings ----

TEST(Locale, CaseEndings) {
    enum class Case { Dative, Locative, Illative };
    // In Hungarian the last vowel picks the ending: Szöul has u and takes "ban", Budapest has e
    // and takes "ben". A final a or i is lengthened first, and a name without a vowel takes "ban".
    // Finnish doubles a final vowel and adds n, so Tukholma becomes Tukholmaan.
    struct Row {
        const char* id;
        Case form;
        const char* noun;
        const char* expected;
    };
    const Row rows[] = {
        {"hr", Case::Dative, "Pariz", "Parizu"},
        {"hr", Case::Dative, "Moskva", "Moskvi"},
        {"hr", Case::Dative, "Oslo", "Oslu"},
        {"hr", Case::Dative, "Nova Gorica", "Nova Gorici"}, // the whole name
        {"sr@latin", Case::Dative, "Moskva", "Moskvi"},
        {"sr_CS", Case::Dative, "Kairo", "Kairu"}, // the Latin-script Serbian file
        {"sr_CS", Case::Locative, "klasičin", "klasičnom"},
        {"hr", Case::Locative, "klasičin", "klasičnom"},
        {"hr", Case::Locative, "in", "nom"},
        {"hr", Case::Locative, "Zen", "Zen"},
        {"sr", Case::Dative, "Москва", "Москви"},
        {"sr", Case::Dative, "Oslo", "Osl\u0443"},
        {"sr", Case::Dative, "\u041A\u0430\u0438\u0440\u043E", "\u041A\u0430\u0438\u0440\u0443"}, // a Cyrillic o: Каиро, Каиру
        {"sr", Case::Dative, "\u0411\u0435\u0440\u043B\u0438\u043D", "\u0411\u0435\u0440\u043B\u0438\u043D\u0443"},
        {"sr", Case::Locative, "класичин", "класичном"},
        {"hu", Case::Dative, "Budapest", "Budapestben"},
        {"hu", Case::Dative, "Róma", "Rómában"},
        {"hu", Case::Dative, "Helsinki", "Helsinkíben"},
        {"hu", Case::Dative, "Isztambul", "Isztambulban"},
        {"hu", Case::Dative, "Szöul", "Szöulban"},
        {"hu", Case::Dative, "Ürümqi", "Ürümqíben"},
        {"hu", Case::Dative, "Xyz", "Xyzban"},
        {"hu", Case::Locative, "Budapest", "Budapest"},
        {"pl", Case::Dative, "Nowy Jork", "Nowym Jorku"},
        {"pl", Case::Dative, "Ameryka Północna", "Ameryce Północnej"},
        {"pl", Case::Dative, "Paryż", "Paryżu"},
        {"pl", Case::Dative, "Berlin", "Berlinie"},
        {"pl", Case::Dative, "Kair", "Kairze"},
        {"pl", Case::Dative, "Moskwa", "Moskwa"},
        {"pl", Case::Dative, "Hong  Kong", "Hongu  Kongu"},
        {"pl", Case::Locative, "Osaka", "Osace"},
        {"fi", Case::Illative, "Helsinki", "Helsinkiin"},
        {"fi", Case::Illative, "Tukholma", "Tukholmaan"},
        {"fi", Case::Illative, "Kööpenhamina", "Kööpenhaminaan"},
        {"fi", Case::Illative, "Manchester", "Manchesteriin"},
        {"fi", Case::Illative, "Soul", "Soul"},
        {"fi", Case::Illative, "y", "y"},
        {"fi", Case::Dative, "Helsinki", "Helsinki"},
        {"de", Case::Dative, "Berlin", "Berlin"},
        {"pl", Case::Illative, "Berlin", "Berlin"},
        {"hr", Case::Dative, "", ""},
        {"hu", Case::Dative, "", ""},
    };
    for (const Row& row : rows) {
        // The id alone selects the rules; the string table can stay empty.
        auto locale = LocaleFromText(std::string(R"({"id": ")") + row.id + R"(", "stringTable": {}})");
        std::string result = row.form == Case::Dative     ? locale->DativeFormat(row.noun)
                             : row.form == Case::Locative ? locale->LocativeFormat(row.noun)
                                                          : locale->IllativeFormat(row.noun);
        EXPECT_EQ(result, row.expected) << row.id << " " << row.noun;
    }
}

// ---- line breaking ----

namespace {
// Walks a text the way a label does and lists its tokens, with "|" for each skipped space or line
// feed. GetNextToken takes the byte index by reference and moves it past the token it returns. The
// guard limits the walk to 100 steps, so a token that failed to advance cannot hang the test.
std::vector<std::string> Tokens(const Locale& locale, std::string_view text, int start = 0) {
    std::vector<std::string> pieces;
    int index = start;
    for (int guard = 0; guard < 100; ++guard) {
        int before = index;
        std::string piece(locale.GetNextToken(text, index));
        if (piece.empty()) {
            // An empty result must leave the index alone, since the caller decides whether to skip
            // a separator or stop.
            EXPECT_EQ(index, before);
            // The label skips spaces and line feeds itself.
            if (index < static_cast<int>(text.size()) && (text[index] == ' ' || text[index] == '\n')) {
                pieces.push_back("|");
                ++index;
                continue;
            }
            // Nothing was returned and no separator is next, so the text is finished or cannot be
            // split further.
            break;
        }
        pieces.push_back(piece);
    }
    return pieces;
}
} // namespace

TEST(Locale, TokensWithoutRulesBreakAtSpacesAndAfterHyphens) {
    // Without lineBreakRules only spaces, line feeds and hyphens separate tokens. The hyphen stays
    // with the part before it, giving "big-" and "city".
    auto locale = LocaleFromText(R"({"id": "en_US", "stringTable": {}})");
    EXPECT_EQ(Tokens(*locale, "Two big-city\nlines"),
              (std::vector<std::string>{"Two", "|", "big-", "city", "|", "lines"}));
    EXPECT_EQ(Tokens(*locale, "Übergröße straße"), (std::vector<std::string>{"Übergröße", "|", "straße"}));
    // An index past the end of the text gives an empty token and is left as it was, not pulled
    // back to the length.
    int index = 99;
    EXPECT_EQ(locale->GetNextToken("short", index), "");
    EXPECT_EQ(index, 99);
}

TEST(Locale, TokensWithRulesKeepForbiddenBreaksTogether) {
    auto locale = LocaleFromText(R"({"id": "zh_CN", "lineBreakRules": {"cannotStartLines": "）。",
        "cannotEndLines": "（", "cannotSplit": "—"}, "stringTable": {}})");
    // Ideographs are normally tokens of their own. The opening bracket may not end a line, so it
    // takes 很 with it, and the closing bracket and full stop may not start one, so they join 好.
    EXPECT_EQ(Tokens(*locale, "我们（很好）。ab12"),
              (std::vector<std::string>{"我", "们", "（很", "好）。", "ab", "12"}));
    // A character that may not be split holds on to both neighbours, so the whole text is one
    // token.
    EXPECT_EQ(Tokens(*locale, "a——b"), (std::vector<std::string>{"a——b"}));
    // Any numeric characters stay together, ASCII letters too, but not letters with digits.
    EXPECT_EQ(Tokens(*locale, "١٢3x"), (std::vector<std::string>{"١٢3", "x"}));
    // Malformed bytes still move the index forward.
    std::vector<std::string> broken = Tokens(*locale, "\xff\xfe\xc3");
    // One token per byte. The last byte opens a two-byte sequence that never continues, so
    // decoding must not run past the end of the text.
    EXPECT_EQ(broken.size(), 3u);
}

// ---- dates and times ----

TEST(Locale, DatesAndTimesUseTheCulturesShortPatterns) {
    // Single-digit month, day and minute show which patterns pad with zeros, and hour 15 tells
    // 12-hour clocks from 24-hour ones.
    const DateTime afternoon(2024, 3, 7, 15, 5, 9);
    const DateTime morning(2024, 3, 7, 9, 30);
    struct Row {
        const char* id;
        const char* date;
        const char* time;
    };
    // Thai counts Buddhist years, so 2024 + 543 gives 2567. The id "xx" has no culture of its own
    // and gets padded month/day/year with a 24-hour clock.
    const Row rows[] = {
        {"en_US", "3/7/2024", "3:05 PM"},  {"en_GB", "07/03/2024", "15:05"},   {"de", "07.03.2024", "15:05"},
        {"ko", "2024-03-07", "오후 3:05"}, {"th", "7/3/2567", "15:05"},        {"zh_TW", "2024/3/7", "下午 03:05"},
        {"hu", "2024. 03. 07.", "15:05"},  {"bg", "7.03.2024 г.", "15:05 ч."}, {"xx", "03/07/2024", "15:05"},
        {"fi", "7.3.2024", "15.05"},
    };
    for (const Row& row : rows) {
        auto locale = LocaleFromText(std::string(R"({"id": ")") + row.id + R"(", "stringTable": {}})");
        EXPECT_EQ(locale->FormatDate(afternoon), row.date) << row.id;
        EXPECT_EQ(locale->FormatTime(afternoon), row.time) << row.id;
        EXPECT_EQ(locale->FormatDateTime(afternoon), std::string(row.date) + " " + row.time) << row.id;
    }
    auto arabic = LocaleFromText(R"({"id": "ar", "stringTable": {}})");
    EXPECT_EQ(arabic->CultureName(), "ar-EG");
    EXPECT_EQ(arabic->FormatTime(afternoon), "\uFEE1 03:05");
    EXPECT_EQ(arabic->FormatTime(morning), "\uFEB9 09:30");

    auto english = LocaleFromText(R"({"id": "en_US", "stringTable": {"THURSDAY": "Thursday"}})");
    EXPECT_EQ(english->FormatDateTime(afternoon, "yyyy-MM-dd HH:mm:ss"), "2024-03-07 15:05:09");
    // Text in single quotes is copied as it is, so the letters of 'at' are not read as pattern
    // letters.
    EXPECT_EQ(english->FormatDateTime(afternoon, "dddd d MMM yy 'at' h tt"), "Thursday 7 Mar 24 at 3 PM");
    // A single letter names a standard pattern: "T" is the culture's long time with seconds, and
    // "s" is the sortable form, which does not follow the culture.
    EXPECT_EQ(english->FormatDateTime(afternoon, "T"), "3:05:09 PM");
    EXPECT_EQ(english->FormatDateTime(afternoon, "s"), "2024-03-07T15:05:09");
}

TEST(Locale, EnglishLocalesFollowAnEnglishDeviceCulture) {
    auto british = LocaleFromText(R"({"id": "en_GB", "stringTable": {}})");
    const DateTime day(2024, 3, 7, 15, 5);
    // The device's culture replaces the locale's own only when it is English too: en-AU writes the
    // day without padding, while fr-FR is ignored and the British pattern returns.
    Locale::SetDeviceCultureName("en-AU");
    EXPECT_EQ(british->CultureName(), "en-AU");
    EXPECT_EQ(british->FormatDate(day), "7/03/2024");
    Locale::SetDeviceCultureName("fr-FR");
    EXPECT_EQ(british->FormatDate(day), "07/03/2024");
    // The device culture is static and outlives this test, so it has to be reset here or later
    // tests with English locales would format differently.
    Locale::SetDeviceCultureName("");
    EXPECT_EQ(british->CultureName(), "en-GB");
}

TEST(DateTime, WeekdaysAndUnixTime) {
    // Weekdays count from Sunday as 0, so this Thursday is 4.
    EXPECT_EQ(DateTime(2024, 3, 7).DayOfWeek(), 4);
    EXPECT_EQ(DateTime(1970, 1, 1).DayOfWeek(), 4);
    EXPECT_EQ(DateTime(2000, 2, 29).DayOfWeek(), 2);
    EXPECT_EQ(DateTime::FromUnixSecondsUtc(0), DateTime(1970, 1, 1));
    EXPECT_EQ(DateTime::FromUnixSecondsUtc(1709823909), DateTime(2024, 3, 7, 15, 5, 9));
    // Times before 1970 must round down to the day: -1 / 86400 truncates to 0 in C++, which would
    // give the wrong date without a correction.
    EXPECT_EQ(DateTime::FromUnixSecondsUtc(-1), DateTime(1969, 12, 31, 23, 59, 59));
}
