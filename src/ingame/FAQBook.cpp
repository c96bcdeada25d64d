/*
 * Runs the help book: a set of pages, each a text panel with a small script acted out on a live
 * help game. A script has a prerequisite action that sets the scene, repeated actions that Update
 * cycles through, and a post action that undoes what the page changed. SetPagePanel switches pages
 * by stopping the running gesture, running the old page's post action and queueing the new
 * prerequisite, which Update performs later. The gestures come from the example system, whose line
 * slots are kept apart from the player's, so both can draw in the same city.
 */
#include "ingame/FAQBook.h"

#include "base/BuildFlags.h"
#include "cityview/CityLayer.h"
#include "framework/FStage.h"
#include "framework/Scene.h"
#include "framework/text/FontDatabase.h"
#include "ingame/AnchoredArrow.h"
#include "ingame/ExampleSystem.h"
#include "math/Spline.h"
#include "save/Profile.h"
#include "simulation/City.h"
#include "simulation/Clock.h"
#include "simulation/Game.h"
#include "simulation/Peep.h"
#include "simulation/PeepSpawn.h"
#include "simulation/Station.h"
#include "simulation/common/TimeInterval.h"
#include "simulation/network/Line.h"
#include "simulation/network/LineBuilder.h"
#include "text/LocaleDatabase.h"
#include "text/StringId.h"
#include "ui/Label.h"
#include "ui/Panel.h"

#include <cmath>

namespace {

struct PageText {
    StringId title;
    StringId a;
    StringId b;
};

// Indexed by page number, in step with the `infoPages` indices used by the script builders below.
// Moving an entry means moving its script as well: text 4 is the middle edit and belongs to the
// actions of `infoPages[4]`.
constexpr PageText PageTexts[FAQBook::TotalPageCount] = {
    {StringId::FAQ_TITLE_INTRO_A, StringId::FAQ_INTRO_A, StringId::FAQ_INTRO_B},
    {StringId::FAQ_TITLE_INTRO_B, StringId::FAQ_INTRO_C, StringId::FAQ_INTRO_D},
    {StringId::FAQ_TITLE_BUILD_LINE, StringId::FAQ_BUILD_LINE_A, StringId::FAQ_BUILD_LINE_B},
    {StringId::FAQ_TITLE_EXTEND_LINE, StringId::FAQ_EXTEND_LINE_A, StringId::FAQ_EXTEND_LINE_B},
    {StringId::FAQ_TITLE_MIDDLE_EDIT, StringId::FAQ_MIDDLE_EDIT_A, StringId::FAQ_MIDDLE_EDIT_B},
    {StringId::FAQ_TITLE_LOOP, StringId::FAQ_LOOP_A, StringId::FAQ_LOOP_B},
    {StringId::FAQ_TITLE_ASSETS, StringId::FAQ_CROSSING_A, StringId::FAQ_CROSSING_B},
    {StringId::FAQ_TITLE_OVERCROWDING, StringId::FAQ_OVERCROWDING_A, StringId::FAQ_OVERCROWDING_B},
};

Font* MessageFont() {
    return BuildFlags::IsMobile ? FontDatabase::Helvetica22 : FontDatabase::Helvetica18;
}

Font* TitleFont() {
    return BuildFlags::IsMobile ? FontDatabase::Helvetica24Bold : FontDatabase::Helvetica18Bold;
}

// Line slots of the two builders. They must not overlap: clearing the examples removes every line
// allocated to their builder. With a single example slot, at most one line can be the example
// line. Both lists are handed over by address and live as long as the program.
const std::vector<int> ExampleLines = {0};
const std::vector<int> PlayerLines = {1, 2};

} // namespace

