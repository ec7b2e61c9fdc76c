// Actions: small named behaviours that a menu package attaches to its areas, elements and
// keyframes. A package names each action by the hash of the name its class is registered under
// with the action server and gives it parameters as user-data items. The action callers (areas,
// elements, keyframes) each own an action executer (actionexecuter.h), which binds the actions to
// event numbers and runs them: for an event, each action's typed hook first, then Execute when
// the hook returned false.
//
// Virtual operations of Action after those of every engine object, in slot order: Initialize,
// Execute, then the 26 typed hooks from OnPostLoading to OnListboxOverChanged. Every default
// body does nothing and returns false, so a plain Action is complete and inert.
#pragma once
#include "menu_engine/core/id.h"
#include "menu_engine/core/memory.h"
#include "menu_engine/core/memorypool.h"
#include "menu_engine/core/singleton.h"
#include "menu_engine/core/userdata.h"
#include "menu_engine/core/input.h"

namespace sorvo {

class ActionExecuter;
class Focusable;
class FullLink;
class Page;
class PageInstance;

// The payload of an event or of a keyframe action (passed by pointer, often null).
struct ActionIOState {
    const KeyInput* m_poKey = nullptr;            // key events, and widget events a key caused
    MouseInput m_oMouse;                          // pointer events, and widget events the pointer caused
    int m_iTime = -1;                             // keyframe actions: the keyframe's time in ms; -1: none
    Page* m_poPage = nullptr;                     // a page's overlap events: the other page
    unsigned int m_uiTick = 0;                    // a page's tick: the elapsed ms
    const PageInstance* m_poPageInstance = nullptr;     // page-instance entry: the top page's
    const Focusable* m_poFocusable = nullptr;           //   selected element and its page instance
    const PageInstance* m_poOwnPageInstance = nullptr;  //   and the raiser's own page instance
    Focusable* m_poResult = nullptr;              // written by OnEnterPageInstance: the element to select
};

class Action : public UserData {
    SORVO_OBJECT(Action, UserData)
    SORVO_HEAP_ALLOCATED
public:
    Action() = default;
    void Accept(Visitor& roVisitor) override;
    void Accept(ConstVisitor& roVisitor) const override;
    // The named-object part and the enabled flag (items are cloned apart).
    void CopyFrom(const EngineObject* poOther) override;

    bool IsEnabled() const { return m_bEnabled; }
    void SetEnabled(bool bEnabled) { m_bEnabled = bEnabled; }
    // The i-th parameter; null when the action has fewer.
    const UserDataItem* GetParameter(unsigned int i) const { return GetUserDataItem(i); }
    // The i-th parameter as one kind; false, the output untouched, when it is missing or of
    // another kind (a package's mistake then makes the action do nothing).
    bool GetParameterInt32(unsigned int i, int& riValue) const;
    bool GetParameterBool(unsigned int i, bool& rbValue) const;
    // True only for a link that is there (not null).
    bool GetParameterAreaLink(unsigned int i, FullLink*& rpoLink) const;
    bool GetParameterKeyframeLink(unsigned int i, FullLink*& rpoLink) const;

    // Once, after the package is read and its links resolved, before any event.
    virtual void Initialize() {}
    // For an event action, true stops the event's later actions; a keyframe action's result is
    // ignored. The output is a flag the time-changing actions set; callers start it false.
    virtual bool Execute(ActionIOState* poPayload, bool& rbOutput);

