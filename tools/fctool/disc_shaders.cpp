// Demo disc content: the shaders the game's materials name, in "data/pak0.pak".
#include "tools/lib/demo_disc.h"
#include "tools/lib/tev_writer.h"

static bool WriteShaders(DemoDisc& disc, std::string&) {
    for (const TevShaderText& shader : DemoShaders())
        disc.AddText("data/pak0.pak", std::string(TEV_SHADER_DIR) + "/" + shader.name + ".tev", shader.text);
    return true;
}

DEMO_DISC_WRITER(shaders, "shaders", 60, WriteShaders);
