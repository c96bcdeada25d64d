// The China edition's Game Center platform: what it tells the kit at start, how each kit result turns into the
// anti-addiction signals and the status text, the login check's moves between sub-profiles, the time-limit
// flag, and the desktop kit's scripted answers arriving from its own thread and handled on the main one.

#include "platform/stores/ChinaPlatforms.h"
#include "platform/stores/DesktopAntiAddictionKit.h"
#include "StoreFakes.h"

#include <gtest/gtest.h>

#include <map>
#include <thread>
#include <string>
#include <vector>

using namespace AntiAddiction::StandAlone;

namespace {

// The profile service's sub-profiles as a plain list; Select and CreateAndSelect log in through the platform
// as the profile does.
class FakeAaProfiles final : public IAaProfiles {
public:
    // Only a reference is kept, so the platform has to outlive this object.
    explicit FakeAaProfiles(Platform& owner) : platform(owner) {}

    // Hands out a copy, so a caller that wants to change the identity has to go through
    // SetActiveRealNameId.
    std::optional<Entry> Active() const override {
        if (!active) {
            return std::nullopt;
        }
        return *active;
    }
    std::vector<Entry> Saved() const override { return saved; }
    // The id is noted before the search, so a Select for an unknown id still shows in the list
    // although nobody is logged in.
    void Select(const std::string& id) override {
        selects.push_back(id);
        for (const Entry& entry : saved) {
            if (entry.id == id) {
                LogIn(entry);
            }
        }
    }
    // Does nothing while nobody is active, and changes only the active copy; the entry in the
    // saved list keeps its old identity.
    void SetActiveRealNameId(const std::string& realNameId) override {
        if (active) {
            active->realNameId = realNameId;
        }
    }
    // A new sub-profile starts with no identity, not saved and not being edited.
    void CreateAndSelect(const std::string& id) override { LogIn(Entry{id, std::nullopt, false, false}); }

    // The order matters. The old sub-profile is logged out while it is still the active one, and
    // the new one is in place before the platform hears of the login, so a call to Active from
    // there finds the right entry. In the kit's calls a move therefore reads "logout", then
    // "checkLogin second".
    void LogIn(Entry entry) {
        if (active) {
            platform.AntiAddictionLogout();
        }
        active = std::move(entry);
        platform.OnAntiAddictionProfileLogin(active->id);
    }

    Platform& platform;
    std::optional<Entry> active;
    std::vector<Entry> saved;
    std::vector<std::string> selects;
};

// Tests drive the platform in two ways. Calling onAntiAddictionHandler gives it one result at once
// on the test's thread. Calling the profile methods makes the desktop kit answer from its own
// thread, and those answers wait until Settle runs the platform's updates.
class GameCenterChinaPlatformTest : public ::testing::Test {
protected:
    // The sub-profiles need the finished platform, and the platform then needs them back, so they
    // are attached in a second step. The signals are connected last, so nothing raised while
    // setting up is recorded.
    void SetUp() override {
        platform = ChinaPlatforms::Create(services.Make(), {}, std::nullopt, true);
        // A plain pointer to the kit inside the platform, good only while the platform lives.
        kit = ChinaPlatforms::DesktopKitOf(*platform);
        ASSERT_NE(kit, nullptr);
        profiles = std::make_unique<FakeAaProfiles>(*platform);
        platform->SetAaProfiles(profiles.get());
        // All six signals write to one list, so a test can check the order between different
        // signals and not only how often each came.
        auto record = [this](const char* name) {
            return [this, name](Platform&) { signals.push_back(name); };
        };
        connections.push_back(platform->SignalAaAsyncFunctionStart.Connect(record("start")));
        connections.push_back(platform->SignalAaAsyncFunctionEnd.Connect(record("end")));
        connections.push_back(platform->SignalAaProfileCreated.Connect(record("created")));
        connections.push_back(platform->SignalAaProfileLogin.Connect(record("login")));
        connections.push_back(platform->SignalAaProfileEdit.Connect(record("edit")));
        connections.push_back(platform->SignalAaTimeLimitReached.Connect(record("time limit")));
    }
    // The sub-profiles are declared after the platform and so are destroyed before it; detaching
    // them keeps the platform from holding a pointer to a dead object.
    void TearDown() override { platform->SetAaProfiles(nullptr); }

