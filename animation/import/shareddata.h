// Data shared between the chunk processors of one load.
//
// Each load makes its own list holding one SharedHelperData: the buffer every string of the load
// is read into, and what the processors and the chunk loop record about a damaged chunk. Nested
// loads have their own list, so they share nothing with the outer load.
#pragma once

#include "animation/core/array.h"
#include "animation/core/endian.h"
#include "animation/core/memory.h"

namespace KCore {
class Stream;
}

namespace Kinema {

class SharedData {
public:
    KCORE_MEMORY_CATEGORY(600)

    virtual ~SharedData() {}
    virtual unsigned int GetType() const = 0;
    virtual void Reset() {}
};

class SharedHelperData : public SharedData {
public:
    enum { TYPE_ID = 1 };

    // A 128-byte string buffer.
    SharedHelperData();
    ~SharedHelperData() override { Reset(); }
    unsigned int GetType() const override { return TYPE_ID; }
    // Frees the string buffer.
    void Reset() override;

    // Reads a string (u32 length in the file's order, then its characters) into the buffer of
    // the list's helper and returns it terminated; it stays valid until the next string read of
    // the load. Null when the list has no helper, the length is above maxLength or the stream
    // ends first.
    static const char* ReadString(KCore::Stream* stream, KCore::Array<SharedData*>& sharedData,
                                  KCore::Endian::EEndianType endian, unsigned int maxLength = 0xFFFFFFFEu);

    // Why the current chunk is damaged (the first reason given wins), until the chunk loop takes
    // it.
    void SetFailure(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool HasFailure() const { return mFailure[0] != 0; }
    const char* GetFailure() const { return mFailure; }
    void ClearFailure() { mFailure[0] = 0; }

    // The load ended on a damaged chunk (its ID, version and header offset).
    bool mPartial = false;
    unsigned int mPartialChunkID = 0;
    unsigned int mPartialChunkVersion = 0;
    unsigned int mPartialOffset = 0;
    char mPartialReason[200] = {0};
    // The skeleton came from a nodes chunk (node chunks may not add to it).
    bool mNodesChunkRead = false;

private:
    char* mBuffer;
    unsigned int mCapacity;
    char mFailure[200];
};

}  // namespace Kinema
