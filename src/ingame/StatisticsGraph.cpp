/*
 * Turns a statistic's daily values into a polyline with one dot per point, and animates both as
 * the graph is hovered, selected or pointed at. The sampling rate, worked out once from the width
 * and the number of days, decides which days become points; values are folded around those days,
 * smoothed, and scaled to the range of the statistics sharing the axis. Show builds the sprites,
 * and until then the input and selection code finds no points to work on. Points and dots share
 * their indices, and the selected index ties the enlarged dot to the text label.
 */
#include "ingame/StatisticsGraph.h"

#include "base/Debug.h"
#include "content/UIConstants.h"
#include "engine/Easing.h"
#include "engine/TweenManager.h"
#include "framework/FGeo.h"
#include "framework/FInstancedGeoSprite.h"
#include "framework/FPath.h"
#include "framework/FSolidBrush.h"
#include "framework/Scene.h"
#include "framework/text/FontDatabase.h"
#include "geometry/GeoFactory.h"
#include "math/PlaneGeometry.h"
#include "simulation/GameStatistics.h"
#include "text/LocalizedString.h"
#include "ui/Label.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

int PartitionOr(int (Scene::*id)() const) {
    Scene* scene = Scene::Current();
    return scene ? (scene->*id)() : -1;
}

// Degrees of the vector from `from` to `to`, measured as atan2(-dy, dx): a vector rising to the right is below 0.
float AngleOf(Vector2 from, Vector2 to) {
    // With y growing upwards, a step from (0, 0) to (10, 10) gives -45 degrees and one to (10,
    // -10) gives 45. SelectPoint's thresholds rely on this sign.
    const Vector2 d = to - from;
    return std::atan2(-d.y, d.x) * 57.29578f;
}

float RoundToDecimals(double value, int decimals) {
    // Scaling up, rounding and scaling back: 1.26 at one decimal becomes 12.6, then 13, then 1.3.
    // In the default rounding mode nearbyint takes exact halves to the even neighbour.
    const double scale = std::pow(10.0, decimals);
    return static_cast<float>(std::nearbyint(value * scale) / scale);
}

} // namespace

StatisticsGraph::StatisticsGraph(const GameStatistics& statistics, Statistic shown, ButtonContext* context, Rect rect)
    : UI::Button(context), store(statistics), statistic(shown), definition(statistics.GetStatisticDefinition(shown)),
      dimensions(rect), maxDataPoints(MaxDataPointsForWidth(rect.width)) {
    audioProfile = UIAudioProfile::StatisticsGraph;
    SetIsRadio(true);
    SetIsVisible(false);
}

StatisticsGraph::~StatisticsGraph() {
    // Tweens capture raw sprite pointers, so they have to stop before the members holding the
    // sprites are destroyed.
    for (const auto& dot : pointSprites) {
        TweenManager::Instance().StopTweensOf(dot.get());
    }
    TweenManager::Instance().StopTweensOf(graph.get());
    RemoveAllChildren();
}

void StatisticsGraph::Release() {
    UI::Button::Release();
}

int StatisticsGraph::MaxDataPointsForWidth(float width) {
    // Scales at 19 points per 512 units, rounded up and kept between 5 and 4095. A width of 1000
    // gives 38, which the last step makes 39; a negative width counts as 0 and gives 5.
    const float wanted = std::ceil(std::max(0.0f, width) * 19.0f / 512.0f);
    int budget = wanted < 4095.0f ? std::max(5, static_cast<int>(wanted)) : 4095;
    return budget % 2 == 0 ? budget + 1 : budget;
}

