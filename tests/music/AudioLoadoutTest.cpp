// Audio loadouts: reading the documents, inheriting from a base, activating (module order, solo and mute, the
// passenger pulse and the note timings) and the built-in loadouts the game ships.

#include "music/AudioLoadout.h"
#include "TestSupport.h"
#include "content/CityDatabase.h"
#include "content/CityDefinition.h"
#include "content/ThemeDatabase.h"
#include "music/AudioDatabase.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Turns small JSON texts into loadouts and checks both the definitions read and the modules and
// timings that Activate makes from them. Text goes through Parse into a dictionary, and Read adds
// it to the fixture's database, where a later document can name it as its base. Activation builds
// modules through a registered factory, which the fixture swaps for one that notes the order of
// creation and counts calls. User documents go through FromUGC instead of the database. The last
// test has no fixture, so it runs the shipped loadouts with the module types as they are
// registered.
JSON::Dictionary Parse(const std::string& text) {
    auto dictionary = JSON::ToDictionary(JSON::LoadFromString(text));
    EXPECT_TRUE(dictionary.has_value()) << text;
    // The expectation above does not stop the test, so text that is no object still yields an
    // empty dictionary here instead of reading an empty optional.
    return dictionary ? *dictionary : JSON::Dictionary();
}

// A module that counts what its loadout asks of it.
struct CountingModule : IAudioModule {
    explicit CountingModule(std::map<std::string, int>& calls, std::string moduleId)
        : log(calls), id(std::move(moduleId)) {}
    void Activate(AudioEnvironment*) override { ++log[id + ".Activate"]; }
    void Deactivate() override { ++log[id + ".Deactivate"]; }
    void Pause() override {}
    void Reset() override { ++log[id + ".Reset"]; }
    void UpdateModule() override {}
    // A reference to the fixture's map, so the counts of different modules land in one place under
    // keys such as "a.Activate" and can be read without reaching the module itself.
    std::map<std::string, int>& log;
    std::string id;
};

// A database with loadouts read from text, and a module kind for "SimpleSound" that counts its calls.
class AudioLoadoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The registry is shared beyond this fixture, and registering hands back the factory that
        // was there. The lambda captures this, so TearDown must put the old factory back before
        // the fixture goes, or a later activation would call into a destroyed object.
        previous = AudioModuleDefinition::RegisterModuleType(
            AudioModuleType::SimpleSound, [this](const AudioModuleDefinition& d, AudioLoadout&) {
                // Noted at creation, before any Activate call, so the list shows which definitions
                // got a module and in what order. A definition without an id appears as "?".
                created.push_back(d.Id().value_or("?"));
                return std::make_unique<CountingModule>(calls, d.Id().value_or("?"));
            });
    }
    void TearDown() override { AudioModuleDefinition::RegisterModuleType(AudioModuleType::SimpleSound, previous); }

    // Gives the loadout as the database holds it, or null when the document has no id. A base is
    // read before the loadout that derives from it.
    std::shared_ptr<AudioLoadout> Read(const std::string& text) { return database.AddLoadout(Parse(text)); }

    LogCapture log;
    AudioDatabase database;
    AudioModuleDefinition::Factory previous;
    std::vector<std::string> created;
    std::map<std::string, int> calls;
};

