/*
 * Reads typed action parameters, passes raised events and keyframes from a caller to its executer,
 * and creates actions from the hash of a name. Action supplies inert defaults, and its typed
 * getters share one check of the parameter's kind. ActionCaller owns at most one executer and
 * leaves it to decide which actions run. ActionServer searches its entries in order of
 * registration, so a class has to be registered before MakeAction is asked for its Id; otherwise a
 * plain Action comes back.
 */
#include "menu_engine/document/action.h"

#include "menu_engine/document/actionexecuter.h"
#include "menu_engine/document/fulllink.h"
#include "menu_engine/loading/visitor.h"

namespace sorvo {

SORVO_DEFINE_TYPE(Action, UserData);
SORVO_DEFINE_TYPE(ActionCaller, UserData);
SORVO_DEFINE_CENSUS_POOL(ActionCaller);
SORVO_DEFINE_RECURRENT_POOL(ActionServer::CreateEntry, pooltag::ACTION_SERVER_CREATE_ENTRY);

void Action::Accept(Visitor& roVisitor) { roVisitor.VisitAction(this); }
void Action::Accept(ConstVisitor& roVisitor) const { roVisitor.VisitAction(this); }

void Action::CopyFrom(const EngineObject* poOther) {
    UserData::CopyFrom(poOther);
    // A source that is not an Action leaves the flag as it was; the base part has been copied by
    // then.
    if (const Action* poAction = cast<Action>(poOther)) m_bEnabled = poAction->m_bEnabled;
}

bool Action::Execute(ActionIOState* poPayload, bool& rbOutput) {
    (void)poPayload;
    (void)rbOutput;
    return false;
}

// The kind must match exactly, with no conversion: a bool parameter is not readable as an int32.
// Null stands for both a missing parameter and a wrong kind, so the getters need only one test.
const Variant* Action::ParameterOfKind(unsigned int i, unsigned int uiKind) const {
    const UserDataItem* poItem = GetParameter(i);
    return poItem && poItem->GetValue().GetType() == uiKind ? &poItem->GetValue() : nullptr;
}

bool Action::GetParameterInt32(unsigned int i, int& riValue) const {
    const Variant* poValue = ParameterOfKind(i, Variant::TYPE_INT32);
    if (poValue) riValue = poValue->GetInt32();
    return poValue != nullptr;
}

bool Action::GetParameterBool(unsigned int i, bool& rbValue) const {
    const Variant* poValue = ParameterOfKind(i, Variant::TYPE_BOOL);
    if (poValue) rbValue = poValue->GetBool();
    return poValue != nullptr;
}

bool Action::GetParameterAreaLink(unsigned int i, FullLink*& rpoLink) const {
    const Variant* poValue = ParameterOfKind(i, Variant::TYPE_AREA_LINK);
    // A parameter of the right kind can still hold a null link, which counts as a failure too.
    if (!poValue || !poValue->GetAreaFullLink()) return false;
    rpoLink = poValue->GetAreaFullLink();
    return true;
}

bool Action::GetParameterKeyframeLink(unsigned int i, FullLink*& rpoLink) const {
    const Variant* poValue = ParameterOfKind(i, Variant::TYPE_KEYFRAME_LINK);
    if (!poValue || !poValue->GetKeyframeFullLink()) return false;
    rpoLink = poValue->GetKeyframeFullLink();
    return true;
}

ActionCaller::~ActionCaller() { delete m_poExecuter; }

void ActionCaller::Accept(Visitor& roVisitor) { roVisitor.VisitActionCaller(this); }
void ActionCaller::Accept(ConstVisitor& roVisitor) const { roVisitor.VisitActionCaller(this); }

void ActionCaller::SetActionExecuter(ActionExecuter* poExecuter) {
    // Without this test, installing the current executer again would delete it and keep a dangling
    // pointer.
    if (poExecuter == m_poExecuter) return;
    delete m_poExecuter;
    m_poExecuter = poExecuter;
}

bool ActionCaller::ExecuteKeyframeActions(ActionIOState* poPayload) {
    if (!m_poExecuter) return false;
    // The flag is local, so what the actions set in it ends with this call.
    bool bOutput = false;
    return m_poExecuter->ExecuteActions(poPayload, bOutput);
}

ActionCaller::EventObserver ActionCaller::ms_pfEventObserver = nullptr;

bool ActionCaller::ExecuteEventActions(unsigned int uiEvent, ActionIOState* poPayload) {
    if (ms_pfEventObserver) ms_pfEventObserver(*this, uiEvent);
    // An executer without event lists cannot tell events apart, so the event ends here and no
    // action runs.
    ActionExecuterEvent* poExecuter = cast<ActionExecuterEvent>(m_poExecuter);
    if (!poExecuter) return false;
    bool bOutput = false;
    return poExecuter->ExecuteActions(uiEvent, poPayload, bOutput);
}

// Reaches only the actions present now; one inserted later needs another call.
void ActionCaller::AssignActionsParent(NamedObject* poParent) {
    if (!m_poExecuter) return;
    for (unsigned int i = 0; i < m_poExecuter->GetNbActions(); ++i)
        if (Action* poAction = m_poExecuter->GetAction(i)) poAction->SetParent(poParent);
}

ActionServer::~ActionServer() {
    for (CreateEntry* poEntry : m_oEntries) delete poEntry;
}

void ActionServer::RegisterAction(const char* szName, CreateFunction pfCreate) {
    CreateEntry* poEntry = new CreateEntry;
    if (!poEntry) return;
    // A null name is replaced first, so the hash function is not handed a null pointer.
    poEntry->m_oId = Id::Hash(szName ? szName : "");
    poEntry->m_pfCreate = pfCreate;
    m_oEntries.push_back(poEntry);
}

int ActionServer::FindActionCreateFunc(const Id& oId) const {
    for (unsigned int i = 0; i < GetNbEntries(); ++i)
        if (m_oEntries[i]->m_oId.GetValue() == oId.GetValue()) return static_cast<int>(i);
    return -1;
}

Action* ActionServer::MakeAction(const Id& oId) const {
    const int iEntry = FindActionCreateFunc(oId);
    // The index test comes first because -1 cast to unsigned would address far beyond the entries.
    if (iEntry >= 0 && m_oEntries[static_cast<unsigned int>(iEntry)]->m_pfCreate)
        return m_oEntries[static_cast<unsigned int>(iEntry)]->m_pfCreate();
    return new Action;
}

}  // namespace sorvo
