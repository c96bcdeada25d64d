#pragma once
// The drawings of the interface pictograms, as geometry (the icon factory keeps and hands them out). Each call
// builds anew; every result is built (frozen).

#include "geometry/IconFactory.h"

#include <memory>
#include <vector>

class FGeo;

namespace IconDrawings {

using GeoList = std::vector<std::shared_ptr<FGeo>>;

GeoList AssetIcon(AssetType type);
std::shared_ptr<FGeo> Padlock(bool locked, float size);
std::shared_ptr<FGeo> VCR(VCRButtonType type);
std::shared_ptr<FGeo> Catalogue(IconFactory::Cached which);
GeoList CatalogueGroup(IconFactory::CachedGroup which);
std::shared_ptr<FGeo> CrossGeo(float angle);
std::shared_ptr<FGeo> Tick(float size);
std::shared_ptr<FGeo> Sigil(float size);

} // namespace IconDrawings
