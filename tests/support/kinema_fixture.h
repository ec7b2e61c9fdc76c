// Tests of the animation library: a fixture that starts the animation core library and the
// animation library on the counting hooks and checks at the end that everything was freed, and
// a deformer that records what runs.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animation/core/system.h"
#include "animation/library/kinema.h"
#include "animation/library/meshdeformer.h"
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
