/*
 * Shows the state of the registered line loops as rows of text on the debug overlay. SetLineLoop
 * files each loop under its line index with a watch on its life, and the raw pointer may be
 * followed only while that watch holds. Update walks the entries, skips dead ones and numbers the
 * rest from 0. It avoids work in two stages, first comparing the state a row was made from, then
 * the finished text. Markers, texts and source states share the row number as their index.
 */
#include "app/devviews/DevAudioView.h"

#include "app/devviews/DevViews.h"
#include "base/Debug.h"
#include "base/Format.h"
#include "cityview/DebugView.h"
#include "framework/Corvane.h"
#include "framework/FScreen.h"
#include "music/AudioEvent.h"
#include "music/MusicPlaybacks.h"

DevAudioView& DevAudioView::Instance() {
    return DevViews::Instance().AudioView();
}

void DevAudioView::StartDebugging() {
    Veldra::Debug::Log("DevAudioView.StartDebugging");
    if (DebugView* overlay = DevViews::Instance().OverlayView()) {
        DevViews::WriteHints(*overlay, {"AUDIO MODE", "Press 'n' to leave line mode."}, {15.0f, 0.0f}, menuMarkers);
    }
}

void DevAudioView::StopDebugging() {
    Veldra::Debug::Log("DevAudioView.StopDebugging");
    DebugView* overlay = DevViews::Instance().OverlayView();
    DevViews::RemoveMarkers(overlay, menuMarkers);
    DevViews::RemoveMarkers(overlay, lineLoopMarkers);
    // Both lists are indexed like lineLoopMarkers and go with it; a leftover entry would let
    // Update take a row for already drawn.
    lineLoopTexts.clear();
    shown.clear();
    lineLoops.clear();
}

void DevAudioView::SetLineLoop(int lineIndex, const LineLoop& loop) {
    if (lineIndex < 0) {
        return;
    }
    if (lineLoops.size() <= static_cast<std::size_t>(lineIndex)) {
        lineLoops.resize(static_cast<std::size_t>(lineIndex) + 1);
    }
    lineLoops[static_cast<std::size_t>(lineIndex)] = Entry{&loop, loop.Watch()};
}

const LineLoop* DevAudioView::GetLineLoop(int lineIndex) const {
    if (lineIndex < 0 || static_cast<std::size_t>(lineIndex) >= lineLoops.size()) {
        return nullptr;
    }
    const Entry& entry = lineLoops[static_cast<std::size_t>(lineIndex)];
    // The watch is asked first because the pointer itself does not change when its loop is
    // destroyed.
    return entry.watch ? entry.loop : nullptr;
}

void DevAudioView::Describe(const LineLoop& loop, int number, std::string& out) {
    out = Veldra::FormatV("line {0}: ", number);
    const AudioEvent* e = loop.LastEvent();
    // The sample is named only if there is an event, its line is active, the change is not the
    // line's creation and a sample has been played.
    if (e && e->IsLineActive() && e->LineChangeType() != LineChangeType::Created && !loop.LastSample().empty()) {
        out += Veldra::FormatV("{0} at {1:N2}s", loop.LastSample(), loop.LastSampleTime());
    }
    if (loop.IsPaused()) {
        out += ", (paused)";
    } else if (e) {
        out += Veldra::FormatV(", ({0} on {1}, id {2})", EnumName(e->LineChangeType()), e->LineIndex(), e->Id());
    }
}

void DevAudioView::Update() {
    DebugView* overlay = DevViews::Instance().OverlayView();
    if (!overlay) {
        return;
    }
    const float halfWidth = Corvane::screen ? Corvane::screen->halfWidth : 0.0f;
    const float halfHeight = Corvane::screen ? Corvane::screen->halfHeight : 0.0f;
    int number = 0;
    for (const Entry& entry : lineLoops) {
        if (!entry.watch) {
            continue; // never registered, or gone with its loadout
        }
        const LineLoop& loop = *entry.loop;
        const AudioEvent* e = loop.LastEvent();
        // The event id is -1 while the loop has heard no event.
        const Shown source{&loop, e ? e->Id() : -1, loop.IsPaused(), loop.LastSampleTime()};
        const std::size_t at = static_cast<std::size_t>(number);
        if (at < shown.size() && shown[at] == source) {
            ++number;
            continue; // made from the same state: the same text, and its label stays
        }
        Describe(loop, number, scratch);
        // Different states can give the same text: sample times 1.501 and 1.502 both print as
        // 1.50. The new state is still stored, so that the cheaper comparison above succeeds next
        // time.
        if (at < lineLoopTexts.size() && lineLoopTexts[at] == scratch) {
            shown[at] = source;
            ++number;
            continue;
        }
        // Rows run down from near the top left. With half sizes 512 and 384, row 2 stands at
        // (-492, 154).
        const Vector2 position(20.0f - halfWidth, halfHeight - 200.0f - 15.0f * static_cast<float>(number));
        // A row that already has a marker passes its id to be reused; a new row passes 0 and
        // records the id that SetText returns.
        const int id = at < lineLoopMarkers.size() ? lineLoopMarkers[at] : 0;
        const int used = overlay->SetText(position, scratch, Color32(0, 0, 0, 255), id);
        if (at < lineLoopMarkers.size()) {
            lineLoopMarkers[at] = used;
            lineLoopTexts[at] = scratch;
            shown[at] = source;
        } else {
            lineLoopMarkers.push_back(used);
            lineLoopTexts.push_back(scratch);
            shown.push_back(source);
        }
        ++number;
    }
    // Lines of loops that have gone since.
    while (lineLoopMarkers.size() > static_cast<std::size_t>(number)) {
        // Rows are filled from the front, so those beyond the live count are at the back, and all
        // three lists shrink together.
        overlay->RemoveMarker(lineLoopMarkers.back());
        lineLoopMarkers.pop_back();
        lineLoopTexts.pop_back();
        shown.pop_back();
    }
}
