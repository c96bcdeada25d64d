/*
 * Draws the countdown from one disc mesh and leaves the look to a shader, so a change costs some
 * material values and sometimes a new index count instead of new geometry. SetCompletion updates
 * the shared countdown, sets or clears a fade target and ends in UpdateGeo; Advance moves the
 * centre's alpha towards that target and updates again. UpdateGeo returns early while the sprite
 * has no geometry layer. HandleAddedToStage therefore fetches the shader, parameter ids and
 * texture, fills the mesh's UV channels and then runs a full update.
 */
#include "cityview/TimerSpriteBatched.h"

#include "content/UIConstants.h"
#include "framework/Corvane.h"
#include "framework/FAtlas.h"
#include "framework/FAtlasManager.h"
#include "framework/FFillType.h"
#include "framework/FGeo.h"
#include "framework/FInstancedGeoSprite.h"
#include "framework/FPath.h"
#include "framework/FShader.h"
#include "framework/FStage.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* ShaderName = "StationTimer";

// The unit disc: rim point i at angle t = 2 pi i / n at (-cos t, sin t) (Fpath's circle), filled as a fan about
// its middle, without a fringe; turned 90 degrees on screen, point 0 is at 12 o'clock and the fan runs clockwise.
std::shared_ptr<FGeo> MakeDisc() {
    FPath path(true);
    path.AddCircle(Vector2::Zero(), 1.0f, 2.0f);
    std::shared_ptr<FGeo> geo = path.Fill(FFillType::TriangleFanMidpoint, std::nullopt, false);
    if (geo) {
        geo->Build();
    }
    return geo;
}

} // namespace

TimerSpriteBatched::TimerSpriteBatched(Vector2 position, float r, int partitionId, int layer) : radius(r) {
    SetPosition(position);
    disc = MakeDisc();
    if (disc) {
        // Indices are cut to whole triangles, and each triangle is one segment of the pie. Without
        // a disc the count stays 0 and UpdateGeo does nothing.
        indices.assign(disc->indices().begin(),
                       disc->indices().begin() + static_cast<std::ptrdiff_t>(disc->indices().size() / 3 * 3));
        totalSegments = static_cast<int>(indices.size() / 3);
    }
    timerSprite = std::make_unique<FInstancedGeoSprite>(disc, partitionId, layer);
    timerSprite->SetScale(radius);
    timerSprite->SetRotation(90.0f);
    AddChild(timerSprite.get());
    HandleThemeChanged(nullptr);
}

TimerSpriteBatched::~TimerSpriteBatched() {
    RemoveAllChildren();
}

void TimerSpriteBatched::SetCompletion(float value) {
    if (value == Completion()) {
        return;
    }
    // Read before the countdown stores the new value, which would hide that the timer was at 0.
    const bool fromZero = Completion() == 0.0f;
    switch (countdown.SetCompletion(value)) {
    case TimerCountdown::Fade::Out:
        FadeCentreSprite(0.0f);
        break;
    case TimerCountdown::Fade::In:
        FadeCentreSprite(1.0f);
        break;
    case TimerCountdown::Fade::None:
        // The centre has just become solid again, so a pending fade is cancelled. In the other
        // cases without a new fade, one under way goes on.
        if (fromZero) {
            fadeTarget = -1.0f;
        }
        break;
    }
    UpdateGeo();
}

void TimerSpriteBatched::ForceCompletion(float value) {
    countdown.Force(value);
    fadeTarget = -1.0f;
    UpdateGeo();
}

void TimerSpriteBatched::SetCentreSpriteAlpha(float value) {
    // A fade under way is not cancelled; the next Advance continues from this value.
    countdown.SetCentreAlpha(std::clamp(value, 0.0f, 1.0f));
    timerSprite->SetAlpha(255);
    UpdateGeo();
}

void TimerSpriteBatched::FadeCentreSprite(float targetAlpha) {
    // A target of -1 means that no fade is running, which is also the result when the centre is
    // already there.
    fadeTarget = countdown.FadeDuration(targetAlpha) > 0.0f ? targetAlpha : -1.0f;
}

