/*
 * Holds a city's stations, lines, obstacles, clock, planner and audio, and moves them on frame by
 * frame. A city is either built from a definition and then filled by Start, or rebuilt by
 * FromArchive, which restores the stations first and then checks the line records before it builds
 * from them. Update advances the clock ahead of the trains, lines, stations and planner, while
 * OnPulse stores the beat from which audio events are timed. Stations sit in a fixed array of
 * slots that may be empty, so a slot must be tested before use. Lines sit in a vector without
 * gaps, and a removed line is kept aside until the next Update.
 */
#include "simulation/City.h"

#include "math/Vector2Extensions.h"

#include "base/Constants.h"
#include "base/Debug.h"
#include "cityview/CityGrid.h"
#include "cityview/CityLayer.h"
#include "cityview/DebugView.h"
#include "content/CityDefinition.h"
#include "content/Theme.h"
#include "engine/Mathf.h"
#include "framework/FGeo.h"
#include "framework/FGeoSprite.h"
#include "framework/Scene.h"
#include "geometry/GeoFactory.h"
#include "math/Direction.h"
#include "math/PlaneGeometry.h"
#include "math/Vector2Extensions.h"
#include "save/CityArchive.h"
#include "save/RecordChecks.h"
#include "simulation/CityViewAreas.h"
#include "simulation/Peep.h"
#include "simulation/Station.h"
#include "simulation/common/CityAudioEnvironment.h"
#include "simulation/common/ICityGame.h"
#include "simulation/common/SimulationAudio.h"
#include "simulation/common/TimeInterval.h"
#include "simulation/network/AssetDatabase.h"
#include "simulation/network/Line.h"
#include "simulation/network/LinkErrorSystem.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <unordered_set>

// ---- Construction and lifecycle ----

City::City(const CityDefinition& cityDefinition, Randomator* random, int cityLayer, bool preview,
           const CityServices& givenServices)
    : definition(&cityDefinition), isPreview(preview), layer(cityLayer), services(givenServices) {
    // Construct has to come first: PickRandomOrigin draws two numbers from the random source that
    // it sets, and CreateGrid adds its grid to the layer stack that it makes.
    Construct(random);
    planner = std::make_unique<CityPlanner>(*this);
    PickRandomOrigin();
    for (const auto& obstacleDefinition : definition->Obstacles()) {
        if (isPreview && obstacleDefinition->IsTransitional()) {
            continue;
        }
        auto obstacle = std::make_unique<Obstacle>(*this, *obstacleDefinition);
        if (obstacle->IsTransitional()) {
            obstacle->SetIsVisible(false);
        }
        obstacles.push_back(std::move(obstacle));
    }
    CreateGrid();
    if (isPreview) {
        // A preview places its stations here, with no tween and no wait for Start. The tag is set
        // as soon as the station exists because BuildPredefinedLine, called below, finds its stops
        // by tag.
        for (const StationDefinition& stationDefinition : definition->PreviewStations()) {
            if (stationDefinition.Position()) {
                if (Station* station =
                        AddStation(stationDefinition.Type(), 0, *stationDefinition.Position(), false, -1, false)) {
                    station->SetTag(stationDefinition.Tag());
                }
            }
        }
        for (const LineDefinition& lineDefinition : definition->PreviewLines()) {
            // A line needs two stops. BuildPredefinedLine reads the first one without a test, and
            // with a single stop its loop would not run, leaving the first link without an end
            // station.
            if (lineDefinition.Links().size() > 1) {
                BuildPredefinedLine(lineDefinition, false);
            }
        }
    }
}

// Restores what needs no stations or lines; FromArchive adds those afterwards. isUnarchiving stays
// true until FromArchive clears it, and AreSpawnsRestricted answers false in the meantime, so that
// saved passengers are not held back by the game's own restriction.
City::City(const CityDefinition& cityDefinition, ICityGame* owner, const CityArchive& archive, Randomator* random,
           const CityServices& givenServices)
    : definition(&cityDefinition), layer(0), game(owner), services(givenServices) {
    Construct(random);
    isUnarchiving = true;
    planner = std::make_unique<CityPlanner>(*this, archive.Planner());
    for (const auto& obstacleDefinition : definition->Obstacles()) {
        obstacles.push_back(std::make_unique<Obstacle>(*this, *obstacleDefinition));
    }
    clock.SetTime(archive.Time());
    planner->CatchUpBoosts();
    origin = archive.Origin();
    // Restored so that the stations' centrality (and with it their spawn rates) is what it was.
    cityCentre = archive.CityCentre();
}

void City::Construct(Randomator* random) {
    cityLayerStack = std::make_unique<CityLayer>();
    linkErrorSystem = std::make_unique<LinkErrorSystem>(*this);
    // A generator passed in is borrowed and must stay alive as long as the city uses it. Without
    // one the city makes and owns its own, so randomator is set on both paths.
    if (random) {
        randomator = random;
    } else {
        ownRandomator = std::make_unique<Randomator>();
        randomator = ownRandomator.get();
    }
}

City::~City() {
    Release();
}

void City::CreateGrid() {
    const Theme* theme = definition->GetTheme();
    // A city without a theme, or with a theme that defines no grid, gets no cityGrid. Code that
    // uses the grid has to test it for null, as HandleThemeChanged and Release do.
    const Theme::GridDefinition* grid = theme ? theme->Grid() : nullptr;
    if (!grid) {
        return;
    }
    const Rect area = CityViewAreas::GetSafeVisibleArea(*this, 0.5f);
    cityGrid = std::make_unique<CityGrid>(CityGrid::DefaultGridSize, grid->Thickness, grid->Color, grid->Alpha, area,
                                          layer, false);
    cityLayerStack->ObstacleLayer().AddChild(cityGrid.get());
}

void City::HandleThemeChanged() {
    for (auto& obstacle : obstacles) {
        obstacle->HandleThemeChanged();
    }
    for (auto& station : stations) {
        if (station) {
            station->HandleThemeChanged();
        }
    }
    for (auto& line : lines) {
        line->HandleThemeChanged();
    }
    const Theme* theme = definition->GetTheme();
    if (cityGrid && theme) {
        cityGrid->HandleThemeChanged(*theme, false);
    }
    linkErrorSystem->HandleThemeChanged(theme);
}

// The index is a position in the list of lines, not the value of Line::Index(). Positions shift
// when a line is removed, so a position should not be kept across frames. Out of range gives null.
std::shared_ptr<FGeo> City::CollateLineGeo(int index) const {
    if (index < 0 || index >= LineCount()) {
        return nullptr;
    }
    return lines[static_cast<std::size_t>(index)]->CollateGeo();
}

namespace {

// The result starts as null and is handed to Collate by reference for each station in turn,
// inactive ones included. A city without stations therefore yields null, which the caller has to
// expect.
std::shared_ptr<FGeo> CollateStations(std::span<const std::unique_ptr<Station>> stations, bool fill) {
    std::shared_ptr<FGeo> collated;
    for (const auto& station : stations) {
        if (!station) {
            continue;
        }
        GeoFactory::Collate(collated, fill ? station->FillGeo() : station->OutlineGeo());
    }
    return collated;
}

} // namespace

std::shared_ptr<FGeo> City::CollateStationFillGeo() const {
    return CollateStations(stations, true);
}

std::shared_ptr<FGeo> City::CollateStationOutlineGeo() const {
    return CollateStations(stations, false);
}

void City::RefreshLoopTerminators() {
    for (auto& line : lines) {
        if (line->IsLooping()) {
            line->RefreshTerminators();
        }
    }
}

// Returns null when the definition is unknown or a record is refused; the half-built city is then
// destroyed with its unique_ptr, so the caller sees either a complete city or none. Stations are
// restored before lines because the link records are checked against the stations that the city
// already holds.
std::unique_ptr<City> City::FromArchive(ICityGame* owner, const CityArchive& archive, Randomator* random,
                                        const CityServices& givenServices) {
    if (!archive.Definition()) {
        Veldra::Debug::LogWarning("City: No city definition {0} to restore.", archive.DefinitionId());
        return nullptr;
    }
    std::unique_ptr<City> city(new City(*archive.Definition(), owner, archive, random, givenServices));
    if (!city->RestoreStations(archive) || !city->RestoreLines(archive)) {
        Veldra::Debug::LogWarning("City: The saved city {0} cannot be restored.", archive.DefinitionId());
        return nullptr;
    }
    // The archive brings back stations and lines but no route network, so the network is marked
    // for a rebuild before anything searches it.
    city->isConnectivityDirty = true;
    city->tripCount = archive.TripCount();
    city->CreateGrid();
    city->isUnarchiving = false;
    return city;
}