// Tries point counts outwards from about three quarters of the budget and keeps the rate whose
// last point is fullest. For 19 points over 50 days it starts at 14; 12 points of 4 days leave 2
// over at cost 2, 16 of 3 leave 2 at cost 1, and 10 of 5 leave none, so the rate is 5.
int StatisticsGraph::ComputeSamplingRate(int maxPoints, int numDays) {
    const int m = std::max(1, maxPoints);
    if (m >= numDays) {
        return 1;
    }
    const int lowest = (m + 1) / 2;
    const int first = (m + lowest) / 2;
    int bestRate = -1;
    int bestCost = std::numeric_limits<int>::max();
    auto tryCount = [&](int count, bool isFirst) {
        // The lower candidates can reach zero, as for a budget of 2, where the first count is 1;
        // this guards the division.
        if (count < 1) {
            return;
        }
        const int perPoint = std::max(1, numDays / count);
        const int left = numDays - count * perPoint;
        // The leftover days have to fit into one further point. A leftover of exactly one full
        // point is accepted for the first count only.
        if (left < 0 || (left > perPoint || (left == perPoint && !isFirst))) {
            return;
        }
        // The cost is how many days the leftover point lacks. The strict comparison below lets the
        // earlier count win a tie.
        const int cost = left == 0 ? 0 : perPoint - left;
        if (cost < bestCost) {
            bestCost = cost;
            bestRate = perPoint;
        }
    };
    tryCount(first, true);
    for (int offset = 1; offset <= m - first; ++offset) {
        tryCount(first - offset, false);
        tryCount(first + offset, false);
    }
    if (bestRate < 0) {
        // No count splits the days evenly enough: as few days a point as the budget allows.
        bestRate = (numDays + m - 1) / m;
    }
    return bestRate;
}

int StatisticsGraph::SamplingRate() {
    // Minus one means not yet computed. The number of days at the first call fixes the rate for
    // this graph's life, which keeps point indices and cached values consistent.
    if (cachedSamplingRate < 0) {
        cachedSamplingRate = ComputeSamplingRate(maxDataPoints, NumDays());
    }
    return cachedSamplingRate;
}

int StatisticsGraph::NumDays() const {
    return store.GetNumDays();
}

int StatisticsGraph::NumGraphPoints() {
    const int n = NumDays();
    // A line needs two days, and BuildGraph divides by the number of days less one, so a shorter
    // history gets no points.
    if (n < 2) {
        return 0;
    }
    // The last point stands on the last recorded day, at the right edge.
    const int rate = SamplingRate();
    // The division rounds up, so a remainder gets its own point: 50 days at a rate of 5 give 11
    // points, on days 0, 5 and so on to 45, then 49.
    return (n - 1 + rate - 1) / rate + 1;
}

int StatisticsGraph::PointDay(int index) {
    return std::min(index * SamplingRate(), NumDays() - 1);
}

float StatisticsGraph::FoldedValue(Statistic which, int day) {
    const bool own = which == statistic;
    // The cache is keyed by day alone, so only the graph's own statistic may use it; values of
    // others sharing the axis are worked out afresh.
    if (own) {
        if (auto found = cachedValues.find(day); found != cachedValues.end()) {
            return found->second;
        }
    }
    const StatisticDefinition& def = store.GetStatisticDefinition(which);
    const int rate = SamplingRate();
    const int n = NumDays();
    // The window lies around the day and its end is exclusive. A rate of 1 gives 0 to 1, the day
    // alone; a rate of 4 gives -2 to 2, from two days before to one day after.
    const int from = -rate / 2;
    const int to = std::max(rate / 2, 1);
    double sum = 0.0;
    float maximum = 0.0f;
    int count = 0;
    for (int i = from; i < to; ++i) {
        const int d = day + i;
        // Days beyond either end are left out of the count too, so they don't pull the mean
        // towards zero.
        if (d < 0 || d >= n) {
            continue;
        }
        const float v = store.GetStatistic(which, d);
        maximum = std::max(maximum, v);
        sum += v;
        ++count;
    }
    float folded = 0.0f;
    if (def.Aggregation() == AggregationType::MAXIMUM) {
        folded = maximum;
    } else if (count > 0) {
        folded = static_cast<float>(sum / count);
    }
    if (own) {
        cachedValues.emplace(day, folded);
    }
    return folded;
}

