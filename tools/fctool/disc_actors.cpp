// Demo disc content: the coach in her ten outfits and the workout's equipment.
//
// An outfit ("data/actors/models/FOLDER/MODEL.pak" holding "MODEL.xac" and its textures, MODEL
// "Nerya" or "Ivrel") is the builder's coach with one level of detail at kOutfitResolution: the
// archive is loaded into the workout's general block and the actor's library data into its 2 MB
// fast block, which the full two-level coach (1.9 MB of meshes) would not leave room in.
// The equipment (step, ball, hand weight) is in "data/gamedata/gamedata.pak" beside its path,
// each with its texture.
#include <memory>

#include "animation/library/actor.h"
#include "animation/library/material.h"
#include "tools/lib/anim/animfile_writer.h"
#include "tools/lib/anim/coach.h"
#include "tools/lib/anim/coach_textures.h"
#include "tools/lib/anim/library_scope.h"
#include "tools/lib/anim/props.h"
#include "tools/lib/demo_disc.h"
#include "tools/lib/texture_writer.h"

namespace disc_actors {

namespace {

const char kArchive[] = "data/gamedata/gamedata.pak";
const char kEquipmentFolder[] = "data/gamedata/models/";
constexpr unsigned int kTextureSize = 64;

bool Dmct(const coach::TexturePixels& pixels, std::vector<uint8_t>& bytes, std::string& error) {
    Picture picture;
    picture.Resize(static_cast<int>(pixels.size), static_cast<int>(pixels.size));
    picture.rgba = pixels.rgba;
    DmctOptions options;
    return BuildDmct(picture, options, bytes, error);
}

// The ".dmct" beside a ".tga" name.
std::string DmctName(const std::string& tga) { return tga.substr(0, tga.rfind('.')) + ".dmct"; }

bool WriteOutfit(DemoDisc& disc, const std::string& model, coach::EOutfitColour colour, std::string& error) {
    coach::Options options;
    options.model = model;
    options.levels = 1;
    options.resolution = coach::kOutfitResolution;
    error = coach::CheckOptions(options);
    if (!error.empty()) return false;
    std::unique_ptr<Kinema::Actor> actor(coach::BuildCoachLevel(options, 0));
    if (!actor) {
        error = "the coach " + model + " cannot be built";
        return false;
    }
    const std::string folder = "data/actors/models/" + model + "_" + coach::kOutfitColourNames[colour] + "/";
    const std::string archive = folder + model + ".pak";
    disc.Add(archive, folder + model + ".xac",
             animfile::WriteActorFile(*actor, KCore::Endian::ENDIAN_LITTLE, true).bytes);
    for (int m = 0; m < coach::NUM_MATERIALS; ++m) {
        coach::TexturePixels pixels;
        std::vector<uint8_t> bytes;
        const auto material = static_cast<coach::EMaterial>(m);
        if (!coach::CoachTexture(options, material, colour, kTextureSize, pixels, error) || !Dmct(pixels, bytes, error))
            return false;
        disc.Add(archive, folder + DmctName(coach::CoachTextureName(options, material)), std::move(bytes));
    }
    return true;
}

// The equipment's textures: the step grey with a dark tread, the ball blue with bands, the
// weights dark grey.
bool EquipmentTexture(props::EEquipment kind, std::vector<uint8_t>& bytes, std::string& error) {
    Picture picture;
    picture.Resize(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            uint8_t* p = picture.At(x, y);
            int r = 90, g = 90, b = 96;
            if (kind == props::EQUIP_STEP) r = g = b = (y % 8 < 2) ? 60 : 170;
            if (kind == props::EQUIP_BALL) {
                r = 70, g = 120, b = 210;
                if (y % 16 < 2) r = g = b = 230;
            }
            p[0] = static_cast<uint8_t>(r), p[1] = static_cast<uint8_t>(g), p[2] = static_cast<uint8_t>(b), p[3] = 255;
        }
    DmctOptions options;
    return BuildDmct(picture, options, bytes, error);
}

bool WriteActors(DemoDisc& disc, std::string& error) {
    coach::LibraryScope scope;
    if (!scope.IsStarted()) {
        error = "the animation libraries cannot be started";
        return false;
    }
    for (int e = 0; e < props::NUM_EQUIPMENT; ++e) {
        const auto kind = static_cast<props::EEquipment>(e);
        std::unique_ptr<Kinema::Actor> actor(props::BuildEquipment(kind));
        std::vector<uint8_t> texture;
        if (!actor || !EquipmentTexture(kind, texture, error)) {
            if (error.empty()) error = std::string("the ") + props::kEquipmentNames[e] + " cannot be built";
            return false;
        }
        const std::string folder = std::string(kEquipmentFolder) + props::kEquipmentNames[e] + "/";
        disc.Add(kArchive, folder + props::kEquipmentNames[e] + ".xac",
                 animfile::WriteActorFile(*actor, KCore::Endian::ENDIAN_LITTLE, true).bytes);
        disc.Add(kArchive, folder + props::kEquipmentNames[e] + ".dmct", std::move(texture));
    }
    for (const char* model : {"Nerya", "Ivrel"})
        for (int c = 0; c < coach::NUM_OUTFIT_COLOURS; ++c)
            if (!WriteOutfit(disc, model, static_cast<coach::EOutfitColour>(c), error)) return false;
    return true;
}

}  // namespace

DEMO_DISC_WRITER(actors, "actors", 46, WriteActors);

}  // namespace disc_actors
