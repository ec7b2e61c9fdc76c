/*
 * Turns the raw bytes of a chunk body into checked values and moves decoded vectors and rotations
 * to the library's axes. ChunkReader keeps no position of its own: its reads compare what they
 * need with the file's position and size, so consecutive calls walk the body in order. A check
 * that does not hold goes through Fail, which stores a reason in the load's SharedHelperData and
 * returns false, so callers can return its result directly.
 */
#include "animation/import/chunkprocessor.h"

#include <cstdarg>
#include <cstdio>

#include "animation/core/coordsys.h"
#include "animation/core/stream.h"
#include "animation/core/system.h"
#include "animation/import/shareddata.h"

namespace Kinema {

namespace {

const KCore::CoordinateSystem* CurrentCoordinateSystem() {
    return KCore::gKCore ? KCore::gKCore->GetCoordinateSystem() : nullptr;
}

}  // namespace

void ChunkProcessor::ConvertVector3(KCore::TVector3<float>* vectors, unsigned int count) {
    if (const KCore::CoordinateSystem* system = CurrentCoordinateSystem()) system->ConvertVector3(vectors, count);
}

void ChunkProcessor::ConvertScale(KCore::TVector3<float>* scales, unsigned int count) {
    if (const KCore::CoordinateSystem* system = CurrentCoordinateSystem()) system->ConvertScale(scales, count);
}

void ChunkProcessor::ConvertQuaternion(KCore::TQuaternion<float>* quaternions, unsigned int count) {
    if (const KCore::CoordinateSystem* system = CurrentCoordinateSystem()) system->ConvertQuaternion(quaternions, count);
    // Runs with or without a coordinate system, so the normalised form with w of at least 0 holds
    // in both cases.
    for (unsigned int i = 0; i < count; ++i) {
        KCore::TQuaternion<float>& q = quaternions[i];
        q.Normalize();
        // Negating all four components leaves the rotation unchanged: (0, 0, 0, -1) and (0, 0, 0,
        // 1) turn a vector alike.
        if (q.w < 0.0f) q = KCore::TQuaternion<float>(-q.x, -q.y, -q.z, -q.w);
    }
}

KCore::TMatrix<float> FileRecord::Matrix(unsigned int offset) const {
    KCore::TMatrix<float> m;
    for (unsigned int i = 0; i < 16; ++i) m.m[i] = F32(offset + 4 * i);
    return m;
}

ChunkReader::ChunkReader(KCore::File* file, KCore::Array<SharedData*>& sharedData, KCore::Endian::EEndianType endian)
    : mFile(file),
      mSharedData(sharedData),
      mEndian(endian),
      mHelper(static_cast<SharedHelperData*>(Importer::FindSharedData(sharedData, SharedHelperData::TYPE_ID))) {}

unsigned int ChunkReader::Left() const {
    const unsigned int pos = mFile->GetPos(), size = mFile->GetFileSize();
    // A position at or past the end gives 0 instead of an unsigned difference that wraps to a huge
    // count.
    return pos < size ? size - pos : 0;
}

bool ChunkReader::Read(unsigned char* out, unsigned int n, const char* what) {
    if (Left() < n || mFile->Read(out, n) != n) return Fail("the chunk ends inside %s", what);
    return true;
}

bool ChunkReader::ReadU32(uint32_t& value, const char* what) {
    unsigned char word[4];
    if (!Read(word, 4, what)) return false;
    value = KCore::Endian::ReadUInt32(word, mEndian);
    return true;
}

bool ChunkReader::ReadF32(float& value, const char* what) {
    unsigned char word[4];
    if (!Read(word, 4, what)) return false;
    value = KCore::Endian::ReadFloat(word, mEndian);
    return true;
}

const char* ChunkReader::ReadString(const char* what) {
    const unsigned int left = Left();
    if (left < 4) {
        Fail("the chunk ends inside %s", what);
        return nullptr;
    }
    // Four bytes are set aside for the string's length, so with 10 bytes left the text may take 6.
    const char* text = SharedHelperData::ReadString(mFile, mSharedData, mEndian, left - 4);
    if (!text) Fail("%s is longer than the %u bytes left", what, left - 4);
    return text;
}

bool ChunkReader::Skip(unsigned long long n, const char* what) {
    // The comparison is made in 64 bits, so the narrowing cast is reached just for values that
    // fit.
    if (n > Left() || !mFile->Forward(static_cast<unsigned int>(n))) return Fail("the chunk ends inside %s", what);
    return true;
}

bool ChunkReader::Fits(unsigned long long count, unsigned long long bytesEach, const char* what) {
    const unsigned long long left = Left();
    // Dividing avoids a product that could overflow. With 100 bytes left and 12 bytes each, 100 /
    // 12 gives 8, so a count of 9 is refused; a bytesEach of 0 passes any count.
    if (bytesEach && count > left / bytesEach)
        return Fail("%s count %llu needs at least %llu bytes, %llu are left", what, count, count * bytesEach, left);
    return true;
}

bool ChunkReader::Fail(const char* format, ...) {
    // The first reason stays, so an outer failure caused by an inner one does not hide the cause.
    if (!mHelper || mHelper->HasFailure()) return false;
    char text[200];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    mHelper->SetFailure("%s", text);
    return false;
}

}  // namespace Kinema
