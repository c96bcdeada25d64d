/*
 * Turns one station's state into nodes on the city's layers, once per Update. Shape and colour
 * changes are settled first, then the warning, layers, peeps, timer, highlight, one-shot effects
 * and line pulse follow in that order. One-shot events arrive as serial counters on the station:
 * the last serial seen is kept here, and a difference starts the animation. Nodes are owned here
 * through unique_ptrs, while layers and containers receive raw pointers, so a node must be
 * detached before it is destroyed or replaced. A negative time marks an animation that is not
 * playing.
 */
#include "simulation/StationAppearance.h"

#include "base/Constants.h"
#include "cityview/CityLayer.h"
#include "cityview/PulseWidget.h"
#include "cityview/StationHighlight.h"
#include "cityview/StationPulse.h"
#include "cityview/StationWarning.h"
#include "cityview/TimerSpriteBatched.h"
#include "content/CityDefinition.h"
#include "content/Theme.h"
#include "content/UIConstants.h"
#include "engine/Easing.h"
#include "framework/FBatchedGeo.h"
#include "framework/FInstancedGeoSprite.h"
#include "framework/FStationSprite.h"
#include "framework/Scene.h"
#include "geometry/GeoFactory.h"
#include "simulation/City.h"
#include "simulation/Peep.h"
#include "simulation/PeepBatchSprite.h"
#include "simulation/Station.h"

#include <algorithm>

namespace {

// Takes a pointer to the Scene getter so that one null check serves every partition. Without a
// current scene the partition is -1.
int ScenePartition(int (Scene::*id)() const) {
    const Scene* scene = Scene::Current();
    return scene ? (scene->*id)() : -1;
}

// Adds or removes the node so that it is in `layer` exactly when `shown`.
void Show(FNode& node, FContainer& layer, bool shown) {
    // A node already in `layer` is left alone, so calling this every frame does not re-add it. One
    // that sits in another container is taken out first.
    if (shown && node.container() != &layer) {
        if (node.container()) {
            node.RemoveFromContainer();
        }
        layer.AddChild(&node);
    } else if (!shown && node.container()) {
        // Hiding takes the node out of whichever container holds it, not just `layer`.
        node.RemoveFromContainer();
    }
}

} // namespace

// A ghost gets a passenger batch and a pulse but no shape and no preview, so stationSprite and
// previewSprite stay null for it and later code has to test them.
StationAppearance::StationAppearance(Station& owner) : station(owner) {
    const int capacity = station.Peeps().Capacity();
    // A capacity below 1 means an unlimited queue, which gets 19 slots; a capacity of 6 gets
    // exactly 6.
    peepNode = std::make_unique<PeepBatchSprite>(capacity >= 1 ? capacity : UnlimitedPeepSlots,
                                                 ScenePartition(&Scene::PeepPartitionId), station.Peeps().SortOrder());
    if (!station.IsGhost()) {
        BuildStationSprite();
        const Theme* theme = GetTheme();
        // The preview is a circle whatever the station's type, so a later change of type does not
        // rebuild it.
        previewSprite =
            std::make_unique<FInstancedGeoSprite>(GeoFactory::Instance().GetStationPreviewGeo(StationType::CIRCLE),
                                                  ScenePartition(&Scene::StationPartitionId), 0);
        if (theme) {
            const auto& preview = theme->StationPreviewColor();
            // The theme's preview colour is optional; without one the station's inner colour is
            // used.
            previewSprite->SetColor(preview ? preview->GetColor(theme)
                                            : theme->StationColor().InternalColor().GetColor(theme));
        }
        previewContainer.AddChild(previewSprite.get());
    }
    pulse = std::make_unique<StationPulse>();
    // Starting from the current serials keeps pulses raised before this object existed from being
    // replayed. seenTweenIn starts at 0 instead, so a station whose scale-in serial has already
    // moved plays its scale-in on the first Update.
    seenPulseSerial = station.PulseSerial();
    seenWarningPulses = station.WarningPulseSerial();
}

StationAppearance::~StationAppearance() {
    Release();
    // Members are destroyed in reverse order, so the sprites go before the containers declared
    // above them. Emptying the containers here keeps them from holding pointers to dead sprites.
    geoContainer.RemoveAllChildren();
    previewContainer.RemoveAllChildren();
}

const Theme* StationAppearance::GetTheme() const {
    return station.GetCity().Definition().GetTheme();
}