// Puts each record into the slot that equals its id. It gives up with false on a negative id, on a
// slot already filled and on a passenger id above the limit. On the way it raises the station and
// passenger counters past the ids it meets, because the archive does not store those counters.
bool City::RestoreStations(const CityArchive& archive) {
    std::vector<bool> definitionUsed(definition->Stations().size(), false);
    // A new station's room for coming spawns depends only on its shape and on the city's rates (the clock's day
    // and tension, the map's spawn scale), none of which a station's restore changes: worked out once a shape.
    // A type that is not one shape has no row of its own and is worked out each time.
    std::array<std::optional<std::size_t>, static_cast<std::size_t>(StationTypeIndex::MAX)> spawnRooms;
    for (int i = 0; i < archive.StationCount(); ++i) {
        // Read in place: only a record whose id needs repairing is copied (with its passengers).
        const StationArchive& stored = archive.GetStation(i);
        std::optional<StationArchive> repaired;
        if (stored.Id() >= MAX_STATION_COUNT) {
            Veldra::Debug::Log("Station Id {0} is greater than max station count {1}", stored.Id(), MAX_STATION_COUNT);
            Veldra::Debug::Assert(false);
            repaired.emplace(stored);
            // NextAvailableSlot gives -1 when the city is full, and the test for a negative id
            // just below then refuses the record. The log and the assertion mark the repair as
            // something a sound save does not need.
            repaired->SetId(NextAvailableSlot(true));
        }
        const StationArchive& record = repaired ? *repaired : stored;
        // The sign is tested before the id is used as an index. Two records with the same id are
        // caught here as well, since the second finds its slot filled by the first.
        if (record.Id() < 0 || stations[static_cast<std::size_t>(record.Id())]) {
            return false;
        }
        for (int p = 0; p < record.PeepCount(); ++p) {
            if (record.GetPeep(p).Id() > RecordChecks::MaxCounterId) {
                return false; // the passenger counter would have no room to go on
            }
        }
        const auto shape = static_cast<std::size_t>(StationTypes::GetIndexForStationType(record.OriginalType()));
        std::size_t spawnRoom = 0;
        if (shape == static_cast<std::size_t>(StationTypeIndex::NONE)) {
            spawnRoom = Station::InitialSpawnRoom(*this, record.OriginalType());
        } else {
            if (!spawnRooms[shape]) {
                spawnRooms[shape] = Station::InitialSpawnRoom(*this, record.OriginalType());
            }
            spawnRoom = *spawnRooms[shape];
        }
        auto station = std::make_unique<Station>(*this, record, spawnRoom);
        // Tag, ghost flag, rotation and invincibility are not in the record: they come from the definition's
        // station standing at the same place.
        for (std::size_t d = 0; d < definition->Stations().size(); ++d) {
            const StationDefinition& stationDefinition = definition->Stations()[d];
            // Each definition station is matched once. Two definition stations at the same place
            // therefore serve two records one after the other, and the second record does not take
            // the first one's tag again.
            if (!definitionUsed[d] && stationDefinition.Position() &&
                Mathf::PointsEqual(*stationDefinition.Position(), record.Position())) {
                definitionUsed[d] = true;
                station->SetTag(stationDefinition.Tag());
                station->SetIsGhost(stationDefinition.IsGhost());
                station->SetRotation(stationDefinition.Rotation());
                station->SetIsInvincible(stationDefinition.IsInvincible());
                break;
            }
        }
        station->RestorePendingSpawns();
        planner->AddDMZ(station->Position());
        // The counters end one past the highest id seen: stations 3 and 7 leave nextStationId at
        // 8, if it was not higher already. New stations and passengers then do not reuse a
        // restored id.
        nextStationId = std::max(nextStationId, record.Id() + 1);
        for (int p = 0; p < record.PeepCount(); ++p) {
            nextPeepId = std::max(nextPeepId, record.GetPeep(p).Id() + 1);
        }
        // Moved into its slot last, since the local pointer is null from here on and the steps
        // above still use it.
        stations[static_cast<std::size_t>(record.Id())] = std::move(station);
    }
    return true;
}

// Works in two passes and needs RestoreStations to have run. The first pass only reads the records
// and raises nextLinkId; the second builds the lines and raises the train, railcar and passenger
// counters. A refusal in the first pass thus comes before a single line exists.
bool City::RestoreLines(const CityArchive& archive) {
    // The records are checked against each other before any line is built: a link id used twice, a stop at a
    // station the city does not hold, two running lines of one colour, or a train that cannot stand on its line,
    // of a kind that is no train, or at a place that is no number, makes the city unrestorable.
    // Both kept sorted: a resume checks every link of the city.
    std::vector<int> linkIds;
    std::vector<int> runningIndices;
    std::size_t linkCount = 0;
    for (int l = 0; l < archive.LineCount(); ++l) {
        linkCount += static_cast<std::size_t>(archive.GetLine(l).LinkCount());
    }
    linkIds.reserve(linkCount);
    runningIndices.reserve(static_cast<std::size_t>(archive.LineCount()));
    for (int l = 0; l < archive.LineCount(); ++l) {
        const LineArchive& line = archive.GetLine(l);
        bool running = false;
        for (int k = 0; k < line.LinkCount(); ++k) {
            const LinkArchive& link = line.GetLink(k);
            if (!RecordChecks::InsertNewId(linkIds, link.Id())) {
                Veldra::Debug::LogWarning("City: The saved link {0} is used twice.", link.Id());
                return false;
            }
            // One link that is not mothballed makes the line a running one. A line whose links are
            // all mothballed may share its index with a running line, as may happen when an index
            // is reused, and so it is left out of the duplicate test below. Negative indices are
            // left out too, because several lines may have none.
            running = running || link.State() != LinkState::MOTHBALLED;
            nextLinkId = std::max(nextLinkId, link.Id() + 1);
            for (int s = 0; s < 2; ++s) {
                if (!GetStationById(link.GetStop(s).StationId())) {
                    Veldra::Debug::LogWarning("City: The saved link {0} stops at station {1}, which the city "
                                              "does not hold.",
                                              link.Id(), link.GetStop(s).StationId());
                    return false;
                }
            }
        }
        if (running && line.Index() >= 0 && !RecordChecks::InsertNewId(runningIndices, line.Index())) {
            Veldra::Debug::LogWarning("City: Two saved lines run as line {0}.", line.Index());
            return false;
        }
        for (int t = 0; t < line.TrainCount(); ++t) {
            const TrainArchive& train = line.GetTrain(t);
            for (int c = 0; c < train.RailcarCount(); ++c) {
                const RailcarArchive& car = train.GetRailcar(c);
                for (int p = 0; p < car.PeepCount(); ++p) {
                    if (car.GetPeep(p).Id() > RecordChecks::MaxCounterId) {
                        return false; // the passenger counter would have no room to go on
                    }
                }
            }
        }
        // A saved train stands on its link, or else on the line's first ACTIVE link: a line with neither cannot
        // hold it. A train is saved with its locomotive at least.
        for (int t = 0; t < line.TrainCount(); ++t) {
            const TrainArchive& train = line.GetTrain(t);
            const AssetType kind = train.AssetType();
            const bool isTrain = kind == AssetType::Locomotive || kind == AssetType::Shinkansen ||
                                 kind == AssetType::Tram || kind == AssetType::Ferry;
            bool placed = false;
            for (int k = 0; k < line.LinkCount() && !placed; ++k) {
                placed = line.GetLink(k).Id() == train.LinkId() || line.GetLink(k).State() == LinkState::ACTIVE;
            }
            if (train.RailcarCount() == 0 || !placed || !isTrain || !std::isfinite(train.LinkDistance()) ||
                !std::isfinite(train.Speed())) {
                Veldra::Debug::LogWarning("City: The saved train {0} cannot run on its line.", train.Id());
                return false;
            }
        }
    }
    // Passengers aboard trains are counted here and those waiting were counted in RestoreStations,
    // so the maximum spans both. With 40 as the highest id at the stations and 52 as the highest
    // aboard, nextPeepId becomes 53.
    for (int l = 0; l < archive.LineCount(); ++l) {
        const LineArchive& line = archive.GetLine(l);
        AddLine(line);
        for (int t = 0; t < line.TrainCount(); ++t) {
            const TrainArchive& train = line.GetTrain(t);
            nextTrainId = std::max(nextTrainId, train.Id() + 1);
            for (int c = 0; c < train.RailcarCount(); ++c) {
                const RailcarArchive& car = train.GetRailcar(c);
                nextRailcarId = std::max(nextRailcarId, car.Id() + 1);
                for (int p = 0; p < car.PeepCount(); ++p) {
                    nextPeepId = std::max(nextPeepId, car.GetPeep(p).Id() + 1);
                }
            }
        }
    }
    return true;
}

