// Areas on their timeline: the defaults, ticks granting keyframe actions at most once per frame,
// frame rates (and the ones refused), static and dynamic boxes, the element parent rule, the draw
// order with events and handlers, actions that change the area while it ticks or draws, and who
// frees elements, widgets, handlers and keyframes.
#include <gtest/gtest.h>

#include "menu_engine/core/genericproperty.h"
#include "menu_engine/document/handler.h"
#include "menu_engine/document/page.h"
#include "tests/support/menu_timeline.h"

namespace menutest {
namespace {

using namespace sorvo;
namespace gp = sorvo::genericproperty;

// Exercises an area both as a clock and as the owner of elements and handlers. Tests that need a
// running timeline build a TimelineScene, fill its area, drive it with Tick, SetTime or Draw and
// compare the scene's log with an expected list. Widgets, handlers, events and keyframe actions
// all append to that one log, so the comparison checks their order as well as their presence. The
// last two tests need no scene: they put notes that log on destruction into widgets, handlers and
// states, and read ownership and freeing order from the result.
class MenuTimelineArea : public ObjectTest {};

TEST_F(MenuTimelineArea, NewAreaDefaults) {
    Area area;
    EXPECT_EQ(area.GetFrameRate(), 10);
    // Follows from the rate: 1000 ms / 10 frames = 100 ms.
    EXPECT_EQ(area.GetTimePerFrame(), 100);
    EXPECT_EQ(area.GetTime(), 0u);
    EXPECT_EQ(area.GetCurrentFrame(), 0);
    EXPECT_TRUE(area.IsPlaying());
    EXPECT_TRUE(area.IsVisible());
    EXPECT_FALSE(area.IsSizeDynamic());
    EXPECT_EQ(area.GetStaticBox(), Rect2D<short>(0, 100, 0, 100));
    // Frame 0 is a valid frame, so "nothing granted yet" has to be -1; with 0 here the actions of
    // frame 0 could not be granted.
    EXPECT_EQ(area.GetTimeState().m_iLastExecutedFrame, -1);
}

TEST_F(MenuTimelineArea, TicksGrantActionsOncePerFrame) {
    TimelineScene scene;
    Element* element = scene.AddElement("e");
    scene.AddKeyframe(element, 0);
    struct Step {
        unsigned int elapsed;
        unsigned int time;
        int frame;
        int lastExecuted;  // the frame granted, or the one granted before
    };
    // With 100 ms per frame, 250 lands in frame 2 and grants that frame alone, jumping over 0 and
    // 1. At 280 the area is still in frame 2, so nothing new is granted, and 310 enters frame 3.
    const Step steps[] = {{250, 250, 2, 2}, {30, 280, 2, 2}, {30, 310, 3, 3}};
    for (const Step& s : steps) {
        EXPECT_TRUE(scene.area->Tick(s.elapsed, false));
        EXPECT_EQ(scene.area->GetTime(), s.time);
        EXPECT_EQ(scene.area->GetCurrentFrame(), s.frame);
        EXPECT_EQ(scene.area->GetTimeState().m_iLastExecutedFrame, s.lastExecuted) << "at " << s.time;
    }
}

TEST_F(MenuTimelineArea, PermissionReachesTheKeyframeOnlyOnItsFirstTick) {
    // tpf 100, a keyframe at frame 3 (300 ms): the tick landing at 310 runs it, the next one in
    // frame 3 does not, although 300 lies in both windows only when a tick starts there.
    TimelineScene scene;
    Element* element = scene.AddElement("e");
    scene.AddKeyframe(element, 0);
    scene.AddLoggingKeyframe(element, 3, "3");
    // 250 / 100 is frame 2, which stops short of the keyframe at 300 but already uses up the grant
    // of frame 2.
    scene.area->Tick(250, false);
    // The window 250..300 includes its end, and frame 3 differs from the last executed frame 2, so
    // this tick has permission and the action runs.
    scene.area->Tick(50, false);  // lands on 300 exactly
    scene.area->Tick(50, false);  // 350, same frame: window 300..350 again, no permission
    EXPECT_EQ(scene.log, (TimelineLog{"key 3 @300"}));
}

TEST_F(MenuTimelineArea, StoppedAreaKeepsItsTimeAndGrantsNothing) {
    TimelineScene scene;
    Element* element = scene.AddElement("e");
    scene.AddLoggingKeyframe(element, 0, "0");
    scene.AddLoggingKeyframe(element, 1, "1");
    // The flag is passed down to the element's widget, which logs it; clearing the log afterwards
    // leaves only what the tick itself adds.
    scene.area->SetPlaying(false, false);
    EXPECT_EQ(scene.log, (TimelineLog{"playing 0"})) << "the widget learns the playing flag";
    scene.log.clear();
    // True because the area has an element, even though its clock does not move. The keyframe at
    // frame 0 stays silent too, although time 0 lies exactly on it: a stopped area gives no
    // permission at all.
    EXPECT_TRUE(scene.area->Tick(150, false));
    EXPECT_EQ(scene.area->GetTime(), 0u);
    EXPECT_TRUE(scene.log.empty());
    EXPECT_EQ(TimelineScene::WidgetOf(element).lastElapsed, 150u) << "the widget still gets the elapsed time";
    scene.area->SetPlaying(false, false);
    EXPECT_TRUE(scene.log.empty()) << "an unchanged flag tells nobody";
}

TEST_F(MenuTimelineArea, FrameRates) {
    struct Case {
        int rate;
        unsigned short tpf;
        int reported;
    };
    // 0 would divide by zero and 1001 would give 0 ms per frame: both change nothing, as a
    // negative rate does.
    const Case cases[] = {{30, 33, 30}, {7, 142, 7}, {1, 1000, 1}, {1000, 1, 1000},
                          {0, 100, 10}, {1001, 100, 10}, {-5, 100, 10}};
    // The division is integral: 1000 / 30 = 33 and 1000 / 7 = 142, with the rest dropped, yet the
    // reported rates are still 30 and 7. A refused rate leaves the default pair of 100 ms and rate
    // 10. A fresh area for each case keeps an earlier rate from passing as that default.
    for (const Case& c : cases) {
        Area area;
        area.SetFrameRate(c.rate);
        EXPECT_EQ(area.GetTimePerFrame(), c.tpf) << c.rate;
        EXPECT_EQ(area.GetFrameRate(), c.reported) << c.rate;
        // The property route has to apply the same limits as the setter, so each rate is also
        // tried on a second new area.
        Area viaProperty;
        viaProperty.SetDirectProperty(DetailedProperty(gp::FRAME_RATE), c.rate);
        EXPECT_EQ(viaProperty.GetTimePerFrame(), c.tpf) << "FRAME_RATE " << c.rate;
    }
    Area area;
    area.SetDirectProperty(DetailedProperty(gp::FRAME_RATE), true);
    EXPECT_EQ(area.GetTimePerFrame(), 100) << "a value of another type is refused too";
    // The frame time can be set without going through a rate, so zero has to be refused here as
    // well; it is the divisor that turns a time into a frame.
    area.SetTimePerFrame(0);
    EXPECT_EQ(area.GetTimePerFrame(), 100);
}

TEST_F(MenuTimelineArea, Boxes) {
    {
        Area area;
        area.SetDynamicSize();
        // Filled with other numbers beforehand, so that a call leaving the box untouched would
        // show up against the empty rectangle.
        Rect2D<short> box(1, 2, 3, 4);
        EXPECT_EQ(area.GetBoundingBox(box, true), Rect2D<short>());
        EXPECT_EQ(area.GetBoundingBox(box, false), Rect2D<short>());
        EXPECT_TRUE(area.GetDirectProperty<bool>(DetailedProperty(gp::BOUNDING_BOX_TYPE)));
        // False selects the static box. With no element there was no extent to take over, so the
        // default box is still there; the area with an element below behaves differently.
        area.SetDirectProperty(DetailedProperty(gp::BOUNDING_BOX_TYPE), false);
        EXPECT_EQ(area.GetStaticBox(), Rect2D<short>(0, 100, 0, 100)) << "the default static box";
    }
    TimelineScene scene;
    Element* element = scene.AddElement("e", Rect2D<short>(10, 50, 20, 40));
    scene.AddKeyframe(element, 0);
    // The widget's box comes from its current state: place it at (10, 20), 40 x 20.
    static_cast<RectState*>(element->GetWidget()->GetCurrentState())->SetRect(Rect2D<short>(10, 50, 20, 40));
    scene.area->SetDynamicSize();
    Rect2D<short> box;
    // The rectangle lists left, right, top, bottom. True asks for the tight extent of the
    // elements, while false stretches it to include the origin: left goes from 10 to 0 and top
    // from 20 to 0, with right and bottom unchanged.
    EXPECT_EQ(scene.area->GetBoundingBox(box, true), Rect2D<short>(10, 50, 20, 40));
    EXPECT_EQ(scene.area->GetBoundingBox(box, false), Rect2D<short>(0, 50, 0, 40));
    EXPECT_EQ(scene.area->GetDirectProperty<Rect2D<short>>(DetailedProperty(gp::BOUNDING_BOX)),
              Rect2D<short>(0, 50, 0, 40));
    // Turning a filled area static freezes its last dynamic extent, in the form that includes the
    // origin, as the new static box.
    scene.area->SetDirectProperty(DetailedProperty(gp::BOUNDING_BOX_TYPE), false);
    EXPECT_EQ(scene.area->GetStaticBox(), Rect2D<short>(0, 50, 0, 40));
    // A static box ignores the flag: a dynamic area would answer 10..50 and 20..40 to the same
    // call.
    EXPECT_EQ(scene.area->GetBoundingBox(box, true), Rect2D<short>(0, 50, 0, 40)) << "static now";
}

TEST_F(MenuTimelineArea, ElementsKeepTheirTemplateParent) {
    TimelineScene scene;
    Area& copy = *scene.area;
    Area templateArea;
    templateArea.SetId(Id(77));
    // The origin id equals the template's id, which marks this area as a copy of it. An added
    // element whose parent is that template keeps it; an element without such a parent gets the
    // copy.
    copy.SetOriginId(Id(77));
    // The last argument keeps the element out of the area, so that the test can add it by hand
    // with the parent it wants.
    Element* own = scene.AddElement("own", {}, false);
    Element* shared = scene.AddElement("shared", {}, false);
    shared->SetParent(&templateArea);
    copy.AppendElement(own);
    // Inserting at 0 moves the element appended before it to index 1.
    copy.InsertElement(shared, 0);
    EXPECT_EQ(own->GetParent(), &copy);
    EXPECT_EQ(shared->GetParent(), &templateArea);
    EXPECT_EQ(copy.FindElementIndex(shared), 0);
    EXPECT_EQ(copy.FindElementIndex(own), 1);
    EXPECT_EQ(copy.GetElementCensus().GetCount(Element::Type), 2u);
    EXPECT_TRUE(copy.RemoveElement(shared));
    EXPECT_EQ(shared->GetParent(), &templateArea) << "removal leaves the template's parent";
    // Removal clears the parent only where it is this area, which is why this element loses it and
    // the shared one did not.
    EXPECT_TRUE(copy.RemoveElement(own));
    EXPECT_EQ(own->GetParent(), nullptr);
    EXPECT_FALSE(copy.RemoveElement(own));
    EXPECT_EQ(copy.GetElementCensus().GetCount(Element::Type), 0u);
    EXPECT_EQ(copy.FindElementIndex(own), -1);
}

TEST_F(MenuTimelineArea, TickIsTrueOnlyWithAnElement) {
    Area empty;
    EXPECT_FALSE(empty.Tick(16, false));
    TimelineScene scene;
    Element* hidden = scene.AddElement("e");
    // Hidden and without keyframes, the element has nothing to update, and the tick still answers
    // true; the result therefore doesn't tell whether anything changed.
    hidden->SetVisible(false);
    EXPECT_TRUE(scene.area->Tick(16, false)) << "elements always report true";
}

// A handler that logs and answers what it is told.
class LogHandler : public AreaHandler {
public:
    // The log is held by reference and has to outlive the handler.
    LogHandler(TimelineLog& log, std::string name, bool answer, bool enabled = true)
        : AreaHandler(enabled), m_log(log), m_name(std::move(name)), m_answer(answer) {}
    // The comma operator logs first and then returns the stored answer. True ends the walk, so
    // handlers pushed earlier are not called.
    bool OnPreDraw(Area&) override { return m_log.push_back("pre " + m_name), m_answer; }
    bool OnPostDraw(Area&) override { return m_log.push_back("post " + m_name), m_answer; }

private:
    TimelineLog& m_log;
    std::string m_name;
    bool m_answer;
};

// An event executer whose events 1 and 2 log "event 1" and "event 2".
ActionExecuterEvent* DrawEvents(TimelineLog& log) {
    auto* events = new ActionExecuterEvent;
    events->Init();
    for (unsigned int e = 1; e <= 2; ++e) {
        // The loop variable is captured by value because the action runs long after the loop has
        // ended; the log is captured by reference and must still exist then.
        events->InsertAction(new CallbackAction([&log, e](ActionIOState*) { log.push_back("event " + std::to_string(e)); }),
                             nullptr, -1);
        // Event numbers start at 1 and action indices at 0, hence event 1 maps to index 0 and
        // event 2 to index 1.
        events->AssociateActionIndexToEvent(e, e - 1);
    }
    return events;
}

TEST_F(MenuTimelineArea, DrawOrder) {
    TimelineScene scene;
    // Writes matrix calls to the same log as the widgets, which makes the order of push,
    // translate, draw and pop visible.
    RecordingMatrixStack matrices(scene.log);
    MatrixStack::SetSingleton(&matrices);
    scene.area->SetStaticBox(Rect2D<short>(5, 105, 7, 107));
    for (const char* name : {"a", "b"}) scene.AddKeyframe(scene.AddElement(name), 0);
    Element* late = scene.AddElement("late");
    scene.AddKeyframe(late, 5);  // no keyframe applies at time 0: not drawn
    // Selects the current keyframe of each element without running actions. An element that has
    // none is not drawn, so this must come before Draw.
    scene.area->SetTime(0, false, false);
    scene.area->SetActionExecuter(DrawEvents(scene.log));
    scene.area->PushAreaHandler(new LogHandler(scene.log, "old", false));
    scene.area->PushAreaHandler(new LogHandler(scene.log, "middle", true));
    scene.area->PushAreaHandler(new LogHandler(scene.log, "off", true, /*enabled=*/false));
    scene.log.clear();
    scene.area->Draw();
    // The events and handlers do not mirror each other: event 1 precedes the pre-draw handlers,
    // and event 2 precedes the post-draw ones. Both pairs stay outside push and pop. The
    // translation is the negated left and top of the static box, 5 and 7.
    EXPECT_EQ(scene.log, (TimelineLog{"event 1", "pre middle", "push", "translate -5 -7", "draw a", "draw b", "pop",
                                      "event 2", "post middle"}))
        << "newest handler first, a disabled one skipped, one answering true hides the older ones";

    scene.area->SetVisible(false, false);
    // With the handlers gone, only the events, the matrix stack and the widgets could still write
    // to the log.
    scene.area->PopAllAreaHandlers();
    scene.log.clear();
    scene.area->Draw();
    EXPECT_EQ(scene.log, (TimelineLog{"event 1", "event 2"})) << "an invisible area runs its events only";

    // The box has the same offset as the area's above, so an empty log means that the page skips
    // the push and pop along with the translation.
    Page page;
    page.SetStaticBox(Rect2D<short>(5, 105, 7, 107));
    scene.log.clear();
    page.Draw();
    EXPECT_TRUE(scene.log.empty()) << "a page is not translated";
    // The stack is a local object, so the singleton must let go of it before the test returns.
    MatrixStack::SetSingleton(nullptr);
}

TEST_F(MenuTimelineArea, ActionsMayChangeTheAreaWhileItTicksAndDraws) {
    TimelineScene scene;
    Element* spare = scene.AddElement("spare", {}, false);
    Element* first = scene.AddElement("first");
    Element* second = scene.AddElement("second");
    Element* third = scene.AddElement("third");
    Area& area = *scene.area;
    // At frame 1 the first element removes itself and the second and appends a spare one.
    scene.AddKeyframe(first, 0);
    // Frame 1 starts at 100 ms, so the tick below runs this from inside the area's walk over its
    // elements. The list goes from first, second, third to third, spare while the walk stands on
    // first; a walk that kept a plain index would then skip third or read past the end.
    scene.AddKeyframe(first, 1, Interpolation::LINEAR, [&](ActionIOState*) {
        area.RemoveElement(first);
        area.RemoveElement(second);
        area.AppendElement(spare);
    });
    for (Element* e : {second, third, spare}) scene.AddKeyframe(e, 0);
    EXPECT_TRUE(area.Tick(100, false));
    ASSERT_EQ(area.GetNbElement(), 2);
    EXPECT_EQ(area.GetElement(0), third);
    EXPECT_EQ(area.GetElement(1), spare);
    EXPECT_EQ(TimelineScene::WidgetOf(third).lastTime, 100u) << "the walk goes on after the change";
    // The spare element joined during this tick and is still reached by it.
    EXPECT_EQ(TimelineScene::WidgetOf(spare).lastTime, 100u);

    // Drawing: the pre-draw event of an element empties the area.
    auto* events = new ActionExecuterEvent;
    events->Init();
    // Runs as event 1 of the third element, before its widget draws. Removal only detaches and
    // frees nothing, so the element can finish its own draw; the spare one is gone before its turn
    // and does not log.
    events->InsertAction(new CallbackAction([&](ActionIOState*) {
                             area.RemoveElement(third);
                             area.RemoveElement(spare);
                         }),
                         nullptr, -1);
    events->AssociateActionIndexToEvent(1, 0);
    third->SetActionExecuter(events);
    scene.log.clear();
    area.Draw();
    EXPECT_EQ(scene.log, (TimelineLog{"draw third"}));
    EXPECT_EQ(area.GetNbElement(), 0);
}

TEST_F(MenuTimelineArea, CopyFromTakesTheTimelineNotTheElements) {
    TimelineScene scene;
    scene.AddElement("e");
    Area& source = *scene.area;
    // 1000 / 20 gives the 50 ms expected of the copy.
    source.SetFrameRate(20);
    // Not a multiple of 50, so the copy is seen to take the exact time and not the start of frame
    // 8 at 400.
    source.SetTime(420, false, false);
    source.SetPlaying(false, false);
    source.SetStaticBox(Rect2D<short>(1, 2, 3, 4));
    source.SetOriginId(Id(9));
    Area copy;
    copy.CopyFrom(&source);
    EXPECT_EQ(copy.GetTimePerFrame(), 50);
    EXPECT_EQ(copy.GetTime(), 420u);
    EXPECT_FALSE(copy.IsPlaying());
    EXPECT_EQ(copy.GetStaticBox(), Rect2D<short>(1, 2, 3, 4));
    EXPECT_EQ(copy.GetOriginId(), Id(9));
    EXPECT_EQ(copy.GetNbElement(), 0);
}

// Logs its text when destroyed; the objects below hold one to log their own destruction.
struct FreedNote {
    // A reference, so the log must outlive every object that holds a note.
    TimelineLog& log;
    std::string text;
    ~FreedNote() { log.push_back(text); }
};

class FreedWidget : public Widget {
public:
    // The braces build the note in place. A temporary copied into the member would log its text
    // once too often when destroyed.
    FreedWidget(TimelineLog& log, const std::string& name) : m_note{log, "widget " + name} {}
    void Draw() override {}

private:
    FreedNote m_note;
};

// One template serves area handlers and draw handlers alike, since both take the enabled flag in
// their constructor.
template <class THandler>
class FreedHandler : public THandler {
public:
    FreedHandler(TimelineLog& log, const std::string& name) : THandler(true), m_note{log, "handler " + name} {}

private:
    FreedNote m_note;
};

// Makes the freeing of a keyframe visible through the state it owns.
class FreedState : public RectState {
public:
    FreedState(TimelineLog& log, const std::string& name) : m_note{log, "state " + name} {}

private:
    FreedNote m_note;
};

TEST_F(MenuTimelineArea, AnAreaFreesItsElementsInOrderThenItsHandlersAndHandsBackARemovedOne) {
    TimelineLog log;
    // On the heap, so that the test decides when the area dies and can read the log afterwards.
    auto* area = new Area;
    std::vector<Element*> elements;
    for (const char* name : {"a", "b", "c"}) {
        elements.push_back(new Element);
        elements.back()->SetWidget(new FreedWidget(log, name));
        area->AppendElement(elements.back());
    }
    area->PushAreaHandler(new FreedHandler<AreaHandler>(log, "area"));
    EXPECT_TRUE(area->RemoveElement(elements[1]));
    EXPECT_TRUE(log.empty()) << "a removed element is handed back, not freed";
    EXPECT_EQ(elements[1]->GetParent(), nullptr);
    delete area;
    EXPECT_EQ(log, (TimelineLog{"widget a", "widget c", "handler area"}));
    // After its removal the element belongs to the caller, who has to delete it; its widget goes
    // with it.
    delete elements[1];
    EXPECT_EQ(log.back(), "widget b");
}

TEST_F(MenuTimelineArea, AnElementFreesItsWidgetThenItsDrawHandlersThenItsKeyframes) {
    TimelineLog log;
    auto* element = new Element;
    element->SetWidget(new FreedWidget(log, "w"));
    element->PushDrawHandler(new FreedHandler<DrawHandler>(log, "draw"));
    Keyframe* keyframes[3];
    // Inserted from the last frame to the first, so the order k0, k2 in the log comes from the
    // sorted list and not from the order of insertion.
    for (int i = 2; i >= 0; --i) {
        keyframes[i] = new Keyframe(new FreedState(log, "k" + std::to_string(i)));
        // Set before the insertion, which places the keyframe by its frame.
        keyframes[i]->SetFrameIdx(i);
        element->InsertKeyframe(keyframes[i]);
    }
    element->RemoveKeyframe(keyframes[1]);
    EXPECT_TRUE(log.empty()) << "a removed keyframe is handed back, not freed";
    EXPECT_EQ(keyframes[1]->GetParent(), nullptr);
    delete element;
    EXPECT_EQ(log, (TimelineLog{"widget w", "handler draw", "state k0", "state k2"}));
    delete keyframes[1];
    EXPECT_EQ(log.back(), "state k1");
}

}  // namespace
}  // namespace menutest
