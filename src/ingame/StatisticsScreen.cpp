/*
 * Keeps a column of checkboxes beside a plotting area and decides which few statistics are drawn
 * there, in which line colour, and which one is selected. A checkbox change runs through Toggle
 * into SetStatisticVisibility, which fills a slot or clears it; the line buttons find their
 * statistic through the same slots. Slots hold indices into the statistics list, whose order is
 * that of the enum. Graphs are made on entering the screen, kept while the history is unchanged,
 * and must be released before the button context they belong to is replaced.
 */
#include "ingame/StatisticsScreen.h"

#include "content/CityDefinition.h"
#include "content/Theme.h"
#include "content/UIConstants.h"
#include "framework/FGeo.h"
#include "framework/FGeoSprite.h"
#include "framework/FPath.h"
#include "framework/Scene.h"
#include "ingame/InGameLayout.h"
#include "ingame/StatisticsCheckbox.h"
#include "ingame/StatisticsGraph.h"
#include "simulation/City.h"
#include "simulation/Game.h"
#include "simulation/common/IGameInterface.h"
#include "ui/AnimButton.h"
#include "ui/ButtonContext.h"
#include "ui/Label.h"
#include "ui/Panel.h"

#include <algorithm>

namespace {

// A filled rectangle from (x0, y0) to (x1, y1).
std::shared_ptr<FGeo> FilledRectangle(float x0, float y0, float x1, float y1) {
    FPath path(true);
    path.AddPoint({x0, y0});
    path.AddPoint({x0, y1});
    path.AddPoint({x1, y1});
    path.AddPoint({x1, y0});
    std::shared_ptr<FGeo> geo = path.Fill(FFillType::TriangleFan, std::nullopt, false);
    if (geo) {
        geo->Build();
    }
    return geo;
}

Color32 WithAlpha(Color32 c, int alpha) {
    return Color32(c.r, c.g, c.b, static_cast<std::uint8_t>(alpha));
}

} // namespace

// ---- ViewableStatistic ----

ViewableStatistic::ViewableStatistic(Game& ownerGame, StatisticsScreen& ownerScreen, Statistic shown)
    : statistic(shown), game(ownerGame), screen(ownerScreen) {}

ViewableStatistic::~ViewableStatistic() {
    // The graph may still sit in the screen's frame and has to be taken out before it is
    // destroyed. ReleaseGraph does nothing when there is none, so an earlier release does no harm.
    ReleaseGraph();
}

StatisticsGraph& ViewableStatistic::BuildGraph(ButtonContext* context, Rect rect) {
    ReleaseGraph();
    graph = std::make_unique<StatisticsGraph>(game.Statistics(), statistic, context, rect);
    // Has to come before the first Show, which makes the graph's text label with the theme it
    // holds then.
    graph->HandleThemeChanged(screen.GetTheme());
    return *graph;
}

void ViewableStatistic::ReleaseGraph() {
    if (!graph) {
        return;
    }
    // Released and detached first, as the frame only refers to the graph while this object owns
    // it.
    graph->Release();
    graph->RemoveFromContainer();
    graph.reset();
}

bool ViewableStatistic::IsVisible() const {
    return graph && graph->isVisible();
}

void ViewableStatistic::SetIsVisible(bool value) {
    if (!graph) {
        return;
    }
    if (value) {
        graph->Show();
        return;
    }
    // Deselecting comes before hiding, because a hidden graph ignores selection changes and would
    // keep its enlarged dots and point label for the next time it is shown.
    if (graph->IsSelected()) {
        graph->SetIsSelected(false);
    }
    graph->SetIsVisible(false);
}

void ViewableStatistic::SetLineIndex(int value) {
    // The index stays after the statistic is hidden, so it says which line is in use only for
    // statistics held in a slot.
    lineIndex = value;
    const Theme* theme = screen.GetTheme();
    const Color32 color = theme ? theme->GetLineColor(lineIndex, false) : Color32(255, 0, 0, 255);
    if (checkbox) {
        checkbox->SetSelectedColor(color);
    }
    if (graph) {
        graph->SetColor(color);
    }
}

bool ViewableStatistic::IsSelected() const {
    return graph && graph->IsSelected();
}