// The example system comes first because the page scripts keep a reference to it, and the pages
// come before SetPagePanel, which reads them. Overcrowding is off for the book as a whole; only
// the last page turns it on while it is shown.
FAQBook::FAQBook(Game& helpGame, const Theme* bookTheme) : game(helpGame), theme(bookTheme) {
    exampler = std::make_unique<ExampleSystem>(game);
    exampler->GetLineBuilder().AllocateLines(&ExampleLines);
    game.GetLineBuilder().AllocateLines(&PlayerLines);
    game.CanStationsOvercrowd = false;
    BuildPages();
    SetPagePanel(0);
    LocaleDatabase::Instance().AddLocalizedObject(*this);
}

// Leaves the locale list first, then takes the panels out of their containers before the members
// that own them are destroyed.
FAQBook::~FAQBook() {
    LocaleDatabase::Instance().RemoveLocalizedObject(*this);
    for (Page& page : infoPages) {
        if (page.informationPanel) {
            page.informationPanel->RemoveFromContainer();
        }
    }
    if (arrow) {
        arrow->Release();
    }
    for (auto& old : oldArrows) {
        old->Release();
    }
}

// Dereferences without a check, so the slot must exist. The scripts use slots 0 to 3, which means
// the help city needs at least four stations.
Station& FAQBook::StationAt(int slot) const {
    return *game.GetCity().GetStation(slot);
}

// Needed for the arrow, which hangs in the scene's overlay stage and not in the moving city layer.
Vector2 FAQBook::CityToScreen(Vector2 cityPoint) const {
    return game.GetCity().GetCityLayer().LocalToGlobal(cityPoint);
}

// Both points lie in the end station's column, so the last stretch runs straight along y. The
// end's own y is not used: from (100, 200) to (160, 120) the points are (160, 150) and (160, 200).
std::vector<Vector2> FAQBook::BendPathForStations(Vector2 start, Vector2 end) {
    return {Vector2(end.x, start.y - 50.0f), Vector2(end.x, start.y)};
}

// Samples a curve with five control points. The middle one stands off the midpoint at a right
// angle, by half the distance between the stations: from (0, 0) to (40, 0), h is (20, 0) and the
// point is (20, -20). The samples run from 0.1 to 0.9 and leave out both ends, since the gesture
// itself starts and finishes at the stations.
std::vector<Vector2> FAQBook::CurvedPath(Vector2 s, Vector2 e) {
    const Vector2 down = Vector2::Down();
    const Vector2 h = (e - s) / 2.0f;
    const Vector2 m = s + h;
    Spline curve(Spline::Type::Casteljau, false);
    for (Vector2 p : {s, s + down * 5.0f, m + Vector2(h.y, -h.x), e + down * 5.0f, e}) {
        curve.AddControlPoint(p);
    }
    std::vector<Vector2> points;
    for (int i = 1; i <= 9; ++i) {
        points.push_back(curve.GetPointAt(0.1f * static_cast<float>(i)));
    }
    return points;
}

// The caller owns the panel. `index` goes unchecked into the text table and must be below
// TotalPageCount. The paragraphs are added before Build, which takes the finished content.
std::unique_ptr<Panel> FAQBook::BuildPanel(int index) const {
    auto panel = std::make_unique<Panel>(theme, PANEL_WIDTH, false, nullptr);
    // Headless runs have no fonts: the page is then an empty panel of the same width.
    if (MessageFont() != nullptr && TitleFont() != nullptr) {
        const PageText& text = PageTexts[index];
        auto paragraph = [&panel](StringId id, Font* font) {
            Label* label = panel->AddParagraph(StringKey(id), font, TextJustification::Left, 4.0f, 4.0f, 1);
            // Right-to-left text hangs from the panel's right edge.
            if (label != nullptr && label->GetDirection() == TextDirection::RIGHT_TO_LEFT) {
                label->SetAnchorX(1.0f);
                label->SetX(panel->Width());
            }
        };
        paragraph(text.title, TitleFont());
        panel->AddWhitespace(20.0f);
        paragraph(text.a, MessageFont());
        panel->AddWhitespace(20.0f);
        paragraph(text.b, MessageFont());
    }
    panel->Build(0.5f, 0.5f);
    return panel;
}

