// Value types of the widgets: list and slider layouts and text alignment. The names of the values
// are the engine's tag tables (sorvo::Util); each enumeration's count is its invalid value.
#pragma once

namespace sorvo {

struct Order {
    enum Type : int { ASCENDING = 0, DESCENDING = 1, COUNT = 2 };
};

struct Orientation {
    enum Type : int { HORIZONTAL = 0, VERTICAL = 1, COUNT = 2 };
};

struct HeaderFooterPosition {
    enum Type : int { TOP_AND_BOTTOM = 0, LEFT_AND_RIGHT = 1, COUNT = 2 };
};

namespace text {
enum class AlignmentX : int { LEFT = 0, CENTER = 1, RIGHT = 2, JUSTIFY = 3, COUNT = 4 };
enum class AlignmentY : int { TOP = 0, CENTER = 1, BOTTOM = 2, COUNT = 3 };
}  // namespace text

}  // namespace sorvo
