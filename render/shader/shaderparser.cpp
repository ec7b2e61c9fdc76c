/*
 * Turns the text of a shader script into the numeric fields of a TEVStageSettings. oLoadShader
 * strips the comments, finds the scope name and the body, and cuts the body into statements; each
 * is split into object, function and parameters, and ExecuteCommand picks the executor by the
 * object. The executors find the function by name in a function table and translate parameter
 * names through constant tables, both kinds closed by an entry with an empty name. Messages go to
 * one static string and carry one static counter, so two parses must not overlap. A bad statement
 * is reported and the parse goes on with the next.
 */
#include "render/shader/shaderparser.h"

#include <strings.h>

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "render/shader/tevscan.h"

using P = GEOM_MatShaderConsoleParser;

// Borrowed from the caller of oLoadShader and replaced at each parse. It keeps pointing there
// after the parse, so that string must still exist if an executor is called directly later. Null
// discards the messages.
CStr* P::m_pszOutput = nullptr;
// Counts statements, not line feeds, hence the "~" in the messages: the third statement of a
// script is reported as ~4 however the text is laid out.
int P::ms_iCurrentApproxLine = 2;

// ---- Constant tables ------------------------------------------------------------------------------------

const P::TWP_Constants P::ms_aoNumTevs[] = {
    {"gx::TEV0", 1},   {"gx::TEV1", 2},   {"gx::TEV2", 3},   {"gx::TEV3", 4},   {"gx::TEV4", 5},   {"gx::TEV5", 6},
    {"gx::TEV6", 7},   {"gx::TEV7", 8},   {"gx::TEV8", 9},   {"gx::TEV9", 10},  {"gx::TEV10", 11}, {"gx::TEV11", 12},
    {"gx::TEV12", 13}, {"gx::TEV13", 14}, {"gx::TEV14", 15}, {"gx::TEV15", 16}, {"", 0},
};
// The values are index + 1, so that the end value 0 becomes -1, "not found", once ExecuteCommand
// subtracts 1: gx::UV3 gives 4, then index 3.
const P::TWP_Constants P::ms_aoNumUVs[] = {
    {"gx::UV0", 1}, {"gx::UV1", 2}, {"gx::UV2", 3}, {"gx::UV3", 4}, {"gx::UV4", 5}, {"gx::UV5", 6}, {"gx::UV6", 7}, {"", 0},
};
const P::TWP_Constants P::ms_aoNumINDs[] = {{"gx::IND0", 1}, {"gx::IND1", 2}, {"gx::IND2", 3}, {"gx::IND3", 4}, {"", 0}};
// The end value 0 is also the value of gx::PREV_COLOR, so a failed search shows only in the empty
// name of the entry, not in its value.
const P::TWP_Constants P::ms_aoTEVSetColorSourceParams[] = {
    {"gx::PREV_COLOR", 0},     {"gx::PREV_ALPHA", 1},     {"gx::TEV_REG0_COLOR", 2}, {"gx::TEV_REG0_ALPHA", 3},
    {"gx::TEV_REG1_COLOR", 4}, {"gx::TEV_REG1_ALPHA", 5}, {"gx::TEV_REG2_COLOR", 6}, {"gx::TEV_REG2_ALPHA", 7},
    {"gx::TEX_COLOR", 8},      {"gx::TEX_ALPHA", 9},      {"gx::RASTER_COLOR", 10},  {"gx::RASTER_ALPHA", 11},
    {"gx::ONE", 12},           {"gx::HALF", 13},          {"gx::KONST", 14},         {"gx::ZERO", 15},
    {"", 0},
};
// gx::ONE and gx::KONST both give 6, so the settings do not record which of the two the script
// wrote.
const P::TWP_Constants P::ms_aoTEVSetAlphaSourceParams[] = {
    {"gx::PREV_ALPHA", 0}, {"gx::TEV_REG0_ALPHA", 1}, {"gx::TEV_REG1_ALPHA", 2}, {"gx::TEV_REG2_ALPHA", 3},
    {"gx::TEX_ALPHA", 4},  {"gx::RASTER_ALPHA", 5},   {"gx::ONE", 6},            {"gx::KONST", 6},
    {"gx::ZERO", 7},       {"", 0},
};
// One table serves the colour and the alpha combiner. The RGB8 and A8 comparisons share 14 and 15,
// and either spelling is accepted for either combiner.
const P::TWP_Constants P::ms_aoTEVOperation[] = {
    {"gx::ADD", 0},          {"gx::SUB", 1},           {"gx::R8GREATER", 8},  {"gx::R8EQUAL", 9},
    {"gx::GR16GREATER", 10}, {"gx::GR16EQUAL", 11},    {"gx::BGR24GREATER", 12}, {"gx::BGR24EQUAL", 13},
    {"gx::RGB8GREATER", 14}, {"gx::RGB8EQUAL", 15},    {"gx::A8GREATER", 14}, {"gx::A8EQUAL", 15},
    {"", 0},
};
const P::TWP_Constants P::ms_aoTEVOutput[] = {
    {"gx::TEV_PREV", 0}, {"gx::TEV_REG0", 1}, {"gx::TEV_REG1", 2}, {"gx::TEV_REG2", 3}, {"", 0},
};
const P::TWP_Constants P::ms_aoTEVScale[] = {
    {"gx::SCALE_1", 0}, {"gx::SCALE_2", 1}, {"gx::SCALE_4", 2}, {"gx::DIVIDE_2", 3}, {"", 0},
};
const P::TWP_Constants P::ms_aoTEVBias[] = {{"gx::ZERO", 0}, {"gx::ADD_HALF", 1}, {"gx::SUB_HALF", 2}, {"", 0}};
const P::TWP_Constants P::ms_aoTEVRasterChannel[] = {
    {"gx::COLOR0", 0},   {"gx::COLOR1", 1},     {"gx::ALPHA0", 2}, {"gx::ALPHA1", 3},
    {"gx::COLOR0A0", 4}, {"gx::COLOR1A1", 5},   {"gx::ZERO", 6},   {"gx::ALPHA_BUMP", 7},
    {"gx::ALPHA_BUMP_NORMALIZED", 8}, {"gx::NULL", 255}, {"", 0},
};
// Each coordinate has two spellings with one value, and 255 stands for none. An unknown name ends
// at 0, which is the same as gx::UV0. Both the TEV and the IND executor use this table.
const P::TWP_Constants P::ms_aoTEVSetTexCoord[] = {
    {"gx::NULL", 255}, {"gx::UV0", 0}, {"gx::TEXCOORD0", 0}, {"gx::UV1", 1}, {"gx::TEXCOORD1", 1},
    {"gx::UV2", 2},    {"gx::TEXCOORD2", 2}, {"gx::UV3", 3}, {"gx::TEXCOORD3", 3}, {"gx::UV4", 4},
    {"gx::TEXCOORD4", 4}, {"gx::UV5", 5}, {"gx::TEXCOORD5", 5}, {"gx::UV6", 6}, {"gx::TEXCOORD6", 6},
    {"gx::UV7", 7},    {"gx::TEXCOORD7", 7}, {"", 0},
};
const P::TWP_Constants P::ms_aoTEVSetTexture[] = {
    {"gx::NULL", 255},    {"gx::TEXUNIT0", 0}, {"gx::TEXUNIT1", 1}, {"gx::TEXUNIT2", 2}, {"gx::TEXUNIT3", 3},
    {"gx::TEXUNIT4", 4},  {"gx::TEXUNIT5", 5}, {"gx::TEXUNIT6", 6}, {"gx::TEXUNIT7", 7}, {"gx::TEXMAP0", 0},
    {"gx::TEXMAP1", 1},   {"gx::TEXMAP2", 2},  {"gx::TEXMAP3", 3},  {"gx::TEXMAP4", 4},  {"gx::TEXMAP5", 5},
    {"gx::TEXMAP6", 6},   {"gx::TEXMAP7", 7},  {"", 0},
};
// The value is 8 minus the number of eighths: gx::3BY8 gives 5. The entries are shared by the two
// selector tables below, which must agree on them.
#define FC_KSEL_FRACTIONS                                                                                       \
    {"gx::8BY8", 0}, {"gx::7BY8", 1}, {"gx::6BY8", 2}, {"gx::5BY8", 3}, {"gx::4BY8", 4}, {"gx::3BY8", 5}, \
        {"gx::2BY8", 6}, {"gx::1BY8", 7}
