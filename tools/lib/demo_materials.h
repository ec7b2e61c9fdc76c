// The materials of the workout scene's set pieces, as the demo disc carries them: one ".mat"
// file per library material, named after it, with its ".dmct" textures, in the scene's folder
// inside the game-data archive. The scene's models name these materials: take the names from
// here.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/lib/mat_writer.h"

constexpr const char* DEMO_MATERIAL_ARCHIVE = "data/gamedata/gamedata.pak";
constexpr const char* DEMO_SCENE_FOLDER = "data/scenes/scene0";

// The floor: tiles repeated over the floor's coordinates.
constexpr const char* DEMO_MAT_FLOOR = "floor";
// The back wall: plaster times a light map on the second coordinates ("lightmap" shader).
constexpr const char* DEMO_MAT_BACK_WALL = "back_wall";
// A translucent glass panel (ALPHA blending, no depth write): the technique is not solid.
constexpr const char* DEMO_MAT_GLASS_PANEL = "glass_panel";
// A plant whose leaves are cut out by the alpha test (GREATER); its texture's name holds "_alpha_".
constexpr const char* DEMO_MAT_PLANT = "plant";
// A sign playing four frames forward and back over two seconds.
constexpr const char* DEMO_MAT_SIGN = "sign";
// The figure: two lit passes, a woven fabric and, cut out by the alpha test over it, stripes
// (both opaque: the technique stays solid and casts shadows).
constexpr const char* DEMO_MAT_FIGURE = "figure";
// Lit orange rubber for the set's props (the exercise ball and the step).
constexpr const char* DEMO_MAT_PROP = "prop";

struct DemoMaterialTexture {
    std::string name;  // the texture name the material gives, a file of the scene's folder
    std::vector<uint8_t> bytes;
};

struct DemoMaterialSet {
    std::vector<MatFile> materials;  // the file of each is NAME.mat
    std::vector<DemoMaterialTexture> textures;
};

// False with a message when a texture cannot be made.
bool BuildDemoMaterials(DemoMaterialSet& set, std::string& error);
