// How links, end bars and cars are drawn: the strokes a link's sections get (width, dashes, hollow bands, the
// fade of an invalid link), what a link builds them from, the end bar, and the car bodies on the tracks.

#include "simulation/network/LinkSprite.h"

#include "../../framework/FrameworkTestSupport.h"
#include "NetworkTestSupport.h"
#include "TrainTestSupport.h"
#include "cityview/CityLayer.h"
#include "content/Theme.h"
#include "content/ThemeDatabase.h"
#include "content/UIConstants.h"
#include "framework/FBrush.h"
#include "framework/FGeo.h"
#include "framework/FGeoSprite.h"
#include "framework/FInstancedGeoSprite.h"
#include "framework/Scene.h"
#include "geometry/GeoFactory.h"
#include "math/Direction.h"
#include "simulation/Peep.h"
#include "simulation/PeepBatchSprite.h"
#include "simulation/common/TimeInterval.h"
#include "simulation/network/LineEditing.h"
#include "simulation/network/LinkError.h"
#include "simulation/network/RailcarSprite.h"
#include "simulation/network/Terminator.h"
#include "simulation/network/Train.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

using NetTest::NetworkFixture;

namespace {

FPath Straight(Vector2 from, Vector2 to) {
    FPath path(false);
    path.AddPoint(from);
    path.AddPoint(to);
    return path;
}

// A line in a slot of its own from a through the given stations, started (with the crossing it needs).
Line* Slotted(NetworkFixture& f, std::vector<Station*> stations) {
    f.game.assets.AddAsset(AssetType::Line, 1);
    f.game.assets.AddAsset(AssetType::Crossing, 1);
    Line* line = NetTest::LineThrough(*f.city, stations, 0);
    EXPECT_EQ(line->Index(), 0);
    line->UpdateTrack();
    return line;
}

// The built mesh of stroke `i`.
const FGeo& Mesh(const LinkSprite& sprite, int i) {
    return *sprite.GetSprite(i).geo();
}

} // namespace

