// The ".mat" loader and the material manager: sharing by key, files without material, dropped
// techniques, every key's default and keyword, run-time and folder textures, flip-book frames,
// the full table and over-long names, Reset, the blank technique; the demo disc's materials and
// fctool material.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "foundation/pakfile.h"
#include "render/material/matfile.h"
#include "render/texture/manager/texmgr.h"
#include "sdk/dvd/dvd.h"
#include "tests/render/material_support.h"
#include "tests/support/test_support.h"
#include "tools/lib/demo_materials.h"

using namespace materialtest;

namespace {

// Adds nothing to the shared fixture; it gives these tests a suite name of their own. Most tests
// write a .mat text with Mat, load it through Load or GEOM_MatMgr, then check three things: the
// technique, pass and unit objects that come back, the manager's table as seen through Registered
// and m_aLoadedMaterials, and the messages gathered in trace.
class MaterialLoader : public MaterialTest {};

// ---- Sharing and registration -------------------------------------------------------------------------------

TEST_F(MaterialLoader, TheSameNameAndFolderTwiceGiveOneMaterialReadOnce) {
    // The two versions of the file differ only in blend mode, so the mode found on the pass tells
    // which text was read.
    Mat("wall", OnePass("wall", "SceneBlendMode = ADD"));
    GEOM_Mat* first = Load("wall");
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->szGetName(), "wall");
    // The file changes: a second request (any case) reads nothing and gives the same object.
    Mat("wall", OnePass("wall", "SceneBlendMode = ALPHA"));
    EXPECT_EQ(GEOM_MatMgr::poLoadMaterial("WALL", "DATA/Mat", true, true), first);
    // Still ADD, the first text's mode: the second request was answered from the table without
    // parsing the ALPHA version.
    EXPECT_EQ(Pass(first)->m_eBlendMode, E3D_BM_ADD);
    EXPECT_EQ(Registered(), 1);
    // The key is folder, slash, name and ".mat" in lower case. "WALL" in "DATA/Mat" therefore
    // folds to this same key and finds the entry.
    EXPECT_STREQ(GEOM_MatMgr::m_aLoadedMaterials[0].m_szKey, "data/mat/wall.mat");
    EXPECT_EQ(GEOM_MatMgr::m_aLoadedMaterials[0].m_iGroup, 0);
}

TEST_F(MaterialLoader, NoTechniquesOrNoFileGiveNullAndRegisterNothing) {
    // Three files that exist but give no material: a zero count, a negative count, and a count in
    // a section not named after the material. The name "missing" in the loop below has no file at
    // all, and all four must end the same way.
    Mat("empty", "[empty]\nNumTechniques = 0\n");
    Mat("negative", "[negative]\nNumTechniques = -2\n");
    Mat("othersection", "[other]\nNumTechniques = 1\n");
    for (const char* name : {"empty", "negative", "othersection", "missing"}) {
        EXPECT_EQ(Load(name), nullptr) << name;
        // The second argument turns off the taking of shaders and textures. The null result must
        // not depend on it.
        EXPECT_EQ(Load(name, false), nullptr) << name;
    }
    EXPECT_EQ(Registered(), 0);
}

TEST_F(MaterialLoader, ATechniqueWithoutPassesIsDroppedWithItsMessage) {
    // Sections keep the file's numbering while the loaded list closes the gap: technique 0 is
    // dropped, so [Technique1] with its [Tech1_Pass0] ends up at index 0. LODIndex 3 and ADD mark
    // the survivor.
    Mat("two", "[two]\nNumTechniques = 2\n[Technique0]\nNumPasses = 0\n"
               "[Technique1]\nLODIndex = 3\nNumPasses = 1\n[Tech1_Pass0]\nSceneBlendMode = ADD\n");
    GEOM_Mat* m = Load("two");
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->iGetNbTechniques(), 1);
    EXPECT_EQ(m->poGetTechnique(0)->m_iLODIndex, 3);
    EXPECT_EQ(m->poGetTechnique(0)->poGetPass(0)->m_eBlendMode, E3D_BM_ADD);
    EXPECT_NE(trace.find("GEOM_MatMgr: Material two, technique 0 has no passes\n"), std::string::npos) << trace;

    // Every technique dropped: still a registered material, drawing the blank technique.
    Mat("none", "[none]\nNumTechniques = 1\n[Technique0]\n");
    // [Technique0] has no NumPasses key, which counts as no passes. Unlike NumTechniques = 0, this
    // still gives a registered material, so callers must be ready for one with zero techniques.
    GEOM_Mat* none = Load("none");
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->iGetNbTechniques(), 0);
    EXPECT_EQ(Registered(), 2);
    // The message below is compared whole, not searched for, so the text left by the two loads has
    // to go first.
    trace.clear();
    EXPECT_EQ(none->poGetSuitableTechnique(100.0f, true), GEOM_MatMgr::poGetBlankTechnique());
    EXPECT_EQ(trace, "GEOM_Material: Can't find suitable technique for none. Using default technique\n.");
}

TEST_F(MaterialLoader, TheFirstTechniqueIsUsedAtEveryDistance) {
    // Technique 0 carries a distance of 500 and the loop asks on both sides of it: 0, 499 and a
    // million. The distance is stored but does not take part in the choice.
    Mat("lod", "[lod]\nNumTechniques = 2\n[Technique0]\nLODDistance = 500\nNumPasses = 1\n"
               "[Technique1]\nLODIndex = 1\nNumPasses = 1\n");
    GEOM_Mat* m = Load("lod");
    ASSERT_EQ(m->iGetNbTechniques(), 2);
    EXPECT_EQ(m->poGetTechnique(0)->m_fLODDistance, 500.0f);
    for (float d : {0.0f, 499.0f, 1e6f}) EXPECT_EQ(m->poGetSuitableTechnique(d, false), m->poGetTechnique(0));
}