void TimerSpriteBatched::Advance(float dt) {
    // Written as a negated comparison, the test turns away a NaN time step as well as zero and
    // negative ones.
    if (fadeTarget < 0.0f || !(dt > 0.0f)) {
        return;
    }
    const float step = dt / SPRITE_FADE_TIME;
    const float alpha = CentreSpriteAlpha();
    // A full swing from 0 to 1 takes SPRITE_FADE_TIME. When the rest is no more than one step, the
    // alpha lands on the target exactly, so it can't overshoot and swing back and forth.
    if (std::abs(fadeTarget - alpha) <= step) {
        countdown.SetCentreAlpha(fadeTarget);
        fadeTarget = -1.0f;
    } else {
        countdown.SetCentreAlpha(alpha + (fadeTarget > alpha ? step : -step));
    }
    UpdateGeo();
}

float TimerSpriteBatched::OuterRadius() const {
    // The radius shrinks over the second half of a fade out: by 0 at centre alpha 0.5, by 0.025 at
    // 0.25 and by 0.05 at 0.
    if (CentreSpriteAlpha() <= 0.5f) {
        return CENTRE_DIAMETER - 0.05f * (0.5f - CentreSpriteAlpha()) * 2.0f;
    }
    return CENTRE_DIAMETER;
}

void TimerSpriteBatched::UpdateGeo() {
    if (!timerSprite->HasGeoLayer() || totalSegments == 0) {
        return;
    }
    // Nothing reached draws nothing (and costs no draw call).
    timerSprite->SetIsVisible(Completion() > 0.0f);
    timerSprite->AssignNewShader(fshader);
    IGraphicsDevice& device = timerSprite->GeoLayer()->Device();
    const GfxHandle material = timerSprite->GeoLayer()->Material();
    // The shader gets the fractional position: with 40 segments, for instance, a completion of
    // 0.33 gives 13.2.
    const float s = Completion() * static_cast<float>(totalSegments);
    const int alpha = GetAlpha();
    device.SetMaterialFloat(material, segmentParam, s);
    device.SetMaterialFloat(material, segmentsParam, static_cast<float>(totalSegments));
    device.SetMaterialFloat(material, radiusParam, OuterRadius());
    device.SetMaterialTexture(material, texture);
    // The first component is the centre's opacity and the second the timer's own. At completion
    // 0.5 and centre alpha 0.5 they are about 0.25 and 0.5.
    device.SetMaterialColor(
        material, alphaParam,
        Color(CentreSpriteAlpha() * static_cast<float>(alpha) / 255.0f, static_cast<float>(alpha) / 255.0f, 0.0f, 0.0f));
    // The segment in progress has to be drawn too, so 13.2 needs 14 triangles; at completion 1 the
    // extra one is cut back to the total.
    const int triangles =
        std::clamp(std::min(static_cast<int>(std::trunc(std::max(s, 0.0f))) + 1, totalSegments), 0, totalSegments);
    // Indices are uploaded only when the number of triangles changes; movement within a segment
    // needs only the material values.
    if (triangles != drawnTriangles) {
        drawnTriangles = triangles;
        device.SetMeshIndices(FGeoMeshes::Get(disc, timerSprite->GeoLayer()->DevicePtr(), 0), indices.data(),
                              triangles * 3);
    }
    if (Completion() >= 1.0f) {
        timerSprite->SetColor(color);
    }
}

