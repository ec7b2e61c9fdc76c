// Area instances: widgets that show a template area (of this or a loaded package) in their
// element's place, through an area link. Each instance brings its own overrides, which it puts on
// the display stack while the template's elements draw inside it: an instance-wide label (a text,
// or a text reference resolved through the string server), an instance-wide material, and per
// template element (by element Id) a label, a text reference or a material. A plain label and a
// text reference for one element never coexist: the later one wins.
// The time offset is kept in frames of the template (the package stores frames); in milliseconds
// it is frames x the template's time per frame, computed in 64 bits and saturated to an int.
// An autonomous instance keeps its own time state (independent time by default) and loads it into
// the shared template before using it; button instances derive from it and have no time offset.
#pragma once
#include "menu_engine/core/basicstring.h"
#include "menu_engine/core/stringresourceid.h"
#include "menu_engine/document/arealink.h"
#include "menu_engine/widgets/textdrawinfo.h"
#include "menu_engine/widgets/widgetbase.h"

namespace sorvo {

class Material;
class StringResource;

class AreaInstance : public Widget {
    SORVO_OBJECT(AreaInstance, Widget)
    SORVO_POOLED(AreaInstance)
    SORVO_PROPERTIES(AreaInstance)
    SORVO_ACCEPTS
public:
    struct ElementLabel {
        SORVO_HEAP_ALLOCATED
        Id oElementId;
        BasicString<unsigned short> oText;
        TextDrawInfo oDrawInfo;
    };
    struct ElementStringResource {
        SORVO_HEAP_ALLOCATED
        Id oElementId;
        StringResource* poResource = nullptr;  // not owned; null when not found
        StringResourceExternalId oReference;
        TextDrawInfo oDrawInfo;
    };
    struct ElementMaterial {
        SORVO_HEAP_ALLOCATED
        Id oElementId;
        Material* poMaterial = nullptr;  // not owned
    };

    // Empty label, no material, no records, offset 0; the instance is its link's parent.
    AreaInstance();
    AreaInstance(const AreaInstance&) = delete;
    AreaInstance& operator=(const AreaInstance&) = delete;
    ~AreaInstance() override;
    // The widget's copy, then the instance-wide label, the instance-wide material and the frame
    // offset; not the link, the per-element records or the text reference.
    void CopyFrom(const EngineObject* poOther) override;

    // The template under the state's transform (position, rotation, scale; nothing pushed for
    // none) and colour (not pushed for opaque white), inside a mask level; nothing without a
    // template, or for a transparent colour unless transparent objects are rendered.
    void Draw() override;
    // The template's static box moved to (0, 0); for a template sized by its content, the union of
    // its visible elements' boxes with the origin, moved to (0, 0). Unchanged without a template.
    Rect2D<short>* GetAreaBoundingBox(Rect2D<short>* poRect) const override;
    // Through the link's timing strategy, at the offsetted time; false without a template.
    void PropagatePlaying(bool bPlaying, bool bForce) override;
    bool PropagateTime(unsigned int uiTime, bool bExecuteActions, bool bForced) override;
    bool PropagateTime(unsigned int uiTime, unsigned int uiElapsed, bool bExecuteActions) override;
    // Called by the template for each of its elements while it draws inside the instance: pushes a
    // label and a material level holding the element's overrides (else the instance-wide ones).
    void UpdateDisplayStack(const Element* poElement) const;
    void ResetDisplayStack() const;

    int GetAreaLinkNb() const override { return 1; }
    AreaLink* GetAreaLink(int i) const override { return i == 0 ? &m_oLink : nullptr; }
    AreaLink& GetLink() { return m_oLink; }
    const AreaLink& GetLink() const { return m_oLink; }

