#pragma once
// The panel that shows one leaderboard: a header row, up to 11 rows with the player's own highlighted, a row of
// round filter buttons under the table when the board supports more than one view, a loading disc while data is
// on its way, one message line when something went wrong, and, for the Histogram filter, a column graph of all
// players' scores with the player's position (LeaderboardPanelGraph.cpp).
//
// The owning screen creates it, switches its board, forwards the frame (Update) and calls RefreshLeaderboard once
// the panel may draw. The panel listens to the board's and its histogram's change signals while it shows the
// board and lets go of them when it changes boards, is released or goes. Main thread only.

#include "content/CircadianColor.h"
#include "engine/Signal.h"
#include "online/leaderboards/Leaderboard.h"
#include "ui/Panel.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class FGeo;
class FGeoSprite;
class FInstancedGeoSprite;
class FPath;
class IconCircleRadioButton;
class Label;
class TimeInterval;

class LeaderboardPanel : public Panel {
public:
    // ---- Layout ----
    static constexpr float ENTRY_MARGIN = 5.0f;
    static constexpr float MARGIN = 15.0f;
    static constexpr float MODE_BUTTON_MARGIN = 10.0f;
    static constexpr float MinRankWidth = 95.0f;
    static constexpr float LeaderboardWidth = 620.0f;
    static constexpr float PanelWidth = LeaderboardWidth + 2.0f * MARGIN;
    static constexpr float HeaderLineTopMargin = 1.0f;
    static constexpr float HeaderLineBottomMargin = 1.0f;
    static constexpr int MaxNumRows = 11;
    static const CircadianColor LOCAL_COLOR;
    static const CircadianColor FRIEND_COLOR;
    static float LoadingIndicatorSize();
    static Font* HeadingFont();
    static Font* EntryFont();
    static Font* LocalEntryFont();
    static Font* NotchFont();
    static Font* PercentileFont();
    static Font* MessageFont();
    static Font* NumberFont();
    // (line height of NumberFont - line height of EntryFont) / 2 + 2, in the current locale.
    static float NAME_Y_OFFSET();

    // ---- The graph ----
    static constexpr float HistogramNotchWidth = 4.0f;
    static constexpr float HistogramNotchHeight = 16.0f;
    static constexpr float HistogramDotSize = 4.5f;
    static constexpr float HistogramDotSpacing = 19.0f;
    static constexpr int HISTOGRAM_COLUMN_COUNT = 26;
    static constexpr float HISTOGRAM_MIN_COLUMN_TWEEN_DURATION = 0.35f;
    static constexpr float HISTOGRAM_MAX_COLUMN_TWEEN_DURATION = 0.55f;
    static constexpr float HISTOGRAM_COLUMN_TWEEN_DELAY = 0.0289f;
    static constexpr float HISTOGRAM_PLAYER_SCORE_COLOR_TWEEN_DURATION = 0.45f;
    static constexpr float HISTOGRAM_PLAYER_SCORE_ALPHA_TWEEN_DURATION = 0.2f;
    static constexpr float HISTOGRAM_PLAYER_SCORE_DOT_TWEEN_DURATION = 0.1f;
    static constexpr float HISTOGRAM_PLAYER_SCORE_DOT_TWEEN_DELAY = 0.04f;
    static constexpr int MAX_HISTOGRAM_NOTCH_MULTIPLES[] = {500, 250, 150, 50};
    static constexpr int HISTOGRAM_NOTCH_COUNT = 6;
    // A graph covers at least this many buckets; shorter histograms are padded with empty ones.
    static constexpr int MinHistogramBucketCount = 54;

    LeaderboardPanel(const Theme* theme, Leaderboard* leaderboard);
    ~LeaderboardPanel() override;

    // Shows another board (or none); `defaultScore` is the player's score to show while the board has no LOCAL
    // row (-1: none). Nothing is drawn until RefreshLeaderboard.
    void SetLeaderboard(Leaderboard* newLeaderboard, int defaultScore);
    // Draws, and lets the board's and histogram's signals redraw from now on.
    void RefreshLeaderboard();
    // The player's score to show; redraws.
    void SetDefaultScore(int value);
    // Lets the signals redraw the graph (the screen calls it once its opening transition has ended).
    void SetHistogramIsReadyToRefresh(bool value) { histogramIsReadyToRefresh = value; }
    // Every frame, from the owning screen.
    void Update(const TimeInterval& time);
    void Release() override;
    void HandleThemeChanged(const Theme* newTheme) override;
    Leaderboard* GetLeaderboard() const { return leaderboard; }

    // "(Top 15%)" style text: the player's place among `rankCount` ranked players, in the current locale.
    static std::string GetPercentileString(std::int64_t entryRank, int rankCount);
    // The step between the graph's notch labels for a graph ending at `maxScore`.
    static int CalculateHistogramNotchIncrement(float maxScore);
    // Exponential ease-out 1 - 2^(-10 t / d), exactly 1 from t = d.
    static float EaseOut(float t, float duration);

    // ---- What is shown (tests, the daily challenge's week screen) ----
    LeaderboardFilter SelectedFilter() const { return selectedFilter; }
    LeaderboardFilter CurrentlyShownFilter() const { return currentlyShownFilter; }
    LeaderboardFilter SupportedFilterSet() const { return supportedFilters; }
    const std::vector<IconCircleRadioButton*>& FilterButtons() const { return filterButtons; }
    Panel& FilterPanel() const { return *filterPanel; }
    Panel& ErrorPanel() const { return *errorPanel; }
    bool HasErrorMessage() const { return errorMessageShown; }
    FGeoSprite* LoadingIndicator() const { return loadingIndicator.get(); }
    float TimeSinceLoad() const { return timeSinceLoad; }
    int RowCount() const { return rowCount; }
    float HeaderRowHeight() const { return headerRowHeight; }
    float EntryRowHeight() const { return entryRowHeight; }
    int LocalPlayerScore() const { return localPlayerScore; }
    std::int64_t LocalPlayerRank() const { return localPlayerRank; }
    // The texts of the table as drawn, row by row: rank, name and score of each (tests read the layout).
    struct DrawnRow {
        std::string rank;
        std::string name;
        std::string score;
        bool isLocal = false;
        bool isFriend = false;
    };
    const std::vector<DrawnRow>& DrawnRows() const { return drawnRows; }
    int SeparatorCount() const { return separatorCount; }

