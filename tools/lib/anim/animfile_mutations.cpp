/*
 * Makes altered copies of a well-formed file, using the chunk spans and field marks recorded with
 * it to find what to change. Mutations runs four passes over one Collector, and each appends to
 * the same list. Every mutant starts from the original bytes, so changes never add up. The damaged
 * flag is false where the altered file should still load.
 */
#include "tools/lib/anim/animfile_mutations.h"

#include <cstdio>

namespace animfile {

namespace {

const uint32_t kMax = 0xFFFFFFFFu;

uint32_t Get(const AnimFile& file, size_t offset) { return KCore::Endian::ReadUInt32(&file.bytes[offset], file.endian); }

uint16_t Get16(const AnimFile& file, size_t offset) {
    return KCore::Endian::ReadUInt16(&file.bytes[offset], file.endian);
}

// The offset keeps names apart when a chunk has several fields of the same kind; a first chunk's
// size field gives "chunk0.size+1@12".
std::string At(const char* what, size_t chunk, size_t offset) {
    char text[96];
    std::snprintf(text, sizeof text, "chunk%zu.%s@%zu", chunk, what, offset);
    return text;
}

// Holds references only, so the file and the list must outlive it, as they do within Mutations.
struct Collector {
    const AnimFile& file;
    std::vector<Mutant>& out;

