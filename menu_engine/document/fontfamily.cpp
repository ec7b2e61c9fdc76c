/*
 * Publishes a font family's font as the localisable property FONT_OBJECT, converting between the
 * stored const Font and the plain EngineObject pointer that the property's values carry.
 */
#include "menu_engine/document/fontfamily.h"

#include "menu_engine/core/font.h"
#include "menu_engine/loading/visitor.h"

namespace sorvo {

SORVO_DEFINE_TYPE(FontFamily, NamedObject);
SORVO_DEFINE_ACCEPT(FontFamily)

const TypedProperty<FontFamily> FontFamily::ms_propertiesArray[] = {
    {genericproperty::NONE},
    {genericproperty::FONT_OBJECT, Property::LOCALIZABLE, &FontFamily::InternalGetFontObject,
     &FontFamily::InternalSetFontObject},
};
MapPropertySet FontFamily::ms_propertiesSet(FontFamily::ms_propertiesArray,
                                            SORVO_COUNT_OF(FontFamily::ms_propertiesArray));

RefPtr<AnonymousType> FontFamily::InternalGetFontObject(const AnonymousType&) const {
    return MakeValue(static_cast<EngineObject*>(const_cast<Font*>(m_poFont)));
}

void FontFamily::InternalSetFontObject(const AnonymousType& value, const AnonymousType&) {
    // An object that is no Font casts to null, so writing one leaves the family without a font.
    SetFont(cast<Font>(value.GetData<EngineObject*>()));
}

}  // namespace sorvo
