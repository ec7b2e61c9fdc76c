/*
 * Decodes uncompressed TGA pictures from a file and manages the storage of pictures and palettes.
 * bLoad takes the header field by field, refuses what it cannot represent and checks that the
 * announced bytes exist; only then does it point pixels and palette into the file and let Convert
 * rewrite them in place. The file must therefore outlive any use of the decoded data. Convert
 * finds the header through a file-wide pointer, so only one decoding can run at a time.
 */
#include "render/texture/image.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/memblock.h"
#include "foundation/mfile.h"
#include "render/texture/texutils.h"

namespace {

constexpr int kHeaderSize = 18;
constexpr int kMaxMapEntries = 256;

// The header being decoded (null outside IMG_Targa::bLoad).
const TGA_Header* gpstHeader = nullptr;

// Sets gpstHeader for the length of one bLoad; the destructor clears it on every early return, so
// it never outlives the header it points to.
struct HeaderScope {
    explicit HeaderScope(const TGA_Header* p) { gpstHeader = p; }
    ~HeaderScope() { gpstHeader = nullptr; }
};

// A file word (little-endian A-R-G-B 1-5-5-5) as the big-endian word of the linear layout, whose
// outer fields are exchanged (red in bits 0-4).
void ConvertWords16(unsigned char* p, long lCount) {
    for (long i = 0; i < lCount; ++i, p += 2) {
        const unsigned int w = p[0] | (static_cast<unsigned int>(p[1]) << 8);
        // Alpha (bit 15) and green (bits 5-9) stay where they are; the two outer five-bit fields
        // change places. Pure red 0x7C00, stored in the file as 00 7C, becomes 0x001F and is
        // written high byte first as 00 1F.
        const unsigned int x = (w & 0x83E0u) | ((w & 0x1Fu) << 10) | ((w >> 10) & 0x1Fu);
        p[0] = static_cast<unsigned char>(x >> 8);
        p[1] = static_cast<unsigned char>(x);
    }
}

}  // namespace

// ---- IMG_Clut, IMG_Image --------------------------------------------------------------------------------

IMG_Clut::~IMG_Clut() {
    if (m_bOwned) std::free(m_pucData);
}

void IMG_Clut::Init(int iCount, E3D_EPixelFormat eFormat) {
    switch (eFormat) {
        case E3D_PF_RGB16:
        case E3D_PF_RGBA16:
        case E3D_PF_RGB1A16: m_iEntrySize = 2; break;
        case E3D_PF_RGBA32: m_iEntrySize = 4; break;
        case E3D_PF_RGB24: m_iEntrySize = 3; break;
        default: break;
    }
    // Only a block from an earlier Init is freed; entries that point into a file have m_bOwned
    // false and are just dropped.
    if (m_bOwned) std::free(m_pucData);
    const size_t uiBytes = iCount > 0 ? static_cast<size_t>(iCount) * static_cast<size_t>(m_iEntrySize) : 0;
    // At least one byte is requested, so a null result means a failed allocation and not an empty
    // palette.
    m_pucData = static_cast<unsigned char*>(std::calloc(uiBytes ? uiBytes : 1, 1));
    m_bOwned = m_pucData != nullptr;
    m_iCount = m_pucData ? iCount : 0;
    m_eFormat = eFormat;
}

IMG_Image::~IMG_Image() {
    if (m_pucData) vFreeing(m_pucData);
}

// ---- IMG_Targa ------------------------------------------------------------------------------------------

IMG_Targa::~IMG_Targa() {
    // This body runs before the base destructor, which would otherwise pass a pointer into the
    // file to vFreeing.
    m_pucData = nullptr;
    m_oClut.m_pucData = nullptr;
}

// Formats the reason into the object's own buffer, cut after 95 characters, and drops the data
// pointers so that a refused picture offers no half-decoded data. The constant false lets bLoad
// refuse and return in one statement.
bool IMG_Targa::Refuse(const char* szFormat, ...) {
    va_list args;
    va_start(args, szFormat);
    std::vsnprintf(m_szErrorText, sizeof m_szErrorText, szFormat, args);
    va_end(args);
    m_szError = m_szErrorText;
    m_pucData = nullptr;
    m_oClut.m_pucData = nullptr;
    m_oClut.m_iCount = 0;
    return false;
}

