// The camera device as start-up makes it, on a camera of the host library, for the tests of what
// drives, pauses and shows the camera: the device made on its own memory block (in the game's
// memory, which the test has laid out), the library started and the camera opened as the game's
// first frames open it; and everything back to no device, no camera and no faults afterwards.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/memblock.h"
#include "sdk/cam/cam.h"
#include "sdk/cam/cam_host.h"
#include "vision/cam2d.h"
#include "vision/camresource.h"

namespace camrig {

// The camera's memory block in the tests (start-up's block 4 is the tests' work block).
constexpr int kBlock = 30;

inline void UseSource(const char* text) {
    CAMHostSource source;
    std::string error;
    ASSERT_TRUE(CAMHostParseSource(text, source, error)) << error;
    std::vector<std::string> warnings;
    ASSERT_TRUE(CAMHostSetSource(source, warnings, error)) << error;
}

// No device, the library shut down, the resource as the program starts, no fault, no camera.
inline void Reset() {
    CAM2D::Destroy();
    CAMShutdown();
    staticCam = CStaticCamResource();
    CStaticCamResource::InstallFatalErrorCb(nullptr);
    CStaticCamResource::InstallReconnectedCb(nullptr);
    CAMHostClearFaults();
    UseSource("none");
    if (gpoMB[kBlock]) MemBlockEnd(kBlock, nullptr);
}

// The device made (320 x 240 on kBlock) with `source` as the camera; nothing started.
inline void Make(const char* source = "synth:still") {
    Reset();
    UseSource(source);
    CAM2D::Create(kBlock, 0, 320, 240);
}

// The library started by a connection check, the device initialised and the camera opened.
inline void Start() {
    CAM2D::CheckConnection();
    CAM2D::Init();
    CAM2D::Update(0, 0.0f);
    ASSERT_GT(staticCam.m_iHandle, 0) << CAMHostGetError();
}

// Made on the source and started.
inline void Open(const char* source = "synth:still") {
    Make(source);
    Start();
}

// The camera open and not paused.
inline bool bCapturing() { return staticCam.m_iDisableCount == 0 && !staticCam.m_bClosed; }

}  // namespace camrig