float StatisticsGraph::GetValue(int day, bool smoothed, Statistic which) {
    if (which == Statistic::NONE) {
        which = statistic;
    }
    const float centre = FoldedValue(which, day);
    if (!smoothed) {
        return centre;
    }
    const StatisticDefinition& def = store.GetStatisticDefinition(which);
    const int rate = SamplingRate();
    const int n = NumDays();
    // The sum starts with the centre and the loop adds it again at k = 0, so it weighs double.
    // With a smoothing size of 1 and values 2, 4 and 9 the result is (4 + 2 + 4 + 9) / 4 = 4.75
    // before rounding.
    double sum = centre;
    int count = 0;
    for (int k = -def.SmoothingSize(); k <= def.SmoothingSize(); ++k) {
        // Neighbours lie a whole sampling step apart, so smoothing works across points and not
        // across single days.
        const int d = day + k * rate;
        if (d >= 0 && d < n) {
            sum += FoldedValue(which, d);
            ++count;
        }
    }
    return RoundToDecimals(sum / (1 + count), def.DecimalPlaces());
}

std::string StatisticsGraph::GetValueAsString(int day) {
    return definition.ValueText(GetValue(day, true));
}

void StatisticsGraph::BuildGraph() {
    const int pointCount = NumGraphPoints();
    const int n = NumDays();
    // The range covers every statistic returned for the axis, smoothed just as the drawn values
    // are, so graphs with the same axis group can be compared by height.
    const std::vector<Statistic> axis = store.GetStatisticsSharingAxis(statistic);
    float low = std::numeric_limits<float>::max();
    float high = std::numeric_limits<float>::lowest();
    for (int i = 0; i < pointCount; ++i) {
        for (Statistic s : axis) {
            const float v = GetValue(PointDay(i), true, s);
            low = std::min(low, v);
            high = std::max(high, v);
        }
    }
    const float xMin = dimensions.xMin();
    const float xMax = dimensions.xMax();
    const float yMin = dimensions.yMin();
    const float yMax = dimensions.yMax();
    Veldra::Debug::Log("StatisticsGraph: Building graph within rect ({0}, {1} -> {2}, {3}), {4} points over {5} days.",
                       xMin, xMax, yMin, yMax, pointCount, n);
    points.clear();
    points.reserve(static_cast<std::size_t>(pointCount));
    const int partition = PartitionOr(&Scene::MenuGeoPartitionId);
    for (int i = 0; i < pointCount; ++i) {
        const int day = PointDay(i);
        const float value = GetValue(day, true);
        const float x = xMin + (xMax - xMin) * static_cast<float>(day) / static_cast<float>(n - 1);
        // With a range of 0 to 50 and a height of 300, a value of 20 lies 120 above yMin. A flat
        // history lies on yMin, which also avoids dividing by zero.
        const float y = high > low ? yMin + (value - low) / (high - low) * (yMax - yMin) : yMin;
        points.emplace_back(x, y);
        auto dot = std::make_unique<FInstancedGeoSprite>(GeoFactory::Instance().UnitCircle(), partition, 1);
        dot->SetPosition(x, y);
        // Dots begin at zero scale and grow when the graph is hovered or selected.
        dot->SetScale(0.0f);
        dot->SetColor(color);
        AddChild(dot.get());
        // Pushed in step with the points, because SelectPoint uses one index for both lists.
        pointSprites.push_back(std::move(dot));
    }
    if (points.size() >= 2) {
        FPath path(false);
        path.AddPoints(points);
        std::shared_ptr<FGeo> line =
            FSolidBrush(LINE_WIDTH, -1.0f, -1.0f).Stroke(path, FStrokePosition::CENTER, true, true, 0.0f);
        if (line) {
            line->Build();
            graph = std::make_unique<FInstancedGeoSprite>(std::move(line), partition, 1);
            graph->SetColor(color);
            graph->SetAlpha(DESELECTED_ALPHA);
            AddChild(graph.get());
        }
    }
}

void StatisticsGraph::Show() {
    // With fewer than two days the list stays empty and a later Show comes through here again, so
    // the label has its own check against being made twice.
    if (points.empty()) {
        BuildGraph();
        if (!pointDescription) {
            pointDescription = std::make_unique<Label>(theme, LocalizedString(), FontDatabase::Helvetica18,
                                                       UI::Constants::BLACK, TextJustification::DontBreak, -1.0f,
                                                       PartitionOr(&Scene::MenuDetailPartitionId), 1);
            pointDescription->SetAlignToPixel(true);
            pointDescription->SetIsVisible(false);
            AddChild(pointDescription.get());
        }
    }
    SetIsVisible(true);
}