TEST_F(AudioLoadoutTest, AttributesTakeTheirTypeFromTheValueAndResolveConstants) {
    auto loadout = Read(R"({"id": "k", "constants": {"GAIN": 0.8, "NAME": "bass_A", "LIST": ["a", "b"]},
        "modules": [{"id": "m", "f": "GAIN", "g": "NOPE", "s": "NAME", "one": "solo", "list": "LIST",
                     "ints": [1, 2], "mixed": [1, 2.5, "x"], "n": 3, "b": true}]})");
    ASSERT_NE(loadout, nullptr);
    const AudioModuleDefinition& m = *loadout->GetModuleDefinition("m");
    EXPECT_FLOAT_EQ(m.GetFloat(loadout.get(), "f", -1.0f), 0.8f);
    EXPECT_EQ(m.GetString(loadout.get(), "s", std::nullopt), "bass_A");
    // "solo" names no constant, so it stays plain text, and a single string asked for as an array
    // becomes a list of one. "LIST" below goes through the constants first and gives both of its
    // strings.
    EXPECT_EQ(m.GetStringArray(loadout.get(), "one", std::nullopt), std::vector<std::string>{"solo"});
    EXPECT_EQ(m.GetStringArray(loadout.get(), "list", std::nullopt), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(m.GetIntArray(loadout.get(), "ints", std::nullopt), (std::vector<int>{1, 2}));
    // An element that is no number does not fail the whole array: "x" becomes 0 in its own place,
    // so the positions of the others hold.
    EXPECT_EQ(m.GetFloatArray(loadout.get(), "mixed", std::nullopt), (std::vector<float>{1.0f, 2.5f, 0.0f}));
    EXPECT_FLOAT_EQ(m.GetFloat(loadout.get(), "n", 0.0f), 3.0f);
    EXPECT_TRUE(m.GetBool(loadout.get(), "b", false));
    // The caller's default is for an absent attribute. One that is present but of the wrong type
    // gives 0 instead, as the next checks show with defaults of 5 and 7.
    EXPECT_EQ(m.GetInt(loadout.get(), "absent", 42), 42);

    // A name that is no constant does not read as a number: the reader's failure and its own default.
    EXPECT_EQ(m.GetFloat(loadout.get(), "g", 5.0f), 0.0f);
    EXPECT_TRUE(log->Contains("GetFloat() failed for attribute [Attribute Type=STRING, Value=NOPE]."));
    EXPECT_EQ(m.GetInt(loadout.get(), "b", 7), 0);
    EXPECT_TRUE(log->Contains("GetInt() failed for attribute [Attribute Type=BOOLEAN, Value=True]."));
    // An empty list or an empty object has no value to take a type from, so no attribute is made.
    EXPECT_FALSE(Attribute::FromJSON(JSON::LoadFromString("[]")).has_value());
    EXPECT_FALSE(Attribute::FromJSON(JSON::LoadFromString("{}")).has_value());
}

TEST_F(AudioLoadoutTest, ReadsTemplatesOrdersWeeksAndScreens) {
    auto loadout = Read(R"({"id": "t",
        "harmonies": {"weeks": [{"sequences": [["C3", "E3"]], "bass": ["C"]}, 7,
                                {"screens": {"GameOver": ["C3"], "Pause": ["D3"]}}]},
        "modules": [
            {"template": {"type": "LineLoop", "filter": {"type": "LineChanged"}},
             "instances": [{"id": "a", "filter": {"lineIndex": 1}}, {"id": "b", "filter": {"lineIndex": 2}}]},
            {"id": "late"}, {"id": "early", "order": 3}, {"id": "zero", "order": "x"}, 5]})");
    ASSERT_NE(loadout, nullptr);
    // The template itself is no definition: its two instances and the three plain modules make
    // five, and the bare number 5 at the end of the list is skipped.
    ASSERT_EQ(loadout->ModuleDefinitions().size(), 5u);
    const AudioModuleDefinition& a = *loadout->GetModuleDefinition("a");
    const AudioModuleDefinition& b = *loadout->GetModuleDefinition("b");
    // An instance's filter is merged into the template's field by field: the type comes from the
    // template and the line index from the instance. A derived loadout treats its base's filter
    // differently, as the next test shows.
    EXPECT_EQ(a.Filter().Type, AudioEventType::LineChanged);
    EXPECT_EQ(a.Filter().LineIndex, 1);
    EXPECT_EQ(b.Filter().Type, AudioEventType::LineChanged);
    EXPECT_EQ(b.Filter().LineIndex, 2);
    EXPECT_EQ(a.Type(), AudioModuleType::LineLoop);
    // Without an order a module gets the largest int and so sorts last, while an order that is
    // present but no number reads as 0 and sorts ahead of positive ones.
    EXPECT_EQ(loadout->GetModuleDefinition("late")->Order(), 2147483647);
    EXPECT_EQ(loadout->GetModuleDefinition("early")->Order(), 3);
    EXPECT_EQ(loadout->GetModuleDefinition("zero")->Order(), 0);

    ASSERT_EQ(loadout->HarmonyDefinitions().size(), 2u);
    EXPECT_EQ(loadout->HarmonyDefinitions()[0]->WeekIndex, 0);
    // The index counts accepted weeks, not places in the list: the 7 between them is skipped, so
    // the third entry becomes week 1.
    EXPECT_EQ(loadout->HarmonyDefinitions()[1]->WeekIndex, 1);
}

