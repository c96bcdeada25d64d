// How a city is drawn: the view's transform on its layer, the background fade, the visibility switches, the
// water in the theme's day and night colours, and the theme's background grid.

#include "simulation/City.h"

#include "SimulationTestSupport.h"
#include "TestSupport.h"
#include "cityview/CityGrid.h"
#include "cityview/CityLayer.h"
#include "cityview/DebugView.h"
#include "content/CityDatabase.h"
#include "content/CityDefinition.h"
#include "content/Theme.h"
#include "content/ThemeDatabase.h"
#include "framework/FGeo.h"
#include "framework/FGeoSprite.h"
#include "framework/FPath.h"
#include "save/Profile.h"
#include "simulation/CityArea.h"
#include "simulation/CityPlanner.h"
#include "simulation/CityView.h"
#include "simulation/Obstacle.h"

#include <gtest/gtest.h>

namespace {

// Makes sure the shared databases are filled, so a test can run alone or after others. Cities are
// loaded only when the id is not there yet. The id must name a built-in city, because the
// definition is returned by reference.
const CityDefinition& BuiltIn(const char* id) {
    ThemeDatabase::Instance().Load();
    if (!CityDatabase::Instance().Item(id)) {
        CityDatabase::Instance().Load(true);
    }
    const CityDefinition* city = CityDatabase::Instance().Item(id);
    EXPECT_NE(city, nullptr) << id;
    return *city;
}

// A screen as the view expects it. The aspect scale is the height over 768, so a 720 high screen
// gives 0.9375, the factor the tests below count with.
CityViewScreen Screen(float width, float height) {
    CityViewScreen screen;
    screen.width = width;
    screen.height = height;
    screen.aspectRatio = width / height;
    screen.aspectScale = height / 768.0f;
    screen.isPhone = false;
    return screen;
}

} // namespace

TEST(CityDrawing, TheViewsZoomOriginAndPanMoveTheCityLayer) {
    std::unique_ptr<CityDefinition> definition = SimTest::MakeDefinition();
    Randomator random(5u);
    City city(*definition, &random, 0, false);
    city.SetOrigin(Vector2(1.0f, -1.0f));
    CityView view(city, nullptr, Screen(1280.0f, 720.0f));
    CityLayer& layer = city.GetCityLayer();
    struct Step {
        float zoom;
        Vector2 offset;
    };
    // The steps share one view and set both zoom and offset, so nothing carries over from the step
    // before. The expected layer scales are 0.9375, 1.875 and 0.46875.
    for (const Step& step : {Step{1.0f, {}}, Step{2.0f, {}}, Step{0.5f, {30.0f, -12.0f}}}) {
        view.SetZoom(step.zoom);
        view.SetOffset(step.offset);
        // The layer is scaled by aspect scale x zoom and moved so that the view's corner stays in the world.
        EXPECT_FLOAT_EQ(layer.scale(), 720.0f / 768.0f * step.zoom);
        EXPECT_EQ(layer.GetPosition(), view.LayerPosition());
        const Rect visible = view.VisibleRect();
        // A layer point p appears at p x scale + position, so the point in the middle of the
        // screen, at zero, is -position / scale. The visible rectangle has to be centred there.
        const Vector2 centre = -view.LayerPosition() / view.LayerScale();
        EXPECT_NEAR(visible.Center().x, centre.x, 1e-3f);
        EXPECT_NEAR(visible.Center().y, centre.y, 1e-3f);
    }
    view.MoveTo(Vector2(100.0f, 50.0f), false);
    // The zoom is still 0.5 from the last step, so the layer stands at (-46.875, -23.4375).
    // Nothing is left of the offset (30, -12): MoveTo replaces the pan.
    EXPECT_EQ(layer.GetPosition(), Vector2(-100.0f, -50.0f) * view.LayerScale());
    view.Scroll(Vector2(5.0f, 0.0f));
    // Scrolling adds to the layer's position directly, without the scale: x goes from -46.875 to
    // -41.875.
    EXPECT_EQ(layer.GetPosition(), Vector2(-100.0f, -50.0f) * view.LayerScale() + Vector2(5.0f, 0.0f));

    // The fade is the background layer's alpha, truncated.
    for (auto [fade, alpha] :
         {std::pair{0.5f, 127}, std::pair{1.0f, 255}, std::pair{0.0f, 0}, std::pair{0.999f, 254}}) {
        // 0.5 x 255 is 127.5 and 0.999 x 255 is 254.745. Rounding would give 128 and 255, so these
        // two values tell truncation from rounding.
        view.SetFade(fade);
        EXPECT_EQ(layer.BackgroundLayer().alpha(), alpha) << fade;
    }
}

