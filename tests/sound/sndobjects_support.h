// The object manager's tests: a fresh manager per test, a factory that counts what it builds and
// frees, and one log of builds, stops and frees in the order they happen.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "sound/engine/data/snderr.h"
#include "sound/engine/data/sndobjecthandle.h"
#include "sound/engine/data/sndobjectmanager.h"
#include "tests/sound/sndfoundation_support.h"

// Builds a small record per identifier. An identifier given dependencies takes a counted
// union-friendly reference to each when built (registering them, as events and resources do)
// and releases them when it is freed.
class CountingFactory : public ZorvObjectFactory {
public:
    struct Object {
        uint32_t ulId;
        std::vector<UnionFriendlyObjectHandle<ZORVObject>> oHeld;
    };

    ~CountingFactory() override {
        for (Object* p : m_oLive) delete p;
    }

    void* LoadObject(uint32_t ulId, uint32_t& ulType) override {
        uint32_t ulSize = 0;
        m_oImagesSeen.push_back(GetNextLoadData(ulId, &ulSize) ? ulSize : 0);
        if (m_oFailing.count(ulId)) {
            Log("fail", ulId);
            return nullptr;
        }
        ++m_iBuilds;
        Log("build", ulId);
        Object* poObject = new Object{ulId, {}};
        for (uint32_t ulDep : m_oDependencies[ulId]) {
            ObjectInfoHandle oHandle = SND_ObjectManagerBase::Instance()->GetObjectHandle(ulDep);
            UnionFriendlyObjectHandle<ZORVObject> oHeld = UnionFriendlyObjectHandle<ZORVObject>::FromIndex(oHandle.GetIndex());
            oHeld.AddRef();
            poObject->oHeld.push_back(oHeld);
        }
        m_oLive.insert(poObject);
        ulType = ulId & SND_E_ADOT_MASK;
        return poObject;
    }
    void UnloadObject(uint32_t ulId, void* pvObject, uint32_t ulType) override {
        Object* poObject = static_cast<Object*>(pvObject);
        if (!m_oLive.erase(poObject)) {
            ADD_FAILURE() << "the factory frees an object it does not hold, for 0x" << std::hex << ulId;
            return;
        }
        ++m_iFrees;
        Log("free", ulId);
        for (auto& oHeld : poObject->oHeld) oHeld.ReleaseRef();
        delete poObject;
    }
    bool VerifyDependencies(uint32_t ulId, int32_t lCheckStreamedFiles) override {
        m_oDependencyChecks.push_back({ulId, lCheckStreamedFiles});
        return m_bDependenciesLoaded;
    }

    void Log(const char* szWhat, uint32_t ulId) {
        char sz[48];
        std::snprintf(sz, sizeof sz, "%s 0x%08x", szWhat, ulId);
        s_oLog.push_back(sz);
    }
    bool bHolds(const void* pv) const { return m_oLive.count(static_cast<Object*>(const_cast<void*>(pv))) != 0; }

    int m_iBuilds = 0;
    int m_iFrees = 0;
    std::set<uint32_t> m_oFailing;
    std::map<uint32_t, std::vector<uint32_t>> m_oDependencies;
    bool m_bDependenciesLoaded = true;
    std::vector<std::pair<uint32_t, int32_t>> m_oDependencyChecks;
    std::vector<uint32_t> m_oImagesSeen;  // per load: the size of the image registered, 0 for none
    std::set<Object*> m_oLive;
    static inline std::vector<std::string> s_oLog;
};

class SndObjectsTest : public SndFoundationTest {
protected:
    static constexpr const char* kAssert = "ERROR: ASSERT: in file ObjectManagerBase at line 315;(file: snderr line: 218)\n";

    void SetUp() override {
        SndFoundationTest::SetUp();
        SND_fn_vInitErrorSnd(nullptr);
        CountingFactory::s_oLog.clear();
        SND_ObjectManagerBase::SetObjectFactory(&m_oFactory);
        SND_fn_vSetStopOnAtomicUnloadHook(RecordStop);
        m_poManager = SND_ObjectManagerBase::Instance();
    }
    void TearDown() override {
        SND_ObjectManagerBase::ReleaseInstance();
        SND_ObjectManagerBase::SetObjectFactory(nullptr);
        SND_fn_vSetStopOnAtomicUnloadHook(nullptr);
        SndFoundationTest::TearDown();
    }

    SND_ObjectManagerBase& Manager() { return *m_poManager; }
    const std::vector<std::string>& Log() const { return CountingFactory::s_oLog; }
    // The entry of a registered identifier; null when it is not registered.
    const ObjectInfo* Entry(uint32_t ulId) {
        const SND_ObjectManagerBase::const_iterator it = Manager().get(ulId);
        return it == Manager().end() ? nullptr : &Manager().GetInfos()[it.GetIndex()];
    }
    std::vector<uint32_t> Reusable() const {
        const ZorvVector<uint32_t>& o = m_poManager->GetReusableInfoIndex();
        return std::vector<uint32_t>(o.Begin(), o.End());
    }
    // The table's four words per entry, to tell that an operation left it untouched.
    std::vector<uint64_t> Table() const {
        std::vector<uint64_t> o;
        const ZorvVector<ObjectInfo>& oInfos = m_poManager->GetInfos();
        for (const ObjectInfo* p = oInfos.Begin(); p != oInfos.End(); ++p)
            o.insert(o.end(), {p->m_ulId, reinterpret_cast<uintptr_t>(p->m_pvObject), p->m_ulCounts, p->m_ulType});
        for (uint32_t ul : Reusable()) o.push_back(ul);
        return o;
    }

    CountingFactory m_oFactory;

private:
    static void RecordStop(uint32_t ulId, int32_t lQuiet) {
        char sz[48];
        std::snprintf(sz, sizeof sz, "stop 0x%08x quiet %d", ulId, lQuiet);
        CountingFactory::s_oLog.push_back(sz);
    }
    SND_ObjectManagerBase* m_poManager = nullptr;
};
