/*
 * Pumps camera pictures from CAM2D into the game, with all state static. Init allocates a texture
 * unit and a frame buffer of the device's size; Update then copies a new picture into the buffer,
 * raises m_new_frame and passes m_bNewFrame to the tracker and the scanner. UpdateImage later
 * copies the buffer into the texture and lowers m_new_frame, so a picture is uploaded once however
 * often it is called. While m_bCapturing is off, both return at once.
 */
#include "vision/camera.h"

#include <cstring>

#include "foundation/memblock.h"
#include "render/display/displaycontext.h"
#include "render/material/mattexunit.h"
#include "render/texture/manager/tex.h"
#include "render/texture/manager/texmgr.h"
#include "sdk/gx/gx.h"
#include "vision/scanner.h"
#include "vision/tracker.h"

unsigned int C2DCamMgr::m_uiBlock = 0;
unsigned int C2DCamMgr::m_uiTexGroup = 0;
bool C2DCamMgr::m_bNewFrame = false;
CTex* C2DCamMgr::m_poCamTex = nullptr;
GEOM_MatTexUnitManual* C2DCamMgr::m_poCamMat = nullptr;
unsigned char* C2DCamMgr::m_frame_buffer = nullptr;
bool C2DCamMgr::m_new_frame = false;
bool C2DCamMgr::m_bCapturing = true;

void C2DCamMgr::Create(unsigned int uiMemBlock) { CAM2D::Create(uiMemBlock, 0, 320, 240); }

void C2DCamMgr::Destroy() { CAM2D::Destroy(); }

void C2DCamMgr::Init(unsigned int uiMemBlock, unsigned int uiTexGroup) {
    m_uiBlock = uiMemBlock;
    m_uiTexGroup = uiTexGroup;
    m_new_frame = false;
    CMemBlockScope oBlock(static_cast<int>(uiMemBlock));
    const int iSavedGroup = gDC ? gDC->iTextureGroup() : 0;
    if (gDC) gDC->TextureGroup(static_cast<int>(uiTexGroup));
    CTexMgr::m_bTextureSharing = true;

    CAM2D::Init();
    CAM2D::SetParam(0, CAM2D_POWER_LINE, 1);
    const int iWidth = CAM2D::iGetWidth(0), iHeight = CAM2D::iGetHeight(0);
    m_poCamMat = new GEOM_MatTexUnitManual;
    if (m_poCamMat && !m_poCamMat->bInit(CAM_UNIT_NAME, iWidth, iHeight, TEX_PF_RGBA32, 1)) m_poCamMat = nullptr;
    if (m_poCamMat) m_poCamMat->SetName(CAM_UNIT_NAME);
    m_poCamTex = m_poCamMat ? m_poCamMat->m_poTexture : nullptr;
    // Four bytes a pixel, for RGBA: 320 x 240 takes 307200 bytes. Without a positive size the
    // pointer is null, which Update and UpdateImage test before they use it.
    m_frame_buffer = iWidth > 0 && iHeight > 0
                         ? static_cast<unsigned char*>(pAlignAlloc(FRAME_ALIGNMENT, iWidth * iHeight * 4))
                         : nullptr;
    if (m_frame_buffer) std::memset(m_frame_buffer, 0, static_cast<size_t>(iWidth) * iHeight * 4);

    CTexMgr::m_bTextureSharing = true;
    m_bCapturing = true;
    // The phase's own textures keep their group.
    if (gDC) gDC->TextureGroup(iSavedGroup);
}

void C2DCamMgr::Finish() { CAM2D::Finish(); }

void C2DCamMgr::ReInit() { CAM2D::Init(); }

// A second call resumes capturing, so a caller must make sure this runs once for each change it
// wants, as CMorphScan::Update does with m_bScanDone.
void C2DCamMgr::Pause() { m_bCapturing = !m_bCapturing; }

void C2DCamMgr::Update(float fDeltaT, bool bTracker, bool bScanner) {
    // While capturing is off the tracker and the scanner do not run either, and m_bNewFrame keeps
    // its last value.
    if (!m_bCapturing) return;
    CAM2D::Update(0, fDeltaT);
    m_bNewFrame = CAM2D::bIsNewFrame(0);
    if (m_bNewFrame && m_frame_buffer) {
        CAM2D::GetImage(0, m_frame_buffer);
        m_new_frame = true;
    }
    if (bTracker) CTracker::Update(m_bNewFrame, fDeltaT);
    if (bScanner) CScanner::Update(m_bNewFrame, fDeltaT);
}

bool C2DCamMgr::bFrameDue() { return !m_bCapturing || CAM2D::bIsFrameDue(0); }

void C2DCamMgr::UpdateImage() {
    if (!m_bCapturing || !m_new_frame || !m_poCamTex || !m_frame_buffer) return;
    // The texture keeps linear rows until it is bound, when it tiles them. A descriptor that
    // keeps an aligned copy of the texture's pixels takes them again when it is bound: both get
    // the frame.
    if (E3D_TextureDesc* poImage = m_poCamTex->m_poImage) {
        const int iWidth = CAM2D::iGetWidth(0), iHeight = CAM2D::iGetHeight(0);
        const size_t uiBytes = static_cast<size_t>(iWidth) * iHeight * 4;
        unsigned char* pucPixels = m_poCamTex->pucLevel(0);
        // One block copy fits only a texture of exactly the picture's size. At another size the
        // picture is skipped, yet m_new_frame is still lowered below.
        if (iWidth == m_poCamTex->usWidth() && iHeight == m_poCamTex->usHeight()) {
            // Written whole: a conversion of the last frame still waiting is left undone.
            unsigned char* pucImage = poImage->pucImageToReplace(uiBytes);
            if (pucImage) std::memcpy(pucImage, m_frame_buffer, uiBytes);
            if (pucPixels && pucPixels != pucImage) std::memcpy(pucPixels, m_frame_buffer, uiBytes);
        }
    }
    m_new_frame = false;
    m_poCamTex->Invalidate();
    GXInvalidateTexAll();
}

void C2DCamMgr::SetAutoMode(bool bMode, int iDelayMs) { CAM2D::SetAutoMode(0, bMode ? 1 : 0, iDelayMs); }
