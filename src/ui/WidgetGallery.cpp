/*
 * Renders a sample page of the interface widgets into an image, the left half in day colours and
 * the right half in night colours. RenderOffscreen reads the locales, opens an offscreen stage,
 * and builds one Half under each display mode before capturing both together. A Half lays out
 * icons, wrapped labels, buttons and checkboxes from its own top left corner. Display modes,
 * circle resolution and the current locale are global, so each is saved before it is changed and
 * put back afterwards; the widgets must be gone before the stage and its fonts.
 */
#include "ui/WidgetGallery.h"

#include "base/BuildFlags.h"
#include "base/Constants.h"
#include "base/JSON.h"
#include "content/DisplayModes.h"
#include "content/UIConstants.h"
#include "engine/PngImage.h"
#include "framework/FInstancedGeoSprite.h"
#include "framework/FOffscreenStage.h"
#include "framework/FStage.h"
#include "framework/Scene.h"
#include "framework/text/Font.h"
#include "framework/text/FontDatabase.h"
#include "geometry/GeoFactory.h"
#include "text/Locale.h"
#include "text/LocaleDatabase.h"
#include "ui/ButtonContext.h"
#include "ui/IconButton.h"
#include "ui/IconCheckbox.h"
#include "ui/IconCircleButton.h"
#include "ui/Label.h"
#include "ui/LabelButton.h"
#include "ui/OutlineIconCheckbox.h"
#include "ui/RadioButton.h"
#include "ui/SliderCheckbox.h"
#include "ui/TickButton.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// A fixed answer for the global display mode. DisplayModes is handed a pointer to it, so an
// instance must stay alive for as long as it is installed.
class NightModes : public IDisplayModes {
public:
    explicit NightModes(bool isNight) : night(isNight) {}
    bool IsNightModeOn() const override { return night; }
    bool IsColorblindModeOn() const override { return false; }

private:
    bool night;
};

// The locales the page shows. Arabic is not complete enough for the game to offer it, so the page reads its file
// itself and keeps it out of the database.
struct GalleryLocales {
    std::shared_ptr<const Locale> english;
    std::shared_ptr<const Locale> arabic;
    std::shared_ptr<const Locale> chinese;
};

// Prefers the copy the database already holds; otherwise the file is parsed here and the result
// goes to the caller only. Null when the file gives no dictionary.
std::shared_ptr<const Locale> ReadLocale(const char* id) {
    if (std::shared_ptr<const Locale> loaded = LocaleDatabase::Instance().GetLocale(id)) {
        return loaded;
    }
    std::optional<JSON::Dictionary> json = JSON::ToDictionary(JSON::Load(std::string("Locales/") + id));
    return json ? Locale::FromJSON(*json) : nullptr;
}

// One half of the page, built in the display mode it is drawn in.
class Half {
public:
    // The corner (left, top) becomes the origin for everything Keep places. The background is
    // added to the root first, ahead of the widgets, and the root joins the stage once it is
    // filled. Labels needs a current scene by then.
    Half(Scene& scene, const GalleryLocales& shown, float left, float top, float width, float height)
        : locales(shown), x0(left), y0(top) {
        page = std::make_unique<FInstancedGeoSprite>(GeoFactory::Instance().UnitSquare(),
                                                     scene.MenuBackgroundPartitionId(), 0);
        // Resolve gives a plain colour here and now, so the background takes the mode installed
        // during construction.
        page->SetColor(UI::Constants::LIGHT_BEIGE.Resolve());
        // The square is placed by its centre and scaled by half its size: a half with left -640
        // and width 640 gets its centre at -320 and a scale of 320.
        page->SetPosition(left + width * 0.5f, top - height * 0.5f);
        page->SetScaleX(width * 0.5f);
        page->SetScaleY(height * 0.5f);
        root.AddChild(page.get());
        Icons();
        Labels();
        Buttons();
        Checkboxes();
        scene.OverlayStage().AddChild(&root);
    }
    // The widgets leave the tree before the vector that owns them is destroyed; the background,
    // which is not in that vector, leaves with the remaining children.
    ~Half() {
        for (auto& n : nodes) {
            n->RemoveFromContainer();
        }
        root.RemoveAllChildren();
    }

private:
    // Takes ownership and adds the node to the root. Callers measure y downwards from the top of
    // the half, while the stage's y grows upwards, hence the subtraction: with y0 = 450, a y of 30
    // lands at 420. The returned pointer stays valid as long as the Half, since nodes holds
    // unique_ptrs and growing the vector does not move the widgets.
    template <typename T> T* Keep(std::unique_ptr<T> node, float x, float y) {
        T* raw = node.get();
        raw->SetPosition(x0 + x, y0 - y);
        root.AddChild(raw);
        nodes.push_back(std::move(node));
        return raw;
    }