    // Lets the kit's thread answer everything due, then hands the answers over as a frame does.
    void Settle(int rounds = 6) {
        // One round is not enough for a chain: handling an answer in Update can ask the kit
        // something new, and that answer is ready only in a later round.
        for (int i = 0; i < rounds; ++i) {
            ASSERT_TRUE(kit->WaitIdle());
            platform->Update();
        }
    }
    // Takes the part of the list after an earlier count: with 6 calls and first 4, the last two. A
    // count beyond the end is cut to the size and gives an empty list.
    std::vector<std::string> KitCallsFrom(std::size_t first) const {
        const std::vector<std::string> all = kit->Calls();
        return {all.begin() + static_cast<std::ptrdiff_t>(std::min(first, all.size())), all.end()};
    }

    RecordedStoreServices services;
    std::unique_ptr<GameCenterChinaPlatform> platform;
    DesktopAntiAddictionKit* kit = nullptr;
    std::unique_ptr<FakeAaProfiles> profiles;
    std::vector<std::string> signals;
    // Declared last, so the connections are destroyed before the list they write to and the
    // platform they belong to.
    std::vector<Connection> connections;
};

} // namespace

// The status texts have their defaults before Start, which makes its four kit calls in a fixed
// order.
TEST_F(GameCenterChinaPlatformTest, StartsTheKitWithItsOptionsAndAnswersTheEditionsFixedTraits) {
    EXPECT_EQ(platform->CallbackStatus(), "None");
    EXPECT_EQ(platform->Last3001Msg(), "No 3001 yet");
    EXPECT_TRUE(platform->Start());
    EXPECT_EQ(kit->Calls(), (std::vector<std::string>{"init", "saveBizIdAndSku", "getFunctionConfig 1110",
                                                      "closeCheckID"}));
    EXPECT_TRUE(kit->OnlineTimeLimitEnabled());
    EXPECT_EQ(platform->LocaleId(), "zh_CN");
    EXPECT_TRUE(platform->SupportsAntiAddictionProfiles());
    EXPECT_FALSE(platform->SupportsSocialMediaLinks());
    platform->OnActiveChange(false);
    platform->OnActiveChange(true);
    // Skips the four calls of the start, leaving one for each change: inactive stops the kit,
    // active resumes it.
    EXPECT_EQ(KitCallsFrom(4), (std::vector<std::string>{"onStop", "onResume"}));
}

TEST_F(GameCenterChinaPlatformTest, EachResultCodeSetsItsStatusAndRaisesItsSignals) {
    platform->Start();
    // Saved and not being edited, which is why 500 raises "login" here and 1010 only ends the
    // wait.
    profiles->active = IAaProfiles::Entry{"saved", std::string("pi-1"), true, false};
    struct Case {
        std::int32_t code;
        const char* status;
        std::vector<std::string> signals;
    };
    // The message is appended to the text in every row, unknown codes included. 1030 comes last
    // because the time-limit flag it sets stays up; the rows before it run without that flag.
    const Case cases[] = {
        {500, "Successfully Entered Game msg: m", {"login", "end"}},
        {1000, "Click to Switch Account msg: m", {}},
        {1010, "Real Name Success msg: m", {"end"}}, // a saved sub-profile is not logged in again
        {1015, "Real Name Fail msg: m", {"end"}},
        {1020, "Unlimited Payment msg: m", {}},
        {1025, "Restricted Payment msg: m", {}},
        {1060, "Open Real Name Window msg: m", {}},
        {1080, "Unlimited Chat msg: m", {}},
        {1090, "Unknown result code: 1090 msg: m", {}},
        {1500, "User Type Changed msg: m", {}},
        {2000, "SDK Window Shown msg: m", {}},
        {2500, "SDK Window Dismissed msg: m", {}},
        {42, "Unknown result code: 42 msg: m", {}},
        {1030, "Time Limit Reached msg: m", {"time limit"}},
    };
    for (const Case& c : cases) {
        signals.clear();
        platform->onAntiAddictionHandler(c.code, "m");
        EXPECT_EQ(platform->CallbackStatus(), c.status) << c.code;
        EXPECT_EQ(signals, c.signals) << c.code;
    }
    EXPECT_TRUE(platform->ReachedTimeLimit());
}

