/*
 * Queues quads in flat vertex arrays and draws them batch by batch. After Init, a round is Reset,
 * then Begin, the Add calls and End for each batch, then Flush between SetContext and
 * RestoreContext. The Add variants all end in AddQuad, the one place that writes vertices and
 * advances the counts. m_iBatch is both the index of the batch being filled and the number of
 * closed ones, while m_iCount runs on across the batches of the current buffer set.
 */
#include "render/effects/bbrenderer.h"

#include <cfloat>
#include <cstddef>
#include <new>

#include "foundation/fastmath.h"
#include "render/texture/manager/tex.h"

CBBRenderer::~CBBRenderer() { Free(); }

// Leaves null pointers and zero limits, so it can run again at once, and bFull() then holds: Begin
// and the Add calls do nothing until an Init succeeds.
void CBBRenderer::Free() {
    for (int i = 0; i < 2; ++i) {
        delete[] m_apfPositions[i];
        delete[] m_apuiColours[i];
        delete[] m_apfTexCoords[i];
        m_apfPositions[i] = m_apfTexCoords[i] = nullptr;
        m_apuiColours[i] = nullptr;
    }
    delete[] m_poBatches;
    m_poBatches = nullptr;
    m_iMaxBatches = m_iMaxBillboards = m_iPerBatch = 0;
    m_iBatch = m_iCount = 0;
}

void CBBRenderer::Init(int iMaxBillboards, int iBillboardsPerBatch, bool bNoSplit) {
    Free();
    m_bNoSplit = bNoSplit;
    m_iSet = 1;
    // Limits that give no batch leave the batcher empty: everything is dropped.
    if (iMaxBillboards <= 0 || iBillboardsPerBatch <= 0 || iMaxBillboards / iBillboardsPerBatch <= 0) return;
    // The division drops the remainder: 1000 billboards at 16 a batch give 62 batches.
    const int iBatches = iMaxBillboards / iBillboardsPerBatch;
    const size_t n = static_cast<size_t>(iMaxBillboards);
    bool bOk = (m_poBatches = new (std::nothrow) TBatch[iBatches]()) != nullptr;
    for (int i = 0; i < 2 && bOk; ++i) {
        m_apfPositions[i] = new (std::nothrow) float[n * 12];
        m_apuiColours[i] = new (std::nothrow) unsigned int[n * 4];
        m_apfTexCoords[i] = new (std::nothrow) float[n * 8];
        bOk = m_apfPositions[i] && m_apuiColours[i] && m_apfTexCoords[i];
    }
    if (!bOk) {
        Free();
        return;
    }
    // The limits are set last, once every array exists, so bFull() keeps AddQuad away from arrays
    // that were not allocated.
    m_iMaxBillboards = iMaxBillboards;
    m_iPerBatch = iBillboardsPerBatch;
    m_iMaxBatches = iBatches;
}

void CBBRenderer::Reset() {
    m_iCount = 0;
    m_iSet ^= 1;
    m_iBatch = 0;
    // A batch closed without having been opened (its Begin ignored) then draws nothing.
    for (int i = 0; i < m_iMaxBatches; ++i) m_poBatches[i].iCount = 0;
}

void CBBRenderer::Begin(CTex* poTexture, E3D_EBlendMode eMode) {
    if (bFull()) return;
    // Batches lie end to end, each starting at the current billboard count. A second Begin without
    // End replaces the open entry, and the quads already queued in it are not drawn.
    m_poBatches[m_iBatch] = TBatch{eMode, poTexture, m_iCount, 0};
}

void CBBRenderer::End() {
    if (m_iBatch < m_iMaxBatches) ++m_iBatch;
}

