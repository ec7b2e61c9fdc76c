// Elements on their area's timeline: the keyframe that applies, the interpolation request (ratio,
// curve of the next keyframe, both states), keyframe order, removals, the action window of a set
// time and of a tick, actions that move the timeline, and invisible elements.
#include <gtest/gtest.h>

#include "menu_engine/core/genericproperty.h"
#include "tests/support/menu_timeline.h"

namespace menutest {
namespace {

using namespace sorvo;
namespace gp = sorvo::genericproperty;

// Drives elements through their area's SetTime and Tick, or directly, and reads the outcome from
// two places: the recording widget, which counts its calls and keeps the last interpolation
// request, and the scene's log, to which keyframe actions, handlers and drawing widgets write. A
// set time picks the current keyframe, and that index decides which two states the widget receives
// and whether the element is drawn. Actions depend on more than the index: they need the
// permission passed with the time, and a keyframe inside the window covered.
class MenuTimelineKeyframes : public ObjectTest {};

TEST_F(MenuTimelineKeyframes, PicksTheKeyframeAndInterpolates) {
    TimelineScene scene;
    Element* element = scene.AddElement("e");
    Keyframe* k0 = scene.AddKeyframe(element, 0);
    Keyframe* k1 = scene.AddKeyframe(element, 10, Interpolation::SIN);
    Keyframe* k2 = scene.AddKeyframe(element, 20, Interpolation::SQUARE);
    struct Case {
        unsigned int time;
        int index;
        float ratio;
        Keyframe* start;
        Keyframe* end;
        Interpolation::TType type;
    };
    // At 100 ms per frame the keyframes start at 0, 1000 and 2000. For 1500 the ratio is (1500 -
    // 1000) / (2000 - 1000) = 0.5, and the curve is that of the end keyframe, k2. Past the last
    // keyframe both states are its own, with ratio 0 and no curve. The final case goes back from
    // index 2 to 0, so the search can't rely on time moving forward.
    const Case cases[] = {{0, 0, 0.0f, k0, k1, Interpolation::SIN},    {500, 0, 0.5f, k0, k1, Interpolation::SIN},
                          {1000, 1, 0.0f, k1, k2, Interpolation::SQUARE}, {1500, 1, 0.5f, k1, k2, Interpolation::SQUARE},
                          {2500, 2, 0.0f, k2, k2, Interpolation::NONE},   {250, 0, 0.25f, k0, k1, Interpolation::SIN}};
    const RecordingWidget& widget = TimelineScene::WidgetOf(element);
    for (const Case& c : cases) {
        scene.area->SetTime(c.time, false, false);
        EXPECT_EQ(element->GetCurrentKeyframeIndex(), c.index) << c.time;
        EXPECT_FLOAT_EQ(widget.last.fRatio, c.ratio) << c.time;
        EXPECT_EQ(widget.last.poStartState, c.start->GetState()) << c.time;
        EXPECT_EQ(widget.last.poEndState, c.end->GetState()) << c.time;
        EXPECT_EQ(widget.last.eType, c.type) << c.time;
    }
    EXPECT_EQ(element->GetCurrentKeyframe(), k0);
}

TEST_F(MenuTimelineKeyframes, ChangedFlag) {
    TimelineScene scene;
    Element* element = scene.AddElement("e");
    scene.AddKeyframe(element, 0);
    scene.AddKeyframe(element, 10, Interpolation::NONE);
    scene.AddKeyframe(element, 20, Interpolation::LINEAR);
    struct Case {
        unsigned int time;
        bool changed;
    };
    // Held keyframes (curve None toward the next, or the last one) change only on arrival; a new
    // element starts at index 0.
    const Case cases[] = {{0, false}, {500, false}, {1000, true}, {1500, true}, {2000, true}, {2600, false}};
    // The cases share one element and depend on their order, because each starts from the index
    // the previous one left. Nothing moves at 500, as the curve toward frame 10 is None; 1000
    // arrives at a new keyframe; 1500 is under way on the linear curve toward 2000; 2600 rests on
    // the last keyframe reached before.
    for (const Case& c : cases) EXPECT_EQ(element->CoreSetTime(c.time, 0, 100, false), c.changed) << c.time;
}

TEST_F(MenuTimelineKeyframes, LoneLateKeyframeIsNotDrawnBeforeItsStart) {
    TimelineScene scene;
    Element* element = scene.AddElement("e");
    // Starts at 5 x 100 = 500 ms. Until then the element has no current keyframe: the index is -1
    // and there is no state to hand to the widget.
    scene.AddKeyframe(element, 5);
    scene.area->SetTime(400, false, false);
    EXPECT_EQ(element->GetCurrentKeyframeIndex(), -1);
    EXPECT_EQ(element->GetCurrentKeyframe(), nullptr);
    EXPECT_EQ(TimelineScene::WidgetOf(element).interpolations, 0) << "the widget is not told";
    scene.area->Draw();
    EXPECT_TRUE(scene.log.empty());
    scene.area->SetTime(500, false, false);
    EXPECT_EQ(element->GetCurrentKeyframeIndex(), 0);
    scene.area->Draw();
    EXPECT_EQ(scene.log, (TimelineLog{"draw e"}));
}

TEST_F(MenuTimelineKeyframes, OrderAndEqualFrames) {
    TimelineScene scene;
    Element* element = scene.AddElement("e");
    // Added before the keyframe of frame 0, so index 0 below shows sorting by frame.
    Keyframe* late = scene.AddKeyframe(element, 10);
    Keyframe* first = scene.AddKeyframe(element, 0);
    Keyframe* twin = scene.AddKeyframe(element, 10);
    ASSERT_EQ(element->GetNbKeyframe(), 3);
    EXPECT_EQ(element->GetKeyframe(0), first);
    EXPECT_EQ(element->GetKeyframe(1), late);
    EXPECT_EQ(element->GetKeyframe(2), twin) << "after the keyframe of the same frame";
    scene.area->SetTime(1000, false, false);
    // Both start at 1000; the search goes on to the last keyframe whose start has been reached.
    EXPECT_EQ(element->GetCurrentKeyframe(), twin) << "the later of the two applies";
    EXPECT_EQ(first->GetParent(), element);

    // FRAME_INDEX re-sorts; the first keyframe's curve reads None and ignores writes.
    EXPECT_EQ(first->SetDirectProperty(DetailedProperty(gp::FRAME_INDEX), 15), 1u);
    // Frame 15 lies behind both keyframes at 10, so the former first one ends up last and the
    // other two move down.
    EXPECT_EQ(element->GetKeyframe(2), first);
    EXPECT_EQ(element->GetKeyframe(0), late);
    // This keyframe is now at index 0. A curve describes the way from the previous keyframe, and
    // here there is none.
    late->SetDirectProperty(DetailedProperty(gp::INTERPOLATION_TYPE), Interpolation::CIRCLE);
    EXPECT_EQ(late->GetDirectProperty<Interpolation::TType>(DetailedProperty(gp::INTERPOLATION_TYPE)),
              Interpolation::NONE);
    // Only the low 16 bits are kept: 0x10005 becomes 0x0005.
    first->SetFrameIdx(0x10005);
    EXPECT_EQ(first->GetFrameIdx(), 5) << "16 bits";
}

TEST_F(MenuTimelineKeyframes, RemovingKeyframesKeepsTheIndexInTheList) {
    TimelineScene scene;
    Element* element = scene.AddElement("e");
    Keyframe* k0 = scene.AddKeyframe(element, 0);
    Keyframe* k1 = scene.AddKeyframe(element, 1);
    Keyframe* k2 = scene.AddKeyframe(element, 2);
    // 250 ms is past the keyframe at 200, so the one about to be removed is the current one.
    scene.area->SetTime(250, false, false);
    ASSERT_EQ(element->GetCurrentKeyframeIndex(), 2);
    element->RemoveKeyframe(k2);
    // Removal itself moves the index back, without waiting for the next set time; left at 2, it
    // would point past the two remaining keyframes.
    EXPECT_EQ(element->GetCurrentKeyframeIndex(), 1);
    EXPECT_EQ(element->GetCurrentKeyframe(), k1);
    EXPECT_EQ(k2->GetParent(), nullptr);
    element->RemoveKeyframe(k2);  // absent: nothing
    EXPECT_EQ(element->GetNbKeyframe(), 2);
    element->RemoveKeyframe(k1);
    element->RemoveKeyframe(k0);
    EXPECT_EQ(element->GetCurrentKeyframeIndex(), -1);
    EXPECT_EQ(element->GetCurrentKeyframe(), nullptr);
    // Drawing with the index at -1 must not touch the empty list.
    scene.area->Draw();
    EXPECT_TRUE(scene.log.empty()) << "nothing to draw, nothing read";
    // A removed keyframe can be inserted again, and the next set time finds it.
    element->InsertKeyframe(k0);
    scene.area->SetTime(10, false, false);
    EXPECT_EQ(element->GetCurrentKeyframe(), k0);
}

TEST_F(MenuTimelineKeyframes, SameTimeTwiceInterpolatesOnce) {
    TimelineScene scene;
    Element* element = scene.AddElement("e");
    scene.AddKeyframe(element, 0);
    scene.AddLoggingKeyframe(element, 10, "10");
    scene.area->SetTime(1050, true, false);
    // Neither the widget nor the action hears of an unchanged time. The logged 1000 is the
    // keyframe's own start, 10 x 100, and not the 1050 that was set.
    scene.area->SetTime(1050, true, false);
    EXPECT_EQ(TimelineScene::WidgetOf(element).interpolations, 1);
    EXPECT_EQ(scene.log, (TimelineLog{"key 10 @1000"}));
}

TEST_F(MenuTimelineKeyframes, TickRunsEveryKeyframeOfItsWindowInOrder) {
    TimelineScene scene;
    scene.area->SetTimePerFrame(50);
    Element* element = scene.AddElement("e");
    scene.AddLoggingKeyframe(element, 20, "20");
    scene.AddLoggingKeyframe(element, 21, "21");
    scene.AddLoggingKeyframe(element, 22, "22");
    // Places the clock one frame before the first keyframe without running anything.
    scene.area->SetTime(950, false, false);
    // At 50 ms per frame the keyframes start at 1000, 1050 and 1100. The window 950..1050 includes
    // its end, so it covers the first two, and the single grant of this tick serves both.
    scene.area->Tick(100, false);
    EXPECT_EQ(scene.log, (TimelineLog{"key 20 @1000", "key 21 @1050"}));
}

TEST_F(MenuTimelineKeyframes, AnActionMovingTheTimelineSkipsTheRest) {
    TimelineScene scene;
    Area& area = *scene.area;
    area.SetTimePerFrame(50);
    Element* element = scene.AddElement("e");
    scene.AddKeyframe(element, 0);
    scene.AddKeyframe(element, 20, Interpolation::LINEAR, [&](ActionIOState*) {
        scene.log.push_back("jump");
        // Called from inside the tick, at the keyframe of 1000 ms. The keyframe at 1050 is in the
        // same window but is dropped, and the tick doesn't write its own end time over the 0 set
        // here.
        area.SetTime(0, false, false);
    });
    scene.AddLoggingKeyframe(element, 21, "21");
    area.SetTime(950, false, false);
    area.Tick(100, false);
    EXPECT_EQ(scene.log, (TimelineLog{"jump"}));
    EXPECT_EQ(area.GetTime(), 0u);
}

TEST_F(MenuTimelineKeyframes, SetTimeRunsTheKeyframeOfItsFrameOnly) {
    struct Case {
        unsigned int time;
        bool runs;
    };
    // Frame 20 covers 1000 to 1049. 1060 is in frame 21, and a set time does not make up for the
    // keyframe it jumped over; 990 is still in frame 19.
    const Case cases[] = {{1030, true}, {1000, true}, {1049, true}, {1060, false}, {990, false}};
    for (const Case& c : cases) {
        // A new scene for each case, so that neither the log nor the last executed frame carries
        // over.
        TimelineScene scene;
        scene.area->SetTimePerFrame(50);
        Element* element = scene.AddElement("e");
        scene.AddLoggingKeyframe(element, 20, "20");
        scene.area->SetTime(c.time, true, false);
        EXPECT_EQ(scene.log.size(), c.runs ? 1u : 0u) << c.time;
    }
}

TEST_F(MenuTimelineKeyframes, InvisibleElementIsLeftAlone) {
    TimelineScene scene;
    Element* element = scene.AddElement("e");
    scene.AddLoggingKeyframe(element, 0, "0");
    element->SetVisible(false);
    // The set form and, on the next line, the elapsed form both answer true for a hidden element
    // while skipping its keyframes and its widget.
    EXPECT_TRUE(element->SetTime(0, 100, true, false));
    EXPECT_TRUE(element->SetTime(100, 100u, 100, true));
    const RecordingWidget& widget = TimelineScene::WidgetOf(element);
    EXPECT_EQ(widget.interpolations, 0);
    EXPECT_EQ(widget.setTimes + widget.ticks, 0);
    EXPECT_TRUE(scene.log.empty());

    element->SetVisible(true);
    // 40 ms is in frame 0, whose action runs now: the hidden calls did not use it up.
    scene.area->SetTime(40, true, true);
    EXPECT_EQ(widget.setTimes, 1);
    EXPECT_TRUE(widget.lastForced) << "forced reaches the widget";
    EXPECT_EQ(scene.log, (TimelineLog{"key 0 @0"}));
}

TEST_F(MenuTimelineKeyframes, DrawSetsTheMaskModeAndTellsDrawHandlersNewestFirst) {
    class LogDrawHandler : public DrawHandler {
    public:
        LogDrawHandler(TimelineLog& log, std::string name, bool answer)
            : DrawHandler(true), m_log(log), m_name(std::move(name)), m_answer(answer) {}
        // Logs before it answers; true keeps the handlers pushed earlier from being asked.
        bool OnPreDraw(const Element&) override { return m_log.push_back("pre " + m_name), m_answer; }
        bool OnPostDraw(const Element&) override { return m_log.push_back("post " + m_name), m_answer; }

    private:
        TimelineLog& m_log;
        std::string m_name;
        bool m_answer;
    };
    TimelineScene scene;
    Element* element = scene.AddElement("e");
    scene.AddKeyframe(element, 0);
    // Gives the element a current keyframe, without which Draw would have nothing to show.
    scene.area->SetTime(0, false, false);
    element->SetMaskMode(MASKMODE_SETMASK);
    element->PushDrawHandler(new LogDrawHandler(scene.log, "old", false));
    element->PushDrawHandler(new LogDrawHandler(scene.log, "new", true));
    element->Draw();
    // The newer handler answers true both times, so the older one appears neither before nor after
    // the draw.
    EXPECT_EQ(scene.log, (TimelineLog{"pre new", "draw e", "post new"}));
    EXPECT_EQ(element->GetDirectProperty<MaskMode>(DetailedProperty(gp::MASKMODE)), MASKMODE_SETMASK);
}

}  // namespace
}  // namespace menutest
