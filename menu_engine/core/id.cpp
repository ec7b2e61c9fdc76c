/*
 * Both forms go through uiGetCRC, so equal names give equal Ids.
 */
#include "menu_engine/core/id.h"

#include "foundation/crc.h"

namespace sorvo {

Id Id::Hash(const char* szName) { return Id(uiGetCRC(szName)); }

Id Id::Hash(const BasicString<char>& name) { return Id(uiGetCRC(name.c_str())); }

}  // namespace sorvo
