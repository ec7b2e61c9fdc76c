// fctool camera: gives an engine camera a view frame, sets its perspective and looks at the
// target, then prints the stored view and projection matrices (sixteen floats each, in memory
// order), the top and right of the view volume and the quadrant of the wedge's forward normal.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "render/camera/camera.h"
#include "tools/fctool/command.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: fctool camera --eye X,Y,Z --target X,Y,Z --up X,Y,Z --fov F [--aspect A] [--near N] "
                 "[--far F]\n");
    return 2;
}

bool bParseFloat(const char* szText, float& rfValue) {
    char* szEnd = nullptr;
    const float f = std::strtof(szText, &szEnd);
    if (szEnd == szText || *szEnd != '\0' || !std::isfinite(f)) return false;
    rfValue = f;
    return true;
}

bool bParsePoint(const char* szText, MTH_CPoint3& roPoint) {
    float a[3];
    const char* s = szText;
    for (int i = 0; i < 3; ++i) {
        char* szEnd = nullptr;
        a[i] = std::strtof(s, &szEnd);
        if (szEnd == s || !std::isfinite(a[i])) return false;
        if (*szEnd != (i < 2 ? ',' : '\0')) return false;
        s = szEnd + 1;
    }
    roPoint = MTH_CPoint3(a[0], a[1], a[2]);
    return true;
}

void PrintMatrix(const char* szName, const MTH_CMat4x4& m) {
    std::printf("%s", szName);
    for (float f : m.m) std::printf(" %.9g", f);
    std::printf("\n");
}

int RunCamera(int argc, char** argv) {
    Camera oCamera;
    MTH_CPoint3 oEye, oTarget, oUp;
    float fFov = 0.0f, fAspect = oCamera.fGetAspect(), fNear = oCamera.fGetNear(), fFar = oCamera.fGetFar();
    bool abSeen[4] = {false, false, false, false};  // eye, target, up, fov
    for (int i = 1; i < argc; ++i) {
        const char* szOption = argv[i];
        if (i + 1 >= argc) return Usage();
        const char* szValue = argv[++i];
        bool bOk = false;
        if (!std::strcmp(szOption, "--eye")) {
            bOk = abSeen[0] = bParsePoint(szValue, oEye);
        } else if (!std::strcmp(szOption, "--target")) {
            bOk = abSeen[1] = bParsePoint(szValue, oTarget);
        } else if (!std::strcmp(szOption, "--up")) {
            bOk = abSeen[2] = bParsePoint(szValue, oUp);
        } else if (!std::strcmp(szOption, "--fov")) {
            bOk = abSeen[3] = bParseFloat(szValue, fFov);
        } else if (!std::strcmp(szOption, "--aspect")) {
            bOk = bParseFloat(szValue, fAspect);
        } else if (!std::strcmp(szOption, "--near")) {
            bOk = bParseFloat(szValue, fNear);
        } else if (!std::strcmp(szOption, "--far")) {
            bOk = bParseFloat(szValue, fFar);
        }
        if (!bOk) {
            std::fprintf(stderr, "fctool camera: bad option %s %s\n", szOption, szValue);
            return Usage();
        }
    }
    for (bool bSeen : abSeen)
        if (!bSeen) return Usage();
    GEOM_Frame oFrame;
    oCamera.SetViewFrame(&oFrame);
    oCamera.Perspective(fFov, fAspect, fNear, fFar);
    oCamera.LookAt(oEye, oTarget, oUp, fFov);
    MTH_CMat4x4 oProjection;
    oCamera.GetProjectionMatrix(oProjection);
    PrintMatrix("view", oFrame.m_oMatrix);
    PrintMatrix("projection", oProjection);
    std::printf("top %.9g right %.9g quadrant %d\n", oCamera.fGetTop(), oCamera.fGetRight(),
                oCamera.iGetQuadrant(Camera::WEDGE_FORWARD));
    return 0;
}

}  // namespace

FCTOOL_COMMAND(camera, "camera",
               "--eye X,Y,Z --target X,Y,Z --up X,Y,Z --fov F [--aspect A] [--near N] [--far F]\n"
               "                print an engine camera's view and projection after Perspective and LookAt",
               RunCamera);