void ViewableStatistic::SetIsSelected(bool value) {
    if (graph) {
        graph->SetIsSelected(value);
    }
}

void ViewableStatistic::UpdateInput() {
    if (graph) {
        graph->UpdateInput();
    }
}

void ViewableStatistic::HandleThemeChanged(const Theme* theme) {
    if (graph) {
        graph->HandleThemeChanged(theme);
    }
}

void ViewableStatistic::Toggle(::Checkbox* box) {
    screen.SetStatisticVisibility(statistic, box->IsChecked());
}

// ---- StatisticsScreen ----

StatisticsScreen::StatisticsScreen(Game& played)
    : PostGameScreen(played), panel(std::make_unique<Panel>(theme, 0.0f, true, nullptr)) {

    // The screen height in the frame's own units. With h at 1000 the divider runs from -250 to 250
    // and the graphs from -275 to 275.
    const float h = 2.0f * InGameLayout::HalfScreen().y / InGameLayout::AspectScale();
    dividerYMin = -h / 4.0f;
    dividerYMax = h / 4.0f;
    graphYMin = -0.275f * h;
    graphYMax = 0.275f * h;

    // One entry for each enum value, in order and including those without a checkbox, so that the
    // value can serve as the index.
    for (int i = 0; i < GameStatistics::StatisticCount; ++i) {
        statistics.push_back(std::make_unique<ViewableStatistic>(played, *this, static_cast<Statistic>(i)));
    }
    for (const auto& viewable : statistics) {
        const StatisticDefinition& definition = played.Statistics().GetStatisticDefinition(viewable->GetStatistic());
        if (!definition.IsVisible()) {
            continue;
        }
        // The callback keeps a plain pointer, which stays good because each entry is held by its
        // own unique_ptr and never moves.
        ViewableStatistic* v = viewable.get();
        AddStatisticsCheckbox(
            *panel, definition.Label(), false, [v](Checkbox* box) { v->Toggle(box); }, v->LabelSlot(),
            v->CheckboxSlot());
    }
    // Comes after the last checkbox, which needs a panel still being built; the width used below
    // is known only from here on.
    panel->Build(1.0f, 0.5f);
    const float w = panel->Width();
    for (const auto& viewable : statistics) {
        if (StatisticsCheckbox* box = viewable->Checkbox()) {
            // Lines up the right edges: with a panel 200 wide and a box reaching 15 to the right
            // of its origin, the origin goes to 185.
            box->SetX(w - box->Dimensions().xMax());
        }
    }
    // The extra width the panel would take at the buttons' largest scale, used as spacing. For a
    // width of 200 and a scale of 1.1 it is 20; with a half width of 500 the panel then goes to
    // -280 and the divider to -260.
    const float e = w * (AnimButton::MaximumScale - 1.0f);
    const float halfWidth = InGameLayout::HalfScreen().x / InGameLayout::AspectScale();
    const float panelX = w + e - halfWidth;
    GetFrame().AddPanel(*panel, {panelX, 0.0f});

    const float dividerX = panelX + e;
    const int partition = Scene::Current() ? Scene::Current()->MenuGeoPartitionId() : -1;
    divider = std::make_unique<FGeoSprite>(
        FilledRectangle(-dividerWidth / 2.0f, dividerYMin, dividerWidth / 2.0f, dividerYMax), partition, 1);
    divider->SetX(dividerX);
    divider->SetColor(WithAlpha(UI::Constants::BLACK.GetColor(theme), 192));
    GetFrame().AddChild(divider.get());

    graphXMin = dividerX + dividerWidth + 2.0f * e;
    graphXMax = halfWidth - 2.0f * e;
}

StatisticsScreen::~StatisticsScreen() {
    // The graphs refer to the button context and sit in the frame, so they go while both still
    // exist.
    for (const auto& viewable : statistics) {
        viewable->ReleaseGraph();
    }
    if (divider) {
        divider->RemoveFromContainer();
    }
    panel->Release();
    panel->RemoveFromContainer();
}

void StatisticsScreen::Release() {
    PostGameScreen::Release();
    panel->Release();
    for (const auto& viewable : statistics) {
        viewable->ReleaseGraph();
    }
    // Makes the next entry build the graphs again; the slots are cleared there too.
    areGraphsBuilt = false;
}