TEST_F(AudioLoadoutTest, ADerivedLoadoutOverridesItsBaseById) {
    Read(R"({"id": "base", "constants": {"G": 0.8},
        "harmonies": {"weeks": [{"sequences": [["C3"]]}, {"sequences": [["D3"]]},
                                {"sequences": [["E3"]], "screens": {"GameOver": ["C2"], "NewAsset": ["G2"]}}]},
        "modules": [{"id": "a", "type": "SimpleSound", "order": 1, "gain": "G", "filter": {"type": "PeepAppears"}},
                    {"id": "b", "type": "SimpleSound", "order": 2, "filter": {"type": "StationSpawn"}},
                    {"type": "SimpleSound", "order": 3, "filter": {"type": "ScoreMilestone"}}]})");
    auto derived = Read(R"({"id": "derived", "base": "base",
        "harmonies": {"weeks": [{"sequences": [["F3"]]},
                                {"screens": {"GameOver": ["A2"], "Pause": ["B2"]}}]},
        "modules": [{"id": "a", "order": 5, "filter": {"peepType": "CIRCLE"}}, {"id": "c", "type": "SimpleSound"}]})");
    ASSERT_NE(derived, nullptr);
    // The same object the database holds, not a copy of it.
    ASSERT_EQ(derived->BaseLoadout(), database.GetLoadout("base").get());
    const AudioModuleDefinition& a = *derived->GetModuleDefinition("a");
    // No "type" in the derived filter: the base's filter stands; attributes come from the base.
    EXPECT_EQ(a.Filter().Type, AudioEventType::PeepAppears);
    // The derived filter has only a peepType, and without a type the whole of it is ignored.
    // CIRCLE is therefore not merged into the base's filter, and the shape stays NONE.
    EXPECT_EQ(a.Filter().PeepType, StationType::NONE);
    EXPECT_EQ(a.Type(), AudioModuleType::SimpleSound);
    EXPECT_FLOAT_EQ(a.GetFloat(derived.get(), "gain", 1.0f), 0.8f);

    derived->Activate(nullptr);
    std::vector<std::string> order;
    for (const AudioModuleDefinition* d : derived->OrderedDefinitions()) {
        order.push_back(d->Id().value_or("-"));
    }
    // Base and derived definitions are sorted together by order: b has 2, the unnamed one 3, a has
    // 5 in place of the base's 1, and c has none and comes last. The unnamed definition has no id
    // to be overridden by, so it is inherited as it is.
    EXPECT_EQ(order, (std::vector<std::string>{"b", "-", "a", "c"}));
    EXPECT_EQ(created, (std::vector<std::string>{"b", "?", "a", "c"}));

    // Weeks: derived 0, derived 1 (its own screens over the base's), base 2.
    ASSERT_EQ(derived->Harmonies().size(), 3u);
    EXPECT_EQ(derived->Harmonies()[0].sequences->at(0), std::vector<std::string>{"F3"});
    EXPECT_EQ(derived->Harmonies()[1].sequences->at(0), std::vector<std::string>{"D3"});
    EXPECT_EQ(derived->Harmonies()[2].sequences->at(0), std::vector<std::string>{"E3"});
    const auto& screens = derived->Harmonies()[1].screenSequences;
    // Two screens, both from derived week 1. The base's GameOver and NewAsset belong to its week 2
    // and must not leak into this one.
    EXPECT_EQ(screens.size(), 2u);
    EXPECT_EQ(screens.at(GameScreen::GameOver), std::vector<std::string>{"A2"});
    EXPECT_EQ(screens.at(GameScreen::Pause), std::vector<std::string>{"B2"});

    // Activating again activates every module again; deactivating tells each once.
    derived->Activate(nullptr);
    EXPECT_EQ(calls["a.Activate"], 2);
    // Still four: the second activation reuses the modules made by the first instead of calling
    // the factory again.
    EXPECT_EQ(created.size(), 4u);
    derived->Deactivate();
    derived->Deactivate();
    // One call in spite of two activations and two deactivations: activations are not counted up,
    // and deactivating an inactive loadout tells the modules nothing.
    EXPECT_EQ(calls["a.Deactivate"], 1);
    EXPECT_TRUE(log->Contains("AudioLoadout: Deactivating loadout derived."));
}

