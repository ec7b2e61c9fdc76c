/*
 * Holds the keyword tables for material files and translates between words and numbers in both
 * directions. Each public table wraps a constant word array with its length and default value.
 * Both lookups scan from the front and stop at the first match, so order matters only where
 * entries repeat a word or value.
 */
#include "render/material/matfile.h"

#include <strings.h>

namespace {

const GEOM_MatKeyword kBlendModes[] = {
    {"NONE", 0},        {"COPY", 1},      {"COPYDATM", 2},   {"MULT", 3},       {"MULTDATM", 4},
    {"MULT2X", 5},      {"MULT2XDATM", 6}, {"SUBSTR", 7},     {"SUBSTRDATM", 8}, {"ADD", 9},
    {"ADDDATM", 10},    {"ALPHA", 11},    {"ALPHAADD", 12},  {"INVALPHA", 13},  {"DALPHA", 14},
    {"DALPHAADD", 15},  {"DINVALPHA", 16}, {"ALPHASUBST", 17}, {"ADDALPHA", 18}, {"CALPHA", 19},
};
const GEOM_MatKeyword kAlphaFuncs[] = {
    {"NEVER", 0}, {"LESS", 1}, {"EQUAL", 2}, {"LEQUAL", 3}, {"GREATER", 4}, {"NOTEQUAL", 5}, {"GEQUAL", 6},
    {"ALWAYS", 7},
};
const GEOM_MatKeyword kCullModes[] = {{"FRONTFACE", 0}, {"BACKFACE", 1}, {"FRONT_AND_BACK", 2}, {"NONE", 3}};
const GEOM_MatKeyword kMagFilters[] = {{"LINEAR", 1}, {"NEAREST", 0}};
const GEOM_MatKeyword kMinFilters[] = {{"NEAREST", 0}, {"LINEAR", 1}, {"NMN", 2}, {"NML", 3}, {"LNMN", 4}, {"LML", 5}};
const GEOM_MatKeyword kWrapModes[] = {
    {"CLAMP", 0}, {"CLAMPEDG", 1}, {"REPEAT", 2}, {"MIRROR", 3}, {"MIRROR1", 4},
    {"BORDERH", 5}, {"M1BH", 6}, {"BORDER", 7}, {"M1B", 8},
};
const GEOM_MatKeyword kUVSets[] = {
    {"TEXCOORD0", 0}, {"TEXCOORD1", 1}, {"TEXCOORD2", 2}, {"TEXCOORD3", 3}, {"TEXCOORD4", 4},
    {"TEXCOORD5", 5}, {"TEXCOORD6", 6}, {"TEXCOORD7", 7}, {"NORMAL", 8},    {"BINORMAL", 9},
    {"TANGENT", 10},  {"POSITION", 11}, {"REFLECTION", 12},
};

// N is deduced from the array, so a word added to a list is counted without further change.
template <int N>
constexpr GEOM_MatKeywordTable Table(const GEOM_MatKeyword (&aWords)[N], int iDefault) {
    return {aWords, N, iDefault};
}

}  // namespace

const GEOM_MatKeywordTable GEOM_MatBlendModes = Table(kBlendModes, 1);
const GEOM_MatKeywordTable GEOM_MatAlphaFuncs = Table(kAlphaFuncs, 7);
const GEOM_MatKeywordTable GEOM_MatCullModes = Table(kCullModes, 0);
// The default is a value, not a position: 0 means NEAREST here, although LINEAR comes first in the
// list.
const GEOM_MatKeywordTable GEOM_MatMagFilters = Table(kMagFilters, 0);
const GEOM_MatKeywordTable GEOM_MatMinFilters = Table(kMinFilters, 1);
const GEOM_MatKeywordTable GEOM_MatWrapModes = Table(kWrapModes, 2);
const GEOM_MatKeywordTable GEOM_MatUVSets = Table(kUVSets, 0);

int iMatKeywordValue(const GEOM_MatKeywordTable& roTable, const char* szWord) {
    // A null word skips the loop and takes the default. Among the blend modes "add" gives 9, and
    // an unknown word gives 1.
    for (int i = 0; szWord && i < roTable.m_iCount; ++i)
        if (!strcasecmp(roTable.m_poWords[i].m_szWord, szWord)) return roTable.m_poWords[i].m_iValue;
    return roTable.m_iDefault;
}

const char* szMatKeyword(const GEOM_MatKeywordTable& roTable, int iValue) {
    // The default plays no part in this direction: blend value 20 matches no entry and gives null.
    for (int i = 0; i < roTable.m_iCount; ++i)
        if (roTable.m_poWords[i].m_iValue == iValue) return roTable.m_poWords[i].m_szWord;
    return nullptr;
}
