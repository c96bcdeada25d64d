// The application's wiring goes up with it and comes down with it: every hook in AppHooks() stands installed
// while the application runs (the game's hooks while a game runs), and none is left behind once it is destroyed.
// Main.cpp installs nothing that the list does not name.

#include "app/AppHooks.h"

#include "MainTestSupport.h"
#include "TestSupport.h"
#include "app/Main.h"
#include "base/Constants.h"
#include "content/CityDatabase.h"
#include "content/GameMode.h"
#include "engine/AudioOutput.h"
#include "engine/Engine.h"
#include "ingame/MessageSystem.h"
#include "save/Profile.h"
#include "simulation/common/DeveloperModes.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// An offline output that tells whether a mixer is set on it.
class WatchedAudioOutput final : public IAudioOutput {
public:
    int SampleRate() const override { return inner.SampleRate(); }
    int BufferFrames() const override { return inner.BufferFrames(); }
    double DspTime() const override { return inner.DspTime(); }
    bool IsRunning() const override { return true; }
    void SetMixCallback(MixCallback callback) override {
        hasMixer = static_cast<bool>(callback);
        inner.SetMixCallback(std::move(callback));
    }
    void Pump() { inner.Pump(); }
    bool HasMixer() const { return hasMixer; }

private:
    OfflineAudioOutput inner;
    bool hasMixer = false;
};

// The hooks of `lives` whose state is not `expected`, by name.
std::vector<std::string> HooksNot(bool expected, std::set<HookLife> lives) {
    std::vector<std::string> wrong;
    for (const AppHook& hook : AppHooks()) {
        if (lives.count(hook.life) != 0 && hook.isSet != nullptr && hook.isSet() != expected) {
            wrong.emplace_back(hook.installedBy);
        }
    }
    return wrong;
}

std::set<HookLife> ApplicationLives() {
    std::set<HookLife> lives{HookLife::Application};
    if (DeveloperViews::IsBuilt()) {
        lives.insert(HookLife::Overlays);
    }
    return lives;
}

class AppHooksTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedCircleResolution = Constants::CIRCLE_RESOLUTION;
        Engine::Get().SetScreen(screen);
        Engine::Get().Time() = EngineTime();
        Profile::Instance().Reset();
        log = std::make_unique<LogCapture>();
    }
    void TearDown() override {
        main.reset();
        Engine::Get().SetAudio(previousAudio);
        log.reset();
        MessageSystem::Instance().Reset();
        Engine::Get().SetScreen(std::make_shared<NullScreen>());
        Constants::CIRCLE_RESOLUTION = savedCircleResolution;
    }

    GlobalStateGuard globals; // start-up loads locales and sets the frame rate
    std::shared_ptr<NullScreen> screen = std::make_shared<NullScreen>(1280, 720, 0.0f);
    std::unique_ptr<LogCapture> log;
    std::unique_ptr<Main> main;
    int savedCircleResolution = 0;
    std::shared_ptr<IAudioOutput> previousAudio = Engine::Get().AudioPtr();
};

bool IsIdentifierChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Whether a function of that name puts a hook in place.
bool IsInstallName(const std::string& name) {
    if (name.rfind("Install", 0) == 0) {
        return name.rfind("Installed", 0) != 0;
    }
    if (name.rfind("Set", 0) == 0) {
        for (const char* end : {"Hooks", "Check", "Lookup", "Translation", "RemoteApi"}) {
            if (EndsWith(name, end)) {
                return true;
            }
        }
        return false;
    }
    return name == "Register";
}

// The install calls of `source` (`X::InstallY(`, `X::Instance().SetHooks(`, `X::Register(`, ...) that name no
// hook of `listed`; Main's own steps are no hooks.
std::set<std::string> UnlistedInstallCalls(const std::string& source, const std::set<std::string>& listed) {
    std::set<std::string> unlisted;
    for (std::size_t at = source.find("::"); at != std::string::npos; at = source.find("::", at + 2)) {
        std::size_t begin = at;
        while (begin > 0 && IsIdentifierChar(source[begin - 1])) {
            --begin;
        }
        const std::string owner = source.substr(begin, at - begin);
        if (owner.empty() || !std::isupper(static_cast<unsigned char>(owner[0])) || owner == "Main") {
            continue;
        }
        std::size_t name = at + 2;
        if (source.compare(name, 11, "Instance().") == 0) {
            name += 11;
        }
        std::size_t nameEnd = name;
        while (nameEnd < source.size() && IsIdentifierChar(source[nameEnd])) {
            ++nameEnd;
        }
        const std::string function = source.substr(name, nameEnd - name);
        if (nameEnd < source.size() && source[nameEnd] == '(' && IsInstallName(function) &&
            listed.count(owner + "::" + function) == 0) {
            unlisted.insert(owner + "::" + function);
        }
    }
    return unlisted;
}

} // namespace