// The angle is uniform but its cosine is not, so the picks gather towards the edges of the start
// area. An angle of 0 gives the far edge, half of pi the middle and pi the near edge. Angles below
// a third of pi land in the outermost quarter, so each outer quarter gets a third of the picks.
// The x angle is drawn before the y angle; swapping them would change the origin that a given seed
// produces.
void City::PickRandomOrigin() {
    const Rect& area = definition->StartArea();
    float ax = randomator->Range(0.0f, std::numbers::pi_v<float>);
    float x = area.xMin() + (std::cos(ax) + 1.0f) / 2.0f * area.width;
    float ay = randomator->Range(0.0f, std::numbers::pi_v<float>);
    float y = area.yMin() + (std::cos(ay) + 1.0f) / 2.0f * area.height;
    origin = KeepStartingStationsInView(Vector2(x, y));
}

Vector2 City::KeepStartingStationsInView(Vector2 picked) const {
    // The view at the start zoom shows at least the 4:3 layout's rectangle, whatever the aspect: its centre lies
    // at origin x (TOTAL_WIDTH - w) / 2 (likewise y). The stations the definition places stand inside it, a
    // station's size in from its edges, wherever the origin allows that.
    const float zoom = definition->StartZoom();
    // Written as a negated comparison so that a zoom that is not a number is turned away along
    // with zero and negative ones, before the divisions below.
    if (!(zoom > 0.0f)) {
        return picked;
    }
    // At a start zoom of 2 the view covers 512 by 384 city units.
    const float w = 1024.0f / zoom;
    const float h = 768.0f / zoom;
    const float margin = Constants::STATION_SIZE;
    // Both origin components begin with the range -1 to 1, and each placed station can only narrow
    // it. What is left at the end is the range that shows every one of them.
    float loX = -1.0f;
    float hiX = 1.0f;
    float loY = -1.0f;
    float hiY = 1.0f;
    bool any = false;
    for (const StationDefinition& station : definition->Stations()) {
        if (!station.Position() || station.IsGhost()) {
            continue;
        }
        any = true;
        const Vector2 p = *station.Position();
        // The centre c = o * span / 2 must lie within [p - (half - margin), p + (half - margin)].
        auto limit = [margin](float at, float half, float span, float& lo, float& hi) {
            // Here the view is at least as large as the city along this axis, so the axis sets no
            // limit. Dividing by a zero or negative span would give endless or swapped bounds.
            if (span <= 0.0f) {
                return;
            }
            // With a half view of 256, a margin of 16 and a span of 400, a station at 300 gives a
            // lower bound of (300 - 240) * 2 / 400 = 0.3. Its upper bound comes to 2.7, so the old
            // limit of 1 stays.
            lo = std::max(lo, (at - (half - margin)) * 2.0f / span);
            hi = std::min(hi, (at + (half - margin)) * 2.0f / span);
        };
        limit(p.x, w / 2.0f, Constants::TOTAL_WIDTH - w, loX, hiX);
        limit(p.y, h / 2.0f, Constants::TOTAL_HEIGHT - h, loY, hiY);
    }
    if (!any) {
        return picked;
    }
    // Where no origin shows them all (stations farther apart than the view), the pick stands.
    const float x = loX <= hiX ? std::clamp(picked.x, loX, hiX) : picked.x;
    // The axes are settled separately, so one can be corrected while the other keeps its pick. The
    // comparison also keeps std::clamp from getting a lower bound above the upper one, which the
    // standard leaves undefined.
    const float y = loY <= hiY ? std::clamp(picked.y, loY, hiY) : picked.y;
    return Vector2(x, y);
}

// Places the definition's stations, then its permanent lines, then has the planner schedule later
// stations. The order matters: the lines look up their stops by the tags set in the first loop.
// When the game spawns no new stations, nothing at all happens here, and that includes the
// permanent lines.
void City::Start(bool tween) {
    if (game && !game->SpawnNewStations()) {
        return;
    }
    for (const StationDefinition& stationDefinition : definition->Stations()) {
        Station* station = nullptr;
        if (stationDefinition.Position()) {
            station = AddStation(stationDefinition.Type(), 0, *stationDefinition.Position(), tween, -1,
                                 stationDefinition.IsGhost());
            if (station) {
                station->SetRotation(stationDefinition.Rotation());
            }
        } else {
            // A station without a fixed place is left to the planner, which gets a second try with
            // other flags when the first finds nothing. If both return null, the station is
            // skipped and the city starts without it.
            station = planner->CreateStation(0, stationDefinition.Type(), true, false, tween, false);
            if (!station) {
                station = planner->CreateStation(0, stationDefinition.Type(), false, false, tween, true);
            }
        }
        if (!station) {
            continue;
        }
        station->SetTag(stationDefinition.Tag());
        station->SetIsInvincible(stationDefinition.IsInvincible());
        // The inventory receives the interchange before the station is given it. Without a game
        // there is no inventory, and the station stays an ordinary one.
        if (stationDefinition.IsInterchange() && game) {
            game->Assets().AddAsset(AssetType::Interchange, false);
            station->ApplyAsset(AssetType::Interchange, true);
        }
    }
    CalculateCityCentre();
    if (const auto* permanent = definition->PermanentLineDefinitions()) {
        // The list is read by position and may hold empty entries or be shorter than the number of
        // lines. Checking the first tag here means that BuildPredefinedLine will find its first
        // station.
        for (int i = 0; i < definition->LineCount() && i < static_cast<int>(permanent->size()); ++i) {
            const std::optional<LineDefinition>& lineDefinition = (*permanent)[static_cast<std::size_t>(i)];
            if (!lineDefinition || lineDefinition->Links().size() < 2 ||
                !GetStationByTag(lineDefinition->Links().front().Tag()) ||
                lineDefinition->LineIndex() > definition->LineCount()) {
                continue;
            }
            // The line's own trains and carriages are the map's initial upgrades, already in the inventory:
            // they are placed from it, so each is counted once.
            Line* line = BuildPredefinedLine(*lineDefinition, lineDefinition->IsLoop());
            const auto* startAssets = definition->PermanentLineAssets();
            if (line && startAssets && i < static_cast<int>(startAssets->size())) {
                for (AssetType kind : (*startAssets)[static_cast<std::size_t>(i)]) {
                    line->ApplyAsset(kind, std::nullopt, LineDirection::FORWARDS, nullptr, false, true, false);
                }
            }
        }
    }
    if (game) {
        planner->ScheduleStationSpawns(*game, -1);
    }
}

// Turns a list of tagged stops into a running line, with one link fewer than there are stops.
// Configuration 0 of a stop belongs to the link that arrives there and configuration 1 to the link
// that leaves; the first stop has no arriving link and uses 0 for leaving. For stops A, B and C
// the first link takes A's 0 and B's 0, and the second takes B's 1 and C's 0. Returns null when
// the first tag matches no station.
Line* City::BuildPredefinedLine(const LineDefinition& lineDefinition, bool loop) {
    const auto& stops = lineDefinition.Links();
    Station* first = GetStationByTag(stops.front().Tag());
    if (!first) {
        return nullptr;
    }
    Line* line = AddLine(first, lineDefinition.LineIndex(), true, nullptr);
    Link* link = line->FirstLink();
    // Stations configure a link when they attach; the definition's configurations are set after them.
    LinkStopConfiguration pending = stops.front().GetConfig(0);
    for (std::size_t j = 1; j < stops.size(); ++j) {
        link->End().SetStation(GetStationByTag(stops[j].Tag()));
        link->Start().SetConfiguration(pending);
        link->End().SetConfiguration(stops[j].GetConfig(0));
        if (j + 1 < stops.size()) {
            // The new link takes over as the current one, and its start configuration waits in
            // pending until the next round has attached its end station.
            link = line->AppendLink(link, LineDirection::FORWARDS, true);
            pending = stops[j].GetConfig(1);
        }
    }
    line->Start(LineDirection::FORWARDS, loop ? line->FirstLink() : nullptr, false, false, false);
    return line;
}

// Empties the city for another game on the same map, keeping the obstacles, grid and layers. It
// places no stations, so Start has to follow. The lines are released before the stations go,
// because their links still refer to them. A fresh origin is drawn, so the view may differ from
// the last game's.
void City::Restart() {
    nextStationId = nextPeepId = nextLinkId = nextTrainId = nextRailcarId = 1;
    hasScheduledStartAudioEvent = false;
    if (audioEnvironment) {
        audioEnvironment->Reset();
    }
    lastHour = 0;
    for (auto& line : lines) {
        line->Release();
    }
    lines.clear();
    linkErrorSystem->Reset();
    for (auto& station : stations) {
        station.reset();
    }
    clock.Reset();
    planner->Reset();
    tripCount = 0;
    ResetStatistics();
    PickRandomOrigin();
}