// ---- Keys, defaults and keywords ----------------------------------------------------------------------------

TEST_F(MaterialLoader, AbsentKeysTakeTheFileDefaults) {
    // The one empty string in the list makes a texture unit without keys, so the unit's defaults
    // can be checked as well as the pass's.
    Mat("bare", OnePass("bare", "", {""}));
    GEOM_Mat* m = Load("bare", false);
    ASSERT_NE(m, nullptr);
    const GEOM_MatTechnique* t = m->poGetTechnique(0);
    EXPECT_EQ(t->m_iLODIndex, 0);
    EXPECT_EQ(t->m_fLODDistance, 0.0f);
    EXPECT_TRUE(t->m_bCastsShadows);
    EXPECT_TRUE(t->m_bCastsReflections);
    EXPECT_TRUE(t->m_bSolid);
    const GEOM_MatPass* p = Pass(m);
    // Without loading, the placeholder name stays and no shader is attached. With loading on, a
    // pass like this one ends up with "stdmap".
    EXPECT_STREQ(p->m_szShaderName, "*BASIC TEXTURE*");
    EXPECT_EQ(p->m_poShader, nullptr);
    EXPECT_EQ(p->m_eBlendMode, E3D_BM_COPY);
    EXPECT_TRUE(p->m_bOpaque);
    // 7 is ALWAYS in the alpha function table, so a pass that names no function rejects no pixel.
    EXPECT_EQ(p->m_iAlphaFunc, 7);
    EXPECT_EQ(p->m_fAlphaRef, 0.0f);
    EXPECT_TRUE(p->m_bDepthWrite && p->m_bDepthTest && p->m_bColorWrite && p->m_bFogDisabled && p->m_bLighting);
    // An absent CullMode gives 1 (BACKFACE), whereas a word the table does not know gives 0
    // (FRONTFACE). The two defaults are separate and must not be merged.
    EXPECT_EQ(p->m_iCullMode, 1);
    EXPECT_FALSE(p->m_bCullLock);
    EXPECT_EQ(p->m_fShininess, 15.0f);
    for (int c = 0; c < 4; ++c) EXPECT_TRUE(p->m_abColorMask[c]);
    // File colours are bytes divided by 255, so the default 128 becomes about 0.502, not exactly
    // one half.
    EXPECT_FLOAT_EQ(p->m_oAmbient.r, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(p->m_oAmbient.a, 128.0f / 255.0f);
    EXPECT_EQ(p->m_oDiffuse.g, 1.0f);
    EXPECT_EQ(p->m_oSpecular.a, 1.0f);
    const GEOM_MatTexUnit* u = Unit(m);
    ASSERT_NE(u, nullptr);
    // Without an Animation key the unit is of the plain type; the cast tells the two types apart.
    EXPECT_EQ(dynamic_cast<const GEOM_MatTexUnitAnimated*>(u), nullptr);
    EXPECT_STREQ(u->szGetName(), "");
    // Here too absent and unknown differ: no MagFilter key gives 1 (LINEAR), an unknown word gives
    // 0 (NEAREST).
    EXPECT_EQ(u->m_iMagFilter, 1);
    EXPECT_EQ(u->m_iMinFilter, 1);
    EXPECT_EQ(u->m_iWrapU, 2);
    EXPECT_EQ(u->m_iWrapV, 2);
    EXPECT_EQ(u->m_iUVSet, 0);

    // A pass made in code: ambient 0.5, shininess 25, lighting off.
    GEOM_MatPass coded;
    // The constructor's values are not the file's: exactly 0.5 against 128/255, shininess 25
    // against 15, lighting off against on. Changing one set leaves the other as it was.
    EXPECT_EQ(coded.m_oAmbient.r, 0.5f);
    EXPECT_EQ(coded.m_fShininess, 25.0f);
    EXPECT_FALSE(coded.m_bLighting);
}

TEST_F(MaterialLoader, KeysAreReadWithTheirTypes) {
    // The values cover the spellings the reader accepts: hexadecimal 0x40 for 64, and false, 0, F,
    // f and no for a cleared flag. Colour bytes are scaled by 255, so 51 gives 0.2 and 102 gives
    // 0.4.
    Mat("full", "[full]\nNumTechniques = 1\n[Technique0]\nLODIndex = 2\nLODDistance = 0x40\nCastsShadows = false\n"
                "CastsReflections = 0\nNumPasses = 1\n[Tech0_Pass0]\nShaderName = lightmap\nAlphaTestFactor = 0.375\n"
                "ZWrite = F\nZTest = no\nColorWrite = false\nDisableFog = false\nCullLock = True\nLighting = 0\n"
                "DiffuseRed = 51\nDiffuseAlpha = 0\nSpecularGreen = 102\nAmbientBlue = 255\nShininess = 70.5\n"
                "ColorMaskRed = false\nColorMaskAlpha = f\nNumTexUnits = 0\n");
    GEOM_Mat* m = Load("full", false);
    const GEOM_MatTechnique* t = m->poGetTechnique(0);
    EXPECT_EQ(t->m_iLODIndex, 2);
    EXPECT_EQ(t->m_fLODDistance, 64.0f);
    EXPECT_FALSE(t->m_bCastsShadows);
    EXPECT_FALSE(t->m_bCastsReflections);
    const GEOM_MatPass* p = Pass(m);
    EXPECT_STREQ(p->m_szShaderName, "lightmap");
    EXPECT_EQ(p->m_fAlphaRef, 0.375f);
    // Negating the whole "or" chain demands that all five flags are off. Each of them is on by
    // default, so a key that was not read would show here.
    EXPECT_FALSE(p->m_bDepthWrite || p->m_bDepthTest || p->m_bColorWrite || p->m_bFogDisabled || p->m_bLighting);
    EXPECT_TRUE(p->m_bCullLock);
    EXPECT_FLOAT_EQ(p->m_oDiffuse.r, 0.2f);
    EXPECT_EQ(p->m_oDiffuse.a, 0.0f);
    EXPECT_FLOAT_EQ(p->m_oSpecular.g, 0.4f);
    EXPECT_EQ(p->m_oAmbient.b, 1.0f);
    EXPECT_EQ(p->m_fShininess, 70.5f);
    // The mask is indexed red, green, blue, alpha. Only red and alpha are named in the file, so
    // entries 1 and 2 keep their default of true.
    EXPECT_FALSE(p->m_abColorMask[0]);
    EXPECT_TRUE(p->m_abColorMask[1] && p->m_abColorMask[2]);
    EXPECT_FALSE(p->m_abColorMask[3]);
}

// One key with the word written in the file and the number expected in the matching field of the
// pass or unit.
struct KeywordCase {
    const char* key;
    const char* word;
    int value;
};

// Mixes known words in odd letter case with words that are in no table. "BLEND" falls back to 1,
// "SOMETIMES" to 7, "BACK" to 0 because the table's word is BACKFACE, and "WRAP" to 2 because its
// word is REPEAT.
TEST_F(MaterialLoader, KeywordsInAnyCaseAndUnknownWordsTakeTheirTablesValues) {
    const KeywordCase cases[] = {
        {"SceneBlendMode", "alpha", 11},       {"SceneBlendMode", "CaLpHa", 19},   {"SceneBlendMode", "none", 0},
        {"SceneBlendMode", "Substrdatm", 8},   {"SceneBlendMode", "BLEND", 1},     {"AlphaTestFn", "greater", 4},
        {"AlphaTestFn", "Never", 0},           {"AlphaTestFn", "always", 7},       {"AlphaTestFn", "SOMETIMES", 7},
        {"CullMode", "front_and_back", 2},     {"CullMode", "None", 3},            {"CullMode", "BACK", 0},
        {"MagFilter", "NEAREST", 0},           {"MagFilter", "linear", 1},         {"MagFilter", "POINT", 0},
        {"MinFilter", "lml", 5},               {"MinFilter", "nearest", 0},        {"MinFilter", "TRILINEAR", 1},
        {"WrapU", "m1b", 8},                   {"WrapU", "Clamp", 0},              {"WrapU", "WRAP", 2},
        {"WrapV", "Mirror1", 4},               {"UVSet", "texcoord7", 7},          {"UVSet", "Reflection", 12},
        {"UVSet", "UV1", 0},
    };
    for (const KeywordCase& c : cases) {
        // Decides which section the key belongs in: names starting with Wrap, names containing
        // Filter and UVSet go to the texture unit, the others to the pass. A key put in the wrong
        // section would leave only the default to be seen.
        const bool unit = std::string(c.key).rfind("Wrap", 0) == 0 || std::string(c.key).find("Filter") != std::string::npos ||
                          std::string(c.key) == "UVSet";
        const std::string line = std::string(c.key) + " = " + c.word;
        // Each case gets a file name of its own from its index in the array. The loop variable has
        // to stay a reference, since the subtraction needs the element's own address.
        const std::string name = "kw" + std::to_string(&c - cases);
        Mat(name, unit ? OnePass(name, "", {line}) : OnePass(name, line));
        GEOM_Mat* m = Load(name, false);
        ASSERT_NE(m, nullptr);
        const GEOM_MatPass* p = Pass(m);
        const GEOM_MatTexUnit* u = Unit(m);
        const std::string key = c.key;
        // The unit pointer is read only in the branches for unit keys. The last branch stands for
        // UVSet, so a further key in the case list needs a branch of its own above it.
        const int got = key == "SceneBlendMode" ? p->m_eBlendMode
                        : key == "AlphaTestFn"  ? p->m_iAlphaFunc
                        : key == "CullMode"     ? p->m_iCullMode
                        : key == "MagFilter"    ? u->m_iMagFilter
                        : key == "MinFilter"    ? u->m_iMinFilter
                        : key == "WrapU"        ? u->m_iWrapU
                        : key == "WrapV"        ? u->m_iWrapV
                                                : u->m_iUVSet;
        EXPECT_EQ(got, c.value) << line;
        if (key == "SceneBlendMode") {
            // Only COPY, value 1, counts as opaque; even NONE, value 0, does not. With a single
            // pass the technique's solid flag follows it. The unknown word "BLEND" falls back to
            // COPY and is therefore opaque too.
            EXPECT_EQ(p->m_bOpaque, c.value == 1) << line;
            EXPECT_EQ(m->poGetTechnique(0)->m_bSolid, c.value == 1) << line;
        }
    }
}

// The file's keywords as the format defines them, written out here: each word gives its value in
// any letter case, any other word the table's default, and each value has its one word.
TEST(MaterialKeywords, EveryTableNamesEachValueOnce) {
    // A list of pairs, not a map, because the word doubles as the label in failure messages and
    // the order of the format is kept readable.
    typedef std::vector<std::pair<const char*, int>> Words;
    const struct {
        const GEOM_MatKeywordTable* table;
        int fallback;
        Words words;
    } tables[] = {
        {&GEOM_MatBlendModes, 1,
         {{"NONE", 0}, {"COPY", 1}, {"COPYDATM", 2}, {"MULT", 3}, {"MULTDATM", 4}, {"MULT2X", 5}, {"MULT2XDATM", 6},
          {"SUBSTR", 7}, {"SUBSTRDATM", 8}, {"ADD", 9}, {"ADDDATM", 10}, {"ALPHA", 11}, {"ALPHAADD", 12},
          {"INVALPHA", 13}, {"DALPHA", 14}, {"DALPHAADD", 15}, {"DINVALPHA", 16}, {"ALPHASUBST", 17},
          {"ADDALPHA", 18}, {"CALPHA", 19}}},
        {&GEOM_MatAlphaFuncs, 7,
         {{"NEVER", 0}, {"LESS", 1}, {"EQUAL", 2}, {"LEQUAL", 3}, {"GREATER", 4}, {"NOTEQUAL", 5}, {"GEQUAL", 6},
          {"ALWAYS", 7}}},
        {&GEOM_MatCullModes, 0, {{"FRONTFACE", 0}, {"BACKFACE", 1}, {"FRONT_AND_BACK", 2}, {"NONE", 3}}},
        {&GEOM_MatMagFilters, 0, {{"NEAREST", 0}, {"LINEAR", 1}}},
        {&GEOM_MatMinFilters, 1, {{"NEAREST", 0}, {"LINEAR", 1}, {"NMN", 2}, {"NML", 3}, {"LNMN", 4}, {"LML", 5}}},
        {&GEOM_MatWrapModes, 2,
         {{"CLAMP", 0}, {"CLAMPEDG", 1}, {"REPEAT", 2}, {"MIRROR", 3}, {"MIRROR1", 4}, {"BORDERH", 5}, {"M1BH", 6},
          {"BORDER", 7}, {"M1B", 8}}},
        {&GEOM_MatUVSets, 0,
         {{"TEXCOORD0", 0}, {"TEXCOORD1", 1}, {"TEXCOORD2", 2}, {"TEXCOORD3", 3}, {"TEXCOORD4", 4}, {"TEXCOORD5", 5},
          {"TEXCOORD6", 6}, {"TEXCOORD7", 7}, {"NORMAL", 8}, {"BINORMAL", 9}, {"TANGENT", 10}, {"POSITION", 11},
          {"REFLECTION", 12}}},
    };
    for (const auto& t : tables) {
        // The equal count closes the check from the other side: the loop finds all the words
        // listed here, and the count shows that the table holds no further ones.
        EXPECT_EQ(t.table->m_iCount, static_cast<int>(t.words.size())) << t.words[0].first;
        for (const auto& w : t.words) {
            EXPECT_EQ(iMatKeywordValue(*t.table, w.first), w.second) << w.first;
            std::string lower = w.first;
            // The cast to unsigned char is needed because tolower is undefined for negative values
            // other than EOF, and plain char may be signed.
            for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            EXPECT_EQ(iMatKeywordValue(*t.table, lower.c_str()), w.second) << lower;
            // The way back from value to word gives the upper-case spelling. It only works while
            // no two words of a table share a value.
            EXPECT_STREQ(szMatKeyword(*t.table, w.second), w.first);
        }
        EXPECT_EQ(iMatKeywordValue(*t.table, "NO_SUCH_WORD"), t.fallback) << t.words[0].first;
        // A null word is a valid argument and takes the same fallback as an unknown one.
        EXPECT_EQ(iMatKeywordValue(*t.table, nullptr), t.fallback) << t.words[0].first;
    }
}

// ---- Shaders and textures -----------------------------------------------------------------------------------

TEST_F(MaterialLoader, LoadingTakesTheShaderByNameAndTheBasicTextureAsStdmap) {
    // Pass 0 names its shader in mixed case. Pass 1 has a section without keys, so it starts from
    // the basic texture placeholder, which loading replaces with "stdmap".
    Mat("shaded", "[shaded]\nNumTechniques = 1\n[Technique0]\nNumPasses = 2\n[Tech0_Pass0]\nShaderName = LightMap\n"
                  "[Tech0_Pass1]\n");
    GEOM_Mat* m = Load("shaded");
    const GEOM_MatPass* p0 = Pass(m, 0, 0);
    const GEOM_MatPass* p1 = Pass(m, 0, 1);
    ASSERT_NE(p0->m_poShader, nullptr);
    // The pass keeps the spelling of the file, while the lookup ignores case: the next line gets
    // the same shader object with "lightmap".
    EXPECT_STREQ(p0->m_szShaderName, "LightMap");
    EXPECT_EQ(p0->m_poShader, GEOM_MatShaderMgr::poLoadShader("lightmap"));
    ASSERT_NE(p1->m_poShader, nullptr);
    EXPECT_STREQ(p1->m_szShaderName, "stdmap");
}

TEST_F(MaterialLoader, RunTimeTexturesByTheirNameAndOthersFromTheFolder) {
    Tex("data/mat/tiles.dmct");
    Tex("tiles.dmct", "gradient");  // the same name outside the folder is not taken
    // Registers a texture made at run time under the very name the file uses. It has no file in
    // the material's folder, so unit 0 can only get it by name.
    CTex* hud = CTexMgr::poCreate("(HUD)", 64, 32, 9, 1);
    Mat("tex", OnePass("tex", "", {"TextureName = (HUD)", "TextureName = tiles.dmct", "TextureName = nothing.dmct"}));
    GEOM_Mat* m = Load("tex");
    ASSERT_EQ(Pass(m)->iGetNbTexUnits(), 3);
    EXPECT_EQ(Unit(m, 0)->m_poTexture, hud);
    EXPECT_STREQ(Unit(m, 0)->szGetName(), "(HUD)");
    // A folder texture is looked up by folder plus name, and asking the texture manager for that
    // path gives the same object. The unit's own name stays the short one from the file.
    EXPECT_EQ(Unit(m, 1)->m_poTexture, CTexMgr::poLoad("data/mat/tiles.dmct"));
    EXPECT_NE(Unit(m, 1)->m_poTexture, nullptr);
    EXPECT_STREQ(Unit(m, 1)->szGetName(), "tiles.dmct");
    EXPECT_EQ(Unit(m, 2)->m_poTexture, nullptr);  // a missing texture leaves the unit blank
    EXPECT_STREQ(Unit(m, 2)->szGetName(), "nothing.dmct");

    // Without loading nothing is taken.
    Mat("tex2", OnePass("tex2", "", {"TextureName = tiles.dmct"}));
    EXPECT_EQ(Unit(Load("tex2", false))->m_poTexture, nullptr);
}

TEST_F(MaterialLoader, AFlipBookKeepsAnEntryForEveryFrameAndTheLastFramesName) {
    Tex("data/mat/f0.dmct");
    Tex("data/mat/f2.dmct", "stripes");
    // The frame keys are joined into one string because each element of the list describes one
    // unit. No file is written for frame 1, which leaves a hole in the middle of the sequence.
    Mat("book", OnePass("book", "", {"Animation = true\nAnimationTime = 0.75\nPingPong = 1\nFrames = 3\n"
                                     "TextureFrame0 = f0.dmct\nTextureFrame1 = f1.dmct\nTextureFrame2 = f2.dmct\n"
                                     "WrapU = CLAMP"}));
    auto* u = dynamic_cast<GEOM_MatTexUnitAnimated*>(Unit(Load("book")));
    ASSERT_NE(u, nullptr);
    ASSERT_EQ(u->m_aoFrames.iGetNbElem(), 3);
    // poGetAt gives a pointer to the entry, and the entry is itself a texture pointer, hence the
    // extra star. The missing frame keeps its place as null, so frame 2 is still at index 2 and
    // the timing over three frames holds; code walking the frames must expect nulls.
    EXPECT_NE(*u->m_aoFrames.poGetAt(0), nullptr);
    EXPECT_EQ(*u->m_aoFrames.poGetAt(1), nullptr);
    EXPECT_NE(*u->m_aoFrames.poGetAt(2), nullptr);
    EXPECT_STREQ(u->szGetName(), "f2.dmct");
    EXPECT_EQ(u->m_fCycleTime, 0.75f);
    EXPECT_TRUE(u->m_bPingPong);
    EXPECT_EQ(u->m_fTime, 0.0f);
    // Ordinary unit keys still apply to an animated unit: CLAMP is 0, while the default would be
    // 2.
    EXPECT_EQ(u->m_iWrapU, 0);

    // Animation without Frames gives an animated unit with an empty list, so code that picks a
    // frame cannot count on there being one.
    Mat("defaults", OnePass("defaults", "", {"Animation = true"}));
    auto* d = dynamic_cast<GEOM_MatTexUnitAnimated*>(Unit(Load("defaults")));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->m_fCycleTime, 1.0f);
    EXPECT_FALSE(d->m_bPingPong);
    EXPECT_EQ(d->m_aoFrames.iGetNbElem(), 0);
}

