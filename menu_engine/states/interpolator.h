// The interpolator: the engine-wide tables of the easing curves and the blend of two values at a
// ratio along one of them; and the interpolation flags, one bit per animatable state field, with
// the mapping from a generic property (whole or one component) to its bits.
//
// Curves (Interpolation::TType): None gives the start value, Linear weighs by the ratio itself,
// Square, Root, Sin, Circle and CircleDecel read a table of 300 samples computed in double and
// stored as float. The sample read is trunc(ratio x 299) (ratio 0.5 reads sample 149), so a curve
// reaches its end value only when its last sample does. Integers add trunc((b - a) x weight) to
// the start and wrap to their width. A ratio outside [0, 1] is clamped (a NaN ratio counts as 0)
// and a type outside the known ones blends as None, so no table is read past its samples.
#pragma once
#include "menu_engine/core/genericproperty.h"
#include "menu_engine/core/memory.h"
#include "menu_engine/core/singleton.h"
#include "menu_engine/document/documenttypes.h"

namespace sorvo {

class Interpolator : public Singleton<Interpolator> {
    SORVO_HEAP_ALLOCATED
public:
    static constexpr unsigned int kuiSampleCount = 300;

    struct TInterpolationInstruction {
        float fRatio;
        Interpolation::TType eType;
    };

    Interpolator() = default;
    Interpolator(const Interpolator&) = delete;
    Interpolator& operator=(const Interpolator&) = delete;
    ~Interpolator() override;
    // Builds the tables of 300 samples.
    void Initialize() override { Init(kuiSampleCount); }
    // The tables of uiCount samples; without memory no table exists and the curves blend as None.
    void Init(unsigned int uiCount);

    unsigned int GetSampleCount() const { return m_uiSampleCount; }
    // The sample of the type's table; 0 for a type without a table or an index past the samples.
    float GetSample(Interpolation::TType eType, unsigned int uiIndex) const;

    float GetInterpolatedValue(float fA, float fB, const TInterpolationInstruction& roInstruction) const;
    short GetInterpolatedValue(short sA, short sB, const TInterpolationInstruction& roInstruction) const;
    signed char GetInterpolatedValue(signed char cA, signed char cB, const TInterpolationInstruction& roInstruction) const;
    unsigned char GetInterpolatedValue(unsigned char ucA, unsigned char ucB,
                                       const TInterpolationInstruction& roInstruction) const;

private:
    // The weight of the instruction; false when the result is the start value.
    bool GetWeight(const TInterpolationInstruction& roInstruction, float& rfWeight) const;
    void FreeTables();

    unsigned int m_uiSampleCount = 0;
    float* m_apfTables[Interpolation::COUNT] = {};
};

namespace interpolationflags {

enum Flag : unsigned int {
    COLOR = 0x1,
    POSITION_X = 0x2,
    POSITION_Y = 0x4,
    SCALE_X = 0x8,
    SCALE_Y = 0x10,
    ROTATION = 0x20,
    ORIGIN_X = 0x40,
    ORIGIN_Y = 0x80,
    RECT_LEFT = 0x100,
    RECT_RIGHT = 0x200,
    RECT_TOP = 0x400,
    RECT_BOTTOM = 0x800,
    TILING_X = 0x1000,
    TILING_Y = 0x2000,
    OFFSET_X = 0x4000,
    OFFSET_Y = 0x8000,
    OUTLINE_WEIGHT = 0x10000,
    OUTLINE_COLOR = 0x20000,
    ABSOLUTE_OFFSET_Y = 0x40000,
    RELATIVE_OFFSET_Y = 0x80000,
    FONT_SIZE = 0x100000,
    LEADING = 0x200000,
    TRACKING = 0x400000,
    COLOR_0 = 0x800000,
    COLOR_1 = 0x1000000,
    COLOR_2 = 0x2000000,
    COLOR_3 = 0x4000000,
    SHADOW_COLOR = 0x8000000,
    SHADOW_OFFSET_X = 0x10000000,
    SHADOW_OFFSET_Y = 0x20000000,
};

// The bits of the property (COMPONENT_ALL) or of one of its components; 0 for what no state
// field animates.
unsigned int GetFlagFromProperty(genericproperty::Type eProperty, genericproperty::ComponentType eComponent);

}  // namespace interpolationflags

// The direct index behind GetFlagFromProperty: one node per generic property with its whole mask
// and, for properties animated by component, a block of one mask per component.
class PropertyToFlagMapper {
public:
    static constexpr int kiBlocks = 16;
    static constexpr int kiComponents = 17;

    struct Entry {
        genericproperty::Type eProperty;
        genericproperty::ComponentType eComponent;
        unsigned int uiMask;
    };

    PropertyToFlagMapper(const Entry* poEntries, unsigned int uiCount);
    unsigned int GetFlags(genericproperty::Type eProperty, genericproperty::ComponentType eComponent) const;

private:
    struct Node {
        unsigned int uiMask = 0;
        int iBlock = -1;
    };

    Node m_aoNodes[genericproperty::COUNT];
    unsigned int m_auiBlocks[kiBlocks][kiComponents] = {};
    int m_iNextBlock = 0;
};

}  // namespace sorvo
