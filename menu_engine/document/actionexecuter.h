// Action executers: the ordered actions of one action caller (an action's position is its action
// index) and, for callers that receive events, one ascending list of 8-bit action indices per
// event number. The kind decides how many events there are and which typed hook of Action each
// event calls:
//   0 post loading, 1 pre draw, 2 post draw                       every event executer (3)
//   3 key down, 4 key up, 5 to 10 mouse down, up, double click,
//     move, enter, leave                                          Inputable and below (11)
//   11 set focus, 12 kill focus, 13 activate, 14 escape           Focusable and below (15)
//   11 enter, 12 exit, 13 overlapped, 14 un-overlapped, 15 tick   Page (16)
//   15 text change, 16 cursor move                                Editbox (17)
//   15 selection change, 16 hovered item change                   Listbox (17)
//   15 value change                                               Slider (16)
//   15 page-instance entry                                        PageInstance (16)
// An event number at or past the count has no list: it runs nothing and takes no index.
// An executer is no engine object: it has a type record of its own but no properties, parent or
// name. It owns its actions and its lists.
#pragma once
#include "menu_engine/core/memory.h"
#include "menu_engine/core/memorypool.h"
#include "menu_engine/core/objecttype.h"

namespace sorvo {

class Action;
class ConstVisitor;
class Visitor;
struct ActionIOState;

// One event's action indices.
template <class T>
class PooledVector : public Vector<T> {
    SORVO_POOLED(PooledVector)
};
typedef PooledVector<unsigned char> TActionsIndex;
template <>
MemoryPool<TActionsIndex> TActionsIndex::ms_pool;

class ActionExecuter {
    SORVO_TYPE_RECORD(ActionExecuter, BaseObject::ObjectTypeInfo)
    SORVO_POOLED(ActionExecuter)
public:
    // Indices are 8-bit: an executer holds at most this many actions.
    static constexpr unsigned int MAX_ACTIONS = 255;

    ActionExecuter() = default;
    ActionExecuter(const ActionExecuter&) = delete;
    ActionExecuter& operator=(const ActionExecuter&) = delete;

    virtual const BaseObject::ObjectTypeInfo* GetType() const { return Type; }
    virtual ActionExecuter* Cast(const BaseObject::ObjectTypeInfo* poType) { return poType == Type ? this : nullptr; }
    virtual const ActionExecuter* Cast(const BaseObject::ObjectTypeInfo* poType) const {
        return poType == Type ? this : nullptr;
    }
    // Destroys the actions.
    virtual ~ActionExecuter();
    virtual void Accept(Visitor& roVisitor);
    virtual void Accept(ConstVisitor& roVisitor) const;
    // Called right after the executer is made, before it is filled.
    virtual void Init() {}
    // Inserts the action before the position (appends for a negative position or the count) and
    // takes it over; the base ignores the events. False, nothing taken, for a null action or when
    // the executer already holds MAX_ACTIONS.
    virtual bool InsertAction(Action* poAction, Vector<unsigned int>* poEvents, int iPosition);
    // Removes the first entry of the action (which the caller owns from then on); nothing when
    // the executer does not hold it.
    virtual void RemoveAction(Action* poAction);
    // Exchanges the positions of two held actions; nothing when either is not held.
    virtual void SwapAction(Action* poFirst, Action* poSecond);
    // The keyframe run: every enabled action's Execute in order, results ignored. False.
    virtual bool ExecuteActions(ActionIOState* poPayload, bool& rbOutput);

