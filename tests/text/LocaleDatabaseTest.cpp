/*
 * Runs the locale database on small locale files written to scratch resources, from loading and
 * ordering through choosing the starting locale to telling registered objects about a change and
 * matching device language codes. All tests share the one database instance, so each writes its
 * files first and then calls Load to replace what an earlier test left there. Results are read
 * back through the list, the current and fallback locales, and the captured log. A fixed platform
 * supplies the system language where a test depends on it, and recording objects show who was
 * notified and in what order.
 */
#include "text/LocaleDatabase.h"

#include "LocaleTestSupport.h"
#include "TestSupport.h"
#include "platform/Platform.h"

#include <gtest/gtest.h>

namespace {

// Reports a chosen system language, which Load asks for when it picks the default locale. It takes
// effect only while a ScopedInstall of it is alive.
class FixedLocalePlatform : public Platform {
public:
    explicit FixedLocalePlatform(std::string localeId) : id(std::move(localeId)) {}
    std::string LocaleId() override { return id; }

private:
    std::string id;
};

// Adds an entry such as "first:fr" to a journal shared by several recorders, so that one vector
// shows the order of calls across objects. The journal is held by reference and must outlive every
// recorder that can still be called.
class RecordingLocalized : public ILocalized {
public:
    RecordingLocalized(std::vector<std::string>& journal, std::string label) : calls(journal), name(std::move(label)) {}
    void HandleLocaleChanged(const Locale& newLocale) override { calls.push_back(name + ":" + newLocale.Id()); }

private:
    std::vector<std::string>& calls;
    std::string name;
};

// Walks the list by index, so the result keeps the database's own order and comparing it also
// checks the sorting.
std::vector<std::string> Ids(const LocaleDatabase& database) {
    std::vector<std::string> ids;
    for (int i = 0; i < database.LocaleCount(); ++i) {
        ids.push_back(database.GetLocale(i)->Id());
    }
    return ids;
}

} // namespace

TEST(LocaleDatabase, BadFilesAreLoggedAndSkippedAndStartUpGoesOn) {
    ScratchResources resources;
    resources.WriteLocale("zh_CN", LocaleFile("zh_CN", R"({"PLAY": "p"})", R"("charset": "chinese")"));
    resources.WriteLocale("ar", "{\"id\": \"ar\", \"stringTable\": {");  // does not parse
    resources.WriteLocale("bg", R"({"id": "bg", "name": "Bulgarian"})"); // no string table
    resources.WriteLocale("ca", R"(["not", "an", "object"])");           // not a locale
    resources.WriteLocale("cs", LocaleFile("cs", "{}", R"("isComplete": false, "charset": "czech")"));
    resources.WriteLocale("da", LocaleFile("da", "{}"));
    // The length is passed explicitly because the data begins with a zero byte: built from the
    // bare literal, the string would end there and the file would be empty.
    resources.WriteLocale("de", std::string("\0\xff{", 3));

    LogCapture log;
    LocaleDatabase& database = LocaleDatabase::Instance();
    // Load reports success although five of the seven files written here are unusable; only da and
    // zh_CN remain.
    EXPECT_TRUE(database.Load());

    EXPECT_TRUE(log->Contains("LocaleDatabase: Failed to load JSON for locale 'Locales/ar'."));
    EXPECT_TRUE(log->Contains("LocaleDatabase: Failed to load JSON for locale 'Locales/de'."));
    EXPECT_TRUE(log->Contains("LocaleDatabase: Failed to parse JSON for locale 'Locales/bg'."));
    EXPECT_TRUE(log->Contains("LocaleDatabase: Failed to parse JSON for locale 'Locales/ca'."));
    EXPECT_TRUE(log->Contains("LocaleDatabase: Skipping incomplete locale 'cs'."));
    EXPECT_TRUE(log->Contains("LocaleDatabase: Failed to load JSON for locale 'Locales/en_US'.")); // missing file
    EXPECT_TRUE(log->Contains("LocaleDatabase: Failed to load JSON for locale 'Locales/zh_TW'."));
    EXPECT_TRUE(log->Contains("LocaleDatabase: Changing locale to zh_CN."));
    bool timed = false;
    for (const std::string& line : log->Texts()) {
        // Only the fixed beginning and the final period are compared, as the middle of the message
        // is not fixed. The prefix test comes first, so back() is not called on an empty line.
        timed |= line.rfind("LocaleDatabase: Loaded locales in ", 0) == 0 && line.back() == '.';
    }
    EXPECT_TRUE(timed);

    // The files were written with zh_CN first, so this order comes from the database and not from
    // the order of writing.
    EXPECT_EQ(Ids(database), (std::vector<std::string>{"da", "zh_CN"}));
    EXPECT_EQ(database.Charsets(), (std::vector<std::string>{"latin", "chinese"})); // not the skipped "czech"
    EXPECT_EQ(database.FallbackLocale()->Id(), "zh_CN");
    EXPECT_EQ(database.CurrentLocaleId(), std::optional<std::string>("zh_CN"));
    EXPECT_EQ(database.DefaultLocaleId(), "zh_CN");
}

