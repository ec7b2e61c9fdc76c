// Demo disc content: the body scan's body model, in the menus' archive: the woman
// ("MeshShapeSelector.xac", the coach builder's body model of "Nerya") and the man
// ("MeshShapeSelectorMan.xac", of "Ivrel"), the two platform motions, the spotlight cone and the
// materials the body model and the picker load, each with a one-colour texture: the model's base
// colour, each part's "over" colour and a darker "selected" one; and the picker's two sounds.
#include <memory>
#include <vector>

#include "animation/library/actor.h"
#include "animation/library/material.h"
#include "animation/library/skeletalmotion.h"
#include "tools/lib/anim/animfile_writer.h"
#include "tools/lib/anim/coach.h"
#include "tools/lib/anim/coach_motions.h"
#include "tools/lib/anim/library_scope.h"
#include "tools/lib/anim/props.h"
#include "tools/lib/demo_disc.h"
#include "tools/lib/mat_writer.h"
#include "tools/lib/scan_pattern.h"
#include "tools/lib/texture_writer.h"

namespace disc_bodymodel {

namespace {

constexpr const char* BODY_MODEL_FOLDER = "data/menus/models/MorphScan";
constexpr const char* BODY_MODEL_SPOT_FOLDER = "data/menus/models/ShapeSelector";
// The rings and segments of the body models, in percent of the coach's.
constexpr unsigned int BODY_MODEL_RESOLUTION = 40;

struct BodyModelColour {
    unsigned char r, g, b, a;
};

// Distinct hues for the eight parts, in the body model's part order.
const BodyModelColour kPartHues[8] = {{60, 150, 255, 255},  {255, 120, 40, 255}, {60, 210, 90, 255},  {230, 70, 200, 255},
                                      {250, 220, 50, 255}, {40, 220, 220, 255}, {200, 200, 200, 255}, {160, 90, 255, 255}};

BodyModelColour BodyModelBaseColour() { return {205, 190, 175, 255}; }
BodyModelColour BodyModelOverColour(int part) { return kPartHues[part & 7]; }
BodyModelColour BodyModelSelectedColour(int part) {
    const BodyModelColour c = kPartHues[part & 7];
    return {static_cast<unsigned char>(c.r / 2), static_cast<unsigned char>(c.g / 2), static_cast<unsigned char>(c.b / 2), 255};
}

std::string Folder(const char* folder) { return std::string(folder) + "/"; }

bool AddMaterial(DemoDisc& disc, const std::string& archive, const char* folder, const std::string& name,
                 BodyModelColour colour, bool translucent, std::string& error) {
    Picture picture;
    picture.Resize(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            uint8_t* p = picture.At(x, y);
            p[0] = colour.r, p[1] = colour.g, p[2] = colour.b, p[3] = colour.a;
        }
    std::vector<uint8_t> texture;
    if (!BuildDmct(picture, DmctOptions(), texture, error)) return false;
    MatFile material{name, {}};
    MatPass& pass = material.Technique().Pass();
    pass.shader = "stdmap";
    pass.cull = 0;  // FRONTFACE, as the materials made for actors: their meshes wind the other way
    if (translucent) {
        pass.blend = 11;  // ALPHA
        pass.zWrite = false;
        pass.cull = 3;  // NONE
        material.techniques[0].castsShadows = false;
    }
    pass.units.push_back(MatUnit::Plain(name + ".dmct"));
    disc.AddText(archive, Folder(folder) + name + ".mat", MatText(material));
    disc.Add(archive, Folder(folder) + name + ".dmct", std::move(texture));
    return true;
}

bool AddModel(DemoDisc& disc, const std::string& archive, const char* model, const char* file, std::string& error) {
    coach::Options options;
    options.model = model;
    options.levels = 1;
    options.resolution = BODY_MODEL_RESOLUTION;
    options.bodyModel = true;
    std::unique_ptr<Kinema::Actor> actor(coach::BuildCoachLevel(options, 0));
    if (!actor) {
        error = std::string("the body model ") + model + " cannot be built";
        return false;
    }
    disc.Add(archive, Folder(BODY_MODEL_FOLDER) + file, animfile::WriteActorFile(*actor, KCore::Endian::ENDIAN_LITTLE, true).bytes);
    // The materials the actor names, so that loading it finds each (the game then gives the
    // whole model "MeshShapeSelector").
    for (unsigned int m = 0; m < actor->GetNumMaterials(0); ++m) {
        const std::string name = actor->GetMaterial(0, m)->GetName();
        if (!disc.Find(Folder(BODY_MODEL_FOLDER) + name + ".mat") &&
            !AddMaterial(disc, archive, BODY_MODEL_FOLDER, name, BodyModelBaseColour(), false, error))
            return false;
    }
    return true;
}

bool AddMotion(DemoDisc& disc, const std::string& archive, const char* name, float seconds, std::string& error) {
    std::unique_ptr<Kinema::SkeletalMotion> motion(coach::BuildStillMotion(name, seconds));
    if (!motion) {
        error = std::string("the motion ") + name + " cannot be built";
        return false;
    }
    disc.Add(archive, Folder(BODY_MODEL_FOLDER) + name + ".xsm",
             animfile::WriteSkeletalMotionFile(*motion, KCore::Endian::ENDIAN_LITTLE, name).bytes);
    return true;
}

bool WriteBodyModel(DemoDisc& disc, std::string& error) {
    const std::string archive = SCAN_PATTERN_ARCHIVE;
    coach::LibraryScope scope;
    if (!scope.IsStarted()) {
        error = "the animation libraries cannot be started";
        return false;
    }
    if (!AddMaterial(disc, archive, BODY_MODEL_FOLDER, "MeshShapeSelector", BodyModelBaseColour(), false, error) ||
        !AddMaterial(disc, archive, BODY_MODEL_FOLDER, "weight_transparent", {255, 200, 160, 80}, true, error))
        return false;
    for (int p = 0; p < 8; ++p)
        if (!AddMaterial(disc, archive, BODY_MODEL_FOLDER, std::string(coach::kBodyParts[p]) + "_over", BodyModelOverColour(p),
                         false, error) ||
            !AddMaterial(disc, archive, BODY_MODEL_FOLDER, std::string(coach::kBodyParts[p]) + "_selected",
                         BodyModelSelectedColour(p), false, error))
            return false;
    if (!AddModel(disc, archive, coach::kModels[0], "MeshShapeSelector.xac", error) ||
        !AddModel(disc, archive, coach::kModels[1], "MeshShapeSelectorMan.xac", error) ||
        !AddMotion(disc, archive, "PlatformMSS", 2.0f, error) || !AddMotion(disc, archive, "EndPlatformMSS", 1.0f, error))
        return false;

    std::unique_ptr<Kinema::Actor> cone(props::BuildSpotlightCone("SS_SpotLight"));
    if (!cone) {
        error = "the spotlight cone cannot be built";
        return false;
    }
    disc.Add(archive, Folder(BODY_MODEL_SPOT_FOLDER) + "SS_SpotLight.xac",
             animfile::WriteActorFile(*cone, KCore::Endian::ENDIAN_LITTLE, true).bytes);
    return AddMaterial(disc, archive, BODY_MODEL_SPOT_FOLDER, "SS_SpotLight", {255, 245, 200, 70}, true, error);
}

// The body-part picker's sounds, declared after every other writer's so that the events named
// before them keep their numbers.
bool WritePickerSounds(DemoDisc& disc, std::string&) {
    disc.AddSoundEvents({DemoDisc::Effect("BS_click", SCAN_PATTERN_ARCHIVE), DemoDisc::Effect("BS_rollover", SCAN_PATTERN_ARCHIVE)});
    return true;
}

}  // namespace

DEMO_DISC_WRITER(body_model, "body model", 48, WriteBodyModel);
DEMO_DISC_WRITER(body_pick_sounds, "body-part picking sounds", 90, WritePickerSounds);

}  // namespace disc_bodymodel
