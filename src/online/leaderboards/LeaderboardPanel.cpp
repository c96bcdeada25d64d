/*
 * Rebuilds its whole content from stored state on each draw: DrawPanel empties the body, then
 * builds either the table or the graph, depending on selectedFilter. SetLeaderboard swaps the
 * board, hooks its two signals and makes the filter buttons but draws nothing; button releases,
 * RefreshLeaderboard, SetDefaultScore and the signal handlers are what lead to DrawPanel.
 * localPlayerScore and localPlayerRank outlive a draw, so the player's own row can be shown while
 * the board is loading or has failed. Between draws, Update moves the loading disc and the graph
 * animation on. Row heights are measured once, in the constructor, and the places of the buttons
 * and the graph derive from them.
 */
#include "online/leaderboards/LeaderboardPanel.h"

#include "base/BuildFlags.h"
#include "base/Debug.h"
#include "content/Theme.h"
#include "content/UIConstants.h"
#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "framework/FGeoSprite.h"
#include "framework/FInstancedGeoSprite.h"
#include "framework/Scene.h"
#include "framework/text/FontDatabase.h"
#include "geometry/GeoFactory.h"
#include "online/leaderboards/Histogram.h"
#include "platform/Platform.h"
#include "simulation/common/TimeInterval.h"
#include "text/Locale.h"
#include "text/LocaleDatabase.h"
#include "ui/FontMetrics.h"
#include "ui/Icon.h"
#include "ui/IconCircleRadioButton.h"
#include "ui/Label.h"

#include <algorithm>
#include <cmath>

const CircadianColor LeaderboardPanel::LOCAL_COLOR{Color32(250, 207, 203, 255), Color32(52, 91, 138, 255)};
const CircadianColor LeaderboardPanel::FRIEND_COLOR{Color32(249, 222, 220, 255), Color32(48, 64, 84, 255)};

namespace {

// The current locale can be null, so text made here falls back to the fallback locale.
std::shared_ptr<const Locale> CurrentOrFallback() {
    const LocaleDatabase& locales = LocaleDatabase::Instance();
    return locales.CurrentLocale() ? locales.CurrentLocale() : locales.FallbackLocale();
}

LocalizedString Text(const std::string& text) {
    return LocalizedString(CurrentOrFallback(), text);
}

// With no current locale the layout is left-to-right, whatever the fallback locale's direction is.
bool IsRightToLeft() {
    const auto& locale = LocaleDatabase::Instance().CurrentLocale();
    return locale && locale->TextDirection() == TextDirection::RIGHT_TO_LEFT;
}

void EngineInfo(const std::string& line) {
    Engine::Get().Log().Info(line);
}

// Takes the Scene getter as a member pointer so that the null check on the current scene sits in
// one place; -1 stands for no scene.
int PartitionOf(int (Scene::*id)() const) {
    Scene* scene = Scene::Current();
    return scene ? (scene->*id)() : -1;
}

// True when exactly one of the four filter bits is set. A combination such as 1 | 2 = 3 gives
// false, and so does 0. BuildFilterButtons makes no buttons for a single filter, as there is
// nothing to switch between.
bool IsSingleFilter(LeaderboardFilter set) {
    const int v = static_cast<int>(set);
    return v == 1 || v == 2 || v == 4 || v == 8;
}

} // namespace

// ---- Class constants ----

float LeaderboardPanel::LoadingIndicatorSize() {
    return BuildFlags::IsMobile ? 70.0f : 30.0f;
}
Font* LeaderboardPanel::HeadingFont() {
    return FontDatabase::Helvetica24Bold;
}
Font* LeaderboardPanel::EntryFont() {
    return FontDatabase::Helvetica24D;
}
Font* LeaderboardPanel::LocalEntryFont() {
    return FontDatabase::Helvetica24;
}
Font* LeaderboardPanel::NotchFont() {
    return FontDatabase::HelveticaNeue18;
}
Font* LeaderboardPanel::PercentileFont() {
    return FontDatabase::Helvetica18;
}
Font* LeaderboardPanel::MessageFont() {
    return BuildFlags::IsMobile ? FontDatabase::Helvetica28 : FontDatabase::Helvetica24;
}
Font* LeaderboardPanel::NumberFont() {
    return FontDatabase::HelveticaNeue24;
}
// Half the difference in line height centres the name on the taller or shorter digits beside it,
// and 2 more units are added. Line heights of 30 for numbers and 26 for names would give 2 + 2 =
// 4, which AddEntry subtracts from the name's y.
float LeaderboardPanel::NAME_Y_OFFSET() {
    return (FontMetrics::CurrentLineHeight(NumberFont()) - FontMetrics::CurrentLineHeight(EntryFont())) * 0.5f + 2.0f;
}

