// The storage service holds requests until the provider's first load has ended, sends what is left of them in a
// fixed order, passes completions and status on, and keeps its callers informed when a store reports twice.

#include "platform/storage/PersistentStorageService.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A scripted provider: records each request, answers as told, finishes its first load inside Update once asked to.
class ScriptedProvider final : public IPersistentStorageProvider {
public:
    // The fixture owns this record and the provider only refers to it, because the provider itself
    // is handed to the service as a unique_ptr. The tests steer and read the provider through it
    // afterwards.
    struct Script {
        std::vector<std::string> calls;
        // Each completion is kept here uncalled, so a test decides when a store ends, with which
        // result and how often. Entries stay after use, which is why tests clear the list or take
        // the last entry.
        std::vector<std::pair<std::string, NamedStoreCompleted>> stores;
        std::function<void()> loadCompleted;
        bool finishLoad = false;
        bool loaded = false;
        bool accept = true;
        Signal<PersistentStorageServiceStatus> status;
    };
    explicit ScriptedProvider(Script& s) : script(s) {}

    void LoadAll(std::function<void()> loadCompleted) override {
        script.calls.push_back("load");
        // The call is recorded either way, but only the first callback is kept. With two LoadAll
        // calls before the load ends the second callback is dropped, so both callers can hear of
        // the end only if the service keeps them itself.
        if (!script.loaded && !script.loadCompleted) { // a second request after the first load is ignored
            script.loadCompleted = std::move(loadCompleted);
        }
    }
    bool Store(const std::string& filename, const std::vector<std::uint8_t>& data,
               NamedStoreCompleted completed) override {
        script.calls.push_back("store " + filename + " " + std::string(data.begin(), data.end()));
        script.stores.emplace_back(filename, std::move(completed));
        return script.accept;
    }
    bool Delete(const std::string& filename) override {
        script.calls.push_back("delete " + filename);
        return script.accept;
    }
    bool DeletePlayer(const std::string& playerId) override {
        script.calls.push_back("deletePlayer " + playerId);
        return script.accept;
    }
    void Update() override {
        script.calls.push_back("update");
        if (script.finishLoad && script.loadCompleted) {
            // `loaded` is set and the callback taken out of the script before it runs. A LoadAll
            // made from inside the callback is then ignored, and a later Update finds nothing to
            // call.
            script.loaded = true;
            std::exchange(script.loadCompleted, {})();
        }
    }
    Signal<PersistentStorageServiceStatus>& StatusChanged() override { return script.status; }

private:
    Script& script;
};

std::vector<std::uint8_t> Text(const std::string& text) { return {text.begin(), text.end()}; }

class PersistentStorageServiceTest : public ::testing::Test {
protected:
    PersistentStorageServiceTest() : service(std::make_unique<ScriptedProvider>(script), trail) {
        trail.IsRecordingEvents = true;
    }

    // Finishes the first load and clears the record of calls made so far.
    void Loaded() {
        // LoadAll has to come before Update: without a kept callback the scripted Update would end
        // no load. `finishLoad` stays true afterwards, which changes nothing, as the callback is
        // gone.
        service.LoadAll(nullptr);
        script.finishLoad = true;
        service.Update();
        script.calls.clear();
    }

    // The names of the recorded root events, children in brackets.
    std::vector<std::string> Events() const {
        // Goes one level down: a root A with children B and C gives "A [B] [C]", and what lies
        // under B or C is left out.
        std::vector<std::string> names;
        for (const Veldra::Debug::AuditTrailEvent* event : trail.RootEvents()) {
            std::string name = event->Name;
            for (const Veldra::Debug::AuditTrailEvent* child : event->Children()) {
                name += " [" + child->Name + "]";
            }
            names.push_back(name);
        }
        return names;
    }

    // The service is declared last because its constructor is given both the trail and a provider
    // that refers to the script. Members are built in this order and destroyed in reverse, so both
    // outlive the service.
    Veldra::Debug::AuditTrail trail;
    ScriptedProvider::Script script;
    PersistentStorageService service;
};

} // namespace

