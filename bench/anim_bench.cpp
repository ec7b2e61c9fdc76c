// Character animation.
//
// BM_AnimSkin: the coach's body (about 10,000 vertices, 4 influences each) skinned once per
// iteration, positions and normals, posed by "wave"; time per frame, vertices per second, and
// x_naive: a naive loop that builds each influence's matrix for every vertex, its time over ours
// (both in this thread's processor time).
// BM_AnimMorph: the head's morph deformer with "blink" and "smile" at half weight.
//
// BM_AnimDecompose: ns per matrix decomposition on random affine matrices.
// BM_AnimWholeUpdate: the coach's whole update of a frame as the game runs it (layers, blink,
// look-at on the head and eyes, matrices, morphs and skinning) on one core; goal 500 us, the
// counter x_budget its time over that budget.
//
// BM_AnimSampleBlend: the coach (62 nodes) with three layers, a looping exercise ("squat",
// non-mixing), a mixing arm motion ("wave") and an additive breathing idle ("breathe"), updated
// one frame (1/60 s) per iteration on one core: the layers' clocks, sampling, blends, local and
// world matrices (ActorInstance::UpdateTransformations). Reports the time per frame, node samples
// per second (enabled nodes x layers per frame) and x_naive: the time of a naive reference over
// ours for the same frames. The reference searches every key from the first one each frame,
// interpolates rotations spherically and rebuilds every local matrix.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "animation/core/kmath.h"
#include "animation/core/matrixdecomposer.h"
#include "animation/library/actor.h"
#include "animation/library/actorinstance.h"
#include "animation/library/kinema.h"
#include "animation/library/localtransform.h"
#include "animation/library/lookatcontroller.h"
#include "animation/library/mesh.h"
#include "animation/library/meshdeformer.h"
#include "animation/library/motioninstance.h"
#include "animation/library/motionsystem.h"
#include "animation/library/node.h"
#include "animation/library/playbackinfo.h"
#include "animation/library/pmorphmotion.h"
#include "animation/library/pmorphsetup.h"
#include "animation/library/pmorphtarget.h"
#include "animation/library/skeletalmotion.h"
#include "animation/library/skinninglayer.h"
#include "animation/library/transformdata.h"
#include "animation/library/vertexlayer.h"
#include "tools/lib/anim/coach.h"
#include "tools/lib/anim/coach_morphs.h"
#include "tools/lib/anim/coach_motions.h"
#include "tools/lib/anim/library_scope.h"

