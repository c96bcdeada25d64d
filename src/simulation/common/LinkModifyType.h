#pragma once
// The kind of line edit in progress (the line-drawing gesture's, read by the tips).

enum class LinkModifyType : int {
    NONE = 0,
    NEW_LINE = 1,    // a line created by this gesture
    LINE_EXTEND = 2, // an existing line extended from one of its ends (also after opening a loop)
    MIDDLE_LINE = 3, // a link pulled apart in the middle of a line
};