// Walks the requests through three stages: held while the load is open, sent once after it has
// ended, then gone. The deletion is asked for between the two stores but is expected first, and
// the stores keep their own order.
TEST_F(PersistentStorageServiceTest, RequestsWaitForTheFirstLoadAndGoDeletionsFirst) {
    std::vector<std::string> heard;
    service.LoadAll([&] { heard.push_back("loaded 1"); });
    service.LoadAll([&] { heard.push_back("loaded 2"); });
    EXPECT_TRUE(service.Store("b.json", Text("B"), nullptr));
    EXPECT_TRUE(service.Delete("a.dat"));
    EXPECT_TRUE(service.Store("c.json", Text("C"), nullptr));
    service.Update();
    service.Update();
    EXPECT_EQ(script.calls, (std::vector<std::string>{"load", "load", "update", "update"}))
        << "nothing but the provider's own update goes out before the first load has ended";
    EXPECT_FALSE(service.HasProviderCompletedInitialLoad());

    script.finishLoad = true;
    service.Update();
    EXPECT_EQ(heard, (std::vector<std::string>{"loaded 1", "loaded 2"}));
    EXPECT_TRUE(service.HasProviderCompletedInitialLoad());
    // The record of the update that ended the load is cleared here, and the deletion and both
    // stores are still expected after it. So the held requests go out on the next Update, ahead of
    // the provider's own.
    script.calls.clear();
    service.Update();
    EXPECT_EQ(script.calls, (std::vector<std::string>{"delete a.dat", "store b.json B", "store c.json C", "update"}));
    script.calls.clear();
    service.Update();
    EXPECT_EQ(script.calls, std::vector<std::string>{"update"}) << "each request is sent once";

    // The provider ignores a load asked for after the first one: that callback is never called.
    service.LoadAll([&] { heard.push_back("late"); });
    service.Update();
    EXPECT_EQ(heard.size(), 2u);
}

TEST_F(PersistentStorageServiceTest, TheLastRequestForAFileWins) {
    Loaded();
    std::vector<std::string> heard;
    // `who` is captured by value, because the returned callback outlives the argument it was made
    // from.
    auto note = [&](const std::string& who) {
        return [&heard, who](StoreOperationResult r) { heard.push_back(who + " " + StoreOperationResultName(r)); };
    };

    // Store then delete: only the deletion goes, and the store's callers hear Cancelled at once.
    service.Store("x.json", Text("1"), note("first"));
    service.Store("x.json", Text("2"), note("second"));
    service.Delete("x.json");
    // Both waiting callers are told inside Delete, as no Update has run yet. The provider never
    // sees the two stores.
    EXPECT_EQ(heard, (std::vector<std::string>{"first Cancelled", "second Cancelled"}));
    service.Update();
    EXPECT_EQ(script.calls, (std::vector<std::string>{"delete x.json", "update"}));

    // Delete then store: only the write goes.
    script.calls.clear();
    heard.clear();
    service.Delete("y.json");
    service.Store("y.json", Text("new"), nullptr);
    service.Update();
    EXPECT_EQ(script.calls, (std::vector<std::string>{"store y.json new", "update"}));

    // Two stores: the second bytes are written and both callers hear the one result, in order.
    script.calls.clear();
    // The y.json store left an entry behind; without this, index 0 below would be that one and the
    // size check would see 2.
    script.stores.clear();
    service.Store("z.json", Text("old"), note("first"));
    service.Store("z.json", Text("latest"), note("second"));
    service.Update();
    EXPECT_EQ(script.calls, (std::vector<std::string>{"store z.json latest", "update"}));
    ASSERT_EQ(script.stores.size(), 1u);
    // One completion from the provider reaches both callers: the first one's bytes were replaced,
    // but it still waits for the file.
    script.stores[0].second("z.json", StoreOperationResult::Succeeded);
    EXPECT_EQ(heard, (std::vector<std::string>{"first Succeeded", "second Succeeded"}));
    script.stores[0].second("z.json", StoreOperationResult::Succeeded);
    EXPECT_EQ(heard.size(), 2u) << "a completion nobody waits for reaches nobody";
}

// A failure does not end a caller's wait, a success does. The trace is Failed, then Succeeded, and
// a third report changes nothing.
TEST_F(PersistentStorageServiceTest, ACallerToldOfAFailureHearsTheLaterSuccess) {
    Loaded();
    std::vector<StoreOperationResult> heard;
    service.Store("profile_default.json", Text("p"), [&](StoreOperationResult r) { heard.push_back(r); });
    service.Update();
    ASSERT_EQ(script.stores.size(), 1u);
    NamedStoreCompleted completed = script.stores[0].second;
    completed("profile_default.json", StoreOperationResult::Failed);
    completed("profile_default.json", StoreOperationResult::Succeeded);
    EXPECT_EQ(heard, (std::vector<StoreOperationResult>{StoreOperationResult::Failed, StoreOperationResult::Succeeded}))
        << "the file did reach the cloud: the caller's last word must say so";
    completed("profile_default.json", StoreOperationResult::Succeeded);
    EXPECT_EQ(heard.size(), 2u);

    // A deletion ends the wait of those told of a failure: the file will not be stored later.
    heard.clear();
    service.Store("gameArchive_d_p.dat", Text("g"), [&](StoreOperationResult r) { heard.push_back(r); });
    service.Update();
    script.stores.back().second("gameArchive_d_p.dat", StoreOperationResult::Failed);
    service.Delete("gameArchive_d_p.dat");
    script.stores.back().second("gameArchive_d_p.dat", StoreOperationResult::Succeeded);
    // This caller has already had a result, so the deletion adds no Cancelled to it, unlike for a
    // store that is still unsent.
    EXPECT_EQ(heard, std::vector<StoreOperationResult>{StoreOperationResult::Failed});
}