TEST(LocaleDatabase, WithoutTheFallbackLocaleTheFirstLoadedOneIsCurrent) {
    ScratchResources resources;
    resources.WriteLocale("fr", LocaleFile("fr"));
    resources.WriteLocale("de", LocaleFile("de"));
    LogCapture log;
    LocaleDatabase& database = LocaleDatabase::Instance();
    database.Load();
    // Without zh_CN there is no fallback, and the current locale becomes the first in the list: de
    // sorts before fr, although it was written second.
    EXPECT_EQ(database.FallbackLocale(), nullptr);
    EXPECT_TRUE(log->Contains("LocaleDatabase: The fallback locale 'zh_CN' did not load."));
    EXPECT_EQ(database.CurrentLocaleId(), std::optional<std::string>("de"));
    // Texts still resolve: a missing one shows its key name.
    EXPECT_EQ(database.CurrentLocale()->GetString(StringId::PLAY).Text(), "PLAY");
}

TEST(LocaleDatabase, ListIsOrderedByIdAndRepeatedIdsGoFirst) {
    ScratchResources resources;
    resources.WriteLocale("zh_CN", LocaleFile("zh_CN"));
    resources.WriteLocale("fr", R"({"id": "fr", "name": "first", "stringTable": {}})");
    // The id comes from the file's content, not from its name: the file "it" yields a second
    // locale called fr, just as the file "am" yields AM.
    resources.WriteLocale("it", R"({"id": "fr", "name": "second", "stringTable": {}})");
    resources.WriteLocale("en_US", LocaleFile("en_US"));
    resources.WriteLocale("am", LocaleFile("AM"));
    LocaleDatabase& database = LocaleDatabase::Instance();
    database.Load();
    EXPECT_EQ(Ids(database), (std::vector<std::string>{"AM", "en_US", "fr", "fr", "zh_CN"}));
    // Of the two locales called fr, the one from the file "it" stands at index 2, ahead of the
    // other. Lookup by id gives the same one, so a repeated id hides the earlier locale.
    EXPECT_EQ(database.GetLocale(2)->Name(), std::optional<std::string>("second"));
    EXPECT_EQ(database.GetLocale("fr")->Name(), std::optional<std::string>("second"));
    EXPECT_EQ(database.GetIndex(database.GetLocale("zh_CN").get()), 4);
    EXPECT_EQ(database.GetIndex(nullptr), -1);
    // With five locales the valid indices are 0 to 4, so 5 and -1 lie just outside and give null.
    // Lookup by id is case-sensitive: "FR" does not find fr.
    EXPECT_EQ(database.GetLocale(5), nullptr);
    EXPECT_EQ(database.GetLocale(-1), nullptr);
    EXPECT_EQ(database.GetLocale("FR"), nullptr);
}

