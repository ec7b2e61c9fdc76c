// Character animation.
//
// BM_AnimSkin: the coach's body (about 10,000 vertices, 4 influences each) skinned once per
// iteration, positions and normals, posed by "wave"; time per frame, vertices per second, and
// x_naive: a naive loop that builds each influence's matrix for every vertex, its time over ours
// (both in this thread's processor time).
// BM_AnimMorph: the head's morph deformer with "blink" and "smile" at half weight.
//
// BM_AnimSampleBlend: the coach (62 nodes) with three layers, a looping exercise ("squat",
// non-mixing), a mixing arm motion ("wave") and an additive breathing idle ("breathe"), updated
// one frame (1/60 s) per iteration on one core: the layers' clocks, sampling, blends, local and
// world matrices (ActorInstance::UpdateTransformations). Reports the time per frame, node samples
// per second (enabled nodes x layers per frame) and x_naive: the time of a naive reference over
// ours for the same frames. The reference searches every key from the first one each frame,
// interpolates rotations spherically and rebuilds every local matrix.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "animation/library/actor.h"
#include "animation/library/actorinstance.h"
#include "animation/library/kinema.h"
#include "animation/library/localtransform.h"
#include "animation/library/mesh.h"
#include "animation/library/meshdeformer.h"
#include "animation/library/motioninstance.h"
#include "animation/library/motionsystem.h"
#include "animation/library/node.h"
#include "animation/library/playbackinfo.h"
#include "animation/library/pmorphsetup.h"
#include "animation/library/pmorphtarget.h"
#include "animation/library/skeletalmotion.h"
#include "animation/library/skinninglayer.h"
#include "animation/library/transformdata.h"
#include "animation/library/vertexlayer.h"
#include "tools/lib/anim/coach.h"
#include "tools/lib/anim/coach_motions.h"
#include "tools/lib/anim/library_scope.h"

namespace {

typedef KCore::TVector3<float> Vec3;
typedef KCore::TQuaternion<float> Quat;
typedef KCore::TMatrix<float> Matrix;

constexpr float kFrame = 1.0f / 60.0f;

struct LayerSpec {
    const char* motion;
    bool mix, additive;
};
const LayerSpec kLayers[] = {{"squat", false, false}, {"wave", true, false}, {"breathe", true, true}};

// The naive reference: one layer's motion, its clock and its node links.
struct NaiveLayer {
    Kinema::SkeletalMotion* motion;
    LayerSpec spec;
    float time = 0.0f;
    std::vector<int> links;  // per node: the sub-motion, -1 for none
};

// Linear search from the first key; keys are stored as the library stores them.
template <typename Track>
unsigned short SearchFromFirst(const Track& track, float t, float* u) {
    const unsigned short n = track.GetNumKeys();
    for (unsigned short k = 0; k + 1 < n; ++k)
        if (t < track.GetKey(k + 1).GetTime()) {
            const float t0 = track.GetKey(k).GetTime();
            *u = (t - t0) / (track.GetKey(k + 1).GetTime() - t0);
            return k;
        }
    *u = 0.0f;
    return static_cast<unsigned short>(n - 1);
}

Kinema::LocalTransform NaiveSample(const Kinema::SkeletalSubMotion& sub, float t) {
    Kinema::LocalTransform out(sub.GetPosePos(), sub.GetPoseRot());
    float u;
    if (const Kinema::Vector3KeyTrack* pos = sub.GetPosTrack()) {
        const unsigned short k = SearchFromFirst(*pos, t, &u);
        const Vec3 a = pos->GetKey(k).GetValue();
        out.mPosition = k + 1 < pos->GetNumKeys() ? a * (1 - u) + pos->GetKey(k + 1).GetValue() * u : a;
    }
    if (const Kinema::QuaternionKeyTrack* rot = sub.GetRotTrack()) {
        const unsigned short k = SearchFromFirst(*rot, t, &u);
        const Quat a = rot->GetKey(k).GetValue();
        out.mRotation = k + 1 < rot->GetNumKeys() ? a.Slerp(rot->GetKey(k + 1).GetValue(), u).Normalize() : a;
    }
    return out;
}

// One frame of the reference: every layer over the bind pose, then every matrix.
void NaiveFrame(Kinema::Actor& actor, std::vector<NaiveLayer>& layers, std::vector<Kinema::LocalTransform>& pose,
                std::vector<Matrix>& local, std::vector<Matrix>& world) {
    const unsigned int n = actor.GetNumNodes();
    const Kinema::LocalTransform* bind = actor.GetTransformData().GetOrgTransforms();
    for (unsigned int i = 0; i < n; ++i) pose[i] = bind[i];
    for (NaiveLayer& layer : layers) {
        layer.time = std::fmod(layer.time + kFrame, layer.motion->GetMaxTime());
        for (unsigned int i = 0; i < n; ++i) {
            if (layer.links[i] < 0) continue;
            const Kinema::LocalTransform s = NaiveSample(*layer.motion->GetSubMotion(layer.links[i]), layer.time);
            if (layer.spec.additive) {
                pose[i].mRotation = (pose[i].mRotation * (bind[i].mRotation.Inverse() * s.mRotation)).Normalize();
                pose[i].mPosition += s.mPosition - bind[i].mPosition;
            } else {
                pose[i] = s;
            }
        }
    }
    for (unsigned int i = 0; i < n; ++i) {
        local[i].SetRotationTranslationMatrix(pose[i].mRotation, pose[i].mPosition);
        const unsigned int parent = actor.GetNode(i)->GetParentIndex();
        world[i] = parent == Kinema::Node::kNone ? local[i] : local[i] * world[parent];
    }
}

void BM_AnimSampleBlend(benchmark::State& state) {
    coach::LibraryScope library;
    std::unique_ptr<Kinema::Actor> actor(coach::BuildCoach());
    std::vector<std::unique_ptr<Kinema::SkeletalMotion>> motions;
    std::unique_ptr<Kinema::ActorInstance> instance(new Kinema::ActorInstance(actor.get(), Kinema::TransformData::CLONE_ALL));
    std::vector<NaiveLayer> naive;
    unsigned int priority = 0;
    for (const LayerSpec& spec : kLayers) {
        motions.emplace_back(coach::BuildMotion(spec.motion));
        Kinema::PlayBackInfo info;
        info.mBlendInTime = 0.0f;
        info.mMix = spec.mix;
        info.mBlendMode = spec.additive ? Kinema::PlayBackInfo::BLEND_ADDITIVE : Kinema::PlayBackInfo::BLEND_OVERWRITE;
        info.mPriorityLevel = priority++;
        Kinema::MotionInstance* layer = instance->GetMotionSystem()->PlayMotion(motions.back().get(), &info);
        NaiveLayer reference{motions.back().get(), spec};
        for (unsigned int i = 0; i < actor->GetNumNodes(); ++i) {
            const unsigned short link = layer->GetMotionLink(i);
            reference.links.push_back(link == Kinema::MotionInstance::kNoLink ? -1 : link);
        }
        naive.push_back(reference);
    }

    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
        instance->UpdateTransformations(kFrame, true);
        benchmark::DoNotOptimize(instance->GetTransformData().GetWorldMatrices());
    }
    const double ours = std::chrono::duration<double>(Clock::now() - start).count();