    void Icons() {
        constexpr int Columns = 13;
        constexpr float Cell = 46.0f;
        constexpr float Size = 26.0f;
        // Walks the whole enum up to Count, so a new icon type appears on the page without a
        // change here, unless it needs a constructor of its own like the three below.
        for (int k = 0; k < static_cast<int>(Icon::Type::Count); ++k) {
            const auto type = static_cast<Icon::Type>(k);
            std::unique_ptr<Icon> icon;
            // These three types are built from a direction, a station type or an asset type
            // instead of the plain icon type.
            if (type == Icon::Type::ARROW) {
                icon = std::make_unique<Icon>(nullptr, CardinalDirection::EAST, UI::Constants::BLACK, Size, 1);
            } else if (type == Icon::Type::STATION) {
                icon = std::make_unique<Icon>(nullptr, StationType::STAR, UI::Constants::BLACK, Size, 1);
            } else if (type == Icon::Type::ASSET) {
                icon = std::make_unique<Icon>(nullptr, AssetType::Locomotive, UI::Constants::BLACK,
                                              UI::Constants::WHITE, Size, 1);
            } else {
                icon = std::make_unique<Icon>(nullptr, type, UI::Constants::BLACK, false, 0.0f, 1);
                // These icons also get a second colour, so that their inner detail contrasts with
                // the black.
                if (type == Icon::Type::TEA || type == Icon::Type::CLOCK || type == Icon::Type::GLOBE) {
                    icon->SetSecondaryColor(UI::Constants::WHITE);
                }
                icon->SetSize(Size);
            }
            icon->UpdateColor();
            // Cells fill row by row: k = 14 falls in column 1 of row 1, which gives x = 76 and y =
            // 76.
            Keep(std::move(icon), 30.0f + static_cast<float>(k % Columns) * Cell,
                 30.0f + static_cast<float>(k / Columns) * Cell);
        }
    }

    // An id other than "ar" and "zh_CN" gives the English locale.
    std::shared_ptr<const Locale> Pick(const std::string& id) const {
        return id == "ar" ? locales.arabic : id == "zh_CN" ? locales.chinese : locales.english;
    }

