// The statistics graph: how many points a width holds, how days fold into points, where the points stand, and
// what the graph shows as it is hovered, selected and pointed at.

#include "ingame/StatisticsGraph.h"
#include "../ui/ScreenTestSupport.h"
#include "framework/FInstancedGeoSprite.h"
#include "simulation/GameStatistics.h"
#include "ui/ButtonContext.h"
#include "ui/Label.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A store holding `values` of `statistic` for as many recorded days.
void Fill(GameStatistics& store, Statistic statistic, const std::vector<float>& values) {
    store.Reset();
    for (std::size_t day = 0; day < values.size(); ++day) {
        if (day > 0) {
            store.NextDay();
        }
        store.SetStatistic(statistic, values[day]);
    }
    store.NextDay(); // the last day given is recorded; the new current day is not drawn
}

std::vector<float> Ramp(int days, float step) {
    std::vector<float> out;
    for (int d = 0; d < days; ++d) {
        out.push_back(static_cast<float>(d) * step);
    }
    return out;
}

} // namespace

TEST(StatisticsGraphBudget, AWidthHoldsAnOddNumberOfPointsAndAtLeastFive) {
    const struct {
        float width;
        int points;
    } cases[] = {{512.0f, 19}, {300.0f, 13}, {100.0f, 5}, {0.0f, 5}, {-40.0f, 5}, {540.0f, 21}, {1e9f, 4095}};
    for (const auto& c : cases) {
        EXPECT_EQ(StatisticsGraph::MaxDataPointsForWidth(c.width), c.points) << c.width;
    }
}

TEST(StatisticsGraphBudget, TheSamplingRateSplitsTheDaysEvenly) {
    const struct {
        int budget;
        int days;
        int rate;
    } cases[] = {{21, 60, 4}, {21, 365, 22}, {21, 20, 1}, {21, 21, 1}, {5, 16, 4}, {19, 100, 10}, {5, 6, 2}};
    for (const auto& c : cases) {
        EXPECT_EQ(StatisticsGraph::ComputeSamplingRate(c.budget, c.days), c.rate) << c.budget << " " << c.days;
    }
    // Whatever the history, the points fit the budget (with the closing point on the last day).
    for (int days = 2; days <= 365; ++days) {
        for (int budget : {5, 13, 19, 21}) {
            const int rate = StatisticsGraph::ComputeSamplingRate(budget, days);
            ASSERT_GE(rate, 1);
            EXPECT_LE((days - 1 + rate - 1) / rate + 1, budget + 2) << budget << " " << days;
        }
    }
}

class StatisticsGraphTest : public ScreenTest {
protected:
    // A graph of `statistic` over `width` x 200 units, on the overlay stage at the origin.
    StatisticsGraph& Make(Statistic statistic, float width = 500.0f) {
        graphs.push_back(
            std::make_unique<StatisticsGraph>(store, statistic, &context, Rect(0.0f, 0.0f, width, 200.0f)));
        StatisticsGraph& g = *graphs.back();
        Stage().AddChild(&g);
        return g;
    }
    void TearDown() override {
        Stage().RemoveAllChildren();
        graphs.clear();
        ScreenTest::TearDown();
    }

    GameStatistics store;
    ButtonContext context;
    std::vector<std::unique_ptr<StatisticsGraph>> graphs;
};

