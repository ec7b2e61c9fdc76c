// Screen quads: one textured or plain rectangle over the screen, placed in a 640 x 480 space
// (x to the right, y down) whatever the frame buffer's size, drawn through gDC. Blending, depth
// and culling are the caller's; texturing is left switched on.
//
// (x0, y0) and (x1, y1) are opposite corners. The corners are drawn in the order (x0, y0),
// (x0, y1), (x1, y1), (x1, y0), each with its (u, v) pair of uv. The colour holds red in bits
// 0-7, green in 8-15 and blue in 16-23 (24-31 ignored); alpha is 0 to 1. A null texture draws a
// plain rectangle.
#pragma once

class CTex;

// The quad at z = -1.
void RenderQUAD(CTex* poTex, float fX0, float fY0, float fX1, float fY1, float* pfUV, unsigned int uiColor,
                float fAlpha);
// The quad at the given z (-1 near to 0 far).
void RenderQUADZ(CTex* poTex, float fX0, float fY0, float fX1, float fY1, float* pfUV, unsigned int uiColor,
                 float fAlpha, float fZ);
// The texture rectangle (ua, va) to (ub, vb) laid from corner (x0, y0) to corner (x1, y1).
void RenderQUAD(CTex* poTex, float fX0, float fY0, float fX1, float fY1, float fUA, float fVA, float fUB, float fVB,
                unsigned int uiColor, float fAlpha);
void RenderQUADZ(CTex* poTex, float fX0, float fY0, float fX1, float fY1, float fUA, float fVA, float fUB,
                 float fVB, unsigned int uiColor, float fAlpha, float fZ);