// Runs each switch off and on and looks at all the city's layers both times, so a layer hidden by
// mistake fails just as one that stays shown.
TEST(CityDrawing, VisibilitySwitchesShowAndHideTheirLayers) {
    std::unique_ptr<CityDefinition> definition = SimTest::MakeDefinition();
    Randomator random(5u);
    City city(*definition, &random, 0, false);
    CityLayer& l = city.GetCityLayer();
    struct Case {
        const char* name;
        void (City::*set)(bool);
        bool (City::*get)() const;
        std::vector<FContainer*> layers;
    };
    // The station warning and timer layers answer to two switches, the game's and the warnings'.
    // Each case switches back on before the next begins, so the cases stay independent of their
    // order.
    const Case cases[] = {
        {"game",
         &City::SetIsGameVisible,
         &City::IsGameVisible,
         {&l.TerminatorLayer(), &l.TrainLayer(), &l.StationWarningLayer(), &l.StationHighlightLayer(),
          &l.TimerLayer()}},
        {"messages", &City::SetAreMessagesVisible, &City::AreMessagesVisible, {&l.MessageLayer()}},
        {"warnings",
         &City::SetAreStationWarningsVisible,
         &City::AreStationWarningsVisible,
         {&l.StationWarningLayer(), &l.TimerLayer()}},
        {"obstacles", &City::SetAreObstaclesVisible, &City::AreObstaclesVisible, {&l.ObstacleLayer()}},
    };
    for (const Case& c : cases) {
        (city.*c.set)(false);
        EXPECT_FALSE((city.*c.get)()) << c.name;
        for (int i = 0; i < Constants::NUM_CITY_LAYERS; ++i) {
            FContainer* layer = &l.Layer(i);
            // Layers are matched by address, which relies on Layer(i) and the named accessors
            // returning the same objects.
            const bool listed = std::find(c.layers.begin(), c.layers.end(), layer) != c.layers.end();
            EXPECT_EQ(layer->isVisible(), !listed) << c.name << " layer " << i;
        }
        (city.*c.set)(true);
        EXPECT_TRUE((city.*c.get)()) << c.name;
        for (int i = 0; i < Constants::NUM_CITY_LAYERS; ++i) {
            EXPECT_TRUE(l.Layer(i).isVisible()) << c.name << " layer " << i;
        }
    }
}

TEST(CityDrawing, WaterTakesTheThemesDayAndNightColoursAndHidesWithItsObstacle) {
    // The night mode setting lives in the Profile singleton and outlasts the city. The guard is
    // declared first, so its destructor runs after the city's.
    GlobalStateGuard guard;
    const CityDefinition& london = BuiltIn("london");
    const Theme* theme = london.GetTheme();
    ASSERT_NE(theme, nullptr);
    Randomator random(5u);
    City city(london, &random, 0, false);
    FContainer& obstacleLayer = city.GetCityLayer().ObstacleLayer();
    int drawn = 0;
    for (const auto& obstacle : city.Obstacles()) {
        ObstacleBodySprite* body = obstacle->BodySprite();
        if (!body) {
            continue;
        }
        ++drawn;
        // A hidden obstacle's sprite is taken out of its layer, with no container at all, rather
        // than kept there and marked invisible.
        EXPECT_EQ(body->container(), obstacle->IsVisible() ? &obstacleLayer : nullptr);
        // Inverted obstacles are islands and take the background colour instead, so they are left
        // out of the water check here and below.
        if (!obstacle->IsInverted()) {
            EXPECT_EQ(body->Sprite().color(), theme->WaterColor().InternalColor().DayColor());
        }
    }
    // Obstacles without a body sprite are skipped above; without this count the loop could pass
    // having checked nothing.
    ASSERT_GT(drawn, 0) << "London has water";

    Profile::Instance().SetIsNightModeOn(true);
    // Changing the profile is followed by this call before the colours are read again. The
    // obstacles stay the same objects and their sprites are recoloured in place.
    city.HandleThemeChanged();
    for (const auto& obstacle : city.Obstacles()) {
        if (ObstacleBodySprite* body = obstacle->BodySprite(); body && !obstacle->IsInverted()) {
            EXPECT_EQ(body->Sprite().color(), theme->WaterColor().InternalColor().NightColor());
        }
        // Edges are checked for islands too: the outline colour does not depend on whether the
        // obstacle is inverted.
        if (ObstacleEdgeSprite* edge = obstacle->EdgeSprite()) {
            EXPECT_EQ(edge->Sprite().color(), theme->WaterColor().OutlineColor()->NightColor());
        }
    }

    Obstacle& first = *city.Obstacles().front();
    ASSERT_TRUE(first.BodySprite());
    first.SetIsVisible(false);
    EXPECT_EQ(first.BodySprite()->container(), nullptr);
    first.SetIsVisible(true);
    EXPECT_EQ(first.BodySprite()->container(), &obstacleLayer);
    first.SetAlpha(128);
    EXPECT_EQ(first.BodySprite()->alpha(), 128);
}

