/*
 * Checks that a signal stays correct when its listeners change at awkward moments: during a raise,
 * in a nested raise, after a throw, or when an owner or the signal itself is destroyed. Connect
 * hands back a connection that can end the listener, a scoped connection ends it on destruction,
 * and a weakly bound listener ends with its owner. Listeners log into local vectors and counters,
 * which are then compared with the expected calls. A removal counts at once, even in the middle of
 * a raise, while an added listener waits for the next raise.
 */
#include "engine/Signal.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

TEST(Signal, ListenersChangedDuringARaiseTakeEffectAtOnceForRemovalAndNextTimeForAddition) {
    Signal<int> signal;
    std::vector<std::string> seen;
    // Declared before the first listener, whose closure refers to it, and filled in only later,
    // before the first raise.
    Connection second;
    Connection first = signal.Connect([&](int v) {
        seen.push_back("first " + std::to_string(v));
        second.Disconnect();
        // The returned connection is thrown away, yet the listener stays: a plain Connection does
        // not disconnect when it is destroyed.
        signal.Connect([&](int w) { seen.push_back("late " + std::to_string(w)); });
    });
    second = signal.Connect([&](int v) { seen.push_back("second " + std::to_string(v)); });
    signal.Raise(1);
    EXPECT_FALSE(second.IsConnected());
    first.Disconnect();
    signal.Raise(2);
    // Raise(1) runs the first listener, which removes the second before its turn and adds the late
    // one too late for this raise. Raise(2) finds only the late one.
    const std::vector<std::string> expected = {"first 1", "late 2"};
    EXPECT_EQ(seen, expected);
}

// A listener destroys the object that owns a later listener: the later one must not run on freed memory.
TEST(Signal, ListenerDestroyedByAnEarlierListenerIsNotCalled) {
    struct Holder {
        int calls = 0;
        ScopedConnection connection;
    };
    Signal<> signal;
    auto holder = std::make_unique<Holder>();
    Holder* raw = holder.get();
    // Connected first so that it runs first. Resetting the holder destroys its scoped connection,
    // which removes the next listener while the raise is under way.
    ScopedConnection killer = signal.Connect([&] { holder.reset(); });
    holder->connection = signal.Connect([raw] { ++raw->calls; });
    signal.Raise();
    EXPECT_EQ(holder, nullptr);
    EXPECT_EQ(signal.Count(), 1u);

    // The same when the later listener is bound weakly to the object being destroyed.
    struct Owner {
        int calls = 0;
        void OnRaise() { ++calls; }
    };
    Signal<> weakSignal;
    auto owner = std::make_shared<Owner>();
    std::weak_ptr<Owner> watch = owner;
    weakSignal.Connect([&] { owner.reset(); });
    weakSignal.Connect(owner, &Owner::OnRaise);
    weakSignal.Raise();
    // Expiry shows that the signal kept no strong reference to the owner it was given as a shared
    // pointer.
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(weakSignal.Count(), 1u);
}

TEST(Signal, ListenerThatDisconnectsItselfKeepsItsCapturesUntilItReturns) {
    Signal<> signal;
    auto text = std::make_shared<std::string>("still here");
    std::weak_ptr<std::string> watch = text;
    Connection self;
    std::string seen;
    self = signal.Connect([&self, &seen, text] {
        self.Disconnect();
        seen = *text; // the closure must outlive its own disconnection
    });
    // From here the closure's copy is the only strong reference, so the weak pointer tells whether
    // the closure is still alive.
    text.reset();
    signal.Raise();
    EXPECT_EQ(seen, "still here");
    EXPECT_TRUE(watch.expired()); // released once the raise is over
    EXPECT_EQ(signal.Count(), 0u);

    // Outside a raise a disconnect releases the captures at once.
    auto other = std::make_shared<int>(1);
    std::weak_ptr<int> otherWatch = other;
    Connection c = signal.Connect([other] { (void)*other; });
    other.reset();
    EXPECT_FALSE(otherWatch.expired());
    c.Disconnect();
    EXPECT_TRUE(otherWatch.expired());
}

TEST(Signal, SignalDestroyedByItsListenerCallsNoOneAfter) {
    struct Owner {
        Signal<> changed;
    };
    auto owner = std::make_unique<Owner>();
    int later = 0;
    Connection kept = owner->changed.Connect([&] { owner.reset(); });
    owner->changed.Connect([&] { ++later; });
    // The first listener destroys the signal while its Raise is still on the stack. The raise must
    // then stop without reading the signal's members again.
    owner->changed.Raise();
    EXPECT_EQ(owner, nullptr);
    EXPECT_EQ(later, 0);
    EXPECT_FALSE(kept.IsConnected());
    kept.Disconnect(); // no-op
}

