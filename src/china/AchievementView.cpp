#include "china/AchievementView.h"

AchievementView& AchievementView::Instance() {
    static AchievementView view;
    return view;
}

V_InfoPanel& V_InfoPanel::Instance() {
    static V_InfoPanel panel;
    return panel;
}
