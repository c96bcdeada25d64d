/*
 * Loads, saves and lazily builds the drawing geometry of one map obstacle. Four loaders feed the
 * same fields: a binary record, built-in JSON that throws on a malformed outline, user-made JSON
 * that logs and falls back, and a city area whose paths become ready-made decorations. The outline
 * goes through GeoPath, which rounds corners if asked, and from there into the fill and the
 * stroke, which are kept after the first request. The city theme's water outline width decides
 * whether there is a stroke at all, both when building and in the binary layout.
 */
#include "content/ObstacleDefinition.h"

#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"
#include "base/Debug.h"
#include "content/ContentError.h"
#include "content/Theme.h"
#include "engine/Mathf.h"
#include "framework/FGeo.h"
#include "framework/FPath.h"
#include "framework/FSolidBrush.h"
#include "math/LineSegment.h"

#include <algorithm>
#include <cmath>

ObstacleDefinition::ObstacleDefinition() : cornerRadius(-1.0f), alpha(255) {}

// Leaves corner radius and alpha at 0 instead of the -1 and 255 of the default constructor, so
// each loader below has to set both itself.
ObstacleDefinition::ObstacleDefinition(const IObstacleCity* owner) : city(owner) {}

// Steers three things besides the stroke width: the last argument BodyGeo passes to Fill, whether
// EdgeGeo builds anything, and whether a binary record holds edge geometry. A missing city and a
// missing theme both count as no outline.
float ObstacleDefinition::WaterOutlineWidth() const {
    const Theme* theme = city != nullptr ? city->GetTheme() : nullptr;
    return theme != nullptr ? theme->WaterColor().OutlineWidth() : 0.0f;
}

// With sharp corners the caller gets the obstacle's own path, shared and not copied, so a later
// change to that path shows through. Rounding builds a fresh path on each call.
std::shared_ptr<const FPath> ObstacleDefinition::GeoPath() const {
    if (!path || cornerRadius <= 0.0f) {
        return path;
    }
    auto rounded = std::make_shared<FPath>(true);
    const int n = path->Count();
    const auto& points = path->Points();
    for (int i = 0; i < n; ++i) {
        // Adding n before the modulo keeps the index from going negative: with n = 4, corner 0
        // gets previous = 3 and next = 1, which closes the outline.
        Vector2 previous = points[static_cast<std::size_t>((i + n - 1) % n)];
        Vector2 point = points[static_cast<std::size_t>(i)];
        Vector2 next = points[static_cast<std::size_t>((i + 1) % n)];
        rounded->AddCorner(LineSegment(previous, point), LineSegment(point, next), cornerRadius);
    }
    return rounded;
}

// Caches on first success. An outline with fewer than three points leaves the cache empty, so the
// next call tries again. SetPath and SetCornerRadius do not drop a cached fill, so set them before
// the first request.
std::shared_ptr<FGeo> ObstacleDefinition::BodyGeo() const {
    if (!bodyGeo) {
        auto outline = GeoPath();
        if (outline && outline->Count() >= 3) {
            bodyGeo = outline->Fill(FFillType::Concave, std::nullopt, WaterOutlineWidth() <= 0.0f);
            if (bodyGeo) {
                bodyGeo->Build();
            }
        }
    }
    return bodyGeo;
}

// The stroke takes the outline width of the moment it is built. A theme with another width later
// does not rebuild it, and a width of 0 at the time of the call leaves the cache empty for a later
// try.
std::shared_ptr<FGeo> ObstacleDefinition::EdgeGeo() const {
    if (!edgeGeo) {
        float width = WaterOutlineWidth();
        auto outline = GeoPath();
        if (width > 0.0f && outline && outline->Count() >= 2) {
            FSolidBrush brush(width, -1.0f, -1.0f);
            edgeGeo = outline->Stroke(brush, FStrokePosition::CENTER, true, 0.0f, std::nullopt, true);
            if (edgeGeo) {
                edgeGeo->Build();
            }
        }
    }
    return edgeGeo;
}

