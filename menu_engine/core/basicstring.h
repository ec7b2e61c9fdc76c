// The menu engine's strings.
// Stand-in until the engine's strings are built: standard strings.
#pragma once
#include <string>

namespace sorvo {

template <class T>
using BasicString = std::basic_string<T>;

}  // namespace sorvo