    // Instance-wide label: the text replaces the label resource (whose reference stays).
    void SetLabel(const BasicString<unsigned short>& roText);
    // The element's label record gets the text; the element's text reference goes.
    void SetLabel(Id oElement, const BasicString<unsigned short>& roText);
    void RemoveLabel(Id oElement);
    // Stores the reference and resolves it through the string server (null when not found).
    void SetStringResourceLabel(const StringResourceExternalId& roReference) { SetStringResourceLabel(roReference, true); }
    // Stores the reference; resolves it only when asked (the loader leaves it to the link solver).
    void SetStringResourceLabel(const StringResourceExternalId& roReference, bool bResolve);
    // The element's text-reference record gets the reference and its lookup; the element's label
    // goes.
    void SetStringResourceLabel(Id oElement, const StringResourceExternalId& roReference);
    void RemoveResourceLabel(Id oElement);
    // An invalid Id gives the instance-wide reference; a valid one the element's (invalid when none).
    StringResourceExternalId GetStringResourceLabel(Id oElement = Id()) const;
    StringResource* GetLabelResource() const { return m_poLabelResource; }
    // The label resource's text when one is set, else the instance-wide label.
    BasicString<unsigned short> GetLabelStr() const;
    // The element's text (text reference first, then label) and its draw info; null when none.
    const BasicString<unsigned short>* GetLabelStr(Id oElement, TextDrawInfo*& rpoDrawInfo) const;
    const BasicString<unsigned short>& GetLabel() const { return m_oLabel; }
    TextDrawInfo& GetLabelDrawInfo() { return m_oLabelDrawInfo; }

    Material* GetMaterial() const { return m_poMaterial; }
    void SetMaterial(Material* poMaterial) { m_poMaterial = poMaterial; }
    // The element's material record (null is stored as such); null when none.
    Material* GetMaterial(Id oElement) const;
    void SetMaterial(Id oElement, Material* poMaterial);
    int GetNbElementLabel() const { return static_cast<int>(m_oElementLabels.size()); }
    int GetNbElementStringResource() const { return static_cast<int>(m_oElementResources.size()); }
    int GetNbElementMaterial() const { return static_cast<int>(m_oElementMaterials.size()); }
    // The record at the index, in the order they were made; null past the end.
    const ElementStringResource* GetElementStringResource(int i) const { return At(m_oElementResources, i); }
    const ElementMaterial* GetElementMaterial(int i) const { return At(m_oElementMaterials, i); }

    // Milliseconds: divided by (or multiplied by) the template's time per frame; 0 without a
    // template.
    virtual void SetTimeOffset(int iMilliseconds);
    virtual int GetTimeOffset() const;
    // Frames, as the package stores them.
    virtual void SetIndexOffset(int iFrames) { m_iFrameOffset = iFrames; }
    virtual int GetIndexOffset() const { return m_iFrameOffset; }
    // The time plus the offset, never below 0.
    unsigned int GetOffsetedTime(unsigned int uiTime) const;

private:
    // STRING and MATERIAL_OBJECT: without a parameter the instance-wide label and material, with
    // an element Id that element's.
    RefPtr<AnonymousType> InternalGetLabel(const AnonymousType& parameter) const;
    void InternalSetLabel(const AnonymousType& value, const AnonymousType& parameter);
    RefPtr<AnonymousType> InternalGetLabelResource(const AnonymousType& parameter) const;
    void InternalSetLabelResource(const AnonymousType& value, const AnonymousType& parameter);
    RefPtr<AnonymousType> InternalGetMaterialObject(const AnonymousType& parameter) const;
    void InternalSetMaterialObject(const AnonymousType& value, const AnonymousType& parameter);

    template <class Record>
    static const Record* At(const PointerVector<Record*>& roList, int i) {
        return i >= 0 && static_cast<std::size_t>(i) < roList.size() ? roList[static_cast<std::size_t>(i)] : nullptr;
    }
    template <class Record>
    static Record* Find(const PointerVector<Record*>& roList, Id oElement);
    // The element's record, made and appended when missing (null when out of memory).
    template <class Record>
    static Record* FindOrAppend(PointerVector<Record*>& roList, Id oElement);
    template <class Record>
    static void Remove(PointerVector<Record*>& roList, Id oElement);

