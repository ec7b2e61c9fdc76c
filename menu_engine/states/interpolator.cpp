/*
 * Turns an interpolation instruction into a weight and blends two values by it, and maps
 * properties to the flag bits that say which values an animation moves. Init samples the
 * non-linear curves into tables that GetWeight then reads, so it has to run before those curves
 * are used; LINEAR needs no table. When GetWeight finds no curve, the GetInterpolatedValue
 * overloads return the start value. The property map is a separate part, built from a fixed list
 * on the first lookup.
 */
#include "menu_engine/states/interpolator.h"

#include <cmath>

namespace sorvo {

namespace {

// Pi / 2 as a float, held in a double: the Sin table rises along a quarter wave of it.
constexpr double kdHalfPi = 1.5707963705062866;

// The ratio in [0, 1]; 0 for NaN.
float ClampRatio(float fRatio) {
    // Negated because a greater-than test on NaN is false: NaN ends here as 0, whereas testing
    // fRatio <= 0 would let it pass to the next line and come out as 1.
    if (!(fRatio > 0.0f)) return 0.0f;
    return fRatio < 1.0f ? fRatio : 1.0f;
}

// a + trunc(d x w) for integers of any width, wrapped by the caller's cast.
int BlendInteger(int iA, int iB, float fWeight) {
    const float fDelta = static_cast<float>(iB - iA);
    // The cast drops the fraction towards zero, so rising and falling blends both stay on the
    // start's side: 10 to 20 at 0.55 gives 10 + 5 = 15, and 20 to 10 gives 20 - 5 = 15.
    return iA + static_cast<int>(fDelta * fWeight);
}

}  // namespace

Interpolator::~Interpolator() { FreeTables(); }

// Leaves null tables and a count of 0, so it can be called repeatedly; Init uses it both to drop
// an earlier set and to undo a partial one.
void Interpolator::FreeTables() {
    for (float*& pfTable : m_apfTables) {
        if (pfTable) Free(pfTable);
        pfTable = nullptr;
    }
    m_uiSampleCount = 0;
}

void Interpolator::Init(unsigned int uiCount) {
    FreeTables();
    if (uiCount == 0) return;
    for (int eType = Interpolation::SQUARE; eType < Interpolation::COUNT; ++eType) {
        m_apfTables[eType] = static_cast<float*>(Malloc(sizeof(float) * uiCount, "Interpolator"));
        // All tables or none: the count is set only after every allocation has succeeded, so a
        // non-null table has m_uiSampleCount entries.
        if (!m_apfTables[eType]) {
            FreeTables();
            return;
        }
    }
    m_uiSampleCount = uiCount;
    const double dCount = static_cast<double>(uiCount);
    const double dStep = 1.0 / dCount;
    float* pfSquare = m_apfTables[Interpolation::SQUARE];
    float* pfRoot = m_apfTables[Interpolation::ROOT];
    float* pfSin = m_apfTables[Interpolation::SIN];
    float* pfCircle = m_apfTables[Interpolation::CIRCLE];
    float* pfDecel = m_apfTables[Interpolation::CIRCLE_DECEL];
    for (unsigned int i = 0; i < uiCount; ++i) {
        // For a count of 4, dX takes 0, 0.25, 0.5 and 0.75, so the square table holds 0, 0.0625,
        // 0.25 and 0.5625.
        const double dX = static_cast<double>(i) * dStep;
        pfSquare[i] = static_cast<float>(dX * dX);
        pfRoot[i] = static_cast<float>(std::sqrt(dX));
        pfSin[i] = static_cast<float>(std::sin(static_cast<double>(i) * (kdHalfPi / dCount)));
        pfCircle[i] = static_cast<float>(std::sqrt(1.0 - (dX - 1.0) * (dX - 1.0)));
    }
    // The circle curve turned half round: sample i is 1 minus the circle's sample counted from the
    // end. It needs a second loop because index 0 already reads the last circle sample.
    for (unsigned int i = 0; i < uiCount; ++i) pfDecel[i] = 1.0f - pfCircle[uiCount - 1 - i];
}

float Interpolator::GetSample(Interpolation::TType eType, unsigned int uiIndex) const {
    if (eType < 0 || eType >= Interpolation::COUNT || !m_apfTables[eType] || uiIndex >= m_uiSampleCount) return 0.0f;
    return m_apfTables[eType][uiIndex];
}

bool Interpolator::GetWeight(const TInterpolationInstruction& roInstruction, float& rfWeight) const {
    const Interpolation::TType eType = roInstruction.eType;
    const float fRatio = ClampRatio(roInstruction.fRatio);
    if (eType == Interpolation::LINEAR) {
        rfWeight = fRatio;
        return true;
    }
    if (eType <= Interpolation::NONE || eType >= Interpolation::COUNT || !m_apfTables[eType]) return false;
    // The sample at or below the ratio is taken, with no blend between samples: with 5 samples,
    // 0.9 gives 3.6 and so index 3. The count is at least 1 here, since a table exists.
    const unsigned int uiIndex = static_cast<unsigned int>(fRatio * static_cast<float>(m_uiSampleCount - 1));
    // The bound matters for very large counts, where count - 1 rounded to float can exceed the
    // last index.
    rfWeight = m_apfTables[eType][uiIndex < m_uiSampleCount ? uiIndex : m_uiSampleCount - 1];
    return true;
}

float Interpolator::GetInterpolatedValue(float fA, float fB, const TInterpolationInstruction& roInstruction) const {
    float fWeight = 0.0f;
    if (!GetWeight(roInstruction, fWeight)) return fA;
    return fA + (fB - fA) * fWeight;
}

short Interpolator::GetInterpolatedValue(short sA, short sB, const TInterpolationInstruction& roInstruction) const {
    float fWeight = 0.0f;
    return GetWeight(roInstruction, fWeight) ? static_cast<short>(BlendInteger(sA, sB, fWeight)) : sA;
}

signed char Interpolator::GetInterpolatedValue(signed char cA, signed char cB,
                                               const TInterpolationInstruction& roInstruction) const {
    float fWeight = 0.0f;
    return GetWeight(roInstruction, fWeight) ? static_cast<signed char>(BlendInteger(cA, cB, fWeight)) : cA;
}

unsigned char Interpolator::GetInterpolatedValue(unsigned char ucA, unsigned char ucB,
                                                 const TInterpolationInstruction& roInstruction) const {
    float fWeight = 0.0f;
    return GetWeight(roInstruction, fWeight) ? static_cast<unsigned char>(BlendInteger(ucA, ucB, fWeight)) : ucA;
}

// ---- Interpolation flags ----

PropertyToFlagMapper::PropertyToFlagMapper(const Entry* poEntries, unsigned int uiCount) {
    for (unsigned int i = 0; i < uiCount; ++i) {
        const Entry& roEntry = poEntries[i];
        Node& roNode = m_aoNodes[roEntry.eProperty];
        // The whole-property mask is stored as listed and is not put together from the component
        // masks, so the two kinds of entry have to be kept in step by hand.
        if (roEntry.eComponent == genericproperty::COMPONENT_ALL) {
            roNode.uiMask = roEntry.uiMask;
            continue;
        }
        // A property gets a block of component masks only at its first component entry. Once the
        // kiBlocks blocks are used up, the component entries of further properties are skipped and
        // GetFlags returns 0 for them.
        if (roNode.iBlock < 0) {
            if (m_iNextBlock >= kiBlocks) continue;
            roNode.iBlock = m_iNextBlock++;
        }
        m_auiBlocks[roNode.iBlock][roEntry.eComponent] = roEntry.uiMask;
    }
}

unsigned int PropertyToFlagMapper::GetFlags(genericproperty::Type eProperty,
                                            genericproperty::ComponentType eComponent) const {
    if (eProperty < 0 || eProperty >= genericproperty::COUNT) return 0;
    const Node& roNode = m_aoNodes[eProperty];
    if (eComponent == genericproperty::COMPONENT_ALL) return roNode.uiMask;
    // A property listed only as a whole has no block, so UNIFORM_COLOR asked by COMPONENT_X gives
    // 0, not its whole mask.
    if (roNode.iBlock < 0 || eComponent < 0 || eComponent >= kiComponents) return 0;
    return m_auiBlocks[roNode.iBlock][eComponent];
}

namespace interpolationflags {

namespace {

namespace gp = genericproperty;

// Which bits each property (whole, or by component) animates.
const PropertyToFlagMapper::Entry propertiesList[] = {
    {gp::UNIFORM_COLOR, gp::COMPONENT_ALL, COLOR},
    {gp::POSITION, gp::COMPONENT_ALL, POSITION_X | POSITION_Y | RECT_LEFT | RECT_RIGHT | RECT_TOP | RECT_BOTTOM},
    {gp::POSITION, gp::COMPONENT_X, POSITION_X | RECT_LEFT | RECT_RIGHT},
    {gp::POSITION, gp::COMPONENT_Y, POSITION_Y | RECT_TOP | RECT_BOTTOM},
    {gp::SCALE, gp::COMPONENT_ALL, SCALE_X | SCALE_Y},
    {gp::SCALE, gp::COMPONENT_X, SCALE_X},
    {gp::SCALE, gp::COMPONENT_Y, SCALE_Y},
    {gp::ROTATION, gp::COMPONENT_ALL, ROTATION},
    {gp::ORIGIN, gp::COMPONENT_ALL, ORIGIN_X | ORIGIN_Y},
    {gp::ORIGIN, gp::COMPONENT_X, ORIGIN_X},
    {gp::ORIGIN, gp::COMPONENT_Y, ORIGIN_Y},
    {gp::SIZE, gp::COMPONENT_ALL, RECT_RIGHT | RECT_BOTTOM},
    {gp::SIZE, gp::COMPONENT_X, RECT_RIGHT},
    {gp::SIZE, gp::COMPONENT_Y, RECT_BOTTOM},
    {gp::TEXTURE_REGION, gp::COMPONENT_RIGHT, TILING_X},
    {gp::TEXTURE_REGION, gp::COMPONENT_BOTTOM, TILING_Y},
    {gp::TEXTURE_REGION, gp::COMPONENT_LEFT, OFFSET_X},
    {gp::TEXTURE_REGION, gp::COMPONENT_TOP, OFFSET_Y},
    {gp::OUTLINE_WEIGHT, gp::COMPONENT_ALL, OUTLINE_WEIGHT},
    {gp::OUTLINE_COLOR, gp::COMPONENT_ALL, OUTLINE_COLOR},
    {gp::TEXT_ABSOLUTE_OFFSET_Y, gp::COMPONENT_ALL, ABSOLUTE_OFFSET_Y},
    {gp::TEXT_RELATIVE_OFFSET_Y, gp::COMPONENT_ALL, RELATIVE_OFFSET_Y},
    {gp::FONT_SIZE, gp::COMPONENT_ALL, FONT_SIZE},
    {gp::TEXT_LEADING, gp::COMPONENT_ALL, LEADING},
    {gp::TEXT_TRACKING, gp::COMPONENT_ALL, TRACKING},
    {gp::COLOR_0, gp::COMPONENT_ALL, COLOR_0 | COLOR},
    {gp::COLOR_1, gp::COMPONENT_ALL, COLOR_1},
    {gp::COLOR_2, gp::COMPONENT_ALL, COLOR_2},
    {gp::COLOR_3, gp::COMPONENT_ALL, COLOR_3},
    {gp::SHADOW_COLOR, gp::COMPONENT_ALL, SHADOW_COLOR},
    {gp::SHADOW_OFFSET, gp::COMPONENT_ALL, SHADOW_OFFSET_X | SHADOW_OFFSET_Y},
    {gp::SHADOW_OFFSET, gp::COMPONENT_X, SHADOW_OFFSET_X},
    {gp::SHADOW_OFFSET, gp::COMPONENT_Y, SHADOW_OFFSET_Y},
};

}  // namespace

// POSITION by COMPONENT_X, for example, gives POSITION_X, RECT_LEFT and RECT_RIGHT together. The
// mapper is a local static, so the list is read once, on the first call.
unsigned int GetFlagFromProperty(genericproperty::Type eProperty, genericproperty::ComponentType eComponent) {
    static const PropertyToFlagMapper s_oMapper(propertiesList, sizeof(propertiesList) / sizeof(propertiesList[0]));
    return s_oMapper.GetFlags(eProperty, eComponent);
}

}  // namespace interpolationflags

}  // namespace sorvo
