/*
 * Turns a font's face for a locale, and the screen's shape against the platform's limit, into
 * plain numbers for sizing widgets. A height falls back to 0 and the factor to 1 when something
 * they need is missing.
 */
#include "ui/FontMetrics.h"

#include "engine/Engine.h"
#include "framework/text/FFont.h"
#include "framework/text/Font.h"
#include "platform/Platform.h"
#include "text/LocaleDatabase.h"

#include <algorithm>

namespace {

float LineHeightFor(const Font* font, const Locale* locale) {
    if (!font || !locale) {
        return 0.0f;
    }
    const FFont* face = font->GetFFont(*locale);
    return face ? face->lineHeight() : 0.0f;
}

} // namespace

namespace FontMetrics {

float CurrentLineHeight(const Font* font) {
    const auto& current = LocaleDatabase::Instance().CurrentLocale();
    return LineHeightFor(font, current ? current.get() : LocaleDatabase::Instance().FallbackLocale().get());
}

float AspectRatioFactor() {
    if (!Platform::HasInstance()) {
        return 1.0f;
    }
    const float maximum = Platform::Instance().GetMaximumAspectRatio();
    const IEngineScreen& screen = Engine::Get().Screen();
    // A zero height would divide by zero below, and a cap of 0 or less counts as no cap.
    if (maximum <= 0.0f || screen.Height() <= 0) {
        return 1.0f;
    }
    const float aspect = static_cast<float>(screen.Width()) / static_cast<float>(screen.Height());
    // With a cap of 2.0 on a 2400 by 1080 screen the aspect is about 2.22 and the factor 0.9; on a
    // 1920 by 1080 screen the ratio exceeds 1 and is held to 1.
    return std::min(1.0f, maximum / aspect);
}

} // namespace FontMetrics
