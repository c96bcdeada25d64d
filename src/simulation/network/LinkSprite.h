#pragma once
// The drawing of a link (and of an end bar's stem and bar): its track chain cut into sections, each stroked as a
// band 12 wide into a mesh of its own and shown by one geometry sprite. Plain stretches are solid bands in the
// line's colour; tunnels and bridges (crossing sections) are dashed, 15 drawn and 10 left out, as two border
// strips; a stretch that passes close to a station the line does not serve is drawn hollow (the two border
// strips without dashes). From the first invalid section of a build on, every stroke is translucent black that
// fades out 100 to 175 units along the accumulated invalid length.
//
// The node owns its stroke sprites; meshes are rebuilt only by AddPath, GenerateSprites and a new width (so a
// width tween re-strokes every frame it runs); colour and partition changes reuse them. A node that is on no stage
// (a headless game, a city not shown yet, a resumed game before its scene takes it) keeps its sections and strokes
// them when it is put on a stage or something asks for its strokes: what it shows is the same as stroking at once. Tweens run only while a
// scene shows the drawing (they advance with the application's frame); without one they end at once. Main
// thread only.

#include "engine/Color.h"
#include "engine/TweenHandle.h"
#include "framework/FContainer.h"
#include "framework/FPath.h"

#include <functional>
#include <memory>
#include <vector>

class FBrush;
class FGeo;
class FGeoSprite;
class Theme;

class LinkSprite : public FContainer {
public:
    // The stroke width while shown (as Line::LineWidth).
    static constexpr float ShownWidth = 12.0f;
    // Invalid strokes: opaque up to FadeStart along the accumulated invalid length, gone FadeLength later.
    static constexpr float FadeStart = 100.0f;
    static constexpr float FadeLength = 75.0f;
    // Dashes of a tunnel or bridge, and the border strips of dashed and hollow strokes (a share of the width).
    static constexpr float CrossingDash = 15.0f;
    static constexpr float CrossingGap = 10.0f;
    static constexpr float BorderShare = 0.3f;
    // The alpha of an invalid stroke's black.
    static constexpr int InvalidAlpha = 0x60;

    struct Section {
        Section(FPath sectionPath, bool valid, bool crossing, bool ambiguous)
            : path(std::move(sectionPath)), isValid(valid), isCrossing(crossing), isAmbiguous(ambiguous) {}
        FPath path;
        bool isValid;
        bool isCrossing;
        bool isAmbiguous;
    };

    // How a section is stroked: a solid band, or dashes with border strips (a gap of 0: one continuous hollow
    // band). A fade start below 0: no fade.
    struct StrokeStyle {
        bool dashed = false;
        float width = 0.0f;
        float border = 0.0f;
        float dash = 0.0f;
        float gap = 0.0f;
        float fadeStart = -1.0f;
        float fadeLength = -1.0f;
    };
    // The style of `section` at `width` when the build already stroked `invalidLength` of invalid path.
    static StrokeStyle StyleFor(const Section& section, float width, float invalidLength);
    static std::unique_ptr<FBrush> BrushFor(const StrokeStyle& style);

    // Empty, width 12, added as the last child of `container` (none: not added).
    LinkSprite(FContainer* container, const Theme* theme, int partitionId, int subPartitionId, int layer);
    ~LinkSprite() override;
    LinkSprite(const LinkSprite&) = delete;
    LinkSprite& operator=(const LinkSprite&) = delete;

    // Appends a section and strokes it (at once while on a stage).
    void AddPath(FPath path, bool isValid, bool isCrossing, bool isAmbiguous);
    // No sections, no strokes.
    void Clear();
    // Strokes every section again.
    void GenerateSprites();

    float Width() const { return width; }
    // A different width strokes everything again.
    void SetWidth(float value);
    Color32 Color() const { return color; }
    // Recolours every stroke, the invalid ones too (until the next build).
    void SetColor(Color32 value);
    // Eases the colour to `target` over `duration` seconds (at once for 0 or less); a running colour tween stops.
    // `onComplete` runs when the colour has arrived (at once without a tween), only while this node lives.
    void TweenToColor(Color32 target, float duration, std::function<void()> onComplete = {});
    bool IsColorTweening() const { return colorTween.IsRunning(); }
    void StopColorTween() { colorTween.Stop(); }
    int PartitionId() const { return partitionId; }
    void SetPartitionId(int value);
    // The container the node is in; another one takes it from the current one.
    FContainer* Layer() const { return container(); }
    void SetLayer(FContainer* value);
    const Theme* GetTheme() const { return theme; }
    void SetTheme(const Theme* value) {
        StrokeOwed();
        theme = value;
    }

    // With a duration: width 0 at once, then elastic out to 12. Without: width 12 now when it is not.
    void ScaleIn(float duration);
    // With a duration: back in to width 0, then out of its container. Without: width 0 now when it is not.
    void ScaleOut(float duration);
    // Without `tween` out of the container at once; with it scaled out over 0.45 s in `dynamicPartitionId`.
    void Remove(bool tween, int dynamicPartitionId);

    // Every stroke's mesh in one, in this node's colour, untransformed; null without strokes.
    std::shared_ptr<FGeo> CollatedGeo() const;

    // ---- Inspection ----
    int SectionCount() const { return static_cast<int>(sections.size()); }
    const Section& GetSection(int i) const { return sections.at(static_cast<std::size_t>(i)); }
    int SpriteCount() const {
        StrokeOwed();
        return static_cast<int>(sprites.size());
    }
    const FGeoSprite& GetSprite(int i) const {
        StrokeOwed();
        return *sprites.at(static_cast<std::size_t>(i));
    }
    float InvalidLength() const {
        StrokeOwed();
        return invalidLength;
    }
    // Sections not stroked yet (the node was on no stage when they came).
    int OwedSectionCount() const { return static_cast<int>(sections.size() - strokedSections); }

    // Strokes what is owed, then is on the stage.
    void HandleAddedToStage() override;

private:
    void GenerateSprite(const Section& section);
    void RemoveStrokes();
    // Strokes the sections added since the last stroke, in order; const for the inspectors (the strokes are a
    // cache of the sections).
    void StrokeOwed() const;
    // Strokes now while on a stage, else leaves it to StrokeOwed.
    void StrokeNewSections();

    int partitionId;
    int subPartitionId;
    int layer;
    const Theme* theme; // the city's theme (owned by the theme database); may be null
    std::vector<std::unique_ptr<FGeoSprite>> sprites;
    std::vector<Section> sections;
    // The sections [0, strokedSections) have their strokes (when the width lets them show).
    std::size_t strokedSections = 0;
    float width = ShownWidth;
    Color32 color{255, 255, 255, 255};
    float invalidLength = 0.0f;
    TweenHandle widthTween;
    TweenHandle colorTween;
};