// Measures to the line's segments and not just its dots. The limits are squared: about 24 units to
// hit an unselected graph and about 39 once it is selected, so a selected one is harder to leave.
bool StatisticsGraph::ContainsPoint(Vector2 localPoint) {
    if (points.size() < 2) {
        return false;
    }
    float nearest = std::numeric_limits<float>::max();
    for (std::size_t i = 1; i < points.size(); ++i) {
        nearest = std::min(nearest, Geometry::GetSquaredDistance(LineSegment(points[i - 1], points[i]), localPoint));
    }
    return nearest < (IsSelected() ? SQUARED_MAX_SELECTION_DISTANCE : SQUARED_HOVER_DISTANCE);
}

bool StatisticsGraph::IsEventSuppressed(UIEventType type) const {
    return type == UIEventType::MouseOver || type == UIEventType::MouseOut;
}

void StatisticsGraph::SetColor(Color32 value) {
    color = value;
    if (graph) {
        // Alpha carries the hover and selection state, so a new colour must leave it as it is.
        const int a = graph->color().a;
        graph->SetColor(Color32(value.r, value.g, value.b, a));
    }
    for (const auto& dot : pointSprites) {
        dot->SetColor(Color32(value.r, value.g, value.b, dot->color().a));
    }
}

void StatisticsGraph::TweenDot(FInstancedGeoSprite& dot, float scale, int alpha) {
    TweenManager& tweens = TweenManager::Instance();
    // An earlier tween of the same dot would go on writing its scale and alpha against the new
    // one.
    tweens.StopTweensOf(&dot);
    FInstancedGeoSprite* d = &dot;
    TweenConfig config;
    config.SetTarget(dot.Watch(), d)
        .FloatProp([d] { return d->scale(); }, [d](float v) { d->SetScale(v); }, scale)
        .FloatProp([d] { return static_cast<float>(d->alpha()); },
                   [d](float v) { d->SetAlpha(static_cast<int>(std::lround(v))); }, static_cast<float>(alpha))
        .SetEaseType(EaseType::SineInOut);
    tweens.To(TWEEN_TIME, std::move(config));
}

// Unlike TweenDot this doesn't stop a running tween; callers do that first.
void StatisticsGraph::TweenLineAlpha(int alpha) {
    if (!graph) {
        return;
    }
    FInstancedGeoSprite* line = graph.get();
    TweenConfig config;
    config.SetTarget(line->Watch(), line)
        .FloatProp([line] { return static_cast<float>(line->alpha()); },
                   [line](float v) { line->SetAlpha(static_cast<int>(std::lround(v))); }, static_cast<float>(alpha))
        .SetEaseType(EaseType::SineInOut);
    TweenManager::Instance().To(TWEEN_TIME, std::move(config));
}

void StatisticsGraph::HandleSelectedChanged(bool value) {
    // A hidden graph ignores the change, so callers have to show it before selecting it and
    // deselect it before hiding it.
    if (!isVisible()) {
        return;
    }
    if (!value) {
        // Has to come before the loop: it sends the selected dot back to its normal size, and the
        // loop then replaces that tween with one shrinking it away.
        UnselectPoint();
    }
    TweenManager::Instance().StopTweensOf(graph.get());
    const int alpha = value ? 255 : DESELECTED_ALPHA;
    TweenLineAlpha(alpha);
    for (const auto& dot : pointSprites) {
        TweenDot(*dot, value ? POINT_SIZE : 0.0f, alpha);
    }
    if (value) {
        MoveToFront();
    }
}

void StatisticsGraph::HandleOverChanged(bool value) {
    // A selected graph keeps its full look whether or not the pointer is over it.
    if (!isVisible() || IsSelected()) {
        return;
    }
    TweenManager::Instance().StopTweensOf(graph.get());
    TweenLineAlpha(value ? 255 : DESELECTED_ALPHA);
    for (const auto& dot : pointSprites) {
        TweenDot(*dot, value ? HOVERED_POINT_SIZE : 0.0f, value ? 255 : 0);
    }
    if (value) {
        MoveToFront();
    } else {
        MoveToBack();
    }
}