// May be called more than once: the flag turns later calls, such as the destructor's, into
// nothing.
void City::Release() {
    if (released) {
        return;
    }
    released = true;
    // The audio environment was created with a reference to this city, so it is shut down first,
    // while the stations and lines still exist.
    if (audioEnvironment) {
        audioEnvironment->Deactivate();
        audioEnvironment.reset();
    }
    cityLayerStack->Release();
    if (planner) {
        planner->Release();
    }
    for (auto& line : lines) {
        line->Release();
    }
    lines.clear();
    // Lines parked here were already released by RemoveLine and only need to be destroyed.
    removedLines.clear();
    for (auto& station : stations) {
        station.reset();
    }
    for (auto& obstacle : obstacles) {
        obstacle->Release();
    }
    obstacles.clear();
    if (cityGrid) {
        cityGrid->Release();
        cityGrid.reset();
    }
    debugView.reset();
}

// Inactive stations are saved along with active ones. The id counters are not stored, since the
// restore works them out from the highest saved ids, and of the statistics only the trip count is
// kept.
std::unique_ptr<CityArchive> City::CreateArchive() const {
    auto archive = std::make_unique<CityArchive>(definition);
    archive->SetTime(clock.Time());
    archive->SetOrigin(origin);
    archive->SetCityCentre(cityCentre);
    archive->SetPlanner(planner->CreateArchive());
    archive->SetTripCount(tripCount);
    for (const auto& station : stations) {
        if (station) {
            archive->AddStation(station->CreateArchive());
        }
    }
    for (const auto& line : lines) {
        // A line may decline to give a record, and is then simply left out of the archive.
        if (std::optional<LineArchive> record = line->CreateArchive(true, true)) {
            archive->AddLine(std::move(*record));
        }
    }
    return archive;
}

// The plain average of the station positions, inactive stations included: stations at (0, 0) and
// (10, 4) give (5, 2). With no station the previous centre stays, which also avoids a division by
// zero.
void City::CalculateCityCentre() {
    Vector2 sum;
    int count = 0;
    for (const auto& station : stations) {
        if (station) {
            sum += station->Position();
            ++count;
        }
    }
    if (count > 0) {
        cityCentre = sum * (1.0f / static_cast<float>(count));
    }
}

// ---- Stations ----

int City::NextAvailableSlot(bool logWhenFull) const {
    // Ids keep rising while the next one in order is free. Once the counter runs past the last
    // slot, or meets a filled one, the lowest free slot is reused. Restart sets the counter to 1,
    // so after it slot 0 is first reached through this scan. The result is -1 when the city is
    // full.
    if (nextStationId >= 0 && nextStationId < MAX_STATION_COUNT && !stations[static_cast<std::size_t>(nextStationId)]) {
        return nextStationId;
    }
    for (int slot = 0; slot < MAX_STATION_COUNT; ++slot) {
        if (!stations[static_cast<std::size_t>(slot)]) {
            return slot;
        }
    }
    if (logWhenFull) {
        Veldra::Debug::Log(
            "We don't have any more empty station slots!  We've exceeded the maximum number of stations!");
        Veldra::Debug::Assert(false);
    }
    return -1;
}

// An id of -1 asks for the next free slot. A requested slot that is out of range or taken is
// replaced by a free one, so the caller must read the id from the returned station and not assume
// its request was met. Returns null when no slot is left.
Station* City::AddStation(StationType type, int hour, Vector2 position, bool tween, int id, bool isGhost) {
    int requested = id == -1 ? NextAvailableSlot(true) : id;
    if (requested == -1) {
        return nullptr;
    }
    int slot = requested;
    if (slot < 0 || slot >= MAX_STATION_COUNT) {
        Veldra::Debug::Log("We've tried to add a station to an invalid slot {0} with max slots {1}!", requested,
                           MAX_STATION_COUNT);
        Veldra::Debug::Assert(false);
        slot = NextAvailableSlot(true);
    } else if (stations[static_cast<std::size_t>(slot)]) {
        // A taken slot is never overwritten.
        Veldra::Debug::Log("We've tried to add a station to an occupied slot {0}!", slot);
        Veldra::Debug::Assert(false);
        slot = NextAvailableSlot(true);
    }
    if (slot == -1) {
        return nullptr;
    }
    // The counter goes past the id that was asked for, not the slot that was finally used. With
    // the counter at 5, taking 5 leads to 6, and asking for 9 leads to 10.
    nextStationId = std::max(nextStationId, requested) + 1;
    auto created = std::make_unique<Station>(*this, type, slot, hour, tween, isGhost);
    Station* station = created.get();
    station->SetPosition(position);
    stations[static_cast<std::size_t>(slot)] = std::move(created);
    ++newStationCount;
    planner->AddDMZ(position);
    // An active station that lands on a running link has to be spliced into that line at once.
    // This needs the position, which is why it is set beforehand: the search for overlapping links
    // compares against it. An inactive station is not spliced in here.
    if (station->IsActive()) {
        ActivateStation(*station);
        for (auto& line : lines) {
            line->DirtyTracks();
        }
    }
    return station;
}

// Counts active stations, the same set that GetStation walks by index. NumStations below counts
// filled slots instead, so it also includes stations that are yet to become active.
int City::StationCount() const {
    return static_cast<int>(
        std::count_if(stations.begin(), stations.end(), [](const auto& s) { return s && s->IsActive(); }));
}

int City::NumStations() const {
    return static_cast<int>(
        std::count_if(stations.begin(), stations.end(), [](const auto& s) { return s != nullptr; }));
}

// The index counts active stations in slot order. With slots 1 and 4 active and slot 2 inactive,
// index 1 gives the station in slot 4. The index is lowered only for active stations, because the
// tests before it must pass first. Negative or too large an index gives null.
Station* City::GetStation(int index) const {
    for (const auto& station : stations) {
        if (station && station->IsActive() && index-- == 0) {
            return station.get();
        }
    }
    return nullptr;
}

// A station's id normally equals its slot, so that slot is tried first. The scan serves a station
// whose id differs from its slot. Inactive stations are found too.
Station* City::GetStationById(int id) const {
    if (id >= 0 && id < MAX_STATION_COUNT && stations[static_cast<std::size_t>(id)] &&
        stations[static_cast<std::size_t>(id)]->Id() == id) {
        return stations[static_cast<std::size_t>(id)].get();
    }
    for (const auto& station : stations) {
        if (station && station->Id() == id) {
            return station.get();
        }
    }
    return nullptr;
}

// If two stations carry the same tag, the one in the lower slot is returned. Inactive stations
// match as well, unlike in the searches by type below.
Station* City::GetStationByTag(std::string_view tag) const {
    for (const auto& station : stations) {
        if (station && station->Tag() == tag) {
            return station.get();
        }
    }
    return nullptr;
}

std::vector<Station*> City::GetStationsOfType(StationType type) const {
    std::vector<Station*> stationsOfType;
    for (const auto& station : stations) {
        if (station && station->IsActive() && station->Type() == type) {
            stationsOfType.push_back(station.get());
        }
    }
    return stationsOfType;
}

std::vector<Station*> City::GetStationsOfType(StationTypeIndex typeIndex) const {
    std::vector<Station*> stationsOfType;
    for (const auto& station : stations) {
        if (station && station->IsActive() && station->TypeIndex() == typeIndex) {
            stationsOfType.push_back(station.get());
        }
    }
    return stationsOfType;
}

bool City::AnyStationsOfType(StationType type) const {
    return std::any_of(stations.begin(), stations.end(),
                       [type](const auto& s) { return s && s->IsActive() && s->Type() == type; });
}

// This is a list with repeats, one entry for each active station, and not a set of distinct types.
// With the flag set, a station that has changed its type adds a second entry for the type it
// started with.
std::vector<StationType> City::GetListOfAllStationTypes(bool includeOriginalStationTypes) const {
    std::vector<StationType> types;
    for (const auto& station : stations) {
        if (station && station->IsActive()) {
            types.push_back(station->Type());
            if (includeOriginalStationTypes && station->OriginalType() != station->Type()) {
                types.push_back(station->OriginalType());
            }
        }
    }
    return types;
}

Station* City::OvercrowdedStation() const {
    for (const auto& station : stations) {
        if (station && station->HasOvercrowded()) {
            return station.get();
        }
    }
    return nullptr;
}

