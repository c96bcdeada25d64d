/*
 * Compares the icon factory's drawings with stored bounds, part counts, colours, partitions,
 * scales and rotations. A factory call hands back a sprite or a group of sprites; the tests reach
 * through it to the geometry, which is either held in the factory's cache and shared between
 * sprites or built anew for each call. Bounds go through one helper that reads the geometry's
 * rectangle. Most tests use the singleton factory, whose cache outlives a single test, while those
 * that depend on the cache's state create a factory of their own. A scene must exist during each
 * test, because several getters place their sprites in one of its partitions.
 */
#include "geometry/IconFactory.h"

#include "../framework/FrameworkTestSupport.h"
#include "framework/FGeo.h"
#include "framework/FGeoSprite.h"
#include "framework/FInstancedGeoSprite.h"
#include "framework/FSpriteGroup.h"
#include "framework/Scene.h"

#include <cmath>

namespace {

// Keeps a live Scene around each test. The factory is not handed this scene, yet the expected
// partition ids are read from it, so it has to be created before the first getter runs.
class IconFactoryTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        scene = std::make_unique<Scene>();
    }
    void TearDown() override {
        // Destroyed here rather than with the fixture object, which outlives TearDown, so that the
        // scene goes while the framework beneath it is still up.
        scene.reset();
        FrameworkTest::TearDown();
    }
    std::unique_ptr<Scene> scene;
};

// Edges as minimum and maximum on both axes, unlike Rect, which holds an origin and a size; hence
// the additions of width and height when the two are compared.
struct Bounds {
    float x0, x1, y0, y1;
};

// The geometry's bounds within a tolerance of the outline's (the fringe moves no vertex).
void ExpectBounds(const std::shared_ptr<FGeo>& geo, Bounds b, float tolerance, const char* what) {
    // A failed ASSERT returns from this helper only, so the calling test carries on with its next
    // check. The null test has to come first because the following lines dereference geo.
    ASSERT_NE(geo, nullptr) << what;
    ASSERT_TRUE(geo->IsBuilt()) << what;
    ASSERT_GT(geo->IndexCount(), 0) << what;
    const Rect r = geo->rect();
    EXPECT_NEAR(r.x, b.x0, tolerance) << what;
    EXPECT_NEAR(r.x + r.width, b.x1, tolerance) << what;
    EXPECT_NEAR(r.y, b.y0, tolerance) << what;
    EXPECT_NEAR(r.y + r.height, b.y1, tolerance) << what;
}

// Two clearly different colours, so that a swap of icon and background colour shows up in the
// comparisons.
const Color32 Ink(20, 30, 40, 255);
const Color32 Paper(240, 230, 220, 255);

} // namespace

TEST_F(IconFactoryTest, UpgradeIconsKeepTheirPartsAndBounds) {
    struct Case {
        AssetType type;
        std::size_t parts;
        // Bounds of part 0 only; the second parts are checked separately after the loop.
        Bounds body;
    };
    const Case cases[] = {
        {AssetType::Line, 2, {-0.607f, 0.613f, -0.597f, 0.621f}},
        {AssetType::Locomotive, 1, {-0.567f, 0.588f, -0.406f, 0.580f}},
        {AssetType::Shinkansen, 1, {-0.590f, 0.556f, -0.406f, 0.346f}},
        {AssetType::Tram, 2, {-0.582f, 0.610f, -0.396f, 0.697f}},
        {AssetType::Carriage, 2, {-0.567f, 0.593f, -0.396f, 0.447f}},
        {AssetType::Crossing, 1, {-0.573f, 0.565f, -0.342f, 0.589f}},
        {AssetType::Interchange, 2, {-0.597f, 0.612f, -0.377f, 0.587f}},
        {AssetType::Bridge, 2, {-0.648f, 0.664f, -0.405f, 0.483f}},
    };
    IconFactory& factory = IconFactory::Instance();
    for (const Case& c : cases) {
        const IconFactory::GeoList& parts = factory.AssetIconGeo(c.type);
        // Must hold before parts[0] is read. As this ASSERT sits in the test body it ends the
        // test, which also makes index 1 valid for the two-part icons below.
        ASSERT_EQ(parts.size(), c.parts) << EnumName(c.type);
        // The helper takes a plain C string, so the text behind EnumName has to be
        // null-terminated.
        ExpectBounds(parts[0], c.body, 0.006f, EnumName(c.type).data());
    }
    // The tram's windows, the interchange's details and the bridge's gaps as the table of the design gives them.
    ExpectBounds(factory.AssetIconGeo(AssetType::Tram)[1], {-0.43437067f, 0.48469466f, -0.0076452005f, 0.24217711f},
                 1e-4f, "tram windows");
    ExpectBounds(factory.AssetIconGeo(AssetType::Interchange)[1], {-0.36516824f, 0.38247162f, -0.18491265f, 0.433f},
                 2e-3f, "interchange details");
    // A much looser check than its neighbours: with 0.07 the top edge passes anywhere from 0.35 to
    // 0.49.
    ExpectBounds(factory.AssetIconGeo(AssetType::Bridge)[1], {-0.389f, 0.399f, -0.017428482f, 0.42f}, 0.07f,
                 "bridge gaps");
    // Types without a drawing, including the enum's end marker and a value outside it, must yield
    // an empty list and a null group, so callers have to test the result before using it.
    for (AssetType none : {AssetType::None, AssetType::Ferry, AssetType::Count, static_cast<AssetType>(-3)}) {
        EXPECT_TRUE(factory.AssetIconGeo(none).empty());
        EXPECT_EQ(factory.GetAssetIcon(none, 10.0f, Ink, Paper, 0, 0), nullptr);
    }
}