TEST_F(PersistentStorageServiceTest, RefusedRequestsAreLoggedAndDropped) {
    LogCapture log;
    Loaded();
    script.accept = false;
    // The service turns down an empty name itself and says so at once. A refusal by the provider
    // comes only during Update, when the request is sent, and shows in the log.
    EXPECT_FALSE(service.Delete(""));
    service.Delete("a.dat");
    service.Store("b.json", Text("B"), nullptr);
    service.Update();
    EXPECT_TRUE(log->Contains("Failed to delete a.dat. This is being ignored for now but is not ideal."));
    EXPECT_TRUE(log->Contains("Failed to store b.json. Data loss may occur."));
    script.calls.clear();
    service.Update();
    EXPECT_EQ(script.calls, std::vector<std::string>{"update"}) << "a refused request is not tried again";
}

TEST_F(PersistentStorageServiceTest, TheAuditTrailRecordsEachStep) {
    service.LoadAll(nullptr);
    EXPECT_FALSE(service.Delete(""));
    service.Store("b.json", Text("B"), nullptr);
    service.Delete("a.dat");
    script.finishLoad = true;
    // The first Update ends the load and the second sends the requests, hence two of them.
    service.Update();
    service.Update();
    script.stores.at(0).second("b.json", StoreOperationResult::Succeeded);
    // The service's own records stand in the order of the requests, store then deletion, and the
    // provider's in the order of sending, deletion then store. No name has brackets, so each is a
    // root event.
    EXPECT_EQ(Events(), (std::vector<std::string>{
                            "IPersistentStorageProvider.LoadAll",
                            "PersistentStorageService.Store",
                            "PersistentStorageService.Delete",
                            "IPersistentStorageProvider.Delete",
                            "IPersistentStorageProvider.Store",
                            "PersistentStorageService.OnStoreCompleted",
                        }))
        << "an empty name records nothing";
    const auto& events = trail.RootEvents();
    EXPECT_EQ(events[1]->Metadata().at("filename"), "b.json");
    EXPECT_FALSE(events[1]->Metadata().at("stackTrace").empty());
    EXPECT_EQ(events[3]->Metadata().at("filename"), "a.dat");
    EXPECT_EQ(events[5]->Metadata().at("result"), "Succeeded");
}

// No load is asked for here, so the status is expected to pass through without waiting for the
// first load.
TEST_F(PersistentStorageServiceTest, StatusFlagsArePassedOn) {
    std::vector<PersistentStorageServiceStatus> heard;
    ScopedConnection listening = service.StatusChanged().Connect([&](PersistentStorageServiceStatus s) { heard.push_back(s); });
    EXPECT_EQ(service.Status().issues, PersistentStorageServiceIssues::None);
    EXPECT_FALSE(service.Status().hasMessageKey);

    const PersistentStorageServiceStatus offline{
        PersistentStorageServiceIssues::NotAuthenticated | PersistentStorageServiceIssues::NotAvailable, "", false};
    script.status.Raise(offline);
    const PersistentStorageServiceStatus message{PersistentStorageServiceIssues::NotAvailable, "ICLOUD_FULL", true};
    script.status.Raise(message);
    EXPECT_EQ(heard, (std::vector<PersistentStorageServiceStatus>{offline, message}));
    // A new status replaces the old one rather than adding to it: NotAuthenticated is gone once
    // the second report leaves it out.
    EXPECT_EQ(service.Status(), message);
    EXPECT_TRUE(HasIssue(service.Status().issues, PersistentStorageServiceIssues::NotAvailable));
    EXPECT_FALSE(HasIssue(service.Status().issues, PersistentStorageServiceIssues::NotAuthenticated));

    const auto& events = trail.RootEvents();
    ASSERT_EQ(events.size(), 2u);
    // Neither the starting status nor the first report has a message key, so only the issues are
    // recorded. The second report sets one, and the message pair joins its record.
    EXPECT_EQ(events[0]->Metadata(), (std::map<std::string, std::string>{
                                         {"oldIssues", "None"}, {"newIssues", "NotAuthenticated, NotAvailable"}}));
    EXPECT_EQ(events[1]->Metadata(), (std::map<std::string, std::string>{{"oldIssues", "NotAuthenticated, NotAvailable"},
                                                                           {"newIssues", "NotAvailable"},
                                                                           {"oldMessage", ""},
                                                                           {"newMessage", "ICLOUD_FULL"}}));
}