// ---- Construction ----

LeaderboardPanel::LeaderboardPanel(const Theme* panelTheme, Leaderboard* board)
    : Panel(panelTheme, PanelWidth, false, nullptr) {
    MakeHistogramNodes();
    // Must run before the positions below are computed, because it fills headerRowHeight and
    // entryRowHeight.
    MeasurePanel();
    filterPanel = std::make_unique<Panel>(panelTheme, LeaderboardWidth, false, nullptr);
    filterPanel->CreateButtonContext();
    // Y decreases downwards, so this is one margin below the header and a full table of 11 rows.
    // The buttons keep this place however few rows are drawn.
    filterPanel->SetPosition(0.0f, -(MODE_BUTTON_MARGIN + headerRowHeight + entryRowHeight * MaxNumRows));
    Body().AddChild(filterPanel.get());
    // The graph's lower edge lies ten rows below the header and its upper edge 1.667 rows below
    // it. With a header of 40 and rows of 36 that is -400 and about -100.
    minHistogramY = -(headerRowHeight + (MaxNumRows - 1) * entryRowHeight);
    maxHistogramY = -(headerRowHeight + 1.667f * entryRowHeight);
    CreateButtonContext();
    errorPanel = std::make_unique<Panel>(panelTheme, LeaderboardWidth, false, nullptr);
    // Comes last because BuildFilterButtons fills filterPanel and its button context. A score of
    // -1 means that none is known yet.
    SetLeaderboard(board, -1);
}

LeaderboardPanel::~LeaderboardPanel() {
    // The signal handlers capture this panel, so both are cut before any node is taken down.
    leaderboardConnection.Disconnect();
    histogramConnection.Disconnect();
    // The nodes this panel owns leave the body before the body's own go.
    Body().RemoveAllChildren();
    // The loading disc is a child of the panel itself, not of the body, so emptying the body does
    // not detach it.
    RemoveAllChildren();
}

// Lays out a throwaway header and one row of digits, reads the cursor after each, and clears them
// again. The first reading is the header height including its line; the second minus the first is
// the height of one row.
void LeaderboardPanel::MeasurePanel() {
    Clear();
    AddText(StringKey(StringId::RANK), HeadingFont(), UI::Constants::BLACK, TextHeight::LINE, 0.0f, 0.0f, false,
            TextJustification::DontBreak);
    AddLine(0.0f, HeaderLineTopMargin, HeaderLineBottomMargin);
    headerRowHeight = Cursor();
    // Same font and margins as the rank and score in AddEntry, so the measured height matches a
    // real row. A change to either place needs the same change in the other.
    AddText(Text("1234567890"), NumberFont(), UI::Constants::DARK_GREY, TextHeight::LINE, ENTRY_MARGIN, ENTRY_MARGIN,
            false, TextJustification::DontBreak);
    entryRowHeight = Cursor() - headerRowHeight;
    Clear();
}

// ---- Boards and filters ----