TEST_F(IconFactoryTest, AssetIconIsAGroupOfItsPartsInIconAndBackgroundColours) {
    IconFactory& factory = IconFactory::Instance();
    std::unique_ptr<FSpriteGroup> tram = factory.GetAssetIcon(AssetType::Tram, 40.0f, Ink, Paper, 7, 2);
    ASSERT_NE(tram, nullptr);
    ASSERT_EQ(tram->PartCount(), 2);
    for (int i = 0; i < 2; ++i) {
        // Part() gives a base pointer and the cast is unchecked, so it relies on asset icons being
        // made of instanced sprites.
        auto* sprite = static_cast<FInstancedGeoSprite*>(tram->Part(i));
        EXPECT_EQ(sprite->Geo(), factory.AssetIconGeo(AssetType::Tram)[static_cast<std::size_t>(i)]);
        // The size sits on each part's scale and the shared geometry stays at unit size. The
        // camera further down is read differently: there the group carries the scale.
        EXPECT_FLOAT_EQ(sprite->scale(), 40.0f);
        EXPECT_EQ(sprite->partitionId(), 7);
        EXPECT_EQ(sprite->color(), i == 0 ? Ink : Paper);
    }
    // An icon with a single part still comes wrapped in a group, so callers handle both kinds
    // alike.
    std::unique_ptr<FSpriteGroup> locomotive = factory.GetAssetIcon(AssetType::Locomotive, 40.0f, Ink, Paper, 7, 2);
    ASSERT_NE(locomotive, nullptr);
    EXPECT_EQ(locomotive->PartCount(), 1);
}