// ---- The table ----------------------------------------------------------------------------------------------

TEST_F(MaterialLoader, AFullTableGivesTheMaterialUnregisteredAndResetFreesEveryEntry) {
    Mat("m", OnePass("m", ""));
    Mat("n", OnePass("n", ""));
    ASSERT_NE(Load("m"), nullptr);
    // Starts at 1 because "m" already holds the first entry: one loaded and 255 created make 256.
    for (int i = 1; i < GEOM_MatMgr::MAX_MATERIALS; ++i)
        ASSERT_NE(GEOM_MatMgr::poCreateMaterial(("c" + std::to_string(i)).c_str(), kFolder, true), nullptr) << i;
    EXPECT_EQ(Registered(), 256);
    // Filling the last entry is not yet an error; the message belongs to the first request after
    // it.
    EXPECT_EQ(trace.find("Couldn't register"), std::string::npos);

    // With the table full the file is still read and the material handed back complete. Only the
    // registration fails, and trace says so.
    GEOM_Mat* loaded = Load("n");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->iGetNbTechniques(), 1);
    EXPECT_NE(trace.find("GEOM_MatMgr: Couldn't register a new material (increase max number?)\n"), std::string::npos);
    GEOM_Mat* created = GEOM_MatMgr::poCreateMaterial("extra", kFolder, false);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(Registered(), 256);
    // Unregistered: a second request makes another material; a load that does not register works
    // whatever the table holds.
    GEOM_Mat* again = Load("n");
    GEOM_Mat* unregistered = GEOM_MatMgr::poLoadMaterial("n", kFolder, true, false);
    EXPECT_NE(again, loaded);
    ASSERT_NE(unregistered, nullptr);
    EXPECT_NE(unregistered, again);
    // No table entry refers to these four, so Reset cannot reach them and the test has to delete
    // them itself. Registered materials must not be deleted this way, since the table still points
    // to them.
    for (GEOM_Mat* m : {loaded, created, again, unregistered}) delete m;

    // Set to true beforehand so that the check after Reset shows the flag being cleared and not
    // merely its starting value.
    GEOM_MatMgr::m_bCullFlipping = true;
    GEOM_MatMgr::Reset();
    EXPECT_EQ(Registered(), 0);
    EXPECT_FALSE(GEOM_MatMgr::m_bCullFlipping);
    // Walks the whole array, not just the part in use, so no stale pointer may remain in an entry
    // above the new count.
    for (const GEOM_MatMgr::EMaterialTag& t : GEOM_MatMgr::m_aLoadedMaterials) EXPECT_EQ(t.m_poMaterial, nullptr);
    EXPECT_NE(Load("m"), nullptr);
    EXPECT_EQ(Registered(), 1);
}