// Expects an open batch: it raises the count of entry m_iBatch but leaves that entry's start,
// texture and mode to Begin. When the queue is full the quad is dropped.
void CBBRenderer::AddQuad(const float* pfXYZ, const float* pfUV, const float* pfColour) {
    if (bFull()) return;
    float* pfPos = m_apfPositions[m_iSet] + 12 * m_iCount;
    float* pfTex = m_apfTexCoords[m_iSet] + 8 * m_iCount;
    unsigned int* puiCol = m_apuiColours[m_iSet] + 4 * m_iCount;
    for (int i = 0; i < 12; ++i) pfPos[i] = pfXYZ[i];
    for (int i = 0; i < 8; ++i) pfTex[i] = pfUV[i];
    const unsigned int uiColour = E3D_Color(pfColour[0], pfColour[1], pfColour[2], pfColour[3]).uiRGBA();
    for (int i = 0; i < 4; ++i) puiCol[i] = uiColour;
    ++m_iCount;
    TBatch& roBatch = m_poBatches[m_iBatch];
    // With 16 per batch, the 16th quad brings the count to 16 and opens a new batch there. With
    // m_bNoSplit the batch simply goes on growing.
    if (++roBatch.iCount < m_iPerBatch || m_bNoSplit) return;
    // The batch is full: it goes on in a new one of the same texture and blend mode.
    const TBatch oPrevious = roBatch;
    if (m_iBatch < m_iMaxBatches) ++m_iBatch;
    // After exactly 16 quads the new batch is still empty; End closes it and Flush skips it, but
    // it has used up an entry.
    if (m_iBatch < m_iMaxBatches && m_iCount < m_iMaxBillboards)
        m_poBatches[m_iBatch] = TBatch{oPrevious.eBlendMode, oPrevious.poTexture, m_iCount, 0};
}

// A quarter turn (cos 0, sin 1) moves the corner (-a, -b) to (-b, a): with x right and y up,
// positive angles turn clockwise.
void CBBRenderer::AddTurned(float fA, float fB, float fCos, float fSin, float fU, float fV, float fDU, float fDV,
                            const float* pfColour, const MTH_CPoint3& roCentre) {
    const float afOffsets[8] = {-fA, -fB, -fA, fB, fA, fB, fA, -fB};
    float afXYZ[12];
    for (int i = 0; i < 4; ++i) {
        const float p = afOffsets[2 * i], q = afOffsets[2 * i + 1];
        afXYZ[3 * i] = roCentre.x + p * fCos + q * fSin;
        afXYZ[3 * i + 1] = roCentre.y - p * fSin + q * fCos;
        afXYZ[3 * i + 2] = roCentre.z;
    }
    const float afUV[8] = {fU, fV + fDV, fU, fV, fU + fDU, fV, fU + fDU, fV + fDV};
    AddQuad(afXYZ, afUV, pfColour);
}

void CBBRenderer::AddBillboardASF(float fSize, float fAngle, float fU, float fV, float fDU, float fDV,
                                  float* pfColour, MTH_CPoint3& roCentre) {
    AddTurned(fSize, fSize, fCos(fAngle), fSin(fAngle), fU, fV, fDU, fDV, pfColour, roCentre);
}

void CBBRenderer::AddBillboardAS(float fSize, float fAngle, float* pfColour, MTH_CPoint3& roCentre) {
    AddBillboardASF(fSize, fAngle, 0.0f, 0.0f, 1.0f, 1.0f, pfColour, roCentre);
}

void CBBRenderer::AddBillboardXYSF(float fHalfWidth, float fHalfHeight, float fU, float fV, float fDU, float fDV,
                                   float* pfColour, MTH_CPoint3& roCentre) {
    // Cosine 1 and sine 0 stand for an angle of 0, which spares the two calls.
    AddTurned(fHalfWidth, fHalfHeight, 1.0f, 0.0f, fU, fV, fDU, fDV, pfColour, roCentre);
}

void CBBRenderer::AddBillboardXYS(float fHalfWidth, float fHalfHeight, float* pfColour, MTH_CPoint3& roCentre) {
    AddBillboardXYSF(fHalfWidth, fHalfHeight, 0.0f, 0.0f, 1.0f, 1.0f, pfColour, roCentre);
}

void CBBRenderer::AddBillboardS(float fSize, float* pfColour, MTH_CPoint3& roCentre) {
    AddBillboardXYS(fSize, fSize, pfColour, roCentre);
}

void CBBRenderer::AddStretchedBillboard(float fLength, float fWidth, float* pfColour, MTH_CPoint3& roHead,
                                        MTH_CPoint3& roTail) {
    const float dx = roHead.x - roTail.x, dy = roHead.y - roTail.y;
    const float fLength2 = dx * dx + dy * dy;
    // Head and tail at the same (x, y): no direction, the streak collapses.
    float nx = 0.0f, ny = 0.0f;
    // Also keeps squared lengths too small for a normal float out of the division; n then stays
    // zero and so do both offsets below.
    if (fLength2 >= FLT_MIN) {
        const float fInv = 1.0f / fSqrt(fLength2);
        nx = dx * fInv;
        ny = dy * fInv;
    }
    // Head (3, 0), tail (0, 0), length 1 and width 0.5 give along (1, 0) and across (0, 0.5), so
    // the corners are (-1, -0.5), (4, -0.5), (4, 0.5), (-1, 0.5).
    const float ax = nx * fLength, ay = ny * fLength;     // along
    const float cx = -ny * fWidth, cy = nx * fWidth;      // across
    const float afXYZ[12] = {roTail.x - ax - cx, roTail.y - ay - cy, roTail.z,
                             roHead.x + ax - cx, roHead.y + ay - cy, roHead.z,
                             roHead.x + ax + cx, roHead.y + ay + cy, roHead.z,
                             roTail.x - ax + cx, roTail.y - ay + cy, roTail.z};
    // u runs from the tail to the head and v across the streak.
    static const float s_afUV[8] = {0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f};
    AddQuad(afXYZ, s_afUV, pfColour);
}