TEST_F(IconFactoryTest, PadlocksAndPlaybackIcons) {
    IconFactory& factory = IconFactory::Instance();
    // The factor 0.7 is part of the geometry itself, not of a sprite's scale: the closed padlock's
    // right edge lies at 0.315365 * 0.7 = 0.221, the open one's at 0.465.
    ExpectBounds(factory.PadlockGeo(true), {-0.307661f * 0.7f, 0.315365f * 0.7f, -0.381646f * 0.7f, 0.398163f * 0.7f},
                 2e-3f, "closed padlock");
    ExpectBounds(factory.PadlockGeo(false), {-0.307659f * 0.7f, 0.664646f * 0.7f, -0.38165f * 0.7f, 0.46861f * 0.7f},
                 2e-3f, "open padlock");
    // Partition -1 asks for a default, here the scene's menu detail partition. The default depends
    // on the getter: the playback icons below go to the VCR partition instead.
    std::unique_ptr<FInstancedGeoSprite> padlock = factory.GetPadlockIcon(true, {12.0f, -5.0f}, 30.0f, Ink, -1, 1);
    EXPECT_EQ(padlock->partitionId(), scene->MenuDetailPartitionId());
    EXPECT_FLOAT_EQ(padlock->x(), 12.0f);
    EXPECT_FLOAT_EQ(padlock->y(), -5.0f);
    EXPECT_EQ(padlock->Geo(), factory.PadlockGeo(true));

    // Indexed by the numeric value of VCRButtonType, so the rows must stay in the enum's order.
    const Bounds vcr[] = {{-0.385f, 0.385f, -0.5f, 0.5f},
                          {-0.39f, 0.61f, -0.5f, 0.5f},
                          {-0.65f, 1.02f, -0.5f, 0.5f},
                          {-0.86f, 0.86f, -0.5f, 0.5f},
                          {-0.86f, 0.86f, -0.5f, 0.5f}};
    for (int v = 0; v < 5; ++v) {
        ExpectBounds(IconFactory::BuildVCRIcon(static_cast<VCRButtonType>(v)), vcr[v], 1e-5f, "playback");
    }
    // The values just past the last button and just before the first give null, one through the
    // builder and one through the getter.
    EXPECT_EQ(IconFactory::BuildVCRIcon(static_cast<VCRButtonType>(5)), nullptr);
    EXPECT_EQ(factory.GetVCRIcon(static_cast<VCRButtonType>(-1), 20.0f, Ink, -1, 1), nullptr);
    // PLAY at height 20 spans x -7.8 .. 12.2 and y -10 .. 10.
    std::unique_ptr<FInstancedGeoSprite> play = factory.GetVCRIcon(VCRButtonType::PLAY, 20.0f, Ink, -1, 1);
    EXPECT_EQ(play->partitionId(), scene->VCRPartitionId());
    const Rect r = play->Geo()->rect();
    // rect() is in unscaled units, so the sprite's scale of 20 is applied by hand: -0.39 * 20 =
    // -7.8, 0.61 * 20 = 12.2 and -0.5 * 20 = -10.
    EXPECT_NEAR(r.x * play->scale(), -7.8f, 1e-4f);
    EXPECT_NEAR((r.x + r.width) * play->scale(), 12.2f, 1e-4f);
    EXPECT_NEAR(r.y * play->scale(), -10.0f, 1e-4f);
}

TEST_F(IconFactoryTest, GettersShareTheGeometryTheyBuildOnce) {
    // A local factory, because the next line needs an empty cache and the singleton may already
    // have been filled by another test.
    IconFactory factory;
    EXPECT_EQ(factory.CachedGeo(IconFactory::Cached::Folder), nullptr);
    auto first = factory.GetFolderIcon(10.0f, Ink, -1);
    const std::shared_ptr<FGeo> built = factory.CachedGeo(IconFactory::Cached::Folder);
    ASSERT_NE(built, nullptr);
    auto second = factory.GetFolderIcon(20.0f, Paper, -1);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(first->Geo(), built);
    EXPECT_EQ(second->Geo(), built);
    // Releasing a sprite must leave the cache entry in place, so later getters keep returning the
    // same geometry.
    first.reset();
    EXPECT_EQ(factory.CachedGeo(IconFactory::Cached::Folder), built);

    // The arrowhead's two orientations are built one at a time.
    auto left = factory.GetArrowhead(8.0f, true, Ink, 3, 1);
    EXPECT_NE(factory.CachedGeo(IconFactory::Cached::ArrowheadLeft), nullptr);
    EXPECT_EQ(factory.CachedGeo(IconFactory::Cached::ArrowheadRight), nullptr);
    EXPECT_FLOAT_EQ(left->scale(), 8.0f);

    // Plus and cross are two geometries of one outline.
    auto plus = factory.GetPlus(1.0f, Ink, 3, 1);
    auto cross = factory.GetCross(1.0f, Ink, 3, 1);
    EXPECT_NE(plus->Geo(), cross->Geo());
    EXPECT_NEAR(plus->Geo()->rect().width, 1.0f, 1e-5f);
    // The width fits a plus with bars 0.2 thick turned by 45 degrees: its corner (0.5, 0.1) lands
    // 0.6 / sqrt(2) = 0.424 from the centre line, which makes 0.849 across, or 0.6 * sqrt(2).
    EXPECT_NEAR(cross->Geo()->rect().width, 0.6f * std::sqrt(2.0f), 1e-4f);

    // Two-colour icons build all parts together and share them.
    auto camera = factory.GetCamera(30.0f, Ink, Paper);
    // The colours are swapped on purpose: they belong to the sprites, so both cameras can still
    // use the same three geometries.
    auto camera2 = factory.GetCamera(30.0f, Paper, Ink);
    ASSERT_EQ(camera->PartCount(), 3);
    EXPECT_FLOAT_EQ(camera->scale(), 30.0f);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(static_cast<FInstancedGeoSprite*>(camera->Part(i))->Geo(),
                  static_cast<FInstancedGeoSprite*>(camera2->Part(i))->Geo());
    }
    EXPECT_EQ(static_cast<FInstancedGeoSprite*>(camera->Part(1))->color(), Paper);
    EXPECT_EQ(static_cast<FInstancedGeoSprite*>(camera->Part(2))->color(), Ink);
}