    const unsigned int n = actor->GetNumNodes();
    std::vector<Kinema::LocalTransform> pose(n);
    std::vector<Matrix> local(n), world(n);
    const Clock::time_point naiveStart = Clock::now();
    for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) {
        NaiveFrame(*actor, naive, pose, local, world);
        benchmark::DoNotOptimize(world.data());
    }
    const double reference = std::chrono::duration<double>(Clock::now() - naiveStart).count();

    // Both reach the same pose (spherical and normalised linear interpolation differ a little).
    const Matrix* ourWorld = instance->GetTransformData().GetWorldMatrices();
    for (unsigned int i = 0; i < n; ++i)
        if ((ourWorld[i].GetTranslation() - world[i].GetTranslation()).Length() > 0.05f) {
            state.SkipWithError("the naive reference reaches another pose");
            break;
        }
    state.counters["node_samples"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * instance->GetNumEnabledNodes() * std::size(kLayers),
        benchmark::Counter::kIsRate);
    state.counters["x_naive"] = ours > 0 ? reference / ours : 0.0;
    instance.reset();
}
BENCHMARK(BM_AnimSampleBlend)->Unit(benchmark::kMicrosecond);

// This thread's processor time in seconds (the machine may be shared).
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

// The coach waving at 0.5 s, its mesh deformers run once.
struct PosedCoachBench {
    coach::LibraryScope library;
    std::unique_ptr<Kinema::Actor> actor{coach::BuildCoach()};
    std::unique_ptr<Kinema::SkeletalMotion> wave{coach::BuildMotion("wave")};
    std::unique_ptr<Kinema::ActorInstance> instance{
        new Kinema::ActorInstance(actor.get(), Kinema::TransformData::CLONE_ALL)};

    PosedCoachBench() {
        Kinema::PlayBackInfo info;
        info.mBlendInTime = 0.0f;
        instance->GetMotionSystem()->PlayMotion(wave.get(), &info);
        for (int i = 0; i < 30; ++i) instance->UpdateTransformations(kFrame, true);
        actor->UpdateMeshDeformers(instance.get(), kFrame);
    }
    ~PosedCoachBench() { instance.reset(); }
    Kinema::Node* MeshNode(const std::string& name) const {
        return actor->FindNodeByID(Kinema::GenerateID(name.c_str()));
    }
};