TEST_F(MaterialLoader, CreatedMaterialsHaveKeysNoLoadFinds) {
    // The last argument decides how the key is made. With true it is folder, name and ".ini", here
    // "data/mat/skin.ini"; with false the second argument is the whole key, as with
    // "data/actors/hair".
    GEOM_Mat* ini = GEOM_MatMgr::poCreateMaterial("skin", kFolder, true);
    GEOM_Mat* dir = GEOM_MatMgr::poCreateMaterial("hair", "data/actors/hair", false);
    ASSERT_NE(ini, nullptr);
    ASSERT_NE(dir, nullptr);
    EXPECT_STREQ(ini->szGetName(), "skin");
    EXPECT_EQ(ini->iGetNbTechniques(), 0);
    EXPECT_STREQ(GEOM_MatMgr::m_aLoadedMaterials[0].m_szKey, "data/mat/skin.ini");
    EXPECT_STREQ(GEOM_MatMgr::m_aLoadedMaterials[1].m_szKey, "data/actors/hair");
    Mat("skin", OnePass("skin", ""));
    // Loading "skin" looks for "data/mat/skin.mat", which differs from the created entry's ".ini"
    // key. A new material is made, and the table holds three.
    GEOM_Mat* loaded = Load("skin");
    EXPECT_NE(loaded, ini);
    EXPECT_EQ(Registered(), 3);
}

