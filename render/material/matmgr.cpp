/*
 * Turns INI-style material files into trees of techniques, passes and texture units, and remembers
 * the finished materials by path. A load builds a key from folder and name, answers from the table
 * when that key is there, and otherwise reads the file through a short-lived MatReader. The reader
 * works from technique to pass to texture unit, and these steps share one current section name. A
 * count above its limit inside a technique does not stop the reading: it is noted, and the whole
 * material is dropped at the end. Reset destroys the registered materials, so pointers obtained
 * earlier must not be used after it.
 */
#include "render/material/matmgr.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "foundation/error.h"
#include "foundation/inifile.h"
#include "render/material/mat.h"
#include "render/material/matfile.h"
#include "render/material/mattechnique.h"
#include "render/material/mattexunit.h"
#include "render/shader/shadermgr.h"
#include "render/texture/manager/texmgr.h"

GEOM_MatMgr::EMaterialTag GEOM_MatMgr::m_aLoadedMaterials[GEOM_MatMgr::MAX_MATERIALS];
int GEOM_MatMgr::m_iCurrentGroup = 0;
GEOM_MatTechnique* GEOM_MatMgr::m_poBlankTechnique = nullptr;
bool GEOM_MatMgr::m_bCullFlipping = false;
bool GEOM_MatMgr::m_bNewFrame = false;
bool GEOM_MatMgr::m_bUseShadowMaterial = false;
GEOM_MatShaderConsole* GEOM_MatMgr::m_poShadowShader = nullptr;
E3D_Color& GEOM_MatMgr::m_oShadowColor = GEOM_MatShaderMgr::ms_oShadowColor;

namespace {

// Wider than the 66 characters a key may have, so that the warning about a long key can still show
// up to 511 characters of it.
constexpr int kTextSize = 512;
// Room for the longest section name, "Tech%i_Pass%i_TexUnit%d" of three ints.
constexpr int kSectionSize = 64;

// Counts a material file can give: more would take memory by the gigabyte and time by the hour. A
// pass binds at most the eight texture maps of the graphics library.
constexpr int kMaxTechniques = 16;
constexpr int kMaxPasses = 16;
constexpr int kMaxTexUnits = 8;
// With the three limits above, one file can ask for at most 16 x 16 x 8 x 256 = 524288 frame
// textures.
constexpr int kMaxFrames = 256;

// Both strlen and "%s" need a real string, so the public entry points pass their name and folder
// through here first.
const char* szOrEmpty(const char* sz) { return sz ? sz : ""; }

// The key of a material: "DIR/NAME.EXTENSION", or DIR without extension. False with a message
// when the name or the key is too long to be kept.
bool bMakeKey(char (&szKey)[kTextSize], const char* szName, const char* szDir, const char* szExtension) {
    if (std::strlen(szName) > static_cast<size_t>(GEOM_Mat::MAX_NAME_LENGTH)) {
        warning_expanded("GEOM_MatMgr", __LINE__, "GEOM_MatMgr: Material name %s is longer than %d characters: refused\n",
                         szName, GEOM_Mat::MAX_NAME_LENGTH);
        return false;
    }
    // snprintf returns the length the whole text needs, even when it had to cut it, so the test
    // below also catches keys longer than the buffer. A folder of 60 characters and a name of 10
    // need 60 + 1 + 10 + 4 = 75, over 66, and are refused.
    const int iLength = szExtension ? std::snprintf(szKey, sizeof szKey, "%s/%s.%s", szDir, szName, szExtension)
                                    : std::snprintf(szKey, sizeof szKey, "%s", szDir);
    if (iLength < 0 || iLength > GEOM_MatMgr::MAX_KEY_LENGTH) {
        warning_expanded("GEOM_MatMgr", __LINE__, "GEOM_MatMgr: Material key %s is longer than %d characters: refused\n",
                         szKey, GEOM_MatMgr::MAX_KEY_LENGTH);
        return false;
    }
    return true;
}

// Gives a pointer into the table itself, or null. Entries freed by Reset keep their old key text,
// so m_bUsed has to be tested before the key.
GEOM_MatMgr::EMaterialTag* poFindTag(const char* szKey) {
    for (GEOM_MatMgr::EMaterialTag& roTag : GEOM_MatMgr::m_aLoadedMaterials)
        if (roTag.m_bUsed && !strcasecmp(roTag.m_szKey, szKey)) return &roTag;
    return nullptr;
}

// Enters the material in the first free entry; with none free the material stays unregistered.
void Register(GEOM_Mat* poMaterial, const char* szKey) {
    for (GEOM_MatMgr::EMaterialTag& roTag : GEOM_MatMgr::m_aLoadedMaterials) {
        if (roTag.m_bUsed) continue;
        // Nothing is cut here: bMakeKey lets through at most 66 characters, which with the closing
        // zero fill the 67 of KEY_SIZE.
        std::snprintf(roTag.m_szKey, sizeof roTag.m_szKey, "%s", szKey);
        roTag.m_bUsed = true;
        roTag.m_iGroup = GEOM_MatMgr::m_iCurrentGroup;
        roTag.m_poMaterial = poMaterial;
        return;
    }
    // The caller still gets its material, but Reset will not destroy it and the next load of the
    // same key reads the file again.
    warning_expanded("GEOM_MatMgr", __LINE__, "GEOM_MatMgr: Couldn't register a new material (increase max number?)\n");
}

// ---- Reading a file -----------------------------------------------------------------------------------------

class MatReader {
public:
    // Keeps the file by reference and both strings by pointer, so all three must outlive the
    // reader.
    MatReader(CINIFile& roIni, const char* szName, const char* szDir, bool bLoad)
        : m_roIni(roIni), m_szName(szName), m_szDir(szDir), m_bLoad(bLoad) {}

