// The leaderboard panel's graph of all players' scores: 26 columns rising one after another from a baseline axis,
// six labelled notches under it, and the player's score marked by "you", the score, an optional percentile and a
// dotted line falling to the axis, with the player's column changing colour.

#include "online/leaderboards/LeaderboardPanel.h"

#include "base/Debug.h"
#include "content/CityProfile.h"
#include "content/CityStatistics.h"
#include "content/UIConstants.h"
#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/Mathf.h"
#include "framework/FGeo.h"
#include "framework/FGeoSprite.h"
#include "framework/FInstancedGeoSprite.h"
#include "framework/FPath.h"
#include "framework/Scene.h"
#include "geometry/GeoFactory.h"
#include "online/DailyChallenge.h"
#include "online/leaderboards/Histogram.h"
#include "platform/Platform.h"
#include "save/Profile.h"
#include "save/ProfileData.h"
#include "text/Locale.h"
#include "text/LocaleDatabase.h"
#include "ui/Label.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float GraphWidth = LeaderboardPanel::PanelWidth;

// Takes the Scene getter as a member pointer so one helper serves both the geometry and the detail
// partition. Without a current scene it gives -1 instead of calling through null.
int PartitionOf(int (Scene::*id)() const) {
    Scene* scene = Scene::Current();
    return scene ? (scene->*id)() : -1;
}

// The static inside the function is made on first use and handed out by reference, so
// MakeHistogramNodes can fill it once and later panels share the same geometry.
std::shared_ptr<FGeo>& NotchGeo() {
    static std::shared_ptr<FGeo> geo;
    return geo;
}

std::shared_ptr<FGeo>& AxisGeo() {
    static std::shared_ptr<FGeo> geo;
    return geo;
}

std::string FormatNumber(int value) {
    const auto& locale = LocaleDatabase::Instance().CurrentLocale();
    return locale ? locale->FormatNumber(value) : std::to_string(value);
}

// Wraps text that is already formatted, such as a number, as a string of the current locale, or of
// the fallback locale while none is current.
LocalizedString CurrentText(const std::string& text) {
    const LocaleDatabase& locales = LocaleDatabase::Instance();
    return LocalizedString(locales.CurrentLocale() ? locales.CurrentLocale() : locales.FallbackLocale(), text);
}

} // namespace

// Exponential ease: 0 at t = 0, 0.969 at half the duration, about 0.999 just before the end. The
// first test then gives exactly 1, which the "< 1" checks in AnimateHistogram need in order to
// stop, and it also keeps a zero duration out of the division. Callers pass t clamped to 0 or
// more, since a negative t would give a negative result.
float LeaderboardPanel::EaseOut(float t, float duration) {
    if (t >= duration) {
        return 1.0f;
    }
    return static_cast<float>(1.0 - std::pow(2.0, -10.0 * static_cast<double>(t) / static_cast<double>(duration)));
}

// Looks for a round step between notches. The maximum is rounded down to a whole multiple and
// split into the gaps between notches. With six notches, a maximum of 1080 and a multiple of 500,
// whole is 1000 and the step 200; the 80 left over is less than a step, so 200 is taken. If no
// multiple passes the test, the step of the last one is used.
int LeaderboardPanel::CalculateHistogramNotchIncrement(float maxScore) {
    int increment = 0;
    for (int multiple : MAX_HISTOGRAM_NOTCH_MULTIPLES) {
        const int whole = multiple * static_cast<int>(std::floor(maxScore / static_cast<float>(multiple)));
        increment = whole / (HISTOGRAM_NOTCH_COUNT - 1);
        // Passing means that the axis beyond the last notch is shorter than one step. A multiple
        // larger than the maximum gives a step of 0 and fails here, so the search goes on.
        if (maxScore - static_cast<float>(whole) < static_cast<float>(increment)) {
            return increment;
        }
    }
    return increment;
}