    virtual bool OnPostLoading() { return false; }
    virtual bool OnPreDraw() { return false; }
    virtual bool OnPostDraw() { return false; }
    virtual bool OnEnter() { return false; }
    virtual bool OnExit() { return false; }
    virtual bool OnOverlapped(Page* poOther) { return (void)poOther, false; }
    virtual bool OnUnOverlapped(Page* poOther) { return (void)poOther, false; }
    virtual bool OnTick(unsigned int uiElapsed) { return (void)uiElapsed, false; }
    virtual bool OnKeyDown(const KeyInput& roKey) { return (void)roKey, false; }
    virtual bool OnKeyUp(const KeyInput& roKey) { return (void)roKey, false; }
    virtual bool OnMouseDown(const MouseInput& roMouse) { return (void)roMouse, false; }
    virtual bool OnMouseUp(const MouseInput& roMouse) { return (void)roMouse, false; }
    virtual bool OnMouseDoubleClick(const MouseInput& roMouse) { return (void)roMouse, false; }
    virtual bool OnMouseMove(const MouseInput& roMouse) { return (void)roMouse, false; }
    virtual bool OnMouseEnter(const MouseInput& roMouse) { return (void)roMouse, false; }
    virtual bool OnMouseLeave(const MouseInput& roMouse) { return (void)roMouse, false; }
    virtual bool OnSetFocus() { return false; }
    virtual bool OnKillFocus() { return false; }
    virtual bool OnActivate() { return false; }
    virtual bool OnEscape() { return false; }
    // The top page's page instance and selected element (either may be null), the raiser's own
    // page instance; an element stored in the result is the one to select.
    virtual bool OnEnterPageInstance(const PageInstance* poPageInstance, const Focusable* poFocusable,
                                     const PageInstance* poOwnPageInstance, Focusable*& rpoResult) {
        return (void)poPageInstance, (void)poFocusable, (void)poOwnPageInstance, (void)rpoResult, false;
    }
    virtual bool OnEditboxTextChange(const KeyInput& roKey, const MouseInput& roMouse) {
        return (void)roKey, (void)roMouse, false;
    }
    virtual bool OnEditboxMoveCursor(const KeyInput& roKey, const MouseInput& roMouse) {
        return (void)roKey, (void)roMouse, false;
    }
    virtual bool OnSliderValueChanged(const KeyInput& roKey, const MouseInput& roMouse) {
        return (void)roKey, (void)roMouse, false;
    }
    virtual bool OnListboxSelectionChanged(const KeyInput& roKey, const MouseInput& roMouse) {
        return (void)roKey, (void)roMouse, false;
    }
    virtual bool OnListboxOverChanged(const KeyInput& roKey, const MouseInput& roMouse) {
        return (void)roKey, (void)roMouse, false;
    }

private:
    const Variant* ParameterOfKind(unsigned int i, unsigned int uiKind) const;

    bool m_bEnabled = true;
};

// What carries actions: areas, elements and keyframes. The caller owns its executer.
class ActionCaller : public UserData {
    SORVO_OBJECT(ActionCaller, UserData)
    SORVO_POOLED(ActionCaller)
public:
    ActionCaller() = default;
    ~ActionCaller() override;
    void Accept(Visitor& roVisitor) override;
    void Accept(ConstVisitor& roVisitor) const override;

    // Installs the executer (the previous one is destroyed).
    void SetActionExecuter(ActionExecuter* poExecuter);
    ActionExecuter* GetActionExecuter() const { return m_poExecuter; }
    // Every enabled action in order; false, also without an executer.
    bool ExecuteKeyframeActions(ActionIOState* poPayload);
    // The actions bound to the event; false in every case, so that raising an event never reports
    // it as consumed (and false without an event executer).
    bool ExecuteEventActions(unsigned int uiEvent, ActionIOState* poPayload);
    // Told of every event raised on any caller, bound to actions or not, before its actions run
    // (a tool traces events with it); null for none.
    typedef void (*EventObserver)(const ActionCaller& roCaller, unsigned int uiEvent);
    static void SetEventObserver(EventObserver pfObserver) { ms_pfEventObserver = pfObserver; }
    // Makes the object the parent of every action of the executer.
    void AssignActionsParent(NamedObject* poParent);

private:
    static EventObserver ms_pfEventObserver;
    ActionExecuter* m_poExecuter = nullptr;
};

// The registry that turns the hash of an action's name into a new action of its class.
class ActionServer : public Singleton<ActionServer> {
    SORVO_HEAP_ALLOCATED
public:
    typedef Action* (*CreateFunction)();
    struct CreateEntry {
        SORVO_POOLED(CreateEntry)
        Id m_oId;
        CreateFunction m_pfCreate = nullptr;
    };

    ~ActionServer() override;
    // Appends an entry; an earlier one of the same name is not looked for (the first one wins).
    void RegisterAction(const char* szName, CreateFunction pfCreate);
    void ReserveActionCount(unsigned int uiCount) { m_oEntries.reserve(uiCount); }
    // The engine's six: "Stop", "Continue", "PushPage", "PopPage", "GotoFrameIndex", "GotoKeyframe".
    void RegisterStandardActions();
    // The position of the first entry of the Id; -1 when none.
    int FindActionCreateFunc(const Id& oId) const;
    // A new action of the class registered under the Id; a plain, inert Action when none is (or
    // its entry has no function). Null only without memory.
    Action* MakeAction(const Id& oId) const;

    unsigned int GetNbEntries() const { return static_cast<unsigned int>(m_oEntries.size()); }
    const CreateEntry* GetEntry(unsigned int i) const { return i < GetNbEntries() ? m_oEntries[i] : nullptr; }

private:
    PointerVector<CreateEntry*> m_oEntries;
};

}  // namespace sorvo