TEST_F(StatisticsGraphTest, DaysFoldByTheStatisticsAggregation) {
    // Budget 5 over 16 days: four days a point, and the last point's window holds days 13 to 15.
    std::vector<float> values(16, 1.0f);
    values[13] = 5.0f;
    values[14] = 9.0f;
    values[15] = 7.0f;
    GameStatistics both;
    both.Reset();
    for (std::size_t d = 0; d < values.size(); ++d) {
        if (d > 0) {
            both.NextDay();
        }
        both.SetStatistic(Statistic::IMPATIENT_PASSENGERS, values[d]);
        both.SetStatistic(Statistic::TRIPS, values[d]);
    }
    both.NextDay();
    StatisticsGraph maximum(both, Statistic::IMPATIENT_PASSENGERS, &context, Rect(0, 0, 100, 100));
    StatisticsGraph average(both, Statistic::TRIPS, &context, Rect(0, 0, 100, 100));
    ASSERT_EQ(maximum.SamplingRate(), 4);
    EXPECT_EQ(maximum.NumGraphPoints(), 5);
    EXPECT_EQ(maximum.PointDay(4), 15);
    EXPECT_FLOAT_EQ(maximum.GetValue(15, false), 9.0f);
    EXPECT_FLOAT_EQ(average.GetValue(15, false), 7.0f);
    // A window of days -2 to 1 holds days 0 and 1 only.
    EXPECT_FLOAT_EQ(average.GetValue(0, false), 1.0f);
    // Another statistic is folded by its own rule through the same graph.
    EXPECT_FLOAT_EQ(average.GetValue(15, false, Statistic::IMPATIENT_PASSENGERS), 9.0f);
}

TEST_F(StatisticsGraphTest, TheSmoothedValueIsRoundedToTheStatisticsDecimals) {
    Fill(store, Statistic::TRACK_LENGTH, {1.125f, 2.0f, 3.0f, 2.675f});
    StatisticsGraph& g = Make(Statistic::TRACK_LENGTH);
    EXPECT_FLOAT_EQ(g.GetValue(0, false), 1.125f);
    EXPECT_FLOAT_EQ(g.GetValue(0, true), 1.12f); // half to even
    EXPECT_FLOAT_EQ(g.GetValue(3, true), 2.67f); // 2.675 is stored a little below
    EXPECT_EQ(g.GetValueAsString(1), "2");
}

TEST_F(StatisticsGraphTest, PointsSpanTheRectangleFromTheFirstToTheLastRecordedDay) {
    Fill(store, Statistic::TRIPS, Ramp(60, 1.0f));
    StatisticsGraph& g = Make(Statistic::TRIPS, 540.0f); // budget 21: four days a point
    g.Show();
    ASSERT_EQ(g.SamplingRate(), 4);
    const std::vector<Vector2>& p = g.Points();
    ASSERT_EQ(p.size(), 16u);
    EXPECT_FLOAT_EQ(p.front().x, 0.0f);
    EXPECT_FLOAT_EQ(p.front().y, 0.0f);
    EXPECT_FLOAT_EQ(p.back().x, 540.0f);
    EXPECT_FLOAT_EQ(p.back().y, 200.0f);
    EXPECT_FLOAT_EQ(p[1].x, 540.0f * 4.0f / 59.0f);
    EXPECT_EQ(g.PointSprites().size(), p.size());
    ASSERT_TRUE(g.Line());
    EXPECT_EQ(g.Line()->alpha(), StatisticsGraph::DESELECTED_ALPHA);
    for (const auto& dot : g.PointSprites()) {
        EXPECT_FLOAT_EQ(dot->scale(), 0.0f);
    }
    EXPECT_TRUE(
        engineLog->Contains("StatisticsGraph: Building graph within rect (0, 540 -> 0, 200), 16 points over 60 days."));
}

TEST_F(StatisticsGraphTest, AShortOrFlatHistoryDrawsNothingOrAFlatLineAlongTheBottom) {
    Fill(store, Statistic::TRIPS, {4.0f});
    StatisticsGraph& one = Make(Statistic::TRIPS);
    one.Show();
    EXPECT_TRUE(one.Points().empty());
    EXPECT_FALSE(one.Line());
    EXPECT_FALSE(one.ContainsPoint({0.0f, 0.0f}));

    Fill(store, Statistic::TRIPS, std::vector<float>(9, 3.0f));
    StatisticsGraph& flat = Make(Statistic::TRIPS);
    flat.Show();
    ASSERT_EQ(flat.Points().size(), 9u);
    for (Vector2 point : flat.Points()) {
        EXPECT_FLOAT_EQ(point.y, 0.0f);
    }
    EXPECT_FLOAT_EQ(flat.Points().back().x, 500.0f);
}

