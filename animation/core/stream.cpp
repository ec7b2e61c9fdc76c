/*
 * Text carries no stored length: its terminating 0 marks the end for the reader, and a null
 * pointer is written as an empty string.
 */
#include "animation/core/stream.h"

#include <cstring>

namespace KCore {

Stream& Stream::operator<<(String& text) {
    Write(text.AsChar(), text.GetLength() + 1);
    return *this;
}

Stream& Stream::operator<<(const char* text) {
    if (!text) text = "";
    Write(text, static_cast<unsigned int>(std::strlen(text)) + 1);
    return *this;
}

Stream& Stream::operator>>(String& text) {
    char c;
    while (Read(&c, 1) == 1 && c != 0) text.Concat(&c, 1);
    return *this;
}

}  // namespace KCore
