// What fctool menu play adds for edit boxes: typed characters given as themselves, and an edit
// box described by its text (not the masked one) and its insert point.
#pragma once
#include <string>

namespace sorvo {
class EditBox;
}  // namespace sorvo

namespace menuplay {

// A word of one character (a single byte, or one UTF-8 sequence) gives its unit; false for any
// other word.
bool ParseKeyCharacter(const std::string& word, long& unit);

// 'text "T" insert I', the text as UTF-8 with '"' and '\' escaped.
std::string DescribeEditBox(const sorvo::EditBox& box);

}  // namespace menuplay
