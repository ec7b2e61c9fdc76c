// Demo disc content: until the demo coach and props are made, every actor the game loads is the
// writer's coach, with a plain texture of each of its materials beside it, in
// "data/gamedata/gamedata.pak". The actors go without their meshes, skins and morph targets for
// now: skinning four coaches a frame costs the sanitizer builds' game runs many times their frame
// time.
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
const char* const kActors[] = {"data/actors/models/Nerya_Grey/Nerya.xac", "data/gamedata/models/step/step.xac",
                               "data/gamedata/models/ball/ball.xac", "data/gamedata/models/weight/weight.xac"};
// Outfit, skin, face, eyes, hair (RGBA).
const uint8_t kColours[coach::NUM_MATERIALS][4] = {
    {48, 110, 150, 255}, {214, 168, 130, 255}, {220, 176, 140, 255}, {235, 235, 240, 255}, {90, 60, 40, 255}};

bool WriteActors(DemoDisc& disc, std::string& error) {
    coach::LibraryScope scope;
    std::unique_ptr<Kinema::Actor> actor(scope.IsStarted() ? coach::BuildCoach() : nullptr);
    if (!actor) {
        error = "the coach cannot be built";
        return false;
    }
    const std::vector<uint8_t> file = animfile::WriteActorFile(*actor, KCore::Endian::ENDIAN_LITTLE, false).bytes;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> textures;
    for (unsigned int m = 0; m < actor->GetNumMaterials(0) && m < coach::NUM_MATERIALS; ++m) {
        auto* material = static_cast<Kinema::StandardMaterial*>(actor->GetMaterial(0, m).GetPointer());
        if (!material || material->GetType() != Kinema::MATERIAL_STANDARD || !material->GetNumLayers()) continue;
        std::string name = material->GetLayer(0).GetFileName();
        name = name.substr(0, name.rfind('.')) + ".dmct";
        Picture picture;
        picture.Resize(16, 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                for (int c = 0; c < 4; ++c) picture.At(x, y)[c] = kColours[m][c];
        DmctOptions options;
        std::vector<uint8_t> bytes;
        if (!BuildDmct(picture, options, bytes, error)) return false;
        textures.emplace_back(name, bytes);
    }
    for (const char* path : kActors) {
        const std::string folder = std::string(path).substr(0, std::string(path).rfind('/') + 1);
        disc.Add(kArchive, path, file);
        for (const auto& texture : textures) disc.Add(kArchive, folder + texture.first, texture.second);
    }
    return true;
}

}  // namespace

DEMO_DISC_WRITER(actors, "actors", 46, WriteActors);