// Tells whether a station lies less than one unit from the segment between p and q. For p (0, 0)
// and q (10, 0), a station at (4, 0.5) projects to (4, 0) with a squared distance of 0.25 and
// counts; one at (4, 2) gives 4 and does not. Segments shorter than one unit are refused, as their
// direction means little and their length may be zero.
bool City::IsStationOnLine(Vector2 station, Vector2 p, Vector2 q) {
    LineSegment segment(p, q);
    if ((q - p).SqrMagnitude() < 1.0f) {
        return false;
    }
    float t = segment.GetParametricCoordinate(station);
    if (t < 0.0f || t > 1.0f) {
        return false;
    }
    Vector2 onSegment = p + (q - p) * t;
    return (onSegment - station).SqrMagnitude() < 1.0f;
}

// Finds the links that run through the station's position, at most one for each line, because the
// search of a line ends with its first match. The two configurations in a result are those the
// split link needs at the station: one for the half that arrives and one for the half that leaves.
std::vector<City::OverlappedLink> City::GetOverlappingLinks(const Station& station) const {
    std::vector<OverlappedLink> found;
    Vector2 at = station.Position();
    for (const auto& line : lines) {
        if (line->IsMothballed()) {
            continue;
        }
        for (int i = 0; i < line->Count(); ++i) {
            Link* link = line->GetItem(i);
            if (link->State() == LinkState::DANGLING || link->State() == LinkState::MOTHBALLED) {
                continue;
            }
            const LinkStop& s = link->Start();
            const LinkStop& e = link->End();
            OverlappedLink overlap;
            overlap.link = link;
            bool matched = false;
            // Opposite directions mean a straight link. The arriving half then meets the station
            // just as the whole link meets its end, and the leaving half sets out as the whole
            // link does from its start.
            if (s.Direction() == Direction::Opposite(e.Direction())) {
                if (IsStationOnLine(at, s.Position(), e.Position())) {
                    overlap.inConfiguration = LinkStopConfiguration(e.Direction(), e.Platform());
                    overlap.outConfiguration = LinkStopConfiguration(s.Direction(), s.Platform());
                    matched = true;
                }
            } else {
                Vector2 corner;
                if (Geometry::TryLineIntersection(s.Position(), s.Direction(), e.Position(), e.Direction(), corner)) {
                    // A bent link has two straight legs that meet at the corner. Turning a
                    // direction round also flips the sign of the platform. On the first leg the
                    // arriving half is straight, so it ends facing back along the start's
                    // direction, while the leaving half keeps the bend. On the second leg the
                    // roles are reversed, and exactly at the corner both halves are straight.
                    LinkStopConfiguration sOpposite(Direction::Opposite(s.Direction()), -s.Platform());
                    LinkStopConfiguration eOpposite(Direction::Opposite(e.Direction()), -e.Platform());
                    if ((corner - at).SqrMagnitude() < 1.0f) {
                        overlap.inConfiguration = sOpposite;
                        overlap.outConfiguration = eOpposite;
                        matched = true;
                    } else if (IsStationOnLine(at, s.Position(), corner)) {
                        overlap.inConfiguration = sOpposite;
                        overlap.outConfiguration = LinkStopConfiguration(s.Direction(), s.Platform());
                        matched = true;
                    } else if (IsStationOnLine(at, corner, e.Position())) {
                        overlap.inConfiguration = LinkStopConfiguration(e.Direction(), e.Platform());
                        overlap.outConfiguration = eOpposite;
                        matched = true;
                    }
                }
            }
            if (matched) {
                found.push_back(overlap);
                break;
            }
        }
    }
    return found;
}

// Makes the same test as ActivateStation without changing anything, so that a caller can ask first
// and hold the activation back while a player is still editing one of the lines.
bool City::CanStationActivate(const Station& station) const {
    for (const OverlappedLink& overlap : GetOverlappingLinks(station)) {
        if (overlap.link->GetLine()->IsBeingEdited()) {
            return false;
        }
    }
    return true;
}

// Splices the station into the lines that pass through it, replacing each overlapped link with two
// halves that meet there. All the lines are checked before the first is touched, so false means
// that nothing has changed and the call can be repeated later. A station that lies on no link
// succeeds at once.
bool City::ActivateStation(Station& station) {
    std::vector<OverlappedLink> overlaps = GetOverlappingLinks(station);
    if (overlaps.empty()) {
        return true;
    }
    for (const OverlappedLink& overlap : overlaps) {
        if (overlap.link->GetLine()->IsBeingEdited()) {
            return false;
        }
    }
    for (const OverlappedLink& overlap : overlaps) {
        Link* l = overlap.link;
        Line* line = l->GetLine();
        l->SetIsPendingMothball(true);
        // The neighbours are read before the inserts, which place new links next to this one.
        // CommitMiddleEdit needs the original neighbours to join the new pair to the rest of the
        // line.
        Link* prefix = l->PreviousLink();
        Link* suffix = l->NextLink();
        // The halves keep the overlapped link's configurations (set after their stations, which configure).
        Link* a = line->InsertLink(l, LineDirection::FORWARDS);
        a->End().SetStation(&station);
        a->Start().SetConfiguration(l->Start().Configuration());
        a->End().SetConfiguration(overlap.inConfiguration);
        Link* b = line->InsertLink(l, LineDirection::BACKWARDS);
        b->Start().SetStation(&station);
        b->Start().SetConfiguration(overlap.outConfiguration);
        b->End().SetConfiguration(l->End().Configuration());
        // Attaching the station may not take effect, so both halves are checked before they are
        // joined. If either lacks the station, both are removed and the edit is rolled back, and
        // the other overlapped lines are still handled.
        if (a->End().GetStation() == &station && b->Start().GetStation() == &station) {
            LinkConnection::Connect(*a, *b);
            if (line->CommitMiddleEdit(prefix, suffix)) {
                line->Start(LineDirection::FORWARDS, nullptr, true, false, false);
            }
            if (line->IsSelected()) {
                // The selected line's stations wear its ring; the new one too, without a pulse.
                station.ShowHighlight(*line, false);
            }
        } else {
            a->Remove(true);
            b->Remove(true);
            line->RollbackMiddleEdit();
        }
        line->DirtyTracks();
    }
    return true;
}

void City::ActivateAllStations() {
    for (auto& station : stations) {
        if (station) {
            station->ForceActive(false);
        }
    }
}

// Destroys the station, so the caller's reference is dead on return. The planner is told while the
// object still exists, since it is handed the station itself. The slot is normally the station's
// id; otherwise it is searched for by address, and a station that is not held here is not
// destroyed.
void City::RemoveStation(Station& station) {
    int slot = station.Id();
    if (slot < 0 || slot >= MAX_STATION_COUNT || stations[static_cast<std::size_t>(slot)].get() != &station) {
        slot = -1;
        for (int i = 0; i < MAX_STATION_COUNT; ++i) {
            if (stations[static_cast<std::size_t>(i)].get() == &station) {
                slot = i;
            }
        }
    }
    for (auto& line : lines) {
        line->DirtyTracks();
    }
    // Other stations' hops may end here: the route network is rebuilt before its next use.
    DirtyConnectivity();
    // The exclusion centre and the planner's area lists go with the station.
    planner->RemoveStation(station);
    if (slot != -1) {
        stations[static_cast<std::size_t>(slot)].reset();
    }
    if (game) {
        game->RegenerateEditModeGridCircles();
    }
}

void City::RemoveInactiveStations() {
    for (auto& station : stations) {
        // RemoveStation empties the slot that the loop is standing on. That is harmless because
        // the array keeps its size and the slot is not read again.
        if (station && !station->IsActive()) {
            RemoveStation(*station);
        }
    }
}

// Drops the stations that are still waiting to become active and has the planner schedule anew.
// With -1 as the hour it starts from the earliest active hour among those dropped: hours 30 and 26
// give 26. A given hour is used as it is. The return value is the hour used, or -1 if none was
// given and nothing was waiting.
int City::RescheduleStationSpawns(int fromHour) {
    int earliest = -1;
    for (int slot = MAX_STATION_COUNT - 1; slot >= 0; --slot) {
        std::unique_ptr<Station>& station = stations[static_cast<std::size_t>(slot)];
        if (station && !station->IsActive()) {
            planner->RemoveStation(*station);
            earliest = earliest == -1 ? station->ActiveHour() : std::min(earliest, station->ActiveHour());
            station.reset();
        }
    }
    int from = fromHour == -1 ? earliest : fromHour;
    if (game) {
        planner->RescheduleStationSpawns(*game, from);
    }
    return from;
}

// ---- Lines ----

