/*
 * Keeps an ordered list of path sections and builds the sprites that show them, at once or on
 * demand. strokedSections marks how far the list has been stroked, and invalidLength carries the
 * fade from one section to the next, so sections have to be stroked in order. A new width drops
 * the strokes and starts again from the first section, whereas colour and partition changes only
 * touch the sprites that exist. The tweens work through the same setters as direct calls.
 */
#include "simulation/network/LinkSprite.h"

#include "content/UIConstants.h"
#include "engine/TweenManager.h"
#include "framework/FDashedBorderBrush.h"
#include "framework/FGeo.h"
#include "framework/FGeoSprite.h"
#include "framework/FSolidBrush.h"
#include "geometry/GeoFactory.h"
#include "simulation/network/NetworkScene.h"

LinkSprite::StrokeStyle LinkSprite::StyleFor(const Section& section, float strokeWidth, float invalidSoFar) {
    StrokeStyle style;
    style.width = strokeWidth;
    // The first invalid section still finds an accumulated length of 0, hence the second test.
    const bool faded = invalidSoFar > 0.0f || !section.isValid;
    if (faded) {
        style.fadeStart = FadeStart;
        style.fadeLength = FadeLength;
    }
    // Tested before ambiguity, so a section with both flags is dashed and keeps its fade. At width
    // 12 the border is 12 * 0.3 = 3.6.
    if (section.isCrossing) {
        style.dashed = true;
        style.border = strokeWidth * BorderShare;
        style.dash = CrossingDash;
        style.gap = CrossingGap;
    } else if (section.isAmbiguous) {
        // Hollow and never faded: one continuous dash of the two border strips.
        style.dashed = true;
        style.border = strokeWidth * BorderShare;
        style.dash = 1.0f;
        style.gap = 0.0f;
        style.fadeStart = -1.0f;
        style.fadeLength = -1.0f;
    }
    return style;
}

std::unique_ptr<FBrush> LinkSprite::BrushFor(const StrokeStyle& style) {
    if (style.dashed) {
        return std::make_unique<FDashedBorderBrush>(style.width, style.border, style.dash, style.gap, style.fadeStart,
                                                    style.fadeLength);
    }
    return std::make_unique<FSolidBrush>(style.width, style.fadeStart, style.fadeLength);
}

LinkSprite::LinkSprite(FContainer* parent, const Theme* cityTheme, int partition, int subPartition, int cityLayer)
    : partitionId(partition), subPartitionId(subPartition), layer(cityLayer), theme(cityTheme) {
    if (parent) {
        parent->AddChild(this);
    }
}

LinkSprite::~LinkSprite() {
    // The tween callbacks hold a raw pointer to this node, so both tweens end before anything is
    // torn down.
    widthTween.Stop();
    colorTween.Stop();
    RemoveStrokes();
}

// The children go first because the container was given raw pointers to sprites that the vector
// owns. The stroke count and the invalid length are left as they are, so a caller that wants a
// rebuild must reset both.
void LinkSprite::RemoveStrokes() {
    RemoveAllChildren();
    sprites.clear();
}

void LinkSprite::AddPath(FPath path, bool isValid, bool isCrossing, bool isAmbiguous) {
    sections.emplace_back(std::move(path), isValid, isCrossing, isAmbiguous);
    StrokeNewSections();
}

void LinkSprite::Clear() {
    RemoveStrokes();
    sections.clear();
    strokedSections = 0;
    invalidLength = 0.0f;
}

// On no stage this only discards: the sections become owed again and are stroked by the next
// StrokeOwed.
void LinkSprite::GenerateSprites() {
    RemoveStrokes();
    invalidLength = 0.0f;
    strokedSections = 0;
    StrokeNewSections();
}

void LinkSprite::StrokeNewSections() {
    if (isOnStage()) {
        StrokeOwed();
    }
}

void LinkSprite::StrokeOwed() const {
    // The strokes are what the sections, the width, the colour and the theme make: made late, they are the same.
    auto* self = const_cast<LinkSprite*>(this);
    // The count also moves past sections that GenerateSprite skips. They get another chance when
    // GenerateSprites sets it back to 0, as a new width does.
    while (self->strokedSections < self->sections.size()) {
        self->GenerateSprite(self->sections[self->strokedSections++]);
    }
}

void LinkSprite::HandleAddedToStage() {
    FContainer::HandleAddedToStage();
    StrokeOwed();
}

void LinkSprite::GenerateSprite(const Section& section) {
    if (width <= 0.0f || section.path.Count() < 2) {
        return;
    }
    // Read before this section's own length is added, so the fade continues where the previous
    // section stopped. For a valid 50, an invalid 60 and a valid 80, the first is solid, the
    // second starts its fade at 0, the third starts at 60 and leaves the total at 140.
    const StrokeStyle style = StyleFor(section, width, invalidLength);
    const std::unique_ptr<FBrush> brush = BrushFor(style);
    std::shared_ptr<FGeo> mesh =
        section.path.Stroke(*brush, FStrokePosition::CENTER, true, invalidLength, std::nullopt, true);
    if (!mesh) {
        return;
    }
    auto sprite = std::make_unique<FGeoSprite>(std::move(mesh), partitionId, layer, nullptr, subPartitionId);
    const float pathLength = section.path.length();
    // A valid section after an invalid one keeps the node's colour but takes the fade and adds its
    // length. Before any invalid section the total has to stay 0, since a positive one turns the
    // fade on.
    if (section.isValid) {
        sprite->SetColor(color);
        if (invalidLength > 0.0f) {
            invalidLength += pathLength;
        }
    } else {
        Color32 black = UI::Constants::BLACK.GetColor(theme);
        black.a = static_cast<std::uint8_t>(InvalidAlpha);
        sprite->SetColor(black);
        invalidLength += pathLength;
    }
    // The container gets a plain pointer; the sprite is owned by the vector, which RemoveStrokes
    // empties.
    AddChild(sprite.get());
    sprites.push_back(std::move(sprite));
}

