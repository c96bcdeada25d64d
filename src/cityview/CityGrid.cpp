/*
 * Builds a grid of lines as one merged mesh, and on request the sprites that cut those lines away
 * around stations and over water. GenerateGridGeo rebuilds the lines, while the circles and the
 * water mask join or leave the container through SetMaskEnabled, whose flag they share. Show and
 * Hide both go through FadeTo, which changes only the alpha of the lines and settles when the
 * masks go. The water mask also holds an atlas and a device texture, which ReleaseObstacleMask
 * gives back.
 */
#include "cityview/CityGrid.h"

#include "base/Constants.h"
#include "base/Debug.h"
#include "base/Format.h"
#include "cityview/AppServices.h"
#include "cityview/ObstacleMaskSource.h"
#include "content/Theme.h"
#include "engine/TweenManager.h"
#include "framework/Corvane.h"
#include "framework/FAtlas.h"
#include "framework/FAtlasManager.h"
#include "framework/FFillType.h"
#include "framework/FGeo.h"
#include "framework/FGeoSprite.h"
#include "framework/FPath.h"
#include "framework/FScreen.h"
#include "framework/FShader.h"
#include "framework/FSolidBrush.h"
#include "framework/FSprite.h"
#include "framework/Scene.h"

#include <cmath>

CityGrid::CityGrid(float size, float gridThickness, const CircadianColor& color, int alpha, const Rect& area,
                   int engineLayer, bool shrinkToFit, bool masked)
    : gridSize(size), showAlpha(alpha), layer(engineLayer) {
    GenerateGridGeo(size, gridThickness * 10.0f, color, alpha, area, engineLayer, shrinkToFit,
                    masked || engineLayer == 1);
}

CityGrid::~CityGrid() {
    // The sprites belong to members that are destroyed after this body, so they leave the
    // container first.
    RemoveAllChildren();
    ReleaseObstacleMask();
}

// Truncation makes 500 / 180 give 2 and -500 / 180 give -2: a negative minimum yields a line on or
// inside the area's edge, a positive one a line on or before it. The multiple must not be zero.
int CityGrid::LowestFactorGreaterThan(float multiple, float minValue) {
    const float q = minValue / multiple;
    return static_cast<int>(q > 0.0f ? std::floor(q) : std::ceil(q));
}

void CityGrid::GenerateGridGeo(float g, float lineWidth, const CircadianColor& color, int alpha, const Rect& area,
                               int engineLayer, bool shrinkToFit, bool isMasked) {
    if (sprite) {
        // A running fade holds the raw sprite pointer in its getter and setter, so it has to stop
        // before the sprite is destroyed.
        TweenManager::Instance().StopTweensOf(sprite.get());
        RemoveChild(sprite.get());
        sprite.reset();
    }
    gridGeo.reset();
    // Written as a negation so that NaN is refused along with zero and negative sizes; the grid
    // then has no lines, and Show and Hide switch only the masks.
    if (!(g > 0.0f)) {
        return;
    }
    // One extra cell is added at both ends unless shrinkToFit. For cells of 180 over x from -500
    // to 500, a is -2, x0 is -540 and b is 5, so the last line stands at 540. With shrinkToFit x0
    // is -360, b is 4 and the last line stands at 360.
    const int s = shrinkToFit ? 0 : 1;
    const int a = LowestFactorGreaterThan(g, area.xMin());
    const float x0 = static_cast<float>(a - s) * g;
    const int b = static_cast<int>(std::floor((area.xMax() - x0) / g));
    const int c = LowestFactorGreaterThan(g, area.yMin());
    const float y0 = static_cast<float>(c - s) * g;
    const int d = static_cast<int>(std::floor((area.yMax() - y0) / g));
    const FSolidBrush brush(lineWidth, -1.0f, -1.0f);
    auto addLine = [&](Vector2 from, Vector2 to) {
        FPath path(false);
        path.AddPoint(from);
        path.AddPoint(to);
        std::shared_ptr<FGeo> stroke = path.Stroke(brush, FStrokePosition::CENTER, true, 0.0f, std::nullopt, true);
        if (!stroke) {
            return;
        }
        if (!gridGeo) {
            gridGeo = std::move(stroke);
        } else if (gridGeo->CanAddGeo(*stroke)) {
            gridGeo->AddGeo(*stroke);
        }
    };
    for (int i = 0; i <= b + s; ++i) {
        const float x = x0 + static_cast<float>(i) * g;
        // The far end (c + d) * g is the position of the last horizontal line, because (c - s) +
        // (d + s) is c + d; the lines therefore end on the grid's border in both cases of s.
        addLine({x, y0}, {x, static_cast<float>(c + d) * g});
    }
    for (int j = 0; j <= d + s; ++j) {
        const float y = y0 + static_cast<float>(j) * g;
        addLine({x0, y}, {static_cast<float>(a + b) * g, y});
    }
    if (!gridGeo) {
        return;
    }
    gridGeo->Build();
    const Scene* scene = Scene::Current();
    sprite = std::make_unique<FGeoSprite>(gridGeo, scene ? scene->GridPartitionId() : -1, engineLayer,
                                          isMasked ? FShader::AlphaFringeMasked : FShader::AlphaFringe);
    sprite->SetColor(color.Resolve());
    sprite->SetAlpha(alpha);
    AddChild(sprite.get());
}