TEST_F(StatisticsGraphTest, StatisticsSharingAnAxisAreScaledToTheSameRange) {
    store.Reset();
    for (int d = 0; d < 10; ++d) {
        if (d > 0) {
            store.NextDay();
        }
        store.SetStatistic(Statistic::TOTAL_CAPACITY, 100.0f);
        store.SetStatistic(Statistic::USED_CAPACITY, static_cast<float>(d * 5));
    }
    store.NextDay();
    StatisticsGraph& total = Make(Statistic::TOTAL_CAPACITY);
    StatisticsGraph& used = Make(Statistic::USED_CAPACITY);
    total.Show();
    used.Show();
    // 0 .. 100 for both: the full line at the top, the used seats from the bottom to 45 % of the height.
    for (Vector2 point : total.Points()) {
        EXPECT_FLOAT_EQ(point.y, 200.0f);
    }
    EXPECT_FLOAT_EQ(used.Points().front().y, 0.0f);
    EXPECT_FLOAT_EQ(used.Points().back().y, 90.0f);
}

TEST_F(StatisticsGraphTest, TheLineIsTouchedWithinItsDistanceWhichGrowsWhileSelected) {
    Fill(store, Statistic::TRIPS, {0.0f, 0.0f, 0.0f});
    StatisticsGraph& g = Make(Statistic::TRIPS);
    g.Show();
    EXPECT_TRUE(g.ContainsPoint({250.0f, 24.0f}));  // 576 < 600
    EXPECT_FALSE(g.ContainsPoint({250.0f, 25.0f})); // 625
    g.SetIsSelected(true);
    EXPECT_TRUE(g.ContainsPoint({250.0f, 38.0f}));  // 1444 < 1500
    EXPECT_FALSE(g.ContainsPoint({250.0f, 39.0f})); // 1521
    EXPECT_TRUE(g.IsEventSuppressed(UIEventType::MouseOver));
    EXPECT_TRUE(g.IsEventSuppressed(UIEventType::MouseOut));
    EXPECT_FALSE(g.IsEventSuppressed(UIEventType::Click));
}

TEST_F(StatisticsGraphTest, SelectionShowsTheDotsAndBringsTheGraphToTheFront) {
    Fill(store, Statistic::TRIPS, Ramp(5, 1.0f));
    StatisticsGraph& a = Make(Statistic::TRIPS);
    StatisticsGraph& b = Make(Statistic::TOTAL_TRIPS);
    a.Show();
    b.Show();
    ASSERT_EQ(Stage().lastChild(), &b);
    a.SetIsSelected(true);
    Run(0.3f);
    EXPECT_EQ(Stage().lastChild(), &a);
    EXPECT_EQ(a.Line()->alpha(), 255);
    for (const auto& dot : a.PointSprites()) {
        EXPECT_FLOAT_EQ(dot->scale(), StatisticsGraph::POINT_SIZE);
        EXPECT_EQ(dot->alpha(), 255);
    }
    a.SetIsSelected(false);
    Run(0.3f);
    EXPECT_EQ(a.Line()->alpha(), StatisticsGraph::DESELECTED_ALPHA);
    for (const auto& dot : a.PointSprites()) {
        EXPECT_FLOAT_EQ(dot->scale(), 0.0f);
    }
}

