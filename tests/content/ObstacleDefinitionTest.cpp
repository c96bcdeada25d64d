/*
 * Covers obstacles from user-made JSON, from city area paths and from their binary record. The
 * input outline is turned clockwise, optionally rounded into a separate path, and made into a body
 * geometry, plus an edge geometry when the city's theme has an outline width. TestCity supplies
 * that theme, and Ugc builds an obstacle from a point list and extra JSON. The record tests write
 * an obstacle, read it back with the same city and compare the two.
 */
#include "content/ObstacleDefinition.h"
#include "TestSupport.h"
#include "content/ContentTestSupport.h"
#include "content/Theme.h"
#include "framework/FGeo.h"
#include "framework/FPath.h"

namespace {

// A city reduced to its theme. The outline width decides whether edges are built, and the water
// colours, with alpha 200 by day and 100 by night, are the base for the city area colours checked
// at the end.
class TestCity : public IObstacleCity {
public:
    explicit TestCity(float outlineWidth) {
        std::string text =
            R"({"name": "test", "waterColor": {"internal": {"day": [10, 20, 30, 200],
            "night": [40, 50, 60, 100]}, "outlineWidth": )" +
            std::to_string(outlineWidth) +
            R"(}, "stationColor": {"internal": {"day": [0, 0, 0]}}, "lineColors": [{"day": [1, 2, 3]}]})";
        theme = Theme::FromJSON(JSON::LoadFromString(text));
    }
    // The city keeps ownership, so the pointer is valid only as long as the city lives.
    const Theme* GetTheme() const override { return theme.get(); }
    std::unique_ptr<Theme> theme;
};

// A clockwise square (y up) of side 100.
const char* squarePoints = R"([[0, 0], [0, 100], [100, 100], [100, 0]])";

// The extra text is pasted right after the points, so it must be empty or start with a comma. For
// example, ', "alpha": 300' gives {"points": [...], "alpha": 300}.
std::unique_ptr<ObstacleDefinition> Ugc(const IObstacleCity* city, const std::string& extra,
                                        const char* points = squarePoints) {
    return ObstacleDefinition::FromUGC(city, Dict(std::string(R"({"points": )") + points + extra + "}"));
}

} // namespace

TEST(ObstacleDefinitionRecord, InvisibleObstacleCarriesTwoEmptyColourRecords) {
    TestCity city(0.0f);
    auto obstacle = Ugc(&city, "");
    ASSERT_TRUE(obstacle);
    BinaryWriter pathOnly;
    obstacle->Path()->ToStream(pathOnly);
    BinaryWriter writer;
    ASSERT_TRUE(obstacle->ToStream(writer));
    // The fixed part takes 26 bytes after the path. The first colour record starts 13 bytes in and
    // the second 7 bytes later, one byte lying between them, so a change to the layout has to be
    // followed in the offsets below.
    ASSERT_EQ(writer.Size(), pathOnly.Size() + 4 + 4 + 4 + 1 + 6 + 1 + 6);
    const auto& bytes = writer.Bytes();
    std::size_t firstColour = pathOnly.Size() + 4 + 4 + 4 + 1;
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(bytes[firstColour + i], 0);
        EXPECT_EQ(bytes[firstColour + 7 + i], 0);
    }
    BinaryReader reader(bytes);
    auto back = ObstacleDefinition::FromStream(reader, &city);
    ASSERT_TRUE(back);
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(back->Path()->Points(), obstacle->Path()->Points());
    EXPECT_EQ(back->Alpha(), 255);
    // -1 stands for no cornering and is what an obstacle gets when no radius is given.
    EXPECT_EQ(back->CornerRadius(), -1.0f);
    EXPECT_FALSE(back->HasOverrideColor());
    EXPECT_FALSE(back->BodyGeo() == nullptr); // built on request
}

