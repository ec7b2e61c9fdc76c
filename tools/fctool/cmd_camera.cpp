// fctool camera: gives an engine camera a view frame, sets its perspective and looks at the
// target, then prints the stored view and projection matrices (sixteen floats each, in memory
// order), the top and right of the view volume and the quadrant of the wedge's forward normal.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "render/camera/camera.h"
#include "tools/fctool/command.h"

namespace cmd_camera {

namespace {

// Returns 2, the exit status for wrong usage, so that callers can write return Usage() and leave
// in one step.
int Usage() {
    std::fprintf(stderr,
                 "usage: fctool camera --eye X,Y,Z --target X,Y,Z --up X,Y,Z --fov F [--aspect A] [--near N] "
                 "[--far F]\n");
    return 2;
}

// Accepts the text only if strtof consumes all of it and the result is finite: "1.5" passes, while
// "1.5x", an empty text, "inf" and "nan" are refused. rfValue is written only on success.
bool ParseFloat(const char* text, float& rfValue) {
    char* end = nullptr;
    const float f = std::strtof(text, &end);
    if (end == text || *end != '\0' || !std::isfinite(f)) return false;
    rfValue = f;
    return true;
}

// Reads three finite numbers joined by commas, each strtof starting just behind the comma that
// ended the one before. The point is assigned only once all three have passed.
bool ParsePoint(const char* text, MTH_CPoint3& point) {
    float a[3];
    const char* s = text;
    for (int i = 0; i < 3; ++i) {
        char* end = nullptr;
        a[i] = std::strtof(s, &end);
        if (end == s || !std::isfinite(a[i])) return false;
        // A comma must follow the first two numbers and the end of the text the third, so "1,2"
        // fails at the second number and "1,2,3,4" at the third.
        if (*end != (i < 2 ? ',' : '\0')) return false;
        s = end + 1;
    }
    point = MTH_CPoint3(a[0], a[1], a[2]);
    return true;
}

// Nine significant digits are enough to get back the exact float from the printed text.
void PrintMatrix(const char* name, const MTH_CMat4x4& m) {
    std::printf("%s", name);
    for (float f : m.m) std::printf(" %.9g", f);
    std::printf("\n");
}

int RunCamera(int argc, char** argv) {
    Camera engineCamera;
    MTH_CPoint3 eye, target, up;
    // The engine camera's own values stand in for --aspect, --near and --far when these are not
    // given.
    float fov = 0.0f, aspect = engineCamera.fGetAspect(), near = engineCamera.fGetNear(), far = engineCamera.fGetFar();
    bool seen[4] = {false, false, false, false};  // eye, target, up, fov
    for (int i = 1; i < argc; ++i) {
        const char* option = argv[i];
        // Each option takes a value, so a name in last place is refused before it is even
        // compared.
        if (i + 1 >= argc) return Usage();
        const char* value = argv[++i];
        // Stays false for an unknown option too, which then gets the same message as a bad value.
        bool ok = false;
        if (!std::strcmp(option, "--eye")) {
            ok = seen[0] = ParsePoint(value, eye);
        } else if (!std::strcmp(option, "--target")) {
            ok = seen[1] = ParsePoint(value, target);
        } else if (!std::strcmp(option, "--up")) {
            ok = seen[2] = ParsePoint(value, up);
        } else if (!std::strcmp(option, "--fov")) {
            ok = seen[3] = ParseFloat(value, fov);
        } else if (!std::strcmp(option, "--aspect")) {
            ok = ParseFloat(value, aspect);
        } else if (!std::strcmp(option, "--near")) {
            ok = ParseFloat(value, near);
        } else if (!std::strcmp(option, "--far")) {
            ok = ParseFloat(value, far);
        }
        if (!ok) {
            std::fprintf(stderr, "fctool camera: bad option %s %s\n", option, value);
            return Usage();
        }
    }
    for (bool wasSeen : seen)
        if (!wasSeen) return Usage();
    GEOM_Frame frame;
    // The frame has to be attached before LookAt, because the view matrix printed below is read
    // from this frame and not from the camera.
    engineCamera.SetViewFrame(&frame);
    engineCamera.Perspective(fov, aspect, near, far);
    engineCamera.LookAt(eye, target, up, fov);
    MTH_CMat4x4 projection;
    engineCamera.GetProjectionMatrix(projection);
    PrintMatrix("view", frame.m_oMatrix);
    PrintMatrix("projection", projection);
    std::printf("top %.9g right %.9g quadrant %d\n", engineCamera.fGetTop(), engineCamera.fGetRight(),
                engineCamera.iGetQuadrant(Camera::WEDGE_FORWARD));
    return 0;
}

}  // namespace

FCTOOL_COMMAND(camera, "camera",
               "--eye X,Y,Z --target X,Y,Z --up X,Y,Z --fov F [--aspect A] [--near N] [--far F]\n"
               "                print an engine camera's view and projection after Perspective and LookAt",
               RunCamera);

}  // namespace cmd_camera
