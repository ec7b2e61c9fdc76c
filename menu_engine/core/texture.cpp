/*
 * Defines the texture's type record, pool and property table, whose getters compute each value on
 * request from the virtual methods of the platform's class.
 */
#include "menu_engine/core/texture.h"

#include "menu_engine/core/trait.h"
#include "menu_engine/loading/visitor.h"

namespace sorvo {

SORVO_DEFINE_TYPE(Texture, EngineObject);
SORVO_DEFINE_CENSUS_POOL(Texture);

SORVO_DEFINE_ACCEPT(Texture)

const TypedProperty<Texture> Texture::ms_propertiesArray[] = {
    {genericproperty::NONE},
    {genericproperty::SIZE, 0, &Texture::InternalGetSize},
    {genericproperty::IS_VALID, 0, &Texture::InternalGetIsValid},
};
MapPropertySet Texture::ms_propertiesSet(Texture::ms_propertiesArray, SORVO_COUNT_OF(Texture::ms_propertiesArray));

RefPtr<AnonymousType> Texture::InternalGetSize(const AnonymousType&) const {
    // Width and height are read only when an image is loaded; both branches yield a
    // Vector2D<short>, which fixes the type MakeValue creates.
    return MakeValue(IsValid() ? Vector2D<short>(GetWidth(), GetHeight()) : Trait<Vector2D<short>>::InvalidValue);
}

RefPtr<AnonymousType> Texture::InternalGetIsValid(const AnonymousType&) const { return MakeValue(IsValid()); }

}  // namespace sorvo
