// The shared text references of the game's menu actions: month names, workout focus names,
// body-part and programme names and the body-scan subtitles, all in the string table "Common".
// A reference is (CRC-32 of "Common", CRC-32 of the constant's own name), worked out at compile
// time; sorvo::Id::Hash gives the same values at run time.
#pragma once
#include "menu_engine/core/stringresourceid.h"

namespace SorvoCorvane {

// The standard CRC-32 (reflected polynomial 0xEDB88320) of the name's bytes; 0 for "".
constexpr unsigned int uiNameCRC(const char* szName) {
    unsigned int uiCRC = 0xFFFFFFFFu;
    for (; *szName; ++szName) {
        uiCRC ^= static_cast<unsigned char>(*szName);
        for (int iBit = 0; iBit < 8; ++iBit) uiCRC = (uiCRC >> 1) ^ (0xEDB88320u & (0u - (uiCRC & 1u)));
    }
    return ~uiCRC;
}

constexpr const char* COMMON_TABLE_NAME = "Common";

// The reference of the named text of the table "Common".
constexpr sorvo::StringResourceExternalId CommonText(const char* szName) {
    return sorvo::StringResourceExternalId(sorvo::Id(uiNameCRC(COMMON_TABLE_NAME)), sorvo::Id(uiNameCRC(szName)));
}

}  // namespace SorvoCorvane

// Every constant once, by its exact name (the name is the text's name in the table).
#define FC_COMMON_TEXTS(X)                                                                            \
    X(M_JANUARY) X(M_FEBRUARY) X(M_MARCH) X(M_APRIL) X(M_MAY) X(M_JUNE) X(M_JULY) X(M_AUGUST)        \
    X(M_SEPTEMBER) X(M_OCTOBER) X(M_NOVEMBER) X(M_DECEMBER)                                           \
    X(M_JAN) X(M_FEB) X(M_MAR) X(M_APR) X(M_MAY_SH) X(M_JUN) X(M_JUL) X(M_AUG) X(M_SEP) X(M_OCT)      \
    X(M_NOV) X(M_DEC)                                                                                 \
    X(DAY_NUMBER_STR)                                                                                 \
    X(F_CARDIO) X(F_CORE) X(F_LOWER) X(F_UPPER)                                                       \
    X(SSP_BURN) X(SSP_STRENGTH) X(SSP_TONE) X(SSP_WEIGHT)                                             \
    X(SS_ARMS) X(SS_BACK) X(SS_BREAST) X(SS_GLUTES) X(SS_LEGS) X(SS_SHOULDER) X(SS_STOMACH) X(SS_BELT) \
    X(BS_ANALAZING) X(BS_BODYSCAN) X(BS_INPROGRESS) X(BS_SILHOUETTE) X(VSP_ADJUST)

namespace sorvo {

#define FC_COMMON_TEXT_CONSTANT(name) \
    inline constexpr StringResourceExternalId name = SorvoCorvane::CommonText(#name);
FC_COMMON_TEXTS(FC_COMMON_TEXT_CONSTANT)
#undef FC_COMMON_TEXT_CONSTANT

}  // namespace sorvo

namespace SorvoCorvane {

// The constants with their names, in the order above (for the writers of the table and checks).
struct TCommonText {
    const char* szName;
    sorvo::StringResourceExternalId oReference;
};

#define FC_COMMON_TEXT_ROW(name) {#name, sorvo::name},
inline constexpr TCommonText COMMON_TEXTS[] = {FC_COMMON_TEXTS(FC_COMMON_TEXT_ROW)};
#undef FC_COMMON_TEXT_ROW

}  // namespace SorvoCorvane
