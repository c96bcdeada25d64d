#include "engine/AudioOutput.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int Rate = 24000;
constexpr int Buffer = 1024;
constexpr double BufferSeconds = static_cast<double>(Buffer) / Rate;
constexpr std::int64_t BufferNanoseconds = static_cast<std::int64_t>(BufferSeconds * 1e9);

// A hand-driven clock in nanoseconds, safe to read from any thread.
struct FakeTicks {
    std::shared_ptr<std::atomic<std::int64_t>> now = std::make_shared<std::atomic<std::int64_t>>(1'000'000'000);

    AudioTickSource Source() const {
        return [now = now] { return now->load(); };
    }
    void Advance(std::int64_t nanoseconds) const { now->fetch_add(nanoseconds); }
    void Set(std::int64_t nanoseconds) const { now->store(nanoseconds); }
};

} // namespace

TEST(AudioClock, InterpolatesWithinABufferAndStopsAtTheNextBufferStart) {
    FakeTicks ticks;
    AudioClock clock(Rate, ticks.Source());
    EXPECT_EQ(clock.Seconds(), 0.0);
    ticks.Advance(5'000'000'000);
    EXPECT_EQ(clock.Seconds(), 0.0); // no buffer yet: the clock has not started

    clock.Publish(Buffer);
    EXPECT_DOUBLE_EQ(clock.Seconds(), BufferSeconds);
    ticks.Advance(10'000'000); // 10 ms into the next buffer
    EXPECT_NEAR(clock.Seconds(), BufferSeconds + 0.010, 1e-9);
    ticks.Advance(1'000'000'000); // the next buffer is late: the clock waits at its start
    EXPECT_DOUBLE_EQ(clock.Seconds(), 2 * BufferSeconds);
    clock.Publish(Buffer);
    EXPECT_DOUBLE_EQ(clock.Seconds(), 2 * BufferSeconds);
    EXPECT_EQ(clock.Frames(), 2 * Buffer);

    // A tick source that steps back counts as no time passed, never as negative time.
    ticks.Advance(-500'000'000);
    EXPECT_DOUBLE_EQ(clock.Seconds(), 2 * BufferSeconds);
}

// The audio thread publishes buffers as fast as it can while the main thread reads: every read must be at least
// the one before it and within the buffer the published count says.
TEST(AudioClock, ReadsOnAnotherThreadNeverRunBackwardsOrAhead) {
    FakeTicks ticks;
    AudioClock clock(Rate, ticks.Source());
    constexpr int Buffers = 5000;
    std::atomic<bool> done{false};
    std::thread audio([&] {
        for (int i = 0; i < Buffers; ++i) {
            clock.Publish(Buffer);
            // Real time runs on in steps while the next buffer is mixed, sometimes past its end (a late buffer),
            // so that readers interpolate at every point of a buffer and across its boundary.
            const int steps = i % 7 == 0 ? 10 : 8;
            for (int step = 0; step < steps; ++step) {
                ticks.Advance(BufferNanoseconds / 8);
                std::this_thread::yield();
            }
        }
        done = true;
    });
    double last = 0.0;
    long reads = 0;
    long backwards = 0;
    long ahead = 0;
    while (!done || reads == 0) {
        const double now = clock.Seconds();
        const std::int64_t framesAfter = clock.Frames();
        if (now < last) {
            ++backwards;
        }
        // Never beyond the start of the buffer after the last one published (read after `now`).
        if (now > static_cast<double>(framesAfter + Buffer) / Rate) {
            ++ahead;
        }
        last = now;
        ++reads;
    }
    audio.join();
    EXPECT_EQ(backwards, 0) << "of " << reads << " reads";
    EXPECT_EQ(ahead, 0) << "of " << reads << " reads";
    EXPECT_EQ(clock.Frames(), static_cast<std::int64_t>(Buffers) * Buffer);
}

TEST(SdlAudioOutput, BuffersAdvanceTheClockAndRunTheMixer) {
    FakeTicks ticks;
    SdlAudioOutput out(Rate, ticks.Source()); // never opened: the test stands in for the audio thread
    EXPECT_FALSE(out.IsRunning());
    EXPECT_EQ(out.SampleRate(), Rate);
    std::vector<float> buffer(Buffer * 2, 7.0f);
    out.MixBuffer(buffer.data(), Buffer);
    EXPECT_EQ(buffer[5], 0.0f); // silence without a mixer
    EXPECT_DOUBLE_EQ(out.DspTime(), BufferSeconds);

    int mixed = 0;
    out.SetMixCallback([&mixed](float* interleaved, int frames, int channels) {
        EXPECT_EQ(channels, 2);
        interleaved[0] = 0.5f;
        mixed += frames;
    });
    ticks.Advance(BufferNanoseconds / 4);
    EXPECT_NEAR(out.DspTime(), 1.25 * BufferSeconds, 1e-9);
    out.MixBuffer(buffer.data(), Buffer);
    EXPECT_EQ(buffer[0], 0.5f);
    EXPECT_EQ(mixed, Buffer);
    EXPECT_DOUBLE_EQ(out.DspTime(), 2 * BufferSeconds);
}

// Once SetMixCallback returns, the previous mixer is not running and never runs again, so its captures may go.
TEST(SdlAudioOutput, ReplacedMixerHasStoppedWhenTheSetterReturns) {
    SdlAudioOutput out(Rate);
    auto inside = std::make_shared<std::atomic<int>>(0);
    auto calls = std::make_shared<std::atomic<int>>(0);
    out.SetMixCallback([inside, calls](float*, int, int) {
        inside->fetch_add(1);
        calls->fetch_add(1);
        std::this_thread::sleep_for(std::chrono::microseconds(50));
        inside->fetch_sub(1);
    });
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        std::vector<float> buffer(Buffer * 2);
        while (!stop) {
            out.MixBuffer(buffer.data(), Buffer);
        }
    });
    while (calls->load() < 3) {
        std::this_thread::yield();
    }
    out.SetMixCallback({});
    EXPECT_EQ(inside->load(), 0);
    const int after = calls->load();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(calls->load(), after);
    stop = true;
    audio.join();
}

