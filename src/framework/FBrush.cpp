/*
 * Turns a stroke position and a width into signed side offsets: width 4 gives -4 and 0, 0 and 4,
 * or -2 and 2 when centred.
 */
#include "framework/FBrush.h"

void FBrush::GetOffsets(FStrokePosition position, float width, float& e1, float& e2) {
    switch (position) {
    case FStrokePosition::INNER:
        e1 = -width;
        e2 = 0.0f;
        break;
    case FStrokePosition::OUTER:
        e1 = 0.0f;
        e2 = width;
        break;
    case FStrokePosition::CENTER:
        e1 = -width / 2.0f;
        e2 = width / 2.0f;
        break;
    default:
        e1 = 0.0f;
        e2 = 0.0f;
        break;
    }
}
