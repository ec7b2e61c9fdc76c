/*
 * Keeps what an area instance lays over its template: a label, a text reference and a material,
 * for the whole instance and per template element, plus the time offset. Per-element overrides are
 * owned records in three lists, searched by element Id; the instance-wide ones are plain members.
 * Setters that change the shown text mark its draw info dirty, and setting an element's label or
 * reference drops its record of the other kind. The Internal accessors behind the property table
 * go through the same setters and getters, and take a parameter without data to mean the whole
 * instance.
 */
#include "menu_engine/widgets/areainstance.h"

#include <climits>

#include "menu_engine/core/stringserver.h"
#include "menu_engine/core/specifictype.h"
#include "menu_engine/document/area.h"
#include "menu_engine/document/material.h"
#include "menu_engine/document/stringtable.h"
#include "menu_engine/loading/visitor.h"

namespace sorvo {

SORVO_DEFINE_TYPE(AreaInstance, Widget);
SORVO_DEFINE_TYPE(AutonomousAreaInstance, AreaInstance);
SORVO_DEFINE_TYPE(ButtonInstance, AutonomousAreaInstance);
SORVO_DEFINE_TYPE(CheckBoxInstance, ButtonInstance);
SORVO_DEFINE_TYPE(RadioButtonInstance, CheckBoxInstance);

SORVO_DEFINE_CENSUS_POOL(AreaInstance);
SORVO_DEFINE_CENSUS_POOL(AutonomousAreaInstance);
SORVO_DEFINE_CENSUS_POOL(ButtonInstance);
SORVO_DEFINE_CENSUS_POOL(CheckBoxInstance);
SORVO_DEFINE_CENSUS_POOL(RadioButtonInstance);

SORVO_DEFINE_ACCEPT(AreaInstance)
SORVO_DEFINE_ACCEPT(AutonomousAreaInstance)
SORVO_DEFINE_ACCEPT(ButtonInstance)
SORVO_DEFINE_ACCEPT(CheckBoxInstance)
SORVO_DEFINE_ACCEPT(RadioButtonInstance)

const TypedProperty<AreaInstance> AreaInstance::ms_propertiesArray[] = {
    {genericproperty::NONE},
    {genericproperty::INSTANCE_OBJECT, 0, &AreaInstance::InternalGetLinkArea<0>, &AreaInstance::InternalSetLinkArea<0>},
    {genericproperty::INSTANCE_OBJECT_TIMING, 0, &AreaInstance::InternalGetLinkTiming<0>,
     &AreaInstance::InternalSetLinkTiming<0>},
    {genericproperty::STRING, Property::LOCALIZABLE, &AreaInstance::InternalGetLabel, &AreaInstance::InternalSetLabel},
    {genericproperty::STRING_RESOURCE, 0, &AreaInstance::InternalGetLabelResource,
     &AreaInstance::InternalSetLabelResource},
    {genericproperty::MATERIAL_OBJECT, 0, &AreaInstance::InternalGetMaterialObject,
     &AreaInstance::InternalSetMaterialObject},
};
MapPropertySet AreaInstance::ms_propertiesSet(AreaInstance::ms_propertiesArray,
                                              SORVO_COUNT_OF(AreaInstance::ms_propertiesArray));

namespace {

// Null stands alike for an invalid reference, one the server does not find and a missing string
// server; callers store that null and fall back to other text.
StringResource* Lookup(const StringResourceExternalId& roReference) {
    const StringServer* poServer = StringServer::S();
    return roReference.IsValid() && poServer ? poServer->FindStringResource(roReference) : nullptr;
}

template <class Record>
void DeleteAll(PointerVector<Record*>& roList) {
    for (Record* poRecord : roList) delete poRecord;
    roList.clear();
}

}  // namespace

AreaInstance::AreaInstance() { m_oLink.SetParent(this); }

AreaInstance::~AreaInstance() {
    DeleteAll(m_oElementLabels);
    DeleteAll(m_oElementResources);
    DeleteAll(m_oElementMaterials);
}

void AreaInstance::CopyFrom(const EngineObject* poOther) {
    Widget::CopyFrom(poOther);
    const AreaInstance* poInstance = cast<AreaInstance>(poOther);
    if (!poInstance || poInstance == this) return;
    m_oLabel = poInstance->m_oLabel;
    m_oLabelDrawInfo.SetDirty();
    m_poMaterial = poInstance->m_poMaterial;
    // Goes through the virtual setter, so a button instance ignores the copied offset and stays at
    // 0.
    SetIndexOffset(poInstance->GetIndexOffset());
}

template <class Record>
Record* AreaInstance::Find(const PointerVector<Record*>& roList, Id oElement) {
    // Ids are unique within a list because records are added only through FindOrAppend, so the
    // first match is the only one. The list is const but its records are not, which lets const
    // getters hand out a writable draw info.
    for (Record* poRecord : roList)
        if (poRecord->oElementId == oElement) return poRecord;
    return nullptr;
}

template <class Record>
Record* AreaInstance::FindOrAppend(PointerVector<Record*>& roList, Id oElement) {
    Record* poRecord = Find(roList, oElement);
    if (poRecord) return poRecord;
    poRecord = new Record;
    if (!poRecord) return nullptr;
    poRecord->oElementId = oElement;
    roList.push_back(poRecord);
    return poRecord;
}

template <class Record>
void AreaInstance::Remove(PointerVector<Record*>& roList, Id oElement) {
    for (auto it = roList.begin(); it != roList.end(); ++it) {
        if ((*it)->oElementId != oElement) continue;
        delete *it;
        roList.erase(it);
        // Erasing invalidates the iterator, so the loop must end here; no second record with this
        // Id can follow.
        return;
    }
}

void AreaInstance::SetLabel(const BasicString<unsigned short>& roText) {
    m_oLabel = roText;
    m_oLabelDrawInfo.SetDirty();
    // GetLabelStr prefers the resource, so the new text shows only once this pointer is null.
    m_poLabelResource = nullptr;
}

void AreaInstance::SetLabel(Id oElement, const BasicString<unsigned short>& roText) {
    ElementLabel* poLabel = FindOrAppend(m_oElementLabels, oElement);
    if (!poLabel) return;
    poLabel->oText = roText;
    poLabel->oDrawInfo.SetDirty();
    // GetLabelStr looks at references first, so one left behind could hide the new label. It goes
    // last: when no record could be made, the old reference still gives the text.
    RemoveResourceLabel(oElement);
}

void AreaInstance::RemoveLabel(Id oElement) { Remove(m_oElementLabels, oElement); }

void AreaInstance::SetStringResourceLabel(const StringResourceExternalId& roReference, bool bResolve) {
    m_oLabelResourceId = roReference;
    // Unresolved, the previous resource and its draw info stay in use although the stored
    // reference has changed.
    if (!bResolve) return;
    m_poLabelResource = Lookup(roReference);
    m_oLabelDrawInfo.SetDirty();
}

void AreaInstance::SetStringResourceLabel(Id oElement, const StringResourceExternalId& roReference) {
    ElementStringResource* poRecord = FindOrAppend(m_oElementResources, oElement);
    if (!poRecord) return;
    poRecord->oReference = roReference;
    poRecord->poResource = Lookup(roReference);
    poRecord->oDrawInfo.SetDirty();
    // The label goes even when the lookup found nothing; the element then shows the instance-wide
    // text.
    RemoveLabel(oElement);
}

void AreaInstance::RemoveResourceLabel(Id oElement) { Remove(m_oElementResources, oElement); }

StringResourceExternalId AreaInstance::GetStringResourceLabel(Id oElement) const {
    if (!oElement.IsValid()) return m_oLabelResourceId;
    const ElementStringResource* poRecord = Find(m_oElementResources, oElement);
    return poRecord ? poRecord->oReference : StringResourceExternalId();
}

BasicString<unsigned short> AreaInstance::GetLabelStr() const {
    return m_poLabelResource ? m_poLabelResource->GetString() : m_oLabel;
}

const BasicString<unsigned short>* AreaInstance::GetLabelStr(Id oElement, TextDrawInfo*& rpoDrawInfo) const {
    // A reference whose resource was not found is no text: the label record may still give one.
    if (ElementStringResource* poRecord = Find(m_oElementResources, oElement)) {
        if (poRecord->poResource) {
            rpoDrawInfo = &poRecord->oDrawInfo;
            return &poRecord->poResource->GetString();
        }
    }
    if (ElementLabel* poLabel = Find(m_oElementLabels, oElement)) {
        // Both pointers lead into the record, so removing the label, or giving the element a text
        // reference, ends their life.
        rpoDrawInfo = &poLabel->oDrawInfo;
        return &poLabel->oText;
    }
    return nullptr;
}

Material* AreaInstance::GetMaterial(Id oElement) const {
    const ElementMaterial* poRecord = Find(m_oElementMaterials, oElement);
    // A record holding null and no record look the same to the caller; UpdateDisplayStack uses the
    // instance-wide material for both.
    return poRecord ? poRecord->poMaterial : nullptr;
}

void AreaInstance::SetMaterial(Id oElement, Material* poMaterial) {
    if (ElementMaterial* poRecord = FindOrAppend(m_oElementMaterials, oElement)) poRecord->poMaterial = poMaterial;
}

void AreaInstance::SetTimeOffset(int iMilliseconds) {
    const Area* poArea = m_oLink.GetArea();
    const int iTimePerFrame = poArea ? poArea->GetTimePerFrame() : 0;
    // Division drops the remainder towards zero: at 33 ms per frame, 100 ms becomes 3 frames and
    // reads back as 99 ms, and -50 ms becomes -1 frame. The link needs its template first, since
    // without one the offset is stored as 0.
    SetIndexOffset(iTimePerFrame > 0 ? iMilliseconds / iTimePerFrame : 0);
}

int AreaInstance::GetTimeOffset() const {
    const Area* poArea = m_oLink.GetArea();
    // One factor is widened before the multiplication, as the product can exceed an int:
    // 100,000,000 frames at 33 ms are 3,300,000,000 ms and come back as INT_MAX.
    const long long llOffset = static_cast<long long>(GetIndexOffset()) * (poArea ? poArea->GetTimePerFrame() : 0);
    if (llOffset > INT_MAX) return INT_MAX;
    if (llOffset < INT_MIN) return INT_MIN;
    return static_cast<int>(llOffset);
}

unsigned int AreaInstance::GetOffsetedTime(unsigned int uiTime) const {
    // The sum is clamped at both ends instead of wrapping: time 100 with offset -250 gives 0, not
    // a huge unsigned value. GetTimeOffset is virtual, so a button's time passes unchanged.
    const long long llTime = static_cast<long long>(uiTime) + GetTimeOffset();
    if (llTime < 0) return 0;
    return llTime > UINT_MAX ? UINT_MAX : static_cast<unsigned int>(llTime);
}

AutonomousAreaInstance::AutonomousAreaInstance() { GetLink().SetTimingStrategy(TickTimingStrategy::Type); }

namespace {

// An element's Id for a parameter that names one; false for the void parameter.
bool ElementOf(const AnonymousType& roParameter, Id& roElement) {
    if (!roParameter.GetDataPointer()) return false;
    roElement = roParameter.GetData<Id>();
    return true;
}

}  // namespace

RefPtr<AnonymousType> AreaInstance::InternalGetLabel(const AnonymousType& parameter) const {
    Id oElement;
    if (!ElementOf(parameter, oElement)) return MakeValue(GetLabelStr());
    TextDrawInfo* poInfo = nullptr;
    const BasicString<unsigned short>* poText = GetLabelStr(oElement, poInfo);
    // An element without a text of its own reads as empty, not as the instance-wide label that
    // would be drawn for it.
    return MakeValue(poText ? *poText : BasicString<unsigned short>());
}

void AreaInstance::InternalSetLabel(const AnonymousType& value, const AnonymousType& parameter) {
    Id oElement;
    if (ElementOf(parameter, oElement)) SetLabel(oElement, value.GetData<BasicString<unsigned short>>());
    else SetLabel(value.GetData<BasicString<unsigned short>>());
}

RefPtr<AnonymousType> AreaInstance::InternalGetLabelResource(const AnonymousType& parameter) const {
    Id oElement;
    // The result may be ignored: without an element the Id stays invalid, and
    // GetStringResourceLabel answers that with the instance-wide reference.
    ElementOf(parameter, oElement);
    return MakeValue(static_cast<EngineObject*>(Lookup(GetStringResourceLabel(oElement))));
}

// A string resource gives its reference; anything else (or nothing) the invalid one, which for
// one element removes its reference.
void AreaInstance::InternalSetLabelResource(const AnonymousType& value, const AnonymousType& parameter) {
    const StringResourceExternalId oReference = StringResource::ReferenceOf(value.GetData<EngineObject*>());
    Id oElement;
    // An invalid instance-wide reference is stored and resolved to null, which brings the plain
    // label back.
    if (!ElementOf(parameter, oElement)) SetStringResourceLabel(oReference);
    else if (oReference.IsValid()) SetStringResourceLabel(oElement, oReference);
    else RemoveResourceLabel(oElement);
}

RefPtr<AnonymousType> AreaInstance::InternalGetMaterialObject(const AnonymousType& parameter) const {
    Id oElement;
    Material* poMaterial = ElementOf(parameter, oElement) ? GetMaterial(oElement) : GetMaterial();
    return MakeValue(static_cast<EngineObject*>(poMaterial));
}

// An object that is not a material clears the material.
void AreaInstance::InternalSetMaterialObject(const AnonymousType& value, const AnonymousType& parameter) {
    EngineObject* poObject = value.GetData<EngineObject*>();
    Material* poMaterial = poObject ? cast<Material>(poObject) : nullptr;
    Id oElement;
    if (ElementOf(parameter, oElement)) SetMaterial(oElement, poMaterial);
    else SetMaterial(poMaterial);
}

}  // namespace sorvo
