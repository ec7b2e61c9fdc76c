/*
 * Builds a page whose own actions steer its playback. Entering the page sends it to the first
 * keyframe, and each keyframe then carries one action that starts, jumps or stops the page. The
 * keyframes are named so that the page's entry action can link to the first of them, and they are
 * all created before actions are hung on them.
 */
#include "tools/lib/menu/mgb_timeline.h"

#include <string>

#include "tools/lib/menu/mgb_writer.h"

namespace menuwriter {

namespace mgb_timeline {
namespace {

// The position of the enter event among the page executer's event lists.
constexpr uint32_t kPageEnter = 11;
// Must not exceed the number of lists kExecuterKinds gives "ActionExecuterPage", or the writer
// refuses the page.
constexpr uint32_t kPageEvents = 16;

// A keyframe's own action list (run when its frame is reached).
Action& AddKeyframeAction(PackageWriter& w, Keyframe& keyframe, const std::string& name, const std::string& className) {
    // This executer kind has no event lists, so the action is stored without being entered in one.
    keyframe.caller.hasExecuter = true;
    keyframe.caller.executer.kind = "ActionExecuter";
    return w.AddAction(keyframe.caller.executer, name, className);
}

}  // namespace
}  // namespace mgb_timeline

void BuildTimeline(PackageWriter& w) {
    using namespace mgb_timeline;
    const uint32_t self = w.Id("timeline");
    Area& page = w.AddArea("P_TIMELINE", "Page");
    page.frameRate = 10;
    page.box[0] = 0, page.box[1] = 640, page.box[2] = 0, page.box[3] = 480;
    const FullLink pageLink{{self, w.Id("P_TIMELINE")}, "Page"};

    Element& box = w.AddElement(page, "T_BOX", "RectShape");
    // AddElement puts in a first keyframe; it is dropped so that the three below are the only
    // ones.
    box.keyframes.clear();
    const struct {
        const char* name;
        int32_t frame, interpolation;
        int16_t left;
        uint32_t colour;
    } keys[] = {{"K0", 0, 1, 60, 0xFF2020E0u}, {"K10", 10, 2, 260, 0xFF20C020u}, {"K20", 20, 6, 460, 0xFFE08020u}};
    for (const auto& key : keys) {
        box.keyframes.emplace_back();
        Keyframe& keyframe = box.keyframes.back();
        // The id is what a keyframe link is matched by; without it "rewind" could not name K0.
        keyframe.caller.data.id = w.Id(key.name);
        keyframe.frame = key.frame;
        keyframe.interpolation = key.interpolation;
        State& state = keyframe.state;
        state.flags = 0xFFFFFFFFu;
        state.rect[0] = key.left, state.rect[1] = static_cast<int16_t>(key.left + 80);
        state.rect[2] = 200, state.rect[3] = 280;
        for (uint32_t& corner : state.corners) corner = key.colour;
    }
    Action& start = AddKeyframeAction(w, box.keyframes[0], "start", "Continue");
    w.AddItem(start.data, "Area to start", UserItem::FULL_LINK).link = pageLink;
    // At frame 10 the page skips to 15, so the last stretch plays 5 frames instead of 10: at 100
    // ms a frame, about 1 s to K10 and 0.5 s more to K20.
    Action& jump = AddKeyframeAction(w, box.keyframes[1], "jump to 15", "GotoFrameIndex");
    w.AddItem(jump.data, "Area", UserItem::FULL_LINK).link = pageLink;
    w.AddItem(jump.data, "Frame", UserItem::INT).i = 15;
    Action& stop = AddKeyframeAction(w, box.keyframes[2], "stop at 20", "Stop");
    w.AddItem(stop.data, "area", UserItem::FULL_LINK).link = pageLink;

    page.caller.hasExecuter = true;
    page.caller.executer.kind = "ActionExecuterPage";
    page.caller.executer.events.assign(kPageEvents, {});
    // Index 0 is the "rewind" action added next. The order does not matter here, because indices
    // are compared with the list only when the package is written.
    page.caller.executer.events[kPageEnter] = {0};
    Action& rewind = w.AddAction(page.caller.executer, "rewind", "GotoKeyframe");
    w.AddItem(rewind.data, "keyframe", UserItem::KEYFRAME_LINK).link = {
        {self, w.Id("P_TIMELINE"), w.Id("T_BOX"), w.Id("K0")}, "Keyframe"};
}

}  // namespace menuwriter