TEST_F(AppHooksTest, EachHookIsSetWhileTheApplicationRunsAndClearedWhenItGoes) {
    std::set<HookLife> everyLife = ApplicationLives();
    everyLife.insert(HookLife::Game);
    EXPECT_EQ(HooksNot(false, everyLife), std::vector<std::string>{}) << "set before the application started";

    main = std::make_unique<Main>();
    main->Start();
    EXPECT_EQ(HooksNot(true, ApplicationLives()), std::vector<std::string>{}) << "not set in the menu";
    EXPECT_EQ(HooksNot(true, {HookLife::Process}), std::vector<std::string>{}) << "not set in the menu";
    EXPECT_EQ(HooksNot(false, {HookLife::Game}), std::vector<std::string>{}) << "set in the menu";
    if (!DeveloperViews::IsBuilt()) {
        EXPECT_EQ(HooksNot(false, {HookLife::Overlays}), std::vector<std::string>{}) << "set without overlays";
    }

    const CityDefinition* london = CityDatabase::Instance().Item("london");
    ASSERT_NE(london, nullptr);
    main->StartGame(GameMode::CLASSIC, nullptr, *london);
    ASSERT_TRUE(main->IsInGame());
    EXPECT_EQ(HooksNot(true, everyLife), std::vector<std::string>{}) << "not set in a game";

    // Back to the menu: the game's hooks go with the game, the application's stay.
    main->StartMenu(main->CurrentGame());
    RunMainFrame(*main);
    ASSERT_FALSE(main->IsInGame());
    EXPECT_EQ(HooksNot(false, {HookLife::Game}), std::vector<std::string>{}) << "left after the game";
    EXPECT_EQ(HooksNot(true, ApplicationLives()), std::vector<std::string>{}) << "lost with the game";

    main.reset();
    EXPECT_EQ(HooksNot(false, everyLife), std::vector<std::string>{}) << "left after the application went";
    EXPECT_EQ(HooksNot(true, {HookLife::Process}), std::vector<std::string>{}) << "the process's went";
}

// The audio hub's player mixes on the audio thread out of the application's objects: it is taken off the output
// before the application object is gone.
TEST_F(AppHooksTest, TheMixerGoesBeforeTheApplicationObject) {
    auto output = std::make_shared<WatchedAudioOutput>();
    output->Pump(); // a clock above 0: the device is open and running before the application starts
    Engine::Get().SetAudio(output);
    main = std::make_unique<Main>();
    main->Start();
    RunMainFrame(*main);
    EXPECT_TRUE(output->HasMixer());
    main.reset();
    EXPECT_FALSE(output->HasMixer());
}

TEST(AppHooksSource, TheScanFindsInstallCalls) {
    const std::string source = "    Foo::Install(&x);\n    Bar::InstallFactory(f);\n    Baz::Instance().SetHooks({});\n"
                               "    Qux::SetAchievementCheck(c);\n    Menu::Register(o, f);\n    Foo::Installed();\n"
                               "    Main::InstallSteps();\n    Foo::Uninstall(&x);\n    Zed::SetVolume(1);\n";
    EXPECT_EQ(
        UnlistedInstallCalls(source, {"Foo::Install"}),
        (std::set<std::string>{"Bar::InstallFactory", "Baz::SetHooks", "Qux::SetAchievementCheck", "Menu::Register"}));
}

// Every install call in the application's sources (src/app/*.cpp) names a hook of the list, so that a hook added
// to Main without its entry (and so without the check above) fails here.
TEST(AppHooksSource, EveryInstallCallOfTheApplicationIsListed) {
    std::set<std::string> listed;
    for (const AppHook& hook : AppHooks()) {
        const std::string name(hook.installedBy);
        listed.insert(name.substr(0, name.find('(')));
    }
    std::set<std::string> unlisted;
    for (const auto& entry : std::filesystem::directory_iterator(TestSourceRoot() / "src" / "app")) {
        if (entry.path().extension() != ".cpp" || entry.path().filename() == "AppHooks.cpp") {
            continue;
        }
        std::ifstream in(entry.path());
        ASSERT_TRUE(in) << entry.path();
        std::stringstream text;
        text << in.rdbuf();
        for (const std::string& name : UnlistedInstallCalls(text.str(), listed)) {
            unlisted.insert(entry.path().filename().string() + ": " + name);
        }
    }
    EXPECT_EQ(unlisted, std::set<std::string>{}) << "installed by Main but missing from AppHooks()";
}