void StatisticsGraph::HandleThemeChanged(const Theme* newTheme) {
    UI::Button::HandleThemeChanged(newTheme);
    theme = newTheme;
    if (pointDescription) {
        pointDescription->HandleThemeChanged(newTheme);
    }
}

// Looks for the nearest point, not the nearest part of the line, so between two widely spaced
// points nothing may be selected. On equal distances the earlier point wins.
void StatisticsGraph::UpdateInput() {
    const Vector2 pointer = GlobalToLocal(PointerStagePosition());
    int nearest = -1;
    float nearestDistance = SQUARED_MAX_SELECTION_DISTANCE;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const float d = (points[i] - pointer).SqrMagnitude();
        if (d < nearestDistance) {
            nearestDistance = d;
            nearest = static_cast<int>(i);
        }
    }
    if (nearest >= 0) {
        SelectPoint(nearest);
    } else {
        UnselectPoint();
    }
}

void StatisticsGraph::SelectPoint(int index) {
    // Returning early for the same index matters because UpdateInput calls this repeatedly while
    // the pointer rests, and each pass would restart the tween.
    if (index == selectedPoint || index < 0 || index >= static_cast<int>(points.size()) || !pointDescription) {
        return;
    }
    if (selectedPoint >= 0) {
        TweenDot(*pointSprites[static_cast<std::size_t>(selectedPoint)], POINT_SIZE, 255);
    }
    selectedPoint = index;
    TweenDot(*pointSprites[static_cast<std::size_t>(index)], SELECTED_POINT_SIZE, 255);

    const int day = PointDay(index);
    const float value = GetValue(day, true);
    // Days count from 0 in the store and from 1 in the text.
    const LocalizedString title = Label::Lookup(
        StringKey(StringId::DAY_TITLE, MakeStringParameters({{StringParameterId::DAY, std::to_string(day + 1)}})));
    const LocalizedString unit = Label::Lookup(definition.DescriptorKey(value));
    pointDescription->SetText(LocalizedString(title.GetLocale(), title.Text() + "\n" + unit.Text()));

    const std::size_t i = static_cast<std::size_t>(index);
    const Vector2 here = points[i];
    const bool isFirst = index == 0;
    const bool isLast = i + 1 == points.size();
    // Both angles point towards this point, a from the previous one and b from the next. On a line
    // rising at 45 degrees a is -45 and b is 135; on a falling one a is 45 and b is -135.
    const float a = isFirst ? 0.0f : AngleOf(points[i - 1], here);
    const float b = isLast ? 0.0f : AngleOf(points[i + 1], here);
    Vector2 offset;
    bool rightAligned;
    // The text avoids the line: up and to the left after a rising or nearly level stretch, up and
    // to the right before a falling or nearly level one, and otherwise below, as in a valley where
    // a is 45 and b is 135.
    if (a < 10.0f && !isFirst) {
        rightAligned = true;
        offset = {-20.0f, 30.0f};
    } else if (b < 0.0f || b > 170.0f) {
        rightAligned = false;
        offset = {20.0f, 30.0f};
    } else {
        rightAligned = !isFirst && a > -10.0f;
        offset = {rightAligned ? -20.0f : 20.0f, -30.0f};
    }
    pointDescription->SetAlignment(rightAligned ? FLabelAlignment::Right : FLabelAlignment::Left);
    pointDescription->SetAnchorY(0.5f);
    pointDescription->SetPosition(here + offset);
    pointDescription->SetIsVisible(true);
}

void StatisticsGraph::UnselectPoint() {
    if (selectedPoint < 0) {
        return;
    }
    if (static_cast<std::size_t>(selectedPoint) < pointSprites.size()) {
        // Back to the normal size and not to zero, as the graph itself may still be selected.
        TweenDot(*pointSprites[static_cast<std::size_t>(selectedPoint)], POINT_SIZE, 255);
    }
    if (pointDescription) {
        pointDescription->SetIsVisible(false);
    }
    selectedPoint = -1;
}