    GEOM_MatTechnique* poTechnique(int t);
    // The first count of the file above what a material can hold ("Tech0_Pass0 NumTexUnits 9"),
    // or empty; the material is then refused.
    const char* szRefusal() const { return m_szRefusal; }
    // The count of the current section, 0 to iMax; 0 and the refusal noted above it.
    int iCount(const char* szKey, int iMax);

private:
    GEOM_MatPass* poPass(int t, int p);
    GEOM_MatTexUnit* poUnit(int t, int p, int u);
    CTex* poTexture(const char* szTexture);
    // A missing key sends the default word through the same table, so the default must be one of
    // that table's words.
    int iKeyword(const char* szKey, const char* szDefault, const GEOM_MatKeywordTable& roTable) {
        return iMatKeywordValue(roTable, m_roIni.szGetString(m_szSection, szKey, szDefault));
    }
    E3D_Color oColor(const char* szPrefix, int iDefault);

    CINIFile& m_roIni;
    const char* m_szName;
    const char* m_szDir;
    bool m_bLoad;
    // Every read uses this section. poTechnique, poPass and poUnit each overwrite it and do not
    // put it back, so a level must finish reading its own keys before it calls the next one.
    char m_szSection[kSectionSize] = "";
    // Being non-empty is also the sign that the material has to be refused.
    char m_szRefusal[kTextSize] = "";
};

int MatReader::iCount(const char* szKey, int iMax) {
    const int iValue = m_roIni.iGetInteger(m_szSection, szKey, 0);
    // A negative count passes through as it is; callers take it as none, since their loops do not
    // run for it.
    if (iValue <= iMax) return iValue;
    // Only the first excess is kept. The section is still the one the count was read from, which
    // makes the message point at the right place.
    if (!m_szRefusal[0])
        std::snprintf(m_szRefusal, sizeof m_szRefusal, "[%s] %s is %d, more than %d", m_szSection, szKey, iValue, iMax);
    return 0;
}

GEOM_MatTechnique* MatReader::poTechnique(int t) {
    GEOM_MatTechnique* poTechnique = new GEOM_MatTechnique;
    if (!poTechnique) return nullptr;
    std::snprintf(m_szSection, sizeof m_szSection, "Technique%i", t);
    poTechnique->m_iLODIndex = m_roIni.iGetInteger(m_szSection, "LODIndex", 0);
    poTechnique->m_fLODDistance = static_cast<float>(m_roIni.iGetInteger(m_szSection, "LODDistance", 0));
    poTechnique->m_bCastsShadows = m_roIni.bGetBool(m_szSection, "CastsShadows", true);
    poTechnique->m_bCastsReflections = m_roIni.bGetBool(m_szSection, "CastsReflections", true);
    // Read before the loop, because poPass replaces the section name.
    const int iPasses = iCount("NumPasses", kMaxPasses);
    // A count over the limit arrives here as 0 as well, with the refusal already noted, so
    // poLoadMaterial drops the whole material and not just this technique.
    if (iPasses <= 0) {
        warning_expanded(ERR_FILE, __LINE__, "GEOM_MatMgr: Material %s, technique %i has no passes\n", m_szName, t);
        return nullptr;
    }
    for (int p = 0; p < iPasses; ++p) poTechnique->AddPass(poPass(t, p));
    poTechnique->UpdateSolid();
    return poTechnique;
}

GEOM_MatPass* MatReader::poPass(int t, int p) {
    GEOM_MatPass* poPass = new GEOM_MatPass;
    if (!poPass) return nullptr;
    std::snprintf(m_szSection, sizeof m_szSection, "Tech%i_Pass%i", t, p);
    const char* szShader = m_roIni.szGetString(m_szSection, "ShaderName", "*BASIC TEXTURE*");
    if (m_bLoad) {
        poPass->m_poShader = GEOM_MatShaderMgr::poLoadShader(szShader);
        // The name kept is the one the loaded shader reports, which need not be spelled as in the
        // file; without loading, the file's own word is kept.
        poPass->SetShaderName(poPass->m_poShader->szGetName());
    } else {
        poPass->SetShaderName(szShader);
    }
    poPass->m_eBlendMode = static_cast<E3D_EBlendMode>(iKeyword("SceneBlendMode", "COPY", GEOM_MatBlendModes));
    // Derived once, here. Code that changes the blend mode later must also set this flag and call
    // UpdateSolid on the technique, or the solid flag no longer matches the passes.
    poPass->m_bOpaque = poPass->m_eBlendMode == E3D_BM_COPY;
    poPass->m_iAlphaFunc = iKeyword("AlphaTestFn", "ALWAYS", GEOM_MatAlphaFuncs);
    poPass->m_fAlphaRef = m_roIni.fGetFloat(m_szSection, "AlphaTestFactor", 0.0f);
    poPass->m_bDepthWrite = m_roIni.bGetBool(m_szSection, "ZWrite", true);
    poPass->m_bDepthTest = m_roIni.bGetBool(m_szSection, "ZTest", true);
    poPass->m_bColorWrite = m_roIni.bGetBool(m_szSection, "ColorWrite", true);
    poPass->m_bFogDisabled = m_roIni.bGetBool(m_szSection, "DisableFog", true);
    poPass->m_iCullMode = iKeyword("CullMode", "BACKFACE", GEOM_MatCullModes);
    poPass->m_bCullLock = m_roIni.bGetBool(m_szSection, "CullLock", false);
    // A missing key gives the default written here, not the member's initial value: lighting
    // becomes true where the class starts with false, and shininess 15 where it starts with 25.
    poPass->m_bLighting = m_roIni.bGetBool(m_szSection, "Lighting", true);
    poPass->m_oDiffuse = oColor("Diffuse", 255);
    poPass->m_oSpecular = oColor("Specular", 255);
    poPass->m_oAmbient = oColor("Ambient", 128);
    poPass->m_fShininess = m_roIni.fGetFloat(m_szSection, "Shininess", 15.0f);
    // The order must stay red, green, blue, alpha, as MakeCurrent takes the mask by index.
    static const char* const kMasks[4] = {"ColorMaskRed", "ColorMaskGreen", "ColorMaskBlue", "ColorMaskAlpha"};
    for (int c = 0; c < 4; ++c) poPass->m_abColorMask[c] = m_roIni.bGetBool(m_szSection, kMasks[c], true);
    // Has to come after all other keys of the pass, since poUnit moves the section on.
    const int iUnits = iCount("NumTexUnits", kMaxTexUnits);
    for (int u = 0; u < iUnits; ++u)
        if (GEOM_MatTexUnit* poUnit = this->poUnit(t, p, u)) poPass->AddTexUnit(poUnit);
    return poPass;
}

// Joins prefix and channel into a key, "Diffuse" and "Red" giving "DiffuseRed", and scales 0 to
// 255 down to 0 to 1. The default serves alpha too: an ambient colour missing from the file is 128
// / 255, about 0.502, in all four channels.
E3D_Color MatReader::oColor(const char* szPrefix, int iDefault) {
    static const char* const kChannels[4] = {"Red", "Green", "Blue", "Alpha"};
    float afChannel[4];
    for (int c = 0; c < 4; ++c) {
        char szKey[64];
        std::snprintf(szKey, sizeof szKey, "%s%s", szPrefix, kChannels[c]);
        afChannel[c] = static_cast<float>(m_roIni.iGetInteger(m_szSection, szKey, iDefault) / 255.0);
    }
    return E3D_Color(afChannel[0], afChannel[1], afChannel[2], afChannel[3]);
}

GEOM_MatTexUnit* MatReader::poUnit(int t, int p, int u) {
    std::snprintf(m_szSection, sizeof m_szSection, "Tech%i_Pass%i_TexUnit%d", t, p, u);
    GEOM_MatTexUnit* poUnit;
    if (!m_roIni.bGetBool(m_szSection, "Animation", false)) {
        poUnit = new GEOM_MatTexUnit;
        if (!poUnit) return nullptr;
        const char* szTexture = m_roIni.szGetString(m_szSection, "TextureName", "");
        poUnit->SetName(szTexture);
        if (m_bLoad) poUnit->m_poTexture = poTexture(szTexture);
    } else {
        GEOM_MatTexUnitAnimated* poAnimated = new GEOM_MatTexUnitAnimated;
        if (!poAnimated) return nullptr;
        poAnimated->m_fCycleTime = m_roIni.fGetFloat(m_szSection, "AnimationTime", 1.0f);
        poAnimated->m_fTime = 0.0f;
        poAnimated->m_bPingPong = m_roIni.bGetBool(m_szSection, "PingPong", false);
        const int iFrames = iCount("Frames", kMaxFrames);
        for (int f = 0; f < iFrames; ++f) {
            char szKey[32];
            std::snprintf(szKey, sizeof szKey, "TextureFrame%d", f);
            const char* szTexture = m_roIni.szGetString(m_szSection, szKey, "");
            // Each frame overwrites the name, so the unit ends up named after its last frame.
            poAnimated->SetName(szTexture);
            // The result is added untested, which keeps frame f at index f; Bind skips a null
            // frame. Without loading the list stays empty and Bind does nothing.
            if (m_bLoad) poAnimated->m_aoFrames.iAdd(poTexture(szTexture));
        }
        poUnit = poAnimated;
    }
    // These stay on the unit and are written into the texture at each bind, so units sharing one
    // texture can still filter and wrap it differently.
    poUnit->m_iMagFilter = iKeyword("MagFilter", "LINEAR", GEOM_MatMagFilters);
    poUnit->m_iMinFilter = iKeyword("MinFilter", "LINEAR", GEOM_MatMinFilters);
    poUnit->m_iWrapV = iKeyword("WrapV", "REPEAT", GEOM_MatWrapModes);
    poUnit->m_iWrapU = iKeyword("WrapU", "REPEAT", GEOM_MatWrapModes);
    poUnit->m_iUVSet = iKeyword("UVSet", "TEXCOORD0", GEOM_MatUVSets);
    return poUnit;
}

// A name starting with "(" is a texture made at run time; the others are files of the folder.
CTex* MatReader::poTexture(const char* szTexture) {
    if (szTexture[0] == '(') return CTexMgr::poLoad(szTexture);
    char szPath[kTextSize];
    std::snprintf(szPath, sizeof szPath, "%s/%s", m_szDir, szTexture);
    return CTexMgr::poLoad(szPath);
}

}  // namespace