    // Shows one wrapped paragraph per locale, each with a different justification, in columns 190
    // wide. The text is taken straight from the locale object, so the database's current locale
    // plays no part.
    void Labels() {
        const float top = 215.0f;
        const int detail = Scene::Current()->MenuDetailPartitionId();
        const struct {
            const char* locale;
            float x;
            TextJustification justify;
        } columns[] = {{"en_US", 20.0f, TextJustification::Left},
                       {"zh_CN", 225.0f, TextJustification::Center},
                       {"ar", 430.0f, TextJustification::Right}};
        for (const auto& c : columns) {
            std::shared_ptr<const Locale> locale = Pick(c.locale);
            if (!locale) {
                continue;
            }
            LocalizedString text = locale->GetString(StringId::AUCKLAND_DESCRIPTION);
            if (std::string(c.locale) == "ar") {
                // The Arabic table has the week's days only: a sentence of them wraps the same way.
                std::string days;
                for (StringId d : {StringId::MONDAY, StringId::TUESDAY, StringId::WEDNESDAY, StringId::THURSDAY,
                                   StringId::FRIDAY, StringId::SATURDAY, StringId::SUNDAY}) {
                    days += (days.empty() ? "" : " ") + locale->GetString(d).Text();
                }
                text = LocalizedString(locale, days);
            }
            auto label = std::make_unique<Label>(nullptr, text, FontDatabase::Helvetica22Bold, UI::Constants::BLACK,
                                                 c.justify, 190.0f, detail, 1);
            // The anchor follows the justification, and the position moves by the same share of
            // the width, so each column keeps its left edge at c.x. The right-justified one is
            // anchored at 430 + 190 = 620 and still fills 430 to 620.
            const float anchorX = c.justify == TextJustification::Left    ? 0.0f
                                  : c.justify == TextJustification::Right ? 1.0f
                                                                          : 0.5f;
            label->SetAnchor(anchorX, 1.0f);
            Keep(std::move(label), c.x + anchorX * 190.0f, top);
        }
    }

    // Builds two lines of buttons for each locale. The buttons are given string ids instead of
    // text, so the database's current locale is switched around their construction and restored at
    // the end. An early return added to the loop would leave the wrong locale behind.
    void Buttons() {
        LocaleDatabase& db = LocaleDatabase::Instance();
        const std::shared_ptr<const Locale> saved = db.CurrentLocale();
        float y = 405.0f;
        for (const char* id : {"en_US", "ar", "zh_CN"}) {
            std::shared_ptr<const Locale> locale = Pick(id);
            if (!locale) {
                // A skipped locale leaves no gap, because y only advances once its buttons are
                // placed.
                continue;
            }
            // Built in that locale without telling the buttons already made.
            db.SetCurrentLocale(locale);
            Font* font = FontDatabase::Helvetica18Bold;
            auto plain = std::make_unique<LabelButton>(nullptr, StringId::MONDAY, font, UI::Constants::PERSISTENT_WHITE,
                                                       UI::Constants::BLUE, nullptr, 0.0f, 0.5f, &context, 1);
            auto leading = std::make_unique<LabelButton>(
                nullptr, StringId::TUESDAY, font, UI::Constants::PERSISTENT_WHITE, UI::Constants::GREEN,
                std::make_unique<Icon>(nullptr, Icon::Type::PADLOCK, UI::Constants::BLACK, false, 0.0f, 1), 0.0f, 0.5f,
                &context, 1);
            auto trailing = std::make_unique<LabelButton>(
                nullptr, StringId::WEDNESDAY, font, UI::Constants::PERSISTENT_WHITE, UI::Constants::BLUE, nullptr, 0.0f,
                0.5f, &context, 1,
                std::make_unique<Icon>(nullptr, Icon::Type::DOWNLOAD, UI::Constants::PERSISTENT_WHITE, false, 0.0f, 1));
            trailing->SetIsNewIndicatorVisible(true);
            auto disabled =
                std::make_unique<LabelButton>(nullptr, StringId::THURSDAY, font, UI::Constants::PERSISTENT_WHITE,
                                              UI::Constants::BLUE, nullptr, 0.0f, 0.5f, &context, 1);
            disabled->SetIsEnabled(false);
            auto wide = std::make_unique<LabelButton>(nullptr, StringId::FRIDAY, font, UI::Constants::PERSISTENT_WHITE,
                                                      UI::Constants::BLUE, nullptr, 0.0f, 0.5f, &context, 1);
            wide->SetMinWidth(100.0f);
            auto radio =
                std::make_unique<RadioButton>(nullptr, StringId::SATURDAY, font, UI::Constants::BLACK,
                                              UI::Constants::WHITE, UI::Constants::GREEN, 0.0f, 0.5f, &context);
            radio->SetIsSelected(true);
            radio->UpdateColors(); // the selected colour at once, without its tween
            float x = 20.0f;
            // Subtracting d.x puts the button's left edge, not its origin, at x. A box from -8 to
            // 92 placed at x = 20 gets the position 28, covers 20 to 120, and moves x on to 132
            // for the next one.
            auto place = [&](std::unique_ptr<LabelButton> b) {
                const Rect d = b->Dimensions();
                LabelButton* raw = Keep(std::move(b), x - d.x, y);
                x += raw->Dimensions().width + 12.0f;
            };
            place(std::move(plain));
            place(std::move(leading));
            place(std::move(trailing));
            // The lambda holds x and y by reference, so resetting them here starts the second
            // line. The two steps add 86 in all: the locales begin at y = 405, 491 and 577.
            x = 20.0f;
            y += 40.0f;
            place(std::move(disabled));
            place(std::move(wide));
            place(std::move(radio));
            y += 46.0f;
        }
        db.SetCurrentLocale(saved);
    }