// The order and types of these writes must match the reads in FromStream one for one; change both
// together.
bool ObstacleDefinition::ToStream(BinaryWriter& writer) const {
    if (path) {
        path->ToStream(writer);
    } else {
        // An empty closed path stands in for a missing one, so that the reader finds a path record
        // at this place either way.
        FPath(true).ToStream(writer);
    }
    writer.WriteSingle(cornerRadius);
    writer.WriteBool(isInverted);
    writer.WriteBool(isTransitional);
    writer.WriteBool(isVisual);
    writer.WriteBool(isDecoration);
    writer.WriteInt32(alpha);
    writer.WriteBool(hasOverrideColor);
    // Both colours are written whether or not their flag is set, which keeps the fields up to the
    // geometry in a fixed sequence.
    CircadianColor::ToStream(writer, overrideColor);
    writer.WriteBool(hasOverrideOutlineColor);
    CircadianColor::ToStream(writer, overrideOutlineColor);
    if (!isVisual) {
        return true;
    }
    bool wantsEdge = WaterOutlineWidth() > 0.0f;
    std::shared_ptr<FGeo> body = BodyGeo();
    std::shared_ptr<FGeo> edge = wantsEdge ? EdgeGeo() : nullptr;
    // Checked before either geometry is written, but the fields above are already in the stream by
    // then, so a caller that gets false has to discard the output.
    if (!body || (wantsEdge && !edge)) {
        return false;
    }
    body->ToStream(writer);
    if (edge) {
        edge->ToStream(writer);
    }
    return true;
}

// Reads every plain field first and judges them together afterwards, so a short record and a bad
// value end in the same failure exit.
std::unique_ptr<ObstacleDefinition> ObstacleDefinition::FromStream(BinaryReader& reader, const IObstacleCity* owner) {
    auto obstacle = std::make_unique<ObstacleDefinition>(owner);
    obstacle->path = FPath::FromStream(reader);
    obstacle->cornerRadius = reader.ReadSingle();
    obstacle->isInverted = reader.ReadBool();
    obstacle->isTransitional = reader.ReadBool();
    obstacle->isVisual = reader.ReadBool();
    obstacle->isDecoration = reader.ReadBool();
    obstacle->alpha = reader.ReadInt32();
    obstacle->hasOverrideColor = reader.ReadBool();
    obstacle->overrideColor = CircadianColor::FromStream(reader);
    obstacle->hasOverrideOutlineColor = reader.ReadBool();
    obstacle->overrideOutlineColor = CircadianColor::FromStream(reader);
    if (!obstacle->path || std::isnan(obstacle->cornerRadius) || obstacle->alpha < 0 || obstacle->alpha > 255) {
        reader.Fail();
    }
    if (reader.Failed()) {
        return nullptr;
    }
    if (obstacle->isVisual) {
        obstacle->bodyGeo = FGeo::FromStream(reader);
        if (!obstacle->bodyGeo) {
            reader.Fail();
            return nullptr;
        }
        // The record does not say whether edge geometry follows; that is worked out from the
        // owner's theme. The city must therefore have the theme with the same kind of outline
        // width as at writing time before its obstacles are read, or the stream is read out of
        // step.
        if (obstacle->WaterOutlineWidth() > 0.0f) {
            obstacle->edgeGeo = FGeo::FromStream(reader);
            if (!obstacle->edgeGeo) {
                reader.Fail();
                return nullptr;
            }
        }
    }
    return obstacle;
}

namespace {

// Shared by FromJSON and FromUGC. The fix-in-preview flag is not read here, since only user-made
// content may set it.
void ReadFlags(ObstacleDefinition& obstacle, const JSON::Dictionary& json) {
    obstacle.SetIsInverted(json.GetBool("inverted"));
    obstacle.SetIsTransitional(json.GetBool("transition"));
    obstacle.SetIsLogical(json.GetBool("logical"));
    obstacle.SetIsVisual(json.GetBool("visual"));
    obstacle.SetInPreview(json.GetBool("inPreview"));
    obstacle.SetIsDecoration(json.GetBool("decoration"));
}

// The flag follows the presence of the key, so an obstacle without the key keeps an empty colour
// and a false flag.
void ReadColors(ObstacleDefinition& obstacle, const JSON::Dictionary& json) {
    if (json.ContainsKey("color")) {
        obstacle.SetOverrideColor(CircadianColor::FromJSON(json.Item("color"), true));
        obstacle.SetHasOverrideColor(true);
    }
    if (json.ContainsKey("outlineColor")) {
        obstacle.SetOverrideOutlineColor(CircadianColor::FromJSON(json.Item("outlineColor"), true));
        obstacle.SetHasOverrideOutline(true);
    }
}

// (x_next - x) x (y_next + y) summed over the outline: positive when it runs clockwise with y up.
double WindingSum(const std::vector<Vector2>& points) {
    // The sum is twice the enclosed area with a sign. The unit square (0,0), (0,1), (1,1), (1,0)
    // adds 0 + 2 + 0 + 0 = 2, so it runs clockwise; the same points backwards give -2.
    double sum = 0.0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        Vector2 here = points[i];
        Vector2 next = points[(i + 1) % points.size()];
        sum += (static_cast<double>(next.x) - here.x) * (static_cast<double>(next.y) + here.y);
    }
    return sum;
}

} // namespace