void TimerSpriteBatched::HandleAddedToStage() {
    FContainer::HandleAddedToStage();
    if (!_stage || !disc) {
        return;
    }
    const std::shared_ptr<IGraphicsDevice> device = _stage->DevicePtr();
    IGraphicsDevice& d = *device;
    fshader = FShader::CreateShader(ShaderName, d.FindShader(ShaderName));
    segmentParam = d.PropertyToId("_CurrentSegment");
    segmentsParam = d.PropertyToId("_Segments");
    radiusParam = d.PropertyToId("_OuterRadius");
    alphaParam = d.PropertyToId("_Alpha");
    texture = Texture(d);
    // The disc maps onto the texture's square; the second channel marks the rim vertices and numbers them (the
    // centre: its own position), each with the rim vertex before it.
    const auto& points = disc->vertices();
    std::vector<Vector2> uvs(points.size());
    std::vector<GfxVector4> rim(points.size());
    int rimNumber = 0;
    // Nothing comes before the first rim vertex in the loop, so the list's last vertex stands in
    // as its predecessor.
    Vector2 previous = points.empty() ? Vector2::Zero() : points.back();
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Vector2 p = points[i];
        // Positions from -1 to 1 become texture coordinates from 0 to 1: (-1, 0) maps to (0, 0.5)
        // and the middle to (0.5, 0.5).
        uvs[i] = Vector2(0.5f + 0.5f * p.x, 0.5f + 0.5f * p.y);
        // Rim vertices lie at distance 1 and the middle at 0, so a limit of 0.5 (0.25 squared)
        // separates them despite rounding.
        const bool isCentre = p.x * p.x + p.y * p.y < 0.25f;
        rim[i] = isCentre ? GfxVector4{p.x, p.y, 0.0f, 0.0f}
                          : GfxVector4{previous.x, previous.y, 1.0f, static_cast<float>(rimNumber++)};
        if (!isCentre) {
            previous = p;
        }
    }
    const GfxHandle mesh = FGeoMeshes::Get(disc, device, 0);
    d.SetMeshUVs(mesh, uvs.data(), static_cast<int>(uvs.size()));
    d.SetMeshUV2s(mesh, rim.data(), static_cast<int>(rim.size()));
    // No triangle count equals -1, so the update below uploads the indices to this device's mesh
    // even if the count is the same as before. It must come last, as it uses the shader, ids and
    // texture set above.
    drawnTriangles = -1;
    UpdateGeo();
}

void TimerSpriteBatched::HandleThemeChanged(const Theme* theme) {
    color = UI::Constants::BLACK.GetColor(theme);
    timerSprite->SetColor(color);
    UpdateGeo();
}

// The first timer makes the texture and registers it under a name; later ones find it there and
// share it. Without an atlas manager, or if making or registering it fails, the result is 0.
GfxHandle TimerSpriteBatched::Texture(IGraphicsDevice& device) {
    FAtlasManager* atlases = Corvane::atlasManager;
    if (!atlases) {
        return 0;
    }
    if (const FAtlas* atlas = atlases->GetAtlasWithName(TextureName)) {
        return atlas->texture();
    }
    // Opaque inside the rim, falling to 0 over about a texel and a half just inside the disc's polygon, so that
    // the pie's edge is smooth at any size.
    constexpr int n = TextureSize;
    std::vector<std::uint8_t> alpha(static_cast<std::size_t>(n) * n);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            // Sampled at texel centres, which keeps the disc symmetrical in the square.
            const float u = (static_cast<float>(x) + 0.5f) / n * 2.0f - 1.0f;
            const float v = (static_cast<float>(y) + 0.5f) / n * 2.0f - 1.0f;
            const float r = std::sqrt(u * u + v * v);
            // A texel is 2 / n wide here, so the 3 / n ramp spans one and a half texels: alpha is
            // 0 from radius 0.99 outwards, about half at 0.99 - 1.5 / n and full from 0.99 - 3 / n
            // inwards.
            const float a = std::clamp((0.99f - r) / (3.0f / n), 0.0f, 1.0f);
            alpha[static_cast<std::size_t>(y) * n + static_cast<std::size_t>(x)] =
                static_cast<std::uint8_t>(std::lround(a * 255.0f));
        }
    }
    const GfxHandle made = device.CreateTexture(n, n, TextureFormat::Alpha8, TextureFilter::Bilinear, alpha.data());
    if (!made || !atlases->LoadAtlasFromTexture(TextureName, made, n, n, true)) {
        device.DestroyTexture(made);
        return 0;
    }
    return made;
}
