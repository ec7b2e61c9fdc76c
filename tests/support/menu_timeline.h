// Areas built in code for the timeline tests: elements with a recording widget over a rectangle
// state, keyframes whose actions run test code, and a log that the widgets, actions, handlers and
// the matrix stack write to. Everything the scene makes is freed with it.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "menu_engine/core/matrixstack.h"
#include "menu_engine/document/action.h"
#include "menu_engine/document/actionexecuter.h"
#include "menu_engine/document/area.h"
#include "menu_engine/states/state.h"
#include "menu_engine/widgets/widget.h"
#include "tests/support/menu_objects.h"

namespace menutest {

using TimelineLog = std::vector<std::string>;

// Runs test code as its Execute.
class CallbackAction : public sorvo::Action {
public:
    explicit CallbackAction(std::function<void(sorvo::ActionIOState*)> run) : m_run(std::move(run)) {}
    bool Execute(sorvo::ActionIOState* poPayload, bool&) override {
        m_run(poPayload);
        return false;
    }

private:
    std::function<void(sorvo::ActionIOState*)> m_run;
};

// A widget that logs its drawing and keeps the last interpolation request and time calls.
class RecordingWidget : public sorvo::Widget {
public:
    RecordingWidget(TimelineLog& log, std::string name) : m_log(log), m_name(std::move(name)) {}
    void Draw() override { m_log.push_back("draw " + m_name); }
    void Interpolate(sorvo::State::TInterpolationInstruction* poInstruction) override {
        ++interpolations;
        Widget::Interpolate(poInstruction);
        last = *poInstruction;
    }
    bool PropagateTime(unsigned int uiTime, bool, bool bForced) override {
        ++setTimes;
        lastTime = uiTime;
        lastForced = bForced;
        return false;
    }
    bool PropagateTime(unsigned int uiTime, unsigned int uiElapsed, bool) override {
        ++ticks;
        lastTime = uiTime;
        lastElapsed = uiElapsed;
        return false;
    }
    void PropagatePlaying(bool bPlaying, bool) override { m_log.push_back(std::string("playing ") + (bPlaying ? "1" : "0")); }

    int interpolations = 0;
    int setTimes = 0;
    int ticks = 0;
    unsigned int lastTime = 0;
    unsigned int lastElapsed = 0;
    bool lastForced = false;
    sorvo::State::TInterpolationInstruction last;

private:
    TimelineLog& m_log;
    std::string m_name;
};

// Records what the area asks of the matrix stack.
class RecordingMatrixStack : public sorvo::MatrixStack {
public:
    explicit RecordingMatrixStack(TimelineLog& log) : m_log(log) {}
    void Push() override { m_log.push_back("push"); }
    void Pop() override { m_log.push_back("pop"); }
    void Translate(float fX, float fY, float) override {
        m_log.push_back("translate " + std::to_string(static_cast<int>(fX)) + " " + std::to_string(static_cast<int>(fY)));
    }

private:
    TimelineLog& m_log;
};

// An area with the objects it lists. The area frees its elements and they their widgets and
// keyframes; the scene frees what a test made or removed but left outside them.
class TimelineScene {
public:
    TimelineScene() : area(new sorvo::Area) {}
    ~TimelineScene() {
        for (sorvo::Keyframe* k : m_keyframes)
            if (!k->GetParent()) delete k;
        for (sorvo::Element* e : m_elements)
            if (area->FindElementIndex(e) < 0) delete e;
        delete area;
    }
    TimelineScene(const TimelineScene&) = delete;
    TimelineScene& operator=(const TimelineScene&) = delete;

    // An element with a recording widget over a rectangle state of the rectangle; appended unless
    // told otherwise.
    sorvo::Element* AddElement(const std::string& name, const sorvo::Rect2D<short>& rect = {0, 20, 0, 20},
                               bool append = true) {
        auto* element = new sorvo::Element;
        auto* widget = new RecordingWidget(log, name);
        auto* state = new sorvo::RectState;
        state->SetRect(rect);
        widget->SetCurrentState(state);
        element->SetWidget(widget);
        m_elements.push_back(element);
        if (append) area->AppendElement(element);
        return element;
    }
    static RecordingWidget& WidgetOf(sorvo::Element* element) {
        return *static_cast<RecordingWidget*>(element->GetWidget());
    }

    // A keyframe at the frame with a rectangle state; its action (when given) runs the code.
    sorvo::Keyframe* AddKeyframe(sorvo::Element* element, int frame,
                                 sorvo::Interpolation::TType type = sorvo::Interpolation::LINEAR,
                                 std::function<void(sorvo::ActionIOState*)> action = nullptr) {
        auto* keyframe = new sorvo::Keyframe(new sorvo::RectState);
        keyframe->SetFrameIdx(frame);
        keyframe->SetInterpolationType(type);
        if (action) {
            auto* executer = new sorvo::ActionExecuter;
            executer->InsertAction(new CallbackAction(std::move(action)), nullptr, -1);
            keyframe->SetActionExecuter(executer);
        }
        m_keyframes.push_back(keyframe);
        element->InsertKeyframe(keyframe);
        return keyframe;
    }
    // A keyframe whose action logs "key NAME" with the payload's time.
    sorvo::Keyframe* AddLoggingKeyframe(sorvo::Element* element, int frame, const std::string& name) {
        return AddKeyframe(element, frame, sorvo::Interpolation::LINEAR, [this, name](sorvo::ActionIOState* p) {
            log.push_back("key " + name + " @" + std::to_string(p ? p->m_iTime : -2));
        });
    }

    TimelineLog log;
    sorvo::Area* area;

private:
    std::vector<sorvo::Element*> m_elements;
    std::vector<sorvo::Keyframe*> m_keyframes;
};

}  // namespace menutest
