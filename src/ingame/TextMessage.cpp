/*
 * Builds a text box by laying out the label first, taking the box from the label's measured
 * rectangle, and filling that outline as a background sprite. Both are children of the container,
 * so fading or moving the container carries them together. The geometry is fixed at construction;
 * a later theme change only recolours it.
 */
#include "ingame/TextMessage.h"

#include "content/UIConstants.h"
#include "engine/Engine.h"
#include "framework/Corvane.h"
#include "framework/FContainerExtensions.h"
#include "framework/FGeo.h"
#include "framework/FGeoSprite.h"
#include "framework/FPath.h"
#include "framework/FScreen.h"
#include "framework/Scene.h"
#include "framework/text/FontDatabase.h"
#include "music/AudioEvent.h"
#include "music/AudioSystem.h"
#include "ui/Label.h"

// This is the total taken off the screen width, not a margin per side: on a 1000 wide screen the
// text wraps at 900 or at 750.
const DeviceVariable<float> TextMessage::MessageMargin{100.0f, 250.0f};

Font* TextMessage::MessageFont() {
    if (FontDatabase::UseBigFonts()) {
        return FontDatabase::Helvetica22;
    }
    return DeviceVariable<Font*>{FontDatabase::Helvetica18, FontDatabase::Helvetica28}.Value();
}

TextMessage::TextMessage(const LocalizedString& message, const Theme* theme, int layer) {
    Scene* scene = Scene::Current();
    const int detailPartition = scene ? scene->MenuDetailPartitionId() : 0;
    const int geoPartition = scene ? scene->MenuGeoPartitionId() : 0;
    const float screenWidth = Corvane::screen ? Corvane::screen->width : 0.0f;
    label = std::make_unique<Label>(theme, message, MessageFont(), UI::Constants::WHITE, TextJustification::Center,
                                    screenWidth - MessageMargin.Value(), detailPartition, layer);
    label->SetAlignToPixel(true);

    // The label has to exist before this, since its wrapped text decides the size. Text spanning
    // -50 to 50 gives a box from -55 to 55.
    const Rect text = label->textRect();
    dimensions = Rect::MinMax(text.xMin() - MARGIN, text.yMin() - MARGIN, text.xMax() + MARGIN, text.yMax() + MARGIN);
    FPath path(true);
    path.AddPoint({dimensions.xMin(), dimensions.yMin()});
    path.AddPoint({dimensions.xMin(), dimensions.yMax()});
    path.AddPoint({dimensions.xMax(), dimensions.yMax()});
    path.AddPoint({dimensions.xMax(), dimensions.yMin()});
    std::shared_ptr<FGeo> geo = path.Fill(FFillType::TriangleFanMidpoint, std::nullopt, true);
    if (geo) {
        geo->Build();
    }
    background = std::make_unique<FGeoSprite>(geo, geoPartition, layer);
    background->SetColor(UI::Constants::TIP_BACKGROUND_GREY.GetColor(theme));
    AddChild(background.get());
    AddChild(label.get());
}

// The container was given raw pointers to sprites the members own, so they are detached here,
// before the members are destroyed and the base destructor runs.
TextMessage::~TextMessage() {
    RemoveAllChildren();
}

void TextMessage::Show() {
    FContainerExtensions::FadeIn(*this, 1.0f, 0.0f);
    AudioSystem& hub = AudioSystem::Active();
    hub.ScheduleEvent(AudioEvent::CreateEvent(hub.DspTime(), AudioEventType::TextMessageShown, 0.5f, 1.0f, -1.0f));
}

const std::string& TextMessage::Text() const {
    return label->GetText();
}

void TextMessage::HandleThemeChanged(const Theme* theme) {
    label->HandleThemeChanged(theme);
    background->SetColor(UI::Constants::TIP_BACKGROUND_GREY.GetColor(theme));
}