ViewableStatistic& StatisticsScreen::Of(Statistic statistic) const {
    // No range check here: the caller must pass a real statistic, not NONE or COUNT.
    return *statistics[static_cast<std::size_t>(statistic)];
}

void StatisticsScreen::BuildGraphs() {
    // The graphs go before a context they are in.
    for (const auto& viewable : statistics) {
        viewable->ReleaseGraph();
    }
    graphContext = std::make_unique<ButtonContext>();
    // The rectangle starts at zero because the graph draws in local units; SetPosition below moves
    // it into place.
    const Rect rect(0.0f, 0.0f, graphXMax - graphXMin, graphYMax - graphYMin);
    for (const auto& viewable : statistics) {
        StatisticsGraph& graph = viewable->BuildGraph(graphContext.get(), rect);
        graph.SetPosition(graphXMin, graphYMin);
        GetFrame().AddChild(&graph);
    }
    const GameStatistics& store = SubjectGame().Statistics();
    // Noted so that the next entry can tell whether the graphs still match the history.
    builtDays = store.GetNumDays();
    builtStart = store.Start();
    areGraphsBuilt = true;
}

void StatisticsScreen::HandleTransitionIn(UI::Screen* previous) {
    PostGameScreen::HandleTransitionIn(previous);
    // Clears what the last visit left, while its graphs still exist. Each slot is emptied here, so
    // the screen starts again with one statistic.
    for (int& slot : visibleStatistics) {
        if (slot >= 0) {
            ViewableStatistic& v = *statistics[static_cast<std::size_t>(slot)];
            v.SetIsVisible(false);
            if (v.Checkbox()) {
                v.Checkbox()->SetIsChecked(false);
            }
            slot = -1;
        }
    }
    const GameStatistics& store = SubjectGame().Statistics();
    // The start is compared as well as the length, since another history may have the same number
    // of days.
    if (areGraphsBuilt && (builtDays != store.GetNumDays() || builtStart != store.Start())) {
        RebuildGraphs();
    }
    if (!areGraphsBuilt) {
        BuildGraphs();
    }
    // The slot is filled first, so if checking the box below raises its change signal, the
    // statistic is found shown already and is merely selected.
    SetStatisticVisibility(Statistic::TRIPS, true);
    if (StatisticsCheckbox* box = Of(Statistic::TRIPS).Checkbox()) {
        box->SetIsChecked(true);
    }
    if (IGameInterface* gameInterface = SubjectGame().Interface()) {
        gameInterface->LogAnalyticsEvent("Statistics", "Enter", "", -1);
    }
}

void StatisticsScreen::Update(const TimeInterval& time) {
    PostGameScreen::Update(time);
    if (!IsVisible() || !graphContext) {
        return;
    }
    // Runs before the loop, so a selection changed by the context is the one that follows the
    // pointer in this frame.
    graphContext->Update();
    for (int slot : visibleStatistics) {
        if (slot >= 0 && statistics[static_cast<std::size_t>(slot)]->IsSelected()) {
            statistics[static_cast<std::size_t>(slot)]->UpdateInput();
        }
    }
}

ViewableStatistic* StatisticsScreen::SelectedStatistic() const {
    for (int slot : visibleStatistics) {
        if (slot >= 0 && statistics[static_cast<std::size_t>(slot)]->IsSelected()) {
            return statistics[static_cast<std::size_t>(slot)].get();
        }
    }
    return nullptr;
}

// Only tears down: it drops the graphs and empties the slots, and the caller builds new ones on
// seeing the flag cleared.
void StatisticsScreen::RebuildGraphs() {
    areGraphsBuilt = false;
    for (const auto& viewable : statistics) {
        viewable->ReleaseGraph();
    }
    for (int& slot : visibleStatistics) {
        slot = -1;
    }
}