// A single channel of colour n is 16 + 4 * channel + (n - 1), with red, green, blue and alpha as
// channels 0 to 3: gx::GGG3 gives 16 + 4 + 2 = 22. A whole colour is 11 + n. The table ends in -1
// because 0 is a real value here, gx::8BY8.
const P::TWP_Constants P::ms_aoTEVSelectKColRGB[] = {
    {"gx::RGB1", 12}, {"gx::RGB2", 13}, {"gx::RGB3", 14}, {"gx::RGB4", 15}, {"gx::RRR1", 16}, {"gx::GGG1", 20},
    {"gx::BBB1", 24}, {"gx::AAA1", 28}, {"gx::RRR2", 17}, {"gx::GGG2", 21}, {"gx::BBB2", 25}, {"gx::AAA2", 29},
    {"gx::RRR3", 18}, {"gx::GGG3", 22}, {"gx::BBB3", 26}, {"gx::AAA3", 30}, {"gx::RRR4", 19}, {"gx::GGG4", 23},
    {"gx::BBB4", 27}, {"gx::AAA4", 31}, FC_KSEL_FRACTIONS, {"", -1},
};
// Same numbering as the RGB table, but without the whole colours 12 to 15, as alpha takes one
// channel.
const P::TWP_Constants P::ms_aoTEVSelectKColA[] = {
    {"gx::R1", 16}, {"gx::G1", 20}, {"gx::B1", 24}, {"gx::A1", 28}, {"gx::R2", 17}, {"gx::G2", 21},
    {"gx::B2", 25}, {"gx::A2", 29}, {"gx::R3", 18}, {"gx::G3", 22}, {"gx::B3", 26}, {"gx::A3", 30},
    {"gx::R4", 19}, {"gx::G4", 23}, {"gx::B4", 27}, {"gx::A4", 31}, FC_KSEL_FRACTIONS, {"", -1},
};
#undef FC_KSEL_FRACTIONS
// Four channels to a group: tvk::CUSTOM1_B is 4 * 4 + 2 = 18. The end value TEV_KSOURCE_NONE marks
// a parameter that names no source, which is the normal case for a plain number.
const P::TWP_Constants P::ms_aoTEVSetConstantColorConstants[] = {
    {"tvk::DIFFUSE_R", 0},   {"tvk::DIFFUSE_G", 1},   {"tvk::DIFFUSE_B", 2},   {"tvk::DIFFUSE_A", 3},
    {"tvk::SPECULAR_R", 4},  {"tvk::SPECULAR_G", 5},  {"tvk::SPECULAR_B", 6},  {"tvk::SPECULAR_A", 7},
    {"tvk::AMBIENT_R", 8},   {"tvk::AMBIENT_G", 9},   {"tvk::AMBIENT_B", 10},  {"tvk::AMBIENT_A", 11},
    {"tvk::SHADOW_R", 12},   {"tvk::SHADOW_G", 13},   {"tvk::SHADOW_B", 14},   {"tvk::SHADOW_A", 15},
    {"tvk::CUSTOM1_R", 16},  {"tvk::CUSTOM1_G", 17},  {"tvk::CUSTOM1_B", 18},  {"tvk::CUSTOM1_A", 19},
    {"tvk::CUSTOM2_R", 20},  {"tvk::CUSTOM2_G", 21},  {"tvk::CUSTOM2_B", 22},  {"tvk::CUSTOM2_A", 23},
    {"", TEV_KSOURCE_NONE},
};
// Some names share a value on purpose: gx::REFLECT_NORMAL is 1 like gx::NORMAL, and the two
// projected positions are 0 like gx::POSITION. bCallUVFunction tells them apart by the entry's
// name and records the difference in the projection flags.
const P::TWP_Constants P::ms_aoUVSetSourceParams[] = {
    {"gx::TEXCOORD0", 4}, {"gx::TEXCOORD1", 5}, {"gx::TEXCOORD2", 6},  {"gx::TEXCOORD3", 7},
    {"gx::TEXCOORD4", 8}, {"gx::TEXCOORD5", 9}, {"gx::TEXCOORD6", 10}, {"gx::NORMAL", 1},
    {"gx::BINORMAL", 2},  {"gx::TANGENT", 3},   {"gx::POSITION", 0},   {"gx::COLOR0", 19},
    {"gx::COLOR1", 20},   {"gx::REFLECT_NORMAL", 1}, {"gx::POSITION_PROJECT", 0}, {"gx::POSITION_PROJECT_Z", 0},
    {"", 0},
};
// An unknown name ends at 0 and so animates like uva::TIME, without a message.
const P::TWP_Constants P::ms_aoUVAnimationFunction[] = {
    {"uva::TIME", 0},       {"uva::SIN_TIME", 1},   {"uva::COS_TIME", 2},   {"uva::CONSTANT", 3},
    {"tvk::CUSTOM1_X", 4},  {"tvk::CUSTOM1_Y", 5},  {"tvk::CUSTOM1_Z", 6},  {"tvk::CUSTOM1_W", 7},
    {"tvk::CUSTOM2_X", 8},  {"tvk::CUSTOM2_Y", 9},  {"tvk::CUSTOM2_Z", 10}, {"tvk::CUSTOM2_W", 11},
    {"", 0},
};
const P::TWP_Constants P::ms_aoIndStage[] = {
    {"gx::INDIRECT0", 0}, {"gx::INDIRECT1", 1}, {"gx::INDIRECT2", 2}, {"gx::INDIRECT3", 3},
    {"gx::IND0", 0},      {"gx::IND1", 1},      {"gx::IND2", 2},      {"gx::IND3", 3},      {"", 0},
};
const P::TWP_Constants P::ms_aoIndTexFormat[] = {
    {"gx::FORMAT_8", 0}, {"gx::FORMAT_5", 1}, {"gx::FORMAT_4", 2}, {"gx::FORMAT_3", 3}, {"", 0},
};
// The values are bit masks, with S as 1, T as 2 and U as 4, so gx::BIAS_SU is 1 + 4 = 5.
const P::TWP_Constants P::ms_aoIndTexBias[] = {
    {"gx::BIAS_NONE", 0}, {"gx::BIAS_S", 1},  {"gx::BIAS_T", 2},  {"gx::BIAS_U", 4},
    {"gx::BIAS_ST", 3},   {"gx::BIAS_SU", 5}, {"gx::BIAS_TU", 6}, {"gx::BIAS_STU", 7}, {"", 0},
};
// The S form of a matrix is its plain value + 4 and the T form + 8: gx::MAT_1 is 2, gx::MAT_S1 is
// 6 and gx::MAT_T1 is 10.
const P::TWP_Constants P::ms_aoIndMatrix[] = {
    {"gx::MAT_NONE", 0}, {"gx::MAT_0", 1},  {"gx::MAT_1", 2},  {"gx::MAT_2", 3},  {"gx::MAT_S0", 5},
    {"gx::MAT_S1", 6},   {"gx::MAT_S2", 7}, {"gx::MAT_T0", 9}, {"gx::MAT_T1", 10}, {"gx::MAT_T2", 11}, {"", 0},
};
const P::TWP_Constants P::ms_aoIndTexWrap[] = {
    {"gx::WRAP_OFF", 0}, {"gx::WRAP_256", 1}, {"gx::WRAP_128", 2}, {"gx::WRAP_64", 3},
    {"gx::WRAP_32", 4},  {"gx::WRAP_16", 5},  {"gx::WRAP_0", 6},   {"", 0},
};
const P::TWP_Constants P::ms_aoIndAlphaSel[] = {
    {"gx::ALPHA_OFF", 0}, {"gx::ALPHA_S", 1}, {"gx::ALPHA_T", 2}, {"gx::ALPHA_U", 3}, {"", 0},
};

