// Camera paths (".cam"): the header and the eight curves' key times, then the playback clock.
#include "tests/fuzz/fuzz_target.h"
#include "tools/lib/cam_writer.h"
#include "workout/campath.h"

FUZZ_DISC_SEEDS("data/common/cameras/*.cam");

FUZZ_SEEDS(seeds) {
    CamCurves curves = StillCamera(0, -400, 120, 0, 0, 100, 2.5f);
    curves[6] = {{0.5f, 0.0f}, {1.0f, 10.0f}, {4.0f, -5.0f}};
    seeds.Add("keys.cam", BuildCamFile(curves));
    std::vector<uint8_t> handles = BuildCamFile(curves);
    handles[3] = 'M';  // "ACAM": Bezier handles around the keys
    seeds.Add("handles.cam", handles);
}

FUZZ_TARGET(data, size) {
    FuzzDiscFile("data/common/cameras/fuzz.cam", data, size);
    CCamSequence sequence;
    if (!CAnimCamera::bImportSequence("data/common/cameras/fuzz.cam", &sequence, 1.0f)) return;
    CAnimCamera camera;
    camera.PlaySequence(&sequence, true);
    for (int i = 0; i < 20; ++i) camera.Update(0.25f);
    camera.StopSequence();
    for (int i = 0; i < 20; ++i) camera.Update(0.25f);
}
