// The ".mat" material file: an INI text (foundation/inifile.h) describing one material.
//
//   [NAME]                       the material's name as asked for
//   NumTechniques = N            0 (or absent): no material
//   [TechniqueT]                 LODIndex, LODDistance, CastsShadows (true), CastsReflections
//                                (true), NumPasses (a technique without passes is dropped)
//   [TechT_PassP]                ShaderName ("*BASIC TEXTURE*"), SceneBlendMode ("COPY"),
//                                AlphaTestFn ("ALWAYS"), AlphaTestFactor (0), ZWrite, ZTest,
//                                ColorWrite, DisableFog (true), CullMode ("BACKFACE"), CullLock
//                                (false), Lighting (true), Diffuse*/Specular* Red/Green/Blue/Alpha
//                                (255), Ambient* (128), Shininess (15), ColorMask* (true),
//                                NumTexUnits
//   [TechT_PassP_TexUnitU]       Animation (false); plain: TextureName; animated: AnimationTime
//                                (1), PingPong (false), Frames, TextureFrameF; both: MagFilter,
//                                MinFilter ("LINEAR"), WrapU, WrapV ("REPEAT"), UVSet
//                                ("TEXCOORD0")
//
// Keywords are compared without regard to case; a word not in its table takes the table's
// default. A texture name starting with "(" names a texture made at run time; any other is
// read from the material's folder.
#pragma once

struct GEOM_MatKeyword {
    const char* m_szWord;
    int m_iValue;
};

struct GEOM_MatKeywordTable {
    const GEOM_MatKeyword* m_poWords;
    int m_iCount;
    int m_iDefault;  // for any other word
};

extern const GEOM_MatKeywordTable GEOM_MatBlendModes;  // "SceneBlendMode": E3D_EBlendMode, else COPY
extern const GEOM_MatKeywordTable GEOM_MatAlphaFuncs;  // "AlphaTestFn": E3D_EAlphaFunc, else ALWAYS
extern const GEOM_MatKeywordTable GEOM_MatCullModes;   // "CullMode": else FRONTFACE
extern const GEOM_MatKeywordTable GEOM_MatMagFilters;  // "MagFilter": else NEAREST
extern const GEOM_MatKeywordTable GEOM_MatMinFilters;  // "MinFilter": else LINEAR
extern const GEOM_MatKeywordTable GEOM_MatWrapModes;   // "WrapU", "WrapV": else REPEAT
extern const GEOM_MatKeywordTable GEOM_MatUVSets;      // "UVSet": else TEXCOORD0

// The value of the word (any case), or the table's default.
int iMatKeywordValue(const GEOM_MatKeywordTable& roTable, const char* szWord);
// The first word of the value, or null.
const char* szMatKeyword(const GEOM_MatKeywordTable& roTable, int iValue);