// ---- Function tables -------------------------------------------------------------------------------------

namespace {

// GXF_SET_CONSTANT_COLOR stands for four ids in a row, one for each constant colour, so it has to
// stay last; a new id goes before it.
enum {
    GXF_SET_LAST_TEV, GXF_SET_NUM_IND_TEV, GXF_SET_NUM_TEXGENS, GXF_SET_CONSTANT_COLOR,  // .. + 3
};
// The five alpha ids must follow the colour ids in the same order, because bCallTEVFunction maps
// an alpha id to its colour twin by subtraction. An id added to one group needs its partner at the
// same place in the other.
enum {
    TEVF_COLOR_ABCD, TEVF_COLOR_OPERATION, TEVF_COLOR_OUTPUT, TEVF_COLOR_SCALE, TEVF_COLOR_BIAS,
    TEVF_ALPHA_ABCD, TEVF_ALPHA_OPERATION, TEVF_ALPHA_OUTPUT, TEVF_ALPHA_SCALE, TEVF_ALPHA_BIAS,
    TEVF_TEX_COORD, TEVF_TEXTURE, TEVF_RASTER_CHANNEL, TEVF_KCOLOR_RGB, TEVF_KCOLOR_A,
    TEVF_IND_STAGE, TEVF_IND_FORMAT, TEVF_IND_BIAS, TEVF_IND_MATRIX, TEVF_IND_WRAP,
    TEVF_IND_ADD_PREV, TEVF_IND_USE_LOD, TEVF_IND_ALPHA_SEL, TEVF_IND_REPEAT,
};
enum { UVF_SET_SOURCE, UVF_NORMALIZE, UVF_ANIMATION };  // UVF_ANIMATION + kind - 1 for kinds 1 .. 5
enum { INDF_TEX_COORD, INDF_TEXTURE };

}  // namespace

// An entry holds the script name, the id the executor switches on, and the constant tables of its
// parameters. The executors name their constant tables themselves, so a different table for a
// parameter has to be put in both places.
const P::TWP_Function P::ms_aoGXFunctionTable[] = {
    {"SetLastTEV", GXF_SET_LAST_TEV, {ms_aoNumTevs}},
    {"SetNumIndTEV", GXF_SET_NUM_IND_TEV, {}},
    {"SetNumTexgens", GXF_SET_NUM_TEXGENS, {}},
#define FC_KC ms_aoTEVSetConstantColorConstants
    {"SetConstantColor1", GXF_SET_CONSTANT_COLOR + 0, {FC_KC, FC_KC, FC_KC, FC_KC}},
    {"SetConstantColor2", GXF_SET_CONSTANT_COLOR + 1, {FC_KC, FC_KC, FC_KC, FC_KC}},
    {"SetConstantColor3", GXF_SET_CONSTANT_COLOR + 2, {FC_KC, FC_KC, FC_KC, FC_KC}},
    {"SetConstantColor4", GXF_SET_CONSTANT_COLOR + 3, {FC_KC, FC_KC, FC_KC, FC_KC}},
#undef FC_KC
    {"", 0, {}},
};

