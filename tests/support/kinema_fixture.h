// Tests of the animation library: a fixture that starts the animation core library and the
// animation library on the counting hooks and checks at the end that everything was freed, a
// log target that keeps the lines, a node builder, and a deformer that records what runs.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "animation/core/log.h"
#include "animation/core/system.h"
#include "animation/library/actor.h"
#include "animation/library/kinema.h"
#include "animation/library/localtransform.h"
#include "animation/library/meshdeformer.h"
#include "animation/library/motionevent.h"
#include "animation/library/node.h"
#include "tests/support/kcore_hooks.h"

namespace fctest {

class KinemaTest : public ::testing::Test {
protected:
    void SetUp() override {
        Kinema::Initializer::Shutdown();
        KCore::Initializer::Shutdown();
        KCoreCounter::Get().Reset();
        ASSERT_TRUE(KCore::Initializer::Init(CountingAllocate, CountingRealloc, CountingFree));
        ASSERT_TRUE(Kinema::Initializer::Init());
    }
    void TearDown() override {
        Kinema::Initializer::Shutdown();
        KCore::Initializer::Shutdown();
        EXPECT_TRUE(KCoreCounter::Get().live.empty()) << KCoreCounter::Get().live.size() << " allocations left";
    }
    // Live allocations. The identifier generator keeps every name it has seen, so a test that
    // counts builds its objects once beforehand to register their names.
    static long LiveNow() { return static_cast<long>(KCoreCounter::Get().live.size()); }
};

// Equal rotations (q or -q) and positions, within tol.
inline void ExpectNear(const Kinema::LocalTransform& a, const Kinema::LocalTransform& b, float tol,
                       const std::string& what) {
    const float sign = a.mRotation.Dot(b.mRotation) < 0 ? -1.0f : 1.0f;
    EXPECT_NEAR(a.mRotation.x, sign * b.mRotation.x, tol) << what;
    EXPECT_NEAR(a.mRotation.y, sign * b.mRotation.y, tol) << what;
    EXPECT_NEAR(a.mRotation.z, sign * b.mRotation.z, tol) << what;
    EXPECT_NEAR(a.mRotation.w, sign * b.mRotation.w, tol) << what;
    EXPECT_NEAR(a.mPosition.x, b.mPosition.x, tol) << what;
    EXPECT_NEAR(a.mPosition.y, b.mPosition.y, tol) << what;
    EXPECT_NEAR(a.mPosition.z, b.mPosition.z, tol) << what;
}

// Keeps every line of the levels in its mask (all by default). Register it with
// KCore::gKCore->GetLogManager()->AddLogTarget, which owns it from then on.
class RecordingLogTarget : public KCore::LogTarget {
public:
    explicit RecordingLogTarget(std::vector<std::string>* lines, unsigned int mask = 2 | 4 | 8 | 16)
        : LogTarget(mask), mLines(lines) {}
    void WriteLine(const char* text, unsigned int) override { mLines->push_back(text); }

private:
    std::vector<std::string>* mLines;
};

// Appends a node as the importer does: one bind-pose transform, the node at its index, linked to
// its parent (parent < 0: a root node). Returns its index.
inline unsigned int AddNode(Kinema::Actor* actor, const char* name, int parent, const KCore::TVector3<float>& pos,
                            const KCore::TQuaternion<float>& rot = KCore::TQuaternion<float>()) {
    const unsigned int index = actor->GetNumNodes();
    actor->GetTransformData().AddTransform();
    actor->GetTransformData().GetOrgTransforms()[index] = Kinema::LocalTransform(pos, rot);
    Kinema::Node* node = new Kinema::Node(name, actor);
    node->SetNodeIndex(index);
    actor->AddNode(node);
    if (parent >= 0) {
        node->SetParentIndex(static_cast<unsigned int>(parent));
        actor->GetNode(static_cast<unsigned int>(parent))->AddChild(index);
    } else {
        actor->AddRootNode(index);
    }
    return index;
}

// Keeps what a motion event handler receives, one line each: fired events as "event <time>
// start|end <parameter>" (time "%g"), every other call by its name ("OnHasLooped"), with the
// motion instance it concerns (null for the motion and actor calls).
class RecordingMotionHandler : public Kinema::MotionEventHandler {
public:
    void ProcessEvent(float time, unsigned int, const char* parameter, Kinema::ActorInstance*,
                      Kinema::MotionInstance* instance, bool isEventStart) override {
        char line[96];
        std::snprintf(line, sizeof line, "event %g %s %s", time, isEventStart ? "start" : "end", parameter);
        Add(line, instance);
    }
    void OnPlayMotion(Kinema::Motion*, Kinema::PlayBackInfo*) override { Add("OnPlayMotion", nullptr); }
    void OnStartMotionInstance(Kinema::MotionInstance* m, Kinema::PlayBackInfo*) override { Add("OnStartMotionInstance", m); }
    void OnDeleteMotionInstance(Kinema::MotionInstance* m) override { Add("OnDeleteMotionInstance", m); }
    void OnStop(Kinema::MotionInstance* m) override { Add("OnStop", m); }
    void OnHasLooped(Kinema::MotionInstance* m) override { Add("OnHasLooped", m); }
    void OnHasReachedMaxNumLoops(Kinema::MotionInstance* m) override { Add("OnHasReachedMaxNumLoops", m); }
    void OnHasReachedMaxPlayTime(Kinema::MotionInstance* m) override { Add("OnHasReachedMaxPlayTime", m); }
    void OnIsFrozenAtLastFrame(Kinema::MotionInstance* m) override { Add("OnIsFrozenAtLastFrame", m); }
    void OnChangedPauseState(Kinema::MotionInstance* m) override { Add("OnChangedPauseState", m); }
    void OnChangedActiveState(Kinema::MotionInstance* m) override { Add("OnChangedActiveState", m); }
    void OnStartBlending(Kinema::MotionInstance* m) override { Add("OnStartBlending", m); }
    void OnStopBlending(Kinema::MotionInstance* m) override { Add("OnStopBlending", m); }
    void OnQueueMotionInstance(Kinema::MotionInstance* m, Kinema::PlayBackInfo*) override {
        Add("OnQueueMotionInstance", m);
    }