TEST(LinkSprite, EachKindOfSectionGetsItsStroke) {
    struct Case {
        const char* name;
        bool valid, crossing, ambiguous;
        float invalidSoFar;
        bool dashed;
        float border, dash, gap, fadeStart, fadeLength;
    };
    const Case cases[] = {
        {"plain", true, false, false, 0.0f, false, 0.0f, 0.0f, 0.0f, -1.0f, -1.0f},
        {"tunnel", true, true, false, 0.0f, true, 3.6f, 15.0f, 10.0f, -1.0f, -1.0f},
        {"near an unserved station", true, false, true, 0.0f, true, 3.6f, 1.0f, 0.0f, -1.0f, -1.0f},
        {"invalid", false, false, false, 0.0f, false, 0.0f, 0.0f, 0.0f, 100.0f, 75.0f},
        {"invalid tunnel", false, true, false, 0.0f, true, 3.6f, 15.0f, 10.0f, 100.0f, 75.0f},
        {"valid after an invalid one", true, false, false, 40.0f, false, 0.0f, 0.0f, 0.0f, 100.0f, 75.0f},
        {"hollow never fades", false, false, true, 40.0f, true, 3.6f, 1.0f, 0.0f, -1.0f, -1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinkSprite::Section section(FPath(false), c.valid, c.crossing, c.ambiguous);
        LinkSprite::StrokeStyle style = LinkSprite::StyleFor(section, 12.0f, c.invalidSoFar);
        EXPECT_EQ(style.dashed, c.dashed);
        EXPECT_FLOAT_EQ(style.width, 12.0f);
        if (c.dashed) {
            EXPECT_NEAR(style.border, c.border, 1e-5f);
            EXPECT_FLOAT_EQ(style.dash, c.dash);
            EXPECT_FLOAT_EQ(style.gap, c.gap);
        }
        EXPECT_FLOAT_EQ(style.fadeStart, c.fadeStart);
        EXPECT_FLOAT_EQ(style.fadeLength, c.fadeLength);
    }
}

TEST(LinkSprite, StrokesAreTwelveWideDashedOverTunnelsAndHollowPastStations) {
    LinkSprite sprite(nullptr, nullptr, -1, -1, 0);
    sprite.AddPath(Straight({0, 0}, {100, 0}), true, false, false);
    sprite.AddPath(Straight({0, 100}, {100, 100}), true, true, false);
    sprite.AddPath(Straight({0, 200}, {100, 200}), true, false, true);
    ASSERT_EQ(sprite.SpriteCount(), 3);

    // Solid: the band spans y = -6 .. 6 (the fringe adds no area).
    Rect solid = const_cast<FGeo&>(Mesh(sprite, 0)).rect();
    EXPECT_NEAR(solid.yMin(), -6.0f, 1e-3f);
    EXPECT_NEAR(solid.yMax(), 6.0f, 1e-3f);
    // Tunnel: dashes 0..15, 25..40, ...: no vertex inside a gap.
    for (Vector2 v : Mesh(sprite, 1).vertices()) {
        const float along = std::fmod(v.x, 25.0f);
        EXPECT_FALSE(along > 15.5f && along < 24.5f) << "vertex in a gap at x = " << v.x;
    }
    // Hollow: two strips 3.6 wide at the edges, nothing along the middle.
    for (Vector2 v : Mesh(sprite, 2).vertices()) {
        EXPECT_GE(std::abs(v.y - 200.0f), 2.4f - 1e-3f) << "vertex in the hollow middle at y = " << v.y;
    }
}

TEST(LinkSprite, FromTheFirstInvalidSectionOnStrokesAreTranslucentBlackAndFadeAlongTheirSummedLength) {
    LinkSprite sprite(nullptr, nullptr, -1, -1, 0);
    sprite.SetColor(Color32(200, 30, 30, 255));
    sprite.AddPath(Straight({0, 0}, {60, 0}), true, false, false);    // before: line colour, no fade
    sprite.AddPath(Straight({60, 0}, {140, 0}), false, false, false); // invalid: 0 .. 80 of the fade
    sprite.AddPath(Straight({140, 0}, {300, 0}), true, false, false); // after: 80 .. 240 of the fade
    ASSERT_EQ(sprite.SpriteCount(), 3);
    EXPECT_FLOAT_EQ(sprite.InvalidLength(), 240.0f);

    Color32 black = UI::Constants::BLACK.GetColor(nullptr);
    black.a = 0x60;
    EXPECT_EQ(sprite.GetSprite(0).color(), Color32(200, 30, 30, 255));
    EXPECT_EQ(sprite.GetSprite(1).color(), black);
    EXPECT_EQ(sprite.GetSprite(2).color(), Color32(200, 30, 30, 255));

    // The first stroke never fades; the fade starts 100 into the invalid run (x = 160) and ends at x = 235.
    for (int a : Mesh(sprite, 0).alphas()) {
        EXPECT_TRUE(a == 255 || a == 0) << a; // opaque, or the outer fringe
    }
    const FGeo& after = Mesh(sprite, 2);
    for (std::size_t i = 0; i < after.vertices().size(); ++i) {
        const float x = after.vertices()[i].x;
        const int alpha = after.alphas()[i];
        if (x > 236.0f) {
            EXPECT_EQ(alpha, 0) << "at x = " << x;
        }
    }
    const FGeo& invalid = Mesh(sprite, 1);
    EXPECT_EQ(*std::max_element(invalid.alphas().begin(), invalid.alphas().end()), 255);

    // A new colour reaches the invalid strokes too, until the next build.
    sprite.SetColor(Color32(10, 20, 30, 255));
    EXPECT_EQ(sprite.GetSprite(1).color(), Color32(10, 20, 30, 255));
    sprite.GenerateSprites();
    EXPECT_EQ(sprite.GetSprite(1).color(), black);
}

TEST(LinkSprite, WidthZeroDrawsNothingAndScalingInWithoutATweenRedraws) {
    FContainer layer;
    LinkSprite sprite(&layer, nullptr, -1, -1, 0);
    EXPECT_EQ(sprite.container(), &layer);
    sprite.AddPath(Straight({0, 0}, {50, 0}), true, false, false);
    ASSERT_EQ(sprite.SpriteCount(), 1);
    sprite.ScaleOut(0.0f);
    EXPECT_FLOAT_EQ(sprite.Width(), 0.0f);
    EXPECT_EQ(sprite.SpriteCount(), 0);
    EXPECT_EQ(sprite.SectionCount(), 1);
    sprite.ScaleIn(0.0f);
    EXPECT_FLOAT_EQ(sprite.Width(), 12.0f);
    EXPECT_EQ(sprite.SpriteCount(), 1);
    EXPECT_EQ(sprite.GetChildCount(), 1);
    ASSERT_NE(sprite.CollatedGeo(), nullptr);
    sprite.Remove(false, -1);
    EXPECT_EQ(sprite.container(), nullptr);
}

// Off a stage (a headless game, a resumed city before its scene shows it) a drawing keeps its sections and strokes
// them when it is put on a stage, or when its strokes are asked for: the strokes are those made at once, with the
// colours a colour change in between gave them (an invalid stroke's black too).
class LinkSpriteOnStage : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        stage = std::make_unique<FStage>("links");
        corvane->AddStage(stage.get());
    }
    void TearDown() override {
        stage->RemoveAllChildren();
        corvane->RemoveStage(stage.get());
        stage.reset();
        FrameworkTest::TearDown();
    }
    // The three kinds of section, the middle one invalid.
    static void AddSections(LinkSprite& sprite) {
        sprite.AddPath(Straight({0, 0}, {60, 0}), true, false, false);
        sprite.AddPath(Straight({60, 0}, {140, 0}), false, true, false);
        sprite.AddPath(Straight({140, 0}, {300, 40}), true, false, true);
    }
    static void ExpectSameStrokes(const LinkSprite& late, const LinkSprite& early) {
        ASSERT_EQ(late.SpriteCount(), early.SpriteCount());
        for (int i = 0; i < early.SpriteCount(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(late.GetSprite(i).color(), early.GetSprite(i).color());
            EXPECT_EQ(Mesh(late, i).vertices(), Mesh(early, i).vertices());
            EXPECT_EQ(Mesh(late, i).alphas(), Mesh(early, i).alphas());
        }
        EXPECT_FLOAT_EQ(late.InvalidLength(), early.InvalidLength());
    }
    std::unique_ptr<FStage> stage;
};