    // Two rows at fixed positions: the checkboxes and sliders in their on, off and disabled
    // states, then the round and icon buttons.
    void Checkboxes() {
        const float y = 705.0f;
        auto outline = [&](bool checked, bool enabled, float x) {
            auto box = std::make_unique<OutlineIconCheckbox>(
                nullptr, std::make_unique<Icon>(nullptr, Icon::Type::TICK, UI::Constants::BLACK, false, 24.0f, 1),
                std::make_unique<Icon>(nullptr, Icon::Type::CROSS, UI::Constants::WHITE, false, 20.0f, 1), 40.0f,
                checked, &context, 1);
            box->SetIsEnabled(enabled);
            Keep(std::move(box), x, y);
        };
        outline(true, true, 45.0f);
        outline(false, true, 125.0f);
        outline(true, false, 205.0f);
        // A slider's origin is the centre of its left end, not its middle: at x = 290 with width
        // 40 and radius 18 the track covers 272 to 348, and the next one starts at 372.
        auto slider = [&](bool on, bool enabled, float x) {
            auto s = std::make_unique<SliderCheckbox>(nullptr, on, 40.0f, 18.0f, UI::Constants::GREY,
                                                      UI::Constants::GREEN, &context);
            s->SetIsEnabled(enabled);
            Keep(std::move(s), x, y);
        };
        slider(false, true, 290.0f);
        slider(true, true, 390.0f);
        slider(true, false, 490.0f);

        const float y2 = 800.0f;
        Keep(std::make_unique<TickButton>(nullptr, 34.0f, 1, &context), 45.0f, y2);
        Keep(std::make_unique<CrossButton>(nullptr, 34.0f, 1, &context), 125.0f, y2);
        auto disabledTick = std::make_unique<TickButton>(nullptr, 34.0f, 1, &context);
        disabledTick->SetIsEnabled(false);
        // Disabling alone does not repaint this button, since its colours are worked out on theme
        // changes only; this call turns the tick grey.
        disabledTick->HandleThemeChanged(nullptr);
        Keep(std::move(disabledTick), 205.0f, y2);
        auto iconCheck = [&](bool checked, float x) {
            Keep(std::make_unique<IconCheckbox>(
                     nullptr,
                     std::make_unique<Icon>(nullptr, Icon::Type::TRAIN_BUTTON, UI::Constants::BLUE, false, 44.0f, 1),
                     checked, &context),
                 x, y2);
        };
        iconCheck(true, 290.0f);
        iconCheck(false, 360.0f);
        auto circle = std::make_unique<IconCircleButton>(nullptr, Icon::Type::DELETE_RUBBISH_BIN,
                                                         UI::Constants::PERSISTENT_WHITE, &context, true, 1);
        circle->SetColor(UI::Constants::ERROR_RED.Resolve(), false);
        circle->SnapRadius();
        Keep(std::move(circle), 445.0f, y2);
        Keep(std::make_unique<IconButton>(
                 std::make_unique<Icon>(nullptr, Icon::Type::STATISTICS, UI::Constants::BLACK, false, 40.0f, 1), 0.0f,
                 &context),
             540.0f, y2);
    }