// Runs from the constructor and again at each change of language. On a rebuild, panels not on show
// are detached and destroyed with `old`, while the one on show moves to `retiredPanels`, so
// `currentPagePanel` stays valid. The page index and timer are left alone: the new scripts have
// the same shape, so the running page carries on in place.
void FAQBook::BuildPages() {
    for (Page& page : infoPages) {
        if (page.informationPanel && page.informationPanel.get() != currentPagePanel) {
            page.informationPanel->RemoveFromContainer();
        }
    }
    // The panel on show stays until the next selection, so the old pages live until the book goes.
    std::vector<Page> old = std::move(infoPages);
    for (Page& page : old) {
        if (page.informationPanel && page.informationPanel.get() == currentPagePanel) {
            retiredPanels.push_back(std::move(page.informationPanel));
        }
    }
    infoPages.clear();
    infoPages.resize(TotalPageCount);
    for (int i = 0; i < TotalPageCount; ++i) {
        infoPages[static_cast<std::size_t>(i)].informationPanel = BuildPanel(i);
    }
    BuildIntroPage();
    BuildLinePages();
    BuildOvercrowdingPage();
}

// On a rebuild the former arrow is hidden at once and kept in `oldArrows` until the destructor
// releases it. The new one is created even without a scene, because the scripts, Update and the
// theme change call it.
void FAQBook::BuildIntroPage() {
    // 0: a passenger appears at the first station and the arrow points at the station of its shape.
    if (arrow) {
        arrow->Hide(0.0f, true);
        oldArrows.push_back(std::move(arrow));
    }
    arrow = std::make_unique<AnchoredArrow>(theme, 1);
    if (Scene* scene = Scene::Current()) {
        scene->OverlayStage().AddChild(arrow.get());
    }
    arrow->Hide(0.0f, false);
    Page& intro = infoPages[0];
    intro.prerequisitePageAction = {[this] {
                                        game.SetIsAutoPassengerSpawningEnabled(false);
                                        RemoveExamplerLines();
                                        RemoveAllPeeps();
                                    },
                                    0.1f};
    // A delay is the wait after its own action, so one round takes 3 + 5 + 2 = 10 seconds:
    // passenger, arrow, arrow gone.
    intro.repeatPageActions = {
        {[this] {
             Station& from = StationAt(0);
             // A passenger still waiting from the last round is kept, not doubled.
             if (from.PeepCount() == 0) {
                 City& city = game.GetCity();
                 // Rounds up and adds two, which puts the spawn at least two hours ahead of the
                 // clock: 7.3 gives 10, and exactly 7 gives 9.
                 const int hour = static_cast<int>(std::ceil(city.Clock().GetAbsoluteHour(0.0f))) + 2;
                 PeepSpawn spawn(city, StationAt(2).Type(), hour);
                 spawn.IsForced = true;
                 spawn.IsComplaintForced = false;
                 from.AddPeepSpawn(std::move(spawn));
                 arrow->Enable();
             }
         },
         3.0f},
        {[this] {
             Station& from = StationAt(0);
             Station& to = StationAt(2);
             // The arrow is shown only when the first waiting passenger really wants the shape of
             // station 2; it would otherwise point at the wrong place.
             if (from.PeepCount() > 0 && from.GetPeep(0)->Type() == to.Type()) {
                 arrow->Show(CityToScreen(from.PeepContainerPosition()), CityToScreen(to.Position()));
             }
         },
         5.0f},
        {[this] { arrow->Hide(ArrowFadeDuration, false); }, 2.0f},
    };
    // Turns automatic spawning back on, which the prerequisite switched off; without this the
    // following pages would have no passengers of their own.
    intro.postAction = [this] {
        arrow->Hide(Profile::Instance().IsSkippingTransitions() ? 0.0f : 0.1f, false);
        game.SetIsAutoPassengerSpawningEnabled(true);
    };
}