TEST_F(IconFactoryTest, PartitionsScalesAndTurnsOfTheCatalogue) {
    IconFactory& factory = IconFactory::Instance();
    const int detail = scene->MenuDetailPartitionId();
    EXPECT_EQ(factory.GetUploadIcon(10.0f, Ink, -1)->partitionId(), detail);
    EXPECT_EQ(factory.GetUploadIcon(10.0f, Ink, 5)->partitionId(), 5);
    // Some drawings apply their own factor to the requested size: 0.45 for upload, so 10 becomes
    // 4.5, and 0.46 for steam.
    EXPECT_FLOAT_EQ(factory.GetUploadIcon(10.0f, Ink, -1)->scale(), 4.5f);
    EXPECT_FLOAT_EQ(factory.GetSteam(10.0f, Ink, -1)->scale(), 4.6f);
    // This getter passes -1 through unchanged instead of replacing it with the menu detail
    // partition.
    EXPECT_EQ(factory.GetBaguette(10.0f, Ink, -1, 1)->partitionId(), -1);
    EXPECT_EQ(factory.GetFAQ(10.0f, Ink)->partitionId(), detail);
    EXPECT_EQ(factory.GetPlayGamesController(10.0f, Ink, 1), nullptr);

    struct Turn {
        CardinalDirection direction;
        float rotation;
    };
    // East is the unturned drawing and the angles run downwards from it. The comparison does not
    // wrap at 360 degrees, so south has to be -270 and not 90.
    for (Turn t : {Turn{CardinalDirection::NORTH, -90.0f}, Turn{CardinalDirection::EAST, 0.0f},
                   Turn{CardinalDirection::SOUTH, -270.0f}, Turn{CardinalDirection::WEST, -180.0f}}) {
        EXPECT_NEAR(factory.GetArrow(10.0f, t.direction, Ink, 2, 1)->rotation(), t.rotation, 1e-3f);
    }

    // The maker's logo is drawn ten times larger and scaled down.
    auto logo = factory.GetTWC(384.0f, Ink, 1);
    EXPECT_FLOAT_EQ(logo->scale(), 38.4f);
    // The requested size is not the drawn height: 8.82 units at scale 38.4 come to about 339, not
    // 384.
    ExpectBounds(logo->Geo(), {-3.62f, 3.69f, -4.39f, 4.43f}, 1e-3f, "logo");

    // The podium is the same whatever the background colour.
    auto a = factory.GetLeaderboard(10.0f, Ink, Paper, -1, 1);
    auto b = factory.GetLeaderboard(10.0f, Ink, Ink, -1, 1);
    EXPECT_EQ(a->Geo(), b->Geo());
    EXPECT_EQ(a->color(), b->color());
}