const P::TWP_Function P::ms_aoTEVFunctionTable[] = {
#define FC_CS ms_aoTEVSetColorSourceParams
#define FC_AS ms_aoTEVSetAlphaSourceParams
    {"ColorSetABCD", TEVF_COLOR_ABCD, {FC_CS, FC_CS, FC_CS, FC_CS}},
    {"ColorSetOperation", TEVF_COLOR_OPERATION, {ms_aoTEVOperation}},
    {"ColorSetOutput", TEVF_COLOR_OUTPUT, {ms_aoTEVOutput}},
    {"ColorSetScale", TEVF_COLOR_SCALE, {ms_aoTEVScale}},
    {"ColorSetBias", TEVF_COLOR_BIAS, {ms_aoTEVBias}},
    {"AlphaSetABCD", TEVF_ALPHA_ABCD, {FC_AS, FC_AS, FC_AS, FC_AS}},
    {"AlphaSetOperation", TEVF_ALPHA_OPERATION, {ms_aoTEVOperation}},
    {"AlphaSetOutput", TEVF_ALPHA_OUTPUT, {ms_aoTEVOutput}},
    {"AlphaSetScale", TEVF_ALPHA_SCALE, {ms_aoTEVScale}},
    {"AlphaSetBias", TEVF_ALPHA_BIAS, {ms_aoTEVBias}},
#undef FC_CS
#undef FC_AS
    {"SetTexCoord", TEVF_TEX_COORD, {ms_aoTEVSetTexCoord}},
    {"SetTexture", TEVF_TEXTURE, {ms_aoTEVSetTexture}},
    {"SetRasterChannel", TEVF_RASTER_CHANNEL, {ms_aoTEVRasterChannel}},
    {"SelectConstantColorRGB", TEVF_KCOLOR_RGB, {ms_aoTEVSelectKColRGB}},
    {"SelectConstantColorA", TEVF_KCOLOR_A, {ms_aoTEVSelectKColA}},
    {"SetIndirectStage", TEVF_IND_STAGE, {ms_aoIndStage}},
    {"SetIndirectTexFormat", TEVF_IND_FORMAT, {ms_aoIndTexFormat}},
    {"SetIndirectTexBias", TEVF_IND_BIAS, {ms_aoIndTexBias}},
    {"SetIndirectMatrix", TEVF_IND_MATRIX, {ms_aoIndMatrix}},
    {"SetIndirectTexWrap", TEVF_IND_WRAP, {ms_aoIndTexWrap, ms_aoIndTexWrap}},
    {"SetIndirectAddToPrev", TEVF_IND_ADD_PREV, {}},
    {"SetIndirectUseLOD", TEVF_IND_USE_LOD, {}},
    {"SetIndirectAlphaSel", TEVF_IND_ALPHA_SEL, {ms_aoIndAlphaSel}},
    {"SetIndirectRepeat", TEVF_IND_REPEAT, {}},
    {"", 0, {}},
};

// The animation ids are built from the UVA_KIND values, and bCallUVFunction reverses the sum to
// get the kind back. The five kinds must therefore stay consecutive from 1.
const P::TWP_Function P::ms_aoUVFunctionTable[] = {
    {"SetSource", UVF_SET_SOURCE, {ms_aoUVSetSourceParams}},
    {"Normalize", UVF_NORMALIZE, {}},
    {"SetXScrollAnim", UVF_ANIMATION + UVA_KIND_TRANSLATE_U - 1, {ms_aoUVAnimationFunction}},
    {"SetYScrollAnim", UVF_ANIMATION + UVA_KIND_TRANSLATE_V - 1, {ms_aoUVAnimationFunction}},
    {"SetZRotateAnim", UVF_ANIMATION + UVA_KIND_ROTATE - 1, {ms_aoUVAnimationFunction}},
    {"SetXScaleAnim", UVF_ANIMATION + UVA_KIND_SCALE_U - 1, {ms_aoUVAnimationFunction}},
    {"SetYScaleAnim", UVF_ANIMATION + UVA_KIND_SCALE_V - 1, {ms_aoUVAnimationFunction}},
    {"", 0, {}},
};

const P::TWP_Function P::ms_aoINDFunctionTable[] = {
    {"SetTexCoord", INDF_TEX_COORD, {ms_aoTEVSetTexCoord}},
    {"SetTexture", INDF_TEXTURE, {ms_aoTEVSetTexture}},
    {"", 0, {}},
};

// ---- Helpers ---------------------------------------------------------------------------------------------