    // Held by value, so the shared pointers keep the locales alive for the labels made from them,
    // the Arabic one included.
    GalleryLocales locales;
    float x0;
    float y0;
    // The buttons are given this context's address. Members are destroyed in reverse order, so it
    // has to stay declared before nodes to outlive them.
    ButtonContext context;
    FContainer root;
    std::unique_ptr<FInstancedGeoSprite> page;
    std::vector<std::unique_ptr<FNode>> nodes;
};

} // namespace

// Returns true only when the capture succeeded; otherwise error holds the reason. Failures after
// the first check fall through to the end instead of returning, so that the global settings are
// restored on those paths too.
bool WidgetGallery::RenderOffscreen(int width, int height, PngImage& image, std::string& error) {
    GalleryLocales locales{ReadLocale("en_US"), ReadLocale("ar"), ReadLocale("zh_CN")};
    // The fallback locale is required as well, because the font test below dereferences it.
    // Nothing global has been changed yet, so returning here is fine.
    if (!locales.english || !locales.arabic || !locales.chinese || !LocaleDatabase::Instance().FallbackLocale()) {
        error = "the locales are not loaded";
        return false;
    }
    const int savedResolution = Constants::CIRCLE_RESOLUTION;
    // Set before the stage and its geometry are made, so the page does not depend on the
    // resolution the caller was using.
    Constants::CIRCLE_RESOLUTION = Constants::DEFAULT_CIRCLE_RESOLUTION;
    const IDisplayModes* savedModes = DisplayModes::Installed();
    bool ok = false;
    {
        // This block ends the stage's life before the global settings are restored below.
        FOffscreenStage::Options options;
        options.loadFonts = true;
        FOffscreenStage stage(width, height, options);
        if (!stage.Ok()) {
            error = stage.Error();
        } else {
            Scene& scene = stage.GetScene();
            // One font serves as a sample: without a face for the fallback locale no widget is
            // built.
            if (!FontDatabase::Helvetica18Bold->GetFFont(*LocaleDatabase::Instance().FallbackLocale())) {
                error = "the fonts are not baked";
            } else {
                // Loaded before the halves are built, since their labels and buttons use Arabic
                // text.
                stage.Fonts().LoadCharset("arabic");
                const float w = static_cast<float>(width);
                const float h = static_cast<float>(height);
                const NightModes day(false);
                const NightModes night(true);
                DisplayModes::Install(&day);
                // The stage's origin is at its centre. For a 1280 by 900 image this half covers x
                // from -640 to 0 and the other from 0 to 640, both starting at y = 450 and going
                // down.
                auto left = std::make_unique<Half>(scene, locales, -w * 0.5f, h * 0.5f, w * 0.5f, h);
                // The widgets are built without a theme, so the installed mode decides their day
                // or night colours. The switch must come between the two halves, or both would
                // look alike.
                DisplayModes::Install(&night);
                auto right = std::make_unique<Half>(scene, locales, 0.0f, h * 0.5f, w * 0.5f, h);
                // The two modes are locals of this block, so the pointer to the night one must be
                // replaced before they go. The capture runs under the caller's modes, which is why
                // each half settles its colours while it is built.
                DisplayModes::Install(savedModes);
                ok = stage.Capture(image, error);
                // The labels leave their faces before the fonts go.
                left.reset();
                right.reset();
            }
            scene.OverlayStage().RemoveAllChildren();
        }
    }
    // Needed for the paths that never reached the restore above; after a capture it installs the
    // same modes again.
    DisplayModes::Install(savedModes);
    Constants::CIRCLE_RESOLUTION = savedResolution;
    return ok;
}
