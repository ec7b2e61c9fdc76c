// The body-zone arrows: blinking arrows beside the coach's arms, legs or waist that point at the
// part of the body a fault concerns.
// Stand-in until the arrows are built: the error feedback's switch keeps which arrow is on;
// nothing is drawn.
#pragma once

enum eDefineNegFeedback {
    NEGFB_BOTH_ARMS = 0,
    NEGFB_LEFT_ARM = 1,
    NEGFB_RIGHT_ARM = 2,
    NEGFB_BOTH_LEGS = 3,
    NEGFB_LEFT_LEG = 4,
    NEGFB_RIGHT_LEG = 5,
    NEGFB_OTHER = 6,  // both waist arrows
    NEGFB_COUNT = 7,
};

class CVFeedbacks {
public:
    // Every arrow off.
    void Init() { ClearError(); }
    // The arrow of the kind on or off, every other one off; a kind outside 0 to 6 only turns
    // the others off.
    void SetError(eDefineNegFeedback eKind, bool bOn);
    void ClearError();
    bool bIsOn(eDefineNegFeedback eKind) const { return eKind >= 0 && eKind < NEGFB_COUNT && m_abActive[eKind]; }

    bool m_abActive[NEGFB_COUNT] = {};
};