TEST_F(LinkSpriteOnStage, ADrawingOffTheStageStrokesItsSectionsWhenShownAsItWouldHaveAtOnce) {
    FContainer shown;
    stage->AddChild(&shown);
    LinkSprite early(&shown, nullptr, -1, -1, 0);
    early.SetColor(Color32(200, 30, 30, 255));
    AddSections(early);
    ASSERT_EQ(early.OwedSectionCount(), 0);
    ASSERT_EQ(early.GetChildCount(), 3);

    FContainer hidden;
    LinkSprite late(&hidden, nullptr, -1, -1, 0);
    late.SetColor(Color32(200, 30, 30, 255));
    AddSections(late);
    EXPECT_EQ(late.OwedSectionCount(), 3);
    EXPECT_EQ(late.GetChildCount(), 0); // nothing stroked yet
    stage->AddChild(&hidden);
    EXPECT_EQ(late.OwedSectionCount(), 0);
    EXPECT_EQ(late.GetChildCount(), 3);
    EXPECT_TRUE(late.GetSprite(0).isOnStage());
    ExpectSameStrokes(late, early);

    // Recoloured with strokes owed: the colour reaches the invalid one, as it does a stroke made at once.
    FContainer hidden2;
    LinkSprite recoloured(&hidden2, nullptr, -1, -1, 0);
    AddSections(recoloured);
    recoloured.SetColor(Color32(10, 20, 30, 255));
    early.SetColor(Color32(10, 20, 30, 255));
    EXPECT_EQ(recoloured.GetSprite(1).color(), Color32(10, 20, 30, 255));
    ExpectSameStrokes(recoloured, early);
    // A rebuild off the stage owes every section again, and asking for the strokes makes them.
    recoloured.GenerateSprites();
    EXPECT_EQ(recoloured.OwedSectionCount(), 3);
    early.GenerateSprites();
    ExpectSameStrokes(recoloured, early);
    stage->RemoveAllChildren();
}

