// Demo disc content: the materials of the workout scene's set pieces and their textures, in the
// scene's folder inside "data/gamedata/gamedata.pak".
#include "tools/lib/demo_disc.h"
#include "tools/lib/demo_materials.h"

static bool WriteMaterials(DemoDisc& disc, std::string& error) {
    DemoMaterialSet set;
    if (!BuildDemoMaterials(set, error)) return false;
    const std::string folder = std::string(DEMO_SCENE_FOLDER) + "/";
    for (const MatFile& material : set.materials)
        disc.AddText(DEMO_MATERIAL_ARCHIVE, folder + material.name + ".mat", MatText(material));
    for (const DemoMaterialTexture& texture : set.textures)
        disc.Add(DEMO_MATERIAL_ARCHIVE, folder + texture.name, texture.bytes);
    return true;
}

DEMO_DISC_WRITER(materials, "materials", 62, WriteMaterials);