TEST_F(MaterialLoader, OverLongNamesAndKeysAreRefusedWithAMessage) {
    const std::string name63(63, 'n'), name64(64, 'n');
    Mat(name63, OnePass(name63, ""));
    // "data/mat/" + 63 + ".mat" is 76 characters: the key does not fit.
    EXPECT_EQ(Load(name63), nullptr);
    EXPECT_NE(trace.find("GEOM_MatMgr: Material key data/mat/" + name63 + ".mat is longer than 66 characters: refused\n"),
              std::string::npos);
    trace.clear();
    // The key is empty here, so only the name's 64 characters can be the reason for the refusal.
    EXPECT_EQ(GEOM_MatMgr::poCreateMaterial(name64.c_str(), "", false), nullptr);
    EXPECT_NE(trace.find("GEOM_MatMgr: Material name " + name64 + " is longer than 63 characters: refused\n"),
              std::string::npos);
    // At the limits: a 63-character name under a 66-character key.
    GEOM_Mat* fits = GEOM_MatMgr::poCreateMaterial(name63.c_str(), std::string(66, 'k').c_str(), false);
    ASSERT_NE(fits, nullptr);
    EXPECT_EQ(fits->szGetName(), name63);
    // One character more in the key is refused although the name is short; the count below
    // confirms that only the material at the limits was registered.
    EXPECT_EQ(GEOM_MatMgr::poCreateMaterial("x", std::string(67, 'k').c_str(), false), nullptr);
    EXPECT_EQ(Registered(), 1);
}

