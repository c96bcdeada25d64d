/*
 * Checks keyframe sampling, removal of a node when its tween completes, and the sound manager's
 * error messages and stored mute. Tweens run on a local manager stepped by hand, so one update of
 * a full second finishes a one-second tween. The sound test works on static state and shared
 * preferences, so it resets both around itself.
 */
#include "framework/FSoundManager.h"
#include "framework/KQSweftExtensions.h"
#include "framework/Tween.h"

#include "TestSupport.h"
#include "engine/TweenManager.h"

#include <gtest/gtest.h>

namespace {

struct FakeNode {
    Vector2 position;
    float rotation = 0;
    int removals = 0;
    void SetPosition(Vector2 value) { position = value; }
    void SetRotation(float value) { rotation = value; }
    void RemoveFromContainer() { ++removals; }
};

} // namespace

TEST(KeyframeTween, InterpolatesBetweenKeyframes) {
    Tween pop;
    pop.AddKeyframe(0.0f, TweenKeyframe(0, 0, 0, 0));
    pop.AddKeyframe(0.067f, TweenKeyframe(2, 4, 10, 1.25f));
    EXPECT_FLOAT_EQ(pop.Duration(), 0.067f);
    FakeNode node;
    // Half of 0.067 gives half of each value: offset (1, 2) on the base (10, 10), rotation 5, and
    // scale 0.625 as the return value.
    EXPECT_FLOAT_EQ(pop.TweenFNode(0.0335f, node, {10, 10}), 0.625f);
    EXPECT_FLOAT_EQ(node.position.x, 11.0f);
    EXPECT_FLOAT_EQ(node.position.y, 12.0f);
    EXPECT_FLOAT_EQ(node.rotation, 5.0f);
    EXPECT_FLOAT_EQ(pop.TweenFNode(0.5f, node, {0, 0}), 1.25f);
    EXPECT_EQ(node.position, Vector2(2, 4));
    EXPECT_EQ(pop.TweenFNode(-1.0f, node, {0, 0}), 0.0f); // before the first keyframe: exactly the first
    EXPECT_EQ(node.position, Vector2(0, 0));
}

TEST(KeyframeTween, EqualTimesGiveTheFirstKeyframe) {
    Tween t;
    t.AddKeyframe(0.5f, TweenKeyframe(0, 0, 0, 2));
    // Each time is a delay after the previous keyframe, not an absolute time, so the three
    // keyframes lie at 0.5, 0.5 and 1.0. Sampling 0.75 is halfway from scale 3 to scale 5 and
    // gives 4.
    t.AddKeyframe(0.0f, TweenKeyframe(0, 0, 0, 3));
    t.AddKeyframe(0.5f, TweenKeyframe(0, 0, 0, 5));
    EXPECT_EQ(t.Sample(0.5f).scale, 2.0f);
    EXPECT_FLOAT_EQ(t.Sample(0.75f).scale, 4.0f);
    EXPECT_EQ(t.Sample(1.0f).scale, 5.0f);

    Tween empty;
    FakeNode node;
    node.rotation = 7;
    // With no keyframes the scale is a neutral 1 and the node is left untouched.
    EXPECT_EQ(empty.TweenFNode(0.1f, node, {3, 3}), 1.0f);
    EXPECT_EQ(node.rotation, 7.0f);
}

TEST(KQSweftExtensions, RemoveWhenCompleteRemovesALiveNodeOnly) {
    TweenManager manager;
    auto node = std::make_shared<FakeNode>();
    TweenConfig config;
    config.SetTarget(node);
    KQSweftExtensions::floatProp(
        config, [n = node.get()] { return n->rotation; }, [n = node.get()](float v) { n->rotation = v; }, 90.0f);
    KQSweftExtensions::removeWhenComplete(config, std::weak_ptr<FakeNode>(node));
    manager.To(1.0f, std::move(config));
    manager.Update(1.0f);
    EXPECT_EQ(node->rotation, 90.0f);
    EXPECT_EQ(node->removals, 1);

    LifeToken token;
    FakeNode plain;
    TweenConfig late;
    KQSweftExtensions::removeWhenComplete(late, &plain, token.Watch());
    manager.To(1.0f, std::move(late));
    // Expiring before the update means the completion finds its watch dead and must not touch the
    // raw pointer.
    token.Expire();
    manager.Update(1.0f);
    EXPECT_EQ(plain.removals, 0);
}

TEST(FSoundManager, MissingClipsAreReportedAndMuteIsRemembered) {
    FSoundManager::Reset();
    LogCapture log;
    FSoundManager::PlaySound("nothing-here");
    EXPECT_TRUE(log->Contains("Couldn't find sound at: Audio/nothing-here"));
    FSoundManager::PlayMusic("no-song");
    EXPECT_TRUE(log->Contains("Error! Couldn't find music clip Audio/no-song"));
    EXPECT_FALSE(FSoundManager::MusicSource().playing);

    FSoundManager::SetVolume(0.5f);
    FSoundManager::SetIsMuted(true);
    EXPECT_EQ(FSoundManager::Volume(), 0.0f);
    EXPECT_EQ(Engine::Get().Prefs().GetInt("FSoundManager_IsAudioMuted"), 1);
    // Reset drops the state in memory, so the mute seen after Init can only come from the
    // preferences.
    FSoundManager::Reset();
    FSoundManager::Init();
    EXPECT_TRUE(FSoundManager::IsMuted());
    FSoundManager::SetIsMuted(false);
    EXPECT_EQ(FSoundManager::Volume(), 1.0f);
    EXPECT_EQ(Engine::Get().Prefs().GetInt("FSoundManager_IsAudioMuted", -1), 0);
    Engine::Get().Prefs().DeleteKey("FSoundManager_IsAudioMuted");
    FSoundManager::Reset();
}