void CityGrid::GenerateStationCircles(std::span<const Vector2> stations, bool displayImmediately, float radius) {
    // The old circles leave the container before clear() destroys them.
    for (auto& circle : circleSprites) {
        circle->RemoveFromContainer();
    }
    circleSprites.clear();
    const Scene* scene = Scene::Current();
    const int partition = scene ? scene->GridMaskPartitionId() : -1;
    std::shared_ptr<FGeo> mesh;
    // Turns the mesh gathered so far into a sprite and starts a new one. With nothing gathered it
    // does nothing, so an empty station list yields no sprites.
    auto flush = [&] {
        if (!mesh) {
            return;
        }
        mesh->Build();
        circleSprites.push_back(std::make_unique<FGeoSprite>(mesh, partition, layer, FShader::Mask));
        mesh.reset();
    };
    for (const Vector2& centre : stations) {
        FPath path(true);
        path.AddCircle(centre, radius, 1.0f);
        std::shared_ptr<FGeo> circle = path.Fill(FFillType::TriangleFanMidpoint, std::nullopt, true);
        if (!circle) {
            continue;
        }
        // A circle that no longer fits closes the current mesh and becomes the start of the next.
        if (mesh && !mesh->CanAddGeo(*circle)) {
            flush();
        }
        if (!mesh) {
            mesh = std::move(circle);
        } else {
            mesh->AddGeo(*circle);
        }
    }
    // The last mesh has had no following circle to close it.
    flush();
    // Otherwise the new circles stay off the grid even while the masks are enabled, until
    // SetMaskEnabled(true) is called again.
    if (displayImmediately) {
        SetMaskEnabled(true);
    }
}

// There is no early return on an unchanged flag: a repeated call with true adds the circles
// generated since the last one. The container checks keep sprites already shown from being added
// twice.
void CityGrid::SetMaskEnabled(bool enabled) {
    isMaskEnabled = enabled;
    if (obstacleMaskSprite) {
        if (enabled && !obstacleMaskSprite->container()) {
            AddChild(obstacleMaskSprite.get());
        } else if (!enabled) {
            obstacleMaskSprite->RemoveFromContainer();
        }
    }
    for (auto& circle : circleSprites) {
        if (enabled) {
            if (!circle->container()) {
                AddChild(circle.get());
            }
        } else {
            circle->RemoveFromContainer();
        }
    }
}

void CityGrid::Show(bool tween) {
    FadeTo(showAlpha, tween, false);
    SetMaskEnabled(true);
}

void CityGrid::Hide(bool tween) {
    FadeTo(0, tween, true);
}

void CityGrid::FadeTo(int alpha, bool tween, bool disableMaskAfter) {
    // With no lines to fade there is no tween to wait for, so Hide takes the masks off at once.
    if (!sprite) {
        if (disableMaskAfter) {
            SetMaskEnabled(false);
        }
        return;
    }
    TweenManager& tweens = TweenManager::Instance();
    FGeoSprite* lines = sprite.get();
    // An earlier fade must not run on: a pending Hide would end by switching off the masks that a
    // following Show has just enabled.
    tweens.StopTweensOf(lines);
    if (!tween) {
        lines->SetAlpha(alpha);
        if (disableMaskAfter) {
            SetMaskEnabled(false);
        }
        return;
    }
    TweenConfig config;
    config.SetTarget(Watch(), lines)
        .FloatProp([lines] { return static_cast<float>(lines->alpha()); },
                   [lines](float value) { lines->SetAlpha(static_cast<int>(value)); }, static_cast<float>(alpha))
        .SetEaseType(Constants::THEME_TWEEN_EASE_TYPE);
    // The masks outlast the fade, since without them the lines would reappear inside the station
    // circles while still visible.
    if (disableMaskAfter) {
        config.OnComplete([this] { SetMaskEnabled(false); });
    }
    tweens.To(ShowDuration, std::move(config));
}

