/*
 * Converts UTF-8 text to the 16-bit units of the menu engine's strings, and prints the state lines
 * of list boxes and sliders.
 */
#include "tools/fctool/menu_play_lists.h"

#include <cstdio>

#include "menu_engine/widgets/listbox.h"
#include "menu_engine/widgets/slider.h"

namespace menuplay {

sorvo::BasicString<unsigned short> Units(const std::string& utf8) {
    sorvo::BasicString<unsigned short> units;
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        // The lead byte gives the count of continuation bytes; -1 marks a byte that cannot start a
        // sequence.
        const int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        unsigned int code = extra == 0 ? c : extra == 1 ? c & 0x1F : extra == 2 ? c & 0x0F : c & 0x07;
        bool good = extra >= 0 && i + static_cast<size_t>(extra) < utf8.size();
        for (int k = 1; good && k <= extra; ++k) {
            const unsigned char next = static_cast<unsigned char>(utf8[i + static_cast<size_t>(k)]);
            good = (next & 0xC0) == 0x80;
            // Each continuation byte adds six bits: E2 82 AC goes 0x02, 0x82, 0x20AC.
            code = (code << 6) | (next & 0x3F);
        }
        // Only one byte is skipped after a broken sequence, so decoding resumes at the very next
        // byte and each further stray byte gives its own U+FFFD.
        if (!good) {
            units.push_back(0xFFFD);
            ++i;
            continue;
        }
        i += static_cast<size_t>(extra) + 1;
        // Above 0xFFFF a surrogate pair is needed: 0x1F600 less 0x10000 is 0xF600, giving 0xD83D
        // and 0xDE00.
        if (code >= 0x10000) {
            code -= 0x10000;
            units.push_back(static_cast<unsigned short>(0xD800 + (code >> 10)));
            units.push_back(static_cast<unsigned short>(0xDC00 + (code & 0x3FF)));
        } else {
            units.push_back(static_cast<unsigned short>(code));
        }
    }
    return units;
}

void PrintListOrSlider(const sorvo::Widget* widget) {
    if (const sorvo::ListBox* list = sorvo::cast<sorvo::ListBox>(widget))
        std::printf("  item %d first %d visible %d count %d\n", list->GetCurrentItem(), list->GetFirstVisibleItem(),
                    list->GetVisibleItemsCount(), list->GetItemCount());
    if (const sorvo::Slider* slider = sorvo::cast<sorvo::Slider>(widget))
        std::printf("  value %d range %d %d\n", slider->GetValue(), slider->GetRangeMin(), slider->GetRangeMax());
}

}  // namespace menuplay
