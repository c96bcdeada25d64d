/*
 * Builds a column of debug text from a list of achievements and the running game's progress.
 * Initialise and AddAchievement fill the list; Update then hashes the score, the day, the list's
 * length, the screen's half sizes and both count tables, and stops there if the hash is the one
 * last drawn. Otherwise it words each line, using DescribeRestriction for the limits, and passes
 * it to SetLine. The lists textIds, texts and metFlags share one index, so an entry has to join or
 * leave all three together.
 */
#include "app/devviews/DevAchievementsView.h"

#include "app/devviews/DevViews.h"
#include "base/Debug.h"
#include "base/Format.h"
#include "cityview/DebugView.h"
#include "framework/Corvane.h"
#include "framework/FScreen.h"
#include "simulation/City.h"
#include "simulation/Game.h"

#include <algorithm>

// The game's tables are read in place through pointers to CountTable, so the two types have to
// stay identical; a change of shape on either side stops the build here.
static_assert(std::is_same_v<DevAchievementsView::CountTable, Game::RestrictedAssetTable>);

DevAchievementsView& DevAchievementsView::Instance() {
    return DevViews::Instance().AchievementsView();
}

void DevAchievementsView::Initialise(Game* value, const CountTable* minimum, const CountTable* maximum) {
    game = value;
    restrictedAssetMinimum = minimum;
    restrictedAssetMaximum = maximum;
    achievements.clear();
    // Update's hash takes in how many achievements there are but not their goals, so a new list of
    // the same length could pass for the old one. Zero forgets the last drawing.
    drawnState = 0;
}

void DevAchievementsView::AddAchievement(const AchievementDefinition& definition) {
    achievements.push_back(definition);
    drawnState = 0;
}

void DevAchievementsView::StartDebugging() {
    Veldra::Debug::Log("DevAchievementsView.StartDebugging");
    if (DebugView* overlay = DevViews::Instance().OverlayView()) {
        DevViews::WriteHints(*overlay, {"ACHIEVEMENTS MODE", "Press 'e' to leave achievements mode."},
                             {30.0f, 15.0f}, menuMarkers);
    }
}

void DevAchievementsView::StopDebugging() {
    Veldra::Debug::Log("DevAchievementsView.StopDebugging");
    DebugView* overlay = DevViews::Instance().OverlayView();
    DevViews::RemoveMarkers(overlay, menuMarkers);
    DevViews::RemoveMarkers(overlay, textIds);
    if (overlay) {
        // Sweeps the whole block of ids the lines may use, 5030834 to 5030933, whatever textIds
        // held.
        for (int id = BaseMarkerId; id < BaseMarkerId + 100; ++id) {
            overlay->RemoveMarker(id);
        }
    }
    texts.clear();
    metFlags.clear();
    drawnState = 0;
}

bool DevAchievementsView::DescribeRestriction(const AchievementDefinition& definition, int index,
                                              const CountTable& minimum, const CountTable& maximum, std::string& out) {
    const AchievementRestrictionDefinition& r = definition.GetRestriction(index);
    const auto type = static_cast<std::size_t>(r.Type());
    const auto scope = static_cast<std::size_t>(r.Scope());
    // The enum values serve as indexes, so they are checked before either table is read: the type
    // must be below 7 and the scope below 5. A negative value becomes a huge unsigned one and
    // fails as well. Outside the tables both counts are taken as 0.
    const bool known = type < minimum.size() && scope < minimum[0].size();
    const int low = known ? minimum[type][scope] : 0;
    const int high = known ? maximum[type][scope] : 0;
    const bool met = r.IsMet(low, high);
    // A limit of -1 means there is none, and its part is left out. With a minimum of 2, no maximum
    // and a smallest count of 1, the middle reads ", 1 at least 2". The leading space sets the
    // line in under its heading.
    out = Veldra::FormatV(" {0} / {1}{2}{3} ({4})", EnumName(r.Type()), EnumName(r.Scope()),
                          r.Minimum() == -1 ? std::string() : Veldra::FormatV(", {0} at least {1}", low, r.Minimum()),
                          r.Maximum() == -1 ? std::string() : Veldra::FormatV(", {0} at most {1}", high, r.Maximum()),
                          met ? "met" : "failed");
    return met;
}

