#include "framework/PostFx.h"

#include "framework/Corvane.h"
#include "framework/FGeoSprite.h"
#include "framework/FRenderer.h"
#include "framework/FShader.h"
#include "framework/FStage.h"
#include "framework/Scene.h"
#include "geometry/GeoFactory.h"

#include <algorithm>

PostFx::PostFx() = default;

PostFx::~PostFx() = default;

void PostFx::HandleResolutionChanged(int width, int height) {
    lastWidth = width;
    lastHeight = height;
    FitBlackout();
}

void PostFx::FitBlackout() {
    if (blackoutSprite && Corvane::screen) {
        // The unit square is 2 points across; a little more than the screen's long side covers any rotation.
        blackoutSprite->SetScale(std::max(Corvane::screen->width, Corvane::screen->height));
    }
}

void PostFx::SetBlackout(bool value) {
    blackout = value;
    if (!blackoutSprite && value && Corvane::instance) {
        for (int i = 0; i < Corvane::instance->GetStageCount(); ++i) {
            FStage* stage = Corvane::instance->GetStageAt(i);
            if (stage->name() != "overlay") {
                continue;
            }
            for (int p = 0; p < stage->renderer().PartitionCount(); ++p) {
                const FRenderPartition& partition = stage->renderer().PartitionAt(p);
                if (partition.Name() == Scene::EffectPartitionName) {
                    overlay = stage;
                    blackoutSprite = std::make_unique<FGeoSprite>(GeoFactory::Instance().UnitSquare(), partition.Id(),
                                                                  1, FShader::defaultShader);
                    blackoutSprite->SetColor({0, 0, 0, 255});
                    FitBlackout();
                }
            }
        }
    }
    if (!blackoutSprite || !overlay) {
        return;
    }
    if (value) {
        overlay->AddChild(blackoutSprite.get());
    } else {
        blackoutSprite->RemoveFromContainer();
    }
}