std::unique_ptr<ObstacleDefinition> ObstacleDefinition::FromJSON(const IObstacleCity* owner,
                                                                 const JSON::Dictionary& json) {
    auto obstacle = std::make_unique<ObstacleDefinition>(owner);
    auto points = json.GetArray("points");
    if (!points) {
        throw ContentError("ObstacleDefinition: An obstacle has no \"points\" array.");
    }
    if (points->Count() > MaxPoints) {
        throw ContentError("ObstacleDefinition: An obstacle has too many points.");
    }
    // Built-in points stay in file order: they are neither turned clockwise nor cleared of
    // duplicates, as the user-made ones are.
    obstacle->path = std::make_shared<FPath>(true);
    for (int i = 0; i < points->Count(); ++i) {
        auto point = points->GetArray(i);
        if (!point) {
            throw ContentError("ObstacleDefinition: An obstacle point is not an array.");
        }
        obstacle->path->AddPoint(Vector2(point->GetFloat(0), point->GetFloat(1)));
    }
    ReadFlags(*obstacle, json);
    // Without the key the obstacle is opaque at 255; the fallback of 0 is only handed over when
    // the key is there.
    obstacle->alpha = json.ContainsKey("alpha") ? json.GetInt("alpha", 0) : 255;
    ReadColors(*obstacle, json);
    obstacle->cornerRadius = json.ContainsKey("cornerRadius") ? json.GetFloat("cornerRadius", 0.0f) : -1.0f;
    return obstacle;
}

std::optional<std::vector<Vector2>> ObstacleDefinition::GetClockwiseSegments(const std::optional<JSON::Array>& array) {
    if (!array) {
        return std::nullopt;
    }
    const int count = array->Count();
    if (count > MaxPoints) {
        Veldra::Debug::Log("ObstacleDefinition.FromUGC: Obstacle path has more than {0} points.", MaxPoints);
        return std::nullopt;
    }
    std::vector<Vector2> kept;
    double sum = 0.0;
    for (int i = 0; i < count; ++i) {
        auto point = array->GetArray(i);
        // The modulo pairs the last point with the first, so the closing side counts in the sum
        // and a repeated closing point is found as a duplicate.
        auto next = array->GetArray((i + 1) % count);
        if (!point || point->Count() < 2 || !next || next->Count() < 2) {
            Veldra::Debug::Log("ObstacleDefinition.FromUGC: Obstacle path contains an invalid point array. Each entry "
                               "in a \"points\" array must be an array with two floats, corresponding to the x and y "
                               "coordinates.");
            return std::nullopt;
        }
        Vector2 here(point->GetFloat(0), point->GetFloat(1));
        Vector2 there(next->GetFloat(0), next->GetFloat(1));
        // Of a run of equal points the last one is kept, because a point is dropped when the one
        // after it matches.
        if (Mathf::Approximately(here.x, there.x) && Mathf::Approximately(here.y, there.y)) {
            continue;
        }
        kept.push_back(here);
        sum += (static_cast<double>(there.x) - here.x) * (static_cast<double>(there.y) + here.y);
    }
    // The triangle (0,0), (2,0), (0,2) sums to 0 - 4 + 0 = -4, runs counter-clockwise and is
    // returned reversed. An empty array, a zero area and a sum that is not a number match neither
    // test and end in null.
    if (sum > 0.0) {
        return kept;
    }
    if (sum < 0.0) {
        std::reverse(kept.begin(), kept.end());
        return kept;
    }
    return std::nullopt;
}

