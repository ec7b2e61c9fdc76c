// The list box and slider lines of `fctool menu play`.
#pragma once
#include <string>

#include "menu_engine/core/basicstring.h"

namespace sorvo {
class Widget;
}

namespace menuplay {

// The UTF-8 text as UTF-16 units (a broken sequence gives U+FFFD).
sorvo::BasicString<unsigned short> Units(const std::string& utf8);
// "  item I first F visible V count N" for a list box, "  value V range MIN MAX" for a slider;
// nothing for another widget.
void PrintListOrSlider(const sorvo::Widget* widget);

}  // namespace menuplay