TEST(LocaleDatabase, StartsInThePlatformsLocaleWhenItLoaded) {
    ScratchResources resources;
    resources.WriteLocale("zh_CN", LocaleFile("zh_CN"));
    resources.WriteLocale("fr", LocaleFile("fr"));
    {
        // The platform is declared before its installation, so it is destroyed after it and is
        // never left installed when dead.
        FixedLocalePlatform platform("fr");
        Platform::ScopedInstall installed(platform);
        LocaleDatabase::Instance().Load();
        EXPECT_EQ(LocaleDatabase::Instance().DefaultLocaleId(), "fr");
        EXPECT_EQ(LocaleDatabase::Instance().CurrentLocaleId(), std::optional<std::string>("fr"));
    }
    {
        // No de file was written, so the default goes back to zh_CN. Loading again also shows that
        // fr from the block above does not linger as the default.
        FixedLocalePlatform platform("de");
        Platform::ScopedInstall installed(platform);
        LocaleDatabase::Instance().Load();
        EXPECT_EQ(LocaleDatabase::Instance().DefaultLocaleId(), "zh_CN");
    }
}

TEST(LocaleDatabase, LocaleChangesReachLiveRegisteredObjectsInOrder) {
    ScratchResources resources;
    resources.WriteLocale("zh_CN", LocaleFile("zh_CN"));
    resources.WriteLocale("fr", LocaleFile("fr"));
    LocaleDatabase& database = LocaleDatabase::Instance();
    database.Load();
    // Services made on first use (the message system, the daily challenge) stay registered for the whole run; a
    // locale change first drops registrations of objects that earlier tests destroyed.
    database.SetCurrentLocaleId("zh_CN");
    // Later counts are taken relative to this one, because the number of services depends on which
    // tests ran before.
    const int services = database.LocalizedObjectCount();

    std::vector<std::string> calls;
    RecordingLocalized first(calls, "first");
    // Held on the heap so that it can be destroyed while still registered, which the stack objects
    // around it cannot be.
    auto gone = std::make_unique<RecordingLocalized>(calls, "gone");
    RecordingLocalized last(calls, "last");
    RecordingLocalized removed(calls, "removed");
    database.AddLocalizedObject(first);
    database.AddLocalizedObject(*gone);
    database.AddLocalizedObject(last);
    database.AddLocalizedObject(removed);
    database.RemoveLocalizedObject(removed);
    database.RemoveLocalizedObject(removed); // nothing left to remove
    gone.reset();

    database.SetCurrentLocaleId("fr");
    // "gone" was destroyed and "removed" was withdrawn, so neither appears; the other two are
    // called in the order they were added.
    EXPECT_EQ(calls, (std::vector<std::string>{"first:fr", "last:fr"}));
    EXPECT_EQ(database.LocalizedObjectCount(), services + 2); // the dead registration was dropped

    // The same locale again still notifies; an unknown one logs and changes nothing.
    calls.clear();
    database.SetCurrentLocaleId("fr");
    EXPECT_EQ(calls, (std::vector<std::string>{"first:fr", "last:fr"}));
    calls.clear();
    LogCapture log;
    database.SetCurrentLocaleId("xx");
    // The message is written before the id is known to exist, so it does not prove a change. The
    // empty journal and the unchanged current id below do.
    EXPECT_TRUE(log->Contains("LocaleDatabase: Changing locale to xx."));
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(database.CurrentLocaleId(), std::optional<std::string>("fr"));

    database.RemoveLocalizedObject(first);
    database.RemoveLocalizedObject(last);
    EXPECT_EQ(database.LocalizedObjectCount(), services);
}

