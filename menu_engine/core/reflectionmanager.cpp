/*
 * Fills the generic property table at each start and, once in the program's run, hands every base
 * class's properties and functions down the class tree below EngineObject. Because the merged sets
 * outlive the table, stopping and starting again only rebuilds the table.
 */
#include "menu_engine/core/reflectionmanager.h"

#include "menu_engine/core/genericproperty.h"
#include "menu_engine/core/objecttypeiterator.h"
#include "menu_engine/core/propertyset.h"
#include "menu_engine/document/engineobject.h"

namespace sorvo {

namespace reflectionmanager {

namespace {

// Not cleared by UnInitializeProperties, so a second start does not merge into sets that are
// already complete.
bool s_bMerged = false;

// Bases before derived classes, so that a class merges a base set that is already complete.
void MergeSets() {
    if (!objecttypemanager::GetRegistry().IsResolved()) objecttypemanager::Initialize();
    for (ObjectTypeIterator it(EngineObject::Type, EngineObject::Type, ObjectTypeIterator::TOWARDS_DERIVED);
         !it.IsEndOfList(); ++it) {
        const BaseObject::ObjectTypeInfo* poParent = it.GetCurrentParent();
        if (!poParent) continue;
        PropertySet* poSet = (*it)->GetPropertySet();
        const PropertySet* poParentSet = poParent->GetPropertySet();
        // A class can share its base's set; merging that set into itself is skipped.
        if (!poSet || !poParentSet || poSet == poParentSet) continue;
        poSet->MergeProperties(*poParentSet);
        poSet->CopyFunctions(*poParentSet);
    }
}

}  // namespace

bool InitializeProperties() {
    const bool bTable = genericproperty::Initialize();
    if (!s_bMerged) {
        MergeSets();
        s_bMerged = true;
    }
    return bTable;
}

void UnInitializeProperties() { genericproperty::UnInitialize(); }

}  // namespace reflectionmanager

}  // namespace sorvo
