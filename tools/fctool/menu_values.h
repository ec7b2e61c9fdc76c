// The menu engine's values as text, for the fctool menu commands: numbers in decimal, floats as
// numbers (NaNs by their bits), packed values and pointers in hexadecimal, strings quoted,
// compound values in parentheses.
#pragma once
#include <map>
#include <string>

#include "menu_engine/core/anonymoustype.h"

// The value held (the empty text for a void value).
std::string MenuValueText(const sorvo::AnonymousType& value);
// The invalid value of each value type by its record; "-" for void.
std::map<const sorvo::BaseObject::ObjectTypeInfo*, std::string> MenuInvalidValueTexts();