namespace {

constexpr const char* kBlanks = " \t\n\r\f\v";

// Appends to a string while it stays within what a string can hold; text past that is dropped.
void AppendBounded(CStr* poText, const char* szMore) {
    // Null on either side is ignored, which lets callers of oLoadShader pass no dump or no error
    // string.
    if (!poText || !szMore) return;
    // A piece is added whole or not at all. After a long piece has been left out, a shorter one
    // may still fit and be added.
    if (poText->GetLength() + std::strlen(szMore) <= CStr::kMaxLength) poText->AddString(szMore);
}

// A message for the error text (cut at 1023 characters).
void Report(const char* szFormat, ...) __attribute__((format(printf, 1, 2)));
// The format attribute sits on a separate declaration because GCC does not take it after the
// parameter list of a definition. With it, the compiler checks the arguments of each call against
// the format.
void Report(const char* szFormat, ...) {
    char acText[1024];
    va_list args;
    va_start(args, szFormat);
    std::vsnprintf(acText, sizeof acText, szFormat, args);
    va_end(args);
    AppendBounded(P::m_pszOutput, acText);
}

// Characters iStart .. iStart + iLength - 1 of the text, without the blanks at both ends.
CStr Trimmed(const CStr& roText, int iStart, int iLength) {
    CStr oOut;
    // Callers compute the length by subtraction, so it can be zero or negative. Without this test
    // a length of -1 would turn into 65535 in the cast; here it gives an empty string.
    if (iLength > 0)
        roText.GetMiddle(static_cast<unsigned short>(iStart), static_cast<unsigned short>(iLength), oOut);
    oOut.LTrim(kBlanks);
    oOut.Trim(kBlanks);
    return oOut;
}

// The part before the parameter list: where "[(].*[)]" starts, or the whole text.
int iHeadLength(const CStr& roText) {
    // The searches for object and member stop at this length, so that the "::" inside a parameter
    // is not taken for the one after the object. In "TEV0::SetTexture(gx::TEXMAP0)" the head is
    // the 16 characters before the parenthesis.
    TEV_Span m;
    return bTEVFindParameters(roText.GetString(), roText.GetLength(), m) ? m.iStart : roText.GetLength();
}

// A decimal number as atoi reads it, held within the range of int.
int iDecimal(const CStr& roText) {
    errno = 0;
    // Text without leading digits gives 0 and trailing text is ignored, so "4x" reads as 4. strtol
    // already stops at the limits of long; the tests below narrow that to int where long is wider.
    const long l = std::strtol(roText.GetString(), nullptr, 10);
    if (l > INT_MAX) return INT_MAX;
    if (l < INT_MIN) return INT_MIN;
    return static_cast<int>(l);
}
// Text that is no number, such as "tvk::DIFFUSE_R" or an empty parameter, gives 0.0.
// SetConstantColor relies on this when it reads a source name as a number.
float fDecimal(const CStr& roText) { return static_cast<float>(std::strtod(roText.GetString(), nullptr)); }

// Returns null for an unknown name, unlike iGetConstantFromList. The end entry is never compared,
// so an empty name finds nothing.
const P::TWP_Function* poFindFunction(const P::TWP_Function* poTable, const CStr& roName) {
    for (; poTable->m_szName[0]; ++poTable)
        if (roName == poTable->m_szName) return poTable;
    return nullptr;
}

// The value of the parameter in its table: its default and a message when it is not there.
uint32_t uiParamOr(const P::TWP_Constants* poTable, const CStr& roParam, uint32_t uiDefault, const CStr& roFunction,
                   const char* szWhat, const char* szDefault) {
    // The name decides, not the value, since an end value may equal a valid one. For an unknown
    // colour source the end value 0 would mean gx::PREV_COLOR, whereas the caller wants its own
    // default, 12 for gx::ONE.
    const P::TWP_Constants* poEntry = P::iGetConstantFromList(poTable, roParam.GetString());
    if (poEntry->m_szName[0]) return static_cast<uint32_t>(poEntry->m_iValue);
    Report(" (~%d) Bad parameter: %s , invalid %s. Defaulting to %s\n", P::ms_iCurrentApproxLine,
           roFunction.GetString(), szWhat, szDefault);
    return uiDefault;
}

// The value of the parameter in its table, or the table's end value.
int iParam(const P::TWP_Constants* poTable, const CStr& roParam) {
    // Gives no message: an unknown or missing parameter silently becomes the table's end value,
    // which is 0, -1 or TEV_KSOURCE_NONE depending on the table.
    return P::iGetConstantFromList(poTable, roParam.GetString())->m_iValue;
}

// uiOne is the value of gx::ONE in the given table, 12 for colour and 6 for alpha, and must be
// passed to match it. A parameter the script leaves out arrives as an empty string, so it is
// reported and set to gx::ONE as well.
void SetSources(TEVStageSettings::Combiner& c, const P::TWP_Constants* poTable, uint32_t uiOne, const CStr& roFunction,
                const CStr* apParams[4]) {
    uint32_t* apuiInputs[4] = {&c.m_uiA, &c.m_uiB, &c.m_uiC, &c.m_uiD};
    static const char* const kaszWhat[4] = {"A source", "B source", "C source", "D source"};
    for (int i = 0; i < 4; ++i)
        *apuiInputs[i] = uiParamOr(poTable, *apParams[i], uiOne, roFunction, kaszWhat[i], "gx::ONE");
}

}  // namespace

// Never returns null: a failed search, or a null name, gives the end entry, whose name is empty
// and whose value serves as the default. Case is ignored, but the prefix is part of the name, so
// "TEV0" alone does not match "gx::TEV0".
const P::TWP_Constants* P::iGetConstantFromList(const TWP_Constants* poTable, const char* szName) {
    for (; poTable->m_szName[0]; ++poTable)
        if (szName && !strcasecmp(poTable->m_szName, szName)) return poTable;
    return poTable;
}

// ---- Isolating -------------------------------------------------------------------------------------------

void P::RemoveComments(CStr& roText) {
    // A removed line comment leaves its line feed (or the end) where it began, so no earlier
    // "//" can appear: each search goes on from there.
    TEV_Span m;
    int iFrom = 0;
    while (bTEVFindLineComment(roText.GetString() + iFrom, roText.GetLength() - iFrom, m)) {
        // The span counts from the start of the search, so it has to be shifted by iFrom before it
        // can be used on the whole text.
        iFrom += m.iStart;
        roText.RemoveMiddle(static_cast<unsigned short>(iFrom), static_cast<unsigned short>(m.iEnd - m.iStart));
    }
    bool bHoldsAnother = false;
    while (bTEVFindBlockComment(roText.GetString(), roText.GetLength(), m, &bHoldsAnother)) {
        if (bHoldsAnother)
            Report(" Parse warning: a comment from \"/*\" to the last \"*/\" holds another \"*/\": the text between "
                   "the comments is removed with them\n");
        roText.RemoveMiddle(static_cast<unsigned short>(m.iStart), static_cast<unsigned short>(m.iEnd - m.iStart));
    }
    roText.LTrim(kBlanks);
    roText.Trim(kBlanks);
}

CStr P::szIsolateScopeName(const CStr& roText) {
    TEV_Span m;
    if (!bTEVFindScope(roText.GetString(), roText.GetLength(), m)) return CStr();
    // Leaves out the first 8 characters of the span and its last one: a span from 5 to 25 gives
    // the 11 characters 13 to 23. Without a scope the name is empty and the parse still goes on.
    return Trimmed(roText, m.iStart + 8, m.iEnd - 1 - (m.iStart + 8));
}

CStr P::szIsolateObject(const CStr& roStatement) {
    TEV_Span m;
    // An empty result is meaningful: ExecuteCommand takes a statement without an object as a call
    // to one of the global functions.
    if (!bTEVFindObject(roStatement.GetString(), iHeadLength(roStatement), m)) return CStr();
    return Trimmed(roStatement, m.iStart, m.iEnd - 1 - m.iStart);
}

CStr P::szIsolateMember(const CStr& roStatement) {
    TEV_Span m;
    if (!bTEVFindMember(roStatement.GetString(), iHeadLength(roStatement), m)) return CStr();
    return Trimmed(roStatement, m.iStart + 1, m.iEnd - m.iStart - 1);
}

CStr P::szIsolateFunction(const CStr& roText) {
    // Takes everything from the start of the text up to the end of the span, not from the span's
    // own start. The caller passes the member, or the whole statement when there is none.
    const TEV_Span m = oTEVFindFunction(roText.GetString(), roText.GetLength());
    return Trimmed(roText, 0, m.iEnd);
}

CStr P::szIsolateParameter(const CStr& roStatement) {
    TEV_Span m;
    if (!bTEVFindParameters(roStatement.GetString(), roStatement.GetLength(), m)) return CStr();
    // Drops the two parentheses: "(a, b)" is a span of 6 characters and leaves the 4 of "a, b". No
    // parameter list and an empty one both give an empty string.
    return Trimmed(roStatement, m.iStart + 1, m.iEnd - m.iStart - 2);
}