// The previous mixer is destroyed outside the lock the audio thread takes: a buffer mixed from another thread
// while the closure is being destroyed goes through.
TEST(SdlAudioOutput, ReplacedMixerIsDestroyedOutsideTheAudioLock) {
    SdlAudioOutput out(Rate);
    std::future<void> pending;
    bool bufferWentThrough = false;
    struct Probe {
        Probe(SdlAudioOutput* o, std::future<void>* p, bool* w) : output(o), pendingBuffer(p), wentThrough(w) {}
        Probe(const Probe&) = delete;
        Probe& operator=(const Probe&) = delete;
        SdlAudioOutput* output;
        std::future<void>* pendingBuffer;
        bool* wentThrough;
        ~Probe() {
            *pendingBuffer = std::async(std::launch::async, [o = output] {
                std::vector<float> buffer(64 * 2);
                o->MixBuffer(buffer.data(), 64);
            });
            *wentThrough = pendingBuffer->wait_for(std::chrono::seconds(2)) == std::future_status::ready;
        }
    };
    auto probe = std::make_shared<Probe>(&out, &pending, &bufferWentThrough);
    out.SetMixCallback([probe](float*, int, int) {});
    probe.reset();
    out.SetMixCallback({});
    EXPECT_TRUE(bufferWentThrough);
    pending.wait();
}

TEST(OfflineAudio, ClockAdvancesOneBufferPerPump) {
    OfflineAudioOutput out(Rate, Buffer);
    int mixed = 0;
    out.SetMixCallback([&](float* buffer, int frames, int channels) {
        EXPECT_EQ(channels, 2);
        buffer[0] = 1.0f;
        mixed += frames;
    });
    float buffer[Buffer * 2];
    out.Pump(buffer);
    EXPECT_DOUBLE_EQ(out.DspTime(), BufferSeconds);
    EXPECT_EQ(buffer[0], 1.0f);
    out.PumpUntil(1.0);
    EXPECT_GE(out.DspTime(), 1.0);
    EXPECT_EQ(mixed % Buffer, 0);
    out.SetMixCallback({});
    out.Pump(buffer);
    EXPECT_EQ(buffer[0], 0.0f);
}

// A discarded buffer is silenced only for a mixer: whatever a mixer left in it, the next one (after pumps without
// any) starts from silence.
TEST(OfflineAudio, EveryMixerOfADiscardedBufferStartsFromSilence) {
    OfflineAudioOutput out(Rate, Buffer);
    int silentStarts = 0;
    int runs = 0;
    auto mixer = [&](float* buffer, int frames, int channels) {
        ++runs;
        bool silent = true;
        for (int i = 0; i < frames * channels; ++i) {
            silent = silent && buffer[i] == 0.0f;
            buffer[i] = 0.5f; // left behind in the scratch buffer
        }
        silentStarts += silent ? 1 : 0;
    };
    for (int round = 0; round < 3; ++round) {
        out.SetMixCallback(mixer);
        out.Pump();
        out.Pump();
        out.SetMixCallback({});
        out.Pump();
    }
    EXPECT_EQ(runs, 6);
    EXPECT_EQ(silentStarts, 6);
    EXPECT_DOUBLE_EQ(out.DspTime(), 9 * BufferSeconds);
}
