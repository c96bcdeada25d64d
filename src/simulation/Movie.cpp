/*
 * Records a game's lines as frames and lays any one of them out again in a separate render city.
 * AddFrame turns the live city's lines into value records, skips a frame equal to the last and
 * thins a list grown too long. SetFrame matches the render view to the game's view, then the frame
 * rebuilds the render city: stations from the live city as of the frame's time, lines from its
 * records, each checked by CanLay. Construction and Reset both go through MakeRenderCity. An
 * export is one object, held from SaveGIF until ProcessSave reports 1.
 */
#include "simulation/Movie.h"

#include "base/Debug.h"
#include "engine/EngineRandom.h"
#include "framework/KQRandomSource.h"
#include "save/RecordChecks.h"
#include "simulation/City.h"
#include "simulation/CityView.h"
#include "simulation/Game.h"
#include "simulation/Randomator.h"
#include "simulation/Station.h"
#include "simulation/StationAppearance.h"
#include "simulation/common/SimulationAudio.h"
#include "simulation/network/Line.h"

#include <algorithm>

namespace {

// A function-local static, made at the first call, so Install works even from another file's
// static initialiser.
MovieExport::Factory& InstalledFactory() {
    static MovieExport::Factory factory = nullptr;
    return factory;
}

// The render city's audio seam: its clock stands at 0 and every event is dropped, so no replay is ever heard.
class SilentAudio final : public ISimulationAudio {
public:
    double DspTime() const override { return 0.0; }
    void ScheduleEvent(const SimulationAudioEvent&) override {}
};

// Whether `line` can stand in `renderCity` beside the lines already laid: every stop at a shown station, no link
// id of the frame used before (`linkIds`, sorted) and no second running line of its colour (`indices`, sorted).
// Warns once a frame about what it refuses.
bool CanLay(const LineArchive& line, const City& renderCity, std::vector<int>& linkIds, std::vector<int>& indices,
            float time) {
    for (int k = 0; k < line.LinkCount(); ++k) {
        const LinkArchive& link = line.GetLink(k);
        for (int s = 0; s < 2; ++s) {
            const Station* station = renderCity.GetStationById(link.GetStop(s).StationId());
            if (!station || !station->IsVisible()) {
                Veldra::Debug::LogWarning("Movie: The frame at {0} has line {1} stop at station {2}, which was not "
                                          "open then; the line is left out.",
                                          time, line.Index(), link.GetStop(s).StationId());
                return false;
            }
        }
    }
    // Link ids gather here first, so a refused line leaves `linkIds` as it was. With 3 and 7
    // taken, a line with links 5 and 7 is refused at 7, and a later line may still use 5. It also
    // catches an id repeated within the line itself.
    std::vector<int> added;
    added.reserve(static_cast<std::size_t>(line.LinkCount()));
    for (int k = 0; k < line.LinkCount(); ++k) {
        const int id = line.GetLink(k).Id();
        if (std::binary_search(linkIds.begin(), linkIds.end(), id) || !RecordChecks::InsertNewId(added, id)) {
            Veldra::Debug::LogWarning("Movie: The frame at {0} uses link {1} twice; line {2} is left out.", time, id,
                                      line.Index());
            return false;
        }
    }
    // A line without links, or with a negative index, neither takes a colour nor is refused for
    // one.
    if (line.LinkCount() > 0 && line.Index() >= 0 && std::binary_search(indices.begin(), indices.end(), line.Index())) {
        Veldra::Debug::LogWarning("Movie: The frame at {0} has two lines {1}; the second is left out.", time,
                                  line.Index());
        return false;
    }
    for (int id : added) {
        RecordChecks::InsertNewId(linkIds, id);
    }
    if (line.LinkCount() > 0 && line.Index() >= 0) {
        RecordChecks::InsertNewId(indices, line.Index());
    }
    return true;
}

} // namespace

void MovieExport::Install(Factory factory) {
    InstalledFactory() = factory;
}

MovieExport::Factory MovieExport::Installed() {
    return InstalledFactory();
}

// ---- Frames ----

Movie::Frame::Frame(const City& city, float frameTime) : time(frameTime) {
    lines.reserve(static_cast<std::size_t>(city.LineCount()));
    for (int i = 0; i < city.LineCount(); ++i) {
        // A line that yields no record is skipped, so a frame can hold fewer lines than the city
        // and a position here is not a position in the city's list.
        if (std::optional<LineArchive> record = city.GetLine(i)->CreateArchive(false, false)) {
            lines.push_back(std::make_shared<const LineArchive>(std::move(*record)));
        }
    }
}

