// Shader texts (".tev"): the statements of the shader language executed over the stage settings.
#include "foundation/cstr.h"
#include "render/shader/shaderparser.h"
#include "render/shader/tevsettings.h"
#include "tests/fuzz/fuzz_target.h"

FUZZ_DISC_SEEDS("data/Others/Shaders/*.tev");

FUZZ_SEEDS(seeds) {
    // Mixes both comment forms, a space before a parenthesis and several statements on one line.
    seeds.AddText("stages.tev",
                  "tevblock {\n  SetNumTevs(2); /* two */ SetNumTexgens (1);\n"
                  "  TEV0.ColorSetABCD(gx::ZERO, gx::TEXC, gx::RASC, gx::ZERO);\n"
                  "  TEV1.AlphaSetOp(gx::TEV_ADD, gx::TB_ZERO, gx::CS_SCALE_1, 1, gx::TEVPREV);\n"
                  "  UV0.SetSource(gx::POSITION); IND0.SetScale(gx::ITS_2, gx::ITS_4); // end\n"
                  "  SetConstantColor1(0.5, 0.25, 1, 1);\n}\n");
}

FUZZ_TARGET(data, size) {
    // The parser takes a C string, so `text` has to stay alive until the call returns.
    const std::string text = FuzzText(data, size);
    TEVStageSettings settings;
    CStr dump, errors;
    GEOM_MatShaderConsoleParser::oLoadShader(text.c_str(), &settings, &dump, &errors);
    // The pointer is static and outlives this run's locals; clearing it lets the next input start
    // without an output left over from this one.
    GEOM_MatShaderConsoleParser::m_pszOutput = nullptr;
}