void FAQBook::BuildLinePages() {
    ExampleSystem& ex = *exampler;
    // Looked up each time an action runs, not captured once, because the prerequisites remove and
    // redraw the line and an old pointer would dangle.
    auto exampleLine = [this] { return exampler->GetFirstValidLine(); };

    // 1: a finished line.
    infoPages[1].prerequisitePageAction = {[this, &ex] {
                                               RemoveExamplerLines();
                                               Station& s = StationAt(0);
                                               ex.ShowLineCreationExample(
                                                   &s, &StationAt(2), false,
                                                   {s.Position() + Vector2::Down() * 20.0f + Vector2::Right() * 10.0f});
                                           },
                                           1.0f};

    // 2: drawing a line and taking its last station off again.
    infoPages[2].prerequisitePageAction = {[this] { RemoveExamplerLines(); }, 1.0f};
    // The six seconds are a pause after the drawing: Update does not count the delay down while
    // the finger is moving.
    infoPages[2].repeatPageActions = {
        {[this, &ex] {
             ex.ShowLineCreationExample(&StationAt(0), &StationAt(1), true,
                                        CurvedPath(StationAt(0).Position(), StationAt(1).Position()));
         },
         6.0f},
        {[&ex, exampleLine] { ex.ShowStationRemoveExample(exampleLine(), true); }, 2.0f},
    };

    // 3, 6: extending a line from its end, then shortening it.
    auto bentLine = [this, &ex] {
        RemoveExamplerLines();
        Station& s = StationAt(0);
        Station& e = StationAt(1);
        ex.ShowLineCreationExample(&s, &e, false, BendPathForStations(s.Position(), e.Position()));
    };
    // Works on end bar 1, the same end that the removal takes a station from, so every round
    // returns to the line it began with. Without a line, a null end bar is passed on and the
    // gesture does nothing.
    auto extendEndTo = [this, &ex, exampleLine](int slot) {
        Line* line = exampleLine();
        ex.ShowLineExtendExample(line ? line->GetTerminator(1) : nullptr, &StationAt(slot), true);
    };
    infoPages[3].prerequisitePageAction = {bentLine, 1.0f};
    infoPages[3].repeatPageActions = {
        {[extendEndTo] { extendEndTo(2); }, 1.0f},
        {[&ex, exampleLine] { ex.ShowStationRemoveExample(exampleLine(), true); }, 1.0f},
    };
    infoPages[6].prerequisitePageAction = {bentLine, 1.0f};
    infoPages[6].repeatPageActions = {
        {[extendEndTo] { extendEndTo(3); }, 4.0f},
        {[&ex, exampleLine] { ex.ShowStationRemoveExample(exampleLine(), true); }, 1.0f},
    };

    // 4: pulling a link to a station and back.
    infoPages[4].prerequisitePageAction = {[this, &ex] {
                                               RemoveExamplerLines();
                                               ex.ShowLineCreationExample(&StationAt(2), &StationAt(1), false, {});
                                           },
                                           1.0f};
    // The removal stands first and has no effect while the line has just one live link. The edit
    // after it adds the stop that the next round takes out.
    infoPages[4].repeatPageActions = {
        {[&ex, exampleLine] { ex.ShowMiddleEditRemoveExample(exampleLine(), true); }, 4.0f},
        {[&ex] { ex.ShowMiddleEditExample(true); }, 4.0f},
    };

    // 5: closing a loop and opening it again.
    infoPages[5].prerequisitePageAction = {
        [this, &ex] {
            RemoveExamplerLines();
            // Leaves an open line through stations 0, 1 and 2. Drawing end bar 0, at station 0, to
            // station 2 then joins the two ends into a loop.
            ex.ConnectStations({&StationAt(0), &StationAt(1), &StationAt(2)},
                               {BendPathForStations(StationAt(0).Position(), StationAt(1).Position()), {}});
        },
        1.0f};
    infoPages[5].repeatPageActions = {
        {[this, &ex, exampleLine] {
             Line* line = exampleLine();
             ex.ShowLineExtendExample(line ? line->GetTerminator(0) : nullptr, &StationAt(2), true);
         },
         4.0f},
        {[&ex, exampleLine] { ex.ShowLoopUndoExample(exampleLine(), true); }, 5.0f},
    };
}