// Checks the order of choice: an override wins even for an island, then an island takes the
// background, and the rest is water. The expected values are day colours and the test does not set
// the mode itself, so night mode has to be off when it starts.
TEST(CityDrawing, TheBodyColourIsTheOverrideTheBackgroundForAnIslandElseTheWater) {
    const Theme* theme = BuiltIn("london").GetTheme();
    ASSERT_NE(theme, nullptr);
    const CircadianColor own(Color32(1, 2, 3, 255), Color32(4, 5, 6, 255));
    EXPECT_EQ(ObstacleBodySprite::ColorFor(theme, false, own), own.DayColor());
    EXPECT_EQ(ObstacleBodySprite::ColorFor(theme, true, own), own.DayColor());
    EXPECT_EQ(ObstacleBodySprite::ColorFor(theme, true, std::nullopt), theme->BackgroundColor().DayColor());
    EXPECT_EQ(ObstacleBodySprite::ColorFor(theme, false, std::nullopt), theme->WaterColor().InternalColor().DayColor());
    EXPECT_EQ(ObstacleEdgeSprite::ColorFor(theme, std::nullopt), theme->WaterColor().OutlineColor()->DayColor());
    EXPECT_EQ(ObstacleEdgeSprite::ColorFor(theme, own), own.DayColor());
}

TEST(CityDrawing, ACityWhoseThemeHasAGridDrawsItOverTheWholeScreenAtHalfZoom) {
    GlobalStateGuard guard;
    const CityDefinition& nyc = BuiltIn("nyc");
    const Theme::GridDefinition* definition = nyc.GetTheme() ? nyc.GetTheme()->Grid() : nullptr;
    ASSERT_NE(definition, nullptr) << "the subway theme has a grid";
    Randomator random(5u);
    City city(nyc, &random, 0, false);
    CityGrid* grid = city.GetCityGrid();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->container(), &city.GetCityLayer().ObstacleLayer());
    EXPECT_FLOAT_EQ(grid->GridSize(), 180.0f);
    ASSERT_NE(grid->Sprite(), nullptr);
    EXPECT_EQ(grid->Sprite()->alpha(), definition->Alpha);
    EXPECT_EQ(grid->Sprite()->color(), definition->Color.DayColor());
    Profile::Instance().SetIsNightModeOn(true);
    city.HandleThemeChanged();
    EXPECT_EQ(grid->Sprite()->color(), definition->Color.NightColor());
    // The lines reach past the screen at zoom 0.5 (1280 x 720 / 0.9375 / 0.5 city units about the origin).
    const Rect lines = grid->GridGeo()->rect();
    // 1280 / 0.9375 is about 1365 units from the origin to either side at zoom 0.5. The outermost
    // line may fall short of that by less than one cell of 180, so the limits are about -1185 and
    // 1185.
    EXPECT_LT(lines.xMin(), -1280.0f / 0.9375f + 180.0f);
    EXPECT_GT(lines.xMax(), 1280.0f / 0.9375f - 180.0f);

    Randomator again(5u);
    City london(BuiltIn("london"), &again, 0, false);
    EXPECT_EQ(london.GetCityGrid(), nullptr) << "the tube theme has none";
}