void LeaderboardPanel::SetLeaderboard(Leaderboard* newLeaderboard, int defaultScore) {
    if (newLeaderboard != leaderboard) {
        // The old board's signals are dropped before the pointer changes, so its handlers can't
        // run against the new board.
        leaderboardConnection.Disconnect();
        histogramConnection.Disconnect();
        leaderboard = newLeaderboard;
        if (leaderboard) {
            leaderboardConnection =
                leaderboard->SignalChange.Connect([this](Leaderboard& board) { OnLeaderboardChange(board); });
            histogramConnection = leaderboard->GetHistogram().StateChanged.Connect([this] { OnHistogramStateChanged(); });
        }
    }
    localPlayerScore = defaultScore;
    // The rank belonged to the earlier board; DrawLeaderboard fills it again from the board's
    // local entry.
    localPlayerRank = -1;
    if (leaderboard) {
        BuildFilterButtons();
    }
}

void LeaderboardPanel::BuildFilterButtons() {
    const LeaderboardFilter filters = leaderboard->SupportedFilters();
    // Boards with the same set of views share the buttons, so the chosen filter survives a switch
    // between them.
    if (filters == supportedFilters) {
        return;
    }
    // The panel and the raw pointers let go of the buttons before ownedFilterButtons destroys
    // them.
    filterPanel->Clear();
    filterButtons.clear();
    ownedFilterButtons.clear();
    histogramButton = surroundingScoresButton = friendsButton = globalButton = nullptr;
    supportedFilters = filters;
    // A single view gets no buttons, so nothing would pick the filter; it is set here.
    // currentlyShownFilter is set as well because the signal handlers branch on it before the
    // first draw.
    if (IsSingleFilter(filters)) {
        selectedFilter = filters;
        currentlyShownFilter = filters;
        return;
    }
    // The order of these four checks sets the left-to-right order of the buttons, and also the
    // default view: the first one added becomes the selection if there was none.
    if (HasFilter(filters, LeaderboardFilter::Histogram)) {
        AddFilterButton(static_cast<int>(Icon::Type::HISTOGRAM), LeaderboardFilter::Histogram);
        histogramButton = filterButtons.back();
    }
    if (HasFilter(filters, LeaderboardFilter::PlayerCentred)) {
        AddFilterButton(static_cast<int>(Icon::Type::SURROUNDING_ENTRIES), LeaderboardFilter::PlayerCentred);
        surroundingScoresButton = filterButtons.back();
    }
    if (HasFilter(filters, LeaderboardFilter::Friends)) {
        AddFilterButton(static_cast<int>(Icon::Type::FRIENDS), LeaderboardFilter::Friends);
        friendsButton = filterButtons.back();
    }
    if (HasFilter(filters, LeaderboardFilter::Global)) {
        AddFilterButton(static_cast<int>(Icon::Type::GLOBE), LeaderboardFilter::Global);
        globalButton = filterButtons.back();
    }
    if (!filterButtons.empty()) {
        filterButtons.front()->SetIsSelected(true);
    }
}

void LeaderboardPanel::AddFilterButton(int iconType, LeaderboardFilter filter) {
    auto icon = std::make_unique<Icon>(GetTheme(), static_cast<Icon::Type>(iconType), UI::Constants::WHITE, false,
                                       48.0f, 1);
    auto button = std::make_unique<IconCircleRadioButton>(std::move(icon), filterPanel->GetButtonContext());
    button->SetColor(UI::Constants::WHITE);
    button->SignalRelease.Connect([this, filter](UI::Button*, const FTouch*) { SetFilter(filter); });
    const Rect dims = button->Dimensions();
    const float made = static_cast<float>(filterButtons.size());
    // The position is the button's centre, with one margin before the first button and between
    // neighbours. For buttons 60 wide, the third has made = 2 and lands at 30 + 10 + 70 * 2 = 180.
    const Vector2 at(dims.width / 2.0f + MODE_BUTTON_MARGIN + (dims.width + MODE_BUTTON_MARGIN) * made,
                     -0.6f * dims.height);
    filterPanel->AddElement(*button, at);
    // The raw pointer has to be taken before the move on the next line empties `button`.
    filterButtons.push_back(button.get());
    ownedFilterButtons.push_back(std::move(button));
    if (selectedFilter == LeaderboardFilter::None) {
        selectedFilter = filter;
        currentlyShownFilter = filter;
    }
}