void FAQBook::BuildOvercrowdingPage() {
    // 7: passengers pile up at the first station until it overcrowds.
    infoPages[7].prerequisitePageAction = {[this] {
                                               game.CanStationsOvercrowd = true;
                                               City& city = game.GetCity();
                                               // Starts at 1: every station but the first stops
                                               // spawning, so the crowd builds up in one place.
                                               for (int i = 1; i < city.NumStations(); ++i) {
                                                   if (Station* s = city.GetStation(i)) {
                                                       s->SetAreSpawnsSuppressed(true);
                                                   }
                                               }
                                           },
                                           1.0f};
    infoPages[7].repeatPageActions = {{[this] { StationAt(0).AddRandomPeep(true); }, 0.5f}};
    // RemoveAllPeeps also lifts the spawn suppression set by the prerequisite, so it is needed
    // here for more than emptying the stations.
    infoPages[7].postAction = [this] {
        game.CanStationsOvercrowd = false;
        RemoveAllPeeps();
    };
}

// Moves the page script on only while no gesture runs and the player is not drawing. A queued
// prerequisite goes first and its delay starts the timer; each expiry then runs one repeated
// action and loads that action's delay. A timer at zero or below counts as stopped, so a script
// needs delays above zero to keep going.
void FAQBook::Update(const TimeInterval& time) {
    const bool gesture = exampler->Update(time);
    if (!gesture && !game.GetLineBuilder().IsBuilding()) {
        if (hasNextAction) {
            hasNextAction = false;
            if (nextAction.action) {
                nextAction.action();
            }
            currentPageTimer = nextAction.delay;
        } else if (currentPageTimer > 0.0f && !exampler->IsAnimating()) {
            currentPageTimer -= time.Delta();
            const Page& page = infoPages[static_cast<std::size_t>(currentPageIndex)];
            if (currentPageTimer < 0.0f && page.HasRepeatedActions()) {
                const PageAction& next = page.repeatPageActions[static_cast<std::size_t>(currentPageActionIndex)];
                // Index and timer are advanced before the action runs, so the action finds the
                // script already pointing at its successor. With three actions the index goes 0,
                // 1, 2, 0.
                currentPageActionIndex = (currentPageActionIndex + 1) % page.Count();
                currentPageTimer = next.delay;
                if (next.action) {
                    next.action();
                }
            }
        }
    }
    // Takes the arrow away as soon as the passenger it speaks of has left, without waiting for the
    // script. The station count is tested first because StationAt does not check its slot.
    if (arrow && game.GetCity().NumStations() > 0 && StationAt(0).PeepCount() == 0 && arrow->alpha() > 0) {
        arrow->Hide(ArrowFadeDuration, false);
    }
}

// Stops the gesture before the post action, so no finger is still drawing while the old page is
// cleaned up. The prerequisite is only queued here and runs in the next Update that is free.
// Choosing the current page again restarts its script.
void FAQBook::SetPagePanel(int index) {
    exampler->StopExample();
    if (currentPageIndex >= 0 && currentPageIndex < static_cast<int>(infoPages.size())) {
        infoPages[static_cast<std::size_t>(currentPageIndex)].InvokePostAction();
    }
    // The double remainder wraps negative numbers too: with eight pages, -1 becomes 7 and 8
    // becomes 0.
    currentPageIndex = ((index % TotalPageCount) + TotalPageCount) % TotalPageCount;
    const Page& page = infoPages[static_cast<std::size_t>(currentPageIndex)];
    nextAction = page.prerequisitePageAction;
    hasNextAction = true;
    currentPageActionIndex = 0;
    currentPageTimer = nextAction.delay;
    if (currentPagePanel != nullptr) {
        currentPagePanel->RemoveFromContainer();
    }
    // The new panel is not attached to anything here; placing it is left to whoever asked for the
    // page.
    currentPagePanel = page.informationPanel.get();
}