TEST_F(AudioLoadoutTest, AMissingWeekOrBaseIsLoggedAndLeftEmpty) {
    Read(R"({"id": "w", "harmonies": {"weeks": [{"sequences": [["C3"]]}]}})");
    auto derived = Read(R"({"id": "d", "base": "w", "harmonies": {"weeks": [{}, {}, {"sequences": [["E3"]]}]}})");
    // A week object without sequences keeps the base's, or none: week 1 has neither and stays empty.
    derived->Activate(nullptr);
    ASSERT_EQ(derived->Harmonies().size(), 3u);
    EXPECT_EQ(derived->Harmonies()[0].sequences->at(0), std::vector<std::string>{"C3"});
    EXPECT_FALSE(derived->Harmonies()[1].sequences.has_value());

    auto orphan = Read(R"({"id": "o", "base": "nobody"})");
    ASSERT_NE(orphan, nullptr);
    // A base that cannot be found does not refuse the loadout; it loads with no base. A missing id
    // does refuse it, since the next read gives null.
    EXPECT_EQ(orphan->BaseLoadout(), nullptr);
    EXPECT_EQ(Read(R"({"name": "no id"})"), nullptr);
}

TEST_F(AudioLoadoutTest, SoloMuteAndThePassengerPulse) {
    auto loadout = Read(R"({"id": "s", "modules": [
        {"id": "one", "type": "SimpleSound", "filter": {"type": "PeepAppears"}},
        {"id": "two", "type": "SimpleSound", "solo": true, "filter": {"type": "StationSpawn"}},
        {"id": "three", "type": "SimpleSound", "mute": true, "pulse": 4, "Rhythm": 3, "filter": {"type": "PeepEmbarks"}}]})");
    loadout->Activate(nullptr);
    // One solo definition silences those without solo, so "one" gets no module although it is not
    // muted. Neither does the muted "three".
    EXPECT_EQ(created, std::vector<std::string>{"two"});
    // The muted definition still sets the passenger pulse and has a note timing.
    EXPECT_EQ(loadout->PeepPulseRhythm(), 3);
    // The period is the rhythm over the step count: 3 / 4 = 0.75.
    EXPECT_FLOAT_EQ(loadout->PeepPulsePeriod(), 0.75f);
    EXPECT_EQ(loadout->PeepPulseStepCount(), 4);
    // Timings are made from the definitions and not from the modules, so solo and mute do not
    // reduce them. Having no pulse, as "one" and "two" do, does not prevent one either.
    EXPECT_EQ(loadout->NoteTimings().size(), 3u);
}