// Drops a point that lies within 0.00001 of the previous one (1e-10 is the squared distance).
// Neighbouring columns of equal height share a corner, and adding it twice would put an edge of no
// length into the outline that is filled later.
void LeaderboardPanel::AddHistogramColumnPathPoint(FPath& path, Vector2 point) {
    if (path.count() > 0) {
        const Vector2 last = path.GetPoint(path.count() - 1);
        const float dx = point.x - last.x;
        const float dy = point.y - last.y;
        if (dx * dx + dy * dy < 1e-10f) {
            return;
        }
    }
    path.AddPoint(point);
}

// Makes the nodes that live as long as the panel but attaches none of them; DrawHistogram and
// DrawPlayerScore place them and add them to the body. Notches and labels are appended, so the
// lists have to be empty on entry.
void LeaderboardPanel::MakeHistogramNodes() {
    // Notch and axis shapes are built together, so testing the notch alone covers both.
    if (!NotchGeo()) {
        FPath path(4, true);
        const float w = HistogramNotchWidth / 2.0f;
        // The notch is centred on x = 0 and hangs down from y = 0, so a sprite's position is the
        // middle of the notch's top edge.
        path.SetPoint(0, -w, 0.0f);
        path.SetPoint(1, w, 0.0f);
        path.SetPoint(2, w, -HistogramNotchHeight);
        path.SetPoint(3, -w, -HistogramNotchHeight);
        NotchGeo() = path.Fill(FFillType::TriangleFan, std::nullopt, true);
        NotchGeo()->Build();
        // The path is reused for the axis, a strip 4 units thick over the full graph width, so the
        // notch has to be filled and built before its points are overwritten here.
        path.SetPoint(0, 0.0f, 0.0f);
        path.SetPoint(1, GraphWidth, 0.0f);
        path.SetPoint(2, GraphWidth, -4.0f);
        path.SetPoint(3, 0.0f, -4.0f);
        AxisGeo() = path.Fill(FFillType::TriangleFan, std::nullopt, true);
        AxisGeo()->Build();
    }
    const int geoPartition = PartitionOf(&Scene::MenuGeoPartitionId);
    const Color32 axis = UI::Constants::DARK_GREY.GetColor(GetTheme());
    const std::shared_ptr<const Locale> fallback = LocaleDatabase::Instance().FallbackLocale();
    for (int k = 0; k < HISTOGRAM_NOTCH_COUNT; ++k) {
        auto notch = std::make_unique<FInstancedGeoSprite>(NotchGeo(), geoPartition, 1);
        notch->SetColor(axis);
        histogramNotchSprites.push_back(std::move(notch));
        // The "0" is a placeholder; DrawHistogram sets the real number once the score range is
        // known.
        histogramNotchLabels.push_back(std::make_unique<Label>(GetTheme(), LocalizedString(fallback, "0"), NotchFont(),
                                                               UI::Constants::DARK_GREY, TextJustification::DontBreak,
                                                               -1.0f, geoPartition, 1));
    }
    histogramAxisSprite = std::make_unique<FInstancedGeoSprite>(AxisGeo(), geoPartition, 1);
    histogramAxisSprite->SetColor(axis);
    const int detailPartition = PartitionOf(&Scene::MenuDetailPartitionId);
    histogramYouLabel = std::make_unique<Label>(GetTheme(), StringKey(StringId::YOU), HeadingFont(),
                                                UI::Constants::BLACK, TextJustification::Center, -1.0f,
                                                detailPartition, 1);
    histogramScoreLabel = std::make_unique<Label>(GetTheme(), CurrentText(""), EntryFont(), UI::Constants::DARK_GREY,
                                                  TextJustification::Center, -1.0f, detailPartition, 1);
    histogramScorePercentileLabel =
        std::make_unique<Label>(GetTheme(), CurrentText(""), PercentileFont(), UI::Constants::DARK_GREY,
                                TextJustification::Center, -1.0f, detailPartition, 1);
    // These three are centred on the player's x and hang from their top edge, which lets
    // DrawPlayerScore stack them downwards by adding up text heights.
    for (Label* label : {histogramYouLabel.get(), histogramScoreLabel.get(), histogramScorePercentileLabel.get()}) {
        label->SetAnchor(0.5f, 1.0f);
    }
}