TEST_F(NetworkFixture, ALinkOverWaterIsDrawnSolidThenDashedThenSolidInItsLineColour) {
    TearDown();
    MakeCity(true, true);
    Line* line = Slotted(*this, {At({0, 0}), At({220, 0})});
    Link* link = line->FirstLink();
    const LinkSprite* sprite = link->Sprite();
    ASSERT_NE(sprite, nullptr);
    ASSERT_EQ(sprite->SectionCount(), 3);
    EXPECT_FALSE(sprite->GetSection(0).isCrossing);
    EXPECT_TRUE(sprite->GetSection(1).isCrossing);
    EXPECT_FALSE(sprite->GetSection(2).isCrossing);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(sprite->GetSection(i).isValid);
        EXPECT_EQ(sprite->GetSprite(i).color(), line->Color());
    }
    // The tunnel's stroke covers the river (x 100 .. 120), the solid ones stop short of it.
    const FPath& tunnel = sprite->GetSection(1).path;
    EXPECT_LE(tunnel.Points().front().x, 100.0f);
    EXPECT_GE(tunnel.Points().back().x, 120.0f);
    // The sections join up along the tracks from one station to the other.
    EXPECT_EQ(sprite->GetSection(0).path.Points().back(), tunnel.Points().front());
    EXPECT_EQ(tunnel.Points().back(), sprite->GetSection(2).path.Points().front());
    Vector2 centre;
    ASSERT_TRUE(link->GetCrossingPosition(centre));
    EXPECT_GT(centre.x, 100.0f);
    EXPECT_LT(centre.x, 120.0f);
}

TEST_F(NetworkFixture, ALineWithoutASlotIsDrawnInvalidInFullAndInErrorGrey) {
    TearDown();
    MakeCity(true, true);
    game.assets.AddAsset(AssetType::Crossing, 1);
    Line* line = Through({At({0, 0}), At({220, 0})}); // slot -1
    line->UpdateTrack();
    EXPECT_EQ(line->Color(), UI::Constants::ERROR_GREY.GetColor(nullptr));
    const LinkSprite* sprite = line->FirstLink()->Sprite();
    ASSERT_GT(sprite->SectionCount(), 0);
    for (int i = 0; i < sprite->SectionCount(); ++i) {
        EXPECT_FALSE(sprite->GetSection(i).isValid);
    }
    EXPECT_GT(sprite->InvalidLength(), 200.0f);
}

TEST_F(NetworkFixture, ALinkThatMayNotCrossIsValidUpToItsTunnel) {
    TearDown();
    MakeCity(true, true);
    Line* line = Slotted(*this, {At({0, 0}), At({220, 0})});
    Link* link = line->FirstLink();
    link->AddError(std::make_unique<NoCrossing>(Vector2(110, 0)));
    link->GenerateGeo(true);
    const LinkSprite* sprite = link->Sprite();
    ASSERT_EQ(sprite->SectionCount(), 3);
    EXPECT_TRUE(sprite->GetSection(0).isValid);
    EXPECT_FALSE(sprite->GetSection(1).isValid);
    EXPECT_FALSE(sprite->GetSection(2).isValid);
    EXPECT_EQ(sprite->GetSprite(0).color(), line->Color());
    EXPECT_EQ(sprite->GetSprite(2).color().a, 0x60);
}

TEST_F(NetworkFixture, ALinePassingAnUnservedStationIsHollowThere) {
    Station* a = At({0, 0});
    Station* b = At({400, 0});
    At({200, 10}, StationType::SQUARE); // beside the track, not on the line
    Line* line = Slotted(*this, {a, b});
    const LinkSprite* sprite = line->FirstLink()->Sprite();
    int hollow = 0;
    for (int i = 0; i < sprite->SectionCount(); ++i) {
        if (sprite->GetSection(i).isAmbiguous) {
            ++hollow;
            const FPath& path = sprite->GetSection(i).path;
            EXPECT_LT(path.Points().front().x, 200.0f);
            EXPECT_GT(path.Points().back().x, 200.0f);
        }
    }
    EXPECT_EQ(hollow, 1);
}

TEST_F(NetworkFixture, AShortDanglingLinkIsOneStraightValidStroke) {
    Line* line = city->AddLine(At({0, 0}), -1, false, nullptr);
    Link* link = line->FirstLink();
    link->End().SetPosition({29, 0});
    line->UpdateTrack();
    const LinkSprite* sprite = link->Sprite();
    ASSERT_EQ(sprite->SectionCount(), 1);
    EXPECT_TRUE(sprite->GetSection(0).isValid);
    EXPECT_EQ(sprite->GetSection(0).path.Count(), 2);
    EXPECT_EQ(sprite->GetSection(0).path.Points().front(), link->FirstTrack()->Line().Start());
    EXPECT_EQ(sprite->GetSection(0).path.Points().back(), link->LastTrack()->Line().End());
    EXPECT_EQ(sprite->Layer(), &city->GetCityLayer().DanglingLineLayer());
}

