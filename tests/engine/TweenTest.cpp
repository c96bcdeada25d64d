/*
 * Steps a tween manager by hand and checks the values written to a small object, the order of the
 * completion handlers and the number of tweens left. No real clock is involved, so the expected
 * values follow from the times passed to Update. Single tweens are started from a config, while
 * chains and flows are built first and then added to the manager as one unit. A tween that is
 * stopped, or whose target is released, ends without calling its handler. The last two tests call
 * the easing curves directly, without a manager.
 */
#include "engine/Easing.h"
#include "engine/TweenChain.h"
#include "engine/TweenFlow.h"
#include "engine/TweenManager.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// A tweened object: two floats, and a log of what happened to it.
struct Dot {
    float x = 0;
    float y = 0;
    float X() const { return x; }
    void SetX(float v) { x = v; }
};

// gtest builds a new fixture object for each test, so time, target and log start afresh. The
// configs made here log the given name on completion, which lets a test check the order.
struct TweenFixture : ::testing::Test {
    TweenManager manager;
    std::shared_ptr<Dot> dot = std::make_shared<Dot>();
    std::vector<std::string> events;

    TweenConfig MoveX(float to, std::string name) {
        // A raw pointer is captured because a shared one would keep the target alive from inside
        // its own tween. SetTarget ties the tween to the target's lifetime instead.
        Dot* d = dot.get();
        return TweenConfig()
            .SetTarget(dot)
            .AddProp(TweenProperty::Member(d, &Dot::X, &Dot::SetX, to))
            .OnComplete([this, name] { events.push_back(name); });
    }
    // Does the same for y, but through a getter and a setter lambda instead of member functions,
    // so both ways of describing a property are exercised.
    TweenConfig MoveY(float to, std::string name) {
        Dot* d = dot.get();
        return TweenConfig()
            .SetTarget(dot)
            .FloatProp([d] { return d->y; }, [d](float v) { d->y = v; }, to)
            .OnComplete([this, name] { events.push_back(name); });
    }
};

} // namespace

using Tween = TweenFixture;