TEST(ObstacleDefinitionRecord, VisualObstacleStoresItsGeometryByTheCityOutline) {
    // Runs once without and once with an outline, since the record holds an edge geometry only in
    // the second case.
    for (float width : {0.0f, 3.0f}) {
        TestCity city(width);
        auto obstacle = Ugc(&city, R"(, "visual": true, "inverted": true, "alpha": 128, "color": {"day": [1, 2, 3]},
            "cornerRadius": 20)");
        ASSERT_TRUE(obstacle);
        BinaryWriter writer;
        ASSERT_TRUE(obstacle->ToStream(writer)) << width;
        BinaryReader reader(writer.Bytes());
        // The reader gets the city the record was written with, because the outline width decides
        // whether an edge is expected.
        auto back = ObstacleDefinition::FromStream(reader, &city);
        ASSERT_TRUE(back) << width;
        EXPECT_TRUE(reader.AtEnd());
        EXPECT_TRUE(back->IsVisual());
        EXPECT_TRUE(back->IsInverted());
        EXPECT_EQ(back->Alpha(), 128);
        EXPECT_EQ(back->CornerRadius(), 20.0f);
        EXPECT_TRUE(back->HasOverrideColor());
        EXPECT_EQ(back->OverrideColor()->DayColor(), Color32(1, 2, 3, 255));
        ASSERT_TRUE(back->BodyGeo());
        EXPECT_EQ(back->BodyGeo()->VertexCount(), obstacle->BodyGeo()->VertexCount());
        EXPECT_EQ(back->EdgeGeo() != nullptr, width > 0.0f);
        if (width > 0.0f) {
            EXPECT_EQ(back->EdgeGeo()->IndexCount(), obstacle->EdgeGeo()->IndexCount());
        }
        // Cuts the record at each shorter length, including 0, and expects a null result, so no
        // field may be read without noticing that the bytes ran out.
        ExpectEveryTruncationFails(
            writer.Bytes(), [&](BinaryReader& r) { return ObstacleDefinition::FromStream(r, &city) != nullptr; });
    }
}

TEST(ObstacleDefinitionRecord, AlphaOutsideTheByteIsRefused) {
    ObstacleDefinition obstacle(nullptr);
    auto path = std::make_shared<FPath>(true);
    path->AddPoints({{0, 0}, {0, 1}, {1, 0}});
    obstacle.SetPath(path);
    // The setter takes 300 as it is; the range of 0 to 255 is enforced when the record is read.
    // The path is a valid triangle, so that alpha is the value at fault.
    obstacle.SetAlpha(300);
    BinaryWriter writer;
    obstacle.ToStream(writer);
    BinaryReader reader(writer.Bytes());
    EXPECT_FALSE(ObstacleDefinition::FromStream(reader, nullptr));
}

TEST(ObstacleDefinition, UserMadeOutlinesRunClockwise) {
    TestCity city(0.0f);
    auto clockwise = Ugc(&city, "");
    ASSERT_TRUE(clockwise);
    EXPECT_EQ(clockwise->Path()->Points(), (std::vector<Vector2>{{0, 0}, {0, 100}, {100, 100}, {100, 0}}));
    EXPECT_TRUE(clockwise->Path()->isLooping());
    // The square runs counter-clockwise and repeats its first point at the end. The closing point
    // is dropped, since the path loops by itself, and the other four are reversed, which puts (0,
    // 100) first.
    auto counter = Ugc(&city, "", R"([[0, 0], [100, 0], [100, 100], [0, 100], [0, 0]])");
    ASSERT_TRUE(counter);
    EXPECT_EQ(counter->Path()->Points(), (std::vector<Vector2>{{0, 100}, {100, 100}, {100, 0}, {0, 0}}));

    struct Case {
        const char* points;
        std::vector<std::string> lines;
    };
    const std::string failed = "ObstacleDefinition.FromUGC: Failed to instantiate obstacle.";
    // Three points on one line and a repeated point enclose no area and are refused. An entry that
    // is no array logs its own reason before the general one. In the fourth case 100 and 100.00001
    // are close enough to count as one point, leaving two.
    const Case cases[] = {
        {R"([[0, 0], [50, 0], [100, 0]])", {failed}},
        {R"([[0, 0], [0, 100], [0, 100]])", {failed}},
        {R"([[0, 0], [0, 100], 3])",
         {"ObstacleDefinition.FromUGC: Obstacle path contains an invalid point array. Each entry in a \"points\" "
          "array must be an array with two floats, corresponding to the x and y coordinates.",
          failed}},
        {R"([[0, 0], [100, 100], [100, 100.00001]])",
         {"ObstacleDefinition.FromUGC: Failed to instantiate obstacle with fewer than three points."}},
        {R"("none")", {failed}},
    };
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_FALSE(Ugc(&city, "", c.points)) << c.points;
        EXPECT_EQ(log->Texts(), c.lines) << c.points;
    }
}