int City::MaxLineCount() const {
    return definition->LineCount();
}

// Prefers the wanted index if it is free, then the first free one, limited to the allocated list
// if there is one. In the other cases the wanted index comes back unchanged, so the result is no
// proof that the index is free. With three lines, 0 and 1 running and -1 wanted, the answer is 2;
// an allocated list holding just 0 turns it into -1. A mothballed line does not block its index.
int City::GetNextFreeLineIndex(int lineIndex, const std::vector<int>* allocatedLines) const {
    if (game && game->Assets().GetAvailableAssets(AssetType::Line) <= 0) {
        return lineIndex;
    }
    std::vector<int> free;
    for (int i = 0; i < definition->LineCount(); ++i) {
        if (!std::any_of(lines.begin(), lines.end(),
                         [i](const auto& line) { return !line->IsMothballed() && line->Index() == i; })) {
            free.push_back(i);
        }
    }
    if (free.empty()) {
        return lineIndex;
    }
    if (lineIndex != -1 && std::find(free.begin(), free.end(), lineIndex) != free.end()) {
        return lineIndex;
    }
    if (!allocatedLines) {
        return free.front();
    }
    for (int index : free) {
        if (std::find(allocatedLines->begin(), allocatedLines->end(), index) != allocatedLines->end()) {
            return index;
        }
    }
    return lineIndex;
}

// A line is created in every case, so the result is not null. It gets index -1 when the inventory
// has no line to give or the index is not in the allocated list. Without a game nothing is
// consumed and the index stands.
Line* City::AddLine(Station* startStation, int lineIndex, bool isLineAnimated, const std::vector<int>* allocated) {
    int index = GetNextFreeLineIndex(lineIndex, allocated);
    if (index != -1 && game) {
        bool consumed = game->Assets().ConsumeAsset(AssetType::Line, false);
        bool listed = !allocated || std::find(allocated->begin(), allocated->end(), index) != allocated->end();
        if (!consumed || !listed) {
            index = -1;
        }
    }
    lines.push_back(std::make_unique<Line>(*this, index, startStation, isLineAnimated));
    return lines.back().get();
}

Line* City::AddLine(const LineArchive& archive) {
    lines.push_back(std::make_unique<Line>(*this, archive));
    return lines.back().get();
}

// Takes the line out of the list and releases it at once, but keeps the object alive, because code
// further up the call stack may still hold a pointer to it. It is destroyed by the next Update or
// by DestroyRemovedLines, so a pointer must not be kept beyond that. A line that the city does not
// hold is ignored.
void City::RemoveLine(Line* line) {
    auto at = std::find_if(lines.begin(), lines.end(), [line](const auto& l) { return l.get() == line; });
    if (at == lines.end()) {
        return;
    }
    std::unique_ptr<Line> removed = std::move(*at);
    lines.erase(at);
    removed->Release();
    removedLines.push_back(std::move(removed));
}

void City::DestroyRemovedLines() {
    removedLines.clear();
}

// Mothballed lines are passed over because one may still carry an index that a running line has
// since taken.
Line* City::GetLineByIndex(int index) const {
    for (const auto& line : lines) {
        if (!line->IsMothballed() && line->Index() == index) {
            return line.get();
        }
    }
    return nullptr;
}

Line* City::SelectedLine() const {
    for (const auto& line : lines) {
        if (line->IsSelected()) {
            return line.get();
        }
    }
    return nullptr;
}

int City::DefaultMaxLocomotivesPerLine() const {
    return game ? game->MaxLocomotivesPerRoute() : Constants::MAX_LOCOMOTIVES_PER_ROUTE;
}

// Limits for single lines apply only where the definition answers true to IsUgc(). An index beyond
// the list, or the -1 of a line without an index, falls back to the common limit.
int City::GetMaxLocomotivesPerLine(int lineIndex) const {
    const std::vector<int>* perLine = definition->MaxLocomotivesPerLine();
    if (definition->IsUgc() && perLine && lineIndex >= 0 && lineIndex < static_cast<int>(perLine->size())) {
        return (*perLine)[static_cast<std::size_t>(lineIndex)];
    }
    return DefaultMaxLocomotivesPerLine();
}

// ---- Assets ----

bool City::ConsumeAssets(bool snap) {
    bool all = true;
    for (auto& line : lines) {
        // The call stands before the && so that it is made for each line even after one has
        // failed. The other way round, the first failure would stop the rest from consuming their
        // assets. The stations below follow the same pattern.
        all = line->ConsumeAssets(snap) && all;
    }
    for (auto& station : stations) {
        if (station) {
            all = station->ConsumeAssets(snap) && all;
        }
    }
    return all;
}

// Fills the inventory first and then lets the lines and stations already in the city take their
// share from it. Reversing the two would have them draw on an inventory without these assets.
// Without a game there is no inventory to fill.
void City::RegisterAssets(const std::vector<int>* totalAssets) {
    if (!game) {
        return;
    }
    for (AssetType type : definition->InitialUpgrades()) {
        game->Assets().AddAsset(type, 1);
    }
    if (totalAssets) {
        for (std::size_t i = 0; i < totalAssets->size() && i < static_cast<std::size_t>(AssetType::Count); ++i) {
            auto type = static_cast<AssetType>(i);
            // The list holds totals, not additions: with 5 wanted and 3 present, two are added. A
            // kind that already has more keeps what it has.
            int wanted = (*totalAssets)[i];
            while (wanted > 0 && game->Assets().GetTotalAssets(type) < wanted) {
                int before = game->Assets().GetTotalAssets(type);
                game->Assets().AddAsset(type, false);
                if (game->Assets().GetTotalAssets(type) == before) {
                    break; // a kind the inventory does not count
                }
            }
        }
    }
    ConsumeAssets(true);
}

// The first argument is ignored, and the result is true even when there is no game to receive the
// asset.
bool City::UnlockUpgrade(int, AssetType assetType) {
    if (game) {
        game->Assets().AddAsset(assetType, false);
    }
    return true;
}

// ---- Rules ----

bool City::AreSpawnsRestricted() const {
    // During a restore the spawns go unrestricted, whatever the game says. After that a city
    // without a game counts as restricted.
    if (isUnarchiving) {
        return false;
    }
    return game ? game->AreSpawnsRestricted() : true;
}

// With no game attached, this query and the rule queries after it, up to
// DoesServiceAffectPeepSpawns, answer false or 0, so callers need no null test of their own.
bool City::IsStationCapacityLimited() const {
    return game && game->IsStationCapacityLimited();
}
int City::MaxStationOverflow() const {
    return game ? game->MaxStationOverflow() : 0;
}
bool City::DoCarriagesEmbarkInParallel() const {
    return game && game->DoCarriagesEmbarkInParallel();
}
bool City::ArePeepsVerbose() const {
    return game && game->ArePeepsVerbose();
}
bool City::DoPeepsExpire() const {
    return game && game->DoPeepsExpire();
}
bool City::DoesServiceAffectPeepSpawns() const {
    return game && game->DoesServiceAffectPeepSpawns();
}

// Station::AdjustService relies on the ceiling being one of these two values.
float City::MaxService() const {
    return game && game->Mode() == GameMode::SANDBOX ? Constants::MaxServiceSandbox : Constants::MaxService;
}

// The planner's factor counts only in a game. With 1.5 from the planner and 0.8 from the map the
// scale is 1.2, and without a game it is 0.8. PeepSpawnScaleAt follows the same rule for a given
// time.
float City::PeepSpawnScale() const {
    return game ? planner->PeepSpawnScale() * definition->PassengerSpawnScale() : definition->PassengerSpawnScale();
}

float City::PeepSpawnScaleAt(float t) const {
    return game ? planner->PeepSpawnScaleAt(t) * definition->PassengerSpawnScale() : definition->PassengerSpawnScale();
}

bool City::IsAudioMuted() const {
    return game && game->IsAudioMuted();
}

// In a game both switches must be on: the city's own and the game's.
bool City::IsSchedulingAudioEvents() const {
    return game ? isSchedulingAudioEvents && game->IsSchedulingAudioEvents() : isSchedulingAudioEvents;
}

// ---- Frame and pulses ----

