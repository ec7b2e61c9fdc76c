// Shader stage settings: one shader's whole programming of the graphics library's pixel
// pipeline (TEV stages, texture-coordinate generators with animated texture transformations,
// indirect stages and the four constant colours), as the ".tev" parser fills it. SetAsCurrent
// sends it for every pass drawn with the shader; Update advances the time-driven animations
// once per frame. The constructors give the blank layer: one stage computing 1 + lerp(1, 1, 1)
// for colour and alpha, clamped: opaque white.
#pragma once
#include <cstdint>

#include "render/display/displaycontext.h"

// Values of the records' fields that have a meaning of their own.
enum {
    TEV_NONE = 255,               // no texture coordinate, map or raster channel
    TEV_KSEL_LEAVE = -1,          // constant selection left as the graphics library has it
    TEV_KSOURCE_NONE = 24,        // constant-colour channel without a source
    TEV_MAX_UVANIMS = 4,
    TEV_TEXMTX_BASE = 30,         // first texture matrix; generator i uses 30 + 3 i
    TEV_POSTMTX_BASE = 64,        // first post matrix; projected generator i uses 64 + 3 i
    TEV_FLAG_REFLECT_NORMAL = 1,
    TEV_FLAG_POSITION_PROJECT = 2,
    TEV_FLAG_POSITION_PROJECT_Z = 4,
};

// Kinds and functions of a UV animation.
enum {
    UVA_KIND_NONE = 0, UVA_KIND_TRANSLATE_U = 1, UVA_KIND_TRANSLATE_V = 2, UVA_KIND_ROTATE = 3,
    UVA_KIND_SCALE_U = 4, UVA_KIND_SCALE_V = 5,
};
enum {
    UVA_TIME = 0, UVA_SIN_TIME = 1, UVA_COS_TIME = 2, UVA_CONSTANT = 3,
    UVA_CUSTOM1_X = 4, UVA_CUSTOM2_W = 11,  // 4 .. 7 read vector 2, 8 .. 11 vector 3
};

struct TexGenSettings {
    struct UVAnimation {
        uint32_t m_uiKind = UVA_KIND_NONE;
        uint32_t m_uiFunction = UVA_CONSTANT;
        float m_fFactor = 0.0f;
        float m_fValue = 0.0f;
        float m_fTime = 0.0f;
    };

    // Programs generator iIndex (builds its animation matrix first).
    void SetAsCurrent(int iIndex);
    // Loads the product of the UV animations as texture matrix 30 + 3 iIndex and takes that
    // matrix; identity (60) without animations.
    void BuildMatrix(int iIndex);

    uint32_t m_uiUnused = 0;
    uint32_t m_uiType = 1;       // 2x4 matrix
    uint32_t m_uiSource = 4;     // texture coordinate 0
    uint32_t m_uiMatrix = 60;    // identity
    uint32_t m_uiPostMatrix = 125;  // post identity
    uint8_t m_bNormalize = 0;
    uint32_t m_uiProjectionFlags = 0;  // TEV_FLAG_* combined
    UVAnimation m_aoUVAnims[TEV_MAX_UVANIMS];
    uint32_t m_uiUVAnimCount = 0;
};

struct TEVStageSettings {
    struct Combiner {
        uint32_t m_uiA, m_uiB, m_uiC, m_uiD;
        uint32_t m_uiOperation = 0;  // add
        uint32_t m_uiBias = 0;
        uint32_t m_uiScale = 0;      // scale 1
        uint8_t m_bClamp = 1;
        uint32_t m_uiOutput = 0;     // previous
    };
    struct ColorStage : Combiner {
        ColorStage() { m_uiA = m_uiB = m_uiC = m_uiD = 12; }  // one
    };
    struct AlphaStage : Combiner {
        AlphaStage() { m_uiA = m_uiB = m_uiC = m_uiD = 6; }  // the constant alpha
    };
    struct StageOrder {
        uint32_t m_uiTexCoord = TEV_NONE;
        uint32_t m_uiTexMap = TEV_NONE;
        uint32_t m_uiRasterChannel = TEV_NONE;  // -1 also means none
        int32_t m_iKColorSel = 0;  // the constant 1.0; TEV_KSEL_LEAVE: leave
        int32_t m_iKAlphaSel = 0;
        uint8_t m_bIndirect = 0;
        uint32_t m_uiIndStage = 0;
        uint32_t m_uiIndFormat = 0;
        uint32_t m_uiIndBias = 0;
        uint32_t m_uiIndMatrix = 2;  // indirect matrix 1
        uint32_t m_uiIndWrapS = 0;
        uint32_t m_uiIndWrapT = 0;
        uint8_t m_bIndAddPrev = 0;
        uint8_t m_bIndUseLOD = 0;
        uint32_t m_uiIndAlphaSel = 0;
        uint8_t m_bIndRepeat = 0;
    };
    // Texture coordinate 0, map 0, scale 1 until a statement sets them.
    struct IndStage {
        uint32_t m_uiTexCoord = 0;
        uint32_t m_uiTexMap = 0;
        uint32_t m_uiScaleS = 0;
        uint32_t m_uiScaleT = 0;
    };
    // A constant colour; channels with a source are recomputed at each application.
    struct KColorSettings {
        // For each channel with a source: 0 .. 3 and 8 .. 11 (diffuse, ambient) keep the value,
        // 4 .. 7 (specular) give 0, 12 .. 15 the shadow colour, 16 .. 19 and 20 .. 23 x .. w of
        // shader-parameter vectors 2 and 3 (0 without parameters).
        void UpdateColors();

        uint32_t m_auiSources[4] = {TEV_KSOURCE_NONE, TEV_KSOURCE_NONE, TEV_KSOURCE_NONE, TEV_KSOURCE_NONE};
        E3D_Color m_oColor{0.0f, 0.0f, 0.0f, 1.0f};
    };

    // Programs the graphics library; both arguments are ignored.
    void SetAsCurrent(TEVStageSettings* poPrevious, bool bNewFrame);
    // Advances the time-driven UV animations of the counted generators.
    void Update(float fDeltaTime);

    uint32_t m_uiNumTevStages = 1;
    uint32_t m_uiNumIndStages = 0;
    uint32_t m_uiNumTexGens = 0;
    ColorStage m_aoColorStages[16];
    AlphaStage m_aoAlphaStages[16];
    StageOrder m_aoStageOrders[16];
    TexGenSettings m_aoTexGens[8];
    IndStage m_aoIndStages[4];
    KColorSettings m_aoKColors[4];
};