void LeaderboardPanel::SetFilter(LeaderboardFilter newFilter) {
    EngineInfo(Veldra::FormatV("LeaderboardPanel.SetFilter to {0} from {1}.", newFilter, selectedFilter));
    // Releasing the button of the current filter causes no redraw, so a running graph animation
    // isn't restarted.
    if (newFilter == selectedFilter) {
        return;
    }
    selectedFilter = newFilter;
    DrawPanel();
}

// Can be called at any time and in any state: it drops everything from the previous draw first.
// The rows, the disc and the message are then rebuilt as the current board state requires.
void LeaderboardPanel::DrawPanel() {
    Veldra::Debug::Log("LeaderboardPanel.DrawPanel");
    Clear();
    // Cleared with the body: the loading disc and the message are drawn again where still due.
    RemoveLoadingIndicator();
    errorMessageShown = false;
    drawnRows.clear();
    separatorCount = 0;
    // -1 means not visible. Update animates the graph, and OnLeaderboardChange adds the player's
    // score to it, only from 0 upwards.
    histogramVisibilityTime = -1.0f;
    localScoreVisibilityTime = -1.0f;
    StopHistogram();
    // Has to be added again on each draw, since the body was emptied above.
    Body().AddChild(filterPanel.get());
    if (selectedFilter == LeaderboardFilter::Histogram) {
        DrawHistogram();
    } else {
        DrawLeaderboard();
    }
}

// ---- The table ----