TEST_F(StatisticsGraphTest, HoveringAnUnselectedLineShowsSmallDotsAndBringsItForward) {
    contexts.push_back(&context);
    Fill(store, Statistic::TRIPS, {0.0f, 0.0f, 0.0f});
    StatisticsGraph& a = Make(Statistic::TRIPS);
    StatisticsGraph& b = Make(Statistic::TOTAL_TRIPS);
    b.SetPosition(0.0f, 300.0f);
    a.Show();
    b.Show();
    MoveMouse(250.0f, 10.0f);
    Run(0.3f);
    EXPECT_TRUE(a.IsOver());
    EXPECT_EQ(Stage().lastChild(), &a);
    EXPECT_EQ(a.Line()->alpha(), 255);
    EXPECT_FLOAT_EQ(a.PointSprites().front()->scale(), StatisticsGraph::HOVERED_POINT_SIZE);
    EXPECT_EQ(a.PointSprites().front()->alpha(), 255);
    MoveMouse(250.0f, -100.0f);
    Run(0.3f);
    EXPECT_FALSE(a.IsOver());
    EXPECT_EQ(Stage().firstChild(), &a);
    EXPECT_EQ(a.PointSprites().front()->alpha(), 0);
    EXPECT_EQ(a.Line()->alpha(), StatisticsGraph::DESELECTED_ALPHA);
    // No hover sounds.
    EXPECT_TRUE(TakeSounds().empty());
    // A selected graph keeps its look while the pointer comes and goes.
    a.SetIsSelected(true);
    Run(0.3f);
    MoveMouse(250.0f, 10.0f);
    Run(0.1f);
    MoveMouse(250.0f, -100.0f);
    Run(0.3f);
    EXPECT_EQ(a.Line()->alpha(), 255);
    EXPECT_FLOAT_EQ(a.PointSprites().front()->scale(), StatisticsGraph::POINT_SIZE);
}

TEST_F(StatisticsGraphTest, TheHoverLabelNamesTheDayAndValueAndSitsClearOfTheLine) {
    // Rising, then a steep fall and a steep rise (a valley at point 3), level, then falling.
    Fill(store, Statistic::TRIPS, {0.0f, 40.0f, 80.0f, 0.0f, 80.0f, 80.0f, 40.0f, 0.0f});
    StatisticsGraph& g = Make(Statistic::TRIPS);
    g.Show();
    g.SetIsSelected(true);
    Run(0.3f);
    const struct {
        int point;
        Vector2 offset;
        float anchorX;
    } cases[] = {
        {0, {20.0f, -30.0f}, 0.0f},  // first point, the next clearly higher: below, to the right
        {1, {-20.0f, 30.0f}, 1.0f},  // rising: above, to the left
        {3, {-20.0f, -30.0f}, 1.0f}, // valley: below, to the left
        {5, {-20.0f, 30.0f}, 1.0f},  // level: above, to the left
        {2, {-20.0f, 30.0f}, 1.0f},  // a peak reached by a rise: above, to the left
        {6, {20.0f, 30.0f}, 0.0f},   // after a fall, the next lower: above, to the right
    };
    for (const auto& c : cases) {
        const Vector2 point = g.Points()[static_cast<std::size_t>(c.point)];
        MoveMouse(point.x + 3.0f, point.y - 2.0f);
        Step();
        g.UpdateInput();
        ASSERT_EQ(g.SelectedPoint(), c.point);
        const Label* label = g.PointDescription();
        ASSERT_TRUE(label);
        EXPECT_TRUE(label->isVisible());
        EXPECT_FLOAT_EQ(label->x(), point.x + c.offset.x) << c.point;
        EXPECT_FLOAT_EQ(label->y(), point.y + c.offset.y) << c.point;
        EXPECT_FLOAT_EQ(label->anchorX(), c.anchorX) << c.point;
    }
    // Point 2 stands for the third day: 80 trips, in the edition's language.
    const std::string expected =
        Label::Lookup(StringKey(StringId::DAY_TITLE, MakeStringParameters({{StringParameterId::DAY, "3"}}))).Text() +
        "\n" + Label::Lookup(store.GetStatisticDefinition(Statistic::TRIPS).DescriptorKey(80.0f)).Text();
    g.SelectPoint(2);
    EXPECT_EQ(g.PointDescription()->GetText(), expected);
    Run(0.3f);
    EXPECT_FLOAT_EQ(g.PointSprites()[2]->scale(), StatisticsGraph::SELECTED_POINT_SIZE);

    // Away from every point: the label goes and the dot settles back.
    MoveMouse(250.0f, 500.0f);
    Step();
    g.UpdateInput();
    EXPECT_EQ(g.SelectedPoint(), -1);
    EXPECT_FALSE(g.PointDescription()->isVisible());
    Run(0.3f);
    EXPECT_FLOAT_EQ(g.PointSprites()[2]->scale(), StatisticsGraph::POINT_SIZE);
}