// A count above what a material holds refuses the file in one line naming the count (two thousand
// million passes took hours and all the memory).
TEST_F(MaterialLoader, CountsAboveWhatAMaterialHoldsRefuseTheFile) {
    // Ends inside [Tech0_Pass0], so the key a case adds next belongs to that pass.
    const std::string pass = "[Technique0]\nNumPasses = 1\n[Tech0_Pass0]\n";
    const struct {
        const char* name;
        std::string text;
        const char* why;
    } cases[] = {
        {"techniques", "NumTechniques = 17\n", "[techniques] NumTechniques is 17, more than 16"},
        {"passes", "NumTechniques = 1\n[Technique0]\nNumPasses = 2147483647\n",
         "[Technique0] NumPasses is 2147483647, more than 16"},
        {"units", "NumTechniques = 1\n" + pass + "NumTexUnits = 9\n", "[Tech0_Pass0] NumTexUnits is 9, more than 8"},
        {"frames", "NumTechniques = 1\n" + pass + "NumTexUnits = 1\n[Tech0_Pass0_TexUnit0]\nAnimation = true\nFrames = 257\n",
         "[Tech0_Pass0_TexUnit0] Frames is 257, more than 256"},
    };
    for (const auto& c : cases) {
        // The section must carry the file's name for the count to be found, so the name is built
        // into both. The text of each case then continues inside that section.
        Mat(c.name, std::string("[") + c.name + "]\n" + c.text);
        trace.clear();
        EXPECT_EQ(Load(c.name, false), nullptr) << c.name;
        // The message names the section, the key, the count read and the limit, which is enough to
        // find the line in the file.
        EXPECT_NE(trace.find(std::string("Material file data/mat/") + c.name + ".mat refused: " + c.why + "\n"),
                  std::string::npos)
            << trace;
    }
    EXPECT_EQ(Registered(), 0);
    // At the limits.
    Mat("limits", "[limits]\nNumTechniques = 16\n[Technique0]\nNumPasses = 16\n[Tech0_Pass15]\nNumTexUnits = 8\n"
                  "[Tech0_Pass15_TexUnit7]\nAnimation = true\nFrames = 256\n");
    GEOM_Mat* m = Load("limits", false);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->iGetNbTechniques(), 1);
    ASSERT_EQ(m->poGetTechnique(0)->iGetNbPasses(), 16);
    EXPECT_EQ(m->poGetTechnique(0)->poGetPass(15)->iGetNbTexUnits(), 8);
}

TEST_F(MaterialLoader, TheBlankTechniqueIsOneTechniqueWithoutPasses) {
    GEOM_MatTechnique* blank = GEOM_MatMgr::poGetBlankTechnique();
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(GEOM_MatMgr::poGetBlankTechnique(), blank);
    EXPECT_EQ(blank->iGetNbPasses(), 0);
    // A loop over the passes of the blank technique ends at once, so drawing with it needs no
    // special case.
    EXPECT_EQ(blank->poGetNextPass(), nullptr);
    GEOM_MatMgr::Reset();
    // The same object outlives Reset, so a pointer to it stays usable while the table is emptied.
    EXPECT_EQ(GEOM_MatMgr::poGetBlankTechnique(), blank);
}