void City::Update(const TimeInterval& time) {
    removedLines.clear(); // nothing of theirs runs any more
    // Only the clock stops once the game is over. Trains, lines and stations below are still
    // updated, so what is on screen can go on moving.
    if (!game || !game->IsOver()) {
        clock.Update(time);
    }
    if (audioEnvironment) {
        audioEnvironment->Update(time);
    }
    linkErrorSystem->Update(time);
    // Train logic runs for the whole network before the first line's Update, so no line is removed
    // while another still has this frame's logic ahead of it.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        lines[i]->UpdateTrainLogic(time);
    }
    // A line whose Update returns false has finished and is removed. The position is then not
    // advanced, because the next line has moved into it; stepping on would skip that line for a
    // frame.
    for (std::size_t i = 0; i < lines.size();) {
        if (lines[i]->Update(time)) {
            ++i;
        } else {
            RemoveLine(lines[i].get());
        }
    }
    for (std::size_t slot = 0; slot < stations.size(); ++slot) {
        if (stations[slot]) {
            stations[slot]->Update(time);
        }
    }
    if (game && game->SpawnNewStations()) {
        planner->Update(time);
    }
    int hour = static_cast<int>(clock.Hour());
    // Testing for a difference, not for a larger value, also catches the step from hour 23 to 0. A
    // frame that jumps several hours takes one measurement. It comes last so that it sees the
    // frame's final state.
    if (hour != lastHour) {
        lastHour = hour;
        MeasureHourlyStatistics();
    }
}

// Runs the passengers' complaint animation in a cycle of four pulses: shout, jump, then two
// without a call. While paused the count stands still, so the cycle goes on where it stopped, but
// link errors keep pulsing.
void City::Pulse(const TimeInterval& time) {
    linkErrorSystem->Pulse();
    if (game && game->IsPaused()) {
        return;
    }
    PeepComplaintAnimPhase phase = pulseCount == 0   ? PeepComplaintAnimPhase::Shout
                                   : pulseCount == 1 ? PeepComplaintAnimPhase::Jump
                                                     : PeepComplaintAnimPhase::None;
    if (phase != PeepComplaintAnimPhase::None) {
        for (auto& station : stations) {
            if (station) {
                station->UpdatePeepComplaintAnims(time, phase);
            }
        }
    }
    pulseCount = (pulseCount + 1) % 4;
}

void City::ScheduleAudioEvents(float latency) {
    clock.ScheduleAudioEvents(latency, Audio());
    // The start event is sent once for each game; Restart clears the flag so that the next game
    // sends it again.
    if (!hasScheduledStartAudioEvent) {
        hasScheduledStartAudioEvent = true;
        SimulationAudioEvent event;
        event.type = AudioEventType::CityStart;
        event.dspTime = AudioDspTime();
        event.clockTime = clock.Time();
        event.clock = &clock;
        ScheduleAudioEvent(event);
    }
    // Pulse raises the count after using it, so here it is the number of the pulse still to come.
    // Zero is the one on which passengers shout, and the impatience sounds are scheduled for that
    // one.
    bool impatient = pulseCount == 0 && (!game || !game->IsPaused());
    bool warnings = !game || (!game->IsAudioMuted() && game->DoStationsDoWarnings());
    // The same for every station: no station's scheduling moves the clock.
    const float horizon = clock.Time() + latency;
    const int hour = Station::WholeHour(clock.GetAbsoluteHour(latency));
    for (auto& station : stations) {
        if (station) {
            station->ScheduleDueAudioEvents(latency, horizon, hour, impatient, warnings);
        }
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        lines[i]->ScheduleAudioEvents(latency);
    }
}

int City::GetLatentPeepPulse(float latency) const {
    const int steps = PeepPulseStepCount();
    const int rhythm = PeepPulseRhythm();
    const float period = PeepPulsePeriod() * Constants::HOUR_LENGTH;
    // This is how many steps the last pulse lies past the last point on the rhythm. With rhythm 3,
    // 2 steps and step 10 it is 20 % 3 = 2, so counting starts at index 18, one hour before the
    // last pulse. Rhythm 0 has its own branch, which also avoids a remainder by zero.
    int b = rhythm == 0 ? steps * lastPulseStep : (rhythm == -1 ? 0 : (steps * lastPulseStep) % rhythm);
    float base = lastPulseTime - static_cast<float>(b) / static_cast<float>(steps) * Constants::HOUR_LENGTH;
    return steps * lastPulseStep - b + rhythm * static_cast<int>(std::floor((clock.Time() + latency - base) / period));
}

// The fallbacks without an audio environment here and in the next two methods belong together: two
// steps an hour, each one used, half an hour apart. Changing one alone would make
// GetLatentPeepPulse count wrongly.
int City::PeepPulseStepCount() const {
    return audioEnvironment ? audioEnvironment->PeepPulseStepCount() : 2;
}

int City::PeepPulseRhythm() const {
    return audioEnvironment ? audioEnvironment->PeepPulseRhythm() : 1;
}

float City::PeepPulsePeriod() const {
    return audioEnvironment ? audioEnvironment->PeepPulsePeriod() : 0.5f;
}

// The old environment is deactivated before its successor is created, so the two do not run side
// by side. Create may return nothing, and the city then works with the fallback rhythm and full
// gain.
void City::StartAudio(const void* menu, bool isGainDynamic) {
    if (audioEnvironment) {
        audioEnvironment->Deactivate();
    }
    audioEnvironment = CityAudio::Create(definition->AudioLoadoutId(), *this, menu);
    if (audioEnvironment) {
        audioEnvironment->SetIsGainDynamic(isGainDynamic);
    }
}

// Gain is full inside the listener radius and falls in a straight line to zero across the rolloff.
// Dividing the radii by the layer's scale turns them into city units: at scale 2, radii of 100 and
// 200 become 50 and 100, so a position 100 units from the centre gets 0.5. A negative rolloff
// selects the default.
float City::GetGain(Vector2 position, float listenerRadius, float rolloffRadius) const {
    if (!audioEnvironment || !audioEnvironment->IsGainDynamic()) {
        return 1.0f;
    }
    const float scale = cityLayerStack->scale();
    if (!(scale > 0.0f)) {
        return 1.0f;
    }
    // The view's centre in city units, from the layer's camera.
    const Vector2 centre = Vector2Extensions::GetRotatedVector(cityLayerStack->GetPosition() * (-1.0f / scale),
                                                               cityLayerStack->rotation());
    const float listener = std::max(listenerRadius, 0.0f) / scale;
    const float rolloff = (rolloffRadius < 0.0f ? DefaultRolloffRadius : rolloffRadius) / scale;
    const float d = Vector2::Distance(position, centre);
    if (d * d < listener * listener) {
        return 1.0f;
    }
    // Without a rolloff the sound stops sharply at the listener radius, and the division below is
    // avoided.
    if (!(rolloff > 0.0f)) {
        return 0.0f;
    }
    return 1.0f - std::clamp((d - listener) / rolloff, 0.0f, 1.0f);
}

void City::ResumeAudio() {
    for (auto& station : stations) {
        if (station) {
            station->ResumeAudio();
        }
    }
    for (auto& line : lines) {
        line->ResumeAudio();
    }
}

void City::FadeOutAudio() {
    if (audioEnvironment) {
        audioEnvironment->FadeOut();
    }
}

// These two values are the anchor for timing passenger sounds and must be stored as a pair. A new
// time with an old step would shift each sound by the difference.
void City::OnPulse(float pulseTime, int pulseStep) {
    lastPulseTime = pulseTime;
    lastPulseStep = pulseStep;
}

// Takes over the beat of another city, so that sounds and complaint animations carry on in step
// when this one replaces it.
void City::ContinuePulsesOf(const City& previous) {
    lastPulseTime = previous.lastPulseTime;
    lastPulseStep = previous.lastPulseStep;
    pulseCount = previous.pulseCount;
}

// Turns a pulse index into the clock time at which its sound is due. Note timing is a fraction of
// an hour, so index 7 with a note at 0.25 lies at 7.25 hours for pulses other than passenger ones.
float City::SyncTimeWithAudio(int pulseIndex, AudioPulseType pulse, AudioEventType eventType, StationType stationType,
                              bool isTransfer) const {
    constexpr float hour = Constants::HOUR_LENGTH;
    float note =
        audioEnvironment ? audioEnvironment->GetNoteTiming(pulseIndex, eventType, stationType, isTransfer) : 0.0f;
    // Passenger pulses are counted in steps from the last real pulse, so they follow the music if
    // it drifts from the clock. With 2 steps and the last pulse at step 10, index 21 lies half an
    // hour after that pulse.
    if (pulse == AudioPulseType::Peep) {
        const int steps = PeepPulseStepCount();
        return lastPulseTime +
               static_cast<float>(pulseIndex - lastPulseStep * steps) / static_cast<float>(steps) * hour + note * hour;
    }
    float time = static_cast<float>(pulseIndex) * hour + note * hour;
    // The event type is a set of flags, so either of the two station events is enough to bring the
    // time forward by the lead.
    if ((eventType & (AudioEventType::StationSpawn | AudioEventType::StationMutate)) != AudioEventType::None) {
        time -= StationEventLead;
    }
    return time;
}

