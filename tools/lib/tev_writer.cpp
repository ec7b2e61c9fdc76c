/*
 * Builds shader texts from lists of lines. Headings are gathered apart from the comments and
 * statements, which share one list and keep the order of the calls; Text joins both around a
 * tevblock that carries the scope's name. The adding methods return the writer itself, so a shader
 * is written as one chain. Names, parameters and the order of statements are passed through
 * unchecked. DemoShaders uses the writer for four shaders and returns their names and texts.
 */
#include "tools/lib/tev_writer.h"

namespace {

// The separator goes before every parameter but the first. An empty list gives an empty string, so
// a call without parameters ends in "()".
std::string Joined(const std::vector<std::string>& params) {
    std::string out;
    for (size_t i = 0; i < params.size(); ++i) out += (i ? ", " : "") + params[i];
    return out;
}

}  // namespace

// Kept in a list of its own, so a heading lands above the block even when it is added after
// statements. The text must be a single line, as only its start gets the slashes.
TevWriter& TevWriter::Heading(const std::string& text) {
    m_heading.push_back("// " + text);
    return *this;
}

// Goes into the same list as the statements, which fixes its place among them.
TevWriter& TevWriter::Comment(const std::string& text) {
    m_lines.push_back("// " + text);
    return *this;
}

TevWriter& TevWriter::Call(const std::string& function, const std::vector<std::string>& params) {
    m_lines.push_back(function + "(" + Joined(params) + ");");
    return *this;
}

// Prefixes the object and hands on, so both forms are written by the same code: "TEV0",
// "SetTexture" and "gx::NULL" become TEV0.SetTexture(gx::NULL);
TevWriter& TevWriter::Call(const std::string& object, const std::string& function,
                           const std::vector<std::string>& params) {
    return Call(object + "." + function, params);
}

// A GX stage works out d + (1 - c) * a + c * b from its four inputs. Stage 0 passes the constant's
// alpha through d into register 0; stage 1 has the constant's colour as b and that register as c,
// which leaves colour times alpha. With colour 0.8 and alpha 0.5 the register ends at 0.4. The
// alpha inputs, SetLastTEV and the number of coordinates are left to the caller.
TevWriter& TevWriter::GlowColourStages() {
    return Call("TEV0", "SetTexCoord", {"gx::NULL"})
        .Call("TEV0", "SetTexture", {"gx::NULL"})
        .Call("TEV0", "SetRasterChannel", {"gx::NULL"})
        .Call("TEV0", "SelectConstantColorRGB", {"gx::AAA1"})
        .Call("TEV0", "ColorSetABCD", {"gx::ZERO", "gx::ZERO", "gx::ZERO", "gx::KONST"})
        .Call("TEV0", "ColorSetOutput", {"gx::TEV_REG0"})
        .Call("TEV1", "SetTexCoord", {"gx::NULL"})
        .Call("TEV1", "SetTexture", {"gx::NULL"})
        .Call("TEV1", "SetRasterChannel", {"gx::NULL"})
        .Call("TEV1", "SelectConstantColorRGB", {"gx::RGB1"})
        .Call("TEV1", "ColorSetABCD", {"gx::ZERO", "gx::KONST", "gx::TEV_REG0_COLOR", "gx::ZERO"})
        .Call("TEV1", "ColorSetOutput", {"gx::TEV_REG0"});
}

// Changes nothing in the writer, so it can be called again after more lines were added. Statements
// are indented by four spaces; without any the block is empty.
std::string TevWriter::Text() const {
    std::string out;
    for (const std::string& line : m_heading) out += line + "\n";
    out += "tevblock " + m_scope + "\n{\n";
    for (const std::string& line : m_lines) out += "    " + line + "\n";
    return out + "}\n";
}

