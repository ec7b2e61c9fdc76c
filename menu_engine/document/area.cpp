// Stand-in until areas and elements are built.
#include "menu_engine/document/area.h"

#include "menu_engine/document/package.h"
#include "menu_engine/loading/visitor.h"
#include "menu_engine/states/state.h"
#include "menu_engine/widgets/widget.h"

namespace sorvo {

SORVO_DEFINE_TYPE(Keyframe, ActionCaller);
SORVO_DEFINE_TYPE(Element, ActionCaller);
SORVO_DEFINE_TYPE(Area, ActionCaller);
SORVO_DEFINE_TYPE(AreaLink, EngineObject);
SORVO_DEFINE_TYPE(Button, Area);
SORVO_DEFINE_TYPE(CheckBox, Button);
SORVO_DEFINE_TYPE(Cursor, Area);

SORVO_DEFINE_CENSUS_POOL(Keyframe);
SORVO_DEFINE_CENSUS_POOL(Element);
SORVO_DEFINE_CENSUS_POOL(Area);
SORVO_DEFINE_CENSUS_POOL(Button);
SORVO_DEFINE_CENSUS_POOL(CheckBox);
SORVO_DEFINE_CENSUS_POOL(Cursor);

SORVO_DEFINE_ACCEPT(Keyframe)
SORVO_DEFINE_ACCEPT(Element)
SORVO_DEFINE_ACCEPT(Area)
SORVO_DEFINE_ACCEPT(Button)
SORVO_DEFINE_ACCEPT(CheckBox)
SORVO_DEFINE_ACCEPT(Cursor)
SORVO_DEFINE_ACCEPT(AreaLink)

namespace {

EngineObject* StateOfKeyframe(const EngineObject* poObject) {
    return static_cast<const Keyframe*>(poObject)->GetState();
}

EngineObject* WidgetOfElement(const EngineObject* poObject) {
    return static_cast<const Element*>(poObject)->GetWidget();
}

}  // namespace

const TypedProperty<Keyframe> Keyframe::ms_propertiesArray[] = {
    {genericproperty::NONE},
    {genericproperty::FRAME_INDEX, 0, &Keyframe::InternalGetFrameIndex, &Keyframe::InternalSetFrameIndex},
    {genericproperty::INTERPOLATION_TYPE, 0, &Keyframe::InternalGetInterpolationType,
     &Keyframe::InternalSetInterpolationType},
};
MapPropertySet Keyframe::ms_propertiesSet(Keyframe::ms_propertiesArray, SORVO_COUNT_OF(Keyframe::ms_propertiesArray),
                                          &StateOfKeyframe);

const TypedProperty<Element> Element::ms_propertiesArray[] = {
    {genericproperty::NONE},
    {genericproperty::MASKMODE, 0, &Element::InternalGetMaskMode, &Element::InternalSetMaskMode},
};
MapPropertySet Element::ms_propertiesSet(Element::ms_propertiesArray, SORVO_COUNT_OF(Element::ms_propertiesArray),
                                         &WidgetOfElement);

const TypedProperty<Area> Area::ms_propertiesArray[] = {
    {genericproperty::NONE},
    {genericproperty::FRAME_RATE, Property::LOCALIZABLE, &Area::InternalGetFrameRate, &Area::InternalSetFrameRate},
    {genericproperty::STATIC_BOUNDING_BOX, Property::LOCALIZABLE, &Area::InternalGetStaticBoundingBox,
     &Area::InternalSetStaticBoundingBox},
    {genericproperty::BOUNDING_BOX, 0, &Area::InternalGetBoundingBox},
    {genericproperty::BOUNDING_BOX_TYPE, Property::LOCALIZABLE, &Area::InternalGetBoundingBoxType,
     &Area::InternalSetBoundingBoxType},
    {genericproperty::CURRENT_TIME, 0, &Area::InternalGetCurrentTime, &Area::InternalSetCurrentTime},
    {genericproperty::CURRENT_FRAME_INDEX, 0, &Area::InternalGetCurrentFrameIndex, &Area::InternalSetCurrentFrameIndex},
    {genericproperty::PLAYING, 0, &Area::InternalGetPlaying, &Area::InternalSetPlaying},
};
MapPropertySet Area::ms_propertiesSet(Area::ms_propertiesArray, SORVO_COUNT_OF(Area::ms_propertiesArray));

Interpolation::TType Keyframe::GetInterpolationType() const {
    const Element* poElement = cast<Element>(GetParent());
    return poElement && poElement->GetKeyframe(0) == this ? Interpolation::NONE : m_eInterpolation;
}

RefPtr<AnonymousType> Keyframe::InternalGetFrameIndex(const AnonymousType&) const { return MakeValue(m_iFrameIndex); }

void Keyframe::InternalSetFrameIndex(const AnonymousType& value, const AnonymousType&) {
    m_iFrameIndex = value.GetData<int>();
}

RefPtr<AnonymousType> Keyframe::InternalGetInterpolationType(const AnonymousType&) const {
    return MakeValue(GetInterpolationType());
}

void Keyframe::InternalSetInterpolationType(const AnonymousType& value, const AnonymousType&) {
    const Element* poElement = cast<Element>(GetParent());
    if (poElement && poElement->GetKeyframe(0) == this) return;
    m_eInterpolation = value.GetData<Interpolation::TType>();
}

void Element::CopyFrom(const EngineObject* poOther) {
    ActionCaller::CopyFrom(poOther);
    if (const Element* poElement = cast<Element>(poOther)) m_eMaskMode = poElement->m_eMaskMode;
}

Keyframe* Element::GetKeyframe(int i) const {
    return i >= 0 && i < GetNbKeyframes() ? m_oKeyframes[static_cast<std::size_t>(i)] : nullptr;
}

RefPtr<AnonymousType> Element::InternalGetMaskMode(const AnonymousType&) const { return MakeValue(m_eMaskMode); }

void Element::InternalSetMaskMode(const AnonymousType& value, const AnonymousType&) {
    m_eMaskMode = value.GetData<MaskMode>();
}

void AreaLink::CopyFrom(const EngineObject* poOther) {
    EngineObject::CopyFrom(poOther);
    if (const AreaLink* poLink = cast<AreaLink>(poOther)) m_poArea = poLink->m_poArea;
}

Keyframe::Keyframe(State* poState) : m_poState(poState) {
    if (poState) poState->SetParent(this);
}

Keyframe::~Keyframe() { delete m_poState; }

void Element::AddKeyframe(Keyframe* poKeyframe) {
    if (!poKeyframe) return;
    m_oKeyframes.push_back(poKeyframe);
    poKeyframe->SetParent(this);
}

Keyframe* Element::FindKeyframe(const BasicString<char>& name) const { return FindNamed(m_oKeyframes, Id::Hash(name)); }

void Area::AddElement(Element* poElement) {
    if (!poElement) return;
    m_oElements.push_back(poElement);
    poElement->SetParent(this);
}

Element* Area::GetElement(int i) const {
    return i >= 0 && i < GetNbElement() ? m_oElements[static_cast<std::size_t>(i)] : nullptr;
}

Element* Area::FindElement(const BasicString<char>& name, bool) const { return FindElement(Id::Hash(name)); }

Keyframe* Area::FindKeyframe(const BasicString<char>& name) const {
    for (const Element* poElement : m_oElements)
        if (Keyframe* poKeyframe = poElement->FindKeyframe(name)) return poKeyframe;
    return nullptr;
}

bool Area::SetTime(unsigned int uiTime, bool, bool) {
    m_uiTime = uiTime;
    return false;
}

void Area::SetPlaying(bool bPlaying, bool) { m_bPlaying = bPlaying; }

bool Area::Tick(unsigned int uiElapsed, bool) {
    if (m_bPlaying) m_uiTime += uiElapsed;
    return GetNbElement() > 0;
}

void Area::SetTimePerFrame(unsigned short usTimePerFrame) {
    m_usTimePerFrame = usTimePerFrame;
    if (Package* poPackage = cast<Package>(GetParent())) poPackage->UpdateMinTimePerFrame();
}

void Area::GetBoundingBox(Rect2D<short>& roBox, bool) const { roBox = m_oStaticBox; }

void Area::SetFrameRate(int iRate) {
    if (iRate < 1 || iRate > 1000) return;
    m_iFrameRate = iRate;
    SetTimePerFrame(static_cast<unsigned short>(1000 / iRate));
}

RefPtr<AnonymousType> Area::InternalGetFrameRate(const AnonymousType&) const { return MakeValue(m_iFrameRate); }

void Area::InternalSetFrameRate(const AnonymousType& value, const AnonymousType&) { SetFrameRate(value.GetData<int>()); }

RefPtr<AnonymousType> Area::InternalGetStaticBoundingBox(const AnonymousType&) const { return MakeValue(m_oStaticBox); }

void Area::InternalSetStaticBoundingBox(const AnonymousType& value, const AnonymousType&) {
    m_oStaticBox = value.GetData<Rect2D<short>>();
}

RefPtr<AnonymousType> Area::InternalGetBoundingBox(const AnonymousType&) const {
    Rect2D<short> oBox;
    GetBoundingBox(oBox, true);
    return MakeValue(oBox);
}

RefPtr<AnonymousType> Area::InternalGetBoundingBoxType(const AnonymousType&) const { return MakeValue(m_bDynamicBox); }

void Area::InternalSetBoundingBoxType(const AnonymousType& value, const AnonymousType&) {
    m_bDynamicBox = value.GetData<bool>();
}

RefPtr<AnonymousType> Area::InternalGetCurrentTime(const AnonymousType&) const {
    return MakeValue(static_cast<int>(m_uiTime));
}

void Area::InternalSetCurrentTime(const AnonymousType& value, const AnonymousType&) {
    SetTime(static_cast<unsigned int>(value.GetData<int>()), false, false);
}

RefPtr<AnonymousType> Area::InternalGetCurrentFrameIndex(const AnonymousType&) const {
    return MakeValue(m_usTimePerFrame ? static_cast<int>(m_uiTime / m_usTimePerFrame) : 0);
}

void Area::InternalSetCurrentFrameIndex(const AnonymousType& value, const AnonymousType&) {
    SetTime(static_cast<unsigned int>(value.GetData<int>()) * m_usTimePerFrame, true, false);
}

RefPtr<AnonymousType> Area::InternalGetPlaying(const AnonymousType&) const { return MakeValue(m_bPlaying); }

void Area::InternalSetPlaying(const AnonymousType& value, const AnonymousType&) { SetPlaying(value.GetData<bool>(), false); }

}  // namespace sorvo
