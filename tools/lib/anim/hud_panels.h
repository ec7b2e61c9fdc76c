// The heads-up display's background panels: flat rectangles floating beside the coach, built in
// memory through the animation library's construction calls as the importer makes them, and
// their in and out motions.
//
// A panel is an actor of one node "<name>_panel" (a root) carrying a quad mesh in the XZ plane
// facing -Y (towards the workout camera), with one material "<name>" whose texture layer is
// "<name>.tga", its window (u0, v0)-(u1, v1) (the whole texture unless set) spread from the quad's
// top-left to its bottom-right. The node's
// bind pose stands at the panel's place; the quad's corners are offsets from it. The "in" motion
// slides the node from `away` to its place, the "out" motion back out, both eased over
// `seconds` with 30 keys a second.
#pragma once

#include <string>

namespace Kinema {
class Actor;
class SkeletalMotion;
}  // namespace Kinema

namespace panel {

struct Layout {
    std::string name;                     // actor, node prefix, material and texture name
    float x = 0.0f, y = 0.0f, z = 0.0f;   // the place of the panel's centre
    float width = 100.0f, height = 100.0f;
    float awayX = 0.0f, awayY = 0.0f, awayZ = 0.0f;  // offset of the centre out of the picture
    float seconds = 0.5f;
    float u0 = 0.0f, v0 = 0.0f, u1 = 1.0f, v1 = 1.0f;  // the texture window the quad shows
};

std::string NodeName(const Layout& layout);
// Null when the animation core library and the animation library are not started.
Kinema::Actor* BuildPanel(const Layout& layout);
// bIn: from away to the place; otherwise from the place to away.
Kinema::SkeletalMotion* BuildPanelMotion(const Layout& layout, bool bIn);

}  // namespace panel