std::vector<TevShaderText> DemoShaders() {
    std::vector<TevShaderText> shaders;

    // With a and d at zero the stage formula d + (1 - c) * a + c * b comes down to b * c, here
    // texture times rasterised colour: 0.5 times 0.5 gives 0.25. Alpha is done the same way.
    TevWriter stdmap("stdmap");
    stdmap.Heading("The basic texture: texture map 0 on the first coordinates times the rasterised colour.")
        .Call("SetLastTEV", {"gx::TEV0"})
        .Call("SetNumTexgens", {"1"})
        .Call("UV0", "SetSource", {"gx::TEXCOORD0"})
        .Call("TEV0", "SetTexCoord", {"gx::TEXCOORD0"})
        .Call("TEV0", "SetTexture", {"gx::TEXMAP0"})
        .Call("TEV0", "SetRasterChannel", {"gx::COLOR0A0"})
        .Call("TEV0", "ColorSetABCD", {"gx::ZERO", "gx::TEX_COLOR", "gx::RASTER_COLOR", "gx::ZERO"})
        .Call("TEV0", "AlphaSetABCD", {"gx::ZERO", "gx::TEX_ALPHA", "gx::RASTER_ALPHA", "gx::ZERO"});
    shaders.push_back({"stdmap", stdmap.Text()});

    // Stage 1 multiplies the result of stage 0 by the second texture. It needs no raster channel,
    // because the rasterised colour is already in that result. Its alpha comes through d
    // unchanged, so the light map's own alpha has no effect.
    TevWriter lightmap("lightmap");
    lightmap.Heading("A texture lit by a light map: texture map 1 on the second coordinates multiplied in.")
        .Call("SetLastTEV", {"gx::TEV1"})
        .Call("SetNumTexgens", {"2"})
        .Call("UV0", "SetSource", {"gx::TEXCOORD0"})
        .Call("UV1", "SetSource", {"gx::TEXCOORD1"})
        .Comment("Stage 0: the texture times the rasterised colour.")
        .Call("TEV0", "SetTexCoord", {"gx::TEXCOORD0"})
        .Call("TEV0", "SetTexture", {"gx::TEXMAP0"})
        .Call("TEV0", "SetRasterChannel", {"gx::COLOR0A0"})
        .Call("TEV0", "ColorSetABCD", {"gx::ZERO", "gx::TEX_COLOR", "gx::RASTER_COLOR", "gx::ZERO"})
        .Call("TEV0", "AlphaSetABCD", {"gx::ZERO", "gx::TEX_ALPHA", "gx::RASTER_ALPHA", "gx::ZERO"})
        .Comment("Stage 1: times the light map.")
        .Call("TEV1", "SetTexCoord", {"gx::TEXCOORD1"})
        .Call("TEV1", "SetTexture", {"gx::TEXMAP1"})
        .Call("TEV1", "SetRasterChannel", {"gx::NULL"})
        .Call("TEV1", "ColorSetABCD", {"gx::ZERO", "gx::PREV_COLOR", "gx::TEX_COLOR", "gx::ZERO"})
        .Call("TEV1", "AlphaSetABCD", {"gx::ZERO", "gx::ZERO", "gx::ZERO", "gx::PREV_ALPHA"});
    shaders.push_back({"lightmap", lightmap.Text()});

    // Both coordinates start from the same source, but only the first scrolls, so the picture
    // drifts while the offset texture stays in place. The indirect stage IND0 has to be counted by
    // SetNumIndTEV and given its coordinate and texture before stage 0's offsets mean anything.
    // The bias shifts the 8-bit offsets to lie around zero, so that they push both ways.
    TevWriter water("water");
    water.Heading("Water: texture map 0 on a scrolling first coordinate, moved by the offsets of texture map 1.")
        .Call("SetLastTEV", {"gx::TEV0"})
        .Call("SetNumTexgens", {"2"})
        .Call("SetNumIndTEV", {"1"})
        .Call("UV0", "SetSource", {"gx::TEXCOORD0"})
        .Call("UV0", "SetXScrollAnim", {"uva::TIME", "0.05"})
        .Call("UV0", "SetYScrollAnim", {"uva::TIME", "0.02"})
        .Call("UV1", "SetSource", {"gx::TEXCOORD0"})
        .Call("IND0", "SetTexCoord", {"gx::TEXCOORD1"})
        .Call("IND0", "SetTexture", {"gx::TEXMAP1"})
        .Call("TEV0", "SetTexCoord", {"gx::TEXCOORD0"})
        .Call("TEV0", "SetTexture", {"gx::TEXMAP0"})
        .Call("TEV0", "SetRasterChannel", {"gx::COLOR0A0"})
        .Call("TEV0", "SetIndirectStage", {"gx::IND0"})
        .Call("TEV0", "SetIndirectTexFormat", {"gx::FORMAT_8"})
        .Call("TEV0", "SetIndirectTexBias", {"gx::BIAS_STU"})
        .Call("TEV0", "SetIndirectMatrix", {"gx::MAT_0"})
        .Call("TEV0", "ColorSetABCD", {"gx::ZERO", "gx::TEX_COLOR", "gx::RASTER_COLOR", "gx::ZERO"})
        .Call("TEV0", "AlphaSetABCD", {"gx::ZERO", "gx::TEX_ALPHA", "gx::RASTER_ALPHA", "gx::ZERO"});
    shaders.push_back({"water", water.Text()});

    // No texture and no coordinates: colour and alpha both come through d from constant colour 1.
    // The tvk names stand in the text as they are, so the colour is not fixed when the text is
    // written.
    TevWriter shadow("shadowcaster");
    shadow.Heading("Shadow casters: the shadow colour, taken as constant colour 1 when the shader is applied.")
        .Call("SetLastTEV", {"gx::TEV0"})
        .Call("SetNumTexgens", {"0"})
        .Call("SetConstantColor1", {"tvk::SHADOW_R", "tvk::SHADOW_G", "tvk::SHADOW_B", "tvk::SHADOW_A"})
        .Call("TEV0", "SetTexCoord", {"gx::NULL"})
        .Call("TEV0", "SetTexture", {"gx::NULL"})
        .Call("TEV0", "SetRasterChannel", {"gx::NULL"})
        .Call("TEV0", "SelectConstantColorRGB", {"gx::RGB1"})
        .Call("TEV0", "SelectConstantColorA", {"gx::A1"})
        .Call("TEV0", "ColorSetABCD", {"gx::ZERO", "gx::ZERO", "gx::ZERO", "gx::KONST"})
        .Call("TEV0", "AlphaSetABCD", {"gx::ZERO", "gx::ZERO", "gx::ZERO", "gx::KONST"});
    shaders.push_back({"shadowcaster", shadow.Text()});
    return shaders;
}
