// Several bones of one animated model turning together towards a target point (the coach's head
// and eyes following the camera). Each bone gets a look-at controller of the animation library
// with Euler limits, a speed, a weight and a post-rotation that lines the bone's own axes up with
// the library's look direction; the controllers are appended to the model's actor instance, which
// runs and owns them. This object activates, deactivates and aims them all at once.
#pragma once

#include "animation/core/vector.h"
#include "foundation/dynarray.h"

class CAnimatedModel;

namespace Kinema {
class ActorInstance;
class LookAtController;
}  // namespace Kinema

class CLookAtController {
public:
    static constexpr int NAME_SIZE = 128;
    static constexpr float FADE_TIME = 0.3f;

    // Angle limits in radians: minimum about x, y, z, then maximum about x, y, z.
    struct LookAtEulerConstraints {
        float m_afMin[3];
        float m_afMax[3];
        bool operator==(const LookAtEulerConstraints& roOther) const;
    };
    static const LookAtEulerConstraints EC_R_EYE;
    static const LookAtEulerConstraints EC_L_EYE;
    static const LookAtEulerConstraints EC_HEAD;
    static const LookAtEulerConstraints EC_SPINE_UP;
    static const LookAtEulerConstraints EC_SPINE_DN;

    // One affected bone: its controller (the actor instance's) and its name.
    struct LookAtSlot {
        Kinema::LookAtController* m_poController;
        char m_szName[NAME_SIZE];
    };

    CLookAtController() = default;
    ~CLookAtController() { Finish(); }
    CLookAtController(const CLookAtController&) = delete;
    CLookAtController& operator=(const CLookAtController&) = delete;

    void Init(CAnimatedModel* poModel) { m_poModel = poModel; }
    // Gives the bone of that exact name a controller. False, changing nothing, when a bone of that
    // name (any case) already has one here or the actor has no such node. Names are kept to 127
    // characters.
    bool AffectBone(const char* szBoneName, const LookAtEulerConstraints& roConstraints, float fInterpolationSpeed,
                    float fWeight);
    // Every bone's weight to 1 (0) over 0.3 s, from wherever its fade stands.
    void Activate();
    void Deactivate();
    void SetTargetPoint(const KCore::TVector3<float>& roPoint);
    // Forgets the controllers (the actor instance destroys them with itself) and the slots, whose
    // storage goes with the memory block it was taken from.
    void Finish();

    int iGetNbSlots() const { return m_aoSlots.iGetNbElem(); }
    const LookAtSlot* poGetSlot(int i) const;

private:
    // The slot's controller when the model's instance still runs it; null otherwise.
    Kinema::LookAtController* poLiveController(int i) const;

    CAnimatedModel* m_poModel = nullptr;
    MEM_DynamicArray<LookAtSlot> m_aoSlots{0, 10};
};
