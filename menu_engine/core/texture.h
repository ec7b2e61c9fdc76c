// The engine's image: an engine object whose class the platform's back end supplies (its factory
// makes them; the material manager caches them by file name). Published, read only: SIZE (width and
// height, or the invalid (-32768, -32768) when no image is loaded) and IS_VALID.
#pragma once
#include "menu_engine/core/memorypool.h"
#include "menu_engine/document/engineobject.h"

namespace sorvo {

class FileName;

class Texture : public EngineObject {
    SORVO_OBJECT(Texture, EngineObject)
    SORVO_POOLED(Texture)
    SORVO_PROPERTIES(Texture)
    SORVO_ACCEPTS
public:

    // Loads the image file.
    virtual void Load(const FileName* poName, unsigned int uiFlags) = 0;
    // Pixels.
    virtual short GetWidth() const = 0;
    virtual short GetHeight() const = 0;
    // True when an image is loaded.
    virtual bool IsValid() const = 0;

    RefPtr<AnonymousType> InternalGetSize(const AnonymousType& parameter) const;
    RefPtr<AnonymousType> InternalGetIsValid(const AnonymousType& parameter) const;
};

}  // namespace sorvo
