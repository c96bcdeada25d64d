/*
 * Lays out a sample sheet of the shapes the geometry factory makes, in rows from the top of the
 * stage down, with an optional city in the band left below. The constructor places the rows and
 * calls AddCity for the band; RenderOffscreen looks up the themes and city, builds a gallery on a
 * temporary stage and captures it to an image. The gallery owns what it adds, while the stages and
 * city layers hold raw pointers, so the destructor detaches everything before freeing it. The
 * scene must therefore outlive the gallery.
 */
#include "cityview/ShapeGallery.h"

#include "base/Constants.h"
#include "cityview/CityGrid.h"
#include "cityview/CityLayer.h"
#include "content/CityDatabase.h"
#include "content/CityDefinition.h"
#include "content/ObstacleDefinition.h"
#include "content/Theme.h"
#include "content/ThemeDatabase.h"
#include "engine/EngineScreen.h"
#include "engine/PngImage.h"
#include "framework/Corvane.h"
#include "framework/FGeo.h"
#include "framework/FGeoSprite.h"
#include "framework/FInstancedGeoSprite.h"
#include "framework/FOffscreenStage.h"
#include "framework/FScreen.h"
#include "framework/FSpriteGroup.h"
#include "framework/FStage.h"
#include "framework/FStationSprite.h"
#include "framework/Scene.h"
#include "geometry/GeoFactory.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace {

// The position in this list is the column, so a shape's two stations and its passenger stand below
// one another.
constexpr std::array<StationType, 10> Shapes = {
    StationType::CIRCLE, StationType::TRIANGLE, StationType::SQUARE,   StationType::CROSS, StationType::DIAMOND,
    StationType::EGG,    StationType::GEM,      StationType::PENTAGON, StationType::STAR,  StationType::WEDGE};

// The editing grid's values, used when the city's theme has no grid of its own.
constexpr float EditingGridSize = 50.0f;
constexpr float EditingGridThickness = 0.1f;

} // namespace

// Takes ownership and returns the raw pointer that AddChild needs. The pointer stays good when the
// vector grows, since only the owning pointers move, not the nodes.
template <typename T> T* ShapeGallery::Keep(std::unique_ptr<T> node) {
    T* raw = node.get();
    nodes.push_back(std::move(node));
    return raw;
}

