// Shared by the material tests: a texture disc with ".mat" texts and ".dmct" textures written
// where the loader reads them, the material, shader and texture managers emptied after each test.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/material/mat.h"
#include "render/material/matmgr.h"
#include "render/material/mattechnique.h"
#include "render/material/mattexunit.h"
#include "render/shader/shadermgr.h"
#include "tests/render/render_support.h"
#include "tools/lib/texture_writer.h"

namespace materialtest {

constexpr const char* kFolder = "data/mat";

// A 64 x 64 texture of a pattern, RGBA32 unless another code is given.
inline std::vector<uint8_t> Texture(const char* pattern, unsigned format = 9, int size = 64) {
    Picture p;
    MakePattern(pattern, size, size, p);
    DmctOptions o;
    o.format = format;
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(BuildDmct(p, o, bytes, error)) << error;
    return bytes;
}

class MaterialTest : public rendertest::TextureDiscTest {
protected:
    void TearDown() override {
        GEOM_MatMgr::Reset();
        GEOM_MatShaderMgr::Reset();
        rendertest::TextureDiscTest::TearDown();
    }
    // Writes kFolder/NAME.mat.
    void Mat(const std::string& name, const std::string& text) {
        Write(std::string(kFolder) + "/" + name + ".mat", std::vector<uint8_t>(text.begin(), text.end()));
    }
    void Tex(const std::string& path, const char* pattern = "checker", unsigned format = 9) {
        Write(path, Texture(pattern, format));
    }
    // bLoad: "kFolder/NAME.mat" with its shaders and textures; otherwise the same file read as
    // a whole path, without them.
    static GEOM_Mat* Load(const std::string& name, bool bLoad = true) {
        const std::string path = bLoad ? std::string(kFolder) : std::string(kFolder) + "/" + name + ".mat";
        return GEOM_MatMgr::poLoadMaterial(name.c_str(), path.c_str(), bLoad, true);
    }
    static GEOM_MatPass* Pass(GEOM_Mat* m, int t = 0, int p = 0) {
        return m && m->poGetTechnique(t) ? m->poGetTechnique(t)->poGetPass(p) : nullptr;
    }
    static GEOM_MatTexUnit* Unit(GEOM_Mat* m, int u = 0) {
        GEOM_MatPass* p = Pass(m);
        return p ? p->poGetTexUnit(u) : nullptr;
    }
    static int Registered() {
        int n = 0;
        for (const GEOM_MatMgr::EMaterialTag& t : GEOM_MatMgr::m_aLoadedMaterials) n += t.m_bUsed;
        return n;
    }
};

// A material of one technique with one pass: the pass section's keys, then its units' sections
// (each the lines of one unit).
inline std::string OnePass(const std::string& name, const std::string& passKeys,
                           const std::vector<std::string>& units = {}) {
    std::string text = "[" + name + "]\nNumTechniques = 1\n[Technique0]\nNumPasses = 1\n[Tech0_Pass0]\n" + passKeys +
                       "\nNumTexUnits = " + std::to_string(units.size()) + "\n";
    for (size_t u = 0; u < units.size(); ++u)
        text += "[Tech0_Pass0_TexUnit" + std::to_string(u) + "]\n" + units[u] + "\n";
    return text;
}

}  // namespace materialtest