void P::TokenizeParameters(const CStr& roParams, CStr* poTokens, int iMax) {
    TEV_Span m;
    int iFrom = 0;
    // Stops after iMax tokens and ignores the rest. Entries without a token are left as they were,
    // so the caller must pass empty strings.
    for (int i = 0; i < iMax && bTEVFindToken(roParams.GetString(), roParams.GetLength(), iFrom, m); ++i) {
        poTokens[i] = Trimmed(roParams, m.iStart, m.iEnd - m.iStart);
        // Steps over the one character that ends the token. After a token that reaches the end of
        // the text, iFrom is one past the length, and bTEVFindToken has to accept such a start.
        iFrom = m.iEnd + 1;
    }
}

// ---- Parsing ---------------------------------------------------------------------------------------------

void P::oLoadShader(const char* szText, TEVStageSettings* poSettings, CStr* poDump, CStr* poErrors) {
    CStr::CompactFree();
    // Both statics are set before the first Report below, or its message would carry the counter
    // and go to the string of the previous parse.
    ms_iCurrentApproxLine = 2;
    m_pszOutput = poErrors;
    if (!szText) szText = "";
    // Tested before a CStr is made of the text. A text that is too long is refused whole instead
    // of being cut, so the settings are left untouched, and the later casts of positions to
    // unsigned short rest on this bound.
    if (std::strlen(szText) > CStr::kMaxLength) {
        Report(" (~%d) Parse error: text longer than %u characters, nothing applied \n", ms_iCurrentApproxLine,
               CStr::kMaxLength);
        return;
    }
    CStr oText(szText);
    // Comes before any search for structure, so that brackets or statement ends inside a comment
    // are not seen.
    RemoveComments(oText);

    const CStr oScope = szIsolateScopeName(oText);
    AppendBounded(poDump, "------------------------------\nShader: ");
    AppendBounded(poDump, oScope.GetString());
    AppendBounded(poDump, "\n------------------------------\n");

    TEV_Span m;
    CStr oBody;
    // The first and last characters of the span are its delimiters and are dropped. A text without
    // a body is read as a bare list of statements.
    if (bTEVFindBody(oText.GetString(), oText.GetLength(), m))
        oBody = Trimmed(oText, m.iStart + 1, m.iEnd - m.iStart - 2);
    else
        oBody = oText;

    int iFrom = 0;
    while (bTEVFindStatement(oBody.GetString(), oBody.GetLength(), iFrom, m)) {
        iFrom = m.iEnd;
        // The last character of the span ends the statement and is left out. For
        // "TEV2::SetTexture(gx::TEXMAP1)" the steps below give the object TEV2, the function
        // SetTexture and the parameter gx::TEXMAP1, and stage 2 gets texture 1.
        const CStr oStatement = Trimmed(oBody, m.iStart, m.iEnd - 1 - m.iStart);
        const CStr oObject = szIsolateObject(oStatement);
        const CStr oMember = szIsolateMember(oStatement);
        // A global call such as "SetNumTexgens(2)" has no member, so its function name is taken
        // from the statement itself.
        const CStr oFunction = szIsolateFunction(oMember.IsEmpty() ? oStatement : oMember);
        const CStr oParams = szIsolateParameter(oStatement);
        // The table holds plain pointers into the four strings, so these must be named variables
        // that outlive the loop; temporaries would leave the pointers dangling.
        const char* aszDump[][2] = {{"\tObject is: ", oObject}, {"\n\tMember is: ", oMember},
                                    {"\n\tFunction is: ", oFunction}, {"\n\tParam is: ", oParams}};
        for (auto& pair : aszDump) {
            AppendBounded(poDump, pair[0]);
            AppendBounded(poDump, pair[1]);
        }
        AppendBounded(poDump, "\n\n");
        // New and empty for each statement, so no parameter is carried over from the one before.
        // Four is the most that any function takes.
        CStr aoTokens[4];
        TokenizeParameters(oParams, aoTokens, 4);
        // With null settings the executors still look up the function names and report unknown
        // ones, so a script can be checked without storing anything.
        ExecuteCommand(poSettings, oObject, oFunction, aoTokens[0], aoTokens[1], aoTokens[2], aoTokens[3]);
        ++ms_iCurrentApproxLine;
    }
}

void P::ExecuteCommand(TEVStageSettings* poSettings, const CStr& roObject, const CStr& roFunction, const CStr& p1,
                       const CStr& p2, const CStr& p3, const CStr& p4) {
    if (roObject.IsEmpty()) {
        // The results of the executors are not used here: they have already written their
        // messages, and the parse continues either way.
        bCallGXFunction(poSettings, roFunction, p1, p2, p3, p4);
        return;
    }
    const char* s = roObject.GetString();
    const int n = roObject.GetLength();
    // The table names carry the prefix while the script's objects do not. "TEV3" becomes
    // "gx::TEV3", finds 4 and addresses index 3.
    const CStr oName = "gx::" + roObject;
    // An object outside its table (TEV16, UV7, MyTEV) addresses nothing: it is refused like an
    // unknown one.
    int iIndex = -1;
    if (bTEVContains(s, n, "TEV")) {
        iIndex = iGetConstantFromList(ms_aoNumTevs, oName)->m_iValue - 1;
        if (iIndex >= 0) bCallTEVFunction(poSettings, iIndex, roFunction, p1, p2, p3, p4);
    } else if (bTEVContains(s, n, "UV")) {
        iIndex = iGetConstantFromList(ms_aoNumUVs, oName)->m_iValue - 1;
        if (iIndex >= 0) bCallUVFunction(poSettings, iIndex, roFunction, p1, p2, p3, p4);
    } else if (bTEVContains(s, n, "IND")) {
        iIndex = iGetConstantFromList(ms_aoNumINDs, oName)->m_iValue - 1;
        if (iIndex >= 0) bCallINDFunction(poSettings, iIndex, roFunction, p1, p2, p3, p4);
    }
    if (iIndex < 0) Report(" (~%d) Parse error: undefined namespace %s \n", ms_iCurrentApproxLine, s);
}

// ---- Executors -------------------------------------------------------------------------------------------

