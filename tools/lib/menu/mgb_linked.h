// Demo packages that reach into one another, and the damaged packages the reader must refuse.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/lib/menu/mgb_writer.h"

namespace menuwriter {

// "shared": materials "stone" (textured) and "wood", the font "Sans16" and its family "shared
// body", the string table "shared words", the button area "shared button" and the area "shared
// frame".
void BuildShared(PackageWriter& writer);
// "linked": a page whose widgets show the areas of "shared" and use its materials, its family, a
// family of its own over the font of "shared" and its strings. Each of those references is
// unresolved when "shared.mgb" is not loaded first.
void BuildLinked(PackageWriter& writer);
// How many references of "linked" reach into "shared".
constexpr unsigned int kLinkedReferences = 7;

// A damaged package: its file name (what it breaks), the reason the reader gives when it refuses
// it (a part of the text), and its bytes.
struct CorpusPackage {
    std::string name;
    std::string reason;
    std::vector<uint8_t> bytes;
};

// One package per kind of damage the reader refuses; false with a message when one cannot be
// built.
bool BuildCorpus(std::vector<CorpusPackage>& out, std::string& error);

}  // namespace menuwriter
