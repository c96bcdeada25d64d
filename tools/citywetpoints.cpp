// Lists the spawn candidate points of a built-in city source that its obstacle hull counts as water, one
// "x y" line each, so that the map drawing tool can leave them out of the spawn areas:
//
//     quelmir-citywetpoints <source.json> <resource root>
//
// The hull's triangles can differ a little from the outlines along long, narrow water; the game asks the hull,
// so the hull decides. Exits non-zero with one line on stderr when the source cannot be read.

#include "base/JSON.h"
#include "content/CitySource.h"
#include "content/ThemeDatabase.h"
#include "engine/Engine.h"

#include <cstdio>
#include <fstream>
#include <sstream>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <source.json> <resource root>\n", argv[0]);
        return 2;
    }
    Engine::Get().GetResources().SetRoot(argv[2]);
    Engine::Get().SetLog(std::make_shared<NullLog>());
    std::ifstream in(argv[1], std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::optional<JSON::Dictionary> source = JSON::ToDictionary(JSON::LoadFromString(text.str()));
    if (!source) {
        std::fprintf(stderr, "citywetpoints: %s is not a JSON object\n", argv[1]);
        return 1;
    }
    ThemeDatabase::Instance().Load();
    try {
        std::unique_ptr<CityDefinition> city = CitySource::Read(*source);
        ObstacleHull& hull = *city->GetObstacleHull();
        for (const auto& area : city->CityAreas()) {
            for (Vector2 point : area->Grid()) {
                if (hull.IsPointInObstacle(point)) {
                    std::printf("%g %g\n", point.x, point.y);
                }
            }
        }
        for (const StationDefinition& station : city->Stations()) {
            if (station.Position() && hull.IsPointInObstacle(*station.Position())) {
                std::printf("%g %g\n", station.Position()->x, station.Position()->y);
            }
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "citywetpoints: %s: %s\n", argv[1], error.what());
        return 1;
    }
    return 0;
}
