#pragma once
// The day-by-day history of one statistic drawn as a line with a dot per point, inside a fixed rectangle of the
// statistics screen. A history longer than the width allows is folded: consecutive days become one point, by a
// sampling rate that splits the days evenly. The graph is a radio button of the screen's graph group: touching its
// line selects it (it comes to the front and shows its dots); while selected, the pointer near a point shows that
// point's day and value.
//
// The graph reads the statistics store it is given, which outlives it (the game's). It is built on its first Show
// and never rebuilt: the screen makes new graphs when the history changes. Main thread only.

#include "engine/Color.h"
#include "engine/Rect.h"
#include "engine/Vector2.h"
#include "simulation/StatisticDefinition.h"
#include "ui/Button.h"

#include <memory>
#include <unordered_map>
#include <vector>

class FInstancedGeoSprite;
class GameStatistics;
class Label;

class StatisticsGraph : public UI::Button {
public:
    static constexpr float POINT_SIZE = 7.0f;
    static constexpr float HOVERED_POINT_SIZE = 4.5f;
    static constexpr float SELECTED_POINT_SIZE = 12.0f;
    static constexpr float SQUARED_HOVER_DISTANCE = 600.0f;
    static constexpr float SQUARED_MAX_SELECTION_DISTANCE = 1500.0f;
    static constexpr int DESELECTED_ALPHA = 200;
    static constexpr float TWEEN_TIME = 0.2f;
    static constexpr float LINE_WIDTH = 5.0f;

    // Hidden until shown; `dimensions` runs from (0, 0) in local units.
    StatisticsGraph(const GameStatistics& statistics, Statistic statistic, ButtonContext* context, Rect dimensions);
    ~StatisticsGraph() override;

    void Release() override;
    bool ContainsPoint(Vector2 localPoint) override;
    bool IsEventSuppressed(UIEventType type) const override;
    void HandleSelectedChanged(bool value) override;
    void HandleOverChanged(bool value) override;
    void HandleThemeChanged(const Theme* theme) override;

    // Builds the line and the hover label the first time.
    void Show();
    // The hovered point follows the pointer while the graph is selected.
    void UpdateInput();
    Color32 GetColor() const { return color; }
    void SetColor(Color32 value);

    Statistic GetStatistic() const { return statistic; }
    const Rect& Dimensions() const { return dimensions; }
    // Days folded into one point (1 while every day has room).
    int SamplingRate();
    int NumDays() const;
    int NumGraphPoints();
    int MaxDataPoints() const { return maxDataPoints; }
    // The days behind the point of `day` folded by the statistic's aggregation; when `smoothed`, averaged with
    // its neighbouring points and rounded to the statistic's decimals. NONE: the graph's own statistic.
    float GetValue(int day, bool smoothed, Statistic statistic = Statistic::NONE);
    // The value text of the day's point.
    std::string GetValueAsString(int day);
    // The day a point stands for.
    int PointDay(int index);

    const std::vector<Vector2>& Points() const { return points; }
    int SelectedPoint() const { return selectedPoint; }
    const Label* PointDescription() const { return pointDescription.get(); }
    const FInstancedGeoSprite* Line() const { return graph.get(); }
    const std::vector<std::unique_ptr<FInstancedGeoSprite>>& PointSprites() const { return pointSprites; }

    void SelectPoint(int index);
    void UnselectPoint();

    // An odd number of points for the width, at least 5.
    static int MaxDataPointsForWidth(float width);
    // The days a point stands for, for `maxDataPoints` points over `numDays` days.
    static int ComputeSamplingRate(int maxDataPoints, int numDays);

private:
    void BuildGraph();
    float FoldedValue(Statistic which, int day);
    void TweenDot(FInstancedGeoSprite& dot, float scale, int alpha);
    void TweenLineAlpha(int alpha);

    const GameStatistics& store;
    Statistic statistic;
    const StatisticDefinition& definition;
    Rect dimensions;
    std::vector<Vector2> points;
    std::unordered_map<int, float> cachedValues;
    std::unique_ptr<FInstancedGeoSprite> graph;
    std::vector<std::unique_ptr<FInstancedGeoSprite>> pointSprites;
    std::unique_ptr<Label> pointDescription;
    const Theme* theme = nullptr;
    Color32 color{255, 255, 255, 255};
    int selectedPoint = -1;
    int maxDataPoints;
    int cachedSamplingRate = -1;
};