// Frees the column sprites and stops the animation but keeps the column heights, from which
// AnimateHistogram can build the sprites again.
void LeaderboardPanel::StopHistogram() {
    isHistogramAnimating = false;
    histogramColumnSprites.clear();
}

// Acts on the histogram's state: while it loads or has failed, the matching indicator or message
// is shown and the method returns; only a ready histogram reaches the drawing below. Drawing again
// restarts the growth of the columns from zero.
void LeaderboardPanel::DrawHistogram() {
    if (!leaderboard) {
        Engine::Get().Log().Warning("Leaderboard is null!");
        return;
    }
    Histogram& histogram = leaderboard->GetHistogram();
    Veldra::Debug::Log("LeaderboardPanel.DrawHistogram with filter {0} in state {1}.", selectedFilter,
                       histogram.State());
    currentlyShownFilter = LeaderboardFilter::Histogram;
    switch (histogram.State()) {
    case HistogramState::NotReady:
        // The request can change the state at once, so the state is read again afterwards instead
        // of being assumed to be Loading.
        histogram.RequestData();
        if (histogram.State() != HistogramState::Loading) {
            // The request ended at once (no web API): that outcome was drawn by its own signal, or is drawn now.
            if (histogramIsReadyToRefresh) {
                return;
            }
            DrawHistogram();
            return;
        }
        [[fallthrough]];
    case HistogramState::Loading:
        UpdateLoadingIndicator();
        RemoveErrorMessage();
        return;
    case HistogramState::Error:
        switch (histogram.Error()) {
        case HistogramError::ConnectionError:
            RemoveLoadingIndicator();
            // The message is held back only by an installed platform that asks for it; with no
            // platform it is shown.
            if (!(Platform::HasInstance() && Platform::Instance().SuppressOfflineErrors())) {
                AddErrorMessage(StringId::LEADERBOARD_CONNECTION_ERROR);
            }
            return;
        case HistogramError::None:
            return;
        default:
            RemoveLoadingIndicator();
            RemoveErrorMessage();
            // For other errors the panel shows the global rows instead. The two fields are written
            // after SetFilter so that these values stand: the selection remains Histogram while
            // the filter on show is Global.
            SetFilter(LeaderboardFilter::Global);
            selectedFilter = LeaderboardFilter::Histogram;
            currentlyShownFilter = LeaderboardFilter::Global;
            return;
        }
    case HistogramState::Ready:
        RemoveLoadingIndicator();
        RemoveErrorMessage();
        break;
    }
    histogramVisibilityTime = 0.0f;
    isHistogramAnimating = true;

    // A short histogram is drawn over at least 54 buckets; the added ones hold no players (the histogram's own
    // list stays as downloaded).
    std::vector<int> buckets = histogram.Buckets();
    if (static_cast<int>(buckets.size()) < MinHistogramBucketCount) {
        buckets.resize(MinHistogramBucketCount, 0);
    }
    const int n = static_cast<int>(buckets.size());
    // A bucket size of at least 1 keeps the divisions below and the maximum score above zero.
    const float s = static_cast<float>(std::max(1, histogram.BucketSize()));
    histogramMaxScore = static_cast<float>(n) * s;
    // The score range covered by one column. With 54 buckets of 10 the maximum is 540, and a
    // column covers 540 / 26 = 20.77 points, or 2.077 buckets.
    const float w = histogramMaxScore / HISTOGRAM_COLUMN_COUNT;
    histogramColumnHeights.assign(HISTOGRAM_COLUMN_COUNT, 0.0f);
    float largest = 0.0f;
    // Spreads the buckets over the columns, splitting a bucket that straddles a border in
    // proportion. With 54 buckets, column 0 runs from 0 to 2.077: it takes buckets 0 and 1 whole
    // and 0.077 of bucket 2, and column 1 begins with the other 0.923 of bucket 2.
    for (int c = 0; c < HISTOGRAM_COLUMN_COUNT; ++c) {
        const float start = w * static_cast<float>(c) / s;
        const float end = w * static_cast<float>(c + 1) / s;
        const int j = std::min(n - 1, static_cast<int>(std::floor(start)));
        const int e = static_cast<int>(std::floor(end));
        const int last = std::min(e, n - 1);
        // The share of the first bucket that lies to the right of the column's start.
        float height = (static_cast<float>(j) + 1.0f - start) * static_cast<float>(buckets[static_cast<std::size_t>(j)]);
        for (int b = j + 1; b <= last; ++b) {
            height += static_cast<float>(buckets[static_cast<std::size_t>(b)]);
        }
        // The loop above added the last bucket whole, so the part beyond the column's end is taken
        // off again. The final column ends at n, where there is no further bucket to take from.
        if (e < n) {
            height -= (static_cast<float>(e) + 1.0f - end) * static_cast<float>(buckets[static_cast<std::size_t>(e)]);
        }
        // Rounding in the subtraction can leave a tiny negative number, which must not become a
        // height.
        histogramColumnHeights[static_cast<std::size_t>(c)] = std::max(0.0f, height);
        largest = std::max(largest, height);
    }
    // Scales the heights so that the tallest column is 1, the form AnimateHistogram expects for
    // both its tween length and its top edge.
    for (float& height : histogramColumnHeights) {
        // A graph of no players at all stays flat.
        height = largest > 0.0f ? height / largest : 0.0f;
    }

    histogramAxisSprite->SetPosition(0.0f, minHistogramY);
    Body().AddChild(histogramAxisSprite.get());
    const int d = CalculateHistogramNotchIncrement(histogramMaxScore);
    // Distance between notch centres, chosen so that the first notch's left edge is at 0 and the
    // last notch's right edge is at its score. With a step of 100 and a maximum of 540, that edge
    // lies at 500 / 540 = 0.926 of the graph width.
    const float spacing =
        (static_cast<float>(d) * (HISTOGRAM_NOTCH_COUNT - 1) / histogramMaxScore * GraphWidth - HistogramNotchWidth) /
        (HISTOGRAM_NOTCH_COUNT - 1);
    for (int k = 0; k < HISTOGRAM_NOTCH_COUNT; ++k) {
        const float x = spacing * static_cast<float>(k) + HistogramNotchWidth / 2.0f;
        FInstancedGeoSprite& notch = *histogramNotchSprites[static_cast<std::size_t>(k)];
        // The 4 units are the thickness of the axis, so the notch starts at its lower edge.
        notch.SetPosition(x, minHistogramY - 4.0f);
        Body().AddChild(&notch);
        Label& label = *histogramNotchLabels[static_cast<std::size_t>(k)];
        label.SetAnchorY(1.0f);
        label.SetText(CurrentText(FormatNumber(k * d)));
        label.SetPosition(x, minHistogramY - 20.0f);
        label.SetTextColor(UI::Constants::DARK_GREY);
        Body().AddChild(&label);
    }
    // Comes last because the player's position is a fraction of histogramMaxScore, which is set
    // above.
    DrawPlayerScore(*leaderboard);
}

