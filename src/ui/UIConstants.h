#pragma once
// The interface palette: day/night colour pairs shared by every screen.

#include "cityview/CircadianColor.h"

namespace UI {

struct Constants {
    inline static const CircadianColor WHITE{Color32(243, 243, 243, 255), Color32(54, 50, 55, 255)};
    inline static const CircadianColor BLACK{Color32(54, 50, 55, 255), Color32(243, 243, 243, 255)};
    inline static const CircadianColor DIM_GREY{Color32(160, 158, 162, 255), Color32(112, 108, 114, 255)};
    inline static const CircadianColor GREY{Color32(128, 126, 130, 255), Color32(150, 146, 152, 255)};
    inline static const CircadianColor ERROR_GREY{Color32(186, 184, 188, 255), Color32(92, 88, 94, 255)};
    // Error markers, the error ring and bar, the cursor pulse.
    inline static const CircadianColor ERROR_RED{Color32(226, 62, 50, 255), Color32(240, 96, 84, 255)};
};

} // namespace UI