// The returned panel stays owned by the book.
Panel* FAQBook::NextPage() {
    SetPagePanel((currentPageIndex + 1) % TotalPageCount);
    return currentPagePanel;
}

Panel* FAQBook::PreviousPage() {
    SetPagePanel(currentPageIndex == 0 ? TotalPageCount - 1 : currentPageIndex - 1);
    return currentPagePanel;
}

Panel* FAQBook::GetPanel(int index) const {
    if (index < 0 || index >= static_cast<int>(infoPages.size())) {
        return nullptr;
    }
    return infoPages[static_cast<std::size_t>(index)].informationPanel.get();
}

// Clears the lines of both builders, the player's included, but keeps the selected page and its
// place in the script. The gesture is stopped first, so the example builder is not in the middle
// of a touch when its lines go.
void FAQBook::ResetFAQ() {
    exampler->StopExample();
    City& city = game.GetCity();
    game.GetLineBuilder().RemoveAllocatedLines(city, true);
    exampler->GetLineBuilder().RemoveAllocatedLines(city, true);
    game.CanStationsOvercrowd = false;
    if (city.NumStations() > 0) {
        StationAt(0).StopExpiryTimer();
    }
}

void FAQBook::RemoveExamplerLines() {
    exampler->GetLineBuilder().RemoveAllocatedLines(game.GetCity(), true);
}

void FAQBook::MothballExamplerLines() {
    exampler->GetLineBuilder().RemoveAllocatedLines(game.GetCity(), false);
}

// Also allows spawning again at every station, whoever had suppressed it. Taking passenger 0 until
// none is left avoids stepping through a list that shrinks.
void FAQBook::RemoveAllPeeps() {
    City& city = game.GetCity();
    for (int i = 0; i < city.NumStations(); ++i) {
        Station* station = city.GetStation(i);
        if (station == nullptr) {
            continue;
        }
        station->SetAreSpawnsSuppressed(false);
        while (station->PeepCount() > 0) {
            station->RemovePeep(*station->GetPeep(0));
        }
    }
}

// Runs the post action so that the page's changes to the game do not outlast the visit, and
// cancels a line the player may be halfway through. The page stays selected.
void FAQBook::HandleTransitionOut() {
    infoPages[static_cast<std::size_t>(currentPageIndex)].InvokePostAction();
    game.GetLineBuilder().HandleTouchCanceled();
    City& city = game.GetCity();
    for (int i = 0; i < city.NumStations(); ++i) {
        if (Station* station = city.GetStation(i)) {
            station->HideHighlight(nullptr, false);
        }
    }
    arrow->Hide(ArrowFadeDuration, true);
}

// The theme is stored first because later rebuilds create their panels and arrow from it. The
// example system takes a reference and is skipped for a null theme; the arrow and the panels are
// handed the pointer as it is.
void FAQBook::HandleThemeChanged(const Theme* newTheme) {
    theme = newTheme;
    if (theme != nullptr) {
        exampler->HandleThemeChanged(*theme);
    }
    arrow->HandleThemeChanged(theme);
    for (Page& page : infoPages) {
        page.informationPanel->HandleThemeChanged(theme);
    }
}

// Rebuilds everything, since the texts are put into the panels when these are built.
void FAQBook::HandleLocaleChanged(const Locale&) {
    BuildPages();
}