TEST_F(MaterialLoader, TheShadowMaterialNeedsAShaderAndTheColourReachesTheShaders) {
    // Without a shadow shader the request to enable is ignored, not remembered: the shader has to
    // be set first and enabling asked for again, as the lines below do.
    GEOM_MatMgr::EnableShadowMaterial(true);
    EXPECT_FALSE(GEOM_MatMgr::m_bUseShadowMaterial);
    GEOM_MatShaderConsole* shader = GEOM_MatShaderMgr::poLoadShader("shadowcaster");
    GEOM_MatMgr::SetShadowShader(shader);
    GEOM_MatMgr::EnableShadowMaterial(true);
    EXPECT_TRUE(GEOM_MatMgr::m_bUseShadowMaterial);
    GEOM_MatMgr::SetShadowColor(E3D_Color(0.25f, 0.5f, 0.75f, 1.0f));
    // The colour is kept in two places, the shader manager and the material manager, and the one
    // call must set both.
    EXPECT_EQ(GEOM_MatShaderMgr::ms_oShadowColor.g, 0.5f);
    EXPECT_EQ(GEOM_MatMgr::m_oShadowColor.b, 0.75f);
    // Reset also drops the shader, so using the shadow material afterwards takes both steps again,
    // shader first.
    GEOM_MatMgr::Reset();
    EXPECT_FALSE(GEOM_MatMgr::m_bUseShadowMaterial);
    EXPECT_EQ(GEOM_MatMgr::m_poShadowShader, nullptr);
}

// ---- The demo disc and fctool -------------------------------------------------------------------------------

TEST_F(MaterialLoader, TheDemoDiscsSceneMaterialsLoadWithEveryTextureAndShader) {
    // The order matters: the disc root has to be set before the archives can be added, because
    // their paths are relative to it.
    CPAKFileMgr::Init();
    std::string error;
    ASSERT_TRUE(DVDHostSetRoot(DemoDiscPath(), error)) << error;
    ASSERT_TRUE(CPAKFileMgr::AddPAKFile("data/pak0.pak"));
    ASSERT_TRUE(CPAKFileMgr::AddPAKFile(DEMO_MATERIAL_ARCHIVE));
    // With loose disk files turned off, the materials and textures must come from the two archives
    // just added.
    CPAKFileMgr::m_bTryDiskFiles = false;
    // Leaves only the messages of the material loads in trace, which the searches for "WARNING:
    // Loading" and "refused" after the loop rely on.
    trace.clear();
    for (const char* name : {DEMO_MAT_FLOOR, DEMO_MAT_BACK_WALL, DEMO_MAT_GLASS_PANEL, DEMO_MAT_PLANT, DEMO_MAT_SIGN}) {
        GEOM_Mat* m = GEOM_MatMgr::poLoadMaterial(name, DEMO_SCENE_FOLDER, true, true);
        ASSERT_NE(m, nullptr) << name;
        const GEOM_MatPass* p = Pass(m);
        ASSERT_NE(p, nullptr) << name;
        EXPECT_NE(std::string(p->m_szShaderName), "*BASIC TEXTURE*");
        for (int u = 0; u < p->iGetNbTexUnits(); ++u) {
            const GEOM_MatTexUnit* unit = p->poGetTexUnit(u);
            // A flip-book keeps its textures in the frame list, so its frames are checked one by
            // one. Other units are checked through their single texture pointer.
            if (auto* a = dynamic_cast<const GEOM_MatTexUnitAnimated*>(unit)) {
                EXPECT_EQ(a->m_aoFrames.iGetNbElem(), 4);
                for (int f = 0; f < a->m_aoFrames.iGetNbElem(); ++f) EXPECT_NE(*a->m_aoFrames.poGetAt(f), nullptr);
            } else {
                EXPECT_NE(unit->m_poTexture, nullptr) << name << " " << unit->szGetName();
            }
        }
    }
    EXPECT_EQ(trace.find("WARNING: Loading"), std::string::npos) << trace;
    EXPECT_EQ(trace.find("refused"), std::string::npos) << trace;
    // What each piece stands for.
    EXPECT_EQ(Pass(GEOM_MatMgr::poLoadMaterial(DEMO_MAT_FLOOR, DEMO_SCENE_FOLDER, true, true))->poGetTexUnit(0)->m_iWrapU, 2);
    const GEOM_MatPass* wall = Pass(GEOM_MatMgr::poLoadMaterial(DEMO_MAT_BACK_WALL, DEMO_SCENE_FOLDER, true, true));
    EXPECT_STREQ(wall->m_szShaderName, "lightmap");
    // The light map sits in the second unit and reads the second set of texture coordinates, so
    // the wall's geometry has to supply both sets.
    EXPECT_EQ(wall->poGetTexUnit(1)->m_iUVSet, 1);
    GEOM_Mat* glass = GEOM_MatMgr::poLoadMaterial(DEMO_MAT_GLASS_PANEL, DEMO_SCENE_FOLDER, true, true);
    EXPECT_EQ(Pass(glass)->m_eBlendMode, E3D_BM_ALPHA);
    // ALPHA is not an opaque mode, so the technique is not solid.
    EXPECT_FALSE(glass->poGetTechnique(0)->m_bSolid);
    const GEOM_MatPass* plant = Pass(GEOM_MatMgr::poLoadMaterial(DEMO_MAT_PLANT, DEMO_SCENE_FOLDER, true, true));
    EXPECT_EQ(plant->m_iAlphaFunc, E3D_AF_GREATER);
    EXPECT_NE(std::string(plant->poGetTexUnit(0)->szGetName()).find("_alpha_"), std::string::npos);
    auto* sign = dynamic_cast<GEOM_MatTexUnitAnimated*>(
        Pass(GEOM_MatMgr::poLoadMaterial(DEMO_MAT_SIGN, DEMO_SCENE_FOLDER, true, true))->poGetTexUnit(0));
    ASSERT_NE(sign, nullptr);
    EXPECT_TRUE(sign->m_bPingPong);
    EXPECT_EQ(Registered(), 5);
}

