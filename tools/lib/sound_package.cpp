/*
 * Lays a package description out as one block of bytes and can report where its sections landed.
 * Write appends from front to back, so the offsets in Layout are simply the buffer's size at the
 * moment a section begins. The streamed names are gathered in a block of their own first, because
 * their total size stands ahead of them. Sample makes a small description that can be passed to
 * Write.
 */
#include "tools/lib/sound_package.h"

#include <map>

namespace sound_package {

// The buffer grows when the four bytes reach past its end, which makes writing at its size an
// append. The value 0x01020304 is stored as 04 03 02 01.
void PutLE32(Bytes& bytes, size_t at, uint32_t value) {
    if (bytes.size() < at + 4) bytes.resize(at + 4);
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

namespace {
void Append32(Bytes& bytes, uint32_t value) { PutLE32(bytes, bytes.size(), value); }
}  // namespace

Bytes Write(const Package& package, Layout* layout) {
    Layout at;
    // Header bytes that are not set below stay zero.
    Bytes out(64, 0);
    out[0] = package.versionByte0;
    out[1] = package.major;
    out[2] = package.minor;
    out[3] = package.versionByte3;
    // Eight bytes an object, so the three objects of Sample give 24.
    PutLE32(out, at.tableSize, static_cast<uint32_t>(8 * package.objects.size()));
    for (const Object& object : package.objects) {
        Append32(out, object.id);
        Append32(out, static_cast<uint32_t>(object.image.size()));
    }
    // The images follow one another in table order without padding, so an image's place is the sum
    // of the sizes before it.
    for (const Object& object : package.objects) out.insert(out.end(), object.image.begin(), object.image.end());

    at.streamed = out.size();
    std::map<std::string, uint32_t> nameAt;
    Bytes names;
    // A name is appended the first time it is met, and later entries reuse its offset. Both
    // entries of Sample name "stream7.bin", so the block holds 12 bytes with the final zero and
    // both get offset 0.
    for (const Streamed& entry : package.streamed)
        if (nameAt.emplace(entry.file, static_cast<uint32_t>(names.size())).second) {
            names.insert(names.end(), entry.file.begin(), entry.file.end());
            names.push_back(0);
        }
    Append32(out, static_cast<uint32_t>(package.streamed.size()));
    Append32(out, static_cast<uint32_t>(names.size()));
    out.insert(out.end(), names.begin(), names.end());
    at.entries = out.size();
    for (const Streamed& entry : package.streamed) {
        Append32(out, entry.id);
        // The loop above has entered every file name, so this lookup does not add one.
        Append32(out, nameAt[entry.file]);
        Append32(out, entry.offset);
        Append32(out, entry.size);
    }

    at.huge = out.size();
    Bytes huge;
    for (const std::string& name : package.huge) {
        huge.insert(huge.end(), name.begin(), name.end());
        huge.push_back(0);
    }
    Append32(out, static_cast<uint32_t>(package.huge.size()));
    Append32(out, static_cast<uint32_t>(huge.size()));
    out.insert(out.end(), huge.begin(), huge.end());
    at.end = out.size();
    if (layout) *layout = at;
    return out;
}

// The kind is joined to first by a bitwise or, so first has to leave the top four bits clear. With
// 0x10 the streamed entries are 0x50000010 and 0x50000011, the second beginning at byte 4096 where
// the first ends.
Package Sample(uint32_t first, const std::string& huge) {
    namespace so = sound_objects;
    const uint32_t data = so::kSoundDataKind | first, resource = so::kResourceKind | first, event = so::kEventKind | first;
    Package package;
    package.objects.push_back({data, so::Bao(so::kSoundDataKind, so::ToneBody(440, 0.01))});
    package.objects.push_back({resource, so::Bao(so::kResourceKind, so::ResourceBody(so::SampleResource(resource, data)))});
    package.objects.push_back({event, so::Bao(so::kEventKind, so::EventBody(so::PlayEvent(first, resource)))});
    package.streamed.push_back({0x50000000u | first, "stream7.bin", 0, 4096});
    package.streamed.push_back({0x50000000u | (first + 1), "stream7.bin", 4096, 2048});
    if (!huge.empty()) package.huge.push_back(huge);
    return package;
}

}  // namespace sound_package