// Replaces the shape with one for the station's current type. An older shape still scaling out is
// dropped at once, so at most one leaves at a time.
void StationAppearance::BuildStationSprite(bool keepLeaving) {
    geoContainer.RemoveAllChildren();
    leavingSprite.reset();
    if (keepLeaving && stationSprite) {
        leavingSprite = std::move(stationSprite);
        leavingTime = 0.0f;
        // Added before the new shape, which puts the old one first among the container's children.
        geoContainer.AddChild(leavingSprite.get());
    }
    stationSprite.reset();
    // Recorded even if no sprite can be made, for instance without a theme; otherwise Update would
    // see a difference and rebuild on every frame.
    shownType = station.Type();
    const City& city = station.GetCity();
    if (const Theme* theme = GetTheme()) {
        stationSprite = GeoFactory::Instance().GetStationSprite(*theme, shownType, city.Layer(), city.IsPreview());
    }
    if (stationSprite) {
        // A preview city's stations draw in the scene's preview-station partition, inside and outline apart.
        if (city.IsPreview()) {
            for (FInstancedGeoSprite* part : {stationSprite->InternalSprite(), stationSprite->OutlineSprite()}) {
                if (part) {
                    part->SetPartitionId(ScenePartition(&Scene::PreviewStationPartitionId));
                }
            }
        }
        geoContainer.AddChild(stationSprite.get());
    }
    // A new sprite has none of the station's colours yet, and this also brings shownDimmed up to
    // date.
    ApplyColors();
}

void StationAppearance::ApplyColors() {
    const Theme* theme = GetTheme();
    // Set before the early return, so Update's dimming test settles even when there is nothing to
    // colour.
    shownDimmed = station.IsDimmed() || station.IsDisabled();
    if (!stationSprite || !theme) {
        return;
    }
    const Theme::OutlinedColor& colors = theme->StationColor();
    const Color32 inner = colors.InternalColor().GetColor(theme);
    Color32 outline = colors.OutlineColor() ? colors.OutlineColor()->GetColor(theme) : inner;
    // The theme's own colours are remembered before dimming. Update compares them with the theme,
    // so storing the grey outline would look like a theme change on every frame.
    shownInner = inner;
    shownOutline = outline;
    // Dimming greys the outline alone; the inside keeps its theme colour.
    if (shownDimmed) {
        outline = UI::Constants::DIM_GREY.GetColor(theme);
    }
    // The combined sprite carries the outline as its main colour and the inside as its secondary
    // one, while the separate parts take one colour each.
    if (FInstancedGeoSprite* sprite = stationSprite->Sprite()) {
        sprite->SetColor(outline);
        sprite->SetSecondaryColor(inner);
    }
    if (FInstancedGeoSprite* part = stationSprite->InternalSprite()) {
        part->SetColor(inner);
    }
    if (FInstancedGeoSprite* part = stationSprite->OutlineSprite()) {
        part->SetColor(outline);
    }
}

void StationAppearance::HandleThemeChanged() {
    ApplyColors();
    const Theme* theme = GetTheme();
    if (previewSprite && theme) {
        const auto& preview = theme->StationPreviewColor();
        previewSprite->SetColor(preview ? preview->GetColor(theme)
                                        : theme->StationColor().InternalColor().GetColor(theme));
    }
    if (timer) {
        timer->HandleThemeChanged(theme);
    }
    if (warning) {
        warning->HandleThemeChanged(theme);
    }
}

// May be called repeatedly, since each removal first tests for a container. The shape, preview and
// passenger batch stay built, so a later Update can put them back on their layers; the timer,
// warning and highlight are destroyed and made anew when needed.
void StationAppearance::Release() {
    if (geoContainer.container()) {
        geoContainer.RemoveFromContainer();
    }
    if (previewContainer.container()) {
        previewContainer.RemoveFromContainer();
    }
    if (peepNode && peepNode->container()) {
        peepNode->RemoveFromContainer();
    }
    timer.reset();
    if (warning) {
        warning->Release();
    }
    warning.reset();
    if (highlight) {
        // Passes false because the highlight is destroyed right after; UpdateHighlight passes true
        // when the old one lives on as leavingHighlight.
        highlight->Release(false);
    }
    highlight.reset();
    leavingHighlight.reset();
    if (pulse) {
        pulse->Release();
    }
    alerts.clear();
    // Stops the burst but keeps its sprite for the next DoExplosion.
    explosionTime = -1.0f;
    if (explosion && explosion->container()) {
        explosion->RemoveFromContainer();
    }
}