void CityGrid::HandleThemeChanged(const Theme& theme, bool sandboxGrid) {
    if (!sprite) {
        return;
    }
    if (sandboxGrid) {
        sprite->SetColor(theme.SandboxGridColor().Resolve());
    } else if (const Theme::GridDefinition* grid = theme.Grid()) {
        // A theme without a grid definition leaves the lines in their present colour.
        sprite->SetColor(grid->Color.Resolve());
    }
}

void CityGrid::Release() {
    // Takes the mask sprites off the container while they still exist; the next lines destroy
    // them.
    SetMaskEnabled(false);
    circleSprites.clear();
    ReleaseObstacleMask();
    if (sprite) {
        TweenManager::Instance().StopTweensOf(sprite.get());
        RemoveChild(sprite.get());
        sprite.reset();
    }
    RemoveFromContainer();
}

// --- The obstacle mask ---

namespace {

// Atlas names of masks: each grid's its own, so that releasing one grid never unloads another's element.
int& NextMaskAtlas() {
    // Shared by all grids and never reset, so names run ObstacleMask0, ObstacleMask1 and so on,
    // without reuse after a release.
    static int next = 0;
    return next;
}

} // namespace

GfxHandle CityGrid::GetObstacleImage(IObstacleMaskSource& game, bool exclusivelyInvertedObstacles) {
    Corvane* corvane = Corvane::instance;
    if (!corvane || !Corvane::screen) {
        return 0;
    }
    IGraphicsDevice& device = corvane->Device();
    const int width = static_cast<int>(Corvane::screen->pixelWidth);
    const int height = static_cast<int>(Corvane::screen->pixelHeight);
    const GfxHandle image = device.CreateRenderTexture(width, height);
    if (!image) {
        return 0;
    }
    // Camera 0 as the framework set it, drawing into the texture over transparent white.
    const CameraDesc remembered = corvane->camera(0);
    // Working on a copy changes just the clearing and the target; the rest of the view stays as on
    // screen.
    CameraDesc camera = remembered;
    camera.clearsColor = true;
    camera.clearColor = Color(1.0f, 1.0f, 1.0f, 0.0f);
    camera.target = image;
    // The game enters its obstacle state before the redraw, so that the redraw and the render that
    // follows see only that state.
    game.BeginObstacleImage(exclusivelyInvertedObstacles);
    device.SetCamera(0, camera);
    corvane->Redraw();
    const bool drawn = device.RenderCamera(0, width, height);
    // Game and camera are put back before the second redraw, which brings the framework's content
    // back to normal. This happens before the result is checked, so a failed render restores
    // everything too.
    game.EndObstacleImage();
    device.SetCamera(0, remembered);
    corvane->Redraw();
    if (!drawn) {
        device.DestroyTexture(image);
        return 0;
    }
    return image;
}

