// Demo disc content: until the demo coach and props are made, every actor the game loads is the
// writer's coach, with a plain texture of each of its materials beside it.
//
// The coach's ten outfits ("data/actors/models/FOLDER/MODEL.pak" holding "MODEL.xac" and its
// textures, MODEL "Nerya" or "Ivrel") are the coarse level of the writer's coach on its own, in
// the outfit's colour: the archive is loaded into the workout's general block and the actor's
// library data into its 2 MB fast block, which the full two-level coach (1.9 MB of meshes) would
// not leave room in, and one coarse coach skinned each frame costs the sanitizer builds little.
// The props in "data/gamedata/gamedata.pak" go without their meshes, skins and morph targets
// for now: skinning four coaches a frame costs those builds many times their frame time.
#include <memory>

#include "animation/library/actor.h"
#include "animation/library/material.h"
#include "tools/lib/anim/animfile_writer.h"
#include "tools/lib/anim/coach.h"
#include "tools/lib/anim/library_scope.h"
#include "tools/lib/demo_disc.h"
#include "tools/lib/texture_writer.h"

namespace {

const char kArchive[] = "data/gamedata/gamedata.pak";
const char* const kActors[] = {"data/gamedata/models/step/step.xac", "data/gamedata/models/ball/ball.xac",
                               "data/gamedata/models/weight/weight.xac"};
// The outfits in the game's order: folder, model, outfit colour (RGB).
const struct {
    const char* folder;
    const char* model;
    uint8_t colour[3];
} kOutfits[] = {
    {"Nerya_Grey", "Nerya", {128, 128, 136}},      {"Nerya_Purple", "Nerya", {122, 62, 160}},
    {"Nerya_Turquoise", "Nerya", {40, 176, 176}}, {"Nerya_Yellow", "Nerya", {228, 196, 48}},
    {"Nerya_Blue", "Nerya", {44, 84, 196}},       {"Ivrel_Grey", "Ivrel", {128, 128, 136}},
    {"Ivrel_Purple", "Ivrel", {122, 62, 160}},    {"Ivrel_Turquoise", "Ivrel", {40, 176, 176}},
    {"Ivrel_Yellow", "Ivrel", {228, 196, 48}},    {"Ivrel_Blue", "Ivrel", {44, 84, 196}},
};
// Outfit, skin, face, eyes, hair (RGBA).
const uint8_t kColours[coach::NUM_MATERIALS][4] = {
    {48, 110, 150, 255}, {214, 168, 130, 255}, {220, 176, 140, 255}, {235, 235, 240, 255}, {90, 60, 40, 255}};

// A plain 16x16 ".dmct" of the colour, named after the material's texture layer; false with
// nothing added for a material without one.
bool PlainTexture(Kinema::Actor& actor, unsigned int m, const uint8_t (&colour)[4], std::string& name,
                  std::vector<uint8_t>& bytes, std::string& error) {
    auto* material = static_cast<Kinema::StandardMaterial*>(actor.GetMaterial(0, m).GetPointer());
    if (!material || material->GetType() != Kinema::MATERIAL_STANDARD || !material->GetNumLayers()) return false;
    name = material->GetLayer(0).GetFileName();
    name = name.substr(0, name.rfind('.')) + ".dmct";
    Picture picture;
    picture.Resize(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            for (int c = 0; c < 4; ++c) picture.At(x, y)[c] = colour[c];
    DmctOptions options;
    return BuildDmct(picture, options, bytes, error);
}

// The actor file and its textures into the archive, beside the actor's path.
bool AddActor(DemoDisc& disc, const std::string& archive, const std::string& path, Kinema::Actor& actor,
              bool geometry, const uint8_t* outfit, std::string& error) {
    const std::string folder = path.substr(0, path.rfind('/') + 1);
    disc.Add(archive, path, animfile::WriteActorFile(actor, KCore::Endian::ENDIAN_LITTLE, geometry).bytes);
    for (unsigned int m = 0; m < actor.GetNumMaterials(0) && m < coach::NUM_MATERIALS; ++m) {
        uint8_t colour[4] = {kColours[m][0], kColours[m][1], kColours[m][2], kColours[m][3]};
        if (outfit && m == coach::MATERIAL_OUTFIT)
            for (int c = 0; c < 3; ++c) colour[c] = outfit[c];
        std::string name;
        std::vector<uint8_t> bytes;
        if (!PlainTexture(actor, m, colour, name, bytes, error)) {
            if (!error.empty()) return false;
            continue;
        }
        disc.Add(archive, folder + name, bytes);
    }
    return true;
}

bool WriteActors(DemoDisc& disc, std::string& error) {
    coach::LibraryScope scope;
    std::unique_ptr<Kinema::Actor> actor(scope.IsStarted() ? coach::BuildCoach() : nullptr);
    if (!actor) {
        error = "the coach cannot be built";
        return false;
    }
    for (const char* path : kActors)
        if (!AddActor(disc, kArchive, path, *actor, false, nullptr, error)) return false;
    for (const auto& outfit : kOutfits) {
        coach::Options options;
        options.model = outfit.model;
        std::unique_ptr<Kinema::Actor> coarse(coach::BuildCoachLevel(options, 1));
        if (!coarse) {
            error = std::string("the coach ") + outfit.model + " cannot be built";
            return false;
        }
        const std::string base = std::string("data/actors/models/") + outfit.folder + "/" + outfit.model;
        if (!AddActor(disc, base + ".pak", base + ".xac", *coarse, true, outfit.colour, error)) return false;
    }
    return true;
}

}  // namespace

DEMO_DISC_WRITER(actors, "actors", 46, WriteActors);