TEST(CityDrawing, TheStationGridShowsEveryCandidatePointAndHidingItClearsTheMarkers) {
    const CityDefinition& london = BuiltIn("london");
    Randomator random(5u);
    City city(london, &random, 0, false);
    // The points are counted from the planner's areas, apart from the debug view, so the marker
    // count is compared with an independent number.
    std::size_t points = 0;
    for (const CityArea& area : city.Planner().CityAreas()) {
        points += area.Grid().size();
    }
    ASSERT_GT(points, 0u);
    EXPECT_FALSE(city.IsStationGridVisible());
    city.SetIsStationGridVisible(true);
    const DebugView& view = city.GetDebugView();
    EXPECT_EQ(view.container(), &city.GetCityLayer().DebugLayer());
    EXPECT_EQ(static_cast<std::size_t>(view.MarkerCount()), points);
    // A red square of side 5 on the first area's first point.
    const Vector2 first = city.Planner().CityAreas().front().Grid().front();
    // Marker 1 belongs to the first point. The cast holds because the grid's markers are geometry
    // sprites, and a null result stays null through it for the assertion below.
    const auto* marker = static_cast<const FGeoSprite*>(view.Marker(1));
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->GetPosition(), first);
    EXPECT_EQ(marker->color(), Color32(255, 0, 0, 255));
    EXPECT_NEAR(marker->geo()->rect().width, 5.0f, 1e-4f);
    EXPECT_NEAR(marker->geo()->rect().height, 5.0f, 1e-4f);
    // Only a change acts: showing it again draws no second set.
    city.SetIsStationGridVisible(true);
    EXPECT_EQ(static_cast<std::size_t>(view.MarkerCount()), points);
    city.SetIsStationGridVisible(false);
    EXPECT_EQ(view.MarkerCount(), 0);
    // Checked besides the marker count, so that no sprite stays behind in the view after its
    // marker is forgotten.
    EXPECT_EQ(view.GetChildCount(), 0);
    city.SetIsStationGridVisible(true);
    EXPECT_EQ(static_cast<std::size_t>(view.MarkerCount()), points);
    // The grid has just been shown again, so the city is released while its markers still exist.
    city.Release();
}

TEST(CityDrawing, ATransitionLaysItsShapesOverTheBackgroundInTheBackgroundColour) {
    ThemeDatabase::Instance().Load();
    const Theme* theme = ThemeDatabase::Instance().Item("tube");
    ASSERT_NE(theme, nullptr);
    std::unique_ptr<CityDefinition> definition = SimTest::MakeDefinition();
    // The theme and the transition shapes are put into the definition before the city is built
    // from it. The definition is declared first and so outlives the city.
    definition->SetTheme(theme);
    // Two squares of side 100 centred at x = -300 and x = 300. They are convex, so a triangle fan
    // from one corner covers each of them fully.
    for (float x : {-300.0f, 300.0f}) {
        FPath path(true);
        path.AddPoint({x - 50.0f, -50.0f});
        path.AddPoint({x - 50.0f, 50.0f});
        path.AddPoint({x + 50.0f, 50.0f});
        path.AddPoint({x + 50.0f, -50.0f});
        auto geo = path.Fill(FFillType::TriangleFan, std::nullopt, false);
        geo->Build();
        definition->TransitionGeos().push_back(std::move(geo));
    }
    Randomator random(5u);
    City city(*definition, &random, 0, false);
    FContainer& background = city.GetCityLayer().BackgroundLayer();
    city.SetIsInTransition(true);
    ASSERT_EQ(background.GetChildCount(), 2);
    EXPECT_EQ(city.TransitionSpriteCount(), 2);
    const Color32 colour = theme->BackgroundColor().GetColor(theme);
    for (const FNode* child = background.firstChild(); child; child = child->next()) {
        EXPECT_EQ(static_cast<const FGeoSprite*>(child)->color(), colour);
    }
    // Remembered to show that ending a transition only detaches the sprites: the layer is empty
    // afterwards, yet the next transition puts the same object first again.
    const FNode* firstSprite = background.firstChild();
    city.SetIsInTransition(false);
    EXPECT_EQ(background.GetChildCount(), 0);
    // The same sprites come back.
    city.SetIsInTransition(true);
    EXPECT_EQ(city.TransitionSpriteCount(), 2);
    EXPECT_EQ(background.firstChild(), firstSprite);
    city.Release();
}