TEST_F(AudioLoadoutTest, NoteTimingsPlaceNotesWithinThePulse) {
    auto loadout = Read(R"({"id": "n", "modules": [
        {"id": "arp", "type": "Arpeggio", "pulse": 4, "step": 1, "filter": {"type": "PeepArrives", "peepType": "SQUARE"}},
        {"id": "any", "type": "Arpeggio", "pulse": 4, "step": 2, "Flam_Limit": 0, "filter": {"type": "PeepEmbarks"}},
        {"id": "spawn", "pulse": 8, "step": 3, "filter": {"type": "StationSpawn", "isTransfer": true}},
        {"id": "off", "pulse": 8, "step": -1, "filter": {"type": "PeepAppears"}},
        {"id": "none", "pulse": 8, "step": 1},
        {"id": "huge", "pulse": 2000000000, "step": 0, "filter": {"type": "StationSpawn"}}]})");
    loadout->Activate(nullptr);
    // A pulse of two billion steps is none: no sub-pulse is made for it, and it times nothing.
    EXPECT_EQ(database.GetPulse(2000000000), nullptr);
    // The three are arp, any and spawn. A step of -1 turns "off" out, "none" has no filter type to
    // match events by, and "huge" has no usable pulse.
    EXPECT_EQ(loadout->NoteTimings().size(), 3u);
    EXPECT_TRUE(log->Contains("AudioLoadout: Module n.none has no filter type specified."));
    // Arpeggio with step 1 of 4 and the default flam count 3: 0.25, 0.5, 0.75, 0.25 ...; a new pulse restarts.
    const float expected[] = {0.25f, 0.5f, 0.75f, 0.25f};
    for (float e : expected) {
        EXPECT_FLOAT_EQ(loadout->GetNoteTiming(7, AudioEventType::PeepArrives, StationType::SQUARE, false), e);
    }
    // Four notes were taken in pulse 7, so the next there would be 0.5. The new pulse number
    // starts the run again at step 1.
    EXPECT_FLOAT_EQ(loadout->GetNoteTiming(8, AudioEventType::PeepArrives, StationType::SQUARE, false), 0.25f);
    // Another shape: no timing of its own.
    EXPECT_FLOAT_EQ(loadout->GetNoteTiming(8, AudioEventType::PeepArrives, StationType::CIRCLE, false), 0.0f);
    // No shape in the filter: every shape.
    EXPECT_FLOAT_EQ(loadout->GetNoteTiming(8, AudioEventType::PeepEmbarks, StationType::STAR, false), 0.5f);
    // A timing that asks for transfers applies to transfers only.
    EXPECT_FLOAT_EQ(loadout->GetNoteTiming(8, AudioEventType::StationSpawn, StationType::STAR, false), 0.0f);
    // Step 3 of 8 is 3 / 8 = 0.375. The 0 above is what a lookup gives when nothing matches, the
    // same value as a note right on the pulse.
    EXPECT_FLOAT_EQ(loadout->GetNoteTiming(8, AudioEventType::StationSpawn, StationType::STAR, true), 0.375f);
    EXPECT_FLOAT_EQ(loadout->GetNoteTiming(8, AudioEventType::PeepAppears, StationType::STAR, false), 0.0f);
    // One note was already taken in pulse 8, so without the reset the next would be 0.5. Reset
    // forgets the place in the run even though the pulse number is unchanged.
    loadout->Reset();
    EXPECT_FLOAT_EQ(loadout->GetNoteTiming(8, AudioEventType::PeepArrives, StationType::SQUARE, false), 0.25f);
}

std::shared_ptr<AudioLoadout> FromUGC(const JSON::Dictionary& document, const std::string& folder) {
    return AudioLoadout::FromUGC(&document, folder, nullptr, nullptr);
}

TEST_F(AudioLoadoutTest, UserLoadoutsWithBadNamesAreRefusedWithTheirReason) {
    // The refused documents differ from the accepted one only in a nested value, so it is that
    // value that refuses the whole loadout. The failure is logged and comes back as null, not as
    // an exception the caller must catch.
    auto refused = FromUGC(Parse(R"({"id": "x", "modules": [{"filter": {"type": "NoSuchEvent"}}]})"), "mine");
    EXPECT_EQ(refused, nullptr);
    EXPECT_TRUE(log->Contains("AudioLoadout.FromUGC: Encountered an unexpected error loading UGC loadout:"));
    EXPECT_EQ(FromUGC(Parse(R"({"id": "x", "harmonies": {"weeks": [{"screens": {"Nope": []}}]}})"), "mine"), nullptr);
    EXPECT_EQ(FromUGC(Parse(R"({"id": "x", "modules": [{"filter": {"type": "Pulse", "stationType": 4}}]})"), "mine"),
              nullptr);
    auto accepted = FromUGC(Parse(R"({"id": "x"})"), "mine");
    ASSERT_NE(accepted, nullptr);
    // The folder is put before the document's own id, so "x" from two folders gives two different
    // ids.
    EXPECT_EQ(accepted->Id(), "mine-x");
}