TEST_F(GameCenterChinaPlatformTest, EnterSuccessRaisesCreatedForAnUnsavedOneWhateverItsEditingFlagThenEditThenLogin) {
    platform->Start();
    // The saved flag is looked at first: false and true gives "created", true and true gives
    // "edit", true and false gives "login".
    const std::pair<IAaProfiles::Entry, const char*> cases[] = {
        {{"new", std::string("pi"), false, true}, "created"},
        {{"edited", std::string("pi"), true, true}, "edit"},
        {{"saved", std::string("pi"), true, false}, "login"},
    };
    for (const auto& [entry, raised] : cases) {
        signals.clear();
        // Set directly instead of through LogIn, so only the signals of the 500 are recorded and
        // no "start" from a login.
        profiles->active = entry;
        platform->onAntiAddictionHandler(500, "");
        EXPECT_EQ(signals, (std::vector<std::string>{raised, "end"})) << entry.id;
    }
}

TEST_F(GameCenterChinaPlatformTest, ALoginCheckAfterTheTimeLimitIsIgnoredUntilTheNextLogin) {
    platform->Start();
    profiles->active = IAaProfiles::Entry{"saved", std::string("pi-1"), true, false};
    platform->onAntiAddictionHandler(1030, "");
    const std::size_t before = kit->Calls().size();
    // A login check carries three parts joined by plus signs: "u" and 4 go on to the kit's login,
    // and "pi-1" is compared with the sub-profiles' identities.
    platform->onAntiAddictionHandler(3001, "u+4+pi-1");
    EXPECT_EQ(platform->Last3001Msg(), "No 3001 yet");
    EXPECT_EQ(kit->Calls().size(), before);
    // The login clears the flag and makes the kit call "checkLogin saved"; the same message that
    // was dropped above then gets through.
    platform->OnAntiAddictionProfileLogin("saved");
    EXPECT_FALSE(platform->ReachedTimeLimit());
    platform->onAntiAddictionHandler(3001, "u+4+pi-1");
    // The kept text has something in front of the message, so it is searched for and not compared
    // whole.
    EXPECT_NE(platform->Last3001Msg().find(": u+4+pi-1"), std::string::npos);
    EXPECT_EQ(KitCallsFrom(before), (std::vector<std::string>{"checkLogin saved", "login u 4"}));
}

// The check arrives while an unsaved sub-profile is active, but its identity belongs to the second
// saved one. The first has another identity and must be passed over.
TEST_F(GameCenterChinaPlatformTest, ALoginCheckMovesToTheSavedSubProfileOfTheSameIdentity) {
    platform->Start();
    profiles->saved = {{"first", std::string("pi-other"), true, false}, {"second", std::string("pi-1"), true, false}};
    profiles->active = IAaProfiles::Entry{"new", std::nullopt, false, false};
    const std::size_t before = kit->Calls().size();
    platform->onAntiAddictionHandler(3001, "u+4+pi-1");
    EXPECT_EQ(profiles->selects, (std::vector<std::string>{"second"}));
    // The move logs the new one out and the saved one in; no login for the dropped one.
    EXPECT_EQ(KitCallsFrom(before), (std::vector<std::string>{"logout", "checkLogin second"}));
    EXPECT_EQ(profiles->active->id, "second");
}

TEST_F(GameCenterChinaPlatformTest, ABlankIdentityLogsASavedOneInButOpensRegistrationForANewOne) {
    platform->Start();
    // A saved sub-profile stored without an identity is no match for a blank one.
    profiles->saved = {{"legacy", std::string(""), true, false}};
    profiles->active = IAaProfiles::Entry{"saved", std::nullopt, true, false};
    std::size_t before = kit->Calls().size();
    // Two spaces count as blank, just as the empty identity further down does.
    platform->onAntiAddictionHandler(3001, "u+0+  ");
    EXPECT_EQ(KitCallsFrom(before), (std::vector<std::string>{"login u 0"}));
    EXPECT_FALSE(profiles->active->realNameId.has_value()) << "a saved one keeps its identity";

    profiles->active = IAaProfiles::Entry{"new", std::nullopt, false, false};
    before = kit->Calls().size();
    platform->onAntiAddictionHandler(3001, "u+0+");
    EXPECT_EQ(KitCallsFrom(before), (std::vector<std::string>{"openRealName"}));
    // The saved entry with an empty identity was not selected by either blank check.
    EXPECT_TRUE(profiles->selects.empty());

    before = kit->Calls().size();
    // The same new sub-profile, now with an identity no saved one has: it is written to the active
    // entry and the login goes ahead.
    platform->onAntiAddictionHandler(3001, "u+2+pi-new");
    EXPECT_EQ(profiles->active->realNameId, std::optional<std::string>("pi-new"));
    EXPECT_EQ(KitCallsFrom(before), (std::vector<std::string>{"login u 2"}));
}

