// The address of one localised text from outside its package: the Id of its string table and the
// Id of the text in it. Valid when both are.
#pragma once
#include "menu_engine/core/id.h"

namespace sorvo {

class StringResourceExternalId {
public:
    Id oTableId;
    Id oResourceId;

    constexpr StringResourceExternalId() = default;
    constexpr StringResourceExternalId(Id oTable, Id oResource) : oTableId(oTable), oResourceId(oResource) {}
    constexpr bool IsValid() const { return oTableId.IsValid() && oResourceId.IsValid(); }
    constexpr Id GetStringTableId() const { return oTableId; }
    constexpr Id GetStringResourceId() const { return oResourceId; }
    void SetStringTableId(unsigned int uiId) { oTableId = Id(uiId); }
    void SetStringResourceId(unsigned int uiId) { oResourceId = Id(uiId); }
    void SetInvalid() { oTableId = oResourceId = Id(); }
    constexpr bool operator==(const StringResourceExternalId& o) const {
        return oTableId == o.oTableId && oResourceId == o.oResourceId;
    }
    constexpr bool operator!=(const StringResourceExternalId& o) const { return !(*this == o); }
};

}  // namespace sorvo