TEST_F(IconFactoryTest, CatalogueIconsKeepTheirBounds) {
    using C = IconFactory::Cached;
    struct Case {
        C which;
        Bounds bounds;
    };
    // Each row needs a matching getter call below. CachedGeo is null for a drawing that has not
    // been requested, and the bounds check then fails.
    const Case cases[] = {
        {C::Arrow, {-0.5f, 0.5f, -0.40305084f, 0.40305084f}},
        {C::FAQ, {-0.243f, 0.243f, -0.3607f, 0.362f}},
        {C::Baguette, {-0.377f, 0.381f, -0.375f, 0.362f}},
        {C::HotDog, {-0.361f, 0.407f, -0.363f, 0.359f}},
        {C::Surrounding, {-0.501378f, 0.5013771f, -0.40343052f, 0.40343052f}},
        {C::Histogram, {-0.51110494f, 0.57532847f, -0.47181365f, 0.6146199f}},
        {C::Friends, {-0.613f, 0.621f, -0.520f, 0.5097f}},
        {C::Statistics, {-0.355f, 0.356f, -0.365f, 0.347f}},
        {C::Movie, {-0.350f, 0.352f, -0.239f, 0.226f}},
        {C::Achievement, {-0.251f, 0.241f, -0.3668f, 0.347f}},
        {C::Share, {-0.366f, 0.349f, -0.379f, 0.369f}},
        {C::AudioOn, {-0.287f, 0.218f, -0.328f, 0.314f}},
        {C::DayMode, {-0.411f, 0.411f, -0.411f, 0.411f}},
        {C::NightMode, {-0.079f, 0.340f, -0.343f, 0.349f}},
        {C::Upload, {-0.588f, 0.585f, -0.429f, 0.473f}},
        {C::Folder, {-0.588f, 0.585f, -0.429f, 0.473f}},
        {C::Download, {-0.588f, 0.585f, -0.429f, 0.473f}},
        {C::Steam, {-0.999f, 0.708f, -0.665f, 0.631f}},
        {C::Delete, {-0.451f, 0.465f, -0.504924f, 0.534f}},
        {C::Edit, {-0.565f, 0.603f, -0.512f, 0.634f}},
        {C::Podium, {-0.28f, 0.28f, -0.2f, 0.25f}},
        {C::Facebook, {-0.182f, 0.178f, -0.387f, 0.389f}},
        {C::Email, {-0.35012f, 0.350128f, -0.233389f, 0.233399f}},
        {C::Twitter, {-0.372f, 0.367f, -0.301f, 0.299f}},
        {C::Forum, {-0.317f, 0.316f, -0.317f, 0.310f}},
    };
    IconFactory factory;
    // Every getter goes through the same cache; reach each drawing through one of them.
    factory.GetArrow(1.0f, CardinalDirection::EAST, Ink, 1, 1);
    factory.GetFAQ(1.0f, Ink);
    factory.GetBaguette(1.0f, Ink, 1, 1);
    factory.GetHotDog(1.0f, Ink, 1, 1);
    factory.GetSurroundingEntries(1.0f, Ink);
    factory.GetHistogram(1.0f, Ink);
    factory.GetFriends(1.0f, Ink);
    factory.GetStatistics(1.0f, Ink);
    factory.GetMovie(1.0f, Ink);
    factory.GetAchievement(1.0f, Ink, 1);
    factory.GetShare(1.0f, Ink);
    factory.GetAudioOn(1.0f, Ink);
    factory.GetDayMode(1.0f, Ink);
    factory.GetNightMode(1.0f, Ink);
    factory.GetUploadIcon(1.0f, Ink, 1);
    factory.GetFolderIcon(1.0f, Ink, 1);
    factory.GetDownloadIcon(1.0f, Ink, 1);
    factory.GetSteam(1.0f, Ink, 1);
    factory.GetDelete(1.0f, Ink, 1, 1);
    factory.GetEdit(1.0f, Ink, 1, 1);
    // The podium drawing is reached through the leaderboard getter.
    factory.GetLeaderboard(1.0f, Ink, Paper, 1, 1);
    factory.GetFacebook(1.0f, Ink, 1);
    factory.GetEmail(1.0f, Ink, 1);
    factory.GetTwitter(1.0f, Ink, 1);
    factory.GetForum(1.0f, Ink, 1);
    for (const Case& c : cases) {
        // The label is the enum's number. The temporary string lives until the call returns, which
        // is long enough for the messages.
        ExpectBounds(factory.CachedGeo(c.which), c.bounds, 0.006f, std::to_string(static_cast<int>(c.which)).c_str());
    }

    using G = IconFactory::CachedGroup;
    // These getters run before the indexed reads below, since the part lists are filled on
    // request.
    factory.GetToggleOn(1.0f, Ink, Paper);
    factory.GetGlobe(1.0f, Ink, Paper);
    factory.GetAudioOff(1.0f, Ink, Paper);
    factory.GetDisk(1.0f, Ink, Paper);
    factory.GetTea(1.0f, Ink, Paper, 1, 1);
    ExpectBounds(factory.CachedGroupGeo(G::ToggleOn)[0], {-0.494f, 0.499f, -0.252f, 0.292f}, 1e-3f, "toggle track");
    // The knob is as wide as it is high, 0.449 both ways, and its centre at y 0.021 lies about
    // level with the track's at 0.02.
    ExpectBounds(factory.CachedGroupGeo(G::ToggleOn)[1], {0.0025f, 0.4515f, -0.2035f, 0.2455f}, 2e-3f, "toggle knob");
    ExpectBounds(factory.CachedGroupGeo(G::Globe)[0], {-0.668f, 0.668f, -0.668f, 0.668f}, 1e-3f, "globe");
    ExpectBounds(factory.CachedGroupGeo(G::AudioOff)[1], {-0.210f, 0.138f, -0.198f, 0.182f}, 1e-3f, "hollow");
    ExpectBounds(factory.CachedGroupGeo(G::Disk)[0], {-0.326f, 0.311f, -0.318f, 0.319f}, 1e-5f, "disk");
    ExpectBounds(factory.CachedGroupGeo(G::Tea)[1], {0.234f, 0.285f, -0.078f, -0.003f}, 1e-3f, "tea handle");
}