void LeaderboardPanel::DrawLeaderboard() {
    histogramVisibilityTime = -1.0f;
    currentlyShownFilter = selectedFilter;
    rowCount = 0;

    BeginRow();
    Label* rank = AddText(StringKey(StringId::RANK), HeadingFont(), UI::Constants::BLACK, TextHeight::LINE, 0.0f, 0.0f,
                          false, TextJustification::DontBreak);
    // A long translated heading widens the rank column and pushes the names along. A heading 70
    // wide gives max(95, 85) = 95 and playerX = 110; one 100 wide gives 115 and playerX = 130.
    const float rankWidth = std::max(MinRankWidth, rank->textRect().width + MARGIN);
    Label* player = AddText(StringKey(StringId::PLAYER), HeadingFont(), UI::Constants::BLACK, TextHeight::LINE, 0.0f,
                            0.0f, false, TextJustification::DontBreak);
    Label* passengers = AddText(StringKey(StringId::PASSENGERS), HeadingFont(), UI::Constants::BLACK, TextHeight::LINE,
                                0.0f, 0.0f, false, TextJustification::DontBreak);
    // Kept in a member because AddEntry aligns its rows by it and by playerX; header and rows must
    // agree within one draw.
    reverseText = IsRightToLeft();
    if (!reverseText) {
        rank->SetX(MARGIN);
        playerX = rankWidth + MARGIN;
        player->SetX(playerX);
        passengers->SetX(Width() - passengers->textRect().width - MARGIN);
    } else {
        // With the anchor at 1, x is a label's right edge. Rank ends at 635, 15 short of the 650
        // wide panel, and names end at 620 - 95 - 15 = 510 for the minimum rank width. The
        // passengers heading ends at its own width + 15, so it starts at 15.
        rank->SetAnchorX(1.0f);
        rank->SetX(LeaderboardWidth + MARGIN);
        playerX = LeaderboardWidth - rankWidth - MARGIN;
        player->SetAnchorX(1.0f);
        player->SetX(playerX);
        passengers->SetAnchorX(1.0f);
        passengers->SetX(passengers->textRect().width + MARGIN);
    }
    EndRow();
    AddLine(0.0f, HeaderLineTopMargin, HeaderLineBottomMargin);
    if (!leaderboard) {
        return;
    }

    // Without a platform instance the state is NotSupported. The login branch below can therefore
    // use the instance without testing for it again.
    const PlatformLeaderboardState platformState =
        Platform::HasInstance() ? Platform::Instance().LeaderboardState() : PlatformLeaderboardState::NotSupported;
    const LeaderboardState boardState = leaderboard->State();
    const bool suppressErrors = Platform::HasInstance() && Platform::Instance().SuppressOfflineErrors();
    if (platformState == PlatformLeaderboardState::NotSupported) {
        Veldra::Debug::Log("LeaderboardPanel.DrawLeaderboard: not supported on this platform, drawing cached player entry.");
        RemoveLoadingIndicator();
        AddCachedLocalPlayerEntry();
        return;
    }
    if (platformState == PlatformLeaderboardState::NotLoggedIn ||
        platformState == PlatformLeaderboardState::CannotLogIn) {
        Veldra::Debug::Log("LeaderboardPanel.DrawLeaderboard: player is not logged in.");
        RemoveLoadingIndicator();
        AddCachedLocalPlayerEntry();
        SetBottomMargin(0.0f);
        // Moves the cursor down to at least 150 before the platform adds its login elements, also
        // when there was no cached row to draw.
        SetCursor(std::max(Cursor(), 150.0f));
        Platform::Instance().AddLoginInterfaceToLeaderboard(*this);
        return;
    }
    if (boardState == LeaderboardState::Error || platformState == PlatformLeaderboardState::NotAvailable) {
        Veldra::Debug::Log("LeaderboardPanel.DrawLeaderboard: leaderboard error, drawing cached player entry.");
        RemoveLoadingIndicator();
        AddCachedLocalPlayerEntry();
        // Suppression drops just the message; the cached row above is drawn either way.
        if (!suppressErrors) {
            AddWhitespace(50.0f);
            AddErrorMessage(StringId::LEADERBOARD_CONNECTION_ERROR);
        }
        return;
    }
    if (boardState == LeaderboardState::Waiting || boardState == LeaderboardState::Loading) {
        Veldra::Debug::Log("LeaderboardPanel.DrawLeaderboard: waiting for leaderboard load.");
        AddCachedLocalPlayerEntry();
        // DrawPanel has just removed the disc, so this call creates a new one and restarts its
        // timer. From then on Update keeps it turning.
        UpdateLoadingIndicator();
        return;
    }
    Veldra::Debug::Log("LeaderboardPanel.DrawLeaderboard: all data present.");
    RemoveLoadingIndicator();

    const std::vector<LeaderboardEntry> rows = leaderboard->GetFilteredEntries(selectedFilter);
    bool seenPlayer = false;
    std::int64_t lastRank = -1;
    for (int i = 0; i < static_cast<int>(rows.size()) && i < MaxNumRows; ++i) {
        const LeaderboardEntry& row = rows[static_cast<std::size_t>(i)];
        if (row.Type == LeaderboardEntryType::LOCAL) {
            localPlayerScore = row.Score;
            seenPlayer = true;
        }
        // The LOCAL check comes first, so a player who is in the eleventh row is drawn there as
        // usual. Otherwise ten rows are drawn and the eleventh is left for the call after the
        // loop; without this, AddEntry would refuse the player's row as one too many.
        if (i == MaxNumRows - 1 && !seenPlayer) {
            continue; // the last line stays free for the player's own row
        }
        AddEntry(row);
        lastRank = row.Rank;
    }
    if (!seenPlayer) {
        // With no local entry on the board, the score and rank known so far are used.
        if (const LeaderboardEntry* local = leaderboard->GetLocalEntry()) {
            localPlayerScore = local->Score;
            localPlayerRank = local->Rank;
        }
        // A line marks a gap in the ranking. After ranks 1 to 10, a player ranked 40 is set apart,
        // one ranked 11 follows directly, and an unknown rank (-1) is set apart too. An empty
        // table has lastRank = -1 and gets no line.
        if (lastRank >= 0 && (localPlayerRank < 0 || localPlayerRank > lastRank + 1)) {
            AddSeparator();
        }
        // Unlike the cached variant, this adds the row even without a score, with a dash in its
        // place.
        AddLocalPlayerEntry();
    }
    if (leaderboard->IsDailyChallenge() && Platform::HasInstance() && !Platform::Instance().HasDailyLeaderboard()) {
        const std::shared_ptr<const Locale> locale = LocaleDatabase::Instance().CurrentLocale();
        // The message is shown just where the current locale has the string; the fallback locale
        // isn't consulted.
        if (locale && locale->HasString(StringKey(StringId::DAILY_UPGRADE_REQUEST))) {
            AddWhitespace(50.0f);
            AddErrorMessage(StringId::DAILY_UPGRADE_REQUEST);
        }
    }
}

