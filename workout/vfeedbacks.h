// The body-zone arrows: blinking arrow billboards beside the coach's arms, legs or waist that
// point at the part of the body a fault concerns. The error feedback switches them; the workout
// logic updates them every frame (the billboards are collected then, in the effects' view space)
// and draws them with its three-dimensional feedback.
//
// The opacity flashes twice (up and down at 64/15 per second, down to 0.1) each time an arrow
// comes on after they were all off, then stays at 1; the current exercise's side leaves out the
// arrow of the other side.
#pragma once

class CBBRenderer;
class CTex;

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
    static constexpr int MAX_BILLBOARDS = 128;
    static constexpr float BLINK_SPEED = 4.26667f;  // opacity per second
    static constexpr float MIN_OPACITY = 0.1f;
    static constexpr int NUM_BLINKS = 2;
    static constexpr float ARROW_SIZE = 23.0f;
    static constexpr const char* TEXTURE = "data/gamedata/feedbacks/textures/Arrow.tga";

    CVFeedbacks() = default;
    ~CVFeedbacks();
    CVFeedbacks(const CVFeedbacks&) = delete;
    CVFeedbacks& operator=(const CVFeedbacks&) = delete;

    // The billboard renderer (made once, emptied again by later calls) and the arrow texture;
    // every arrow off, growing from opacity 0, no blinks.
    void Init();
    // The side of the current exercise, then the arrows of this frame.
    void Update(float fDeltaT);
    // The kind's arrow on or off and every other one off; a kind outside 0 to 6 only turns the
    // others off. Switching off restarts the blink count.
    void SetError(eDefineNegFeedback eKind, bool bOn);
    void ClearError();
    // Draws the billboards collected by the last update.
    void Render();
    bool bIsOn(eDefineNegFeedback eKind) const { return eKind >= 0 && eKind < NEGFB_COUNT && m_abActive[eKind]; }
    CBBRenderer* poGetRenderer() const { return m_poRenderer; }

    bool m_abActive[NEGFB_COUNT] = {};
    int m_iSide = -1;  // the exercise's animation fix side: 0 left, 1 right, -1 none
    CBBRenderer* m_poRenderer = nullptr;
    CTex* m_poArrowTex = nullptr;
    bool m_bGrowing = true;
    float m_fOpacity = 0.0f;
    int m_iBlinks = 0;

private:
    void UpdateNegativeFeedbacks(float fDeltaT);
    void UpdateNegFeedUpper(float* pfColour);
    void UpdateNegFeedLower(float* pfColour);
    void UpdateNegFeedOther(float* pfColour);
};