// Each early return and each failure leaves obstacleMaskSprite null, so a later call tries again;
// only success makes further calls do nothing.
void CityGrid::GenerateObstacleMask(IObstacleMaskSource& game) {
    if (obstacleMaskSprite) {
        return;
    }
    const IAppServices* app = AppServices::Installed();
    if (!app || !app->HasFastMemoryAccess()) {
        return;
    }
    Corvane* corvane = Corvane::instance;
    if (!corvane || !Corvane::atlasManager) {
        return;
    }
    const std::shared_ptr<IGraphicsDevice> device = corvane->DevicePtr();
    IGraphicsDevice& d = *device;
    const GfxHandle islands = GetObstacleImage(game, true);
    // The second image is skipped when the first failed; the zero handle then makes ok false
    // below.
    const GfxHandle obstacles = islands ? GetObstacleImage(game, false) : 0;
    const GfxHandle blur = d.CreateMaterial(d.FindShader("AlphaBlur"), 0);
    const GfxHandle subtract = d.CreateMaterial(d.FindShader("SubtractShader"), 0);
    // One texel is 1 / 512, so the blur samples at offsets of 1 / 512 and 2 / 512 on each axis.
    const float texel = 1.0f / static_cast<float>(ObstacleMaskSize);
    d.SetMaterialFloat(blur, d.PropertyToId("_Strength"), 1.0f);
    for (int n = 1; n <= 2; ++n) {
        d.SetMaterialFloat(blur, d.PropertyToId(Veldra::FormatV("_OffsetX{0}", n)), static_cast<float>(n) * texel);
        d.SetMaterialFloat(blur, d.PropertyToId(Veldra::FormatV("_OffsetY{0}", n)), static_cast<float>(n) * texel);
    }
    d.SetMaterialTextureProperty(subtract, d.PropertyToId("_ObstacleTex"), obstacles);
    const GfxHandle mask = d.CreateRenderTexture(ObstacleMaskSize, ObstacleMaskSize);
    const GfxHandle temporary = d.CreateRenderTexture(ObstacleMaskSize, ObstacleMaskSize);
    // The water (the obstacles without the islands), then blurred twice each way.
    bool ok = islands && obstacles && blur && subtract && mask && temporary && d.Blit(islands, mask, subtract, 0);
    // A blit reads one texture and writes another, so the two targets alternate: pass 0 goes into
    // temporary, pass 1 back into mask. Every full round thus leaves its result in mask.
    for (int round = 0; ok && round < 2; ++round) {
        ok = d.Blit(mask, temporary, blur, 0) && d.Blit(temporary, mask, blur, 1);
    }
    // The intermediates go on success and failure alike; only mask lives on, and only if every
    // step succeeded.
    d.DestroyMaterial(blur);
    d.DestroyMaterial(subtract);
    d.DestroyTexture(temporary);
    d.DestroyTexture(islands);
    d.DestroyTexture(obstacles);
    if (!ok) {
        d.DestroyTexture(mask);
        Veldra::Debug::LogWarning("CityGrid: the obstacle mask could not be drawn.");
        return;
    }
    obstacleMaskTexture = mask;
    // Keeping the device shared ensures that it still exists when ReleaseObstacleMask destroys the
    // texture on it.
    obstacleMaskDevice = device;
    obstacleMaskAtlas = Veldra::FormatV("ObstacleMask{0}", NextMaskAtlas()++);
    FAtlas* atlas =
        Corvane::atlasManager->LoadAtlasFromTexture(obstacleMaskAtlas, mask, ObstacleMaskSize, ObstacleMaskSize, false);
    FAtlasElement* element = atlas ? Corvane::atlasManager->GetElementWithName(obstacleMaskAtlas) : nullptr;
    const Scene* scene = Scene::Current();
    obstacleMaskSprite =
        std::make_unique<FSprite>(element, scene ? scene->GridMaskPartitionId() : -1, layer, FShader::AlphaMask);
    const Rect area = game.ObstacleMaskArea();
    obstacleMaskSprite->SetWidth(area.width);
    obstacleMaskSprite->SetHeight(area.height);
    // The sprite is placed by its centre: an area with x -400 and width 800 puts it at 0.
    obstacleMaskSprite->SetPosition(area.x + area.width * 0.5f, area.y + area.height * 0.5f);
    // A mask built while the grid is already showing appears at once; otherwise it waits for
    // SetMaskEnabled(true).
    if (isMaskEnabled) {
        AddChild(obstacleMaskSprite.get());
    }
}

// Goes from user to resource: the sprite uses the atlas element, and the atlas uses the texture.
// Every handle is cleared afterwards, so the destructor may repeat the call after Release.
void CityGrid::ReleaseObstacleMask() {
    if (obstacleMaskSprite) {
        obstacleMaskSprite->RemoveFromContainer();
        obstacleMaskSprite.reset();
    }
    if (!obstacleMaskAtlas.empty() && Corvane::atlasManager) {
        Corvane::atlasManager->UnloadAtlas(obstacleMaskAtlas);
    }
    obstacleMaskAtlas.clear();
    if (obstacleMaskDevice) {
        obstacleMaskDevice->DestroyTexture(obstacleMaskTexture);
    }
    obstacleMaskDevice.reset();
    obstacleMaskTexture = 0;
}
