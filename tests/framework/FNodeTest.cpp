/*
 * Builds small trees of stages, containers and nodes and checks what setters, Frame() and Redraw()
 * make of them. Setters store a value and flag a redraw; the concatenated matrices, alphas and
 * depths are worked out in the pass that Frame() runs, so a test sets values, calls Frame() and
 * then reads. The trees hold plain pointers to nodes owned by the test. The stage is added to the
 * shared corvane object first, as a frame reaches nodes through it.
 */
#include "FrameworkTestSupport.h"
#include "framework/FContainer.h"

#include <cmath>

TEST_F(FrameworkTest, SettersFlagRedrawsOnlyOnChangeAndUpToTheFirstFlaggedContainer) {
    FStage stage("s");
    corvane->AddStage(&stage);
    FContainer outer, inner;
    FNode leaf;
    stage.AddChild(&outer);
    outer.AddChild(&inner);
    inner.AddChild(&leaf);
    // The first frame leaves the flags down, so the checks below see only what the later setters
    // do.
    Frame();
    EXPECT_FALSE(leaf.NeedsRedraw());
    leaf.SetX(0.0f); // unchanged
    EXPECT_FALSE(leaf.NeedsRedraw());
    EXPECT_FALSE(outer.NeedsRedraw());
    // A real change flags the leaf and climbs through inner to outer.
    leaf.SetX(3.0f);
    EXPECT_TRUE(leaf.NeedsRedraw());
    EXPECT_TRUE(inner.NeedsRedraw());
    EXPECT_TRUE(outer.NeedsRedraw());
    leaf.SetNeedsRedraw(false); // a pending request stays
    EXPECT_TRUE(leaf.NeedsRedraw());
    // Alpha is clamped to 0..255 in the setter itself, so the result can be read without a frame.
    leaf.SetAlpha(300);
    EXPECT_EQ(leaf.alpha(), 255);
    leaf.SetAlpha(-5);
    EXPECT_EQ(leaf.alpha(), 0);
    Frame();
    EXPECT_FALSE(outer.NeedsRedraw());
    EXPECT_FLOAT_EQ(leaf.concatenatedMatrix().tx, 3.0f);
}

TEST_F(FrameworkTest, MatricesAlphaAndDepthComeFromTheRedrawPass) {
    FStage stage("s");
    corvane->AddStage(&stage);
    FContainer parent;
    FNode a, b;
    stage.AddChild(&parent);
    parent.AddChild(&a);
    parent.AddChild(&b);
    parent.SetPosition(10.0f, 0.0f);
    parent.SetScale(2.0f);
    parent.SetRotation(90.0f); // clockwise on screen
    parent.SetAlpha(128);
    a.SetPosition(1.0f, 0.0f);
    a.SetAlpha(128);
    b.SetIsVisible(false);
    Frame();
    // (1, 0) scaled by 2, turned a quarter clockwise: (0, -2), then moved by (10, 0).
    Vector2 p = a.LocalToStage({0.0f, 0.0f});
    EXPECT_NEAR(p.x, 10.0f, 1e-4);
    EXPECT_NEAR(p.y, -2.0f, 1e-4);
    // Alphas multiply on a 0 to 255 scale in integers: 128 * 128 * 255 / 65025 gives 64, the
    // fraction dropped.
    EXPECT_EQ(a.concatenatedAlpha(), 128 * 128 * 255 / 65025);
    EXPECT_EQ(b.concatenatedAlpha(), 0);
    // Depths in pre-order from the stage's base.
    EXPECT_EQ(stage.depth(), 0);
    EXPECT_EQ(parent.depth(), 1);
    EXPECT_EQ(a.depth(), 2);
    // A hidden node still takes a depth, so showing it again does not shift its neighbours.
    EXPECT_EQ(b.depth(), 3);
    b.SetIsVisible(true);
    Frame();
    EXPECT_EQ(b.concatenatedAlpha(), 128);
    // Round trips through the screen.
    Vector2 s = a.LocalToScreen({0.5f, 0.5f});
    Vector2 back = a.ScreenToLocal(s);
    EXPECT_NEAR(back.x, 0.5f, 1e-4);
    EXPECT_NEAR(back.y, 0.5f, 1e-4);
}

TEST_F(FrameworkTest, ChildOrderMovesAndStageChangesReconnectEnablersOnce) {
    FStage s1("one"), s2("two");
    corvane->AddStage(&s1);
    corvane->AddStage(&s2);
    FContainer c1, c2;
    s1.AddChild(&c1);
    s2.AddChild(&c2);
    FNode n1, n2, n3;
    c1.AddChild(&n1);
    c1.AddChild(&n2);
    c1.AddChild(&n3);
    c1.AddChild(&n3); // the last child: nothing
    // Adding a child that is already here moves it to the end: n1, n2, n3 becomes n2, n3, n1.
    c1.AddChild(&n1);
    EXPECT_EQ(c1.GetChildAt(0), &n2);
    EXPECT_EQ(c1.GetChildAt(1), &n3);
    EXPECT_EQ(c1.GetChildAt(2), &n1);
    EXPECT_EQ(c1.GetChildAt(3), nullptr);
    int updates = 0;
    n1.ListenForUpdate([&] { ++updates; });
    EXPECT_EQ(corvane->SignalUpdate.Count(), 1u);
    // No removal from c1 is needed first. The listener count must stay at 1: a second connection
    // would call the handler twice a frame.
    c2.AddChild(&n1); // to another stage
    EXPECT_EQ(corvane->SignalUpdate.Count(), 1u);
    EXPECT_EQ(n1.stage(), &s2);
    Frame();
    EXPECT_EQ(updates, 1);
    // Leaving the stage disconnects the listener but the node keeps its enabler, which is why
    // EnablerCount() is still 1 below, even after the refused touch call.
    n1.RemoveFromContainer();
    EXPECT_EQ(corvane->SignalUpdate.Count(), 0u);
    Frame();
    EXPECT_EQ(updates, 1);
    EXPECT_THROW(n1.EnableSingleTouch(), CorvaneException);
    EXPECT_EQ(n1.EnablerCount(), 1);
}