TEST(MaterialTool, DumpListsEachDemoMaterialsPassesAndUnits) {
    TempDir dir;
    ASSERT_EQ(RunCommand(std::string(FC_FCTOOL) + " material write " + dir.Path()).status, 0);
    // The slash binds tighter than the plus, so the directory and file name are joined to a path
    // first and then added to the command.
    const CommandResult wall = RunCommand(std::string(FC_FCTOOL) + " material dump " + dir / "back_wall.mat");
    ASSERT_EQ(wall.status, 0) << wall.err;
    // The whole output is compared, so a change to the dump's format has to be made here too.
    // Keywords appear as their numbers (blend 1 is COPY, afunc 7 ALWAYS, cull 1 BACKFACE) and
    // colours as bytes, 128 again for the ambient default. Shadows 0 shows that the written file
    // states the key, as its absence would give 1.
    EXPECT_EQ(wall.out,
              "material back_wall techniques 1\n"
              "technique 0 lodindex 0 loddistance 0 shadows 0 reflections 0 passes 1 solid 1\n"
              "pass 0.0 shader lightmap blend 1 afunc 7 aref 0 zwrite 1 ztest 1 fogoff 1 cull 1 culllock 0 lighting 1 "
              "ambient 128,128,128,128 diffuse 255,255,255,255 specular 255,255,255,255 shininess 15 mask 1111 "
              "opaque 1 units 2\n"
              "unit 0.0.0 animated 0 name back_wall_plaster.dmct mag 1 min 1 wrapu 2 wrapv 2 uvset 0 cycle 0 pingpong 0\n"
              "unit 0.0.1 animated 0 name back_wall_light.dmct mag 1 min 1 wrapu 0 wrapv 0 uvset 1 cycle 0 pingpong 0\n");
    const CommandResult sign = RunCommand(std::string(FC_FCTOOL) + " material dump " + dir / "sign.mat");
    // An animated unit reports the name of its last frame, here sign_3 of four frames counted from
    // 0.
    EXPECT_NE(sign.out.find("unit 0.0.0 animated 1 name sign_3.dmct mag 0 min 1 wrapu 2 wrapv 2 uvset 0 cycle 2 "
                            "pingpong 1\n"),
              std::string::npos)
        << sign.out;
    const CommandResult glass = RunCommand(std::string(FC_FCTOOL) + " material dump " + dir / "glass_panel.mat");
    // The search text runs across the line break, which ties solid 0 to the technique line
    // directly before the pass. Blend 11 is ALPHA.
    EXPECT_NE(glass.out.find("solid 0\npass 0.0 shader stdmap blend 11 "), std::string::npos) << glass.out;
    EXPECT_NE(glass.out.find("zwrite 0 ztest 1 fogoff 1 cull 3 "), std::string::npos) << glass.out;
    const CommandResult plant = RunCommand(std::string(FC_FCTOOL) + " material dump " + dir / "plant.mat");
    // Function 4 is GREATER, so together with the reference of 0.5 only pixels with alpha above
    // one half are drawn.
    EXPECT_NE(plant.out.find("afunc 4 aref 0.5 "), std::string::npos) << plant.out;
    const CommandResult floor = RunCommand(std::string(FC_FCTOOL) + " material dump " + dir / "floor.mat");
    EXPECT_NE(floor.out.find("unit 0.0.0 animated 0 name floor_tiles.dmct mag 1 min 1 wrapu 2 wrapv 2"),
              std::string::npos)
        << floor.out;
}

TEST(MaterialTool, DumpOfAFileWithoutMaterialOrOfNoFileFails) {
    TempDir dir;
    // The tool takes the section name from the file name, so "odd.mat" is searched for [odd] and
    // its only section, [other], does not count.
    dir.Write("odd.mat", "[other]\nNumTechniques = 1\n");
    dir.Write("keys.mat", "[keys]\nNumTechniques = 1\n[Technique0]\nNumPasses = 1\n[Tech0_Pass0]\nShaderName = x\n"
                          "CullMode = sideways\nNumTexUnits = 1\n[Tech0_Pass0_TexUnit0]\nTextureName = (HUD)\n");
    const CommandResult odd = RunCommand(std::string(FC_FCTOOL) + " material dump " + dir / "odd.mat");
    EXPECT_EQ(odd.status, 1);
    EXPECT_NE(odd.err.find("no technique in section [odd]"), std::string::npos) << odd.err;
    // A file that is not there ends with status 2, a file read without finding a material with
    // status 1, so scripts can tell the two apart.
    EXPECT_EQ(RunCommand(std::string(FC_FCTOOL) + " material dump " + dir / "none.mat").status, 2);
    const CommandResult keys = RunCommand(std::string(FC_FCTOOL) + " material dump " + dir / "keys.mat");
    ASSERT_EQ(keys.status, 0) << keys.err;
    // The shader name is printed as written, even though "x" is no shader these tests load
    // elsewhere. The unknown word "sideways" gives cull 0, where leaving the key out would give 1.
    EXPECT_NE(keys.out.find("pass 0.0 shader x blend 1 afunc 7 aref 0 zwrite 1 ztest 1 fogoff 1 cull 0 "),
              std::string::npos)
        << keys.out;
    EXPECT_NE(keys.out.find("unit 0.0.0 animated 0 name (HUD) "), std::string::npos) << keys.out;
}

}  // namespace
