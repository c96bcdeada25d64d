/*
 * Pins down what Debug writes to the engine's current log, and the tree of events that
 * Debug::AuditTrail builds. Log lines are formatted only when the log keeps them, and a bad format
 * string turns into a fallback line. A failed assertion writes a message line and then a trace
 * line, with the whole trace kept for the first failure at a call site. Sites are remembered for
 * the life of the process, so a repeated run of these tests sees different traces than the first.
 * The audit trail keeps a stack of open events and files each new event under the top one.
 */
#include "base/Debug.h"

#include "TestSupport.h"
#include "audio/AllocationCounter.h"
#include "content/StationType.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using Veldra::Debug;

TEST(Debug, LogFormatsOrWritesUnchanged) {
    LogCapture log;
    // Without arguments the text isn't treated as a format, so braces that name no argument are
    // harmless.
    Debug::Log("Plain {braces} stay");
    Debug::Log("Value {0:N2}", 1234.5);
    Debug::Log(Debug::LogType::Train, "Train {0}", 1);
    Debug::Log(Debug::LogType::Generic, "Generic {0}", 2);
    // Four calls give three lines: the one of type Train is left out, while the Generic one is
    // written.
    const std::vector<std::string> expected = {"Plain {braces} stay", "Value 1,234.50", "Generic 2"};
    EXPECT_EQ(log->Texts(), expected);
}

TEST(Debug, BadFormatGivesTheFallbackLineAndNeverThrows) {
    LogCapture log;
    EXPECT_NO_THROW(Debug::Log("{0} and {1}", 1));
    EXPECT_NO_THROW(Debug::LogWarning("{0} and {1}", 1));
    auto lines = log->Lines();
    ASSERT_EQ(lines.size(), 2u);
    // rfind from position 0 can match only at the very start, so a result of 0 means the line has
    // this prefix.
    EXPECT_EQ(lines[0].text.rfind("Unable to log message! ", 0), 0u);
    EXPECT_FALSE(lines[0].isWarning);
    EXPECT_TRUE(lines[1].isWarning);
}

TEST(Debug, FailedAssertionsLogAndContinue) {
    LogCapture log;
    Debug::Assert(true);
    Debug::Assert(false);
    auto lines = log->Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].isWarning);
    EXPECT_EQ(lines[0].text, "Assertion failed!");
    EXPECT_TRUE(lines[1].isWarning);
    log->Clear();
    Debug::Assert(false, "Check {0} failed", 7);
    lines = log->Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "Check 7 failed");
    // The trace line is a warning after a plain assertion, but an ordinary line after one with a
    // message.
    EXPECT_FALSE(lines[1].isWarning);
}

TEST(Debug, AnAssertionFailingAgainAtOneSiteSkipsTheWholeTrace) {
    // A reader that meets the same fault in every record fails here once per record.
    auto failOften = [](int times, bool withMessage) {
        for (int i = 0; i < times; ++i) {
            // Each branch is a single call site however often the loop runs, so the two forms each
            // have a first failure of their own.
            if (withMessage) {
                Debug::Assert(false, "Record {0} is degenerate", i);
            } else {
                Debug::Assert(false);
            }
        }
    };
    for (bool withMessage : {false, true}) {
        SCOPED_TRACE(withMessage ? "with a message" : "plain");
        LogCapture log;
        failOften(1000, withMessage);
        auto lines = log->Lines();
        ASSERT_EQ(lines.size(), 2000u);
        int wholeTraces = 0;
        // Lines come in pairs, message at the even index and trace at the odd one, so i / 2 is the
        // record number: i = 6 is record 3.
        for (std::size_t i = 0; i < lines.size(); i += 2) {
            EXPECT_EQ(lines[i].text,
                      withMessage ? "Record " + std::to_string(i / 2) + " is degenerate" : "Assertion failed!");
            EXPECT_EQ(lines[i + 1].isWarning, !withMessage);
            if (lines[i + 1].text != Debug::RepeatedTrace) {
                ++wholeTraces;
                EXPECT_EQ(i, 0u) << "only a site's first failure carries the whole trace";
            }
        }
        // Zero when an earlier run in this process already failed at this site.
        EXPECT_LE(wholeTraces, 1);
    }
    // Another site still gets its whole trace (on this test's first run in the process: sites are remembered).
    static bool firstRun = true;
    LogCapture log;
    Debug::Assert(false, "A different site");
    ASSERT_EQ(log->Lines().size(), 2u);
    if (firstRun) {
        EXPECT_NE(log->Lines()[1].text, Debug::RepeatedTrace);
    }
    firstRun = false;
}

namespace {

// A log that throws its lines away, yet counts the lines it was handed.
class DiscardingProbe final : public ILogSink {
public:
    void Info(std::string_view) override { ++lines; }
    void Warning(std::string_view) override { ++lines; }
    // This answer is what lets Debug skip the work; the tests then expect the line count to stay
    // 0, as no line is even handed over.
    bool Discards() const override { return true; }
    int lines = 0;
};

} // namespace

