/*
 * Defines the type record shared by all abstract values, registered under the name AnonymousType,
 * with a sibling table that holds a single null pointer.
 */
#include "menu_engine/core/anonymoustype.h"

namespace sorvo {

ObjectTypeTag AnonymousType::ms_parents[1] = {};
const BaseObject::ObjectTypeInfo* AnonymousType::ms_siblings[1] = {};
ObjectTypeData AnonymousType::ObjectTypeInfo::m_data = {
    "AnonymousType", nullptr, nullptr, AnonymousType::ms_siblings, 0, 0, 0, false, 0};
AnonymousType::ObjectTypeInfo AnonymousType::ms_typeInfo;
const AnonymousType::ObjectTypeInfo* const AnonymousType::Type = &AnonymousType::ms_typeInfo;

}  // namespace sorvo
