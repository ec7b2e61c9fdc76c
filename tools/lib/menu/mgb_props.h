// The "props" demo package: page "P_PROPS" whose post-loading actions ("SetProperty", the tools'
// action) change what its widgets were written with. Rectangle shapes 120 x 80, orange with a
// white 6-pixel outline colour, all written filled and not outlined: "as written" at (40, 40),
// "outlined" at (200, 40) (OUTLINE_FLAG set), "outline only" at (360, 40) (OUTLINE_FLAG set,
// FILLED_FLAG cleared). Images of "textures/gallery/picture.tga" 180 x 90, tiled 2.5 times across,
// written clamped: "clamped" at (40, 200), "wrapped" at (240, 200) (ADDRESSING_MODE_U 0, Wrap),
// "mirrored" at (440, 200) (ADDRESSING_MODE_U 1, Mirror). The first action, "shape addressed",
// names ADDRESSING_MODE_U for the shape "as written", which has no such property: nothing changes,
// and the actions after it run.
#pragma once

namespace menuwriter {

class PackageWriter;

void BuildProps(PackageWriter& writer);

}  // namespace menuwriter