// Uses the overlay without a null check, so the caller must have made sure of it, as Update does.
void DevAchievementsView::SetLine(int id, const std::string& text, bool met, float x, float y) {
    DebugView* overlay = DevViews::Instance().OverlayView();
    const auto at = std::find(textIds.begin(), textIds.end(), id);
    if (at != textIds.end()) {
        const auto i = static_cast<std::size_t>(at - textIds.begin());
        // The marker is looked up too, so that a line whose marker has gone is made again even
        // when its text and colour are the same.
        if (texts[i] == text && metFlags[i] == met && overlay->Marker(id)) {
            return;
        }
        texts[i] = text;
        metFlags[i] = met;
    } else {
        textIds.push_back(id);
        texts.push_back(text);
        metFlags.push_back(met);
    }
    overlay->SetText(Vector2(x, y), text, met ? Color32(0, 0, 0, 255) : Color32(255, 0, 0, 255), id);
}

void DevAchievementsView::Update() {
    DebugView* overlay = DevViews::Instance().OverlayView();
    if (!game || !overlay || !restrictedAssetMinimum || !restrictedAssetMaximum) {
        return;
    }
    const float halfWidth = Corvane::screen ? Corvane::screen->halfWidth : 0.0f;
    const float halfHeight = Corvane::screen ? Corvane::screen->halfHeight : 0.0f;
    // FNV-1a over everything the lines say and where they stand.
    std::uint64_t state = 14695981039346656037ull;
    auto mix = [&state](std::int64_t v) {
        // Multiplying after each value makes the hash depend on where a count stands as well as on
        // its size.
        state ^= static_cast<std::uint64_t>(v);
        state *= 1099511628211ull;
    };
    mix(game->Score());
    mix(game->GetCity().Clock().Day());
    mix(static_cast<std::int64_t>(achievements.size()));
    // A plain cast would drop the fraction; times 16 it keeps sixteenths, so 384.5 goes in as
    // 6152.
    mix(static_cast<std::int64_t>(halfWidth * 16.0f));
    mix(static_cast<std::int64_t>(halfHeight * 16.0f));
    for (const CountTable* table : {restrictedAssetMinimum, restrictedAssetMaximum}) {
        for (const auto& row : *table) {
            for (std::int32_t v : row) {
                mix(v);
            }
        }
    }
    // With no lines on record there is nothing to keep, so a matching hash alone does not end the
    // update.
    if (state == drawnState && !textIds.empty()) {
        return;
    }
    drawnState = state;
    const float x = halfWidth - 250.0f;
    float y = 100.0f - halfHeight;
    int id = BaseMarkerId;
    int lines = 0;
    for (const AchievementDefinition& achievement : achievements) {
        // An achievement that is neither a score nor a day goal shows 0 / 0.
        int current = 0;
        int target = 0;
        if (achievement.Type() == AchievementType::Score) {
            current = game->Score();
            target = achievement.Score();
        } else if (achievement.Type() == AchievementType::Day) {
            current = game->GetCity().Clock().Day();
            target = achievement.Day();
        }
        scratch = Veldra::FormatV("{0}: {1} / {2}", achievement.Id(), current, target);
        SetLine(id, scratch, true, x, y);
        ++lines;
        for (int i = 0; i < achievement.RestrictionCount(); ++i) {
            y -= 13.0f;
            const bool met =
                DescribeRestriction(achievement, i, *restrictedAssetMinimum, *restrictedAssetMaximum, scratch);
            SetLine(id + i + 1, scratch, met, x, y);
            ++lines;
        }
        y -= 13.0f;
        // A heading takes one id and its restrictions the ones after it. With two restrictions the
        // first achievement uses 5030834 to 5030836 and the next heading gets 5030837, 39 units
        // further down.
        id += achievement.RestrictionCount() + 1;
    }
    // Lines past the ones drawn now (a shorter list than before).
    while (textIds.size() > static_cast<std::size_t>(lines)) {
        // Ids are recorded in rising order, so the surplus sits at the back: with five lines on
        // record and three just drawn, the last two go.
        overlay->RemoveMarker(textIds.back());
        textIds.pop_back();
        texts.pop_back();
        metFlags.pop_back();
    }
}
