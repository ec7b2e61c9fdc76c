// Value types of the menu document: selection directions, the looks of focusable and checkable
// elements, keyframe interpolation curves and how window sections fill their place. The names
// of the values are the engine's tag tables (sorvo::Util); each enumeration's count is its
// invalid value.
#pragma once

namespace sorvo {

struct Direction {
    enum Type : int { UP = 0, DOWN = 1, LEFT = 2, RIGHT = 3, NONE = 4 };
};

namespace focusableState {
enum Index : int { ENABLED = 0, PRESSED = 1, DISABLED = 2, SELECTED = 3, OVER = 4, OVER_SELECTED = 5, COUNT = 6 };
}  // namespace focusableState

// The six looks of an unchecked element, then the same six checked.
namespace checkableState {
enum Index : int {
    ENABLED = 0,
    PRESSED = 1,
    DISABLED = 2,
    SELECTED = 3,
    OVER = 4,
    OVER_SELECTED = 5,
    CHKENABLED = 6,
    CHKPRESSED = 7,
    CHKDISABLED = 8,
    CHKSELECTED = 9,
    CHKOVER = 10,
    CHKOVER_SELECTED = 11,
    COUNT = 12,
};
}  // namespace checkableState

struct Interpolation {
    enum TType : int { NONE = 0, LINEAR = 1, SQUARE = 2, ROOT = 3, SIN = 4, CIRCLE = 5, CIRCLE_DECEL = 6, COUNT = 7 };
};

struct StretchMode {
    enum Type : int { STRETCH = 0, TILE = 1, COUNT = 2 };
};

}  // namespace sorvo
