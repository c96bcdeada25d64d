/*
 * Draws a container's passengers by copying their state into batched quads and child shout
 * sprites. One index ties it together: container slot, quad and burst sprite share the same
 * number, so holes in the container must keep their quads. Sync does the writing: it fits the
 * number of quads to the container, fills each slot, then hides bursts beyond the last passenger.
 * ShoutSprite and ShoutingCount only read the visibility it left behind.
 */
#include "simulation/PeepBatchSprite.h"

#include "cityview/PeepAtlasMapping.h"
#include "content/DisplayModes.h"
#include "content/Theme.h"
#include "framework/FAtlasManager.h"
#include "framework/FSprite.h"
#include "geometry/GeoFactory.h"
#include "simulation/Peep.h"
#include "simulation/PeepContainer.h"

#include <algorithm>

namespace {

constexpr float DegreesToRadians = 3.14159265358979f / 180.0f;
// The header spells the size of shoutElements as a literal 5, while the loops here run to
// ShoutSpriteCount.
static_assert(Peep::ShoutSpriteCount == 5);

} // namespace

PeepBatchSprite::PeepBatchSprite(int slots, int partition, int order)
    : FBatchedGeoNode(TextureName, PeepAtlasMapping::GridSize, slots, QuadExtent, partition, order) {}

PeepBatchSprite::~PeepBatchSprite() {
    // The shouts vector owns the sprites and is destroyed before the base class, so the node must
    // let go of its children first.
    RemoveAllChildren();
}

const FSprite* PeepBatchSprite::ShoutSprite(int slot) const {
    if (slot < 0 || slot >= static_cast<int>(shouts.size())) {
        return nullptr;
    }
    const FSprite* sprite = shouts[static_cast<std::size_t>(slot)].get();
    return sprite && sprite->isVisible() ? sprite : nullptr;
}

int PeepBatchSprite::ShoutingCount() const {
    int count = 0;
    for (int i = 0; i < static_cast<int>(shouts.size()); ++i) {
        count += ShoutSprite(i) ? 1 : 0;
    }
    return count;
}

// Needs 0 <= slot < Instances(), which Sync's clamped count provides; the vector grows once,
// straight to full size.
FSprite& PeepBatchSprite::ShoutSpriteFor(int slot) {
    if (shouts.size() <= static_cast<std::size_t>(slot)) {
        shouts.resize(static_cast<std::size_t>(Instances()));
    }
    auto& sprite = shouts[static_cast<std::size_t>(slot)];
    if (!sprite) {
        // Kept as a child from now on and hidden between shouts, so that a shout does not rebuild the partition.
        sprite = GeoFactory::GetShoutSprite(0, ShoutSize);
        sprite->SetIsVisible(false);
        AddChild(sprite.get());
        // Frame 0 stands for the whole set: while it is null, the next new sprite looks all frames
        // up again.
        if (!shoutElements[0]) {
            for (int frame = 0; frame < Peep::ShoutSpriteCount; ++frame) {
                shoutElements[static_cast<std::size_t>(frame)] =
                    FAtlasManager::Instance().GetElementWithName(GeoFactory::ShoutElementName(frame));
            }
        }
    }
    return *sprite;
}

void PeepBatchSprite::Sync(const PeepContainer& peeps, const Theme* theme) {
    // Places up to the last one held: empty seats at the end of a car take no slot, and an empty car's batch
    // draws nothing.
    int count = std::min(peeps.SlotCount(), Instances());
    while (count > 0 && !peeps.GetSlot(count - 1)) {
        --count;
    }
    FBatchedGeoLayer* layer = Batch();
    if (layer) {
        FBatchedGeoProvider& slots = layer->Provider();
        while (slots.AllocatedInstances() < count && slots.AllocateInstance() != -1) {
        }
        // Trims from the top so the quads kept are still 0 to count - 1: with 6 allocated and a
        // count of 4, 5 goes, then 4.
        for (int i = slots.AllocatedInstances() - 1; i >= count; --i) {
            slots.DeallocateInstance(i);
        }
    }
    int shown = 0;
    FMatrix matrix;
    // Day or night colours for the whole batch, worked out once (as CircadianColor::GetColor would for each).
    const bool night = theme ? theme->IsDark() : DisplayModes::IsNightModeOn();
    for (int i = 0; i < count; ++i) {
        const Peep* peep = peeps.GetSlot(i);
        const bool isShown = peep && peep->IsDrawn() && peep->Alpha() > 0;
        // An empty or faded place gets alpha 0; with no theme, DisplayModes decides between day
        // and night.
        Color32 c = !isShown ? Color32(255, 255, 255, 0)
                    : night  ? peep->Color().NightColor()
                             : peep->Color().DayColor();
        const int shout = isShown ? peep->ShownShoutSprite() : -1;
        if (shout >= 0 && shout < Peep::ShoutSpriteCount) {
            FSprite& sprite = ShoutSpriteFor(i);
            FAtlasElement* element = shoutElements[static_cast<std::size_t>(shout)];
            if (element && sprite.element() != element) {
                sprite.SetElement(element);
            }
            sprite.SetPosition(peep->NodePosition());
            sprite.SetRotation(peep->NodeRotation());
            sprite.SetColor(Color32(c.r, c.g, c.b, 255));
            // The burst fades with its passenger: at alpha 100, 128 * 100 / 255 gives about 50.
            sprite.SetAlpha(GeoFactory::ShoutSpriteAlpha * std::clamp(peep->Alpha(), 0, 255) / 255);
            sprite.SetIsVisible(true);
        } else if (i < static_cast<int>(shouts.size()) && shouts[static_cast<std::size_t>(i)]) {
            shouts[static_cast<std::size_t>(i)]->SetIsVisible(false);
        }
        if (!layer) {
            continue;
        }
        FBatchedGeoProvider& slots = layer->Provider();
        // Colour alone hides the quad; its old matrix and shape may stay, as both are rewritten
        // when it shows again.
        if (!isShown) {
            slots.SetSlotColor(i, c);
            continue;
        }
        const Vector2 p = peep->NodePosition();
        const float s = peep->SpriteScale();
        matrix.SetScaleThenRotate(p.x, p.y, s, s, -peep->NodeRotation() * DegreesToRadians);
        slots.SetSlotMatrix(i, matrix);
        // Clamped before narrowing: 300 * 255 / 255 would otherwise wrap to 44.
        c.a = static_cast<std::uint8_t>(std::clamp(peep->Alpha() * c.a / 255, 0, 255));
        slots.SetSlotColor(i, c);
        // A type without an index, reported as negative, is drawn as shape 0.
        slots.SetSlotCustomParam1(i, static_cast<float>(std::max(0, PeepAtlasMapping::GetIndexFromType(peep->Type()))));
        ++shown;
    }
    // The loop above stops at count, so when it drops from 8 to 5, places 5 to 7 could keep a
    // burst showing.
    for (int i = count; i < static_cast<int>(shouts.size()); ++i) {
        if (shouts[static_cast<std::size_t>(i)]) {
            shouts[static_cast<std::size_t>(i)]->SetIsVisible(false);
        }
    }
    drawn = layer ? shown : 0;
}