bool P::bCallGXFunction(TEVStageSettings* poSettings, const CStr& roFunction, const CStr& p1, const CStr& p2,
                        const CStr& p3, const CStr& p4) {
    const TWP_Function* poFunction = poFindFunction(ms_aoGXFunctionTable, roFunction);
    if (!poFunction) {
        Report(" (~%d) Parse error: undefined function ::%s() \n", ms_iCurrentApproxLine, roFunction.GetString());
        return false;
    }
    // Comes after the lookup, so that an unknown function is reported even when there are no
    // settings to fill. The other executors keep the same order.
    if (!poSettings) return false;
    TEVStageSettings& t = *poSettings;
    const char* szName = roFunction.GetString();
    switch (poFunction->m_iFunction) {
        case GXF_SET_LAST_TEV: {
            // The script names the last stage and the table turns that into a count: gx::TEV3
            // gives 4 stages. An unknown name gives 0, which the test below replaces by 1.
            const int v = iParam(ms_aoNumTevs, p1);
            if (v == 0 || v > 16) {
                Report(" (~%d) Bad parameter: %s , invalid number of tevs. Defaulting to 1\n", ms_iCurrentApproxLine,
                       szName);
                t.m_uiNumTevStages = 1;
            } else {
                t.m_uiNumTevStages = static_cast<uint32_t>(v);
            }
            break;
        }
        case GXF_SET_NUM_IND_TEV: {
            // Takes a plain number from 1 to 4, not a gx:: name. Zero, and text that is no number
            // and so reads as 0, are reported and stored as 1.
            const int v = iDecimal(p1);
            if (v <= 0 || v > 4) {
                Report(" (~%d) Bad parameter: %s , invalid number of indirect tevs. Defaulting to 1\n",
                       ms_iCurrentApproxLine, szName);
                t.m_uiNumIndStages = 1;
            } else {
                t.m_uiNumIndStages = static_cast<uint32_t>(v);
            }
            break;
        }
        case GXF_SET_NUM_TEXGENS: {
            // The cast turns a negative number into a huge one, so a single test covers both ends:
            // -1 becomes 4294967295 and is refused. 0 to 8 are accepted.
            const unsigned int v = static_cast<unsigned int>(iDecimal(p1));
            if (v > 8) {
                Report(" (~%d) Bad parameter: %s , invalid number of texgens. Defaulting to 0\n",
                       ms_iCurrentApproxLine, szName);
                t.m_uiNumTexGens = 0;
            } else {
                t.m_uiNumTexGens = v;
            }
            break;
        }
        default: {
            // What is left are the four SetConstantColor ids, whose distance from the first is the
            // colour's index: SetConstantColor3 gives 2. Any other id added to the table needs its
            // own case above, or the index would be wrong.
            TEVStageSettings::KColorSettings& k = t.m_aoKColors[poFunction->m_iFunction - GXF_SET_CONSTANT_COLOR];
            const CStr* apParams[4] = {&p1, &p2, &p3, &p4};
            float* apfChannels[4] = {&k.m_oColor.r, &k.m_oColor.g, &k.m_oColor.b, &k.m_oColor.a};
            // Each parameter is read both as a number and as a source name, and both results are
            // stored. "0.5" gives 0.5 with TEV_KSOURCE_NONE, while "tvk::SHADOW_A" gives 0.0 with
            // source 15.
            for (int c = 0; c < 4; ++c) {
                *apfChannels[c] = fDecimal(*apParams[c]);
                k.m_auiSources[c] = static_cast<uint32_t>(iParam(ms_aoTEVSetConstantColorConstants, *apParams[c]));
            }
            break;
        }
    }
    return true;
}

bool P::bCallTEVFunction(TEVStageSettings* poSettings, int iIndex, const CStr& roFunction, const CStr& p1,
                         const CStr& p2, const CStr& p3, const CStr& p4) {
    const TWP_Function* poFunction = poFindFunction(ms_aoTEVFunctionTable, roFunction);
    if (!poFunction) {
        Report(" (~%d) Parse error: undefined function TEVx::%s() \n", ms_iCurrentApproxLine, roFunction.GetString());
        return false;
    }
    // The range test protects the 16 entries of the stage arrays from a direct call; an index from
    // ExecuteCommand is already within 0 to 15.
    if (!poSettings || iIndex < 0 || iIndex >= 16) return false;
    TEVStageSettings::Combiner& c = poSettings->m_aoColorStages[iIndex];
    TEVStageSettings::Combiner& a = poSettings->m_aoAlphaStages[iIndex];
    TEVStageSettings::StageOrder& o = poSettings->m_aoStageOrders[iIndex];
    const CStr* apParams[4] = {&p1, &p2, &p3, &p4};
    const int f = poFunction->m_iFunction;
    const bool bAlpha = f >= TEVF_ALPHA_ABCD && f <= TEVF_ALPHA_BIAS;
    TEVStageSettings::Combiner& roComb = bAlpha ? a : c;
    const char* szKind = bAlpha ? "Alpha" : "Color";
    // Holds the name of the parameter for the message; the longest, "Alpha operation", needs 16
    // bytes with its terminator.
    char acWhat[32];
    // Alpha ids are moved onto the colour ids so that one set of cases serves both:
    // TEVF_ALPHA_SCALE is 8, and 8 - 5 + 0 = 3 is TEVF_COLOR_SCALE. roComb and szKind carry the
    // difference.
    switch (bAlpha ? f - TEVF_ALPHA_ABCD + TEVF_COLOR_ABCD : f) {
        case TEVF_COLOR_ABCD:
            SetSources(roComb, bAlpha ? ms_aoTEVSetAlphaSourceParams : ms_aoTEVSetColorSourceParams, bAlpha ? 6 : 12,
                       roFunction, apParams);
            break;
        case TEVF_COLOR_OPERATION:
            std::snprintf(acWhat, sizeof acWhat, "%s operation", szKind);
            roComb.m_uiOperation = uiParamOr(ms_aoTEVOperation, p1, 0, roFunction, acWhat, "gx::ADD");
            break;
        case TEVF_COLOR_OUTPUT:
            std::snprintf(acWhat, sizeof acWhat, "%s output", szKind);
            roComb.m_uiOutput = uiParamOr(ms_aoTEVOutput, p1, 0, roFunction, acWhat, "gx::TEV_PREV");
            break;
        case TEVF_COLOR_SCALE:
            std::snprintf(acWhat, sizeof acWhat, "%s scale", szKind);
            roComb.m_uiScale = uiParamOr(ms_aoTEVScale, p1, 0, roFunction, acWhat, "gx::SCALE_1");
            break;
        case TEVF_COLOR_BIAS:
            std::snprintf(acWhat, sizeof acWhat, "%s bias", szKind);
            roComb.m_uiBias = uiParamOr(ms_aoTEVBias, p1, 0, roFunction, acWhat, "gx::ZERO");
            break;
        // From here on the lookups give no message. A misspelt coordinate or texture becomes 0,
        // the first one; only gx::NULL gives 255.
        case TEVF_TEX_COORD: o.m_uiTexCoord = static_cast<uint32_t>(iParam(ms_aoTEVSetTexCoord, p1)); break;
        case TEVF_TEXTURE: o.m_uiTexMap = static_cast<uint32_t>(iParam(ms_aoTEVSetTexture, p1)); break;
        case TEVF_RASTER_CHANNEL: o.m_uiRasterChannel = static_cast<uint32_t>(iParam(ms_aoTEVRasterChannel, p1)); break;
        // An unknown selector is stored as -1, which no valid name gives, so the field has to stay
        // signed.
        case TEVF_KCOLOR_RGB: o.m_iKColorSel = iParam(ms_aoTEVSelectKColRGB, p1); break;
        case TEVF_KCOLOR_A: o.m_iKAlphaSel = iParam(ms_aoTEVSelectKColA, p1); break;
        case TEVF_IND_STAGE:
            o.m_uiIndStage = static_cast<uint32_t>(iParam(ms_aoIndStage, p1));
            // Only this function marks the stage as indirect. The other indirect settings leave
            // the mark alone, so a script has to call SetIndirectStage even for stage 0.
            o.m_bIndirect = 1;
            break;
        case TEVF_IND_FORMAT: o.m_uiIndFormat = static_cast<uint32_t>(iParam(ms_aoIndTexFormat, p1)); break;
        case TEVF_IND_BIAS: o.m_uiIndBias = static_cast<uint32_t>(iParam(ms_aoIndTexBias, p1)); break;
        case TEVF_IND_MATRIX: o.m_uiIndMatrix = static_cast<uint32_t>(iParam(ms_aoIndMatrix, p1)); break;
        case TEVF_IND_WRAP:
            // S comes first, then T. If the script gives one parameter, the second is empty and T
            // becomes 0, gx::WRAP_OFF.
            o.m_uiIndWrapS = static_cast<uint32_t>(iParam(ms_aoIndTexWrap, p1));
            o.m_uiIndWrapT = static_cast<uint32_t>(iParam(ms_aoIndTexWrap, p2));
            break;
        // The functions without parameters can only switch a flag on. It stays on until the
        // settings are cleared outside the parser.
        case TEVF_IND_ADD_PREV: o.m_bIndAddPrev = 1; break;
        case TEVF_IND_USE_LOD: o.m_bIndUseLOD = 1; break;
        case TEVF_IND_ALPHA_SEL: o.m_uiIndAlphaSel = static_cast<uint32_t>(iParam(ms_aoIndAlphaSel, p1)); break;
        case TEVF_IND_REPEAT: o.m_bIndRepeat = 1; break;
        default: break;
    }
    return true;
}