TEST_F(FrameworkTest, UnflaggedNodesKeepTheirDepthAndDescaleContainersInvertScale) {
    FStage stage("s");
    corvane->AddStage(&stage);
    FNode quiet;
    stage.AddChild(&quiet);
    Frame();
    const int before = quiet.depth();
    corvane->Redraw();
    EXPECT_EQ(quiet.depth(), before);

    FDescaleContainer descale;
    FNode child;
    descale.AddChild(&child);
    descale.SetDescaleFor(2.0f);
    EXPECT_FLOAT_EQ(child.scale(), 0.5f);
    // The child itself gets the reciprocal, 1 / 2 = 0.5 above. Zero has none and gives 0 instead
    // of infinity.
    descale.SetDescaleFor(0.0f);
    EXPECT_FLOAT_EQ(child.scale(), 0.0f);
}

TEST_F(FrameworkTest, StageRotationKeepsItsOriginAndRefusesNonUniformScale) {
    FStage stage("s");
    corvane->AddStage(&stage);
    stage.SetRotationOrigin({100.0f, 0.0f});
    stage.SetRotation(90.0f);
    EXPECT_THROW(stage.SetScaleX(2.0f), CorvaneException);
    stage.SetScale(2.0f);
    Frame();
    // The origin stays where it was, scaled with the stage: every engine placement agrees.
    GfxAffine w = device->WorldPlacement(stage.transform());
    // Applies the placement to (100, 0). With y at 0, only a, b and the offsets take part.
    EXPECT_NEAR(w.a * 100.0f + w.tx, 200.0f, 1e-3);
    EXPECT_NEAR(w.b * 100.0f + w.ty, 0.0f, 1e-3);
    Vector2 fixed = stage.screenConcatenatedMatrix().GetNewTransformedVector({100.0f, 0.0f});
    EXPECT_NEAR(fixed.x, 200.0f, 1e-3);
    EXPECT_NEAR(fixed.y, 0.0f, 1e-3);
    // A point above the origin turns to its right (clockwise).
    Vector2 turned = stage.screenConcatenatedMatrix().GetNewTransformedVector({100.0f, 10.0f});
    // The point lies (0, 10) from the origin; a clockwise quarter makes that (10, 0), the scale
    // (20, 0), and the origin at 200 brings x to 220.
    EXPECT_NEAR(turned.x, 220.0f, 1e-3);
    EXPECT_NEAR(turned.y, 0.0f, 1e-3);
}

TEST_F(FrameworkTest, StagesOfManyNodesKeepTheirDepthRangesApart) {
    FStage big("big"), next("next");
    corvane->AddStage(&big);
    corvane->AddStage(&next);
    std::vector<std::unique_ptr<FNode>> nodes;
    for (int i = 0; i < 10500; ++i) {
        nodes.push_back(std::make_unique<FNode>());
        big.AddChild(nodes.back().get());
    }
    FNode top;
    next.AddChild(&top);
    Frame();
    // The stage takes depth 0 and its children 1 to 10500, so the next stage has to start above
    // that.
    EXPECT_EQ(nodes.back()->depth(), 10500);
    EXPECT_GT(top.depth(), nodes.back()->depth());
    EXPECT_GT(next.depth(), nodes.back()->depth());
    // The vector is declared after the stages and is destroyed first, so the nodes are detached
    // while they still exist.
    big.RemoveAllChildren();
}

#include "engine/TweenManager.h"
#include "framework/FContainerExtensions.h"

TEST_F(FrameworkTest, ContainerTweensScaleFadeAndRemoveAndSpareDestroyedContainers) {
    TweenManager& tweens = TweenManager::Instance();
    FStage stage("s");
    corvane->AddStage(&stage);
    FContainer box;
    stage.AddChild(&box);
    FContainerExtensions::ScaleIn(box, 0.5f, 0.0f);
    EXPECT_FLOAT_EQ(box.scale(), 0.0f);
    tweens.Update(1.0f);
    EXPECT_FLOAT_EQ(box.scale(), 1.0f);
    // The fade waits 0.25 and then runs 0.5. After the first 0.5 it is halfway, and at 1.0 it is
    // past its end at 0.75.
    FContainerExtensions::FadeOut(box, 0.5f, 0.25f);
    tweens.Update(0.5f);
    EXPECT_GT(box.alpha(), 0);
    tweens.Update(0.5f);
    EXPECT_EQ(box.alpha(), 0);
    EXPECT_EQ(box.container(), nullptr); // removed when done

    auto doomed = std::make_unique<FContainer>();
    stage.AddChild(doomed.get());
    FContainerExtensions::ScaleOut(*doomed, 0.5f, 0.0f);
    doomed.reset();
    tweens.Update(1.0f); // its tween ends without touching it
    EXPECT_EQ(stage.GetChildCount(), 0);
    // The manager is shared by the whole program, so no tween may be left for a later test.
    tweens.StopAll();
}