    // The file with one u32 replaced.
    void Word(const std::string& name, size_t offset, uint32_t value, bool damaged = true) {
        std::vector<uint8_t> bytes = file.bytes;
        // Written in the file's own byte order, so the reader sees exactly the intended value.
        KCore::Endian::WriteUInt32(&bytes[offset], value, file.endian);
        out.push_back({name, bytes, damaged});
    }
    void Half(const std::string& name, size_t offset, uint16_t value) {
        std::vector<uint8_t> bytes = file.bytes;
        KCore::Endian::WriteUInt16(&bytes[offset], value, file.endian);
        out.push_back({name, bytes, true});
    }
    void Byte(const std::string& name, size_t offset, uint8_t value) {
        std::vector<uint8_t> bytes = file.bytes;
        bytes[offset] = value;
        out.push_back({name, bytes, true});
    }
    // The file with a chunk put right after the header.
    void Insert(const std::string& name, const AnimFile& chunk) {
        // The first 8 bytes are the file header. The chunk arrives as a whole file, so its own
        // header is skipped, and its byte order must match the target's.
        std::vector<uint8_t> bytes(file.bytes.begin(), file.bytes.begin() + 8);
        bytes.insert(bytes.end(), chunk.bytes.begin() + 8, chunk.bytes.end());
        bytes.insert(bytes.end(), file.bytes.begin() + 8, file.bytes.end());
        out.push_back({name, bytes, false});
    }
};

void SizeLies(Collector& c) {
    for (size_t i = 0; i < c.file.chunks.size(); ++i) {
        // The size is the second word of a chunk's header: a chunk at offset 8 has it at 12.
        const size_t at = c.file.chunks[i].offset + 4;
        const uint32_t size = Get(c.file, at);
        c.Word(At("size+1", i, at), at, size + 1);
        // A size of 0 is skipped because 0 - 1 would wrap to the same value as size=max.
        if (size) c.Word(At("size-1", i, at), at, size - 1);
        c.Word(At("size=max", i, at), at, kMax);
    }
}

void FieldLies(Collector& c) {
    for (const FieldMark& mark : c.file.marks) {
        // Remembers where this mark's mutants begin, so that the loop at the end resets the flag
        // on these alone.
        const size_t at = mark.offset, first = c.out.size();
        const uint32_t value = Get(c.file, at);
        switch (mark.field) {
        case FIELD_COUNT:
            c.Word(At("count=max", mark.chunk, at), at, kMax);
            c.Word(At("count+1", mark.chunk, at), at, value + 1);
            break;
        case FIELD_RESERVE: c.Word(At("count=max", mark.chunk, at), at, kMax); break;
        case FIELD_KEYCOUNT:
            // The first count that no longer fits 16 bits.
            c.Word(At("keys=65536", mark.chunk, at), at, 65536);
            c.Word(At("keys=max", mark.chunk, at), at, kMax);
            break;
        case FIELD_NODEINDEX:
            // For this field the limit is the node's own index, so limit + 1 names a node that
            // comes later. The last case stops at kMax - 1 because kMax itself is the valid parent
            // of a root.
            c.Word(At("parent=self", mark.chunk, at), at, mark.limit);
            c.Word(At("parent=next", mark.chunk, at), at, mark.limit + 1);
            c.Word(At("parent=max-1", mark.chunk, at), at, kMax - 1);
            break;
        case FIELD_QUATERNION: {
            std::vector<uint8_t> bytes = c.file.bytes;
            // Sixteen bytes are the four floats; zero bytes read as 0.0 in either byte order.
            for (size_t k = 0; k < 16; ++k) bytes[at + k] = 0;
            c.out.push_back({At("zeroquat", mark.chunk, at), bytes, false});
            break;
        }
        case FIELD_STRING:
            c.Word(At("strlen=max", mark.chunk, at), at, kMax);
            c.Word(At("strlen+1", mark.chunk, at), at, value + 1);
            break;
        case FIELD_COUNT16:
            c.Half(At("count16=max", mark.chunk, at), at, 0xFFFF);
            // The cast keeps 16 bits, so a count of 65535 would wrap to 0.
            c.Half(At("count16+1", mark.chunk, at), at, static_cast<uint16_t>(Get16(c.file, at) + 1));
            break;
        case FIELD_INDEX:
            // The limit is the first index out of range: with five nodes it is 5.
            c.Word(At("index=limit", mark.chunk, at), at, mark.limit);
            c.Word(At("index=max-1", mark.chunk, at), at, kMax - 1);
            break;
        case FIELD_INDEX16:
            c.Half(At("index16=limit", mark.chunk, at), at, static_cast<uint16_t>(mark.limit));
            c.Half(At("index16=max-1", mark.chunk, at), at, 0xFFFE);
            break;
        case FIELD_WEIGHTRANGE: {
            std::vector<uint8_t> bytes = c.file.bytes;
            // The range is two floats in a row, minimum then maximum, both pushed outside 0 to 1.
            KCore::Endian::WriteFloat(&bytes[at], -1.0f, c.file.endian);
            KCore::Endian::WriteFloat(&bytes[at + 4], 2.0f, c.file.endian);
            c.out.push_back({At("weights=-1..2", mark.chunk, at), bytes, true});
            break;
        }
        }
        // Values the reader mends or drops leave the file loadable.
        if (!mark.damaging)
            for (size_t i = first; i < c.out.size(); ++i) c.out[i].damaged = false;
    }
}

// Inserts a well-formed chunk of another file kind, then one of an unknown kind. Actor files get a
// sub-motion; motion and morph files get a node.
void KindLies(Collector& c) {
    if (c.file.kind == FILE_ACTOR) {
        Writer other(FILE_MOTION, c.file.endian);
        SubMotionRecord sub;
        sub.name = "foreign";
        sub.rotKeys.push_back({0.0f, Quat()});
        other.SubMotionChunk(sub);
        c.Insert("foreign", other.GetFile());
    } else {
        Writer other(FILE_ACTOR, c.file.endian);
        NodeRecord node;
        node.name = "foreign";
        other.NodeChunk(1, node);
        c.Insert("foreign", other.GetFile());
    }
    Writer unknown(c.file.kind, c.file.endian);
    unknown.RawChunk(7, 3, 4, {1, 2, 3, 4});
    c.Insert("unknown", unknown.GetFile());
}

void HeaderLies(Collector& c) {
    c.Byte("magic", 0, 'Y');
    c.Byte("version", 5, 1);
    c.Byte("endian", 6, 2);
    if (c.file.kind == FILE_ACTOR) c.Byte("order", 7, 2);
    if (!c.file.chunks.empty() && c.file.chunks.back().size) {
        const ChunkSpan& last = c.file.chunks.back();
        // Ends the file halfway through the last chunk's data, after its 12-byte header: a size of
        // 10 leaves 5 bytes. A last chunk without data is skipped, since nothing could be cut from
        // it.
        const size_t cut = last.offset + 12 + last.size / 2;
        c.out.push_back({"cut", std::vector<uint8_t>(c.file.bytes.begin(), c.file.bytes.begin() + cut), true});
    }
}

}  // namespace

std::vector<Mutant> Mutations(const AnimFile& file) {
    std::vector<Mutant> out;
    Collector c{file, out};
    HeaderLies(c);
    SizeLies(c);
    FieldLies(c);
    KindLies(c);
    return out;
}

}  // namespace animfile