TEST_F(IconFactoryTest, ClockDialPiecesAtTheWidgetsRadius) {
    IconFactory& factory = IconFactory::Instance();
    // The dial geometry is in units of this radius, so the expected fractions are lengths divided
    // by 19.2: a mark ending 14.7 from the centre gives 14.7 / 19.2 = 0.765625.
    const float radius = 19.2f;
    // The marks: the first (long) at 12 o'clock, the second (short) at one.
    std::unique_ptr<FGeoSprite> face = factory.GetClockFace(radius, Ink, 1);
    EXPECT_EQ(face->partitionId(), scene->MenuDetailPartitionId());
    EXPECT_EQ(face->color(), Ink);
    const std::shared_ptr<FGeo>& marks = face->geo();
    ASSERT_TRUE(marks->IsBuilt());
    float topMark = 0.0f, lowestOfTopMark = 1.0f, topHalfWidth = 0.0f;
    for (const Vector2& v : marks->vertices()) {
        // Picks out the mark at 12: its half width of about 0.026 fits under 0.03, and y > 0
        // leaves out the mark at 6. The starting values above work because the marks lie between 0
        // and 1.
        if (std::fabs(v.x) < 0.03f && v.y > 0.0f) {
            topMark = std::max(topMark, v.y);
            lowestOfTopMark = std::min(lowestOfTopMark, v.y);
            topHalfWidth = std::max(topHalfWidth, std::fabs(v.x));
        }
    }
    EXPECT_NEAR(topMark, 0.765625f, 1e-4f);
    EXPECT_NEAR(lowestOfTopMark, 0.505625f, 1e-4f);
    EXPECT_NEAR(2.0f * topHalfWidth, 0.0521f, 1e-4f);
    // The marks at 3 and 9 reach as far out as the one at 12; the one at 6 as far down.
    EXPECT_NEAR(marks->rect().width, 2.0f * 0.765625f, 1e-4f);
    EXPECT_NEAR(marks->rect().y, -0.765625f, 1e-4f);
    // A short mark (one o'clock) ends at 0.557325 of the radius.
    float shortInner = 1.0f;
    for (const Vector2& v : marks->vertices()) {
        const float angle = std::atan2(v.x, v.y) * 57.29578f; // clockwise from 12
        // Angles run from -180 to 180, so one o'clock is 30 and eleven o'clock is -30; both carry
        // short marks, and the nearest vertex of either gives the inner end.
        if (std::fabs(angle + 30.0f) < 3.0f || std::fabs(angle - 30.0f) < 3.0f) {
            shortInner = std::min(shortInner, v.Magnitude());
        }
    }
    EXPECT_NEAR(shortInner, 0.557325f, 1e-3f);

    std::unique_ptr<FGeoSprite> outline = factory.GetClockOutline(radius, Ink, 1);
    // Starts beyond the rim at 1, so the first vertex replaces it. The smallest distance is the
    // ring's inner edge, and 1 minus it the thickness: 2.5 / 19.2 = 0.1302.
    float inner = 2.0f;
    for (const Vector2& v : outline->geo()->vertices()) {
        inner = std::min(inner, v.Magnitude());
    }
    EXPECT_NEAR(outline->geo()->rect().width, 2.0f, 1e-4f);
    EXPECT_NEAR(1.0f - inner, 0.1302f, 2e-3f); // a chord of the circle's polygon stands a little inside

    std::unique_ptr<FGeoSprite> hand = factory.GetClockHourHand(radius, Ink, 1);
    const Rect h = hand->geo()->rect();
    // The hand lies across the origin, with a tail of 1.5 / 19.2 = 0.078 behind it and a tip 8.5 /
    // 19.2 = 0.443 ahead.
    EXPECT_NEAR(h.y, -0.078125f, 1e-4f);
    EXPECT_NEAR(h.y + h.height, 0.4428f, 1e-4f);
    EXPECT_NEAR(h.width, 0.104f, 1e-4f);

    // Two calls never share geometry.
    EXPECT_NE(factory.GetClockHourHand(radius, Ink, 1)->geo(), hand->geo());
    EXPECT_NE(factory.GetClockFace(radius, Ink, 1)->geo(), face->geo());
}