TEST(LocaleDatabase, AHandlerMayDestroyALaterObject) {
    ScratchResources resources;
    resources.WriteLocale("zh_CN", LocaleFile("zh_CN"));
    LocaleDatabase& database = LocaleDatabase::Instance();
    database.Load();

    std::vector<std::string> calls;
    auto victim = std::make_unique<RecordingLocalized>(calls, "victim");
    // Destroys the victim from inside its own notification. It holds the address of the test's
    // unique_ptr, so resetting it ends the object while the database is still going through its
    // registrations.
    struct Killer : ILocalized {
        std::unique_ptr<RecordingLocalized>* target;
        void HandleLocaleChanged(const Locale&) override { target->reset(); }
    } killer;
    killer.target = &victim;
    // The killer has to be registered first: objects are told in order of registration, so the
    // victim is dead by the time its turn comes.
    database.AddLocalizedObject(killer);
    database.AddLocalizedObject(*victim);
    database.SetCurrentLocaleId("zh_CN");
    // A call to the victim would have left "victim:zh_CN" here. Setting the locale that is already
    // current is enough for this test, since that notifies too.
    EXPECT_TRUE(calls.empty());
    database.RemoveLocalizedObject(killer);
}

TEST(LocaleDatabase, MatchLocale) {
    ScratchResources resources;
    for (const char* id : {"zh_CN", "zh_HK", "zh_TW", "en_GB", "en_US", "es_ES", "es_MX", "fr", "no", "pt_BR"}) {
        resources.WriteLocale(id, LocaleFile(id));
    }
    resources.WriteLocale("de", R"({"id": "de", "stringTable": {}})"); // no name: never matched
    LocaleDatabase& database = LocaleDatabase::Instance();
    database.Load();

    struct Row {
        const char* device;
        const char* match; // nullptr: none
    };
    // The rows cover script, region and language. zh-Hant-HK finds its region's file, while
    // zh-Hant without a region goes to zh_TW. en-AU has no file and takes en_GB, es-US takes
    // es_MX, nb is served by no, and pt-PT gets the only Portuguese locale. Hyphen and underscore
    // both separate parts, and input with nothing but separators matches nothing.
    const Row rows[] = {
        {"zh-Hant-HK", "zh_HK"}, {"zh-Hans-CN", "zh_CN"}, {"zh-Hant", "zh_TW"}, {"zh-Hant-TW", "zh_TW"},
        {"zh-SG", "zh_CN"},      {"en-AU", "en_GB"},      {"en-US", "en_US"},   {"en", "en_GB"},
        {"es-US", "es_MX"},      {"es", "es_ES"},         {"nb-NO", "no"},      {"nb", "no"},
        {"fr-CA", "fr"},         {"pt-PT", "pt_BR"},      {"pt_BR", "pt_BR"},   {"de-DE", nullptr},
        {"xx", nullptr},         {"", nullptr},           {"-", nullptr},       {"__--", nullptr},
    };
    for (const Row& row : rows) {
        std::shared_ptr<const Locale> match = database.MatchLocale(row.device);
        if (row.match) {
            // Stops the test on a missing match, since the next line dereferences it.
            ASSERT_TRUE(match) << row.device;
            EXPECT_EQ(match->Id(), row.match) << row.device;
        } else {
            EXPECT_FALSE(match) << row.device;
        }
    }
}

TEST(LocaleDatabase, MatchLocaleFallsBackWithinChinese) {
    ScratchResources resources;
    resources.WriteLocale("zh_CN", LocaleFile("zh_CN"));
    resources.WriteLocale("zh_TW", LocaleFile("zh_TW"));
    LocaleDatabase& database = LocaleDatabase::Instance();
    database.Load();
    // Hong Kong Traditional goes to the other Traditional locale when zh_HK is missing.
    EXPECT_EQ(database.MatchLocale("zh-Hant-HK")->Id(), "zh_TW");

    // The newer scratch resources take over from the first set while that is still alive. The list
    // changes only with the Load that follows, which leaves zh_CN as the sole Chinese locale.
    ScratchResources onlySimplified;
    onlySimplified.WriteLocale("zh_CN", LocaleFile("zh_CN"));
    database.Load();
    // Started after Load, so the log holds only what matching writes. With no Traditional locale
    // left, the search is repeated with zh_CN and says so.
    LogCapture log;
    EXPECT_EQ(database.MatchLocale("zh-Hant")->Id(), "zh_CN");
    EXPECT_TRUE(log->Contains("checking again with lcid: zh_CN"));
}
