// A display context that draws nothing: the base class's own state (render-state record,
// matrix modes, context stack, blend modes) with every back-end operation empty. Tests of code
// that needs a context, and tests of the base class, derive from it to record what they look at.
#pragma once

#include "render/display/displaycontext.h"

// Overrides the drawing operations with empty bodies, so calls through a base reference land here
// and leave no trace. A derived test class overrides just the operations it wants to observe; the
// rest stay silent. State that the base class keeps outside these overrides still works as usual.
class NullDisplayContext : public E3D_CDisplayContext {
public:
    using E3D_CDisplayContext::PushMatrix;
    // The matrix operations keep no matrix: loading, multiplying and popping have no effect that a
    // later call could see.
    void LoadMatrix(const MTH_CMat4x4&) override {}
    void Flush() override {}
    void PushMatrix() override {}
    void PopMatrix() override {}
    // The argument is left as it was, so a caller must initialise the matrix before reading it
    // back.
    void GetMatrix(MTH_CMat4x4&) override {}
    void LoadIdentity() override {}
    void MultMatrix(const MTH_CMat4x4&) override {}
    void Rotate(float, float, float, float) override {}
    void Scale(float, float, float) override {}
    void Translate(float, float, float) override {}
    void SwapBuffers() override {}
    void ClearBuffer(int) override {}
    void Frustum(float, float, float, float, float, float) override {}
    void Frustum(float, float, float, float) override {}
    void Ortho(float, float, float, float, float, float) override {}
    void BeginTriangle() override {}
    void EndTriangle() override {}
    void BeginLine() override {}
    void BeginPoint() override {}
    void BeginLineFan() override {}
    void BeginLineStrip() override {}
    void EndLine() override {}
    void EndPoint() override {}
    void EndLineFan() override {}
    void EndLineStrip() override {}
    // This does not forward to the specific Begin functions, so a test recording primitives has to
    // override both kinds.
    void BeginPrimitive(unsigned char) override {}
    void EndPrimitive(unsigned char) override {}
    void BeginSprites() override {}
    void EndSprites() override {}
    void BeginQuad() override {}
    void EndQuad() override {}
    void BeginStrip() override {}
    void EndStrip() override {}
    void BeginFan() override {}
    void EndFan() override {}
    using E3D_CDisplayContext::Vertex;
    // Declaring this overload would hide the base class's other Vertex overloads; the using
    // declaration above keeps them callable on this type, as the one for PushMatrix does.
    void Vertex(float, float, float) override {}
    void Color(const E3D_Color&) override {}
    void TexCoord(float, float) override {}
    void Normal(const MTH_CPoint3&) override {}
    // The array pointers are neither stored nor read, here and in the other array calls.
    void VertexArray(float*, int, int) override {}
    void ColorArray(unsigned char*, int, int) override {}
    void ColorArray(float*, int, int) override {}
    void NormalArray(float*, int, int) override {}
    void TexCoordArray(float*, int, int, int) override {}
    void DrawIndexedVertexSet(unsigned short*, int, int, E3D_EFaceType, E3D_EBinding, E3D_EBinding) override {}
    void DrawArrays(E3D_EFaceType, int, int) override {}
    void EnableLight(int) override {}
    void DisableLight(int) override {}
    void LightPosition(int, const MTH_CPoint3&) override {}
    void LightDirection(int, const MTH_CPoint3&) override {}
    void LightType(int, int) override {}
    void LightColor(int, const E3D_Color&) override {}
    // The function passed in is not kept and is never called from here.
    void LightSelectionFunc(void (*)(MTH_CPoint3&)) override {}
    // The point is a mutable reference but comes back unchanged.
    void SelectLights(MTH_CPoint3&) override {}

};
