// The edit box's published properties: the limit, the password character, the text, and the
// field and cursor links with their timing strategies.
#include "menu_engine/document/package.h"
#include "menu_engine/widgets/editbox.h"

namespace sorvo {

namespace gp = genericproperty;

// The template argument picks the link: 0 is the field, 1 the cursor, for both the area and its
// timing. Swapping the numbers would exchange the two objects without a compile error.
const TypedProperty<EditBox> EditBox::ms_propertiesArray[] = {
    {gp::NONE},
    {gp::STRING_LIMIT, Property::LOCALIZABLE, &EditBox::InternalGetTextLimit, &EditBox::InternalSetTextLimit},
    {gp::PASSWORD_CHARACTER, Property::LOCALIZABLE, &EditBox::InternalGetPasswordChar, &EditBox::InternalSetPasswordChar},
    {gp::STRING, 0, &EditBox::InternalGetText, &EditBox::InternalSetText},
    {gp::ENTRYFIELD_OBJECT, 0, &EditBox::InternalGetLinkArea<0>, &EditBox::InternalSetLinkArea<0>},
    {gp::ENTRYFIELD_OBJECT_TIMING, 0, &EditBox::InternalGetLinkTiming<0>, &EditBox::InternalSetLinkTiming<0>},
    {gp::CURSOR_OBJECT, 0, &EditBox::InternalGetLinkArea<1>, &EditBox::InternalSetLinkArea<1>},
    {gp::CURSOR_OBJECT_TIMING, 0, &EditBox::InternalGetLinkTiming<1>, &EditBox::InternalSetLinkTiming<1>},
};
// Defined after the array in the same file, so it follows it in initialization order, and the
// count is taken from the array: a new row needs no other change here.
MapPropertySet EditBox::ms_propertiesSet(EditBox::ms_propertiesArray, SORVO_COUNT_OF(EditBox::ms_propertiesArray));

RefPtr<AnonymousType> EditBox::InternalGetTextLimit(const AnonymousType&) const { return MakeValue(GetTextLimit()); }

// Goes through the public setter, as do the password character and the text below, so a loaded
// value takes the same path as one set from code.
void EditBox::InternalSetTextLimit(const AnonymousType& value, const AnonymousType&) { SetTextLimit(value.GetData<int>()); }

RefPtr<AnonymousType> EditBox::InternalGetPasswordChar(const AnonymousType&) const { return MakeValue(m_usPasswordChar); }

// Reads the value as unsigned short, the type the getter wraps; both sides have to agree on it.
void EditBox::InternalSetPasswordChar(const AnonymousType& value, const AnonymousType&) {
    SetPasswordChar(value.GetData<unsigned short>());
}

RefPtr<AnonymousType> EditBox::InternalGetText(const AnonymousType&) const { return MakeValue(m_oText); }

void EditBox::InternalSetText(const AnonymousType& value, const AnonymousType&) {
    SetText(value.GetData<BasicString<unsigned short>>());
}

}  // namespace sorvo
