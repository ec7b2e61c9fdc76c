// The menu engine's strings: standard strings on the engine's allocator, so that their memory is
// counted with the rest of the engine's and comes from the engine's memory block.
//   BasicString<char>            names, file names and identifiers (8-bit, read as ISO 8859-1);
//   BasicString<unsigned short>  displayed text in UTF-16 code units, no surrogate handling.
// A string that gets no memory from the hooks stops the program (sorvo::OutOfMemory); short
// strings (up to 15 bytes, or 7 units) live inside the string object and need none.
#pragma once
#include <cstring>
#include <cwchar>
#include <string>

#include "menu_engine/core/memory.h"

namespace sorvo {

// Character traits of the 16-bit strings (the standard defines none for unsigned short).
struct UnitTraits {
    typedef unsigned short char_type;
    typedef unsigned int int_type;
    typedef std::streamoff off_type;
    typedef std::u16streampos pos_type;
    typedef std::mbstate_t state_type;

    static constexpr void assign(char_type& c1, const char_type& c2) noexcept { c1 = c2; }
    static constexpr bool eq(char_type c1, char_type c2) noexcept { return c1 == c2; }
    static constexpr bool lt(char_type c1, char_type c2) noexcept { return c1 < c2; }
    static int compare(const char_type* s1, const char_type* s2, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i)
            if (s1[i] != s2[i]) return s1[i] < s2[i] ? -1 : 1;
        return 0;
    }
    static std::size_t length(const char_type* s) {
        std::size_t n = 0;
        while (s[n]) ++n;
        return n;
    }
    static const char_type* find(const char_type* s, std::size_t n, const char_type& c) {
        for (std::size_t i = 0; i < n; ++i)
            if (s[i] == c) return s + i;
        return nullptr;
    }
    static char_type* move(char_type* s1, const char_type* s2, std::size_t n) {
        if (n) std::memmove(s1, s2, n * sizeof(char_type));
        return s1;
    }
    static char_type* copy(char_type* s1, const char_type* s2, std::size_t n) {
        if (n) std::memcpy(s1, s2, n * sizeof(char_type));
        return s1;
    }
    static char_type* assign(char_type* s, std::size_t n, char_type c) {
        for (std::size_t i = 0; i < n; ++i) s[i] = c;
        return s;
    }
    static constexpr char_type to_char_type(int_type c) noexcept { return static_cast<char_type>(c); }
    static constexpr int_type to_int_type(char_type c) noexcept { return c; }
    static constexpr bool eq_int_type(int_type c1, int_type c2) noexcept { return c1 == c2; }
    static constexpr int_type eof() noexcept { return 0xFFFFFFFFu; }
    static constexpr int_type not_eof(int_type c) noexcept { return c == eof() ? 0 : c; }
};

template <class T>
struct CharTraitsOf {
    typedef std::char_traits<T> Type;
};
template <>
struct CharTraitsOf<unsigned short> {
    typedef UnitTraits Type;
};

template <class T>
using BasicString = std::basic_string<T, typename CharTraitsOf<T>::Type, Allocator<T>>;

}  // namespace sorvo