// Counted apart from the rows, so a separator doesn't use up one of the 11.
void LeaderboardPanel::AddSeparator() {
    AddLine(0.0f, 0.0f, 0.0f);
    ++separatorCount;
}

// Adds one row and records its texts in drawnRows. The columns rely on playerX and reverseText
// from the header, so DrawLeaderboard must have laid that out first. A full table asserts, draws
// nothing and returns false.
bool LeaderboardPanel::AddEntry(const LeaderboardEntry& entry) {
    if (rowCount >= MaxNumRows) {
        Veldra::Debug::Assert(false, "LeaderboardPanel: Attempt to add row {0} failed because this panel already has {1} rows.",
                              entry.ToString(), rowCount);
        return false;
    }
    ++rowCount;
    const bool local = entry.Type == LeaderboardEntryType::LOCAL;
    std::string name = entry.Name;
    Font* nameFont = EntryFont();
    if (local) {
        // The player's own row shows the localized word for "you" and ignores entry.Name, which is
        // why AddLocalPlayerEntry can pass an empty name.
        name = Label::Lookup(StringKey(StringId::YOU)).Text();
        nameFont = LocalEntryFont();
        // The percentile is added when the rank lies beyond the 11 table rows. An unknown rank of
        // -1 fails this test, so no percentile is made from it.
        if (entry.Rank > MaxNumRows && leaderboard && leaderboard->Count() > 10) {
            name += " " + GetPercentileString(entry.Rank, leaderboard->Count());
        }
    }
    DrawnRow drawn;
    // Ranks start at 1, while a score of 0 is a real score; just negative scores become a dash.
    drawn.rank = entry.Rank < 1 ? "-" : std::to_string(entry.Rank);
    drawn.name = name;
    drawn.score = entry.Score < 0 ? "- " : std::to_string(entry.Score) + " ";
    drawn.isLocal = local;
    drawn.isFriend = entry.Type == LeaderboardEntryType::FRIEND;

    BeginRow();
    Label* rank = AddText(Text(drawn.rank), NumberFont(), UI::Constants::DARK_GREY, TextHeight::LINE, ENTRY_MARGIN,
                          ENTRY_MARGIN, false, TextJustification::DontBreak);
    // A player's name is shown in whatever script it is written in: the current locale's fonts first.
    Label* nameLabel = AddText(Text(name), nameFont, UI::Constants::DARK_GREY, TextHeight::LINE, ENTRY_MARGIN,
                               ENTRY_MARGIN, false, TextJustification::DontBreak);
    Label* score = AddText(Text(drawn.score), NumberFont(), UI::Constants::DARK_GREY, TextHeight::LINE, ENTRY_MARGIN,
                           ENTRY_MARGIN, false, TextJustification::DontBreak);
    nameLabel->SetY(nameLabel->y() - NAME_Y_OFFSET());
    // The x positions are set after the labels exist because the score's place depends on the
    // width of its text.
    if (!reverseText) {
        rank->SetX(MARGIN);
        nameLabel->SetX(playerX);
        score->SetX(Width() - score->textRect().width - MARGIN);
    } else {
        rank->SetAnchorX(1.0f);
        rank->SetX(MARGIN + LeaderboardWidth);
        nameLabel->SetAnchorX(1.0f);
        nameLabel->SetX(playerX);
        // No anchor change here: the score starts at the left margin, under the passengers
        // heading, whose left edge is also at 15.
        score->SetX(MARGIN);
    }
    // The player's own colour is tested first; rows that are neither local nor a friend's get no
    // background.
    const CircadianColor* background = local                                          ? &LOCAL_COLOR
                                       : entry.Type == LeaderboardEntryType::FRIEND ? &FRIEND_COLOR
                                                                                      : nullptr;
    EndRow(background);
    drawnRows.push_back(std::move(drawn));
    return true;
}