namespace {

typedef KCore::TVector3<float> Vec3;
typedef KCore::TQuaternion<float> Quat;
typedef KCore::TMatrix<float> Matrix;

constexpr float kFrame = 1.0f / 60.0f;

struct LayerPlay {
    const char* motion;
    bool mix, additive;
};
const LayerPlay kLayers[] = {{"squat", false, false}, {"wave", true, false}, {"breathe", true, true}};

// How a benchmark layer plays: at once, mixing or additive as listed, at its priority.
Kinema::PlayBackInfo LayerInfo(const LayerPlay& play, unsigned int priority) {
    Kinema::PlayBackInfo info;
    info.mBlendInTime = 0.0f;
    info.mMix = play.mix;
    info.mBlendMode = play.additive ? Kinema::PlayBackInfo::BLEND_ADDITIVE : Kinema::PlayBackInfo::BLEND_OVERWRITE;
    info.mPriorityLevel = priority;
    return info;
}

// The naive reference: one layer's motion, its clock and its node links.
struct NaiveLayer {
    Kinema::SkeletalMotion* motion;
    LayerPlay play;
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
            if (layer.play.additive) {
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
    for (const LayerPlay& play : kLayers) {
        motions.emplace_back(coach::BuildMotion(play.motion));
        Kinema::PlayBackInfo info = LayerInfo(play, priority++);
        Kinema::MotionInstance* layer = instance->GetMotionSystem()->PlayMotion(motions.back().get(), &info);
        NaiveLayer reference{motions.back().get(), play, 0.0f, {}};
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

// Random affine matrices: a turn, a stretch along turned axes (0.2 to 4), a translation, every
// fourth mirrored.
std::vector<Matrix> RandomAffineMatrices(unsigned int count) {
    std::mt19937 rng(3);
    std::normal_distribution<float> n(0.0f, 1.0f);
    std::uniform_real_distribution<float> stretch(0.2f, 4.0f), coord(-100.0f, 100.0f);
    std::vector<Matrix> out;
    for (unsigned int i = 0; i < count; ++i) {
        Quat turn(n(rng), n(rng), n(rng), n(rng)), axes(n(rng), n(rng), n(rng), n(rng));
        Matrix k;
        k.SetScaleMatrix(Vec3(stretch(rng), stretch(rng), i % 4 == 3 ? -stretch(rng) : stretch(rng)));
        Matrix u = axes.Normalize().ToMatrix(), uT = u;
        uT.Transpose();
        Matrix m = uT * k * u * turn.Normalize().ToMatrix();
        m.SetTranslation(Vec3(coord(rng), coord(rng), coord(rng)));
        out.push_back(m);
    }
    return out;
}

// One decomposition per iteration over 1,024 random affine matrices; max_rounds is the most
// polar iterations any of them took.
void BM_AnimDecompose(benchmark::State& state) {
    const std::vector<Matrix> matrices = RandomAffineMatrices(1024);
    unsigned int i = 0, maxRounds = 0;
    for (auto _ : state) {
        const KCore::MatrixDecomposer parts(matrices[i++ & 1023]);
        benchmark::DoNotOptimize(parts.GetRotation());
        maxRounds = std::max(maxRounds, parts.GetPolarRounds());
    }
    state.counters["max_rounds"] = maxRounds;
}
BENCHMARK(BM_AnimDecompose)->Unit(benchmark::kNanosecond);

// The game's look-at settings for a bone: Euler limits, speed, and the post-rotation lining the
// bone's axes up with the look direction (a turn about X by -90 degrees, then the rows mixed).
struct LookBone {
    const char* node;
    Vec3 minimum, maximum;
    float speed, mix;
};

Matrix LookPostRotation(float mix) {
    Matrix p;
    p.SetRotationMatrixX(-KCore::Math::halfPi);
    const float c = static_cast<float>(std::cos(static_cast<double>(mix))),
                s = static_cast<float>(std::sin(static_cast<double>(mix)));
    for (int col = 0; col < 3; ++col) {
        const float r0 = p(0, col), r2 = p(2, col);
        p(0, col) = r0 * c - r2 * s;
        p(2, col) = r0 * s + r2 * c;
    }
    return p;
}

// The coach's whole update as the game runs it, one frame (1/60 s) per iteration on one core:
// three skeletal layers ("squat", "wave" mixing, "breathe" additive), "blink", look-at on the head
// and both eyes following a moving point, UpdateTransformations(dt, true), then
// UpdateMeshDeformers(dt) (morphs and skinning). The argument is the look-at weight in percent
// (100: the game's steady state; 50: the blend through the matrix decomposer, as while fading; 0:
// the controllers skipped, the update without look-at).
void BM_AnimWholeUpdate(benchmark::State& state) {
    coach::LibraryScope library;
    std::unique_ptr<Kinema::Actor> actor(coach::BuildCoach());
    std::vector<std::unique_ptr<Kinema::Motion>> motions;
    std::unique_ptr<Kinema::ActorInstance> instance(new Kinema::ActorInstance(actor.get(), Kinema::TransformData::CLONE_ALL));
    unsigned int priority = 0;
    for (const LayerPlay& play : kLayers) {
        motions.emplace_back(coach::BuildMotion(play.motion));
        Kinema::PlayBackInfo info = LayerInfo(play, priority++);
        instance->GetMotionSystem()->PlayMotion(motions.back().get(), &info);
    }
    motions.emplace_back(coach::BuildMorphMotion("blink"));
    Kinema::PlayBackInfo blink;
    blink.mBlendInTime = 0.0f;
    blink.mMix = true;
    blink.mPriorityLevel = priority++;
    instance->GetMotionSystem()->PlayMotion(motions.back().get(), &blink);

    const float h = KCore::Math::halfPi;
    const LookBone bones[] = {
        {coach::kHead, Vec3(-h / 7.5f, -h / 1.5f, 0), Vec3(1.1f * h, h / 1.1f, 0), 0.3f, -0.2f},
        {coach::kRightEye, Vec3(-2, -2, 0), Vec3(2, 2, 0), 2.0f, h / 10},
        {coach::kLeftEye, Vec3(-2, -2, 0), Vec3(2, 2, 0), 2.0f, h / 10},
    };
    std::vector<Kinema::LookAtController*> looks;
    for (const LookBone& bone : bones) {
        Kinema::Node* node = actor->FindNodeByID(Kinema::GenerateID(bone.node));
        auto* look = new Kinema::LookAtController(instance.get(), node->GetNodeIndex());
        look->SetInterpolationSpeed(bone.speed);
        look->SetWeight(static_cast<float>(state.range(0)) / 100.0f, 0.0f);
        look->SetPostRotation(LookPostRotation(bone.mix));
        look->SetEulerConstraints(bone.minimum, bone.maximum);
        look->SetConstraintType(Kinema::LookAtController::CONSTRAINT_ELLIPSE);
        instance->AddWorldSpaceController(look);
        looks.push_back(look);
    }

    float t = 0.0f;
    const std::clock_t start = std::clock();
    for (auto _ : state) {
        t += kFrame;
        const Vec3 goal(120.0f * std::sin(t), -400.0f, 150.0f + 40.0f * std::cos(0.7f * t));
        for (Kinema::LookAtController* look : looks) look->SetGoal(goal);
        instance->UpdateTransformations(kFrame, true);
        instance->UpdateMeshDeformers(kFrame);
        benchmark::DoNotOptimize(instance->GetTransformData().GetWorldMatrices());
    }
    // The processor time per frame over the 500 us budget (below 1: within it).
    const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    state.counters["x_budget"] = seconds / static_cast<double>(state.iterations()) / 500e-6;
    const Matrix* world = instance->GetTransformData().GetWorldMatrices();
    for (unsigned int i = 0; i < actor->GetNumNodes(); ++i)
        for (float v : world[i].m)
            if (!std::isfinite(v)) {
                state.SkipWithError("a world matrix is not finite");
                return;
            }
    instance.reset();
}
BENCHMARK(BM_AnimWholeUpdate)->Arg(100)->Arg(50)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