TEST(Signal, NestedRaisesAndThrowingListenersKeepTheListConsistent) {
    Signal<int> signal;
    std::vector<std::string> seen;
    Connection victim;
    signal.Connect([&](int depth) {
        seen.push_back("outer " + std::to_string(depth));
        // Only the outer raise nests another, otherwise the recursion would not end.
        if (depth == 0) {
            signal.Raise(1); // the victim disconnects itself in here
        }
    });
    victim = signal.Connect([&](int depth) {
        seen.push_back("victim " + std::to_string(depth));
        victim.Disconnect();
    });
    signal.Raise(0);
    // There is no "victim 0": the victim left during the inner raise, and the outer raise must
    // notice that when it resumes.
    const std::vector<std::string> expected = {"outer 0", "outer 1", "victim 1"};
    EXPECT_EQ(seen, expected);

    Signal<> throwing;
    int after = 0;
    Connection thrower = throwing.Connect([] { throw std::runtime_error("listener failed"); });
    EXPECT_THROW(throwing.Raise(), std::runtime_error);
    // Removed so that the next raise gets past it to the counting listener.
    thrower.Disconnect();
    auto capture = std::make_shared<int>(0);
    std::weak_ptr<int> watch = capture;
    Connection c = throwing.Connect([&after, capture] { ++after; });
    capture.reset();
    throwing.Raise();
    EXPECT_EQ(after, 1);
    c.Disconnect(); // the raise that threw has ended: the release is immediate again
    EXPECT_TRUE(watch.expired());
}

TEST(Signal, ManyListenersKeepTheirOrderThroughRemovals) {
    Signal<> signal;
    std::vector<int> seen;
    std::vector<Connection> connections;
    for (int i = 0; i < 300; ++i) {
        connections.push_back(signal.Connect([&seen, i] { seen.push_back(i); }));
    }
    for (int i = 0; i < 300; ++i) {
        // Keeps the multiples of 3 from 0 to 297, which makes 100 listeners. Entry k of the log
        // must then be k x 3, so entry 1 is 3.
        if (i % 3 != 0) {
            connections[static_cast<std::size_t>(i)].Disconnect();
        }
    }
    EXPECT_EQ(signal.Count(), 100u);
    EXPECT_TRUE(signal.HasListeners());
    signal.Raise();
    ASSERT_EQ(seen.size(), 100u);
    for (std::size_t k = 0; k < seen.size(); ++k) {
        EXPECT_EQ(seen[k], static_cast<int>(k) * 3);
    }
    EXPECT_TRUE(connections[3].IsConnected());
    EXPECT_FALSE(connections[4].IsConnected());
    signal.Clear();
    EXPECT_FALSE(signal.HasListeners());
    // Clear also has to reach connections held outside the signal.
    EXPECT_FALSE(connections[3].IsConnected());
}

TEST(Signal, ConnectionsAreSafeAfterEitherSideIsGone) {
    Connection c;
    {
        Signal<> signal;
        c = signal.Connect([] {});
        EXPECT_TRUE(c.IsConnected());
    }
    EXPECT_FALSE(c.IsConnected());
    c.Disconnect(); // no-op

    Signal<> signal;
    int calls = 0;
    {
        ScopedConnection scoped = signal.Connect([&] { ++calls; });
        // Both variables refer to the same listener.
        Connection copy = c = signal.Connect([&] { ++calls; });
        copy.Disconnect();
        EXPECT_FALSE(c.IsConnected()); // any copy disconnects the listener
        signal.Raise();
    }
    signal.Raise();
    // The scoped listener hears the first raise only. Leaving the block disconnects it before the
    // second.
    EXPECT_EQ(calls, 1);
}

TEST(Signal, WeaklyBoundListenersDieWithTheirOwner) {
    struct Listener {
        int calls = 0;
        void OnRaise() { ++calls; }
    };
    Signal<> signal;
    auto owner = std::make_shared<Listener>();
    signal.Connect(owner, &Listener::OnRaise);
    int plain = 0;
    std::weak_ptr<Listener> weak = owner;
    // The callable does not use the owner at all, but it still ends with it because the weak
    // pointer ties the two together.
    signal.Connect(weak, [&] { ++plain; });
    signal.Raise();
    EXPECT_EQ(owner->calls, 1);
    EXPECT_EQ(plain, 1);
    owner.reset();
    // The count leaves out listeners with an expired owner even before a raise has dropped them.
    EXPECT_EQ(signal.Count(), 0u);
    signal.Raise(); // skipped and dropped, not called
    EXPECT_EQ(plain, 1);
    EXPECT_FALSE(signal.HasListeners());
}