TEST_F(GameCenterChinaPlatformTest, AMalformedLoginCheckOrOneWithNobodyActiveChangesNothingButEndsTheWait) {
    platform->Start();
    const std::size_t before = kit->Calls().size();
    // The message is well formed here; with nobody active not even "end" is raised.
    platform->onAntiAddictionHandler(3001, "u+4+pi");
    EXPECT_TRUE(signals.empty()) << "nobody active";
    profiles->active = IAaProfiles::Entry{"new", std::nullopt, false, false};
    // In turn: nothing, one part, two parts, a word for the number, an empty number, and a number
    // too large for 32 bits, whose signed maximum is 2147483647.
    for (const char* message : {"", "u", "u+4", "u+four+pi", "u++pi", "u+99999999999+pi"}) {
        signals.clear();
        platform->onAntiAddictionHandler(3001, message);
        EXPECT_EQ(signals, (std::vector<std::string>{"end"})) << message;
        EXPECT_EQ(platform->Last3001Msg(), "No 3001 yet") << message;
    }
    // Counted over all the messages: none of them led to a call on the kit.
    EXPECT_EQ(kit->Calls().size(), before);
    EXPECT_FALSE(profiles->active->realNameId.has_value());
}

TEST_F(GameCenterChinaPlatformTest, TheDesktopKitWalksANewSubProfileThroughRegistrationToCreated) {
    platform->Start();
    platform->AttemptCreateNewProfile();
    ASSERT_TRUE(profiles->active);
    const std::string id = profiles->active->id;
    // 36 characters with a dash after the first eight is the written form of a UUID.
    EXPECT_EQ(id.size(), 36u);
    EXPECT_EQ(id[8], '-');
    EXPECT_EQ(signals, (std::vector<std::string>{"start"})) << "nothing before the frame hands the answers over";
    Settle();
    // 3001 blank -> real-name window -> 1010 logs in again -> 3001 with the identity -> login -> 500.
    EXPECT_EQ(signals, (std::vector<std::string>{"start", "start", "end", "created", "end"}));
    ASSERT_TRUE(profiles->active->realNameId);
    // Spelled out from the global namespace because AntiAddiction is the name of a namespace and
    // of a class within it, and the using directive above makes the short name ambiguous.
    EXPECT_NE(*profiles->active->realNameId, ::AntiAddiction::StandAlone::AntiAddiction::PlaceholderDeviceId);
    EXPECT_EQ(kit->LoggedInUser(), std::optional<std::string>(id)) << "the kit knows the player by the sub-profile";
}

TEST_F(GameCenterChinaPlatformTest, AFailedRegistrationOnlyEndsTheWait) {
    platform->Start();
    // Set before the creation, since the kit answers from its own thread once it is asked.
    kit->SetRealNameSucceeds(false);
    platform->AttemptCreateNewProfile();
    Settle();
    EXPECT_EQ(signals, (std::vector<std::string>{"start", "end"}));
    EXPECT_EQ(platform->CallbackStatus(), "Real Name Fail msg: ");
    EXPECT_TRUE(profiles->active && !profiles->active->isSaved);
}

// Runs on real time: the limit is 50 ms and each sleep 80 ms, long enough for it to run out.
TEST_F(GameCenterChinaPlatformTest, TheDesktopKitEndsPlayWhenItsLimitRunsOutAndNotAfterALogout) {
    kit->SetPlayTimeLimit(std::chrono::milliseconds(50));
    platform->Start();
    // The kit knows the player beforehand and the saved entry has the same identity, so the login
    // goes straight through without a registration.
    kit->Register("saved", "pi-1");
    profiles->saved = {{"saved", std::string("pi-1"), true, false}};
    profiles->LogIn(profiles->saved[0]);
    // Two rounds, one for the login check and one for the entry into the game that follows it.
    Settle(2);
    EXPECT_EQ(signals, (std::vector<std::string>{"start", "login", "end"}));
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    Settle(2);
    EXPECT_EQ(signals.back(), "time limit");
    EXPECT_TRUE(platform->ReachedTimeLimit());

    // Logged in again, then out before the limit: the old login's limit never comes.
    signals.clear();
    // The entry is still active, so this logs out first and in again. The logout raises no signal,
    // and the recorded list begins with "start".
    profiles->LogIn(profiles->saved[0]);
    Settle(2);
    platform->AntiAddictionLogout();
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    Settle(2);
    // Nothing was added after the sleep, so the limit ended with the login it belonged to.
    EXPECT_EQ(signals, (std::vector<std::string>{"start", "login", "end"}));
}
