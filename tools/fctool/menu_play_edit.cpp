/*
 * Turns a typed character's UTF-8 bytes into one unit number, and an edit box's 16-bit units back
 * into UTF-8 for printing. Both directions handle the forms of one to three bytes, which cover
 * units up to 0xFFFF.
 */
#include "tools/fctool/menu_play_edit.h"

#include "menu_engine/widgets/editbox.h"

namespace menuplay {

namespace {

// The length of the UTF-8 sequence its first byte starts; 0 for a byte that starts none.
size_t SequenceLength(unsigned char c) {
    if (c < 0x80) return 1;
    if ((c & 0xE0) == 0xC0) return 2;
    if ((c & 0xF0) == 0xE0) return 3;
    // A continuation byte or the first byte of a four-byte sequence ends here; no word has length
    // 0 by then, so ParseKeyCharacter refuses it.
    return 0;
}

void AppendUtf8(std::string& out, unsigned int unit) {
    if (unit < 0x80) {
        out += static_cast<char>(unit);
    } else if (unit < 0x800) {
        out += static_cast<char>(0xC0 | (unit >> 6));
        out += static_cast<char>(0x80 | (unit & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (unit >> 12));
        out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (unit & 0x3F));
    }
}

}  // namespace

bool ParseKeyCharacter(const std::string& word, long& unit) {
    if (word.empty() || SequenceLength(static_cast<unsigned char>(word[0])) != word.size()) return false;
    const unsigned char c0 = static_cast<unsigned char>(word[0]);
    if (word.size() == 1) {
        unit = c0;
        return true;
    }
    // The first byte gives its low bits, each later one six more: for C3 A9, 0xC3 & 0x1F is 3, and
    // (3 << 6) | 0x29 is 0xE9.
    long value = word.size() == 2 ? (c0 & 0x1F) : (c0 & 0x0F);
    for (size_t i = 1; i < word.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(word[i]);
        if ((c & 0xC0) != 0x80) return false;
        value = (value << 6) | (c & 0x3F);
    }
    unit = value;
    return true;
}

std::string DescribeEditBox(const sorvo::EditBox& box) {
    std::string text = "text \"";
    // A password field prints what it shows, never what was typed.
    const sorvo::BasicString<unsigned short>& units =
        box.IsPasswordEntryEnabled() ? box.GetDisplayedText() : box.GetText();
    for (size_t i = 0; i < units.size(); ++i) {
        // Escaped, a quote in the text cannot be taken for the closing one.
        if (units[i] == '"' || units[i] == '\\') text += '\\';
        AppendUtf8(text, units[i]);
    }
    return text + "\" insert " + std::to_string(box.GetExtract().GetInsertPoint());
}

}  // namespace menuplay