    // How many calls of that name (or event lines) there were.
    long Count(const std::string& what) const { return std::count(mCalls.begin(), mCalls.end(), what); }
    // The event lines only.
    std::vector<std::string> Events() const {
        std::vector<std::string> events;
        for (const std::string& call : mCalls)
            if (call.compare(0, 6, "event ") == 0) events.push_back(call);
        return events;
    }
    void Clear() {
        mCalls.clear();
        mInstances.clear();
    }

    std::vector<std::string> mCalls;
    std::vector<Kinema::MotionInstance*> mInstances;

private:
    void Add(const std::string& what, Kinema::MotionInstance* instance) {
        mCalls.push_back(what);
        mInstances.push_back(instance);
    }
};

// A deformer of a given type that appends "<label> update", "<label> reinit" and
// "<label> deleted" to a shared log; its clones carry the label with a "'" added.
class RecordingDeformer : public Kinema::MeshDeformer {
public:
    RecordingDeformer(Kinema::Mesh* mesh, unsigned int type, std::string label, std::vector<std::string>* log)
        : MeshDeformer(mesh), mType(type), mLabel(std::move(label)), mLog(log) {}
    ~RecordingDeformer() override { mLog->push_back(mLabel + " deleted"); }
    void Update(Kinema::ActorInstance*, Kinema::Node*, float) override { mLog->push_back(mLabel + " update"); }
    void Reinitialize(Kinema::Actor*) override { mLog->push_back(mLabel + " reinit"); }
    Kinema::MeshDeformer* Clone(Kinema::Mesh* mesh, Kinema::Actor*) override {
        return new RecordingDeformer(mesh, mType, mLabel + "'", mLog);
    }
    unsigned int GetType() const override { return mType; }
    unsigned int GetSubType() const override { return 1; }
    const std::string& GetLabel() const { return mLabel; }

private:
    unsigned int mType;
    std::string mLabel;
    std::vector<std::string>* mLog;
};

}  // namespace fctest