TEST(ObstacleDefinition, UserMadeValuesFallBack) {
    struct Case {
        const char* extra;
        int alpha;
        float radius;
        bool fix;
        std::vector<std::string> lines;
    };
    // Bad values are replaced, not refused: alpha 300 becomes 255 and -5 becomes 0, while a radius
    // of 0 becomes -1 with a message. An explicit -1 is valid and silent. The "invertpreview" key
    // also switches FixInPreview on.
    const Case cases[] = {
        {R"(, "alpha": 300)", 255, -1, false, {"ObstacleDefinition.FromUGC: Obstacle alpha must be less than 255."}},
        {R"(, "alpha": -5)", 0, -1, false, {"ObstacleDefinition.FromUGC: Obstacle alpha must be greater than 0."}},
        {R"(, "cornerRadius": 0)",
         255,
         -1,
         false,
         {"ObstacleDefinition.FromUGC: Obstacle radius must be greater than 0, or -1 for no cornering."}},
        {R"(, "cornerRadius": -1)", 255, -1, false, {}},
        {R"(, "cornerRadius": 12.5, "invertpreview": true)", 255, 12.5f, true, {}},
        {R"(, "fixInPreview": false)", 255, -1, false, {}},
    };
    for (const Case& c : cases) {
        LogCapture log;
        // No city is needed here, because these obstacles aren't visual and no geometry is
        // requested.
        auto obstacle = Ugc(nullptr, c.extra);
        ASSERT_TRUE(obstacle) << c.extra;
        EXPECT_EQ(obstacle->Alpha(), c.alpha) << c.extra;
        EXPECT_EQ(obstacle->CornerRadius(), c.radius) << c.extra;
        EXPECT_EQ(obstacle->FixInPreview(), c.fix) << c.extra;
        EXPECT_EQ(log->Texts(), c.lines) << c.extra;
    }
    auto colours = Ugc(nullptr, R"(, "color": 5, "outlineColor": {"day": [9, 9, 9]})");
    // Even a "color" that is no object, here 5, counts as an override and yields a colour value.
    EXPECT_TRUE(colours->HasOverrideColor());
    EXPECT_TRUE(colours->OverrideColor().has_value());
    EXPECT_TRUE(colours->HasOverrideOutline());
    EXPECT_EQ(colours->OverrideOutlineColor()->DayColor(), Color32(9, 9, 9, 255));
}

TEST(ObstacleDefinition, GeometryIsBuiltOnceAndOnlyWithAnOutlineWidth) {
    TestCity thin(0.0f);
    auto rounded = Ugc(&thin, R"(, "visual": true, "cornerRadius": 20)");
    ASSERT_TRUE(rounded);
    // Rounding adds points to a path of its own and leaves the authored outline untouched.
    EXPECT_GT(rounded->GeoPath()->Count(), rounded->Path()->Count());
    auto body = rounded->BodyGeo();
    ASSERT_TRUE(body);
    // A second call returns the same object, so the geometry isn't built again.
    EXPECT_EQ(rounded->BodyGeo(), body);
    EXPECT_EQ(rounded->EdgeGeo(), nullptr);
    auto sharp = Ugc(&thin, R"(, "visual": true)");
    // Without a corner radius nothing has to be rounded, and both getters return the same path
    // object.
    EXPECT_EQ(sharp->GeoPath(), sharp->Path());

    TestCity outlined(4.0f);
    auto edged = Ugc(&outlined, R"(, "visual": true)");
    auto edge = edged->EdgeGeo();
    ASSERT_TRUE(edge);
    EXPECT_EQ(edged->EdgeGeo(), edge);
}

TEST(ObstacleDefinition, CityAreaDecorationsUseHalfTransparentWater) {
    TestCity city(0.0f);
    auto obstacles = ObstacleDefinition::FromCityArea(
        &city,
        Dict(R"({"paths": [{"points": [[0, 0], [100, 0], [100, 100]]}, {"points": [[0, 0], [0, 50], [50, 0]]}]})"));
    ASSERT_EQ(obstacles.size(), 2u);
    for (const auto& obstacle : obstacles) {
        EXPECT_TRUE(obstacle->IsVisual());
        EXPECT_TRUE(obstacle->IsDecoration());
        EXPECT_EQ(obstacle->Alpha(), 255);
        EXPECT_TRUE(obstacle->HasOverrideColor());
        // The water's alpha is scaled by 127/255 in integers: 200 gives 99 by day and 100 gives 49
        // by night. The obstacle's own alpha stays 255, so the transparency lies in the colour
        // alone.
        EXPECT_EQ(obstacle->OverrideColor()->DayColor(), Color32(10, 20, 30, 200 * 127 / 255));
        EXPECT_EQ(obstacle->OverrideColor()->NightColor(), Color32(40, 50, 60, 100 * 127 / 255));
        EXPECT_TRUE(obstacle->BodyGeo());
    }
    // Counter-clockwise input is reversed.
    EXPECT_EQ(obstacles[0]->Path()->Points(), (std::vector<Vector2>{{100, 100}, {100, 0}, {0, 0}}));
    EXPECT_EQ(obstacles[1]->Path()->Points(), (std::vector<Vector2>{{0, 0}, {0, 50}, {50, 0}}));
    // An empty "paths" array and a missing one both give an empty list, not an error.
    EXPECT_TRUE(ObstacleDefinition::FromCityArea(&city, Dict(R"({"paths": []})")).empty());
    EXPECT_TRUE(ObstacleDefinition::FromCityArea(&city, Dict(R"({})")).empty());
}