TEST(Debug, NothingIsFormattedForALogThatDiscardsItsLines) {
    auto probe = std::make_shared<DiscardingProbe>();
    struct Restore {
        // Being a destructor, this also runs when an ASSERT leaves the test early, so later tests
        // don't inherit this test's log.
        ~Restore() { Engine::Get().SetLog(std::make_shared<NullLog>()); }
    } restore;
    // A long enumeration name and a float are what formatting copies and builds.
    auto logEverything = [] {
        Debug::Log("Spawned {0} at {1:N2} ({2})", StationType::PENTAGON | StationType::STAR, 12.5f, "text");
        Debug::LogWarning("Warned {0} {1}", StationType::SPECIAL, 3);
        Debug::Log(Debug::LogType::Generic, "Typed {0}", 1);
        Debug::Log("Plain line");
    };
    for (bool discarding : {true, false}) {
        SCOPED_TRACE(discarding ? "discarding" : "recording");
        auto recording = std::make_shared<RecordingLog>();
        // Both arms of the conditional need a common type, hence the explicit conversion of the
        // probe to the base pointer.
        Engine::Get().SetLog(discarding ? std::shared_ptr<ILogSink>(probe) : recording);
        // Declared after the log is created and set, so those allocations stay out of the count.
        CountAllocations count;
        logEverything();
        if (discarding) {
            EXPECT_EQ(count.Count(), 0u);
            EXPECT_EQ(probe->lines, 0);
        } else {
            EXPECT_GT(count.Count(), 0u); // the same calls do build lines for a log that keeps them
            EXPECT_EQ(recording->Texts().size(), 4u);
        }
    }
}

TEST(Debug, AnAssertionFirstFailingIntoADiscardingLogStillWritesItsTraceLater) {
    // All four failures below go through this one lambda and so count as the same call site.
    auto fail = [] { Debug::Assert(false, "Site first met while nothing is written {0}", 1); };
    struct Restore {
        ~Restore() { Engine::Get().SetLog(std::make_shared<NullLog>()); }
    } restore;
    auto probe = std::make_shared<DiscardingProbe>();
    Engine::Get().SetLog(probe);
    {
        CountAllocations count;
        fail();
        fail();
        EXPECT_EQ(count.Count(), 0u); // no stack trace is built for nobody
    }
    EXPECT_EQ(probe->lines, 0);
    // Destroyed before restore, since locals go in reverse order, so the NullLog is the last log
    // to be set.
    LogCapture log;
    fail();
    fail();
    auto lines = log->Lines();
    ASSERT_EQ(lines.size(), 4u);
    static bool firstRun = true; // sites are remembered for the process
    if (firstRun) {
        // The two failures that met the discarding log must not use up the site's whole trace: the
        // first one written still carries it, and only the next is shortened.
        EXPECT_NE(lines[1].text, Debug::RepeatedTrace);
    }
    EXPECT_EQ(lines[3].text, Debug::RepeatedTrace);
    firstRun = false;
}

TEST(AuditTrail, RecordsNothingUntilSwitchedOn) {
    Debug::AuditTrail trail;
    auto a = trail.OpenEvent("a");
    auto b = trail.OpenEvent("b");
    // While recording is off, OpenEvent hands out one shared event that is already closed, so
    // callers can use the result without checking whether recording is on.
    EXPECT_EQ(a, b);
    EXPECT_TRUE(a->HasClosed());
    trail.RecordEvent("c");
    EXPECT_EQ(trail.ToJson(), "[]");
}

TEST(AuditTrail, NestsEventsUnderOpenOnesAndExportsOnlyWhatExists) {
    Debug::AuditTrail trail;
    trail.IsRecordingEvents = true;
    // The callback fills in the event's metadata; inner is opened without one and so exports no
    // "metadata" key at all.
    auto outer = trail.OpenEvent("outer", [](auto& m) { m["k"] = "v"; });
    auto inner = trail.OpenEvent("inner");
    trail.RecordEvent("leaf");
    inner->Close();
    inner->Close(); // twice: no further effect
    outer->Close();
    // Both events have been closed and the stack is empty, so this one becomes a second root. The
    // leaf never needed closing, as RecordEvent leaves nothing open.
    trail.RecordEvent("root again");

    auto json = nlohmann::json::parse(trail.ToJson());
    ASSERT_EQ(json.size(), 2u);
    EXPECT_EQ(json[0]["name"], "outer");
    EXPECT_EQ(json[0]["metadata"]["k"], "v");
    ASSERT_EQ(json[0]["children"].size(), 1u);
    const auto& innerJson = json[0]["children"][0];
    EXPECT_FALSE(innerJson.contains("metadata"));
    ASSERT_EQ(innerJson["children"].size(), 1u);
    EXPECT_FALSE(innerJson["children"][0].contains("children"));
    EXPECT_EQ(json[1]["name"], "root again");
    std::string stamp = json[1]["timestamp"];
    // Ten characters of date, a space and eight of time make 19, which puts the space at index 10
    // and the first colon at 13.
    ASSERT_EQ(stamp.size(), 19u); // 05/17/2024 14:03:09
    EXPECT_EQ(stamp[2], '/');
    EXPECT_EQ(stamp[10], ' ');
    EXPECT_EQ(stamp[13], ':');
}

TEST(AuditTrail, ClosingOutOfOrderLeavesTheStackAsItWas) {
    Debug::AuditTrail trail;
    trail.IsRecordingEvents = true;
    auto outer = trail.OpenEvent("outer");
    auto inner = trail.OpenEvent("inner");
    outer->Close(); // not on top: marked closed, stack unchanged
    trail.RecordEvent("under inner");
    // Inner is on top, so closing it does pop it. That uncovers outer, which is still on the stack
    // although it is marked closed, and the next event is filed under it.
    inner->Close();
    trail.RecordEvent("under outer, still open on the stack");
    auto json = nlohmann::json::parse(trail.ToJson());
    // Nothing became a second root: outer holds inner and the last event, and inner holds the one
    // recorded after outer was closed.
    ASSERT_EQ(json.size(), 1u);
    ASSERT_EQ(json[0]["children"].size(), 2u);
    EXPECT_EQ(json[0]["children"][0]["children"][0]["name"], "under inner");
    EXPECT_EQ(json[0]["children"][1]["name"], "under outer, still open on the stack");
}