// ---- The manager --------------------------------------------------------------------------------------------

GEOM_Mat* GEOM_MatMgr::poLoadMaterial(const char* szName, const char* szDir, bool bLoad, bool bRegister) {
    szName = szOrEmpty(szName);
    szDir = szOrEmpty(szDir);
    char szKey[kTextSize];
    if (!bMakeKey(szKey, szName, szDir, "mat")) return nullptr;
    // A hit ignores bLoad and bRegister: even a caller asking for an unregistered material gets
    // the shared one, which the table owns.
    if (EMaterialTag* poTag = poFindTag(szKey)) return poTag->m_poMaterial;

    // Without loading, szDir is the file path but still goes into the key: "a/rock.mat" with the
    // name "rock" is registered as "a/rock.mat/rock.mat", apart from the entry a full load of that
    // file makes.
    const char* szFile = bLoad ? szKey : szDir;
    CINIFile oIni(szFile);
    // The section bears the material's own name, so the name must match inside the file as well as
    // in its path.
    const int iTechniques = oIni.iGetInteger(szName, "NumTechniques", 0);
    if (iTechniques <= 0) return nullptr;
    if (iTechniques > kMaxTechniques) {
        ERR_Notice("Material file %s refused: [%s] NumTechniques is %d, more than %d", szFile, szName, iTechniques,
                   kMaxTechniques);
        return nullptr;
    }
    GEOM_Mat* poMaterial = new GEOM_Mat;
    if (!poMaterial) return nullptr;
    poMaterial->SetName(szName);
    MatReader oReader(oIni, szName, szDir, bLoad);
    for (int t = 0; t < iTechniques; ++t)
        if (GEOM_MatTechnique* poTechnique = oReader.poTechnique(t)) poMaterial->AddTechnique(poTechnique);
    if (oReader.szRefusal()[0]) {
        // What was built goes with its memory block, as every material does.
        ERR_Notice("Material file %s refused: %s", szFile, oReader.szRefusal());
        delete poMaterial;
        return nullptr;
    }
    // Done last, so that a refused material never enters the table.
    if (bRegister) Register(poMaterial, szKey);
    return poMaterial;
}