// What the game ships: every loadout the database reads loads, every city names one that exists, every
// enumeration name and sample name in them is known, and activating each resolves every week.
TEST(BuiltInLoadouts, LoadActivateAndNameOnlyKnownSamples) {
    LogCapture log;
    AudioDatabase database;
    ASSERT_TRUE(database.LoadLoadouts());
    for (const std::string& line : log->Texts()) {
        EXPECT_EQ(line.find("AudioDatabase: Failed to parse"), std::string::npos) << line;
    }
    for (const char* id : {"ui", "common", "city", "menu", "tutorial", "faq"}) {
        EXPECT_NE(database.GetLoadout(id), nullptr) << id;
    }
    ThemeDatabase::Instance().Load();
    // The city database is one instance for the whole process, and another test may have filled it
    // already, so it is loaded only when a known city is absent.
    if (!CityDatabase::Instance().Item("london")) {
        CityDatabase::Instance().Load(true);
    }
    ASSERT_GE(CityDatabase::Instance().Cities().size(), 31u);
    for (const auto& city : CityDatabase::Instance().Cities()) {
        EXPECT_NE(database.GetLoadout(city->AudioLoadoutId()), nullptr) << city->Id();
    }
    int timed = 0;
    const AudioDataBank& core = *database.DataBanks()[0];
    for (const auto& [id, loadout] : database.Loadouts()) {
        SCOPED_TRACE(id);
        loadout->Activate(nullptr);
        // Fails only when a loadout defines weeks and activation resolves none of them. A loadout
        // without any harmony definitions passes.
        EXPECT_FALSE(loadout->Harmonies().empty() && !loadout->HarmonyDefinitions().empty());
        for (const AudioModuleDefinition* d : loadout->OrderedDefinitions()) {
            EXPECT_NE(d->Type(), AudioModuleType::None) << d->Id().value_or("-");
            EXPECT_NE(d->Filter().Type, AudioEventType::None) << d->Id().value_or("-");
            // Both spellings are looked up, and an attribute that is absent gives no name and is
            // passed over. A name that is present must be in the first bank's table.
            for (const char* key : {"sample", "Sample"}) {
                if (auto name = d->GetString(loadout.get(), key, std::nullopt)) {
                    EXPECT_NE(core.GetSampleData(*name), nullptr) << *name;
                }
            }
            if (auto names = d->GetStringArray(loadout.get(), "samples", std::nullopt)) {
                for (const std::string& name : *names) {
                    EXPECT_NE(core.GetSampleData(name), nullptr) << name;
                }
            }
        }
        // The game's passenger pulse stays as it is without music: two steps, rhythm 1, half an hour.
        EXPECT_EQ(loadout->PeepPulseStepCount(), 2);
        EXPECT_EQ(loadout->PeepPulseRhythm(), 1);
        for (const AudioLoadout::NoteTiming& timing : loadout->NoteTimings()) {
            // Step 0 puts the note on the pulse itself, so no shipped loadout delays a note within
            // it.
            EXPECT_EQ(timing.pulseStep, 0) << EnumName(timing.eventType);
            ++timed;
        }
        loadout->Deactivate();
    }
    // Guards the check inside the loop, which would pass without testing anything if no loadout
    // had timings.
    EXPECT_GT(timed, 30);
    // A failed attribute read only logs and returns a zero value, so the calls above would not
    // show it. The captured lines are searched after the loop, once each loadout has been
    // activated and read.
    for (const std::string& line : log->Texts()) {
        EXPECT_EQ(line.find("failed for attribute"), std::string::npos) << line;
        EXPECT_EQ(line.find("missing harmony"), std::string::npos) << line;
        EXPECT_EQ(line.find("is no module type"), std::string::npos) << line;
    }
}

} // namespace