// Billboards are tested against the depth buffer but not written to it, so the scene hides them
// while they do not cut into each other. Another iContext sets the states and leaves the matrices
// alone.
void CBBRenderer::SetContext(int iContext) {
    if (!gDC) return;
    gDC->Enable(E3D_S_ALPHA_TEST);
    gDC->AlphaFunc(E3D_AF_GREATER);
    gDC->AlphaRef(0.0f);
    gDC->Disable(E3D_S_CULL_FACE);
    gDC->Enable(E3D_S_DEPTH_TEST);
    gDC->DepthFunc(E3D_DF_LEQUAL);
    gDC->Disable(E3D_S_DEPTH_WRITE);
    if (iContext == 0) {
        gDC->PushMatrix(E3D_MM_MODELVIEW);
        gDC->LoadIdentity(E3D_MM_MODELVIEW);
    } else if (iContext == 1 || iContext == 2) {
        gDC->MatrixMode(E3D_MM_MODELVIEW);
        gDC->PushMatrix();
        gDC->LoadIdentity();
        if (iContext == 2) {
            gDC->MatrixMode(E3D_MM_PROJECTION);
            gDC->PushMatrix();
            gDC->LoadIdentity();
        }
    }
    gDC->Enable(E3D_S_BLEND);
}

// Needs the iContext given to SetContext, or pushes and pops do not pair. Only matrices come back:
// the alpha, culling, depth and blend states stay as they were last set, and context 2 leaves
// projection as the matrix mode.
void CBBRenderer::RestoreContext(int iContext) {
    if (!gDC) return;
    if (iContext == 0) {
        gDC->PopMatrix(E3D_MM_MODELVIEW);
    } else if (iContext == 1 || iContext == 2) {
        gDC->MatrixMode(E3D_MM_MODELVIEW);
        gDC->PopMatrix();
        if (iContext == 2) {
            gDC->MatrixMode(E3D_MM_PROJECTION);
            gDC->PopMatrix();
        }
    }
}

void CBBRenderer::Flush() {
    if (!gDC) return;
    gDC->Enable(E3D_S_TEXTURE);
    const float* pfPos = m_apfPositions[m_iSet];
    const float* pfTex = m_apfTexCoords[m_iSet];
    const unsigned int* puiCol = m_apuiColours[m_iSet];
    for (int b = 0; b < m_iBatch && b < m_iMaxBatches; ++b) {
        const TBatch& roBatch = m_poBatches[b];
        if (roBatch.iCount <= 0) continue;
        if (roBatch.poTexture) roBatch.poTexture->MakeCurrent();
        // A mode outside the table draws as a copy.
        const int iMode = roBatch.eBlendMode;
        const E3D_EBlendMode eMode =
            iMode >= 0 && iMode < E3D_BLEND_MODE_COUNT ? static_cast<E3D_EBlendMode>(iMode) : E3D_BM_COPY;
        if (eMode == E3D_BM_COPY)
            gDC->Disable(E3D_S_BLEND);
        else
            gDC->Enable(E3D_S_BLEND);
        gDC->BlendMode(eMode);
        gDC->BeginQuad();
        // Billboard numbers become vertex numbers: start 16 and count 3 draw vertices 64 to 75.
        const int iEnd = 4 * (roBatch.iStart + roBatch.iCount);
        for (int v = 4 * roBatch.iStart; v < iEnd; ++v) {
            gDC->TexCoord(pfTex[2 * v], pfTex[2 * v + 1]);
            gDC->Color(E3D_Color(puiCol[v]));
            gDC->Vertex(pfPos[3 * v], pfPos[3 * v + 1], pfPos[3 * v + 2]);
        }
        gDC->EndQuad();
    }
}
