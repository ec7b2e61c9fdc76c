/*
 * Turns a MatFile description into the text of a material file. MatText walks techniques, passes
 * and texture units in order, opening a section for each, while Pass and Unit write the keys
 * through IniText and skip values equal to the defaults. A key belongs to the section opened last,
 * so the order of the calls decides where it ends up.
 */
#include "tools/lib/mat_writer.h"

#include <cstdio>

#include "render/material/matfile.h"

namespace {

class IniText {
public:
    // A blank line separates sections, except before the first.
    void Section(const std::string& name) { m_text += (m_text.empty() ? "[" : "\n[") + name + "]\n"; }
    void Key(const std::string& key, const std::string& value) { m_text += key + " = " + value + "\n"; }
    void Int(const std::string& key, int value) { Key(key, std::to_string(value)); }
    void Float(const std::string& key, float value) {
        char text[32];
        // %g drops trailing zeros and keeps six significant digits: 1.0 becomes "1" and 0.25 stays
        // "0.25".
        std::snprintf(text, sizeof text, "%g", value);
        Key(key, text);
    }
    void Bool(const std::string& key, bool value) { Key(key, value ? "true" : "false"); }
    // The keyword of the value (its number when the table has none).
    void Word(const std::string& key, const GEOM_MatKeywordTable& table, int value) {
        const char* word = szMatKeyword(table, value);
        Key(key, word ? word : std::to_string(value));
    }
    // The reference lasts as long as this object; MatText returns a copy.
    const std::string& Text() const { return m_text; }

private:
    std::string m_text;
};

// Channels are compared one at a time: a diffuse of {255, 128, 255, 255} writes a single key,
// "DiffuseGreen = 128".
void Colour(IniText& ini, const std::string& prefix, const int (&value)[4], int fileDefault) {
    static const char* const kChannels[4] = {"Red", "Green", "Blue", "Alpha"};
    for (int c = 0; c < 4; ++c)
        if (value[c] != fileDefault) ini.Int(prefix + kChannels[c], value[c]);
}

void Unit(IniText& ini, const MatUnit& u) {
    // A unit writes either its frames or its one texture name. "Frames" gives the count for the
    // keys TextureFrame0, TextureFrame1 and so on.
    if (u.animated) {
        ini.Bool("Animation", true);
        if (u.cycle != 1.0f) ini.Float("AnimationTime", u.cycle);
        if (u.pingPong) ini.Bool("PingPong", true);
        ini.Int("Frames", static_cast<int>(u.frames.size()));
        for (size_t f = 0; f < u.frames.size(); ++f) ini.Key("TextureFrame" + std::to_string(f), u.frames[f]);
    } else {
        ini.Key("TextureName", u.texture);
    }
    // The numbers compared here are the initial values in MatUnit. Change them together, or a unit
    // left at its defaults would write extra keys and a changed one could lose a key it needs.
    if (u.mag != 1) ini.Word("MagFilter", GEOM_MatMagFilters, u.mag);
    if (u.min != 1) ini.Word("MinFilter", GEOM_MatMinFilters, u.min);
    if (u.wrapU != 2) ini.Word("WrapU", GEOM_MatWrapModes, u.wrapU);
    if (u.wrapV != 2) ini.Word("WrapV", GEOM_MatWrapModes, u.wrapV);
    if (u.uvSet != 0) ini.Word("UVSet", GEOM_MatUVSets, u.uvSet);
}

// The constants here likewise mirror MatPass's initial values. Flags that start true are written
// when false; CullLock starts false and is written when true.
void Pass(IniText& ini, const MatPass& p) {
    if (p.shader != "*BASIC TEXTURE*") ini.Key("ShaderName", p.shader);
    if (p.blend != 1) ini.Word("SceneBlendMode", GEOM_MatBlendModes, p.blend);
    if (p.alphaFunc != 7) ini.Word("AlphaTestFn", GEOM_MatAlphaFuncs, p.alphaFunc);
    if (p.alphaRef != 0.0f) ini.Float("AlphaTestFactor", p.alphaRef);
    if (!p.zWrite) ini.Bool("ZWrite", false);
    if (!p.zTest) ini.Bool("ZTest", false);
    if (!p.colorWrite) ini.Bool("ColorWrite", false);
    if (!p.disableFog) ini.Bool("DisableFog", false);
    if (p.cull != 1) ini.Word("CullMode", GEOM_MatCullModes, p.cull);
    if (p.cullLock) ini.Bool("CullLock", true);
    if (!p.lighting) ini.Bool("Lighting", false);
    Colour(ini, "Diffuse", p.diffuse, 255);
    Colour(ini, "Specular", p.specular, 255);
    Colour(ini, "Ambient", p.ambient, 128);
    if (p.shininess != 15.0f) ini.Float("Shininess", p.shininess);
    static const char* const kMasks[4] = {"ColorMaskRed", "ColorMaskGreen", "ColorMaskBlue", "ColorMaskAlpha"};
    for (int c = 0; c < 4; ++c)
        if (!p.mask[c]) ini.Bool(kMasks[c], false);
    // Written even when 0, as are the technique and pass counts, so the number of sections that
    // follow is stated.
    ini.Int("NumTexUnits", static_cast<int>(p.units.size()));
}

}  // namespace

MatUnit MatUnit::Plain(const std::string& texture) {
    MatUnit u;
    u.texture = texture;
    return u;
}

// `texture` stays empty, since Unit ignores it once `animated` is set.
MatUnit MatUnit::FlipBook(const std::vector<std::string>& frames, float cycle, bool pingPong) {
    MatUnit u;
    u.animated = true;
    u.frames = frames;
    u.cycle = cycle;
    u.pingPong = pingPong;
    return u;
}

// The reference points into the vector, so another call to Pass() may invalidate it. Finish
// filling one pass before adding the next.
MatPass& MatTechnique::Pass() {
    passes.emplace_back();
    return passes.back();
}

// The same limit holds here: a later Technique() call may move the techniques and leave this
// reference dangling.
MatTechnique& MatFile::Technique() {
    techniques.emplace_back();
    return techniques.back();
}

std::string MatText(const MatFile& material) {
    IniText ini;
    ini.Section(material.name);
    ini.Int("NumTechniques", static_cast<int>(material.techniques.size()));
    for (size_t t = 0; t < material.techniques.size(); ++t) {
        const MatTechnique& tech = material.techniques[t];
        ini.Section("Technique" + std::to_string(t));
        if (tech.lodIndex) ini.Int("LODIndex", tech.lodIndex);
        if (tech.lodDistance) ini.Int("LODDistance", tech.lodDistance);
        if (!tech.castsShadows) ini.Bool("CastsShadows", false);
        if (!tech.castsReflections) ini.Bool("CastsReflections", false);
        ini.Int("NumPasses", static_cast<int>(tech.passes.size()));
        for (size_t p = 0; p < tech.passes.size(); ++p) {
            // Section names carry the indices of their parents: the first unit of the second pass
            // in technique 0 is "Tech0_Pass1_TexUnit0".
            const std::string pass = "Tech" + std::to_string(t) + "_Pass" + std::to_string(p);
            ini.Section(pass);
            Pass(ini, tech.passes[p]);
            // Units come after the pass's own keys, because opening a unit's section ends the
            // pass's section.
            for (size_t u = 0; u < tech.passes[p].units.size(); ++u) {
                ini.Section(pass + "_TexUnit" + std::to_string(u));
                Unit(ini, tech.passes[p].units[u]);
            }
        }
    }
    return ini.Text();
}