// shownYouDots counts the dots that were added to the body; those are detached before the list
// that owns them is cleared.
void LeaderboardPanel::RemoveYouDots() {
    for (std::size_t k = 0; k < shownYouDots && k < histogramYouDots.size(); ++k) {
        histogramYouDots[k]->RemoveFromContainer();
    }
    histogramYouDots.clear();
    shownYouDots = 0;
}

// Settles which score is the player's, then places the labels and dots at its x. Everything is
// left invisible here; AnimateHistogram reveals it when the growing columns reach the player.
void LeaderboardPanel::DrawPlayerScore(Leaderboard& board) {
    Veldra::Debug::Log("LeaderboardPanel.DrawPlayerScore");
    // The maximum is the divisor for the player's position, so nothing can be placed before a
    // histogram has been drawn.
    if (histogramMaxScore <= 0.0f) {
        Veldra::Debug::Log("Can't configure the player's histogram score if there is no histogram yet.");
        return;
    }
    RemoveYouDots();
    percentileShown = false;
    const LeaderboardEntry* local = board.GetLocalEntry();
    const std::string boardCity = board.CityId().value_or("");
    // The daily challenge is asked only when its answer matters (it is made on first use).
    if (local) {
        const std::string& dailyCity = DailyChallenge::Instance().CityId();
        Engine::Get().Log().Info("leaderboard.cityid:" + boardCity + ",dailychallenge.cityid:" + dailyCity);
        if (boardCity == dailyCity) {
            localPlayerScore = local->Score;
        }
    } else {
        Engine::Get().Log().Info("leaderboard.cityid:" + boardCity + ",dailychallenge.cityid:");
    }
    // The row's score counts only if the board's city is the daily challenge's city. Testing local
    // first means the challenge is not touched when there is no row.
    const bool fromRow = local && boardCity == DailyChallenge::Instance().CityId();
    if (!fromRow) {
        if (board.IsDownloading()) {
            // keeps the score it has
        } else if (!board.IsDailyChallenge()) {
            // Without a usable row, a platform with a persistent leaderboard gives no score, while
            // elsewhere the best trip count in the profile stands in. In both score lookups below,
            // anything under 1 becomes -1, meaning there is nothing to mark.
            if (Platform::HasInstance() && Platform::Instance().HasPersistentLeaderboard()) {
                localPlayerScore = -1;
            } else {
                const int best =
                    Profile::Instance().GetCityProfile(boardCity).GetStatistics(board.Mode()).MaxTrips();
                localPlayerScore = best < 1 ? -1 : best;
            }
        } else {
            // Relies on a daily board having a challenge id, since the optional is dereferenced
            // directly.
            const DailyChallengeResult* result =
                Profile::Instance().ProFileData().GetDailyChallengeResult(*board.DailyChallengeId());
            localPlayerScore = result && result->Score >= 1 ? result->Score : -1;
        }
    }
    if (localPlayerScore < 0) {
        // The negative position tells AnimateHistogram that no column belongs to the player.
        histogramPlayerX = -1.0f;
        return;
    }
    // A score beyond the graph is held at its right edge: 600 on a graph up to 540 gives 1.
    histogramPlayerX = std::clamp(static_cast<float>(localPlayerScore) / histogramMaxScore, 0.0f, 1.0f);
    const float x = histogramPlayerX * GraphWidth;
    histogramYouLabel->SetPosition(x, 0.0f);
    histogramYouLabel->SetAlpha(0);
    Body().AddChild(histogramYouLabel.get());
    const float youHeight = histogramYouLabel->textRect().height;
    histogramScoreLabel->SetText(CurrentText(FormatNumber(localPlayerScore)));
    histogramScoreLabel->SetPosition(x, -(youHeight + ENTRY_MARGIN));
    histogramScoreLabel->SetAlpha(0);
    Body().AddChild(histogramScoreLabel.get());
    // Measured after SetText so that the height is that of the new text; the next label and the
    // dots are placed below it.
    const float scoreHeight = histogramScoreLabel->textRect().height;

    std::int64_t rank = -1;
    // A rank is meaningful here only if the histogram comes from the installed platform's own
    // service and the row holds the very score being shown. Otherwise the percentile would
    // describe another population or another score.
    if (Platform::HasInstance() && board.GetHistogram().ServiceId() == Platform::Instance().Id() && local &&
        local->Rank >= 0 && local->Score == localPlayerScore) {
        rank = local->Rank;
    }
    float y = -(youHeight + scoreHeight + 2.0f * ENTRY_MARGIN);
    // Ranks from 1 to one below the count get a percentile. The last place gets none, and so does
    // a board with a single player.
    if (rank > 0 && rank < board.Count()) {
        histogramScorePercentileLabel->SetText(CurrentText(GetPercentileString(rank, board.Count())));
        histogramScorePercentileLabel->SetPosition(x, -(youHeight + scoreHeight + ENTRY_MARGIN));
        histogramScorePercentileLabel->SetAlpha(0);
        Body().AddChild(histogramScorePercentileLabel.get());
        percentileShown = true;
        y = -(youHeight + scoreHeight + histogramScorePercentileLabel->textRect().height + 2.0f * ENTRY_MARGIN);
    }
    const int geoPartition = PartitionOf(&Scene::MenuGeoPartitionId);
    const Color32 axis = UI::Constants::DARK_GREY.GetColor(GetTheme());
    // Lays dots downwards from under the lowest label until the axis is reached; y falls as it
    // goes. Starting at -60 with the axis at -100 and a spacing of 8, the dots sit at -60, -68,
    // -76, -84 and -92. If the labels already reach the axis there are none.
    for (std::size_t k = 0; y > minHistogramY; ++k) {
        if (k >= histogramYouDots.size()) {
            auto dot = std::make_unique<FInstancedGeoSprite>(GeoFactory::Instance().UnitCircleTiny(), geoPartition, 1);
            dot->SetScale(0.0f);
            dot->SetColor(axis);
            histogramYouDots.push_back(std::move(dot));
        }
        histogramYouDots[k]->SetPosition(x, y);
        Body().AddChild(histogramYouDots[k].get());
        shownYouDots = k + 1;
        y -= HistogramDotSpacing;
    }
    // Restarts only the player's part. The columns keep their own clock, so they do not grow again
    // because of this call.
    localScoreVisibilityTime = 0.0f;
    isHistogramAnimating = true;
}