void LinkSprite::SetWidth(float value) {
    if (value == width) {
        return;
    }
    width = value;
    GenerateSprites();
}

void LinkSprite::SetColor(Color32 value) {
    // The strokes owed take their colours before the new one (an invalid stroke's black too, as made at once).
    StrokeOwed();
    color = value;
    for (auto& sprite : sprites) {
        sprite->SetColor(value);
    }
}

void LinkSprite::TweenToColor(Color32 target, float duration, std::function<void()> onComplete) {
    // Stopped even when the colour is then set directly, or the old tween would go on to overwrite
    // it.
    colorTween.Stop();
    if (duration <= 0.0f || !NetworkScene::CanTweenOut()) {
        SetColor(target);
        if (onComplete) {
            onComplete();
        }
        return;
    }
    LinkSprite* self = this;
    // The colour is stored as Color32 but eased as a float colour, so getter and setter convert.
    // The type is written ::Color because the member function Color hides it inside the class.
    colorTween = TweenManager::Instance().To(
        duration, TweenConfig()
                      .SetTarget(Watch(), this)
                      .ColorProp([self] { return self->color.ToColor(); },
                                 [self](::Color c) { self->SetColor(c.ToColor32()); }, target.ToColor())
                      .OnComplete(std::move(onComplete)));
}

void LinkSprite::SetPartitionId(int value) {
    if (value == partitionId) {
        return;
    }
    partitionId = value;
    // Sections not stroked yet need nothing here: GenerateSprite reads partitionId when it makes
    // their sprites.
    for (auto& sprite : sprites) {
        sprite->SetPartitionId(value);
    }
}

void LinkSprite::SetLayer(FContainer* value) {
    if (value == container()) {
        return;
    }
    RemoveFromContainer();
    if (value) {
        value->AddChild(this);
    }
}

void LinkSprite::ScaleIn(float duration) {
    widthTween.Stop();
    if (duration > 0.0f && NetworkScene::CanTweenOut()) {
        // Assigned directly, since SetWidth would walk all sections only to skip them. The first
        // tweened width other than 0 rebuilds the strokes through SetWidth.
        width = 0.0f;
        RemoveStrokes(); // nothing shows at width 0
        LinkSprite* self = this;
        widthTween = TweenManager::Instance().To(
            duration, TweenConfig()
                          .SetTarget(Watch(), this)
                          .FloatProp([self] { return self->width; }, [self](float v) { self->SetWidth(v); }, ShownWidth)
                          .SetEaseType(EaseType::ElasticOut));
    } else if (width != ShownWidth) {
        // Reached also when a stopped tween left the width partway, which is why the value is
        // compared instead of assumed.
        width = ShownWidth;
        GenerateSprites();
    }
}

void LinkSprite::ScaleOut(float duration) {
    widthTween.Stop();
    if (duration > 0.0f && NetworkScene::CanTweenOut()) {
        LinkSprite* self = this;
        widthTween = TweenManager::Instance().To(
            duration, TweenConfig()
                          .SetTarget(Watch(), this)
                          .FloatProp([self] { return self->width; }, [self](float v) { self->SetWidth(v); }, 0.0f)
                          .SetEaseType(EaseType::BackIn)
                          .OnComplete([self] { self->RemoveFromContainer(); }));
    } else if (width != 0.0f) {
        width = 0.0f;
        // At width 0 GenerateSprite skips each section, so this just removes the strokes. The node
        // stays in its container; only the tweened path takes it out on completion.
        GenerateSprites();
    }
}

void LinkSprite::Remove(bool tween, int dynamicPartitionId) {
    if (!tween) {
        // A scale-out still running would otherwise remove the node again later, perhaps from a
        // container it has since been given.
        widthTween.Stop();
        RemoveFromContainer();
        return;
    }
    ScaleOut(0.45f);
    // Moves the present strokes, and those the width tween makes afterwards take the new partition
    // as well.
    SetPartitionId(dynamicPartitionId);
}

std::shared_ptr<FGeo> LinkSprite::CollatedGeo() const {
    // Works without a stage, so a node that was never shown still yields its meshes.
    StrokeOwed();
    std::shared_ptr<FGeo> collated;
    for (const auto& sprite : sprites) {
        if (!sprite->geo()) {
            continue;
        }
        GeoFactory::Collate(collated, sprite->geo()->Duplicate(Vector2::Zero(), 1.0f, color, 0.0f));
    }
    return collated;
}