    BasicString<unsigned short> m_oLabel;
    mutable AreaLink m_oLink;
    Material* m_poMaterial = nullptr;  // not owned
    TextDrawInfo m_oLabelDrawInfo;
    PointerVector<ElementLabel*> m_oElementLabels;  // owned
    PointerVector<ElementStringResource*> m_oElementResources;  // owned
    StringResource* m_poLabelResource = nullptr;  // not owned
    StringResourceExternalId m_oLabelResourceId;
    PointerVector<ElementMaterial*> m_oElementMaterials;  // owned
    int m_iFrameOffset = 0;
};

// An instance with its own time state: time 0, no frame executed, playing; independent time.
class AutonomousAreaInstance : public AreaInstance {
    SORVO_OBJECT(AutonomousAreaInstance, AreaInstance)
    SORVO_POOLED(AutonomousAreaInstance)
    SORVO_ACCEPTS
public:
    AutonomousAreaInstance();
    // Each first moves the shared template to the own (offsetted) time, unless the template's
    // time follows events.
    void Draw() override;
    void GetUntransformedBoundingBox(Rect2D<short>& roRect) const override;
    void GetBoundingBox(BoundingBox& roBox) const override;
    void PropagatePlaying(bool bPlaying, bool bForce) override;
    // Advances the own time state through the strategy (loaded into the template, advanced, read
    // back); before a negative offset is reached only the own clock runs. Always true.
    bool PropagateTime(unsigned int uiTime, unsigned int uiElapsed, bool bExecuteActions) override;
    using AreaInstance::PropagateTime;
    void SetTime(unsigned int uiTime) { m_oTimeState.m_uiTime = uiTime; }
    unsigned int GetTime() const { return m_oTimeState.m_uiTime; }
    void SetPlaying(bool bPlaying) { m_oTimeState.m_bPlaying = bPlaying; }
    bool IsPlaying() const { return m_oTimeState.m_bPlaying; }
    const AreaTimeState& GetTimeState() const { return m_oTimeState; }

private:
    // The template at the own time, unless event triggered.
    void PositionTemplate() const;

    AreaTimeState m_oTimeState;
};

// An instance of a button area, moved to the frame of its element's state and played from there
// up to (not into) the next state's start. Arrow keys ask the page for a selection move; the
// activate and escape keys and the pointer button press the element and act on release. Its time
// offset is always 0. A template that is no button area is drawn but never moved.
class ButtonInstance : public AutonomousAreaInstance {
    SORVO_OBJECT(ButtonInstance, AutonomousAreaInstance)
    SORVO_POOLED(ButtonInstance)
    SORVO_ACCEPTS
public:
    // The key mapper's commands: 0 to 3 move the selection (as Direction::Type), 4 presses and
    // activates on release, 5 presses and escapes on release.
    enum ActionCode { UP = 0, DOWN = 1, LEFT = 2, RIGHT = 3, ACTIVATE = 4, ESCAPE = 5 };
    static bool IsMatchingKey(ActionCode eCode, const KeyInput& roKey);

    // The element's state shown: the template moved to the state's start (playing from there
    // when the link's strategy starts on state changes), the own time, playing flag and next
    // stop taken from it. The first runs no frame actions, the second does.
    void InitState(Focusable* poElement) override { UpdateState(poElement, false); }
    void OnChangeState(Focusable* poElement) override { UpdateState(poElement, true); }
    // The parent's time never moves the template: false.
    bool PropagateTime(unsigned int uiTime, bool bExecuteActions, bool bForced) override;
    // A tick that would reach the next stop clears the playing flag first, so the state's stretch
    // ends short of the next state's start; then the autonomous tick. True.
    bool PropagateTime(unsigned int uiTime, unsigned int uiElapsed, bool bExecuteActions) override;

    bool OnKeyDown(Focusable* poElement, const KeyInput& roInput, MessageData& roMessage) override;
    bool OnKeyUp(Focusable* poElement, const KeyInput& roInput, MessageData& roMessage) override;
    bool OnMouseDown(Focusable* poElement, const MouseInput& roInput, MessageData& roMessage) override;
    bool OnMouseUp(Focusable* poElement, const MouseInput& roInput, MessageData& roMessage) override;
    bool OnMouseEnter(Focusable* poElement, const MouseInput& roInput, MessageData& roMessage) override;
    bool OnMouseLeave(Focusable* poElement, const MouseInput& roInput, MessageData& roMessage) override;

    void SetTimeOffset(int) override {}
    int GetTimeOffset() const override { return 0; }
    void SetIndexOffset(int) override {}
    int GetIndexOffset() const override { return 0; }
    // The template time at which the running state animation stops.
    unsigned int GetNextStop() const { return m_uiNextStop; }
    void SetNextStop(unsigned int uiTime) { m_uiNextStop = uiTime; }

private:
    void UpdateState(Focusable* poElement, bool bExecuteActions);

    unsigned int m_uiNextStop = 0;
};

// A button instance of a check-box area.
class CheckBoxInstance : public ButtonInstance {
    SORVO_OBJECT(CheckBoxInstance, ButtonInstance)
    SORVO_POOLED(CheckBoxInstance)
    SORVO_ACCEPTS
};

// A check-box instance of one radio group.
class RadioButtonInstance : public CheckBoxInstance {
    SORVO_OBJECT(RadioButtonInstance, CheckBoxInstance)
    SORVO_POOLED(RadioButtonInstance)
    SORVO_ACCEPTS
};

}  // namespace sorvo
