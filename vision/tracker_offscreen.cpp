// The tracker's coach picture: the coach model seen from where the player's camera stands, drawn
// into the 80 x 60 texture the next Update reads back, and the coach's joints as it shows them.
#include <algorithm>
#include <cmath>
#include <strings.h>

#include "animation/animatedmodel.h"
#include "foundation/error.h"
#include "render/camera/debugcam.h"
#include "render/geometry/geomentity.h"
#include "render/scene/scenenode.h"
#include "sdk/cam/cam_host.h"
#include "sdk/gx/gx.h"
#include "sdk/os/alloc_scope.h"
#include "vision/tracker.h"

const E3D_Color CTracker::COACH_BACKGROUND(0.0f, 0.7f, 0.7f, 1.0f);
const char* const CTracker::BODY_MESHES[2] = {"mesh_nerya_body", "mesh_ivrel_body"};
GEOM_MatTexUnitManual CTracker::m_oCoachCamUnit;
bool CTracker::m_bCoachPictureBaked = false;
void (*CTracker::m_pfCoachPose)(const TTrackerPose& roPose) = nullptr;
bool (*CTracker::m_pfbPictureRead)() = nullptr;

namespace {

// The model whose missing body mesh was reported last.
const CAnimatedModel* s_poReportedModel = nullptr;

bool bIsBody(const char* szName) {
    for (const char* sz : CTracker::BODY_MESHES)
        if (szName && strcasecmp(szName, sz) == 0) return true;
    return false;
}

// The coach's bones of each joint (the player's left is the coach's right): the figure's hands
// and feet end where the coach's fingers and toes do. The head's centre is above its bone.
const char* const kJointBones[TTrackerPose::JOINT_COUNT] = {
    "Long_Head",      "Long_Neck",      "Long_Bicep_R01", "Long_Forearm_R", "Long_Middle3_R",
    "Long_Bicep_L01", "Long_Forearm_L", "Long_Middle3_L", "Long_Thigh_R",   "Long_Calf_R",
    "Long_Toe_R",     "Long_Thigh_L",   "Long_Calf_L",    "Long_Toe_L"};
constexpr float kHeadCentre = 8.0f;

float Dot(const MTH_CPoint3& a, const MTH_CPoint3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The bones seen through the camera (a perspective of the camera's field of view, 4:3).
TTrackerPose oProject(CAnimatedModel& roModel, const Camera& roCamera) {
    TTrackerPose o;
    const float fTan = std::tan(0.5f * CTracker::COACH_CAMERA_FOV * 3.14159265f / 180.0f);
    const float fAspect = static_cast<float>(CTracker::OPERATION_WIDTH) / CTracker::OPERATION_HEIGHT;
    MTH_CPoint3 ao[TTrackerPose::JOINT_COUNT];
    for (int i = 0; i < TTrackerPose::JOINT_COUNT; ++i) {
        MTH_CPoint3 p = roModel.oGetBonePos(kJointBones[i]);
        if (i == TTrackerPose::HEAD) p.z += kHeadCentre;
        ao[i] = p;
        const MTH_CPoint3 d = p - roCamera.roGetEye();
        const float fDepth = std::max(-Dot(d, roCamera.roGetBackAxis()), 1.0f);
        o.x[i] = 0.5f + 0.5f * Dot(d, roCamera.roGetRightAxis()) / (fDepth * fTan * fAspect);
        o.y[i] = 0.5f - 0.5f * Dot(d, roCamera.roGetUpAxis()) / (fDepth * fTan);
    }
    // The height along the body, head to neck to hips to the straighter leg's foot, which bending
    // does not shorten, seen at the hips' distance.
    auto fLength = [](const MTH_CPoint3& a, const MTH_CPoint3& b) { return std::sqrt(Dot(a - b, a - b)); };
    const MTH_CPoint3& l = ao[TTrackerPose::LEFT_HIP];
    const MTH_CPoint3& r = ao[TTrackerPose::RIGHT_HIP];
    const MTH_CPoint3 oHips(0.5f * (l.x + r.x), 0.5f * (l.y + r.y), 0.5f * (l.z + r.z));
    float fLeg = 0.0f;
    for (int iHip : {TTrackerPose::LEFT_HIP, TTrackerPose::RIGHT_HIP})
        fLeg = std::max(fLeg, fLength(oHips, ao[iHip + 1]) + fLength(ao[iHip + 1], ao[iHip + 2]));
    const float fBody =
        fLength(ao[TTrackerPose::HEAD], ao[TTrackerPose::NECK]) + fLength(ao[TTrackerPose::NECK], oHips) + fLeg;
    const float fDepth = -Dot(oHips - roCamera.roGetEye(), roCamera.roGetBackAxis());
    o.fHeight = fDepth >= 1.0f ? 0.5f * fBody / (fDepth * fTan) : 0.0f;
    return o;
}

// The host's synthetic player takes the joints in the same order.
static_assert(static_cast<int>(TTrackerPose::JOINT_COUNT) == static_cast<int>(CAM_HOST_JOINT_COUNT), "joints");
void HandToCamera(const TTrackerPose& ro) {
    CAMHostPose o;
    for (int i = 0; i < TTrackerPose::JOINT_COUNT; ++i) {
        o.x[i] = ro.x[i];
        o.y[i] = ro.y[i];
    }
    o.height = ro.fHeight;
    CAMHostSetPose(o);
}

}  // namespace

void CTracker::HostFollowCoach() { m_pfCoachPose = HandToCamera; }

CCamera& CTracker::roCoachCamera() {
    // It outlives the phases' memory blocks. Nothing steers it: it reads no command bindings, whose
    // table would belong to the phase that first asked for the camera.
    HostAllocScope oHost;
    static CCamera s_oCamera(nullptr);
    return s_oCamera;
}

void CTracker::RenderOffscreen() {
    if (!m_poExercise || !m_poCoachModel || !gDC) return;
    CAnimatedModel& roModel = *m_poCoachModel;
    const TTrackerExercise& e = m_oExercise;

    CCamera& roCamera = roCoachCamera();
    SceneNode* poNode = roModel.poGetSceneNode();
    const MTH_Quaternion oTurn = poNode ? poNode->oGetOrientation() : MTH_Quaternion(0.0f, 0.0f, 0.0f, 1.0f);
    roCamera.m_oEye = oTurn * MTH_CPoint3(e.afCamPos[0], e.afCamPos[1], e.afCamPos[2]);
    roCamera.m_oViewDir = MTH_CPoint3(0.0f, 1.0f, 0.0f);
    roCamera.m_oTarget = roCamera.m_oEye + roCamera.m_oViewDir;
    roCamera.m_oUp = MTH_CPoint3(0.0f, 0.0f, 1.0f);
    roCamera.SetAsCurrent();

    bool bBody = false;
    for (int i = 0; i < roModel.iGetNbEntities(); ++i) {
        GeomEntity* poEntity = roModel.poGetEntity(i);
        if (!poEntity) continue;
        if (bIsBody(poEntity->szGetName())) bBody = true;
        else poEntity->SetRenderEnabled(e.bCoachHead);
    }
    if (!bBody && s_poReportedModel != &roModel) {
        s_poReportedModel = &roModel;
        ERR_Notice("CTracker: Cannot find coach body (coach body is not properly named, should be 'mesh_nerya_body' "
                   "or 'mesh_ivrel_body')");
    }

    // A frame whose own picture nobody sees may skip the pixel work, but not for a picture the
    // tracker reads.
    if (!m_pfbPictureRead || m_pfbPictureRead()) {
        const GXBool bPixelWork = GXHostGetPixelWork();
        GXHostSetPixelWork(GX_TRUE);
        // The workout repeats its exercises: a picture of a pose drawn before is copied again.
        GXHostSetCopyReuse(GX_TRUE);
        if (m_oCoachCamUnit.bStartBaking(E3D_TRS_COLOR, false)) {
            m_oCoachCamUnit.Clear(COACH_BACKGROUND);
            // The clear leaves texturing and the depth test off.
            gDC->ResetContext();
            roModel.Render(true);
            if (m_oCoachCamUnit.bEndBaking(true, E3D_TRS_COLOR, false)) m_bCoachPictureBaked = true;
        }
        GXHostSetCopyReuse(GX_FALSE);
        GXHostSetPixelWork(bPixelWork);
    }
    gDC->ResetContext();

    for (int i = 0; i < roModel.iGetNbEntities(); ++i)
        if (GeomEntity* poEntity = roModel.poGetEntity(i)) poEntity->SetRenderEnabled(true);
    if (m_pfCoachPose) m_pfCoachPose(oProject(roModel, roCamera.m_oCamera));
}
