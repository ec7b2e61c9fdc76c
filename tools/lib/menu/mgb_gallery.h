// The "gallery" demo package: page "P_GALLERY" showing images (a picture, a checker tiled twice,
// a flipped, a shadowed, an actual-size and a corner-coloured one, and at x 430..630 from y 112
// three 38 pixels high of the picture tiled 2.5 times across, wrapped, mirrored and clamped),
// rectangle shapes (filled,
// outlined, both, shadowed), a nine-section window, an image of the material "stone" of
// "shared.mgb" (loaded before it) and two area instances of one animated template, one of them
// autonomous and half a second ahead. Its textures live under
// "textures/gallery/".
#pragma once

namespace menuwriter {

class PackageWriter;

void BuildGallery(PackageWriter& writer);

}  // namespace menuwriter