void LeaderboardPanel::AddLocalPlayerEntry() {
    AddEntry(LeaderboardEntry("", LeaderboardEntryType::LOCAL, localPlayerScore, localPlayerRank));
}

void LeaderboardPanel::AddCachedLocalPlayerEntry() {
    // 0 counts as a score and gets a row; -1 means none is known.
    if (localPlayerScore >= 0) {
        AddLocalPlayerEntry();
    }
}

// Up to 5% the figure is exact to one percent, up to 50% it is rounded up to a step of 5, and
// beyond that it is counted from the bottom. Of 1000 players, rank 40 gives top 4, rank 123 gives
// 13 and so top 15, and rank 800 gives bottom 105 - 80 = 25.
std::string LeaderboardPanel::GetPercentileString(std::int64_t entryRank, int rankCount) {
    // With no ranked players x is 100, which ends as bottom 5. The clamp below does the same for a
    // rank greater than the count, and lifts a rank of 0 to top 1.
    const double x = rankCount > 0 ? static_cast<double>(entryRank) / rankCount * 100.0 : 100.0;
    const int p = static_cast<int>(std::clamp(std::ceil(x), 1.0, 100.0));
    const int p5 = static_cast<int>(std::ceil(p / 5.0)) * 5;
    StringKey key;
    if (x <= 5.0) {
        key = StringKey(StringId::TOP_PERCENTILE,
                        MakeStringParameters({{StringParameterId::PERCENTILE, std::to_string(p)}}));
    } else if (x <= 50.0) {
        key = StringKey(StringId::TOP_PERCENTILE,
                        MakeStringParameters({{StringParameterId::PERCENTILE, std::to_string(p5)}}));
    } else {
        // 105 rather than 100, because p5 is the upper end of its step: the last step, 96 to 100,
        // becomes bottom 5 instead of bottom 0.
        key = StringKey(StringId::BOTTOM_PERCENTILE,
                        MakeStringParameters({{StringParameterId::PERCENTILE, std::to_string(105 - p5)}}));
    }
    const std::string text = Label::Lookup(key).Text();
    return IsRightToLeft() ? ")" + text + "(" : "(" + text + ")";
}

// ---- Loading disc and message ----

void LeaderboardPanel::UpdateLoadingIndicator() {
    const int frame = Engine::Get().Time().FrameCount();
    // Logs when a disc first appears and then about once every 60 frames, not on each rebuild.
    if (!loadingIndicator || frame % 60 == 0) {
        Veldra::Debug::Log("LeaderboardPanel.UpdateLoadingIndicator, {0}s elapsed", timeSinceLoad);
    }
    if (loadingIndicator) {
        loadingIndicator.reset();
    } else {
        timeSinceLoad = 0.0f;
    }
    // One turn takes five seconds: at 7 seconds the remainder is 2 and the fraction 0.4.
    const float fraction = std::fmod(timeSinceLoad, 5.0f) / 5.0f;
    loadingIndicator = GeoFactory::GetLoadingIndicator(LoadingIndicatorSize(), fraction,
                                                       PartitionOf(&Scene::MenuGeoPartitionId), 1);
    loadingIndicator->SetColor(GetTheme() ? GetTheme()->UiGreyColor().GetColor(GetTheme())
                                          : UI::Constants::GREY.Resolve());
    loadingIndicator->SetPosition(0.0f, -280.0f);
    // Centred on the panel (the body's origin is its left edge).
    AddChild(loadingIndicator.get());
}

void LeaderboardPanel::RemoveLoadingIndicator() {
    loadingIndicator.reset();
}

// Places the message at the cursor, below what has been drawn so far, so whitespace must be added
// before the call. The panel is refilled each time and holds one message.
void LeaderboardPanel::AddErrorMessage(StringId message) {
    errorPanel->Clear();
    Label* label = errorPanel->AddText(StringKey(message), MessageFont(), UI::Constants::BLACK, TextHeight::LINE, 0.0f,
                                       0.0f, false, TextJustification::Center);
    label->SetAnchorX(0.5f);
    label->SetX(errorPanel->Width() / 2.0f);
    errorPanel->SetPosition((Width() - errorPanel->Width()) / 2.0f, -Cursor());
    Body().AddChild(errorPanel.get());
    errorMessageShown = true;
}