TEST_F(NetworkFixture, AnEndBarIsABarAcrossItsStemCentredOnTheFreeStop) {
    Line* line = Slotted(*this, {At({0, 0}), At({200, 0})});
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        Terminator* bar = line->GetTerminator(i);
        ASSERT_NE(bar, nullptr);
        const LinkStop* anchored = bar->AnchoredStop();
        const LinkStop& free = bar->GetStop(1 - anchored->Index());
        ASSERT_NE(bar->Handle(), nullptr);
        EXPECT_EQ(bar->Handle()->Layer(), &city->GetCityLayer().TerminatorLayer());
        ASSERT_EQ(bar->Handle()->SectionCount(), 1);
        const FPath& path = bar->Handle()->GetSection(0).path;
        ASSERT_EQ(path.Count(), 2);
        EXPECT_NEAR(path.length(), 39.15f, 1e-3f);
        const Vector2 across = path.Points()[1] - path.Points()[0];
        const Vector2 stem = free.Position() - anchored->Position();
        EXPECT_NEAR(across.x * stem.x + across.y * stem.y, 0.0f, 1e-2f);
        const Vector2 middle = (path.Points()[0] + path.Points()[1]) * 0.5f;
        EXPECT_NEAR(middle.x, free.Position().x, 1e-3f);
        EXPECT_NEAR(middle.y, free.Position().y, 1e-3f);
        EXPECT_EQ(bar->HandleCentre(), middle);
        // The stem is drawn as a link (never as a tunnel) in the line's colour.
        ASSERT_GT(bar->Sprite()->SpriteCount(), 0);
        EXPECT_EQ(bar->Sprite()->GetSprite(0).color(), line->Color());
        EXPECT_EQ(bar->Handle()->GetSprite(0).color(), line->Color());
    }
}

TEST_F(NetworkFixture, ARemovedLinkTakesItsDrawingAlongWithoutAScene) {
    Station* a = At({0, 0});
    Station* b = At({200, 0});
    Station* c = At({200, 200});
    Line* line = Through({a, b, c});
    line->UpdateTrack();
    // Links and end-bar stems share the line layer.
    FContainer& layer = city->GetCityLayer().LineLayer();
    EXPECT_EQ(layer.GetChildCount(), 4);
    Link* second = line->FirstLink()->NextLink();
    const LinkSprite* drawing = second->Sprite();
    second->SetState(LinkState::MOTHBALLED);
    EXPECT_EQ(layer.firstChild(), static_cast<const FNode*>(drawing)); // beneath the live links
    line->Update(SimTest::Step(1.0f / 60.0f));
    EXPECT_EQ(line->Count(), 1);
    EXPECT_EQ(layer.GetChildCount(), 3);
    EXPECT_EQ(line->RetiringDrawingCount(), 0);
}