// Does not search the table first: each successful call makes a new object, and of two entries
// with the same key poFindTag gives the one nearer the start. With bIniKey false the key is szDir
// alone, so a folder text like "x/rock.mat" will answer a later load of "rock" from "x".
GEOM_Mat* GEOM_MatMgr::poCreateMaterial(const char* szName, const char* szDir, bool bIniKey) {
    szName = szOrEmpty(szName);
    szDir = szOrEmpty(szDir);
    char szKey[kTextSize];
    if (!bMakeKey(szKey, szName, szDir, bIniKey ? "ini" : nullptr)) return nullptr;
    GEOM_Mat* poMaterial = new GEOM_Mat;
    if (!poMaterial) return nullptr;
    poMaterial->SetName(szName);
    Register(poMaterial, szKey);
    return poMaterial;
}

GEOM_MatTechnique* GEOM_MatMgr::poGetBlankTechnique() {
    // Not in a memory block: it outlives every phase.
    static GEOM_MatTechnique s_oBlank;
    // Reset leaves this pointer alone, as the technique belongs to no table entry.
    if (!m_poBlankTechnique) m_poBlankTechnique = &s_oBlank;
    return m_poBlankTechnique;
}

void GEOM_MatMgr::Reset() {
    m_bCullFlipping = false;
    m_iCurrentGroup = 0;
    m_bUseShadowMaterial = false;
    // Cleared together with the flag above, keeping the rule that the shadow material is on only
    // with a shader set.
    m_poShadowShader = nullptr;
    for (EMaterialTag& roTag : m_aLoadedMaterials) {
        if (!roTag.m_poMaterial || !roTag.m_bUsed) continue;
        delete roTag.m_poMaterial;
        roTag.m_poMaterial = nullptr;
        roTag.m_bUsed = false;
    }
}