void LeaderboardPanel::RemoveErrorMessage() {
    errorPanel->Clear();
    errorMessageShown = false;
}

// ---- Signals, frame and theme ----

void LeaderboardPanel::OnLeaderboardChange(Leaderboard& board) {
    Veldra::Debug::Log("LeaderboardPanel.OnLeaderboardChange to state {0} with local score? {1}, with selected filter: "
                       "{2}, current filter: {3}, listening to refresh: {4}.",
                       board.State(), board.HasLocalScore(), selectedFilter, currentlyShownFilter,
                       histogramIsReadyToRefresh);
    if (currentlyShownFilter != LeaderboardFilter::Histogram) {
        // The graph must already be visible and the board must have the player's score; until then
        // the signal has no effect here.
        DrawPanel();
    } else if (board.State() == LeaderboardState::Ready && board.HasLocalScore() && histogramIsReadyToRefresh &&
               histogramVisibilityTime >= 0.0f) {
        DrawPlayerScore(board);
    }
}

void LeaderboardPanel::OnHistogramStateChanged() {
    Veldra::Debug::Log("LeaderboardPanel.OnHistogramStateChanged to {0}, with selected filter: {1}, current filter: "
                       "{2}, listening to refresh: {3}.",
                       leaderboard ? EnumName(leaderboard->GetHistogram().State()) : std::string_view(),
                       selectedFilter, currentlyShownFilter, histogramIsReadyToRefresh);
    // In a table view a histogram change needs no redraw, as nothing of it is on screen.
    if (currentlyShownFilter == LeaderboardFilter::Histogram && histogramIsReadyToRefresh) {
        DrawPanel();
    }
}

void LeaderboardPanel::RefreshLeaderboard() {
    DrawPanel();
    // Set after the draw, so on the first refresh a histogram signal raised while drawing does not
    // start a second draw inside it.
    histogramIsReadyToRefresh = true;
}

// A score held by the board itself replaces this value during the draw, once its data is ready.
void LeaderboardPanel::SetDefaultScore(int value) {
    localPlayerScore = value;
    DrawPanel();
}

void LeaderboardPanel::Update(const TimeInterval& time) {
    if (loadingIndicator) {
        // The time is advanced first, because the disc is rebuilt from it on the next line.
        timeSinceLoad += time.Delta();
        UpdateLoadingIndicator();
    }
    // Both conditions are needed: an animation in progress and a graph that has become visible.
    if (isHistogramAnimating && histogramVisibilityTime >= 0.0f) {
        AnimateHistogram(time.UnsyncedDelta());
    }
    if (leaderboard) {
        // Checked every frame while there is a board, also when the table is shown.
        leaderboard->GetHistogram().CheckDataExpiry();
    }
}

void LeaderboardPanel::Release() {
    // Disconnects the signals first, so no board change can redraw the panel while it is being
    // released.
    SetLeaderboard(nullptr, -1);
    filterPanel->Release();
    Panel::Release();
}

void LeaderboardPanel::HandleThemeChanged(const Theme* newTheme) {
    Panel::HandleThemeChanged(newTheme);
    for (IconCircleRadioButton* button : filterButtons) {
        button->HandleThemeChanged(newTheme);
    }
    // The sprites hold a resolved colour and need a new one for each theme, whereas the labels
    // below are given the theme-dependent colour itself. The graph's nodes are recoloured even
    // while the table is shown, so they are right when the graph next appears.
    const Color32 axis = UI::Constants::DARK_GREY.GetColor(newTheme);
    for (const auto& notch : histogramNotchSprites) {
        notch->SetColor(axis);
    }
    histogramAxisSprite->SetColor(axis);
    for (const auto& label : histogramNotchLabels) {
        label->SetTextColor(UI::Constants::DARK_GREY);
    }
}