TEST_F(NetworkFixture, ACarKeepsNoDrawingInAGameWithoutAScene) {
    ASSERT_EQ(Scene::Current(), nullptr);
    Station* a = At({0, 0});
    Station* b = At({300, 100});
    Line* line = city->AddLine(a, 0, false, nullptr);
    line->FirstLink()->End().SetStation(b);
    line->Start(LineDirection::FORWARDS, nullptr, false, false, false);
    Train& train = TrainTest::StartOn(*line, AssetType::Locomotive, 1);
    train.GetRailcar(0)->AddPeep(std::make_unique<Peep>(nullptr, StationType::SQUARE, city->NextPeepId()), 0);
    train.LeaveStop();
    auto step = [&] {
        TimeInterval time = SimTest::Step(1.0f / 60.0f);
        line->UpdateTrainLogic(time);
        line->Update(time);
    };
    for (int i = 0; i < 30; ++i) {
        step();
    }
    ASSERT_EQ(train.RailcarCount(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(train.GetRailcar(i)->Drawing(), nullptr) << i;
    }
    EXPECT_EQ(city->GetCityLayer().TrainLayer().GetChildCount(), 0);
    // Once a scene shows the game, the cars draw from their next frame on.
    Scene scene;
    step();
    for (int i = 0; i < 2; ++i) {
        ASSERT_NE(train.GetRailcar(i)->Drawing(), nullptr) << i;
        EXPECT_EQ(train.GetRailcar(i)->Drawing()->GetPosition(), train.GetRailcar(i)->Position()) << i;
    }
    EXPECT_EQ(city->GetCityLayer().TrainLayer().GetChildCount(), 2);
}

TEST_F(NetworkFixture, CarsAreDrawnWhereTheyStandWithBodiesOfTheirSize) {
    std::optional<Scene> scene(std::in_place); // cars draw only in a game that a scene shows
    Station* a = At({0, 0});
    Station* b = At({300, 100});
    Line* line = city->AddLine(a, 0, false, nullptr);
    line->FirstLink()->End().SetStation(b);
    line->Start(LineDirection::FORWARDS, nullptr, false, false, false);
    Train& train = TrainTest::StartOn(*line, AssetType::Locomotive, 1);
    train.LeaveStop();
    for (int i = 0; i < 90; ++i) {
        TimeInterval time = SimTest::Step(1.0f / 60.0f);
        line->UpdateTrainLogic(time);
        line->Update(time);
    }
    ASSERT_EQ(train.RailcarCount(), 2);
    EXPECT_EQ(city->GetCityLayer().TrainLayer().GetChildCount(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const Railcar& car = *train.GetRailcar(i);
        const RailcarSprite* drawing = car.Drawing();
        ASSERT_NE(drawing, nullptr);
        EXPECT_EQ(drawing->GetPosition(), car.Position());
        EXPECT_FLOAT_EQ(drawing->rotation(), car.Rotation());
        ASSERT_NE(drawing->BodySprite(), nullptr);
        EXPECT_EQ(drawing->BodySprite()->color(), line->Color());
        EXPECT_EQ(drawing->BodySprite()->SortOrder(), 2 * car.SortOrder() + 1);
        // The body is the car's shape: 26 wide and as long as the car along its y axis.
        Rect body = drawing->BodySprite()->Geo()->rect();
        EXPECT_NEAR(body.width, 26.0f, 1.5f);
        EXPECT_NEAR(body.height, car.Length(), 1.5f);
        // A locomotive of the rectangular kind keeps its pointed body aside while the game runs.
        EXPECT_EQ(drawing->DirectionalSprite() != nullptr, i == 0);
        // The body shown and the riders' batch.
        EXPECT_EQ(drawing->GetChildCount(), 2);
        ASSERT_NE(drawing->Riders(), nullptr);
        EXPECT_EQ(drawing->firstChild(), static_cast<const FNode*>(drawing->BodySprite()));
    }
    // The cars stand one behind the other along the track, as far apart as their bogies.
    const Railcar& head = *train.GetRailcar(0);
    const Railcar& second = *train.GetRailcar(1);
    EXPECT_GT(Vector2::Distance(head.Position(), second.Position()), head.Length() * 0.5f);

    // Paused, the locomotive shows its pointed body in the plain one's place.
    game.paused = true;
    TimeInterval time = SimTest::Step(1.0f / 60.0f);
    line->UpdateTrainLogic(time);
    line->Update(time);
    const RailcarSprite* drawing = head.Drawing();
    ASSERT_NE(drawing->DirectionalSprite(), nullptr);
    EXPECT_EQ(drawing->firstChild(), static_cast<const FNode*>(drawing->DirectionalSprite()));
    EXPECT_EQ(drawing->GetChildCount(), 2);

    // Without a scene to tween in, a released train's cars leave the train layer at once.
    scene.reset();
    line->RemoveTrain(&train, true);
    EXPECT_EQ(city->GetCityLayer().TrainLayer().GetChildCount(), 0);
}

namespace {

// An editor that says it is editing one line.
struct EditingEditor : ILineEditor {
    explicit EditingEditor(const Line* edited) : previous(LineEditing::Installed()), line(edited) {
        LineEditing::Install(this);
    }
    ~EditingEditor() override { LineEditing::Install(previous); }
    void HandleTerminatorTouchBegan(Terminator&, Vector2) override {}
    bool IsEditingLine(const Line& other) const override { return &other == line; }
    ILineEditor* previous;
    const Line* line;
};

} // namespace

TEST_F(NetworkFixture, ASelectedLineIsHighlightedAtItsStationsUntilDeselectedOutsideAnEdit) {
    Station* a = At({0, 0});
    Station* b = At({200, 0});
    Station* off = At({0, 200}, StationType::SQUARE);
    Line* line = Slotted(*this, {a, b});
    line->SetIsSelected(true);
    EXPECT_EQ(a->HighlightLineIndex(), line->Index());
    EXPECT_EQ(b->HighlightLineIndex(), line->Index());
    EXPECT_EQ(off->HighlightLineIndex(), -1);
    {
        // Deselected while the builder edits the line: the highlights stay for the edit.
        EditingEditor editor(line);
        line->SetIsSelected(false);
        EXPECT_EQ(a->HighlightLineIndex(), line->Index());
    }
    line->SetIsSelected(true);
    line->SetIsSelected(false);
    EXPECT_EQ(a->HighlightLineIndex(), -1);
    EXPECT_EQ(b->HighlightLineIndex(), -1);
}

TEST_F(NetworkFixture, RidersAreDrawnInTheirSeatsInTwoColumnsCentredOnTheCar) {
    Scene scene; // cars draw only in a game that a scene shows
    Station* a = At({0, 0});
    Station* b = At({300, 0});
    Line* line = city->AddLine(a, 0, false, nullptr);
    line->FirstLink()->End().SetStation(b);
    line->Start(LineDirection::FORWARDS, nullptr, false, false, false);
    Train& train = TrainTest::StartOn(*line, AssetType::Locomotive, 0);
    Railcar& car = *train.GetRailcar(0);
    const int capacity = car.Capacity();
    ASSERT_GE(capacity, 6);
    const int rows = (capacity + 1) / 2;
    const float separation = car.PeepSeparation();
    // Seats 0 (front left), 3 (second row right) and the last one.
    for (int seat : {0, 3, capacity - 1}) {
        car.AddPeep(std::make_unique<Peep>(nullptr, StationType::SQUARE, city->NextPeepId()), seat);
    }
    TimeInterval time = SimTest::Step(1.0f / 60.0f);
    line->UpdateTrainLogic(time);
    line->Update(time);
    const PeepBatchSprite* riders = car.Drawing() ? car.Drawing()->Riders() : nullptr;
    ASSERT_NE(riders, nullptr);
    // The block at (-6.5, y0), y0 = s (rows - 1) / 2, drawn at 0.75.
    EXPECT_FLOAT_EQ(riders->GetPosition().x, -6.5f);
    EXPECT_FLOAT_EQ(riders->GetPosition().y, separation * static_cast<float>(rows - 1) / 2.0f);
    EXPECT_FLOAT_EQ(riders->scaleX(), 0.75f);
    // In the car's own units a seat is 13 across and one separation down from the one before it.
    for (int seat : {0, 3, capacity - 1}) {
        SCOPED_TRACE(seat);
        const Peep* peep = car.Peeps().GetSlot(seat);
        ASSERT_NE(peep, nullptr);
        const Vector2 inCar = riders->GetPosition() + peep->NodePosition() * riders->scaleX();
        EXPECT_NEAR(inCar.x, seat % 2 == 0 ? -6.5f : 6.5f, 1e-3f);
        EXPECT_NEAR(inCar.y, separation * (static_cast<float>(rows - 1) / 2.0f - static_cast<float>(seat / 2)), 1e-3f);
    }
    // Riders sit just above their own car's body among the train partition's layers.
    EXPECT_EQ(car.Drawing()->BodySprite()->SortOrder(), 2 * car.SortOrder() + 1);
}

TEST_F(NetworkFixture, ALinesCollatedDrawingJoinsItsLinksAndTheCityCollatesItsStations) {
    Station* a = At({0, 0});
    Station* b = At({300, 100}, StationType::SQUARE);
    Station* c = At({300, -200}, StationType::TRIANGLE);
    Line* line = Through({a, b, c});
    line->UpdateTrack();
    ASSERT_EQ(line->Count(), 2);
    // The union of two rectangles.
    auto join = [](const Rect& p, const Rect& q) {
        const float x0 = std::min(p.xMin(), q.xMin());
        const float y0 = std::min(p.yMin(), q.yMin());
        return Rect(x0, y0, std::max(p.xMax(), q.xMax()) - x0, std::max(p.yMax(), q.yMax()) - y0);
    };
    auto expectSameRect = [](const Rect& actual, const Rect& expected) {
        EXPECT_NEAR(actual.xMin(), expected.xMin(), 1e-3f);
        EXPECT_NEAR(actual.yMin(), expected.yMin(), 1e-3f);
        EXPECT_NEAR(actual.xMax(), expected.xMax(), 1e-3f);
        EXPECT_NEAR(actual.yMax(), expected.yMax(), 1e-3f);
    };
    std::size_t strokes = 0;
    std::optional<Rect> covered;
    for (int i = 0; i < line->Count(); ++i) {
        std::shared_ptr<FGeo> geo = line->GetItem(i)->CollatedGeo();
        ASSERT_TRUE(geo) << i;
        strokes += geo->vertices().size();
        covered = covered ? join(*covered, geo->rect()) : geo->rect();
    }
    // Both links' strokes, end bars left out.
    std::shared_ptr<FGeo> collated = city->CollateLineGeo(0);
    ASSERT_TRUE(collated);
    EXPECT_EQ(collated->vertices().size(), strokes);
    expectSameRect(collated->rect(), *covered);
    EXPECT_EQ(city->CollateLineGeo(1), nullptr);
    EXPECT_EQ(city->CollateLineGeo(-1), nullptr);

    // Stations: each one's shape moved to where it stands.
    ThemeDatabase::Instance().Load();
    const Theme* theme = ThemeDatabase::Instance().Item("tube");
    ASSERT_NE(theme, nullptr);
    definition->SetTheme(theme);
    std::shared_ptr<FGeo> fills = city->CollateStationFillGeo();
    std::shared_ptr<FGeo> outlines = city->CollateStationOutlineGeo();
    ASSERT_TRUE(fills);
    ASSERT_TRUE(outlines);
    std::size_t fillVertices = 0;
    for (Station* s : {a, b, c}) {
        fillVertices += GeoFactory::Instance().GetStationThemeGeo(*theme, s->Type())->InternalGeo->vertices().size();
    }
    EXPECT_EQ(fills->vertices().size(), fillVertices);
    std::optional<Rect> stood;
    for (Station* s : {a, b, c}) {
        const Rect r = s->OutlineGeo()->rect();
        const Rect shape = GeoFactory::Instance().GetStationThemeGeo(*theme, s->Type())->OutlineGeo->rect();
        expectSameRect(r, Rect(shape.x + s->Position().x, shape.y + s->Position().y, shape.width, shape.height));
        stood = stood ? join(*stood, r) : r;
    }
    expectSameRect(outlines->rect(), *stood);
    definition->SetTheme(nullptr);
}

TEST_F(NetworkFixture, ATipOnALinkLiftsItsDrawingAndItsStationsAboveTheDimming) {
    Scene scene; // the partitions
    Station* a = At({0, 0});
    Station* b = At({300, 100});
    Line* line = Through({a, b});
    line->UpdateTrack();
    Link* link = line->FirstLink();
    ASSERT_NE(link->Sprite(), nullptr);
    link->OnMessageShow();
    EXPECT_EQ(link->Sprite()->PartitionId(), scene.TipTargetPartitionId());
    EXPECT_TRUE(a->IsTipTarget());
    EXPECT_TRUE(b->IsTipTarget());
    link->OnMessageHide();
    EXPECT_EQ(link->Sprite()->PartitionId(), scene.StaticLinePartitionId());
    EXPECT_FALSE(a->IsTipTarget());
    EXPECT_FALSE(b->IsTipTarget());

    // An end bar takes its bar along, and puts it back in the end-bar partition.
    Terminator* bar = line->GetTerminator(0);
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->Handle(), nullptr);
    bar->OnMessageShow();
    EXPECT_EQ(bar->Handle()->PartitionId(), scene.TipTargetPartitionId());
    EXPECT_EQ(bar->Sprite()->PartitionId(), scene.TipTargetPartitionId());
    bar->OnMessageHide();
    EXPECT_EQ(bar->Handle()->PartitionId(), scene.TerminatorPartitionId());
    city->Release(); // before the scene goes
}
