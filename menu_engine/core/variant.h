// The menu engine's tagged value: one of 22 kinds and one payload word. Variants carry the
// parameters of actions, the user data of engine objects and the values the game hands to the
// menu host (the calories chart among them).
//
// The payload is wide enough for a pointer. Numbers and characters are stored in its low bits
// (the rest cleared); kinds 10, 16 and 19 own a copy of their string or text reference on the
// engine heap, freed by the variant; the links of kinds 17, 18 and 21 are freed by the user-data
// item that holds them; fonts, textures and pointers are only referred to.
//
// The numeric getters read the payload as their own type whatever the kind. The getters of owned
// objects and pointers answer only for their own kind (empty or null otherwise), so a number is
// never taken for a pointer.
#pragma once
#include <cstdint>

#include "menu_engine/core/basicstring.h"
#include "menu_engine/core/screencolor.h"
#include "menu_engine/core/stringresourceid.h"

namespace sorvo {

class Font;
class FullLink;
class Texture;

class Variant {
public:
    enum Type : unsigned int {
        TYPE_UNDEFINED = 0,
        TYPE_UINT32 = 1,
        TYPE_INT32 = 2,
        TYPE_UINT16 = 3,
        TYPE_INT16 = 4,
        TYPE_UINT8 = 5,
        TYPE_INT8 = 6,
        TYPE_FLOAT32 = 7,
        TYPE_CHAR = 8,
        TYPE_WCHAR = 9,
        TYPE_WSTRING = 10,
        TYPE_ENUM = 11,
        TYPE_BOOL = 12,
        TYPE_COLOR = 13,
        TYPE_FONT = 14,
        TYPE_TEXTURE = 15,
        TYPE_STRING = 16,
        TYPE_AREA_LINK = 17,
        TYPE_ELEMENT_LINK = 18,
        TYPE_STRING_RESOURCE = 19,
        TYPE_POINTER = 20,
        TYPE_KEYFRAME_LINK = 21,
        TYPE_COUNT = 22,
    };

    Variant() = default;
    Variant(const Variant& o) { *this = o; }
    virtual ~Variant() { FreeContent(); }
    // Takes the other's kind and value (owned strings and text references copied, links and
    // pointers shared); a kind of 22 or more leaves this variant as it was.
    Variant& operator=(const Variant& o);

    unsigned int GetType() const { return m_uiType; }
    // Frees what the variant owns (kinds 10, 16, 19); the kind stays as it is.
    void FreeContent();
    void Clear() { SetUndefined(); }
    void SetUndefined();

    void SetUInt32(unsigned int ui) { SetWord(TYPE_UINT32, ui); }
    void SetInt32(int i) { SetWord(TYPE_INT32, static_cast<uint32_t>(i)); }
    void SetUInt16(unsigned short us) { SetWord(TYPE_UINT16, us); }
    void SetInt16(short s) { SetWord(TYPE_INT16, static_cast<uint16_t>(s)); }
    void SetUInt8(unsigned char uc) { SetWord(TYPE_UINT8, uc); }
    void SetInt8(signed char c) { SetWord(TYPE_INT8, static_cast<uint8_t>(c)); }
    void SetFloat32(float f);
    void SetChar(char c) { SetWord(TYPE_CHAR, static_cast<unsigned char>(c)); }
    void SetWChar(unsigned short us) { SetWord(TYPE_WCHAR, us); }
    void InternalSetEnum(int i) { SetWord(TYPE_ENUM, static_cast<uint32_t>(i)); }
    void SetBool(bool b) { SetWord(TYPE_BOOL, b ? 1u : 0u); }
    void SetColor(const ScreenColor& color) { SetWord(TYPE_COLOR, color.GetValue()); }
    void SetConstFont(const Font* poFont) { SetWord(TYPE_FONT, reinterpret_cast<uintptr_t>(poFont)); }
    void SetTextureHandle(Texture* poTexture) { SetWord(TYPE_TEXTURE, reinterpret_cast<uintptr_t>(poTexture)); }
    void SetAreaFullLink(FullLink* poLink) { SetWord(TYPE_AREA_LINK, reinterpret_cast<uintptr_t>(poLink)); }
    void SetElementFullLink(FullLink* poLink) { SetWord(TYPE_ELEMENT_LINK, reinterpret_cast<uintptr_t>(poLink)); }
    void SetKeyframeFullLink(FullLink* poLink) { SetWord(TYPE_KEYFRAME_LINK, reinterpret_cast<uintptr_t>(poLink)); }
    void SetPointer(void* pv) { SetWord(TYPE_POINTER, reinterpret_cast<uintptr_t>(pv)); }
    // The owned kinds: assigned in place when the variant holds the kind already, else a new copy.
    // Without memory for the copy the variant is left undefined.
    void SetWString(const BasicString<unsigned short>& s);
    void SetString(const BasicString<char>& s);
    void SetStringResourceExternalId(const StringResourceExternalId& r);

    unsigned int GetUInt32() const { return static_cast<uint32_t>(m_uPayload); }
    int GetInt32() const { return static_cast<int32_t>(static_cast<uint32_t>(m_uPayload)); }
    unsigned short GetUInt16() const { return static_cast<uint16_t>(m_uPayload); }
    short GetInt16() const { return static_cast<int16_t>(static_cast<uint16_t>(m_uPayload)); }
    unsigned char GetUInt8() const { return static_cast<uint8_t>(m_uPayload); }
    signed char GetInt8() const { return static_cast<int8_t>(static_cast<uint8_t>(m_uPayload)); }
    float GetFloat32() const;
    char GetChar() const { return static_cast<char>(static_cast<uint8_t>(m_uPayload)); }
    unsigned short GetWChar() const { return static_cast<uint16_t>(m_uPayload); }
    int InternalGetEnum() const { return GetInt32(); }
    bool GetBool() const { return static_cast<uint8_t>(m_uPayload) != 0; }
    ScreenColor GetColor() const { return ScreenColor(GetUInt32()); }

    // Of their own kind only: empty, an invalid reference or null for any other.
    const BasicString<unsigned short>& GetWString() const;
    const BasicString<char>& GetString() const;
    const StringResourceExternalId& GetStringResourceExternalId() const;
    const Font* GetConstFont() const { return static_cast<const Font*>(PointerOf(TYPE_FONT)); }
    Texture* GetTextureHandle() const { return static_cast<Texture*>(PointerOf(TYPE_TEXTURE)); }
    FullLink* GetAreaFullLink() const { return static_cast<FullLink*>(PointerOf(TYPE_AREA_LINK)); }
    FullLink* GetElementFullLink() const { return static_cast<FullLink*>(PointerOf(TYPE_ELEMENT_LINK)); }
    FullLink* GetKeyframeFullLink() const { return static_cast<FullLink*>(PointerOf(TYPE_KEYFRAME_LINK)); }
    void* GetPointer() const { return PointerOf(TYPE_POINTER); }

private:
    void SetWord(unsigned int uiType, uintptr_t uWord) {
        FreeContent();
        m_uiType = uiType;
        m_uPayload = uWord;
    }
    void* PointerOf(unsigned int uiType) const {
        return m_uiType == uiType ? reinterpret_cast<void*>(m_uPayload) : nullptr;
    }
    template <class T>
    void SetOwned(unsigned int uiType, const T& value);
    template <class T>
    T* Owned(unsigned int uiType) const {
        return m_uiType == uiType ? reinterpret_cast<T*>(m_uPayload) : nullptr;
    }

    unsigned int m_uiType = TYPE_UNDEFINED;
    uintptr_t m_uPayload = 0;
};

}  // namespace sorvo