// The naive skinning loop: each influence's matrix built for every vertex.
void NaiveSkin(const Kinema::Mesh& mesh, Kinema::SkinningInfoVertexAttributeLayer& skin, const Matrix* world,
               const Matrix* invBind, const Matrix& toMesh, Vec3* outPos, Vec3* outNrm) {
    const auto* pos = static_cast<const Vec3*>(mesh.FindVertexData(Kinema::LAYERTYPE_POSITIONS));
    const auto* nrm = static_cast<const Vec3*>(mesh.FindVertexData(Kinema::LAYERTYPE_NORMALS));
    const auto* org = static_cast<const unsigned int*>(mesh.FindVertexData(Kinema::LAYERTYPE_ORGVTXNUMBERS));
    for (unsigned int v = 0; v < mesh.GetNumVertices(); ++v) {
        Vec3 p, n;
        for (unsigned int i = 0; i < skin.GetNumInfluences(org[v]); ++i) {
            const Kinema::SkinInfluence& inf = skin.GetInfluence(org[v], i);
            const Matrix m = invBind[inf.mNodeNr] * world[inf.mNodeNr] * toMesh;
            p += m.Mul(pos[v]) * inf.mWeight;
            n += m.Mul3x3(nrm[v]) * inf.mWeight;
        }
        outPos[v] = p;
        outNrm[v] = n;
    }
}

// Skinning of the coach's body (positions and normals): time per frame, vertices per second, and
// x_naive, the naive loop's time over ours.
void BM_AnimSkin(benchmark::State& state) {
    PosedCoachBench coachBench;
    Kinema::Node* body = coachBench.MeshNode(coach::BodyNode(coach::Options()));
    Kinema::Mesh* mesh = body->GetMesh(0).GetPointer();
    Kinema::MeshDeformer* skinning = body->GetMeshDeformerStack(0)->FindDeformerByType(Kinema::DEFORMER_SOFTSKIN);
    Kinema::ActorInstance* instance = coachBench.instance.get();
    const double start = ThreadSeconds();
    for (auto _ : state) {
        skinning->Update(instance, body, kFrame);
        benchmark::DoNotOptimize(mesh->GetOutPositions());
    }
    const double ours = ThreadSeconds() - start;

    auto* skin = static_cast<Kinema::SkinningInfoVertexAttributeLayer*>(
        mesh->FindSharedVertexAttributeLayer(Kinema::SHAREDLAYERTYPE_SKINNINGINFO));
    const Kinema::TransformData& data = instance->GetTransformData();
    std::vector<Vec3> pos(mesh->GetNumVertices()), nrm(mesh->GetNumVertices());
    const double naiveStart = ThreadSeconds();
    for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) {
        Matrix toMesh = data.GetWorldMatrices()[body->GetNodeIndex()];
        toMesh.Inverse();
        NaiveSkin(*mesh, *skin, data.GetWorldMatrices(), data.GetInvBindMatrices(), toMesh, pos.data(), nrm.data());
        benchmark::DoNotOptimize(pos.data());
    }
    const double reference = ThreadSeconds() - naiveStart;
    for (unsigned int v = 0; v < mesh->GetNumVertices(); ++v)
        if ((pos[v] - mesh->GetOutPositions()[v]).Length() > 1e-3f) {
            state.SkipWithError("the naive loop skins elsewhere");
            break;
        }
    state.counters["vertices"] = benchmark::Counter(static_cast<double>(state.iterations()) * mesh->GetNumVertices(),
                                                    benchmark::Counter::kIsRate);
    state.counters["x_naive"] = ours > 0 ? reference / ours : 0.0;
}
BENCHMARK(BM_AnimSkin)->Unit(benchmark::kMicrosecond);

// The morph deformer of the coach's head with "blink" and "smile" at half weight: the originals
// restored, then both targets' records added. Time per frame and records per second.
void BM_AnimMorph(benchmark::State& state) {
    PosedCoachBench coachBench;
    Kinema::Node* head = coachBench.MeshNode(coach::HeadNode(coach::Options()));
    Kinema::MeshDeformer* morph = head->GetMeshDeformerStack(0)->FindDeformerByType(Kinema::DEFORMER_PMORPH);
    Kinema::ActorInstance* instance = coachBench.instance.get();
    Kinema::PMorphSetup* setup = coachBench.actor->GetMorphSetup(0).GetPointer();
    Kinema::PMorphSetupInstance& weights = instance->GetMorphSetupInstance();
    unsigned int records = 0;
    for (const char* name : {coach::kMorphBlink, coach::kMorphSmile}) {
        auto* target = static_cast<Kinema::PMorphTargetStandard*>(setup->FindMorphTargetByNameNoCase(name));
        weights.GetMorphTarget(weights.FindMorphTargetIndexByID(target->GetID())).mWeight = 0.5f;
        for (unsigned int d = 0; d < target->GetNumDeformDatas(); ++d) records += target->GetDeformData(d)->mNumVerts;
    }
    for (auto _ : state) {
        morph->Update(instance, head, kFrame);
        benchmark::DoNotOptimize(head->GetMesh(0)->FindVertexData(Kinema::LAYERTYPE_POSITIONS));
    }
    state.counters["records"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * records, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AnimMorph)->Unit(benchmark::kMicrosecond);

}  // namespace
