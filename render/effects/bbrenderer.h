// Billboard batcher: camera-facing textured quads given in view space, queued during the update
// and drawn later in one pass, grouped in batches that share a texture and a blend mode.
//
// A quad is four vertices around its centre (x right, y up; every vertex keeps the centre's z),
// half-sizes a (horizontal) and b (vertical), texture rectangle (u, v, du, dv):
//   0 (-a, -b) uv (u, v + dv);  1 (-a, +b) uv (u, v);  2 (+a, +b) uv (u + du, v);
//   3 (+a, -b) uv (u + du, v + dv).
// A rotation by t turns an offset (p, q) into (p cos t + q sin t, -p sin t + q cos t).
// Colours are packed in 32 bits (red in the low byte, alpha in the top one), each channel
// clamped to 0..255. Vertex data is double-buffered: each Reset switches to the other set, so a
// frame's quads stay valid until the second Reset after it.
#pragma once
#include "foundation/maths.h"
#include "render/display/displaycontext.h"

class CTex;

class CBBRenderer {
public:
    struct TBatch {
        E3D_EBlendMode eBlendMode;
        CTex* poTexture;  // may be null: whatever texture is current draws
        int iStart;       // first billboard of the batch in the current buffer set
        int iCount;
    };

    CBBRenderer() = default;
    ~CBBRenderer();
    CBBRenderer(const CBBRenderer&) = delete;
    CBBRenderer& operator=(const CBBRenderer&) = delete;

    // Allocates both buffer sets and the batch table (maxBillboards / billboardsPerBatch
    // batches); set 1 is current, so the first Reset selects set 0. Without noSplit a batch is
    // continued in a new one every billboardsPerBatch billboards.
    void Init(int iMaxBillboards, int iBillboardsPerBatch, bool bNoSplit);
    // Empties the queue and switches buffer sets.
    void Reset();
    // Opens a batch; ignored when every batch or every billboard is used.
    void Begin(CTex* poTexture, E3D_EBlendMode eMode);
    // Closes the current batch; only closed batches are drawn.
    void End();

    // A square of half-size fSize rotated by fAngle (radians) showing the texture rectangle.
    void AddBillboardASF(float fSize, float fAngle, float fU, float fV, float fDU, float fDV, float* pfColour,
                         MTH_CPoint3& roCentre);
    void AddBillboardAS(float fSize, float fAngle, float* pfColour, MTH_CPoint3& roCentre);
    // An unrotated rectangle.
    void AddBillboardXYSF(float fHalfWidth, float fHalfHeight, float fU, float fV, float fDU, float fDV,
                          float* pfColour, MTH_CPoint3& roCentre);
    void AddBillboardXYS(float fHalfWidth, float fHalfHeight, float* pfColour, MTH_CPoint3& roCentre);
    void AddBillboardS(float fSize, float* pfColour, MTH_CPoint3& roCentre);
    // A streak from the tail to the head, stretched by fLength beyond both ends along the (x, y)
    // direction and fWidth to each side. Head and tail at the same (x, y): zero area.
    void AddStretchedBillboard(float fLength, float fWidth, float* pfColour, MTH_CPoint3& roHead,
                               MTH_CPoint3& roTail);

    // Render states and matrices around Flush. Context 0: view-space billboards (model-view
    // pushed and identity through the mode-taking calls); 1: the same through MatrixMode;
    // 2: projection pushed and identity too (clip space).
    void SetContext(int iContext);
    void RestoreContext(int iContext);
    // Draws every closed batch; the queue stays.
    void Flush();

    int iGetMaxBatches() const { return m_iMaxBatches; }
    int iGetBatchIndex() const { return m_iBatch; }
    int iGetBillboardCount() const { return m_iCount; }
    const TBatch& roGetBatch(int i) const { return m_poBatches[i]; }
    // Billboard i of the current set: 4 positions (x, y, z), 4 packed colours, 4 (u, v).
    const float* pfGetPositions(int i) const { return m_apfPositions[m_iSet] + 12 * i; }
    const unsigned int* puiGetColours(int i) const { return m_apuiColours[m_iSet] + 4 * i; }
    const float* pfGetTexCoords(int i) const { return m_apfTexCoords[m_iSet] + 8 * i; }

private:
    void Free();
    bool bFull() const { return m_iBatch >= m_iMaxBatches || m_iCount >= m_iMaxBillboards; }
    // Queues one quad: 4 positions (x, y, z) and 4 texture coordinates (u, v).
    void AddQuad(const float* pfXYZ, const float* pfUV, const float* pfColour);
    // The quad of a rectangle around the centre with its offsets turned by (cos, sin).
    void AddTurned(float fA, float fB, float fCos, float fSin, float fU, float fV, float fDU, float fDV,
                   const float* pfColour, const MTH_CPoint3& roCentre);

    bool m_bNoSplit = false;
    int m_iMaxBatches = 0;
    int m_iMaxBillboards = 0;
    int m_iPerBatch = 0;
    float* m_apfPositions[2] = {nullptr, nullptr};
    unsigned int* m_apuiColours[2] = {nullptr, nullptr};
    float* m_apfTexCoords[2] = {nullptr, nullptr};
    TBatch* m_poBatches = nullptr;
    int m_iBatch = 0;
    int m_iSet = 1;
    int m_iCount = 0;
};