    // The action's index, or -1 when the executer does not hold it.
    int GetActionIndex(const Action* poAction) const;
    unsigned int GetNbActions() const { return static_cast<unsigned int>(m_oActions.size()); }
    // Null past the last.
    Action* GetAction(unsigned int uiIndex) const { return uiIndex < GetNbActions() ? m_oActions[uiIndex] : nullptr; }
    void ReserveNbActions(unsigned int uiCount) { m_oActions.reserve(uiCount); }

private:
    PointerVector<Action*> m_oActions;
};

class ActionExecuterEvent : public ActionExecuter {
    SORVO_OBJECT(ActionExecuterEvent, ActionExecuter)
    SORVO_POOLED(ActionExecuterEvent)
public:
    ~ActionExecuterEvent() override;
    void Accept(Visitor& roVisitor) override;
    void Accept(ConstVisitor& roVisitor) const override;
    // One empty list per event number.
    void Init() override;
    // Raises the entries at or above the new index, then binds the action to each event listed.
    bool InsertAction(Action* poAction, Vector<unsigned int>* poEvents, int iPosition) override;
    // Unbinds the action from every event, removes it and lowers the entries above its index.
    void RemoveAction(Action* poAction) override;
    // Each event keeps running the same actions: a list that holds one of the two indices (its
    // last entry of it) takes the other; a list holding both or neither stays.
    void SwapAction(Action* poFirst, Action* poSecond) override;
    using ActionExecuter::ExecuteActions;

    // Runs the actions of the event in list order: each enabled action's hook, then its Execute
    // when the hook returned false; an Execute that returns true ends the run. Page pops that
    // only lead to a push of a page no loaded package holds are skipped. False.
    virtual bool ExecuteActions(unsigned int uiEvent, ActionIOState* poPayload, bool& rbOutput);
    virtual void AssociateActionToEvent(unsigned int uiEvent, Action* poAction);
    // Keeps the list ascending; an index equal to entries goes after them. Nothing for an index
    // past 255.
    virtual void AssociateActionIndexToEvent(unsigned int uiEvent, unsigned int uiIndex);
    virtual void DissociateActionFromEvent(unsigned int uiEvent, Action* poAction);
    virtual void DissociateActionIndexFromEvent(unsigned int uiEvent, unsigned int uiPosition);
    virtual unsigned int GetNbEvents() const { return 3; }
    virtual unsigned int GetNbActionsForEvent(unsigned int uiEvent) const;
    // The index at the position of the event's list; -1 when there is none.
    virtual int GetActionIndexForEvent(unsigned int uiPosition, unsigned int uiEvent) const;
    virtual Action* GetActionForEvent(unsigned int uiPosition, unsigned int uiEvent) const;
    // The event's typed hook on the action, as the kind maps it; false for a number it does not map.
    virtual bool ExecuteEventActions(Action* poAction, unsigned int uiEvent, ActionIOState* poPayload);

    void ReserveActionIndex(unsigned int uiCount, unsigned int uiEvent);

private:
    TActionsIndex* GetList(unsigned int uiEvent) const;
    // The first enabled action after the position that is no page pop pushes a page not loaded.
    bool LeadsToMissingPage(unsigned int uiPosition, unsigned int uiEvent) const;

    PointerVector<TActionsIndex*> m_oEvents;
};

// The kinds below the event executer: their event counts and hooks.
#define SORVO_EXECUTER_KIND_(Class, Base)                                                     \
    class Class : public Base {                                                               \
        SORVO_OBJECT(Class, Base)                                                             \
        SORVO_POOLED(Class)                                                                   \
    public:                                                                                   \
        void Accept(Visitor& roVisitor) override;                                             \
        void Accept(ConstVisitor& roVisitor) const override;                                  \
        unsigned int GetNbEvents() const override;                                            \
        bool ExecuteEventActions(Action* poAction, unsigned int uiEvent, ActionIOState* poPayload) override; \
    };
SORVO_EXECUTER_KIND_(ActionExecuterInputable, ActionExecuterEvent)
SORVO_EXECUTER_KIND_(ActionExecuterFocusable, ActionExecuterInputable)
SORVO_EXECUTER_KIND_(ActionExecuterPage, ActionExecuterInputable)
SORVO_EXECUTER_KIND_(ActionExecuterPageInstance, ActionExecuterFocusable)
SORVO_EXECUTER_KIND_(ActionExecuterListbox, ActionExecuterFocusable)
SORVO_EXECUTER_KIND_(ActionExecuterEditbox, ActionExecuterFocusable)
SORVO_EXECUTER_KIND_(ActionExecuterSlider, ActionExecuterFocusable)
#undef SORVO_EXECUTER_KIND_

}  // namespace sorvo