bool P::bCallUVFunction(TEVStageSettings* poSettings, int iIndex, const CStr& roFunction, const CStr& p1,
                        const CStr& p2, const CStr&, const CStr&) {
    const TWP_Function* poFunction = poFindFunction(ms_aoUVFunctionTable, roFunction);
    if (!poFunction) {
        Report(" (~%d) Parse error: undefined function UVx::%s() \n", ms_iCurrentApproxLine, roFunction.GetString());
        return false;
    }
    if (!poSettings || iIndex < 0 || iIndex >= 8) return false;
    TexGenSettings& g = poSettings->m_aoTexGens[iIndex];
    switch (poFunction->m_iFunction) {
        case UVF_SET_SOURCE: {
            // Keeps the entry and not only its value, because the value alone cannot tell
            // gx::REFLECT_NORMAL from gx::NORMAL. The exact comparisons below are enough for any
            // case in the script, since they look at the table's own spelling.
            const TWP_Constants* poEntry = iGetConstantFromList(ms_aoUVSetSourceParams, p1.GetString());
            g.m_uiSource = static_cast<uint32_t>(poEntry->m_iValue);
            if (!std::strcmp(poEntry->m_szName, "gx::REFLECT_NORMAL")) g.m_uiProjectionFlags |= TEV_FLAG_REFLECT_NORMAL;
            if (!std::strcmp(poEntry->m_szName, "gx::POSITION_PROJECT")) g.m_uiProjectionFlags |= TEV_FLAG_POSITION_PROJECT;
            if (!std::strcmp(poEntry->m_szName, "gx::POSITION_PROJECT_Z"))
                g.m_uiProjectionFlags |= TEV_FLAG_POSITION_PROJECT_Z;
            break;
        }
        case UVF_NORMALIZE: g.m_bNormalize = 1; break;
        default: {
            // Must come before the count is raised, as the count is also the index of the next
            // slot. An animation past the limit is dropped with a warning, and those stored before
            // it remain.
            if (g.m_uiUVAnimCount >= TEV_MAX_UVANIMS) {
                Report(" (~%d) %s Warning: Too many UV Transformations  for this texcoordgen\n", ms_iCurrentApproxLine,
                       roFunction.GetString());
                break;
            }
            // Animations are appended in script order, and the same function may appear more than
            // once for one UV.
            TexGenSettings::UVAnimation& roAnim = g.m_aoUVAnims[g.m_uiUVAnimCount++];
            // Reverses the sum in ms_aoUVFunctionTable: the id of SetXScrollAnim gives
            // UVA_KIND_TRANSLATE_U again.
            roAnim.m_uiKind = static_cast<uint32_t>(poFunction->m_iFunction - UVF_ANIMATION + 1);
            roAnim.m_uiFunction = static_cast<uint32_t>(iParam(ms_aoUVAnimationFunction, p1));
            // A missing second parameter gives a factor of 0.0, without a message.
            roAnim.m_fFactor = fDecimal(p2);
            roAnim.m_fValue = 0.0f;
            roAnim.m_fTime = 0.0f;
            break;
        }
    }
    return true;
}

bool P::bCallINDFunction(TEVStageSettings* poSettings, int iIndex, const CStr& roFunction, const CStr& p1, const CStr&,
                         const CStr&, const CStr&) {
    const TWP_Function* poFunction = poFindFunction(ms_aoINDFunctionTable, roFunction);
    if (!poFunction) {
        Report(" (~%d) Parse error: undefined function INDx::%s() \n", ms_iCurrentApproxLine, roFunction.GetString());
        return false;
    }
    if (!poSettings || iIndex < 0 || iIndex >= 4) return false;
    TEVStageSettings::IndStage& roInd = poSettings->m_aoIndStages[iIndex];
    // The table holds two functions, so whatever is not SetTexCoord is SetTexture. A third entry
    // would end up in the else branch unless it gets a test of its own.
    if (poFunction->m_iFunction == INDF_TEX_COORD)
        roInd.m_uiTexCoord = static_cast<uint32_t>(iParam(ms_aoTEVSetTexCoord, p1));
    else
        roInd.m_uiTexMap = static_cast<uint32_t>(iParam(ms_aoTEVSetTexture, p1));
    return true;
}
