// The pointer bookkeeping of a widget made of parts (a list box's items, a slider's knob): the part
// each controller's pointer is over, the part pressed, and the controllers that hold the key and
// pointer captures while it is pressed. TARGET is the widget's part number, NONE the part of none.
// Changes call back into the widget with the part whose look to update.
#pragma once
#include "menu_engine/document/focusable.h"
#include "menu_engine/document/inputtype.h"

namespace sorvo {

// The input whose capture a press takes.
enum CaptureDevice : int { CAPTURE_POINTER = 0, CAPTURE_KEY = 1 };

template <typename TARGET, TARGET NONE>
class PointerTargets {
public:
    PointerTargets() {
        for (TARGET& reOver : m_aeOver) reOver = NONE;
    }

    TARGET GetDown() const { return m_eDown; }
    TARGET GetOver(InputType eController) const {
        return eController.IsController() ? m_aeOver[static_cast<unsigned int>(eController)] : NONE;
    }
    // True when some controller's pointer is over the part.
    bool IsAnyOver(TARGET eTarget) const {
        for (unsigned int i = 0; i < InputType::COUNT; ++i)
            if (m_aeOver[i] == eTarget) return true;
        return false;
    }
    InputType GetKeyCapture() const { return m_oKeyCapture; }
    InputType GetPointerCapture() const { return m_oPointerCapture; }

    // The controller's pointer is now over eTarget (a code that names no controller is ignored);
    // the element is told whether the pointer is over the widget at all.
    template <typename UPDATE>
    void SetOver(Focusable* poElement, InputType eController, TARGET eTarget, UPDATE fnUpdate) {
        if (!eController.IsController()) return;
        TARGET& reSlot = m_aeOver[static_cast<unsigned int>(eController)];
        Replace(reSlot, eTarget, fnUpdate);
        if (poElement) poElement->SetOver(eController, eTarget != NONE);
    }
    // eTarget is now the pressed part: the device's capture goes to the controller, or is given
    // back when no part is pressed; the element is told whether it is pressed.
    template <typename UPDATE>
    void SetDown(Focusable* poElement, InputType eController, TARGET eTarget, CaptureDevice eDevice,
                 UPDATE fnUpdate) {
        Replace(m_eDown, eTarget, fnUpdate);
        const InputType eCapture = eTarget == NONE ? InputType(InputType::NONE) : eController;
        if (eDevice == CAPTURE_KEY)
            m_oKeyCapture = eCapture;
        else
            m_oPointerCapture = eCapture;
        if (poElement) poElement->SetPressed(eController, eTarget != NONE);
    }

private:
    // The old and the new part both updated when they differ.
    template <typename UPDATE>
    static void Replace(TARGET& reSlot, TARGET eTarget, UPDATE& fnUpdate) {
        const TARGET eOld = reSlot;
        reSlot = eTarget;
        if (eOld == eTarget) return;
        fnUpdate(eOld);
        fnUpdate(eTarget);
    }

    TARGET m_eDown = NONE;
    InputType m_oKeyCapture = InputType(InputType::NONE);
    InputType m_oPointerCapture = InputType(InputType::NONE);
    TARGET m_aeOver[InputType::COUNT + 1];
};

}  // namespace sorvo
