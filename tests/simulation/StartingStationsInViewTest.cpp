// The stations a city's definition places at the start stand inside the window at the start zoom, wherever the
// random origin falls, at each aspect the game lays out for: 4:3, 3:2, 16:10 and 16:9. (A station at London's
// top edge, half outside a 1280 x 720 window, was seen before the origin was held to keep them in view.)

#include "SimulationTestSupport.h"
#include "base/Constants.h"
#include "content/CityDatabase.h"
#include "content/CityDefinition.h"
#include "content/ThemeDatabase.h"
#include "engine/Engine.h"
#include "simulation/City.h"
#include "simulation/CityViewAreas.h"

#include <gtest/gtest.h>

#include <string>

TEST(StartingStationsInView, EveryPlacedStartingStationOfEveryCityStandsInsideTheWindowAtEveryAspect) {
    ThemeDatabase::Instance().Load();
    if (!CityDatabase::Instance().Item("london")) {
        CityDatabase::Instance().Load(true);
    }
    const struct {
        int width, height;
    } windows[] = {{1024, 768}, {1440, 960}, {1280, 800}, {1280, 720}};
    int checked = 0;
    for (const auto& window : windows) {
        Engine::Get().SetScreen(std::make_shared<NullScreen>(window.width, window.height));
        for (const CityDefinition* definition : CityDatabase::Instance().PlayableCities()) {
            const float zoom = definition->StartZoom();
            if (!(zoom > 0.0f)) {
                continue;
            }
            for (std::uint32_t seed = 1; seed <= 40; ++seed) {
                Randomator random(seed);
                City city(*definition, &random, 0, false);
                const Rect view = CityViewAreas::GetSafeVisibleArea(city, zoom);
                const float r = 0.5f * Constants::STATION_SIZE;
                for (const StationDefinition& station : definition->Stations()) {
                    if (!station.Position() || station.IsGhost()) {
                        continue;
                    }
                    const Vector2 p = *station.Position();
                    ++checked;
                    EXPECT_TRUE(p.x - r >= view.xMin() && p.x + r <= view.xMax() && p.y - r >= view.yMin() &&
                                p.y + r <= view.yMax())
                        << definition->Id() << " seed " << seed << " at " << window.width << "x" << window.height
                        << ": station at " << p.x << ", " << p.y << " outside the view " << view.xMin() << ".."
                        << view.xMax() << ", " << view.yMin() << ".." << view.yMax();
                }
                city.Release();
            }
        }
    }
    Engine::Get().SetScreen(std::make_shared<NullScreen>());
    EXPECT_GT(checked, 0) << "no city places a starting station";
}