TEST_F(Tween, PropertyTweenEasesToItsExactEndAndCompletesOnce) {
    manager.To(2.0f, MoveX(10, "done").SetEaseType(EaseType::QuadIn));
    manager.Update(1.0f);
    EXPECT_FLOAT_EQ(dot->x, 2.5f); // 10 x 0.5^2
    // At 1.999 of 2 seconds the value is about 9.99, so the tween must not count as finished yet.
    manager.Update(0.999f);
    EXPECT_LT(dot->x, 10.0f);
    EXPECT_TRUE(events.empty());
    manager.Update(0.5f);
    // Compared exactly, because the step overshoots the end by 0.499 seconds and the tween must
    // still land on the end value itself.
    EXPECT_EQ(dot->x, 10.0f);
    EXPECT_EQ(events, (std::vector<std::string>{"done"}));
    EXPECT_EQ(manager.Count(), 0u);
    manager.Update(1.0f);
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(Tween, DelayedTweenReadsItsStartWhenItBegins) {
    manager.To(1.0f, MoveX(10, "done").SetDelay(0.5f));
    manager.Update(0.25f);
    dot->x = 6; // changed during the delay: the tween starts from here
    manager.Update(0.25f);
    // The delay ends exactly here, so the tween has begun but made no progress.
    EXPECT_FLOAT_EQ(dot->x, 6.0f);
    manager.Update(0.5f);
    // Halfway from 6 to 10 is 8. A start value read before the delay would have given 5.
    EXPECT_FLOAT_EQ(dot->x, 8.0f);
}

TEST_F(Tween, RelativeAndFromToProperties) {
    dot->x = 5;
    Dot* d = dot.get();
    manager.To(1.0f, TweenConfig()
                         .SetTarget(dot)
                         .AddProp(TweenProperty::Member(d, &Dot::X, &Dot::SetX, 2.0f, true))
                         .FloatProp([d](float v) { d->y = v; }, 100.0f, 0.0f));
    // A step of zero is enough to begin a tween that has no delay.
    manager.Update(0.0f);
    EXPECT_EQ(dot->y, 100.0f); // FromTo writes its start when it begins
    manager.Update(0.5f);
    EXPECT_FLOAT_EQ(dot->x, 6.0f);
    EXPECT_FLOAT_EQ(dot->y, 50.0f);
    manager.Update(0.5f);
    EXPECT_EQ(dot->x, 7.0f);
    EXPECT_EQ(dot->y, 0.0f);
}

TEST_F(Tween, ChainRunsInOrderAndCarriesLeftoverTime) {
    auto chain = std::make_shared<TweenChain>();
    // On the chain's own clock x runs from 0 to 1, the pause lasts until 1.5 and y runs until 2.5
    // seconds.
    chain->Append(1.0f, MoveX(1, "x")).AppendDelay(0.5f).Append(1.0f, MoveY(1, "y"));
    chain->SetOnComplete([this] { events.push_back("chain"); });
    manager.Add(chain);

    manager.Update(0.75f);
    EXPECT_FLOAT_EQ(dot->x, 0.75f);
    EXPECT_EQ(dot->y, 0.0f);
    manager.Update(0.75f); // x ends at 1.0, the pause runs to 1.5
    EXPECT_EQ(dot->x, 1.0f);
    EXPECT_EQ(dot->y, 0.0f);
    EXPECT_EQ(events, (std::vector<std::string>{"x"}));
    manager.Update(0.75f); // y at 0.75 of a second: 0.75
    EXPECT_FLOAT_EQ(dot->y, 0.75f);
    manager.Update(1.0f);
    EXPECT_EQ(dot->y, 1.0f);
    // The chain's own handler comes after that of its last member.
    EXPECT_EQ(events, (std::vector<std::string>{"x", "y", "chain"}));
    EXPECT_EQ(manager.Count(), 0u);
}

TEST_F(Tween, FlowStartsMembersAtTheirOffsets) {
    auto flow = std::make_shared<TweenFlow>();
    flow->Insert(0.0f, 1.0f, MoveX(1, "x")).Insert(0.5f, 1.0f, MoveY(1, "y"));
    flow->SetOnComplete([this] { events.push_back("flow"); });
    // Chained after the flow: starts exactly when the flow's last member ends (at 1.5).
    auto chain = std::make_shared<TweenChain>();
    // The flow counts as a single member of the chain. "back" reads x when it begins, by which
    // time x is 1, so 0.25 seconds later x is 0.75.
    chain->Append(flow).Append(1.0f, MoveX(0, "back"));
    manager.Add(chain);

    manager.Update(0.25f);
    EXPECT_FLOAT_EQ(dot->x, 0.25f);
    EXPECT_EQ(dot->y, 0.0f);
    manager.Update(0.5f); // 0.75: y has run 0.25
    EXPECT_FLOAT_EQ(dot->x, 0.75f);
    EXPECT_FLOAT_EQ(dot->y, 0.25f);
    manager.Update(0.5f); // 1.25: x done
    EXPECT_EQ(dot->x, 1.0f);
    EXPECT_FLOAT_EQ(dot->y, 0.75f);
    manager.Update(0.5f); // 1.75: y done at 1.5, "back" has run 0.25
    EXPECT_EQ(dot->y, 1.0f);
    EXPECT_FLOAT_EQ(dot->x, 0.75f);
    EXPECT_EQ(events, (std::vector<std::string>{"x", "y", "flow"}));
}

TEST_F(Tween, ReleasedTargetEndsTheTweenSilently) {
    int writes = 0;
    std::weak_ptr<Dot> watch = dot;
    manager.To(1.0f, TweenConfig()
                         .SetTarget(dot)
                         .FloatProp([] { return 0.0f; }, [&writes](float) { ++writes; }, 1.0f)
                         .OnComplete([this] { events.push_back("done"); }));
    manager.Update(0.5f);
    EXPECT_EQ(writes, 1);
    dot.reset();
    // The test means something only if the manager holds no strong reference to the target, so it
    // stops here otherwise.
    ASSERT_TRUE(watch.expired());
    manager.Update(0.25f);
    manager.Update(1.0f);
    EXPECT_EQ(writes, 1);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(manager.Count(), 0u);
}

TEST_F(Tween, ChainSkipsAMemberWhoseTargetIsGone) {
    auto other = std::make_shared<Dot>();
    Dot* o = other.get();
    auto chain = std::make_shared<TweenChain>();
    chain->Append(1.0f, TweenConfig().SetTarget(other).FloatProp([o] { return o->x; }, [o](float v) { o->x = v; }, 5))
        .Append(1.0f, MoveX(1, "x"));
    manager.Add(chain);
    manager.Update(0.5f);
    EXPECT_FLOAT_EQ(other->x, 2.5f);
    other.reset();
    manager.Update(0.5f); // the first member ends at once and hands the whole step on
    // Had the first member still used up its remaining 0.5 seconds, x would be 0 here.
    EXPECT_FLOAT_EQ(dot->x, 0.5f);
}

TEST_F(Tween, StoppingByHandleOrTarget) {
    TweenHandle handle = manager.To(1.0f, MoveX(10, "x"));
    auto flow = std::make_shared<TweenFlow>();
    // This tween sits inside a flow, so stopping by target has to reach the members of a group as
    // well.
    flow->Insert(0.0f, 1.0f, MoveY(10, "y"));
    manager.Add(flow);
    manager.Update(0.5f);
    EXPECT_TRUE(handle.IsRunning());
    handle.Stop();
    handle.Stop(); // stale: nothing
    manager.StopTweensOf(dot.get());
    manager.Update(1.0f);
    // Both values stay where they were at half time. Stopping neither jumps to the end value nor
    // calls the handler.
    EXPECT_FLOAT_EQ(dot->x, 5.0f);
    EXPECT_FLOAT_EQ(dot->y, 5.0f);
    EXPECT_TRUE(events.empty());
    // The flow left without members is dropped too.
    EXPECT_EQ(manager.Count(), 0u);
    EXPECT_FALSE(handle.IsRunning());
}

TEST_F(Tween, HandlersMayAddAndStopTweens) {
    TweenHandle second;
    // This OnComplete replaces the handler set by MoveX; if both ran, "first" would be logged
    // twice.
    manager.To(0.5f, MoveX(1, "first").OnComplete([this, &second] {
        events.push_back("first");
        second = manager.To(1.0f, MoveY(1, "second"));
    }));
    manager.Update(0.5f);
    EXPECT_EQ(dot->y, 0.0f); // added during the update: starts on the next one
    EXPECT_EQ(manager.Count(), 1u);
    manager.Update(0.5f);
    EXPECT_FLOAT_EQ(dot->y, 0.5f);
    // With no target and no property, this tween serves as a plain timer that stops the other one
    // from its handler.
    manager.To(0.1f, TweenConfig().OnComplete([&second] { second.Stop(); }));
    manager.Update(0.2f);
    // The stopped tween had run for at most 0.7 of its 1 second, so this step would finish it and
    // log "second" if it were still running.
    manager.Update(1.0f);
    EXPECT_LT(dot->y, 1.0f);
    EXPECT_EQ(events, (std::vector<std::string>{"first"}));
}

TEST(Easing, EndsAndMiddles) {
    // Going through the enum's own table means that a type added there is checked as well.
    for (const auto& entry : EnumInfo<EaseType>::entries) {
        SCOPED_TRACE(std::string(entry.name));
        EXPECT_NEAR(Easing::Evaluate(entry.value, 0.0f), 0.0f, 1e-6f);
        EXPECT_NEAR(Easing::Evaluate(entry.value, 1.0f), 1.0f, 1e-6f);
        // The InOut curves join two mirrored halves, so they pass through the middle at half time,
        // as the straight line does.
        if (entry.name.find("InOut") != std::string_view::npos || entry.value == EaseType::Linear) {
            EXPECT_NEAR(Easing::Evaluate(entry.value, 0.5f), 0.5f, 1e-6f);
        }
    }
    struct Case {
        EaseType type;
        float t;
        float value;
    };
    // The Back and Elastic rows leave the range from 0 to 1 on purpose, as those curves overshoot.
    // The last row passes a progress of 2 and expects 1, so progress beyond the end is clamped.
    const Case cases[] = {
        {EaseType::QuadIn, 0.5f, 0.25f},         {EaseType::QuadOut, 0.5f, 0.75f},
        {EaseType::QuadInOut, 0.25f, 0.125f},    {EaseType::CubicIn, 0.5f, 0.125f},
        {EaseType::CubicOut, 0.5f, 0.875f},      {EaseType::CubicInOut, 0.25f, 0.0625f},
        {EaseType::SineIn, 0.5f, 0.29289322f},   {EaseType::SineOut, 0.5f, 0.70710678f},
        {EaseType::ExpoIn, 0.5f, 0.03125f},      {EaseType::ExpoOut, 0.5f, 0.96875f},
        {EaseType::CircIn, 0.5f, 0.13397460f},   {EaseType::CircOut, 0.5f, 0.86602540f},
        {EaseType::BackIn, 0.5f, -0.0876975f},   {EaseType::BackOut, 0.5f, 1.0876975f},
        {EaseType::ElasticIn, 0.5f, -0.015625f}, {EaseType::ElasticOut, 0.5f, 1.015625f},
        {EaseType::Linear, 0.3f, 0.3f},          {EaseType::QuadIn, 2.0f, 1.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Easing::Evaluate(c.type, c.t), c.value, 1e-5f) << EnumName(c.type) << " at " << c.t;
    }
}

TEST(Easing, OutMirrorsIn) {
    const std::pair<EaseType, EaseType> pairs[] = {
        {EaseType::QuadIn, EaseType::QuadOut},       {EaseType::CubicIn, EaseType::CubicOut},
        {EaseType::SineIn, EaseType::SineOut},       {EaseType::ExpoIn, EaseType::ExpoOut},
        {EaseType::CircIn, EaseType::CircOut},       {EaseType::BackIn, EaseType::BackOut},
        {EaseType::ElasticIn, EaseType::ElasticOut},
    };
    for (auto [in, out] : pairs) {
        for (float t : {0.1f, 0.3f, 0.6f, 0.85f}) {
            // An Out curve is its In curve turned by half a circle. For Quad at 0.3, the In curve
            // at 0.7 gives 0.49, so the Out curve must give 0.51.
            EXPECT_NEAR(Easing::Evaluate(out, t), 1.0f - Easing::Evaluate(in, 1.0f - t), 1e-5f)
                << EnumName(out) << " at " << t;
        }
    }
}