bool IMG_Targa::bLoad(CMFile* poFile) {
    m_szError = nullptr;
    m_pucData = nullptr;
    m_oClut.m_pucData = nullptr;
    m_oClut.m_iCount = 0;
    m_iWidth = m_iHeight = 0;
    m_ePixelFormat = E3D_PF_NONE;
    m_stHeader = TGA_Header{};
    if (!poFile || !poFile->bIsOpen()) return Refuse("no file");
    // Counted from the read position and not from the start, so the picture may begin anywhere in
    // the file.
    const long lAvail = static_cast<long>(poFile->iSize()) - poFile->iGetPos();
    if (lAvail < kHeaderSize) return Refuse("shorter than the %d-byte TGA header", kHeaderSize);

    TGA_Header& h = m_stHeader;
    HeaderScope oScope(&h);
    h.ucIdLength = poFile->cRead();
    h.ucMapType = poFile->cRead();
    h.ucImageType = poFile->cRead();
    h.usMapFirst = static_cast<unsigned short>(poFile->sRead());
    h.usMapLength = static_cast<unsigned short>(poFile->sRead());
    h.ucMapBits = poFile->cRead();
    h.usXOrigin = static_cast<unsigned short>(poFile->sRead());
    h.usYOrigin = static_cast<unsigned short>(poFile->sRead());
    h.usWidth = static_cast<unsigned short>(poFile->sRead());
    h.usHeight = static_cast<unsigned short>(poFile->sRead());
    h.ucDepth = poFile->cRead();
    h.ucDescriptor = poFile->cRead();

    if (h.ucImageType == 0) return Refuse("holds no image (type 0)");
    int iMapEntrySize = 0;
    switch (h.ucImageType) {
        case 1:
            if (h.ucDepth != 8) return Refuse("colour-mapped image of depth %d (8 is supported)", h.ucDepth);
            if (h.ucMapBits != 24 && h.ucMapBits != 32)
                return Refuse("colour map of %d-bit entries (24 and 32 are supported)", h.ucMapBits);
            if (h.usMapLength > kMaxMapEntries)
                return Refuse("colour map of %d entries (at most %d)", h.usMapLength, kMaxMapEntries);
            iMapEntrySize = h.ucMapBits / 8;
            m_ePixelFormat = E3D_PF_PAL8;
            break;
        case 2:
            switch (h.ucDepth) {
                case 16: m_ePixelFormat = E3D_PF_RGB1A16; break;
                case 24: m_ePixelFormat = E3D_PF_RGB24; break;
                case 32: m_ePixelFormat = E3D_PF_RGBA32; break;
                default: return Refuse("true-colour image of depth %d (16, 24 and 32 are supported)", h.ucDepth);
            }
            break;
        case 3:
            if (h.ucDepth != 8) return Refuse("grey image of depth %d (8 is supported)", h.ucDepth);
            m_ePixelFormat = E3D_PF_ALPHA;
            break;
        default: return Refuse("unsupported image type %d (compressed or unknown)", h.ucImageType);
    }
    if (h.usWidth == 0 || h.usHeight == 0) return Refuse("empty image (%d x %d)", h.usWidth, h.usHeight);

    // Everything the header announces must lie inside the file: it is changed in place.
    const long lMapBytes = iMapEntrySize ? static_cast<long>(h.usMapLength) * iMapEntrySize : 0;
    // For 4 x 2 pixels of 24 bits this is 24 bytes; with no identification field and no map, 18 +
    // 24 = 42 bytes must be available.
    const long lPixelBytes = static_cast<long>(h.usWidth) * h.usHeight * (h.ucDepth / 8);
    if (kHeaderSize + h.ucIdLength + lMapBytes + lPixelBytes > lAvail)
        return Refuse("%ld bytes announced, the file has %ld", kHeaderSize + h.ucIdLength + lMapBytes + lPixelBytes,
                      lAvail);

    m_iWidth = h.usWidth;
    m_iHeight = h.usHeight;
    // The header reads end at byte 18. The identification field, the map and the pixels follow in
    // that order, so the seek and the two reads cannot be exchanged.
    poFile->Seek(1, h.ucIdLength);
    if (iMapEntrySize) {
        m_oClut.m_iCount = h.usMapLength;
        m_oClut.m_iEntrySize = iMapEntrySize;
        m_oClut.m_eFormat = iMapEntrySize == 3 ? E3D_PF_RGB24 : E3D_PF_RGBA32;
        m_oClut.m_pucData = static_cast<unsigned char*>(poFile->pRead(static_cast<int>(lMapBytes), nullptr));
    }
    m_pucData = reinterpret_cast<unsigned char*>(poFile->pcRead(static_cast<int>(lPixelBytes), nullptr));
    // A map of 0 entries passes even with a null pointer, since it has no bytes to read.
    if (!m_pucData || (iMapEntrySize && lMapBytes && !m_oClut.m_pucData)) return Refuse("cut short");

    // A second pass over the same bytes would exchange the channels and turn the rows again, so
    // bytes that are already converted are left alone.
    if (!poFile->bIsConverted()) Convert();
    poFile->MarkModified();
    return true;
}

// Channel order, 16-bit words and row order of the file into the linear layout, in place.
void IMG_Targa::Convert() {
    const unsigned int w = static_cast<unsigned int>(m_iWidth), h = static_cast<unsigned int>(m_iHeight);
    const unsigned int uiBytes = gpstHeader->ucDepth / 8;
    switch (m_ePixelFormat) {
        case E3D_PF_RGB1A16: ConvertWords16(m_pucData, static_cast<long>(w) * h); break;
        case E3D_PF_RGB24:
        case E3D_PF_RGBA32: CTexUtils::SwapRBChannels(m_pucData, w * h, uiBytes); break;
        // The pixels are indices, so only the map's entries have channels to exchange; the flips
        // below still move the indices.
        case E3D_PF_PAL8:
            if (m_oClut.m_pucData)
                CTexUtils::SwapRBChannels(m_oClut.m_pucData, static_cast<unsigned int>(m_oClut.m_iCount),
                                          static_cast<unsigned int>(m_oClut.m_iEntrySize));
            break;
        default: break;
    }
    // The shift drops the low four bits and leaves the corner where the first pixel lies: 0 bottom
    // left, 1 bottom right, 2 top left, 3 top right. A descriptor of 0x28 gives 2, which is
    // already the linear order and needs no flip.
    switch (gpstHeader->ucDescriptor >> 4) {
        case 0: CTexUtils::FlipVertical(m_pucData, w, h, uiBytes); break;
        case 1:
            CTexUtils::FlipVertical(m_pucData, w, h, uiBytes);
            CTexUtils::FlipHorizontal(m_pucData, w, h, uiBytes);
            break;
        case 3: CTexUtils::FlipHorizontal(m_pucData, w, h, uiBytes); break;
        default: break;
    }
}