void StatisticsScreen::ShowAt(int slot, int statisticIndex, int lineIndex) {
    visibleStatistics[static_cast<std::size_t>(slot)] = statisticIndex;
    ViewableStatistic& v = *statistics[static_cast<std::size_t>(statisticIndex)];
    // Showing has to come before selecting: the first Show creates the line and dots, and a hidden
    // graph ignores being selected.
    v.SetIsVisible(true);
    v.SetLineIndex(lineIndex);
    v.SetIsSelected(true);
}

void StatisticsScreen::SetStatisticVisibility(Statistic statistic, bool visible) {
    if (statistic < Statistic::TRIPS || statistic >= Statistic::COUNT) {
        return;
    }
    const int index = static_cast<int>(statistic);
    const auto shown = std::find(visibleStatistics.begin(), visibleStatistics.end(), index);
    if (!visible) {
        // A statistic without a slot is left alone, so hiding it twice does nothing.
        if (shown != visibleStatistics.end()) {
            statistics[static_cast<std::size_t>(index)]->SetIsVisible(false);
            *shown = -1;
        }
        return;
    }
    if (shown != visibleStatistics.end()) {
        // Shown already: it only becomes the selected one.
        statistics[static_cast<std::size_t>(index)]->SetIsSelected(true);
        return;
    }
    // The newcomer will be selected by ShowAt, so the present one gives up its selection first.
    if (ViewableStatistic* selected = SelectedStatistic()) {
        selected->SetIsSelected(false);
    }
    std::array<bool, NUM_VISIBLE_STATISTICS> used{};
    for (int slot : visibleStatistics) {
        if (slot >= 0) {
            const int line = statistics[static_cast<std::size_t>(slot)]->LineIndex();
            if (line >= 0 && line < NUM_VISIBLE_STATISTICS) {
                used[static_cast<std::size_t>(line)] = true;
            }
        }
    }
    const auto freeSlot = std::find(visibleStatistics.begin(), visibleStatistics.end(), -1);
    if (freeSlot != visibleStatistics.end()) {
        const int line = static_cast<int>(std::find(used.begin(), used.end(), false) - used.begin());
        ShowAt(static_cast<int>(freeSlot - visibleStatistics.begin()), index,
               std::min(line, NUM_VISIBLE_STATISTICS - 1));
        return;
    }
    ViewableStatistic& longest = *statistics[static_cast<std::size_t>(visibleStatistics[0])];
    longest.SetIsVisible(false);
    if (longest.Checkbox()) {
        longest.Checkbox()->SetIsChecked(false);
    }
    const int line = longest.LineIndex();
    visibleStatistics[0] = visibleStatistics[1];
    visibleStatistics[1] = visibleStatistics[2];
    ShowAt(2, index, line);
}

void StatisticsScreen::LineButtonSelected(int lineIndex, bool isSelected) {
    for (int slot : visibleStatistics) {
        // Line buttons know only a line number, so the slots are searched for the statistic drawn
        // with it. When none matches, nothing is selected or deselected.
        if (slot >= 0 && statistics[static_cast<std::size_t>(slot)]->LineIndex() == lineIndex) {
            statistics[static_cast<std::size_t>(slot)]->SetIsSelected(isSelected);
            return;
        }
    }
}

void StatisticsScreen::LineButtonDelete(int lineIndex) {
    ViewableStatistic* target = statistics.front().get();
    for (int slot : visibleStatistics) {
        if (slot >= 0 && statistics[static_cast<std::size_t>(slot)]->LineIndex() == lineIndex) {
            target = statistics[static_cast<std::size_t>(slot)].get();
            break;
        }
    }
    if (target->Checkbox()) {
        target->Checkbox()->SetIsChecked(false);
    }
    // Should unchecking the box have hidden the statistic already through Toggle, this finds no
    // slot and does nothing; a statistic without a checkbox depends on it.
    SetStatisticVisibility(target->GetStatistic(), false);
}

void StatisticsScreen::HandleThemeChanged(const Theme* newTheme) {
    PostGameScreen::HandleThemeChanged(newTheme);
    theme = newTheme;
    // The divider's colour was worked out from the old theme, so it is taken again with the same
    // partial alpha as in the constructor.
    divider->SetColor(WithAlpha(UI::Constants::BLACK.GetColor(theme), 192));
    for (const auto& viewable : statistics) {
        viewable->HandleThemeChanged(newTheme);
    }
}