TEST_F(IconFactoryTest, PerCallIconsAreNewGeometryEachTime) {
    IconFactory& factory = IconFactory::Instance();
    std::unique_ptr<FGeoSprite> tick = factory.GetTick(20.0f, Ink, 4, 1);
    // The size is built into the vertices here, so bounds and tolerance are in final units. The
    // left edge is expected near -0.44 * 20 - 2 = -10.8; the added 2 does not grow with the size.
    ExpectBounds(tick->geo(),
                 {-0.44f * 20.0f - 2.0f, 0.42f * 20.0f + 2.0f, -0.32f * 20.0f - 2.8f, 0.41f * 20.0f + 1.6f}, 2.5f,
                 "tick");
    EXPECT_NE(factory.GetTick(20.0f, Ink, 4, 1)->geo(), tick->geo());
    std::unique_ptr<FGeoSprite> sigil = factory.GetSigilSprite(250.0f);
    // The sigil is not centred on its origin: at 250 it spans x from -192 to 8.5, but y evenly
    // from -125 to 125.
    ExpectBounds(sigil->geo(), {-0.768f * 250.0f, 0.034f * 250.0f, -0.5f * 250.0f, 0.5f * 250.0f}, 2.0f, "sigil");
    EXPECT_EQ(sigil->partitionId(), scene->MenuGeoPartitionId());
    std::unique_ptr<FSpriteGroup> button = factory.GetCrossButton(Paper, 30.0f, 2);
    ASSERT_EQ(button->PartCount(), 2);
    EXPECT_EQ(static_cast<FGeoSprite*>(button->Part(0))->partitionId(), scene->MenuGeoPartitionId());
    // The backing's size is in its geometry too: 2 * 0.85 * 30 = 51 across.
    EXPECT_NEAR(static_cast<FGeoSprite*>(button->Part(0))->geo()->rect().width, 2.0f * 0.85f * 30.0f, 0.01f);
    EXPECT_EQ(static_cast<FInstancedGeoSprite*>(button->Part(1))->color(), Paper);
    std::unique_ptr<FSpriteGroup> tickButton = factory.GetTickButton(Ink, 30.0f, 2);
    ASSERT_EQ(tickButton->PartCount(), 2);
    // The tick is a plain geometry sprite while the cross above is an instanced one, so the two
    // buttons need different casts for part 1.
    EXPECT_EQ(static_cast<FGeoSprite*>(tickButton->Part(1))->color(), Ink);
}

TEST_F(IconFactoryTest, ClockIconTurnsItsHandToTheHour) {
    IconFactory& factory = IconFactory::Instance();
    // The hand turns 30 degrees an hour, so 7 gives 210. Hour 12 gives 360 and is not wrapped to
    // 0.
    for (auto [hour, rotation] :
         {std::pair{3, 90.0f}, std::pair{0, 0.0f}, std::pair{12, 360.0f}, std::pair{7, 210.0f}}) {
        std::unique_ptr<FSpriteGroup> clock = factory.GetClockIcon(50.0f, Ink, Paper, Paper, hour, 2);
        ASSERT_EQ(clock->PartCount(), 3);
        // The group is scaled to 0.6 of the requested size: 50 * 0.6 = 30.
        EXPECT_FLOAT_EQ(clock->scale(), 30.0f);
        EXPECT_EQ(static_cast<FGeoSprite*>(clock->Part(0))->color(), Ink);
        EXPECT_EQ(static_cast<FGeoSprite*>(clock->Part(1))->color(), Paper);
        // The rotation is on the hand, part 2, alone; the group is not what turns.
        EXPECT_FLOAT_EQ(clock->Part(2)->rotation(), rotation) << hour;
    }
}
