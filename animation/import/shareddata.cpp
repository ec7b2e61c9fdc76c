/*
 * Holds the string buffer of one load and the first reason given for a damaged chunk. The buffer
 * grows to the longest string met and is overwritten by each read, so a caller must finish with
 * one string before reading the next.
 */
#include "animation/import/shareddata.h"

#include <cstdarg>
#include <cstdio>

#include "animation/core/stream.h"
#include "animation/import/importer.h"

namespace Kinema {

namespace {
constexpr unsigned int kInitialCapacity = 128;
}

// A failed allocation leaves the capacity 0, and ReadString then tries again.
SharedHelperData::SharedHelperData() : mBuffer(nullptr), mCapacity(0), mFailure{0} {
    mBuffer = static_cast<char*>(KCore::Allocate(kInitialCapacity, 600));
    if (mBuffer) mCapacity = kInitialCapacity;
}

void SharedHelperData::Reset() {
    KCore::Free(mBuffer);
    mBuffer = nullptr;
    mCapacity = 0;
}

const char* SharedHelperData::ReadString(KCore::Stream* stream, KCore::Array<SharedData*>& sharedData,
                                         KCore::Endian::EEndianType endian, unsigned int maxLength) {
    SharedHelperData* helper = static_cast<SharedHelperData*>(Importer::FindSharedData(sharedData, TYPE_ID));
    if (!helper) return nullptr;
    unsigned char word[4];
    if (stream->Read(word, 4) != 4) return nullptr;
    const unsigned int length = KCore::Endian::ReadUInt32(word, endian);
    // Refuses 0xFFFFFFFF even when maxLength allows it, since length + 1 would wrap to 0.
    if (length > maxLength || length > 0xFFFFFFFEu) return nullptr;
    if (helper->mCapacity < length + 1 || !helper->mBuffer) {
        void* grown = KCore::Realloc(helper->mBuffer, length + 1, 600);
        if (!grown) return nullptr;
        helper->mBuffer = static_cast<char*>(grown);
        helper->mCapacity = length + 1;
    }
    if (stream->Read(helper->mBuffer, length) != length) return nullptr;
    helper->mBuffer[length] = 0;
    return helper->mBuffer;
}

void SharedHelperData::SetFailure(const char* format, ...) {
    if (mFailure[0]) return;
    va_list args;
    va_start(args, format);
    std::vsnprintf(mFailure, sizeof mFailure, format, args);
    va_end(args);
    // HasFailure tests the first character, so an empty message would count as no failure.
    if (!mFailure[0]) std::snprintf(mFailure, sizeof mFailure, "damaged");
}

}  // namespace Kinema