ShapeGallery::ShapeGallery(Scene& s, const Theme& first, const Theme& second, const CityDefinition* city) : scene(s) {
    GeoFactory& factory = GeoFactory::Instance();
    FStage& stage = scene.CityStage();
    const float width = Corvane::screen ? Corvane::screen->width : 1024.0f;
    const float height = Corvane::screen ? Corvane::screen->height : 768.0f;
    const float top = height * 0.5f;
    // Ten columns centred on x = 0: a 1024 wide screen gives a spacing of 92 and columns from -414
    // to 414. Below 1012 the spacing shrinks with the width, leaving a margin at both sides.
    const float spacing = std::min(92.0f, width / 11.0f);
    const float left = -spacing * 4.5f;
    auto column = [&](int i) { return left + spacing * static_cast<float>(i); };

    // The two themes' stations, the second on its own background.
    const float rowA = top - 55.0f;
    const float rowB = top - 145.0f;
    auto panel = std::make_unique<FGeoSprite>(factory.UnitSquare(), scene.BackgroundPartitionId(), 0);
    panel->SetColor(second.BackgroundColor().GetColor(&second));
    panel->SetScaleX(width * 0.5f);
    panel->SetScaleY(42.0f);
    panel->SetPosition(0.0f, rowB);
    stage.AddChild(Keep(std::move(panel)));
    for (int i = 0; i < static_cast<int>(Shapes.size()); ++i) {
        for (const auto& [theme, y] : {std::pair{&first, rowA}, std::pair{&second, rowB}}) {
            std::unique_ptr<FStationSprite> station = factory.GetStationSprite(*theme, Shapes[i], 0, false);
            // A shape for which the factory returns no sprite leaves its column empty; the other
            // columns do not move up.
            if (station) {
                station->SetPosition(column(i), y);
                stage.AddChild(Keep(std::move(station)));
            }
        }
    }

    // Passengers in the first theme's line colours, then the interface's person, level and change icons.
    const float rowC = top - 215.0f;
    for (int i = 0; i < static_cast<int>(Shapes.size()); ++i) {
        // Line colours repeat when the theme has fewer lines than there are shapes: with 7 lines,
        // shape 8 takes colour 1. The maximum with 1 keeps the remainder from dividing by zero in
        // a theme without lines.
        auto peep = factory.GetPeepSprite(Shapes[i], first.GetLineColor(i % std::max(1, first.LineCount()), true),
                                          scene.PeepPartitionId(), 0);
        if (peep) {
            peep->SetPosition(column(i) - spacing * 0.2f, rowC);
            peep->SetScale(1.6f);
            stage.AddChild(Keep(std::move(peep)));
        }
    }
    const float rowD = top - 285.0f;
    auto person = factory.GetPassenger(44.0f, &first, scene.PeepPartitionId(), 0);
    person->SetPosition(column(0), rowD);
    stage.AddChild(Keep(std::move(person)));
    auto level = factory.GetPassengerLevel(60.0f, first.GetLineColor(0, true), 0, 2);
    level->SetPosition(column(1), rowD);
    stage.AddChild(Keep(std::move(level)));
    auto change = factory.GetStationChange(44.0f, first.GetLineColor(1 % std::max(1, first.LineCount()), true), 0);
    change->SetPosition(column(2), rowD);
    stage.AddChild(Keep(std::move(change)));

    // Railcars of each kind lying with their fronts to the right, and the pointed leading car.
    struct Car {
        AssetType type;
        int capacity;
        bool directional;
    };
    const Car cars[] = {{AssetType::Locomotive, 6, false}, {AssetType::Shinkansen, 6, false},
                        {AssetType::Tram, 4, false},       {AssetType::Carriage, 6, false},
                        {AssetType::Locomotive, 6, true},  {AssetType::Carriage, 1, false}};
    for (int i = 0; i < static_cast<int>(std::size(cars)); ++i) {
        const Car& car = cars[i];
        // Starts two colours on, as the level and change icons before it in this row take colours
        // 0 and 1, and wraps in the same way.
        const Color32 color = first.GetLineColor((i + 2) % std::max(1, first.LineCount()), true);
        auto sprite =
            factory.GetRailcarSprite(color, car.type, car.capacity, car.directional, scene.TrainPartitionId(), 0);
        sprite->SetRotation(90.0f); // clockwise on screen: +y to the right
        // Cars stand slightly closer than the columns: at a spacing of 92 they are 87.4 apart,
        // from x = -138 to x = 299.
        sprite->SetPosition(column(3) + spacing * 0.95f * static_cast<float>(i), rowD);
        stage.AddChild(Keep(std::move(sprite)));
    }

    // The error ring and bar, the loading and progress indicators and the pointer ring.
    const float rowE = top - 370.0f;
    auto ring = factory.GetErrorCircle(&first);
    ring->SetPosition(column(0) + 10.0f, rowE);
    stage.AddChild(Keep(std::move(ring)));
    auto bar = factory.GetErrorBar(&first);
    // Same point as the ring, so the two are seen together as one error mark.
    bar->SetPosition(column(0) + 10.0f, rowE);
    stage.AddChild(Keep(std::move(bar)));
    // The indicators and the pointer ring take the stations' outline colour, or opaque black if
    // the theme's stations have no outline.
    const Color32 ink = first.StationColor().OutlineColor() ? first.StationColor().OutlineColor()->GetColor(&first)
                                                            : Color32(0, 0, 0, 255);
    const float loading[] = {0.25f, 0.5f, 0.75f};
    for (int i = 0; i < 3; ++i) {
        auto indicator = GeoFactory::GetLoadingIndicator(26.0f, loading[i], scene.MenuGeoPartitionId(), 0);
        indicator->SetColor(ink);
        indicator->SetPosition(column(2 + i), rowE);
        stage.AddChild(Keep(std::move(indicator)));
    }
    auto progress = GeoFactory::GetProgressIndicator(26.0f, 0.25f, scene.MenuGeoPartitionId(), 0);
    progress->SetColor(ink);
    progress->SetPosition(column(5), rowE);
    stage.AddChild(Keep(std::move(progress)));
    // The pointer ring belongs to the overlay (engine layer 1); white by default, inked here to show on white.
    auto mouse = factory.GetMouse();
    mouse->SetColor(ink);
    mouse->SetScale(30.0f);
    mouse->SetPosition(column(7), rowE);
    scene.OverlayStage().AddChild(Keep(std::move(mouse)));

    if (city) {
        // The band runs from 50 below the indicator row to the bottom edge. On a 768 high screen
        // that row is at y = 14, so the band spans -36 to -384.
        AddCity(*city, rowE - 50.0f, -height * 0.5f);
    }
}

