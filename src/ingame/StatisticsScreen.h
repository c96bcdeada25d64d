#pragma once
// The history graphs of a game: a column of statistic checkboxes on the left, a thin divider, and the graph area on
// the right where up to three statistics are drawn at once, each in one of the theme's first three line colours.
// Opened over the finished or paused game from the statistics button; back returns to the screen that opened it.
//
// Graphs are made at a transition in for the history as it stands and kept until the history changes (a new day,
// a restart, a change of mode), when the next transition in makes them again. Main thread only.

#include "engine/Rect.h"
#include "ingame/PostGameScreen.h"
#include "simulation/StatisticDefinition.h"

#include <array>
#include <memory>
#include <vector>

class ButtonContext;
class Checkbox;
class FGeoSprite;
class Game;
class Label;
class Panel;
class StatisticsCheckbox;
class StatisticsGraph;
class StatisticsScreen;

// One statistic of the screen: its checkbox and, while the graphs exist, its graph.
class ViewableStatistic {
public:
    ViewableStatistic(Game& game, StatisticsScreen& screen, Statistic statistic);
    ~ViewableStatistic();
    ViewableStatistic(const ViewableStatistic&) = delete;
    ViewableStatistic& operator=(const ViewableStatistic&) = delete;

    Statistic GetStatistic() const { return statistic; }
    StatisticsCheckbox* Checkbox() const { return checkbox.get(); }
    StatisticsGraph* Graph() const { return graph.get(); }

    // A new hidden graph over `rect`, in `context`.
    StatisticsGraph& BuildGraph(ButtonContext* context, Rect rect);
    void ReleaseGraph();

    // The graph exists and is shown; showing builds its line, hiding a selected graph deselects it.
    bool IsVisible() const;
    void SetIsVisible(bool value);
    int LineIndex() const { return lineIndex; }
    // Gives the checkbox and the graph the theme's line colour of that index.
    void SetLineIndex(int value);
    bool IsSelected() const;
    void SetIsSelected(bool value);
    void UpdateInput();
    void HandleThemeChanged(const Theme* theme);
    // The checkbox's change handler.
    void Toggle(::Checkbox* box);

    // The screen's panel makes them (AddStatisticsCheckbox).
    std::unique_ptr<StatisticsCheckbox>& CheckboxSlot() { return checkbox; }
    std::unique_ptr<Label>& LabelSlot() { return label; }

private:
    Statistic statistic;
    std::unique_ptr<Label> label;
    std::unique_ptr<StatisticsCheckbox> checkbox;
    int lineIndex = 0;
    Game& game;
    StatisticsScreen& screen;
    std::unique_ptr<StatisticsGraph> graph;
};

class StatisticsScreen : public PostGameScreen {
public:
    static constexpr int NUM_VISIBLE_STATISTICS = 3;
    static constexpr float dividerWidth = 2.0f;

    explicit StatisticsScreen(Game& game);
    ~StatisticsScreen() override;

    void Release() override;
    void Update(const TimeInterval& time) override;
    void HandleTransitionIn(UI::Screen* previous) override;
    void HandleThemeChanged(const Theme* newTheme) override;
    void HandleGameRestarted() override { RebuildGraphs(); }
    void HandleGameModeChanged() override { RebuildGraphs(); }

    // Shows or hides a statistic's graph; a fourth one shown takes the place and colour of the one shown longest.
    void SetStatisticVisibility(Statistic statistic, bool visible);
    // The first shown statistic whose graph is selected, or null.
    ViewableStatistic* SelectedStatistic() const;
    // Forgets the graphs; the next transition in makes them from the history as it then stands.
    void RebuildGraphs();
    // For a line button of line colour `lineIndex`: selects or deselects the statistic drawn in it; hides it.
    void LineButtonSelected(int lineIndex, bool isSelected);
    void LineButtonDelete(int lineIndex);

    const std::vector<std::unique_ptr<ViewableStatistic>>& Statistics() const { return statistics; }
    ViewableStatistic& Of(Statistic statistic) const;
    // Indices of the shown statistics, shown longest first; -1 for an empty slot.
    const std::array<int, NUM_VISIBLE_STATISTICS>& VisibleStatistics() const { return visibleStatistics; }
    bool AreGraphsBuilt() const { return areGraphsBuilt; }
    Panel& CheckboxPanel() const { return *panel; }
    const FGeoSprite& Divider() const { return *divider; }
    float GraphXMin() const { return graphXMin; }
    float GraphXMax() const { return graphXMax; }
    float GraphYMin() const { return graphYMin; }
    float GraphYMax() const { return graphYMax; }
    ButtonContext* GraphContext() const { return graphContext.get(); }

private:
    void ShowAt(int slot, int statisticIndex, int lineIndex);
    void BuildGraphs();

    std::unique_ptr<ButtonContext> graphContext;
    std::vector<std::unique_ptr<ViewableStatistic>> statistics;
    bool areGraphsBuilt = false;
    // The history the graphs were made for: its length and the ring's start.
    int builtDays = -1;
    int builtStart = -1;
    std::array<int, NUM_VISIBLE_STATISTICS> visibleStatistics{-1, -1, -1};
    std::unique_ptr<Panel> panel;
    std::unique_ptr<FGeoSprite> divider;
    float dividerYMin = 0.0f;
    float dividerYMax = 0.0f;
    float graphYMin = 0.0f;
    float graphYMax = 0.0f;
    float graphXMin = 0.0f;
    float graphXMax = 0.0f;
};