// Each call adds a ring of its own, so several can run at once; UpdateEffects advances them and
// drops the finished ones.
void StationAppearance::DoAlert(float delay) {
    if (station.IsGhost()) {
        return; // nothing of a ghost is drawn
    }
    const Theme* theme = GetTheme();
    auto ring = GeoFactory::Instance().GetStationPreviewSprite(theme ? theme->SelectionColor() : Color32(0, 0, 0, 255),
                                                               StationType::CIRCLE,
                                                               ScenePartition(&Scene::StationWarningPartitionId), 0);
    if (!ring) {
        return;
    }
    auto widget = std::make_unique<PulseWidget>(std::move(ring), false, delay);
    widget->SetPosition(station.Position());
    // The layer gets the raw pointer before ownership moves into `alerts`. The move leaves the
    // widget at the same address, so the layer's pointer stays good.
    station.GetCity().GetCityLayer().StationWarningLayer().AddChild(widget.get());
    alerts.push_back(std::move(widget));
}

float StationAppearance::ExplosionGrowthAt(float t) {
    // Progress is clamped to 0..1, so a late frame cannot overshoot. An eased value of 0 gives 1,
    // 0.75 gives 3.25 and 1 gives 4.
    return 1.0f + 3.0f * Easing::Evaluate(EaseType::ExpoOut, std::clamp(t / ExplosionDuration, 0.0f, 1.0f));
}

int StationAppearance::ExplosionAlphaAt(float t) {
    const float eased = Easing::Evaluate(EaseType::ExpoOut, std::clamp(t / ExplosionDuration, 0.0f, 1.0f));
    // Runs opposite to the growth: an eased value of 0.75 leaves 200 * 0.25 = 50. The cast drops
    // the fraction, and the clamp keeps the result within a colour byte.
    return std::clamp(static_cast<int>(static_cast<float>(ExplosionAlpha) * (1.0f - eased)), 0, 255);
}

// Calling this during a burst restarts it from the beginning with the same sprite.
void StationAppearance::DoExplosion() {
    if (!explosion) {
        explosion = std::make_unique<FInstancedGeoSprite>(GeoFactory::Instance().UnitCircleLarge(),
                                                          ScenePartition(&Scene::StationWarningPartitionId), 0);
    }
    const CityLayer& layers = station.GetCity().GetCityLayer();
    const float zoom = layers.Zoom();
    // Zoom is read once, so zooming during the burst does not change its start scale. Zoom 1.5
    // gives 30 and zoom 0.5 gives 90; a zoom of 0 or less falls back to 45, which avoids the
    // division.
    explosionStartScale = zoom > 0.0f ? ExplosionScale / zoom : ExplosionScale;
    explosionTime = 0.0f;
    const Theme* theme = GetTheme();
    Color32 black = UI::Constants::BLACK.GetColor(theme);
    black.a = ExplosionAlpha;
    explosion->SetColor(black);
    explosion->SetPosition(station.Position());
    explosion->SetScale(explosionStartScale);
    if (explosion->container() != &layers.StationLayer()) {
        if (explosion->container()) {
            explosion->RemoveFromContainer();
        }
        layers.StationLayer().AddChild(explosion.get());
    }
}

