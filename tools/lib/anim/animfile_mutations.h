// Damaged variants of a written animation file, for robustness tests and fuzz seeds. Each is
// one small change to a valid file, named after what it does, so that each way a reader can be
// misled has a minimal fixture:
//   size+1, size-1, size=max    a chunk whose size field lies
//   count=max, count+1          a count of records of 0xFFFFFFFF or one too many; counts that
//                               only reserve room (roots, children) get 0xFFFFFFFF
//   keys=65536, keys=max        a track's key count beyond what a track holds
//   parent=self, parent=next, parent=max-1
//                               a parent index naming the node itself, a later node, or none
//   zeroquat                    a rotation of (0, 0, 0, 0) (loads: read as the identity)
//   count16=max, count16+1      a u16 count of 0xFFFF or one too many
//   index=limit, index=max-1, index16=limit, index16=max-1
//                               an index one past its table, or far beyond it (node, material,
//                               event type and parameter indices); loads where the reader drops
//                               the item or reads the index as none
//   weights=-1..2               a morph track's weight range beyond [0, 1] (loads: clamped)
//   strlen=max, strlen+1        a string length of 0xFFFFFFFF or one past its text
//   foreign                     a chunk of another file kind put first (an actor's node in a
//                               motion, a sub-motion in an actor; loads: skipped)
//   unknown                     an unknown chunk (ID 7, version 3) put first (loads: skipped)
//   magic, version, endian, order
//                               a header the importer refuses
//   cut                         the file cut in the middle of its last chunk
// The marks name the chunk and the field's offset, e.g. "chunk2.count=max@20".
#pragma once

#include <string>
#include <vector>

#include "tools/lib/anim/animfile_writer.h"

namespace animfile {

struct Mutant {
    std::string name;
    std::vector<uint8_t> bytes;
    // Whether a sound reader must stop on it (end the load partial or refuse the file), or load
    // it whole (a zero rotation read as the identity, a foreign or unknown chunk skipped).
    bool damaged;
};

// Every mutation that applies to the file.
std::vector<Mutant> Mutations(const AnimFile& file);

}  // namespace animfile
