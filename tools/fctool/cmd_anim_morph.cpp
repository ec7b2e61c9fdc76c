// fctool anim morph NAME [--json]: a morph target of the coach (level 0): its range, phoneme sets,
// node transformations and deform datas (node, range, records with their stored 16-bit position
// offsets), as text or as JSON.
#include <cstdio>
#include <cstring>
#include <memory>

#include "animation/library/actor.h"
#include "animation/library/node.h"
#include "animation/library/pmorphsetup.h"
#include "animation/library/pmorphtarget.h"
#include "tools/fctool/anim_command.h"
#include "tools/lib/anim/coach.h"
#include "tools/lib/anim/library_scope.h"

namespace cmd_anim_morph {

namespace {

// Looks up one morph target of the coach by name and prints it to stdout. RunMorph reads the
// arguments, starts the library, builds the actor and finds the target in the morph setup of level
// 0, then hands both to PrintJson or PrintText. The printers need the actor as well as the target,
// because transformations and deform datas hold node indices and only the actor can turn these
// into names.
typedef Kinema::PMorphTargetStandard Target;

// An index past the actor's last node gives an empty name, so the rest of the entry is still
// printed.
const char* NodeName(Kinema::Actor& actor, unsigned int index) {
    return index < actor.GetNumNodes() ? actor.GetNode(index)->GetName() : "";
}

void PrintJson(Kinema::Actor& actor, const Target& target) {
    // Nine significant digits are enough to read a 32-bit float back unchanged; PrintText makes do
    // with the six of %g. The phoneme string is used within this one statement, so even a
    // temporary string object lives until printf has read it.
    std::printf("{\"name\":\"%s\",\"range\":[%.9g,%.9g],\"phonemes\":\"%s\",\n\"transformations\":[", target.GetName(),
                target.GetRangeMin(), target.GetRangeMax(), Target::GetPhonemeSetString(target.GetPhonemeSets()).AsChar());
    for (unsigned int i = 0; i < target.GetNumTransformations(); ++i) {
        const Target::Transformation& t = target.GetTransformation(i);
        // The comma goes before each entry but the first, so an empty list still closes as valid
        // "[]".
        std::printf("%s{\"node\":\"%s\",\"rot\":[%.9g,%.9g,%.9g,%.9g],\"pos\":[%.9g,%.9g,%.9g]}", i ? "," : "",
                    NodeName(actor, t.mNodeIndex), t.mRotation.x, t.mRotation.y, t.mRotation.z, t.mRotation.w,
                    t.mPosition.x, t.mPosition.y, t.mPosition.z);
    }
    std::printf("],\n\"deform\":[");
    for (unsigned int d = 0; d < target.GetNumDeformDatas(); ++d) {
        const Target::DeformData* data = target.GetDeformData(d);
        std::printf("%s\n{\"node\":\"%s\",\"min\":%.9g,\"max\":%.9g,\"records\":[", d ? "," : "",
                    NodeName(actor, data->mNodeIndex), data->mMinValue, data->mMaxValue);
        for (unsigned int k = 0; k < data->mNumVerts; ++k) {
            const Target::VertexDelta& r = data->mDeltas[k];
            // One record is [vertex number, x, y, z], the last three as stored integers, not
            // scaled to the min and max printed above.
            std::printf("%s[%u,%u,%u,%u]", k ? "," : "", r.mVertexNr, r.mPosition.x, r.mPosition.y, r.mPosition.z);
        }
        std::printf("]}");
    }
    std::printf("]}\n");
}

void PrintText(Kinema::Actor& actor, const Target& target) {
    std::printf("morph target \"%s\": range [%g, %g], phoneme sets \"%s\"\n", target.GetName(), target.GetRangeMin(),
                target.GetRangeMax(), Target::GetPhonemeSetString(target.GetPhonemeSets()).AsChar());
    for (unsigned int i = 0; i < target.GetNumTransformations(); ++i) {
        const Target::Transformation& t = target.GetTransformation(i);
        std::printf("transformation of \"%s\": rot (%g, %g, %g, %g) pos offset (%g, %g, %g)\n",
                    NodeName(actor, t.mNodeIndex), t.mRotation.x, t.mRotation.y, t.mRotation.z, t.mRotation.w,
                    t.mPosition.x, t.mPosition.y, t.mPosition.z);
    }
    for (unsigned int d = 0; d < target.GetNumDeformDatas(); ++d) {
        const Target::DeformData* data = target.GetDeformData(d);
        std::printf("deform data of \"%s\": %u records over [%g, %g]\n", NodeName(actor, data->mNodeIndex),
                    data->mNumVerts, data->mMinValue, data->mMaxValue);
    }
}

int RunMorph(int argc, char** argv) {
    const char* name = nullptr;
    bool json = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--json")) {
            json = true;
        } else if (!name && argv[i][0] != '-') {
            name = argv[i];
        } else {
            // A second name or an unknown option clears the name, which leads to the usage text
            // below. The break matters: with "a b c", going on would take "c" as the name.
            name = nullptr;
            break;
        }
    }
    if (!name) {
        std::fprintf(stderr, "usage: fctool anim morph NAME [--json]\n");
        return 2;
    }
    // Declared before the actor, so it is destroyed after it and the library outlives what was
    // built with it.
    coach::LibraryScope library;
    std::unique_ptr<Kinema::Actor> actor(library.IsStarted() ? coach::BuildCoach() : nullptr);
    Kinema::PMorphSetup* setup = actor ? actor->GetMorphSetup(0).GetPointer() : nullptr;
    if (!setup) {
        std::fprintf(stderr, "fctool anim morph: the coach cannot be built\n");
        return 1;
    }
    Kinema::PMorphTarget* target = setup->FindMorphTargetByNameNoCase(name);
    // The type check guards the static_casts below, which verify nothing at run time. A target of
    // another type is reported like an unknown name.
    if (!target || target->GetType() != 1) {
        std::fprintf(stderr, "fctool anim morph: no morph target named '%s'; the targets are:", name);
        for (unsigned int t = 0; t < setup->GetNumMorphTargets(); ++t)
            std::fprintf(stderr, " %s", setup->GetMorphTarget(t)->GetName());
        std::fprintf(stderr, "\n");
        return 2;
    }
    if (json)
        PrintJson(*actor, *static_cast<Target*>(target));
    else
        PrintText(*actor, *static_cast<Target*>(target));
    return 0;
}

}  // namespace

// The help text repeats the usage line in RunMorph, so a new option has to be added to both.
FCTOOL_ANIM_COMMAND(morph, "morph", "NAME [--json]   a morph target of the coach: range, phoneme sets, "
                    "transformations and deform records", RunMorph);

}  // namespace cmd_anim_morph