// Shares the archive's line records rather than copying them; they are const, so neither holder
// can change them under the other.
Movie::Frame::Frame(const FrameArchive& archive) : time(archive.Time()) {
    lines.reserve(static_cast<std::size_t>(archive.LineCount()));
    for (int i = 0; i < archive.LineCount(); ++i) {
        lines.push_back(archive.SharedLine(i));
    }
}

FrameArchive Movie::Frame::CreateArchive() const {
    FrameArchive archive;
    archive.SetTime(time);
    for (const auto& line : lines) {
        archive.AddLine(line);
    }
    return archive;
}

bool Movie::Frame::Equals(const Frame& other) const {
    if (lines.size() != other.lines.size()) {
        return false;
    }
    for (const auto& line : lines) {
        const bool matched = std::any_of(other.lines.begin(), other.lines.end(), [&](const auto& theirs) {
            return theirs->Index() == line->Index() && *theirs == *line;
        });
        if (!matched) {
            return false;
        }
    }
    return true;
}

// Works in a fixed order: old lines out, stations set, new lines in. CanLay asks the target which
// stations are visible, so lines laid before the stations would be judged against the previous
// frame's stations.
bool Movie::Frame::ConfigureCity(const City& city, City& target) const {
    target.DestroyRemovedLines();
    while (target.LineCount() > 0) {
        target.RemoveLine(target.GetLine(0));
    }
    // What the removals above released is never run again: the render city is never updated.
    target.DestroyRemovedLines();
    for (const auto& slot : city.StationSlots()) {
        if (!slot) {
            continue;
        }
        const Station& live = *slot;
        const bool open = live.ActiveTime() <= time;
        // Picks the shape from before a scheduled change while the frame is older than it. With a
        // change at 50, a frame at 40 takes OriginalType and one at 50 takes Type.
        const StationType shape = live.ScheduledType() != StationType::NONE && time < live.ScheduledTypeChangeTime()
                                      ? live.OriginalType()
                                      : live.Type();
        // A station already in the target is reused and only shown or hidden, so stepping back and
        // forth through frames does not add it twice. One not yet open and not yet made is left
        // unmade.
        if (Station* shown = target.GetStationById(live.Id())) {
            shown->SetIsVisible(open);
            if (open && shown->Type() != shape) {
                shown->SetType(shape, false);
            }
        } else if (open) {
            target.AddStation(shape, 0, live.Position(), false, live.Id(), false);
        }
        // The render city is never updated: its stations' drawing is brought up to date here.
        if (Station* shown = target.GetStationById(live.Id()); shown && shown->Appearance()) {
            shown->Appearance()->Update(0.0f);
        }
    }
    // Both lists start empty for each layout and grow with each accepted line, so of two clashing
    // lines the earlier in the frame wins.
    std::vector<int> linkIds;
    std::vector<int> indices;
    for (const auto& line : lines) {
        if (CanLay(*line, target, linkIds, indices, time)) {
            target.AddLine(*line);
        }
    }
    return true;
}

// ---- The replay ----

struct Movie::Services {
    EngineRandom engineRandom{1u};
    KQRandomSource sharedRandom{1u};
    SilentAudio audio;
    Randomator randomator{1u};
    CityServices city;

    Services() {
        city.engineRandom = &engineRandom;
        city.sharedRandom = &sharedRandom;
        city.audio = &audio;
    }
};

Movie::Movie(const CityDefinition& definition) {
    MakeRenderCity(definition);
}

// Delegates first, so the render city exists before the frames are read. They are appended
// directly, without AddFrame's comparison or thinning.
Movie::Movie(const CityDefinition& definition, const MovieArchive& archive) : Movie(definition) {
    frames.reserve(static_cast<std::size_t>(archive.FrameCount()));
    for (int i = 0; i < archive.FrameCount(); ++i) {
        frames.emplace_back(archive.GetFrame(i));
    }
}

Movie::~Movie() {
    Release();
}

