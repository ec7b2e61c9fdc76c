// Demo disc content: the scenes built of set pieces, each in its own archive with its
// description, its pieces as set-piece actors with copies of the scene materials named "set_..."
// that cast neither shadows nor reflections (the set lies on the shadow plane; only the coach
// and the props in front of it flatten onto it), and the pieces' looping motions.
//
// The workout scene "data/scenes/scene0/scene0" ("scene0.pak"): a floor, a back wall and a low
// bench swaying on its spot, and a sound list of two placed sounds; the ambience and both sounds
// are in the disc's event list. Seen from the workout view (eye (0, -400, 100) looking along +y):
// the floor fills the picture below the horizon (its far edge, y = 700, at about row 280), the
// wall everything above it, and the bench lies in the lower left corner, below the heads-up panel
// and left of the coach. Every piece's root stays at the origin (its mesh is placed in the mesh
// itself): the bench sways 3 degrees either way about the scene's vertical axis.
//
// The menu scene "data/scenes/sceneMenu/sceneMenu" ("sceneMenu.pak", with the materials'
// textures, since the menus do not load the workout's archives): a light room of the same floor
// and back wall, two low crates far to the sides, and nothing in the middle, where the coach
// stands (x from -300 to 100) and the pages' panels float between her and the camera.
#include <memory>

#include "animation/library/actor.h"
#include "animation/library/skeletalmotion.h"
#include "tools/lib/anim/animfile_writer.h"
#include "tools/lib/anim/library_scope.h"
#include "tools/lib/anim/set_piece.h"
#include "tools/lib/demo_disc.h"
#include "tools/lib/demo_materials.h"
#include "tools/lib/demo_meshes.h"
#include "tools/lib/mat_writer.h"