void StationAppearance::UpdateEffects(float dt) {
    for (std::size_t i = 0; i < alerts.size();) {
        alerts[i]->Advance(dt);
        if (alerts[i]->IsFinished()) {
            // Erasing shifts the next ring into slot i, so the index moves on only when nothing
            // was removed.
            alerts.erase(alerts.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    if (explosionTime < 0.0f) {
        return;
    }
    // A negative dt counts as 0, so the burst cannot run backwards.
    explosionTime += std::max(0.0f, dt);
    explosion->SetScale(explosionStartScale * ExplosionGrowthAt(explosionTime));
    // Only the alpha is replaced; the colour set in DoExplosion is read back from the sprite.
    Color32 c = explosion->color();
    c.a = static_cast<std::uint8_t>(ExplosionAlphaAt(explosionTime));
    explosion->SetColor(c);
    if (explosionTime >= ExplosionDuration) {
        explosionTime = -1.0f;
        if (explosion->container()) {
            explosion->RemoveFromContainer();
        }
    }
}

float StationAppearance::ScaleInAt(float t) {
    // Only the progress is clamped, not the result: an elastic ease passes 1 before settling, so
    // the shape briefly grows beyond its final size. At 0.325 s the progress is 0.5.
    return Easing::Evaluate(EaseType::ElasticOut, std::clamp(t / ScaleInDuration, 0.0f, 1.0f));
}

float StationAppearance::ScaleOutAt(float t) {
    // A back-in ease first dips below 0, so the factor rises a little above 1 before the shape
    // shrinks away.
    return 1.0f - Easing::Evaluate(EaseType::BackIn, std::clamp(t / ScaleOutDuration, 0.0f, 1.0f));
}

// Advances the scale-in and the leaving shape on separate clocks, since either can run without the
// other.
void StationAppearance::UpdateScaling(float dt) {
    if (scaleInTime >= 0.0f) {
        scaleInTime += std::max(0.0f, dt);
        if (scaleInTime >= ScaleInDuration) {
            // Back to -1, which makes UpdateLayers use the station's plain scale.
            scaleInTime = -1.0f;
        }
    }
    if (leavingSprite) {
        leavingTime += std::max(0.0f, dt);
        if (leavingTime >= ScaleOutDuration) {
            leavingSprite->RemoveFromContainer();
            leavingSprite.reset();
        } else {
            leavingSprite->SetScale(ScaleOutAt(leavingTime));
        }
    }
}

void StationAppearance::Update(float dt) {
    // The frame that notices a new serial starts at time 0 and skips UpdateScaling, so that
    // frame's dt is not counted and the animation is drawn from its first moment.
    const bool tweenedIn = station.TweenInSerial() != seenTweenIn;
    if (tweenedIn) {
        seenTweenIn = station.TweenInSerial();
        scaleInTime = 0.0f;
    } else {
        UpdateScaling(dt);
    }
    // BuildStationSprite also applies colours, so dimming needs a check only when the type stayed
    // the same. Off the layer, the old shape is not kept to scale out.
    if (!station.IsGhost() && (station.Type() != shownType)) {
        // A change with the station's scale-in lets the old shape scale out beneath the new one.
        BuildStationSprite(tweenedIn && station.IsOnLayer());
    } else if (shownDimmed != (station.IsDimmed() || station.IsDisabled())) {
        ApplyColors();
    }
    if (const Theme* theme = GetTheme(); theme && stationSprite) {
        const Theme::OutlinedColor& colors = theme->StationColor();
        const Color32 inner = colors.InternalColor().GetColor(theme);
        const Color32 outline = colors.OutlineColor() ? colors.OutlineColor()->GetColor(theme) : inner;
        // Theme colours are polled rather than announced. One difference refreshes the preview,
        // timer and warning as well as the shape.
        if (inner != shownInner || outline != shownOutline) {
            HandleThemeChanged();
        }
    }
    // Must run before UpdateHighlight: it writes the station's warning scale, which the highlight
    // reads for its own size in the same frame.
    UpdateWarning(dt);
    UpdateLayers();
    UpdatePeeps();
    UpdateTimer(dt);
    UpdateHighlight();
    UpdateEffects(dt);
    if (pulse) {
        // Several pulses since the last frame play as one, with the latest line and phase. The
        // serial is taken over even if the phase starts nothing.
        if (station.PulseSerial() != seenPulseSerial) {
            seenPulseSerial = station.PulseSerial();
            const Theme* theme = GetTheme();
            const int line = station.LastPulseLineIndex();
            // A negative line index, or no theme, gives an opaque black pulse.
            const Color32 color = theme && line >= 0 ? theme->GetLineColor(line, false) : Color32(0, 0, 0, 255);
            CityLayer& layers = station.GetCity().GetCityLayer();
            if (station.LastPulse() == Station::PulsePhase::In) {
                pulse->PulseIn(layers.StationWarningLayer(), station.Position(), color, layers.scale());
            } else if (station.LastPulse() == Station::PulsePhase::Out) {
                pulse->PulseOut(layers.StationWarningLayer(), station.Position(), color, layers.scale());
            }
        }
        pulse->Advance(dt);
    }
}

void StationAppearance::UpdateLayers() {
    CityLayer& layers = station.GetCity().GetCityLayer();
    const bool onLayer = station.IsOnLayer();
    Show(geoContainer, layers.StationLayer(), onLayer && stationSprite);
    Show(previewContainer, layers.StationLayer(), station.IsPreviewOnLayer() && previewSprite);
    // Passengers have a layer of their own and can be hidden while the shape stays visible.
    Show(*peepNode, layers.DynamicStationLayer(), onLayer && station.ArePeepsShown());
    geoContainer.SetPosition(station.Position());
    geoContainer.SetRotation(station.Rotation());
    // The scale-in multiplies the station's own scale: a scale of 1.2 at a factor of 0.5 draws at
    // 0.6.
    geoContainer.SetScale(scaleInTime >= 0.0f ? station.Scale() * ScaleInAt(scaleInTime) : station.Scale());
    if (previewSprite) {
        previewContainer.SetPosition(station.Position());
        previewSprite->SetScale(station.PreviewScale());
    }
    if (stationSprite) {
        stationSprite->SetIsTipTarget(station.IsTipTarget());
    }
}

void StationAppearance::UpdatePeeps() {
    peepNode->SetPosition(station.PeepContainerPosition());
    peepNode->SetRotation(station.Rotation());
    peepNode->Sync(station.Peeps(), GetTheme());
    // Read after Sync, so the count belongs to the queue just drawn.
    drawnPeeps = peepNode->DrawnCount();
}

void StationAppearance::UpdateTimer(float dt) {
    const StationTimer* expiry = station.ExpiryTimer();
    // The ring lives exactly as long as the station has an expiry timer; losing the timer destroys
    // the ring at once.
    if (!expiry || station.IsGhost()) {
        timer.reset();
        return;
    }
    if (!timer) {
        timer = std::make_unique<TimerSpriteBatched>(station.Position(), Constants::EXPIRY_TIMER_SIZE,
                                                     ScenePartition(&Scene::TimerPartitionId), 0);
        timer->HandleThemeChanged(GetTheme());
        // A new ring is forced to the current completion before it joins the layer; later frames
        // go through SetCompletion and Advance.
        timer->ForceCompletion(expiry->RingCompletion());
        station.GetCity().GetCityLayer().TimerLayer().AddChild(timer.get());
    }
    timer->SetPosition(station.Position());
    timer->SetCompletion(expiry->RingCompletion());
    timer->Advance(dt);
}

void StationAppearance::UpdateWarning(float dt) {
    // A station that has never warned costs nothing here. Once made, the warning is kept and
    // advanced even while inactive, until Release.
    if (!warning && !station.IsWarningActive()) {
        return;
    }
    if (!warning) {
        warning = std::make_unique<StationWarning>(station.GetCity().GetCityLayer().StationWarningLayer(),
                                                   station.Position(), GetTheme());
    }
    warning->SetPosition(station.Position());
    warning->SetIsOffScreen(station.IsWarningOffScreen());
    if (station.IsWarningOffScreen()) {
        warning->SetDistanceScale(station.WarningDistanceScale());
    }
    warning->SetIsActive(station.IsWarningActive());
    if (station.WarningPulseSerial() != seenWarningPulses) {
        // Recorded before asking whether a pulse may start, so a refused pulse is dropped instead
        // of being tried again next frame.
        seenWarningPulses = station.WarningPulseSerial();
        // ReservePulse comes last so that it is called only for an active warning.
        if (warning->IsActive() && warning->ReservePulse()) {
            warning->Pulse();
        }
    }
    warning->Advance(dt);
    station.SetWarningScale(warning->StationScale());
}

void StationAppearance::UpdateHighlight() {
    // A released highlight is destroyed once it has no container.
    if (leavingHighlight && !leavingHighlight->container()) {
        leavingHighlight.reset();
    }
    const int wanted = station.IsOnLayer() ? station.HighlightLineIndex() : -1;
    const int shown = highlight ? highlight->LineIndex() : -1;
    if (wanted != shown) {
        if (highlight) {
            highlight->Release(true);
            // Assigning here destroys an earlier highlight that was still leaving.
            leavingHighlight = std::move(highlight);
        }
        if (wanted != -1 && !station.IsGhost()) {
            const Theme* theme = GetTheme();
            highlight = std::make_unique<StationHighlight>(
                station.GetCity().GetCityLayer().StationHighlightLayer(), station.Type(), station.Position(), wanted,
                theme ? theme->GetLineColor(wanted, false) : Color32(0, 0, 0, 255));
        }
    }
    if (highlight) {
        highlight->SetPosition(station.Position());
        highlight->UpdateScale(StationHighlight::HighlightScale(station.TweenScale(), station.WarningScale(),
                                                                station.InterchangeScale(),
                                                                station.GetCity().StationZoomScale()));
    }
}