// Tears down in order of dependence: the view refers to the city, and the city holds pointers into
// the services. Replacing the services first would leave the old city with dangling pointers while
// it is destroyed.
void Movie::MakeRenderCity(const CityDefinition& definition) {
    renderView.reset();
    renderCity.reset();
    services = std::make_unique<Services>();
    renderCity = std::make_unique<City>(definition, &services->randomator, 1, false, services->city);
    renderCity->SetIsSchedulingAudioEvents(false);
    renderView = std::make_unique<CityView>(*renderCity, nullptr, CityViewScreen::Current());
}

// Each running line must match a record of the same index. The count at the end catches the
// opposite case, a recorded line that the city no longer runs.
bool Movie::Frame::Shows(const City& city) const {
    std::size_t recorded = 0;
    for (int i = 0; i < city.LineCount(); ++i) {
        const Line* line = city.GetLine(i);
        if (line->IsMothballed()) {
            continue; // not recorded
        }
        ++recorded;
        const bool matched = std::any_of(lines.begin(), lines.end(), [&](const auto& ours) {
            return ours->Index() == line->Index() && line->MatchesArchive(*ours);
        });
        if (!matched) {
            return false;
        }
    }
    return recorded == lines.size();
}

void Movie::AddFrame(const City& city, float time) {
    // Compared before a frame is made: a day on which the lines did not change allocates nothing.
    if (!frames.empty() && frames.back().Shows(city)) {
        return;
    }
    Frame frame(city, time);
    if (!frames.empty() && frame == frames.back()) {
        return;
    }
    frames.push_back(std::move(frame));
    const int count = FrameCount();
    if (count > MaxFrameCount) {
        // Walks from the back so that an erase does not shift the indices still to come. At 129
        // frames it removes 127, 123 and so on down to 3, which is 32 frames, and leaves 97. Index
        // 0 and the newest, 128, are not touched.
        for (int index = count - 2; index >= 1; index -= 4) {
            frames.erase(frames.begin() + index);
        }
    }
}

void Movie::SetFrame(const Game& game, int frame) {
    if (!renderCity) {
        return;
    }
    const City& city = game.GetCity();
    // The view is set before the index is checked, so origin and zoom follow the game even when no
    // frame is laid out. The zoom is the game's present one, not that of the frame's time.
    renderView->SetScreen(game.View().Screen());
    renderView->SetOrigin(city.Origin());
    renderView->SetZoom(game.GetZoomAtTime(city.Clock().ZoomTime()));
    if (frame >= 0 && frame < FrameCount()) {
        frames[static_cast<std::size_t>(frame)].ConfigureCity(city, *renderCity);
    }
}

void Movie::Reset(const CityDefinition& definition) {
    frames.clear();
    // Drops an export under way, since the frames it was to capture are gone.
    exporter.reset();
    if (renderCity) {
        renderCity->Release();
    }
    MakeRenderCity(definition);
}

std::unique_ptr<MovieArchive> Movie::CreateArchive() const {
    auto archive = std::make_unique<MovieArchive>();
    for (const Frame& frame : frames) {
        archive->AddFrame(frame.CreateArchive());
    }
    return archive;
}

void Movie::Release() {
    exporter.reset();
    if (renderCity) {
        renderCity->Release();
    }
}

void Movie::HandleThemeChanged() {
    if (renderCity) {
        renderCity->HandleThemeChanged();
    }
}

// Only starts the export; the caller then drives it with repeated ProcessSave calls. A factory
// that returns null also gives false and leaves no export under way.
bool Movie::SaveGIF(Game& game, const std::string& tag) {
    if (exporter) {
        Veldra::Debug::LogWarning("Movie: An export is already under way.");
        return false;
    }
    if (frames.empty() || !renderCity) {
        Veldra::Debug::LogWarning("Movie: There is no replay to export.");
        return false;
    }
    MovieExport::Factory factory = MovieExport::Installed();
    if (!factory) {
        Veldra::Debug::LogWarning("Movie: No image export is installed.");
        return false;
    }
    exporter = factory(game, *this, tag);
    return exporter != nullptr;
}

float Movie::ProcessSave(Game& game) {
    if (!exporter) {
        return 1.0f;
    }
    const float progress = exporter->ProcessSave(game, *this);
    // The exporter is destroyed as soon as it reports 1, which ends IsSaving and lets SaveGIF
    // start another.
    if (progress >= 1.0f) {
        exporter.reset();
        return 1.0f;
    }
    return progress;
}
