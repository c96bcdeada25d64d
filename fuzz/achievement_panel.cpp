// Fuzzes the readers of the edition's achievement panel: the statistics host's reply (any text may come back
// from the network) and the panel texts. They may find nothing, but they never crash, hang or let an exception
// escape, and a figure they give is a short number.
#include "FuzzSupport.h"
#include "china/AchievementController.h"
#include "china/AchievementModel.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::Init();
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (std::optional<std::string> figure = AchievementController::SurpassFigure(text)) {
        if (figure->empty() || figure->size() > 16) {
            std::abort();
        }
    }
    AchievementModel::ResetInstance();
    AchievementModel::Instance().LoadAchieveFromText(text);
    for (const std::string& title : AchievementModel::Instance().AchieveID()) {
        if (AchievementModel::Instance().FindMessage(title) == nullptr) {
            std::abort();
        }
    }
    AchievementModel::ResetInstance();
    return 0;
}