namespace disc_scene {

namespace {

const char kArchive[] = "data/scenes/scene0/scene0.pak";
const char kMenuArchive[] = "data/scenes/sceneMenu/sceneMenu.pak";
const char kMenuFolder[] = "data/scenes/sceneMenu";
const char kAmbience[] = "AMB_SCENE0_STUDIO";
const char kFountain[] = "SND_SCENE0_FOUNTAIN";
const char kBirds[] = "SND_SCENE0_BIRDS";
const float kOrigin[3] = {0, 0, 0};

constexpr const char* kSetPrefix = "set_";

struct PieceSpec {
    const char* name;
    const char* material;
    float at[3];
    DemoMesh mesh;
    bool sways;
};

// The mesh moved to the piece's place (the pieces' roots stay at the origin).
setpiece::Mesh Convert(const DemoMesh& m, const float at[3]) {
    setpiece::Mesh out;
    out.points = m.points;
    for (size_t i = 0; i < out.points.size(); ++i) out.points[i] += at[i % 3];
    out.normals = m.normals;
    out.uvs = m.uvs;
    out.uvs2 = m.uvs2;
    if (m.indices.empty())
        for (int v = 0; v < m.Vertices(); ++v) out.indices.push_back(static_cast<unsigned int>(v));
    else
        out.indices.assign(m.indices.begin(), m.indices.end());
    return out;
}

std::vector<PieceSpec> Pieces() {
    const float floorOrigin[3] = {-1200, -400, 0}, floorU[3] = {2400, 0, 0}, floorV[3] = {0, 1100, 0};
    const float wallOrigin[3] = {-1200, 700, 0}, wallU[3] = {2400, 0, 0}, wallV[3] = {0, 0, 900};
    const float benchCentre[3] = {0, 0, 20}, benchHalf[3] = {110, 30, 20};
    std::vector<PieceSpec> pieces;
    pieces.push_back({"floor", DEMO_MAT_FLOOR, {0, 0, 0}, DemoGrid(floorOrigin, floorU, floorV, 24, 11, 100, false), false});
    pieces.push_back(
        {"backwall", DEMO_MAT_BACK_WALL, {0, 0, 0}, DemoGrid(wallOrigin, wallU, wallV, 12, 6, 150, true), false});
    pieces.push_back({"bench", DEMO_MAT_PROP, {-310, -50, 0}, DemoBox(benchCentre, benchHalf, 40), true});
    return pieces;
}

// The floor and the wall reach far enough to the sides to fill the wide picture from every view
// of the menus, the body scan's included.
std::vector<PieceSpec> MenuPieces() {
    const float floorOrigin[3] = {-2400, -600, 0}, floorU[3] = {4800, 0, 0}, floorV[3] = {0, 1300, 0};
    const float wallOrigin[3] = {-2400, 700, 0}, wallU[3] = {4800, 0, 0}, wallV[3] = {0, 0, 900};
    const float crateCentre[3] = {0, 0, 35}, crateHalf[3] = {60, 60, 35};
    std::vector<PieceSpec> pieces;
    pieces.push_back({"floor", DEMO_MAT_FLOOR, {0, 0, 0}, DemoGrid(floorOrigin, floorU, floorV, 48, 13, 100, false), false});
    pieces.push_back(
        {"backwall", DEMO_MAT_BACK_WALL, {0, 0, 0}, DemoGrid(wallOrigin, wallU, wallV, 24, 6, 150, true), false});
    pieces.push_back({"crate_left", DEMO_MAT_PROP, {-640, 380, 0}, DemoBox(crateCentre, crateHalf, 40), false});
    pieces.push_back({"crate_right", DEMO_MAT_PROP, {640, 380, 0}, DemoBox(crateCentre, crateHalf, 40), false});
    return pieces;
}

std::string Description() {
    return "[Scene]\n"
           "NumObjects = 3\n"
           "Object0 = floor\n"
           "Object1 = backwall\n"
           "Object2 = bench\n"
           "ShadowAlpha = 128\n"
           "ShadowPlaneHeight = 100\n"
           "LightPosX = 250\n"
           "LightPosY = -600\n"
           "LightPosZ = 900\n"
           "SoundObjectList = scene0_sounds.ini\n"
           "GlobalAmbientSound = " +
           std::string(kAmbience) + "\n";
}

std::string SoundList() {
    return "[SoundObjects]\nNumObjs = 2\n"
           "[SndObj0]\nPosX = -900\nPosY = 650\nPosZ = 60\nName = " +
           std::string(kFountain) +
           "\n"
           "[SndObj1]\nPosX = 900\nPosY = 650\nPosZ = 500\nName = " +
           std::string(kBirds) + "\n";
}

// The menu scene's description: its pieces, a light high in front and to the right, no sounds.
std::string MenuDescription(const std::vector<PieceSpec>& pieces) {
    std::string text = "[Scene]\nNumObjects = " + std::to_string(pieces.size()) + "\n";
    for (size_t i = 0; i < pieces.size(); ++i) text += "Object" + std::to_string(i) + " = " + pieces[i].name + "\n";
    return text +
           "ShadowAlpha = 96\n"
           "ShadowPlaneHeight = 100\n"
           "LightPosX = 300\n"
           "LightPosY = -700\n"
           "LightPosZ = 1000\n";
}

// The set's copies of the scene materials the pieces use, in the folder; with the textures they
// name when the archive has to carry them.
bool AddSetMaterials(DemoDisc& disc, const char* archive, const std::string& folder,
                     const std::vector<PieceSpec>& pieces, bool textures, std::string& error) {
    DemoMaterialSet set;
    if (!BuildDemoMaterials(set, error)) return false;
    for (MatFile material : set.materials) {
        bool used = false;
        for (const PieceSpec& piece : pieces) used |= material.name == piece.material;
        if (!used) continue;
        material.name = kSetPrefix + material.name;
        for (MatTechnique& technique : material.techniques) {
            technique.castsShadows = technique.castsReflections = false;
            if (!textures) continue;
            for (const MatPass& pass : technique.passes)
                for (const MatUnit& unit : pass.units)
                    for (const DemoMaterialTexture& texture : set.textures)
                        if (texture.name == unit.texture && !disc.Find(folder + "/" + texture.name))
                            disc.Add(archive, folder + "/" + texture.name, texture.bytes);
        }
        disc.AddText(archive, folder + "/" + material.name + ".mat", MatText(material));
    }
    return true;
}

// The pieces' actors and the motions of those that sway, in the folder.
bool AddPieces(DemoDisc& disc, const char* archive, const std::string& folder, const std::vector<PieceSpec>& pieces,
               std::string& error) {
    for (const PieceSpec& piece : pieces) {
        std::unique_ptr<Kinema::Actor> actor(setpiece::BuildSetPiece(
            piece.name, std::string(kSetPrefix) + piece.material, Convert(piece.mesh, piece.at), kOrigin));
        if (!actor) {
            error = std::string("the set piece ") + piece.name + " cannot be built";
            return false;
        }
        disc.Add(archive, folder + "/" + piece.name + ".xac",
                 animfile::WriteActorFile(*actor, KCore::Endian::ENDIAN_LITTLE, true).bytes);
        if (!piece.sways) continue;
        std::unique_ptr<Kinema::SkeletalMotion> motion(setpiece::BuildSwayMotion(piece.name, 6.0f, 3.0f, kOrigin));
        if (!motion) {
            error = std::string("the motion of ") + piece.name + " cannot be built";
            return false;
        }
        disc.Add(archive, folder + "/" + piece.name + ".xsm",
                 animfile::WriteSkeletalMotionFile(*motion, KCore::Endian::ENDIAN_LITTLE, piece.name).bytes);
    }
    return true;
}

bool WriteScene(DemoDisc& disc, std::string& error) {
    coach::LibraryScope scope;
    if (!scope.IsStarted()) {
        error = "the animation library cannot be started";
        return false;
    }
    const std::string folder = DEMO_SCENE_FOLDER;
    const std::vector<PieceSpec> pieces = Pieces();
    if (!AddSetMaterials(disc, kArchive, folder, pieces, false, error) || !AddPieces(disc, kArchive, folder, pieces, error))
        return false;
    disc.AddText(kArchive, folder + "/scene0.scn", Description());
    disc.AddText(kArchive, folder + "/scene0_sounds.ini", SoundList());
    disc.AddSoundEvents({DemoDisc::Loop(kAmbience, kArchive), DemoDisc::Loop(kFountain, kArchive), DemoDisc::Loop(kBirds, kArchive)});

    const std::vector<PieceSpec> menu = MenuPieces();
    if (!AddSetMaterials(disc, kMenuArchive, kMenuFolder, menu, true, error) ||
        !AddPieces(disc, kMenuArchive, kMenuFolder, menu, error))
        return false;
    disc.AddText(kMenuArchive, std::string(kMenuFolder) + "/sceneMenu.scn", MenuDescription(menu));
    return true;
}

}  // namespace

DEMO_DISC_WRITER(scene, "workout and menu scenes", 64, WriteScene);

}  // namespace disc_scene
