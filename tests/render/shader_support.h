// Shared by the shader tests: a text parsed into settings, with its dump and error text.
#pragma once
#include <string>
#include <vector>

#include "foundation/cstr.h"
#include "render/shader/shaderparser.h"
#include "render/shader/tevsettings.h"

namespace shadertest {

// Turns shader text into plain values that a test can compare. Parse copies the start settings
// into its result, lets the console parser write over that copy, and returns it with the dump and
// the error text as standard strings. Fields flattens a settings record into one list of numbers,
// so that two records are compared with a single equality. Block wraps bare statements in a named
// block, ready to be given to Parse.
struct Parsed {
    TEVStageSettings settings;
    std::string dump;
    std::string errors;
};

// Parses text over start (the blank layer by default).
inline Parsed Parse(const std::string& text, const TEVStageSettings& start = TEVStageSettings()) {
    Parsed p;
    p.settings = start;
    CStr oDump, oErrors;
    GEOM_MatShaderConsoleParser::oLoadShader(text.c_str(), &p.settings, &oDump, &oErrors);
    // This member is static and outlasts the call, while oDump and oErrors do not, so it is reset
    // before they are destroyed.
    GEOM_MatShaderConsoleParser::m_pszOutput = nullptr;
    p.dump = oDump.GetString();
    p.errors = oErrors.GetString();
    return p;
}

// Every field of the settings in order, as numbers (for comparing whole records).
inline std::vector<double> Fields(const TEVStageSettings& t) {
    // The loops below do not stop at these counts, so a change in a stage beyond them shows up
    // too. The integer fields need their casts because a braced list of doubles rejects narrowing;
    // floats widen without one.
    std::vector<double> v = {double(t.m_uiNumTevStages), double(t.m_uiNumIndStages), double(t.m_uiNumTexGens)};
    auto combiner = [&](const TEVStageSettings::Combiner& c) {
        v.insert(v.end(), {double(c.m_uiA), double(c.m_uiB), double(c.m_uiC), double(c.m_uiD), double(c.m_uiOperation),
                           double(c.m_uiBias), double(c.m_uiScale), double(c.m_bClamp), double(c.m_uiOutput)});
    };
    for (const auto& c : t.m_aoColorStages) combiner(c);
    for (const auto& c : t.m_aoAlphaStages) combiner(c);
    for (const auto& o : t.m_aoStageOrders)
        v.insert(v.end(), {double(o.m_uiTexCoord), double(o.m_uiTexMap), double(o.m_uiRasterChannel),
                           double(o.m_iKColorSel), double(o.m_iKAlphaSel), double(o.m_bIndirect), double(o.m_uiIndStage),
                           double(o.m_uiIndFormat), double(o.m_uiIndBias), double(o.m_uiIndMatrix),
                           double(o.m_uiIndWrapS), double(o.m_uiIndWrapT), double(o.m_bIndAddPrev),
                           double(o.m_bIndUseLOD), double(o.m_uiIndAlphaSel), double(o.m_bIndRepeat)});
    for (const auto& g : t.m_aoTexGens) {
        v.insert(v.end(), {double(g.m_uiType), double(g.m_uiSource), double(g.m_uiMatrix), double(g.m_uiPostMatrix),
                           double(g.m_bNormalize), double(g.m_uiProjectionFlags), double(g.m_uiUVAnimCount)});
        for (const auto& a : g.m_aoUVAnims)
            v.insert(v.end(), {double(a.m_uiKind), double(a.m_uiFunction), a.m_fFactor, a.m_fValue, a.m_fTime});
    }
    for (const auto& i : t.m_aoIndStages)
        v.insert(v.end(), {double(i.m_uiTexCoord), double(i.m_uiTexMap), double(i.m_uiScaleS), double(i.m_uiScaleT)});
    for (const auto& k : t.m_aoKColors) {
        v.insert(v.end(), {k.m_oColor.r, k.m_oColor.g, k.m_oColor.b, k.m_oColor.a});
        for (uint32_t s : k.m_auiSources) v.push_back(s);
    }
    return v;
}

// The statements inside a block.
inline std::string Block(const std::string& statements) { return "tevblock test\n{\n" + statements + "\n}\n"; }

}  // namespace shadertest