// Ends one run of columns of the same colour: brings the outline down to the axis at x, fills it,
// and leaves an empty outline for the next run. The run still open after the last column goes into
// the geometry partition, earlier ones into the detail partition.
void LeaderboardPanel::CloseColumnOutline(FPath& outline, float x, const CircadianColor& color, bool last) {
    AddHistogramColumnPathPoint(outline, Vector2(x, minHistogramY));
    std::shared_ptr<FGeo> geo = outline.Fill(FFillType::Concave, std::nullopt, true);
    geo->Build();
    const int partition = PartitionOf(last ? &Scene::MenuGeoPartitionId : &Scene::MenuDetailPartitionId);
    auto sprite = std::make_unique<FGeoSprite>(geo, partition, 0);
    sprite->SetColor(color.GetColor(GetTheme()));
    // The body gets a plain pointer; histogramColumnSprites owns the sprite and must keep it for
    // as long as it is shown.
    Body().AddChild(sprite.get());
    histogramColumnSprites.push_back(std::move(sprite));
    outline = FPath(true);
}

// Advances the graph by u seconds and rebuilds the column sprites from scratch. The animating flag
// is cleared first and set again by whatever is still moving, so it stays false once everything
// has settled. Neighbouring columns of one colour are merged into a single outline.
void LeaderboardPanel::AnimateHistogram(float u) {
    isHistogramAnimating = false;
    histogramVisibilityTime += u;
    histogramColumnSprites.clear();

    int p = -1;
    // The final colour is the default and stays once the colour tween has ended. It cannot show
    // too early, because the player's column has no height until its own delay has passed.
    playerColumnColor = LOCAL_COLOR;
    if (histogramPlayerX >= 0.0f) {
        p = std::clamp(static_cast<int>(std::floor(histogramPlayerX * HISTOGRAM_COLUMN_COUNT)), 0,
                       HISTOGRAM_COLUMN_COUNT);
        // The player's clock starts when the wave of growing columns arrives at column p. A
        // position of 0.5 gives column 13, so the wait is 13 column delays.
        if (histogramVisibilityTime >= static_cast<float>(p) * HISTOGRAM_COLUMN_TWEEN_DELAY) {
            localScoreVisibilityTime += u;
            const float e =
                EaseOut(std::max(0.0f, localScoreVisibilityTime), HISTOGRAM_PLAYER_SCORE_COLOR_TWEEN_DURATION);
            if (e < 1.0f) {
                CircadianColor::LerpInto(playerColumnColor, UI::Constants::DARK_GREY, LOCAL_COLOR, e);
                isHistogramAnimating = true;
            }
        }
    }

    FPath outline(true);
    bool open = false;
    bool previousIsPlayer = false;
    float lastX1 = 0.0f;
    for (int c = 0; c < HISTOGRAM_COLUMN_COUNT; ++c) {
        const float height = histogramColumnHeights[static_cast<std::size_t>(c)];
        // Columns start one delay after another from the left; the clamp keeps those that have not
        // started at time 0.
        const float t = std::max(0.0f, histogramVisibilityTime - static_cast<float>(c) * HISTOGRAM_COLUMN_TWEEN_DELAY);
        // The column's final height picks its tween length between the two limits.
        const float g = EaseOut(t, Mathf::Lerp(HISTOGRAM_MIN_COLUMN_TWEEN_DURATION, HISTOGRAM_MAX_COLUMN_TWEEN_DURATION,
                                               height));
        if (g < 1.0f) {
            isHistogramAnimating = true;
        }
        const bool isPlayer = c == p;
        const float x0 = GraphWidth * static_cast<float>(c) / HISTOGRAM_COLUMN_COUNT;
        // A run ends where the colour changes or where a column has no height yet. It is coloured
        // by the column before this one, hence previousIsPlayer.
        if (open && (isPlayer != previousIsPlayer || g * height <= 0.0f)) {
            CloseColumnOutline(outline, x0, previousIsPlayer ? playerColumnColor : UI::Constants::DARK_GREY, false);
            open = false;
        }
        if (g * height > 0.0f) {
            const float x1 = GraphWidth * static_cast<float>(c + 1) / HISTOGRAM_COLUMN_COUNT;
            if (!open) {
                AddHistogramColumnPathPoint(outline, Vector2(x0, minHistogramY));
                open = true;
            }
            const float top = Mathf::Lerp(minHistogramY, maxHistogramY, g * height);
            // If the previous column has the same top, this corner repeats its right corner and is
            // dropped by AddHistogramColumnPathPoint.
            AddHistogramColumnPathPoint(outline, Vector2(x0, top));
            AddHistogramColumnPathPoint(outline, Vector2(x1, top));
            lastX1 = x1;
        }
        previousIsPlayer = isPlayer;
    }
    // A run still open here contains the last column, so it is closed at the right end of the
    // graph.
    if (open) {
        CloseColumnOutline(outline, lastX1, previousIsPlayer ? playerColumnColor : UI::Constants::DARK_GREY, true);
    }

    // This time is above zero only once the columns have reached the player; until then labels and
    // dots are kept hidden.
    if (localScoreVisibilityTime > 0.0f) {
        const int alpha = static_cast<int>(
            std::ceil(std::clamp(localScoreVisibilityTime / HISTOGRAM_PLAYER_SCORE_ALPHA_TWEEN_DURATION, 0.0f, 1.0f) *
                      255.0f));
        for (Label* label :
             {histogramYouLabel.get(), histogramScoreLabel.get(), histogramScorePercentileLabel.get()}) {
            label->SetAlpha(alpha);
        }
        for (std::size_t k = 0; k < shownYouDots; ++k) {
            // Progress of one dot. Dot 0 starts after one delay, dot 1 after two, so the line
            // grows from the labels down to the axis. Negative progress is clamped to a scale of
            // 0.
            const float v = (localScoreVisibilityTime -
                             HISTOGRAM_PLAYER_SCORE_DOT_TWEEN_DELAY * static_cast<float>(k + 1)) /
                            HISTOGRAM_PLAYER_SCORE_DOT_TWEEN_DURATION;
            histogramYouDots[k]->SetScale(std::clamp(v * HistogramDotSize * 0.5f, 0.0f, 1.0f));
            if (v < 1.0f) {
                isHistogramAnimating = true;
            }
        }
    } else {
        for (Label* label :
             {histogramYouLabel.get(), histogramScoreLabel.get(), histogramScorePercentileLabel.get()}) {
            label->SetAlpha(0);
        }
        for (std::size_t k = 0; k < shownYouDots; ++k) {
            histogramYouDots[k]->SetScale(0.0f);
        }
    }
}
