// The engine camera: projection, look-at into the user's frame, side planes, the ground wedge and
// its visibility test, the display context's fog distances, and what reaches the graphics
// library through PrepareDC (drawn and probed).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "render/camera/camera.h"
#include "sdk/mtx/mtx.h"
#include "tests/render/render_support.h"
#include "tests/support/test_support.h"

using namespace rendertest;

namespace {

std::vector<unsigned char> Bytes(const Camera& c) {
    std::vector<unsigned char> v(sizeof c);
    std::memcpy(v.data(), static_cast<const void*>(&c), sizeof c);
    return v;
}

// A camera with a view frame looking from eye to target, y up unless told.
struct FramedCamera {
    explicit FramedCamera(MTH_CPoint3 eye = {0, 0, 10}, MTH_CPoint3 target = {0, 0, 0}, MTH_CPoint3 up = {0, 1, 0}) {
        camera.SetViewFrame(&frame);
        camera.Perspective(60.0f, 4.0f / 3.0f, 1.0f, 1000.0f);
        camera.LookAt(eye, target, up, 60.0f);
    }
    GEOM_Frame frame;
    Camera camera;
};

// ---- Projection ----------------------------------------------------------------------------------

TEST(RenderCamera, PerspectiveSixtyDegreesFourThirds) {
    Camera c;
    c.Perspective(60.0f, 4.0f / 3.0f, 1.0f, 1000.0f);
    EXPECT_NEAR(c.fGetTop(), 0.57735f, 1e-5f);
    EXPECT_NEAR(c.fGetRight(), 0.76980f, 1e-5f);
    EXPECT_EQ(c.fGetBottom(), -c.fGetTop());
    EXPECT_EQ(c.fGetLeft(), -c.fGetRight());
    EXPECT_FLOAT_EQ(c.fGetHalfHorizontalFov(), 40.0f);
    // Stored as the platform's frustum builder writes it, in its own layout.
    Mtx44 want;
    C_MTXFrustum(want, c.fGetTop(), c.fGetBottom(), c.fGetLeft(), c.fGetRight(), 1.0f, 1000.0f);
    MTH_CMat4x4 got;
    c.GetProjectionMatrix(got);
    EXPECT_EQ(std::memcmp(got.m, want, sizeof want), 0);
    EXPECT_EQ(got.m[14], -1.0f);  // row 3, column 2 of the platform's matrix
}

TEST(RenderCamera, NewCameraDefaults) {
    Camera c;
    EXPECT_EQ(c.fGetNear(), 1.0f);
    EXPECT_EQ(c.fGetFar(), 1000.0f);
    EXPECT_EQ(c.fGetTop(), 1.0f);
    EXPECT_EQ(c.fGetLeft(), -1.0f);
    EXPECT_FLOAT_EQ(c.fGetAspect(), 16.0f / 9.0f);
    EXPECT_EQ(c.poGetViewFrame(), nullptr);
}

TEST(RenderCamera, LookAtWithTheRecordedFovKeepsTheProjection) {
    FramedCamera f;
    // A frustum of other values: only a call of Perspective would replace it.
    f.camera.Frustum(-2.0f, 2.0f, -1.5f, 1.5f, 2.0f, 500.0f);
    f.camera.LookAt({0, 0, 20}, {0, 0, 0}, {0, 1, 0}, 60.0f);
    EXPECT_EQ(f.camera.fGetTop(), 1.5f);
    EXPECT_EQ(f.camera.fGetRight(), 2.0f);
}

TEST(RenderCamera, LookAtWithANewFovRunsPerspectiveKeepingAspectNearAndFar) {
    FramedCamera f;
    f.camera.Frustum(-2.0f, 2.0f, -1.5f, 1.5f, 2.0f, 500.0f);  // near 2, far 500 recorded
    f.camera.LookAt({0, 0, 20}, {0, 0, 0}, {0, 1, 0}, 90.0f);
    EXPECT_EQ(f.camera.fGetFov(), 90.0f);
    EXPECT_NEAR(f.camera.fGetTop(), 2.0f, 1e-5f);  // near x tan(45 degrees)
    EXPECT_NEAR(f.camera.fGetRight(), 2.0f * 4.0f / 3.0f, 1e-5f);
    EXPECT_EQ(f.camera.fGetNear(), 2.0f);
    EXPECT_EQ(f.camera.fGetFar(), 500.0f);
    EXPECT_FLOAT_EQ(f.camera.fGetAspect(), 4.0f / 3.0f);
}

TEST(RenderCamera, FirstLookAtSetsTheProjectionWithTheConstructionValues) {
    GEOM_Frame frame;
    Camera c;
    c.SetViewFrame(&frame);
    c.LookAt({0, 0, 5}, {0, 0, 0}, {0, 1, 0}, 60.0f);
    EXPECT_NEAR(c.fGetTop(), 0.57735f, 1e-5f);
    EXPECT_NEAR(c.fGetRight(), 0.57735f * 16.0f / 9.0f, 1e-5f);
    EXPECT_EQ(c.fGetFar(), 1000.0f);
}

TEST(RenderCamera, LookAtWithoutAFrameChangesNothing) {
    Camera c;
    c.Perspective(45.0f, 1.5f, 2.0f, 300.0f);
    const std::vector<unsigned char> before = Bytes(c);
    c.LookAt({1, 2, 3}, {4, 5, 6}, {0, 0, 1}, 70.0f);
    EXPECT_EQ(Bytes(c), before);
}

TEST(RenderCamera, LookAtWritesThePlatformViewConvertedIntoTheFrame) {
    FramedCamera f({0, -500, 200}, {0, 0, 100}, {0, 0, 1});
    Mtx want;
    const Point3d eye = {0, -500, 200}, target = {0, 0, 100};
    const Vec up = {0, 0, 1};
    C_MTXLookAt(want, &eye, &up, &target);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(f.frame.m_oMatrix.El(r, c), want[r][c]) << r << "," << c;
    EXPECT_EQ(f.frame.m_oMatrix.m[15], 1.0f);
    EXPECT_EQ(f.camera.roGetRightAxis().x, want[0][0]);
    EXPECT_EQ(f.camera.roGetUpAxis().y, want[1][1]);
    EXPECT_EQ(f.camera.roGetBackAxis().z, want[2][2]);
    EXPECT_EQ(f.camera.roGetEye().y, -500.0f);
    EXPECT_EQ(f.camera.roGetTarget().z, 100.0f);
}

// ---- Planes and wedge -----------------------------------------------------------------------------

TEST(RenderCamera, SidePlanesPassThroughTheFarCorners) {
    FramedCamera f;
    const float t = std::tan(30.0f * 3.14159265f / 180.0f), a = 4.0f / 3.0f, F = 1000.0f;
    const float corners[4][2][3] = {{{-a * F * t, -F * t, F}, {-a * F * t, F * t, F}},
                                    {{a * F * t, F * t, F}, {a * F * t, -F * t, F}},
                                    {{-a * F * t, F * t, F}, {a * F * t, F * t, F}},
                                    {{a * F * t, -F * t, F}, {-a * F * t, -F * t, F}}};
    for (int i = 0; i < 4; ++i) {
        const float* p = corners[i][0];
        const float* q = corners[i][1];
        float n[3] = {p[1] * q[2] - p[2] * q[1], p[2] * q[0] - p[0] * q[2], p[0] * q[1] - p[1] * q[0]};
        const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        const MTH_CPlane& plane = f.camera.roGetPlane(i);
        EXPECT_NEAR(plane.normal.x, n[0] / len, 1e-5f) << i;
        EXPECT_NEAR(plane.normal.y, n[1] / len, 1e-5f) << i;
        EXPECT_NEAR(plane.normal.z, n[2] / len, 1e-5f) << i;
        EXPECT_EQ(plane.distance, 0.0f) << i;
    }
    // The eye plane is built by Perspective: before the first look-at it has no axis yet; a
    // Perspective after it takes the back axis (0, 0, 1) through the eye (0, 0, 10).
    EXPECT_EQ(f.camera.roGetEyePlane().normal.z, 0.0f);
    f.camera.Perspective(60.0f, 4.0f / 3.0f, 1.0f, 1000.0f);
    EXPECT_EQ(f.camera.roGetEyePlane().normal.z, 1.0f);
    EXPECT_EQ(f.camera.roGetEyePlane().distance, -10.0f);
}

TEST(RenderCamera, ForwardNormalAndItsQuadrant) {
    struct Case {
        MTH_CPoint3 eye;  // looking at the origin: the back axis points at the eye
        float fx, fy;
        int quadrant;
    };
    const Case cases[] = {
        {{0, 0, 10}, 0.0f, -1.0f, 3},  // back axis (0, 0, 1)
        {{0, 0, -10}, 0.0f, 1.0f, 0},
        {{10, 0, 0}, -1.0f, 0.0f, 1},
        {{-10, 0, 0}, 1.0f, 0.0f, 0},
        {{-10, 3, -10}, 0.70710678f, 0.70710678f, 0},
        {{10, -3, 10}, -0.70710678f, -0.70710678f, 2},
    };
    for (const Case& c : cases) {
        FramedCamera f(c.eye);
        const MTH_CPoint2& n = f.camera.roGetWedgeNormal(Camera::WEDGE_FORWARD);
        EXPECT_NEAR(n.x, c.fx, 1e-6f) << c.eye.x << "," << c.eye.z;
        EXPECT_NEAR(n.y, c.fy, 1e-6f) << c.eye.x << "," << c.eye.z;
        EXPECT_EQ(f.camera.iGetQuadrant(Camera::WEDGE_FORWARD), c.quadrant) << c.eye.x << "," << c.eye.z;
    }
    // The edge normals: 40 degrees (half of 60 x 4/3) either side.
    FramedCamera f;
    const float c40 = std::cos(40.0f * 0.0174533f), s40 = std::sin(40.0f * 0.0174533f);
    EXPECT_NEAR(f.camera.roGetWedgeNormal(Camera::WEDGE_LEFT).x, c40, 1e-6f);
    EXPECT_NEAR(f.camera.roGetWedgeNormal(Camera::WEDGE_LEFT).y, -s40, 1e-6f);
    EXPECT_NEAR(f.camera.roGetWedgeNormal(Camera::WEDGE_RIGHT).x, -c40, 1e-6f);
    EXPECT_NEAR(f.camera.roGetWedgeNormal(Camera::WEDGE_RIGHT).y, -s40, 1e-6f);
    EXPECT_EQ(f.camera.iGetQuadrant(Camera::WEDGE_LEFT), 3);
    EXPECT_EQ(f.camera.iGetQuadrant(Camera::WEDGE_RIGHT), 2);
}

TEST(RenderCamera, SquareOfWidthOneAtTheEyeIsVisibleUpToFarOne) {
    const float fars[] = {1000.0f, 1.0f, 0.999f, 0.5f};
    for (float far : fars) {
        GEOM_Frame frame;
        Camera c;
        c.SetViewFrame(&frame);
        c.Perspective(60.0f, 4.0f / 3.0f, 0.1f, far);
        c.LookAt({0, 0, 10}, {0, 0, 0}, {0, 1, 0}, 60.0f);
        EXPECT_EQ(c.bIsVisible2DCentred(0.0f, 10.0f, 1.0f), far >= 1.0f) << far;
    }
}

// Independent form of the test: for each normal the square's corner furthest along it.
bool ReferenceVisible(const Camera& c, float x, float z, float w) {
    const float dx = x - c.roGetEye().x, dz = z - c.roGetEye().z;
    const float cx[4] = {w, -w, -w, w}, cz[4] = {w, w, -w, -w};
    float best[3];
    for (int n = 0; n < 3; ++n) {
        const MTH_CPoint2& v = c.roGetWedgeNormal(n);
        best[n] = -INFINITY;
        for (int k = 0; k < 4; ++k) best[n] = std::max(best[n], v.x * (dx + cx[k]) + v.y * (dz + cz[k]));
    }
    return best[Camera::WEDGE_LEFT] >= 0 && best[Camera::WEDGE_RIGHT] >= 0 && best[Camera::WEDGE_FORWARD] >= 0 &&
           best[Camera::WEDGE_FORWARD] <= c.fGetFar();
}

TEST(RenderCamera, NewWidthRecomputesEveryCachedCorner) {
    // Two cameras turned differently share the corner cache; every change of width must take
    // the corners again for the asking camera's normals.
    FramedCamera a({3, 0, 12}, {-2, 0, -5});
    FramedCamera b({-4, 0, -6}, {6, 0, 9});
    const float widths[] = {1.0f, 6.0f, 0.5f, 6.0f, 20.0f, 1.0f};
    int shown = 0, hidden = 0;
    for (int i = 0; i < 6; ++i) {
        Camera& c = (i % 2 ? b : a).camera;
        for (float x = -40.0f; x <= 40.0f; x += 2.5f)
            for (float z = -40.0f; z <= 40.0f; z += 2.5f) {
                const bool want = ReferenceVisible(c, x, z, widths[i]);
                ASSERT_EQ(c.bIsVisible2DCentred(x, z, widths[i]), want) << i << " at " << x << "," << z;
                (want ? shown : hidden)++;
            }
        c.UpdateClippingPlanes();  // as the game calls it: the next width is new again
    }
    EXPECT_GT(shown, 100);
    EXPECT_GT(hidden, 100);
}

TEST(RenderCamera, ChangingWidthBetweenTwoCallsTakesTheNewCorners) {
    FramedCamera f;  // at (0, 0, 10) looking down -z
    // Behind the eye by 2: hidden with half side 1, reaching in front of it with half side 3.
    EXPECT_FALSE(f.camera.bIsVisible2DCentred(0.0f, 12.0f, 1.0f));
    EXPECT_TRUE(f.camera.bIsVisible2DCentred(0.0f, 12.0f, 3.0f));
    EXPECT_FALSE(f.camera.bIsVisible2DCentred(0.0f, 12.0f, 1.0f));
    // Far to the left: outside the left edge with half side 1, touching it with half side 30.
    EXPECT_FALSE(f.camera.bIsVisible2DCentred(-60.0f, 0.0f, 1.0f));
    EXPECT_TRUE(f.camera.bIsVisible2DCentred(-60.0f, 0.0f, 30.0f));
    EXPECT_FALSE(f.camera.bIsVisible2DCentred(60.0f, 0.0f, 1.0f));
    EXPECT_TRUE(f.camera.bIsVisible2DCentred(60.0f, 0.0f, 30.0f));
}

// ---- Display context ------------------------------------------------------------------------------

using RenderCameraDC = RenderTest;

TEST_F(RenderCameraDC, PerspectiveSetsTheFogDistancesAndReappliesAnEnabledFog) {
    Camera c;
    m_poDC->FogMode(E3D_FM_LINEAR);
    m_poDC->FogDensity(10.0f, 200.0f, 0.0f);
    c.Perspective(60.0f, 4.0f / 3.0f, 2.0f, 300.0f);
    EXPECT_EQ(DC_NgcGX::ms_fFogNear, 2.0f);
    EXPECT_EQ(DC_NgcGX::ms_fFogFar, 300.0f);
    EXPECT_EQ(Regs().fogFar, 25000.0f);  // fog off: the library keeps what FogDensity gave it
    m_poDC->Enable(E3D_S_FOG);
    c.Perspective(60.0f, 4.0f / 3.0f, 3.0f, 400.0f);
    EXPECT_EQ(Regs().fogNear, 3.0f);
    EXPECT_EQ(Regs().fogFar, 400.0f);
    EXPECT_EQ(Regs().fogStart, 10.0f);
}

TEST_F(RenderCameraDC, PrepareDCHandsTheLibraryTheTransposedProjectionAndTheView) {
    FramedCamera f({0, -500, 200}, {0, 0, 100}, {0, 0, 1});
    m_poDC->MatrixMode(E3D_MM_MODELVIEW);
    m_poDC->LoadIdentity();
    f.camera.PrepareDC(m_poDC);
    MTH_CMat4x4 p;
    f.camera.GetProjectionMatrix(p);
    // The platform matrix's element (r, c) is p.m[4r + c]; the library takes the transpose and
    // reads (0,0), (0,2), (1,1), (1,2), (2,2), (2,3) of it.
    EXPECT_EQ(Regs().projType, static_cast<u32>(GX_PERSPECTIVE));
    EXPECT_EQ(Regs().proj[0], p.m[0]);
    EXPECT_EQ(Regs().proj[1], p.m[8]);  // (2, 0) = 0 for a symmetric frustum, as (0, 2) is
    EXPECT_EQ(Regs().proj[1], 0.0f);
    EXPECT_EQ(Regs().proj[2], p.m[5]);
    EXPECT_EQ(Regs().proj[3], 0.0f);
    EXPECT_EQ(Regs().proj[4], p.m[10]);
    EXPECT_EQ(Regs().proj[5], -1.0f);  // (3, 2) where the frustum has -fn/(f-n) at (2, 3)
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(Regs().xfMtx[GX_PNMTX0 + r][c], f.frame.m_oMatrix.El(r, c));
}

TEST_F(RenderCameraDC, PrepareDCWithoutAFrameLoadsOnlyTheProjection) {
    Camera c;
    c.Perspective(50.0f, 1.0f, 1.0f, 100.0f);
    m_poDC->MatrixMode(E3D_MM_MODELVIEW);
    m_poDC->Translate(1.0f, 2.0f, 3.0f);
    c.PrepareDC(m_poDC);
    EXPECT_EQ(m_poDC->eMatrixMode(), E3D_MM_PROJECTION);
    EXPECT_EQ(Regs().xfMtx[GX_PNMTX0][3], 1.0f);  // the model-view stays as it was
    MTH_CMat4x4 p;
    c.GetProjectionMatrix(p);
    EXPECT_EQ(Regs().proj[2], p.m[5]);
}

// Flat triangles across the view at depths from 2 to 600.
void DrawDepthFan(DC_NgcGX* dc) {
    const float depths[] = {2.0f, 7.0f, 40.0f, 150.0f, 600.0f};
    for (int i = 0; i < 5; ++i) {
        const float d = depths[i], s = d * 0.5f;
        const float cx = (i - 2) * d * 0.25f;
        dc->BeginTriangle();
        dc->Color(E3D_Color(0.2f * i + 0.2f, 1.0f - 0.2f * i, 0.5f, 1.0f));
        dc->Vertex(cx - s, -s, -d);
        dc->Vertex(cx + s, -0.2f * s, -d);
        dc->Vertex(cx, s, -d);
        dc->EndTriangle();
    }
}

TEST_F(RenderCameraDC, TransposedProjectionDrawsTheSameXAndYAsThePlatformMatrix) {
    m_poDC->Viewport(0, 0, 640, 480);
    m_poDC->Scissor(0, 0, 640, 480);
    m_poDC->Disable(E3D_S_TEXTURE);
    m_poDC->Disable(E3D_S_DEPTH_TEST);
    GEOM_Frame frame;
    Camera c;
    c.SetViewFrame(&frame);
    c.Perspective(60.0f, 4.0f / 3.0f, 1.0f, 1000.0f);
    c.LookAt({0, 0, 0}, {0, 0, -1}, {0, 1, 0}, 60.0f);  // the view is the identity

    // Through the camera: the library receives the transpose.
    ClearEfb(GXColor{0, 0, 0, 255});
    c.PrepareDC(m_poDC);
    DrawDepthFan(m_poDC);
    std::vector<uint8_t> viaCamera(640 * 480 * 4);
    GXHostReadEfb(0, 0, 640, 480, viaCamera.data(), nullptr);

    // The platform matrix itself, converted so that the library receives it unchanged.
    ClearEfb(GXColor{0, 0, 0, 255});
    MTH_CMat4x4 platform, engine;
    c.GetProjectionMatrix(platform);
    Mtx44ToMth44(reinterpret_cast<Mtx44Ptr>(platform.m), engine);
    m_poDC->MatrixMode(E3D_MM_PROJECTION);
    m_poDC->LoadMatrix(engine);
    EXPECT_EQ(Regs().proj[5], platform.m[11]);  // -fn/(f-n) this time
    m_poDC->MatrixMode(E3D_MM_MODELVIEW);
    m_poDC->LoadIdentity();
    DrawDepthFan(m_poDC);
    std::vector<uint8_t> viaPlatform(640 * 480 * 4);
    GXHostReadEfb(0, 0, 640, 480, viaPlatform.data(), nullptr);

    int covered = 0;
    for (size_t i = 0; i < viaCamera.size(); i += 4) covered += viaCamera[i + 1] != 0 || viaCamera[i] != 0;
    EXPECT_GT(covered, 640 * 480 / 4);
    EXPECT_TRUE(viaCamera == viaPlatform);

    // Probes where the projection puts things: inside the farthest triangle, and the corners
    // left black.
    auto pixel = [&](int x, int y) {
        const uint8_t* p = &viaCamera[(y * 640 + x) * 4];
        return std::vector<uint8_t>(p, p + 3);
    };
    // The far triangle (depth 600, centred at x = 300): x = 300/600 / (tan 30 x 4/3) of the
    // half-width right of the centre, y = 0 at mid-height.
    const int x600 = static_cast<int>(320.0f + 320.0f * 0.5f / (0.57735f * 4.0f / 3.0f));
    EXPECT_EQ(pixel(x600, 230), (std::vector<uint8_t>{E3D_ucChannel(1.0f), E3D_ucChannel(1.0f - 0.8f), 127})) << x600;
    EXPECT_EQ(pixel(2, 2), (std::vector<uint8_t>{0, 0, 0}));
    EXPECT_EQ(pixel(637, 477), (std::vector<uint8_t>{0, 0, 0}));
}

// ---- fctool camera -----------------------------------------------------------------------------------

// The sixteen floats after the line's name.
std::vector<float> MatrixLine(const std::string& line, const std::string& name) {
    std::istringstream in(line);
    std::string word;
    in >> word;
    EXPECT_EQ(word, name);
    std::vector<float> v;
    float f;
    while (in >> f) v.push_back(f);
    return v;
}

TEST(RenderCameraTool, PrintsThePlatformLookAtAndFrustum) {
    const CommandResult r = RunCommand(std::string(FC_FCTOOL) +
                                       " camera --eye 0,-500,200 --target 0,0,100 --up 0,0,1 --fov 60 --aspect 1.3333");
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream out(r.out);
    std::string view, projection, last;
    std::getline(out, view);
    std::getline(out, projection);
    std::getline(out, last);

    Mtx lookAt;
    const Point3d eye = {0, -500, 200}, target = {0, 0, 100};
    const Vec up = {0, 0, 1};
    C_MTXLookAt(lookAt, &eye, &up, &target);
    MTH_CMat4x4 wantView;
    MtxToMth44(lookAt, wantView);
    const std::vector<float> gotView = MatrixLine(view, "view");
    ASSERT_EQ(gotView.size(), 16u);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(gotView[i], wantView.m[i]) << i;

    const float top = static_cast<float>(std::tan(60.0 * 3.14159265358979323846 / 360.0));
    const float right = top * 1.3333f;
    Mtx44 frustum;
    C_MTXFrustum(frustum, top, -top, -right, right, 1.0f, 1000.0f);
    const std::vector<float> gotProjection = MatrixLine(projection, "projection");
    ASSERT_EQ(gotProjection.size(), 16u);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(gotProjection[i], frustum[i / 4][i % 4]) << i;

    char want[128];
    std::snprintf(want, sizeof want, "top %.9g right %.9g quadrant 3", top, right);
    EXPECT_EQ(last, want);
}

TEST(RenderCameraTool, RefusesMissingAndMalformedOptions) {
    const char* const bad[] = {"camera --eye 0,0,1 --target 0,0,0 --up 0,1,0",
                               "camera --eye 0,0 --target 0,0,0 --up 0,1,0 --fov 60",
                               "camera --eye 0,0,1 --target 0,0,0 --up 0,1,0 --fov sixty",
                               "camera --eye 0,0,1 --target 0,0,0 --up 0,1,0 --fov 60 --far",
                               "camera --eye 0,0,1 --target 0,0,0 --up 0,1,0 --fov 60 --zoom 2"};
    for (const char* args : bad) {
        const CommandResult r = RunCommand(std::string(FC_FCTOOL) + " " + args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_NE(r.err.find("usage: fctool camera"), std::string::npos) << args;
        EXPECT_TRUE(r.out.empty()) << args;
    }
}

}  // namespace
