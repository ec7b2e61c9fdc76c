// Material files (".mat"): techniques, passes and texture units read from the INI text, without
// the shaders and textures they name.
#include <string>

#include "render/material/mat.h"
#include "render/material/matmgr.h"
#include "sdk/os/alloc_scope.h"
#include "tests/fuzz/fuzz_target.h"

FUZZ_DISC_SEEDS("data/*.mat");

FUZZ_SEEDS(seeds) {
    seeds.AddText("wall.mat",
                  "[wall]\nNumTechniques = 2\n[Technique0]\nLODIndex = 0\nNumPasses = 1\n"
                  "[Tech0_Pass0]\nShaderName = stdmap\nSceneBlendMode = ALPHA\nCullMode = NONE\nNumTexUnits = 2\n"
                  "[Tech0_Pass0_TexUnit0]\nTextureName = wall.tga\nWrapU = CLAMP\n"
                  "[Tech0_Pass0_TexUnit1]\nAnimation = true\nFrames = 3\nTextureFrame0 = a\nTextureFrame2 = (rt)\n"
                  "[Technique1]\nNumPasses = 0\n");
}

FUZZ_TARGET(data, size) {
    // The material is named after the text's first section, as a file names its own.
    const std::string text = FuzzText(data, size);
    const size_t open = text.find('[');
    const size_t close = open == std::string::npos ? open : text.find(']', open);
    const std::string name = close == std::string::npos ? "fuzz" : text.substr(open + 1, close - open - 1);
    FuzzDiscFile("data/mat/fuzz.mat", data, size);
    // Materials, techniques and passes go with the memory block they were made in, as in the game:
    // the work block, emptied after the input.
    OSHostSetGameThread(true);
    GEOM_MatMgr::poLoadMaterial(name.c_str(), "data/mat/fuzz.mat", false, true);
    GEOM_MatMgr::Reset();
    OSHostSetGameThread(false);
}