void City::SetConnectivityUpdated(int frame) {
    isConnectivityDirty = false;
    lastConnectivityUpdateFrame = frame;
}

// ---- Statistics ----

void City::RecordTrip(float distanceTravelled, float waitingTime, int numTransfers) {
    if (game) {
        game->IncreaseScore();
    }
    // newTripCount covers the time since the last ResetStatistics, while tripCount runs on through
    // the whole game and is the one saved in the archive.
    ++newTripCount;
    ++tripCount;
    totalDistanceTravelled += distanceTravelled;
    totalWaitingTime += waitingTime;
    totalNumTransfers += numTransfers;
}

void City::MeasureHourlyStatistics() {
    // The sum starts from the trips finished since the last reset, then adds passengers aboard
    // and, after the transit figure is taken, those waiting. With 10 trips, 6 aboard and 4
    // waiting, passengersInTransit sees 16 and maxPeepCount sees 20.
    int inSystem = newTripCount;
    int capacity = 0;
    float length = 0.0f;
    for (const auto& line : lines) {
        for (int t = 0; t < line->TrainCount(); ++t) {
            Train* train = line->GetTrain(t);
            for (int c = 0; c < train->RailcarCount(); ++c) {
                capacity += train->GetRailcar(c)->Capacity();
                inSystem += train->GetRailcar(c)->PeepCount();
            }
        }
        length += line->Length();
    }
    // The results are peaks since the last reset, taken from one sample an hour, so a brief high
    // between two samples goes unseen.
    totalCapacity = std::max(totalCapacity, capacity);
    trackLength = std::max(trackLength, length);
    passengersInTransit = std::max(passengersInTransit, inSystem);
    int impatient = 0;
    for (const auto& station : stations) {
        if (station) {
            impatient += station->NumPeepsOverCapacity();
            inSystem += station->PeepCount();
        }
    }
    impatientPeeps = std::max(impatientPeeps, impatient);
    maxPeepCount = std::max(maxPeepCount, inSystem);
}

// Starts a new period of statistics and leaves tripCount alone. Passengers who are already
// travelling or waiting have their waiting time restarted from now; otherwise TotalWaitingTime
// would count their earlier wait in the new period as well.
void City::ResetStatistics() {
    newTripCount = newPeepCount = maxPeepCount = newStationCount = 0;
    totalDistanceTravelled = totalWaitingTime = 0.0f;
    totalNumTransfers = totalCapacity = passengersInTransit = impatientPeeps = 0;
    trackLength = 0.0f;
    float now = clock.Time();
    for (const auto& line : lines) {
        for (int t = 0; t < line->TrainCount(); ++t) {
            Train* train = line->GetTrain(t);
            for (int c = 0; c < train->RailcarCount(); ++c) {
                for (int p = 0; p < train->GetRailcar(c)->PeepCount(); ++p) {
                    train->GetRailcar(c)->GetPeep(p)->ResetTotalWaitTime(now);
                }
            }
        }
    }
    for (const auto& station : stations) {
        if (station) {
            for (int p = 0; p < station->PeepCount(); ++p) {
                station->GetPeep(p)->ResetTotalWaitTime(now);
            }
        }
    }
}

// Adds the waiting time of finished trips to what the passengers now aboard or at stations have
// gathered so far, so the figure grows even when nobody arrives. With 120 recorded and two
// passengers at 5 and 8, it is 133.
float City::TotalWaitingTime() const {
    float total = totalWaitingTime;
    float now = clock.Time();
    for (const auto& line : lines) {
        for (int t = 0; t < line->TrainCount(); ++t) {
            Train* train = line->GetTrain(t);
            for (int c = 0; c < train->RailcarCount(); ++c) {
                for (int p = 0; p < train->GetRailcar(c)->PeepCount(); ++p) {
                    total += train->GetRailcar(c)->GetPeep(p)->TotalWaitTime(now);
                }
            }
        }
    }
    for (const auto& station : stations) {
        if (station) {
            for (int p = 0; p < station->PeepCount(); ++p) {
                total += station->GetPeep(p)->TotalWaitTime(now);
            }
        }
    }
    return total;
}

int City::PeepCount() const {
    int count = 0;
    for (const auto& station : stations) {
        if (station) {
            count += station->PeepCount();
        }
    }
    for (const auto& line : lines) {
        count += line->PeepCount();
    }
    return count;
}

// ---- Visibility ----

void City::SetIsGameVisible(bool value) {
    isGameVisible = value;
    CityLayer& layers = *cityLayerStack;
    // Only these overlays are switched here; the message, obstacle, background and debug layers
    // keep their own setting. Stations and lines are told separately, as each has parts of its own
    // to hide.
    for (FContainer* overlay : {&layers.TerminatorLayer(), &layers.TrainLayer(), &layers.StationWarningLayer(),
                                &layers.StationHighlightLayer(), &layers.TimerLayer()}) {
        overlay->SetIsVisible(value);
    }
    for (auto& station : stations) {
        if (station) {
            station->SetIsGameVisible(value);
        }
    }
    for (auto& line : lines) {
        line->SetIsGameVisible(value);
    }
}

bool City::AreMessagesVisible() const {
    return cityLayerStack->MessageLayer().isVisible();
}

void City::SetAreMessagesVisible(bool value) {
    cityLayerStack->MessageLayer().SetIsVisible(value);
}

bool City::AreStationWarningsVisible() const {
    return cityLayerStack->StationWarningLayer().isVisible();
}

// The timers go with the warnings, although the matching query reads the warning layer alone.
// SetIsGameVisible sets the same two layers, so the later of the two calls decides.
void City::SetAreStationWarningsVisible(bool value) {
    cityLayerStack->StationWarningLayer().SetIsVisible(value);
    cityLayerStack->TimerLayer().SetIsVisible(value);
}

bool City::AreObstaclesVisible() const {
    return cityLayerStack->ObstacleLayer().isVisible();
}

void City::SetAreObstaclesVisible(bool value) {
    cityLayerStack->ObstacleLayer().SetIsVisible(value);
}

// The early return keeps a repeated call from drawing the grid again. Switching off uses debugView
// directly, so that no view is created merely to be emptied.
void City::SetIsStationGridVisible(bool value) {
    if (value == isStationGridVisible) {
        return;
    }
    isStationGridVisible = value;
    if (value) {
        planner->ShowGrid(GetDebugView());
    } else if (debugView) {
        debugView->RemoveAllMarkers();
    }
}

// The view is made on first use and attached to the debug layer, so a city that shows no debug
// markers does not pay for one. Without a current scene its partition is -1.
DebugView& City::GetDebugView() {
    if (!debugView) {
        const Scene* scene = Scene::Current();
        debugView = std::make_unique<DebugView>(scene ? scene->CityDebugPartitionId() : -1);
        cityLayerStack->DebugLayer().AddChild(debugView.get());
    }
    return *debugView;
}

int City::TransitionSpriteCount() const {
    return definition->TransitionSpriteCount();
}

// The early return matters, since a second call with true would attach the transition sprites
// twice. At the end the whole background layer is emptied, so nothing that should outlast a
// transition belongs there. Transitional obstacles are shown just for its duration.
void City::SetIsInTransition(bool value) {
    if (value == isInTransition) {
        return;
    }
    isInTransition = value;
    FContainer& background = cityLayerStack->BackgroundLayer();
    if (value) {
        const Theme* theme = definition->GetTheme();
        const Color32 color = theme ? theme->BackgroundColor().GetColor(theme) : Color32(255, 255, 255, 255);
        definition->AttachTransitionSprites(color, background);
    } else {
        background.RemoveAllChildren();
    }
    for (auto& obstacle : obstacles) {
        if (obstacle->IsTransitional()) {
            obstacle->SetIsVisible(value);
        }
    }
}

void City::SetObstacleAlpha(int alpha) {
    for (auto& obstacle : obstacles) {
        obstacle->SetAlpha(alpha);
    }
}

// The returned list belongs to the thread, not to this city. The next call on the same thread,
// even for another city, overwrites it, so a caller who needs the points for longer must copy
// them.
const std::vector<Vector2>& City::GetLinkIntersections(const LinkFootprint& footprint, bool reverse) const {
    // One list a thread (every city of a thread shares it, as its network's searches run one at a time).
    thread_local std::vector<Vector2> shared;
    // Clearing keeps the vector's memory, so repeated searches soon stop allocating.
    shared.clear();
    for (const auto& line : lines) {
        line->GetLinkIntersections(footprint, reverse, shared);
    }
    return shared;
}