std::unique_ptr<ObstacleDefinition> ObstacleDefinition::FromUGC(const IObstacleCity* owner,
                                                                const JSON::Dictionary& json) {
    using Veldra::Debug;
    auto points = GetClockwiseSegments(json.GetArray("points"));
    if (!points) {
        Debug::Log("ObstacleDefinition.FromUGC: Failed to instantiate obstacle.");
        return nullptr;
    }
    if (points->size() < 3) {
        Debug::Log("ObstacleDefinition.FromUGC: Failed to instantiate obstacle with fewer than three points.");
        return nullptr;
    }
    // An infinite coordinate can still give a sum with a sign, so passing GetClockwiseSegments
    // does not prove that the points are finite.
    for (Vector2 p : *points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
            Debug::Log("ObstacleDefinition.FromUGC: Failed to instantiate obstacle.");
            return nullptr;
        }
    }
    auto obstacle = std::make_unique<ObstacleDefinition>(owner);
    obstacle->path = std::make_shared<FPath>(true);
    obstacle->path->AddPoints(*points);
    ReadFlags(*obstacle, json);
    int alpha = json.GetInt("alpha", 255);
    if (alpha < 0) {
        Debug::Log("ObstacleDefinition.FromUGC: Obstacle alpha must be greater than 0.");
        alpha = 0;
    } else if (alpha > 255) {
        Debug::Log("ObstacleDefinition.FromUGC: Obstacle alpha must be less than 255.");
        alpha = 255;
    }
    obstacle->alpha = alpha;
    ReadColors(*obstacle, json);
    obstacle->cornerRadius = -1.0f;
    if (json.ContainsKey("cornerRadius")) {
        float radius = json.GetFloat("cornerRadius", -1.0f);
        // Exactly -1 passes without a log line, as the agreed way to ask for sharp corners. The
        // finite test is needed for NaN, which fails both comparisons before it.
        if ((radius <= 0.0f && radius != -1.0f) || !std::isfinite(radius)) {
            Debug::Log("ObstacleDefinition.FromUGC: Obstacle radius must be greater than 0, or -1 for no cornering.");
            radius = -1.0f;
        }
        obstacle->cornerRadius = radius;
    }
    // One true value under any of these spellings is enough, and none of them can switch the flag
    // off again.
    for (const char* key : {"fixInPreview", "fixPreview", "invertInPreview", "invertPreview", "fixinpreview",
                            "fixpreview", "invertinpreview", "invertpreview"}) {
        if (json.GetBool(key)) {
            obstacle->fixInPreview = true;
        }
    }
    return obstacle;
}

// More lenient than FromUGC: an unusable path is skipped and an unusable point is left out without
// a log line, and the remaining ones are still used.
std::vector<std::unique_ptr<ObstacleDefinition>> ObstacleDefinition::FromCityArea(const IObstacleCity* owner,
                                                                                  const JSON::Dictionary& json) {
    std::vector<std::unique_ptr<ObstacleDefinition>> obstacles;
    auto paths = json.GetArray("paths");
    if (!paths) {
        return obstacles;
    }
    const Theme* theme = owner != nullptr ? owner->GetTheme() : nullptr;
    CircadianColor water = theme != nullptr ? theme->WaterColor().InternalColor() : CircadianColor();
    auto halfAlpha = [](Color32 c) {
        // The product is computed as int, so 255 * 127 does not overflow the byte: 255 becomes
        // 127, and 200 becomes 25400 / 255 = 99. An alpha already lowered by the theme is halved
        // again, not replaced.
        c.a = static_cast<std::uint8_t>(c.a * 127 / 255);
        return c;
    };
    CircadianColor color(halfAlpha(water.DayColor()), halfAlpha(water.NightColor()));
    for (int i = 0; i < paths->Count(); ++i) {
        auto pathDictionary = paths->GetDictionary(i);
        auto points = pathDictionary ? pathDictionary->GetArray("points") : std::nullopt;
        if (!points || points->Count() > MaxPoints) {
            continue;
        }
        std::vector<Vector2> outline;
        for (int k = 0; k < points->Count(); ++k) {
            auto point = points->GetArray(k);
            if (point && point->Count() >= 2) {
                Vector2 p(point->GetFloat(0), point->GetFloat(1));
                if (std::isfinite(p.x) && std::isfinite(p.y)) {
                    outline.push_back(p);
                }
            }
        }
        if (outline.size() < 3) {
            continue;
        }
        // Turns the outline clockwise, the same direction GetClockwiseSegments gives the other
        // user-made outlines.
        if (!(WindingSum(outline) > 0.0)) {
            std::reverse(outline.begin(), outline.end());
        }
        auto obstacle = std::make_unique<ObstacleDefinition>(owner);
        obstacle->path = std::make_shared<FPath>(true);
        obstacle->path->AddPoints(outline);
        obstacle->isVisual = true;
        obstacle->isDecoration = true;
        obstacle->alpha = 255;
        obstacle->cornerRadius = -1.0f;
        obstacle->overrideColor = color;
        obstacle->hasOverrideColor = true;
        // Filling here stores the geometry ahead of time, so BodyGeo returns it whatever the
        // theme's outline width. Using the path directly agrees with GeoPath, since the corner
        // radius is -1.
        obstacle->bodyGeo = obstacle->path->Fill(FFillType::Concave, std::nullopt, true);
        if (obstacle->bodyGeo) {
            obstacle->bodyGeo->Build();
        }
        obstacles.push_back(std::move(obstacle));
    }
    return obstacles;
}
