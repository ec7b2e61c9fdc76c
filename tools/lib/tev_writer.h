// Writer of ".tev" shader texts (the shader language of render/shader/shaderparser.h): a block
// of statements in order, one a line, with comments where asked. DemoShaders are the shaders the
// game's materials name, as the demo disc carries them.
#pragma once
#include <string>
#include <vector>

// Where the game reads a shader NAME: TEV_SHADER_DIR "/NAME.tev".
constexpr const char* TEV_SHADER_DIR = "data/Others/Shaders";

class TevWriter {
public:
    explicit TevWriter(std::string scope) : m_scope(std::move(scope)) {}

    // A "//" line above the block.
    TevWriter& Heading(const std::string& text);
    // A "//" line among the statements.
    TevWriter& Comment(const std::string& text);
    // A global call: FUNCTION(P1, P2, ...);
    TevWriter& Call(const std::string& function, const std::vector<std::string>& params = {});
    // A call of an object (TEV0, UV1, IND0, ...): OBJECT.FUNCTION(P1, ...);
    TevWriter& Call(const std::string& object, const std::string& function, const std::vector<std::string>& params);
    // Stages 0 and 1 of a shader that adds a glow: shader parameter 3's colour (constant colour
    // 1) times its intensity (its alpha), in register 0.
    TevWriter& GlowColourStages();

    std::string Text() const;

private:
    std::string m_scope;
    std::vector<std::string> m_heading;
    std::vector<std::string> m_lines;
};

struct TevShaderText {
    std::string name;  // the name the game asks for
    std::string text;
};

// "stdmap" (texture times the rasterised colour), "lightmap" (a second texture on the second
// coordinates multiplied in), "water" (indirect offsets on a scrolling first coordinate) and
// "shadowcaster" (the shadow colour as a constant).
std::vector<TevShaderText> DemoShaders();
