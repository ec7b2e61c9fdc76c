// The "timeline" demo package: page "P_TIMELINE" at 100 ms per frame whose rectangle "T_BOX" has
// the keyframes "K0", "K10" and "K20" at frames 0, 10 and 20 (Linear, Square, CircleDecel),
// moving right from x 60 to 260 to 460 (80 x 80 at y 200), red, green, then blue. Entering the
// page goes to K0 (GotoKeyframe); K0 starts the page (Continue), K10 jumps to frame 15
// (GotoFrameIndex) and K20 stops the page there (Stop).
#pragma once

namespace menuwriter {

class PackageWriter;

void BuildTimeline(PackageWriter& writer);

}  // namespace menuwriter
