/*
 * Runs calls that count as changes to shared content and looks for the assertion text in the
 * captured log. Each case goes through four states: no reader, a reader on this thread, a reader
 * made by another thread, and no reader again. The log is cleared between states so that an
 * earlier message cannot satisfy a later check.
 */
#include "base/SharedReadOnly.h"

#include "TestSupport.h"
#include "base/CheckBuild.h"
#include "content/CityDatabase.h"
#include "content/ScenarioDatabase.h"
#include "content/ThemeDatabase.h"
#include "content/TrainDatabase.h"
#include "simulation/StationDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>

namespace {

// True when one recorded message contains the text anywhere in it, so what surrounds the text in
// the message does not matter.
bool Logged(const RecordingLog& log, const std::string& text) {
    const std::vector<std::string> lines = log.Texts();
    return std::any_of(lines.begin(), lines.end(),
                       [&text](const std::string& line) { return line.find(text) != std::string::npos; });
}

// Every mutator of what games on several threads read is asserted while a reader holds the share, whichever
// thread holds it, and is quiet before and after. The calls change nothing (empty lists, a refill with the
// same table).
TEST(SharedReadOnly, AMutatorOfSharedContentIsAssertedWhileAReaderHoldsIt) {
    GlobalStateGuard guard;
    if (!CheckFastPaths) {
        GTEST_SKIP() << "asserted in debug and sanitizer builds only";
    }
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"the theme database", [] { ThemeDatabase::Instance().LoadUgc({}); }},
        {"the theme database", [] { ThemeDatabase::Instance().UnloadUgc(); }},
        {"the city database", [] { CityDatabase::Instance().LoadUgc({}); }},
        {"the scenario database", [] { ScenarioDatabase::Instance().LoadResources({}); }},
        {"the train database", [] { TrainDatabase::Instance().LoadUgc({}); }},
        {"the station schedules", [] { StationDatabase::Instance().Load(); }},
    };
    // Starts with a space because it is appended to a case's name; alone it matches the assertion
    // for whichever content was changed.
    const std::string fault = " is changed while games on other threads read it";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        c.change();
        EXPECT_FALSE(Logged(*log, fault)) << "asserted with no reader";
        {
            SharedReadOnly::Hold onThisThread;
            c.change();
        }
        EXPECT_TRUE(Logged(*log, c.what + fault));
        log->Clear();
        // The hold lives on the heap so that it outlasts the thread that made it. The join
        // guarantees it exists before the next check, and the reset below ends it from this
        // thread.
        std::unique_ptr<SharedReadOnly::Hold> fromAnotherThread;
        std::thread([&fromAnotherThread] { fromAnotherThread = std::make_unique<SharedReadOnly::Hold>(); }).join();
        EXPECT_TRUE(SharedReadOnly::IsHeld());
        c.change();
        EXPECT_TRUE(Logged(*log, c.what + fault));
        fromAnotherThread.reset();
        log->Clear();
        c.change();
        EXPECT_FALSE(Logged(*log, fault)) << "asserted after the last reader went";
    }
}

} // namespace