// Builds a city layer of its own on the stage, scales and moves it to frame the city, then fills
// its obstacle layer with bodies, edges and a grid. Without a theme there are no colours to draw
// with, and the layer stays empty.
void ShapeGallery::AddCity(const CityDefinition& city, float top, float bottom) {
    const Theme* theme = city.GetTheme();
    const float width = Corvane::screen ? Corvane::screen->width : 1024.0f;
    cityLayer = std::make_unique<CityLayer>();
    cityLayer->SetContainer(&scene.CityStage());
    // Frame the city's areas (where its stations appear) in the band between top and bottom.
    Rect area = city.PreviewWindow();
    for (int i = 0; i < city.CityAreaCount(); ++i) {
        const Rect& box = city.GetCityArea(i).BoundingBox();
        // The first area replaces the preview window instead of joining it, and later areas widen
        // the result. The preview window therefore counts only for a city without areas.
        area = i == 0 ? box
                      : Rect::MinMax(std::min(area.xMin(), box.xMin()), std::min(area.yMin(), box.yMin()),
                                     std::max(area.xMax(), box.xMax()), std::max(area.yMax(), box.yMax()));
    }
    const float bandHeight = top - bottom;
    // The smaller ratio wins, so neither side sets a scale too large for the other: an area of
    // 2000 x 1000 in a band of 1024 x 348 gives min(0.512, 0.348) = 0.348. An empty side counts as
    // 1, which avoids dividing by zero.
    const float zoom =
        std::min(area.width > 0.0f ? width / area.width : 1.0f, area.height > 0.0f ? bandHeight / area.height : 1.0f);
    cityLayer->SetScale(zoom);
    // Subtracts the zoomed centre of the area from the middle of the band. With zoom 0.348, centre
    // (100, 50) and the band from -36 to -384, the position is (-34.8, -227.4).
    cityLayer->SetPosition(-area.Center().x * zoom, (top + bottom) * 0.5f - area.Center().y * zoom);

    if (theme) {
        const Theme::OutlinedColor& water = theme->WaterColor();
        for (const auto& obstacle : city.Obstacles()) {
            if (!obstacle->IsVisual()) {
                continue;
            }
            if (std::shared_ptr<FGeo> body = obstacle->BodyGeo()) {
                auto sprite = std::make_unique<FGeoSprite>(body, scene.ObstaclePartitionId(), 0);
                // An override needs both the flag and a colour; with either missing, the body is
                // filled as water.
                const CircadianColor& fill = obstacle->HasOverrideColor() && obstacle->OverrideColor()
                                                 ? *obstacle->OverrideColor()
                                                 : water.InternalColor();
                sprite->SetColor(fill.GetColor(theme));
                cityLayer->ObstacleLayer().AddChild(Keep(std::move(sprite)));
            }
            if (std::shared_ptr<FGeo> edge = obstacle->EdgeGeo()) {
                auto sprite = std::make_unique<FGeoSprite>(edge, scene.CustomObstacleEdgePartitionId(), 0);
                // The flag alone decides here, so an override without a colour does not fall back
                // to the water's outline. The edge then takes the water's fill colour, as it does
                // when the water has no outline.
                const std::optional<CircadianColor>& outline =
                    obstacle->HasOverrideOutline() ? obstacle->OverrideOutlineColor() : water.OutlineColor();
                sprite->SetColor(outline ? outline->GetColor(theme) : water.InternalColor().GetColor(theme));
                cityLayer->ObstacleLayer().AddChild(Keep(std::move(sprite)));
            }
        }
        // The theme's background grid, else the editing grid's cells in the theme's editing colour.
        if (const Theme::GridDefinition* definition = theme->Grid()) {
            // The grid covers just the framed area and is held apart from the other nodes, so the
            // destructor has to detach it separately.
            grid = std::make_unique<CityGrid>(CityGrid::DefaultGridSize, definition->Thickness, definition->Color,
                                              definition->Alpha, area, 0, false);
        } else {
            grid = std::make_unique<CityGrid>(EditingGridSize, EditingGridThickness, theme->SandboxGridColor(), 255,
                                              area, 0, true);
        }
        cityLayer->ObstacleLayer().AddChild(grid.get());
    }
}

// Detaches the grid and the nodes while their parents still exist, then frees them. The city layer
// goes last because the obstacle sprites and the grid hang from one of its containers.
ShapeGallery::~ShapeGallery() {
    if (grid) {
        grid->RemoveFromContainer();
    }
    for (auto& node : nodes) {
        node->RemoveFromContainer();
    }
    nodes.clear();
    grid.reset();
    cityLayer.reset();
}

bool ShapeGallery::RenderOffscreen(int width, int height, const std::string& firstTheme, const std::string& secondTheme,
                                   const std::string& cityId, PngImage& image, std::string& error) {
    const Theme* first = ThemeDatabase::Instance().Item(firstTheme);
    const Theme* second = ThemeDatabase::Instance().Item(secondTheme);
    if (!first || !second) {
        // Names one theme even if both are unknown, and then it is the first.
        error = "no theme '" + (first ? secondTheme : firstTheme) + "'";
        return false;
    }
    const CityDefinition* city = cityId.empty() ? nullptr : CityDatabase::Instance().Item(cityId);
    // An empty id asks for a sheet without a city, while an id that finds nothing is an error.
    if (!cityId.empty() && !city) {
        error = "no city '" + cityId + "'";
        return false;
    }
    // Kept here and put back after the inner block, once the gallery and the stage are destroyed,
    // so a circle resolution changed during the rendering does not reach the caller's later
    // shapes.
    const int savedResolution = Constants::CIRCLE_RESOLUTION;
    bool ok = false;
    {
        // One level: a point is a pixel.
        FOffscreenStage::Options options;
        const Color32 background = first->BackgroundColor().GetColor(first);
        options.background = Color(background.r / 255.0f, background.g / 255.0f, background.b / 255.0f, 1.0f);
        FOffscreenStage stage(width, height, options);
        if (!stage.Ok()) {
            error = stage.Error();
        } else {
            // Declared after the stage, so it is destroyed first and can still detach its nodes
            // from a living scene. The capture has to happen inside this block, while those nodes
            // are attached.
            ShapeGallery gallery(stage.GetScene(), *first, *second, city);
            ok = stage.Capture(image, error);
        }
    }
    Constants::CIRCLE_RESOLUTION = savedResolution;
    return ok;
}