    float MinHistogramY() const { return minHistogramY; }
    float MaxHistogramY() const { return maxHistogramY; }
    const std::vector<float>& HistogramColumnHeights() const { return histogramColumnHeights; }
    float HistogramMaxScore() const { return histogramMaxScore; }
    float HistogramPlayerX() const { return histogramPlayerX; }
    float HistogramVisibilityTime() const { return histogramVisibilityTime; }
    float LocalScoreVisibilityTime() const { return localScoreVisibilityTime; }
    bool IsHistogramAnimating() const { return isHistogramAnimating; }
    std::size_t HistogramColumnSpriteCount() const { return histogramColumnSprites.size(); }
    const std::vector<std::unique_ptr<Label>>& HistogramNotchLabels() const { return histogramNotchLabels; }
    const std::vector<std::unique_ptr<FInstancedGeoSprite>>& HistogramYouDots() const { return histogramYouDots; }
    std::size_t ShownYouDotCount() const { return shownYouDots; }
    Label& HistogramYouLabel() const { return *histogramYouLabel; }
    Label& HistogramScoreLabel() const { return *histogramScoreLabel; }
    Label& HistogramScorePercentileLabel() const { return *histogramScorePercentileLabel; }
    bool IsPercentileShown() const { return percentileShown; }

    // ---- Internal steps, public for the tests of their rules ----
    void SetFilter(LeaderboardFilter newFilter);
    void DrawPanel();
    void DrawPlayerScore(Leaderboard& board);
    static void AddHistogramColumnPathPoint(FPath& path, Vector2 point);

private:
    void MeasurePanel();
    void BuildFilterButtons();
    void AddFilterButton(int iconType, LeaderboardFilter filter);
    void DrawLeaderboard();
    bool AddEntry(const LeaderboardEntry& entry);
    void AddLocalPlayerEntry();
    void AddCachedLocalPlayerEntry();
    void AddSeparator();
    void UpdateLoadingIndicator();
    void RemoveLoadingIndicator();
    void AddErrorMessage(StringId message);
    void RemoveErrorMessage();
    void OnLeaderboardChange(Leaderboard& board);
    void OnHistogramStateChanged();

    // The graph (LeaderboardPanelGraph.cpp).
    void MakeHistogramNodes();
    void DrawHistogram();
    void StopHistogram();
    void AnimateHistogram(float unscaledDelta);
    void CloseColumnOutline(FPath& outline, float x, const CircadianColor& color, bool last);
    void RemoveYouDots();

    Leaderboard* leaderboard = nullptr;
    ScopedConnection leaderboardConnection;
    ScopedConnection histogramConnection;
    std::unique_ptr<FGeoSprite> loadingIndicator;
    std::unique_ptr<Panel> errorPanel;
    bool errorMessageShown = false;
    float timeSinceLoad = 0.0f;
    float headerRowHeight = 0.0f;
    float entryRowHeight = 0.0f;
    int rowCount = 0;
    std::vector<DrawnRow> drawnRows;
    int separatorCount = 0;

    float minHistogramY = 0.0f;
    float maxHistogramY = 0.0f;
    std::vector<float> histogramColumnHeights;
    float histogramPlayerX = -1.0f;
    float histogramVisibilityTime = -1.0f;
    float localScoreVisibilityTime = -1.0f;
    bool isHistogramAnimating = false;
    std::vector<std::unique_ptr<FGeoSprite>> histogramColumnSprites;
    std::vector<std::unique_ptr<FInstancedGeoSprite>> histogramNotchSprites;
    std::vector<std::unique_ptr<Label>> histogramNotchLabels;
    std::unique_ptr<FInstancedGeoSprite> histogramAxisSprite;
    std::unique_ptr<Label> histogramYouLabel;
    std::unique_ptr<Label> histogramScoreLabel;
    std::unique_ptr<Label> histogramScorePercentileLabel;
    std::vector<std::unique_ptr<FInstancedGeoSprite>> histogramYouDots;
    std::size_t shownYouDots = 0;
    bool percentileShown = false;
    CircadianColor playerColumnColor;

    std::unique_ptr<Panel> filterPanel;
    LeaderboardFilter supportedFilters = LeaderboardFilter::None;
    LeaderboardFilter selectedFilter = LeaderboardFilter::None;
    LeaderboardFilter currentlyShownFilter = LeaderboardFilter::None;
    std::vector<std::unique_ptr<IconCircleRadioButton>> ownedFilterButtons;
    std::vector<IconCircleRadioButton*> filterButtons;
    IconCircleRadioButton* histogramButton = nullptr;
    IconCircleRadioButton* surroundingScoresButton = nullptr;
    IconCircleRadioButton* friendsButton = nullptr;
    IconCircleRadioButton* globalButton = nullptr;
    bool histogramIsReadyToRefresh = false;
    float histogramMaxScore = 0.0f;
    float playerX = 0.0f;
    bool reverseText = false;
    int localPlayerScore = -1;
    std::int64_t localPlayerRank = -1;
};
