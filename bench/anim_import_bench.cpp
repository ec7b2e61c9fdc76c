// Animation file import, through the game's importer with the game's axis conversion:
//   - megabytes per second of a large skeletal motion (100 sub-motions of 2,000 position and
//     2,000 rotation keys, one sub-motions chunk) in each byte order; rotations are packed into
//     16 bits on the way;
//   - milliseconds per load of a large actor: one mesh of 50,000 vertices (positions, normals,
//     tangents, two UV sets, colours, original vertex numbers), its skin (4 to 8 influences a
//     vertex) in version 1 or 3, and 40 morph targets of 5,000 to 10,000 deltas each (every delta
//     decoded, converted and encoded again);
//   - the skin alone, version 1 (inserted influence by influence) against version 3 (tables
//     copied): the counter "v1/v3" is the ratio of their load times.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "animation/core/memoryfile.h"
#include "bench/bench_quick.h"
#include "animation/library/skeletalmotion.h"
#include "tools/lib/anim/anim_load.h"
#include "tools/lib/anim/animfile_writer.h"

namespace {

// 50,000 vertices and 40 targets; a hundredth of the vertices and 4 targets in the quick pass.
const uint32_t kGridU = BenchQuick() ? 25 : 250, kGridV = BenchQuick() ? 20 : 200;
constexpr uint32_t kNodes = 32;
constexpr uint32_t kMeshNode = kNodes - 1;
const int kTargets = BenchQuick() ? 4 : 40;

std::vector<uint8_t> LargeMotion(KCore::Endian::EEndianType endian) {
    std::vector<animfile::SubMotionRecord> subs(100);
    for (size_t s = 0; s < subs.size(); ++s) {
        subs[s].name = "node" + std::to_string(s);
        for (int k = 0; k < 2000; ++k) {
            const float t = k / 30.0f, a = std::sin(t + s);
            subs[s].posKeys.push_back({t, animfile::Vec3(a, 2 * a, 3 * a)});
            subs[s].rotKeys.push_back({t, animfile::Quat(std::sin(a / 2), 0, 0, std::cos(a / 2))});
        }
    }
    animfile::Writer writer(animfile::FILE_MOTION, endian);
    writer.SubMotionsChunk(subs);
    return writer.GetFile().bytes;
}

// A cylinder of kGridU x kGridV vertices, two sub-meshes (lower and upper half).
animfile::MeshRecord LargeMesh() {
    animfile::MeshRecord mesh;
    mesh.node = kMeshNode;
    mesh.numVerts = mesh.numOrgVerts = kGridU * kGridV;
    animfile::VertexLayerRecord pos{0, 0, true, {}, {}, {}}, nrm{1, 0, true, {}, {}, {}}, tan{2, 0, false, {}, {}, {}};
    animfile::VertexLayerRecord uv0{3, 0, false, {}, {}, {}}, uv1{3, 0, false, {}, {}, {}};
    animfile::VertexLayerRecord col{4, 0, false, {}, {}, {}}, org{5, 0, false, {}, {}, {}};
    for (uint32_t v = 0; v < kGridV; ++v)
        for (uint32_t u = 0; u < kGridU; ++u) {
            const float a = 6.2831853f * u / kGridU, z = 100.0f * v / kGridV;
            pos.values.insert(pos.values.end(), {20 * std::cos(a), 20 * std::sin(a), z});
            nrm.values.insert(nrm.values.end(), {std::cos(a), std::sin(a), 0});
            tan.values.insert(tan.values.end(), {-std::sin(a), std::cos(a), 0, 1});
            uv0.values.insert(uv0.values.end(), {float(u) / kGridU, float(v) / kGridV});
            uv1.values.insert(uv1.values.end(), {float(v) / kGridV, float(u) / kGridU});
            col.words.push_back(0xFF808080u);
            org.words.push_back(v * kGridU + u);
        }
    mesh.layers = {pos, nrm, tan, uv0, uv1, col, org};
    for (uint32_t half = 0; half < 2; ++half) {
        animfile::SubMeshRecord sub;
        sub.material = 0;
        sub.numVertices = kGridU * kGridV / 2;
        const uint32_t rows = kGridV / 2;
        for (uint32_t v = 0; v + 1 < rows; ++v)
            for (uint32_t u = 0; u + 1 < kGridU; ++u) {
                const uint32_t a = v * kGridU + u, b = a + 1, c = a + kGridU, d = c + 1;
                sub.indices.insert(sub.indices.end(), {a, b, d, a, d, c});
            }
        for (uint32_t n = 0; n < kMeshNode; ++n) sub.bones.push_back(n);
        mesh.subMeshes.push_back(sub);
    }
    return mesh;
}

// 4 to 8 influences a vertex on the nodes along the cylinder's height.
animfile::SkinRecord LargeSkin() {
    animfile::SkinRecord skin;
    skin.node = kMeshNode;
    skin.localBones = kMeshNode;
    for (uint32_t o = 0; o < kGridU * kGridV; ++o) {
        const uint32_t count = 4 + o % 5, first = (o / kGridU) * (kMeshNode - 8) / kGridV;
        std::vector<animfile::InfluenceRecord> row;
        for (uint32_t i = 0; i < count; ++i) row.push_back({1.0f / count, static_cast<uint16_t>(first + i)});
        skin.vertices.push_back(row);
    }
    return skin;
}

std::vector<animfile::MorphTargetRecord> LargeMorphs() {
    std::vector<animfile::MorphTargetRecord> targets;
    for (int t = 0; t < kTargets; ++t) {
        animfile::MorphTargetRecord target;
        target.name = "morph" + std::to_string(t);
        animfile::DeformDataRecord deform;
        deform.node = kMeshNode;
        deform.minimum = -2.0f;
        deform.maximum = 3.0f;
        const uint32_t count = BenchQuick() ? 50 : 5000 + 125 * t;
        for (uint32_t k = 0; k < count; ++k) {
            const uint16_t s = static_cast<uint16_t>((k * 2654435761u + t) >> 16);
            deform.deltas.push_back({{s, static_cast<uint16_t>(s ^ 0x5555), static_cast<uint16_t>(s / 3)},
                                     {static_cast<uint8_t>(s), 128, static_cast<uint8_t>(s >> 8)},
                                     {128, static_cast<uint8_t>(s), 128},
                                     (k * 7 + t * 977) % (kGridU * kGridV)});
        }
        target.deforms = {deform};
        targets.push_back(target);
    }
    return targets;
}

animfile::Writer Skeleton() {
    animfile::Writer writer(animfile::FILE_ACTOR, KCore::Endian::ENDIAN_LITTLE);
    std::vector<animfile::NodeRecord> nodes(kNodes);
    for (uint32_t i = 0; i < kNodes; ++i) {
        nodes[i].name = "node" + std::to_string(i);
        nodes[i].parent = i && i < kMeshNode ? i - 1 : 0xFFFFFFFFu;
        nodes[i].numChildren = i + 1 < kMeshNode ? 1 : 0;
        nodes[i].position = animfile::Vec3(0, 0, i ? 100.0f / kMeshNode : 0);
    }
    writer.NodesChunk(nodes);
    animfile::StdMaterialRecord material;
    material.name = "skin";
    writer.StdMaterialChunk(1, material, 0);
    return writer;
}

std::vector<uint8_t> LargeActor(unsigned int skinVersion, bool morphs) {
    animfile::Writer writer = Skeleton();
    writer.MeshChunk(LargeMesh(), kNodes, 1);
    writer.SkinningChunk(skinVersion, LargeSkin(), kNodes);
    if (morphs) writer.MorphTargetsChunk(0, LargeMorphs(), kNodes, 1);
    return writer.GetFile().bytes;
}

double LoadSeconds(const std::vector<uint8_t>& bytes, benchmark::State& state) {
    const auto start = std::chrono::steady_clock::now();
    const animfile::AnimLoad load(bytes, animfile::FILE_ACTOR);
    const auto end = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(load.actor);
    if (!load.complete()) state.SkipWithError(load.report.mReason);
    return std::chrono::duration<double>(end - start).count();
}

void BM_ImportLargeMotion(benchmark::State& state) {
    animfile::ImportScope scope;
    const KCore::Endian::EEndianType endian = state.range(0) ? KCore::Endian::ENDIAN_BIG : KCore::Endian::ENDIAN_LITTLE;
    const std::vector<uint8_t> bytes = LargeMotion(endian);
    for (auto _ : state) {
        const animfile::AnimLoad load(bytes, animfile::FILE_MOTION);
        benchmark::DoNotOptimize(load.motion);
        if (!load.complete()) state.SkipWithError(load.report.mReason);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
    state.SetLabel(endian == KCore::Endian::ENDIAN_BIG ? "big-endian" : "little-endian");
}
BENCHMARK(BM_ImportLargeMotion)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The whole large actor, its skin in version 1 or 3.
void BM_ImportLargeActor(benchmark::State& state) {
    animfile::ImportScope scope;
    const unsigned int version = static_cast<unsigned int>(state.range(0));
    const std::vector<uint8_t> bytes = LargeActor(version, true);
    for (auto _ : state) {
        const animfile::AnimLoad load(bytes, animfile::FILE_ACTOR);
        benchmark::DoNotOptimize(load.actor);
        if (!load.complete()) state.SkipWithError(load.report.mReason);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
    state.SetLabel("skin v" + std::to_string(version));
}
BENCHMARK(BM_ImportLargeActor)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

// The mesh and its skin without morph targets, version 1 against version 3 in each iteration.
void BM_ImportSkinV1AgainstV3(benchmark::State& state) {
    animfile::ImportScope scope;
    const std::vector<uint8_t> v1 = LargeActor(1, false), v3 = LargeActor(3, false);
    double seconds1 = 0, seconds3 = 0;
    for (auto _ : state) {
        seconds1 += LoadSeconds(v1, state);
        seconds3 += LoadSeconds(v3, state);
    }
    state.counters["v1_ms"] = 1000 * seconds1 / state.iterations();
    state.counters["v3_ms"] = 1000 * seconds3 / state.iterations();
    state.counters["v1/v3"] = seconds3 > 0 ? seconds1 / seconds3 : 0;
}
BENCHMARK(BM_ImportSkinV1AgainstV3)->Unit(benchmark::kMillisecond);

}  // namespace
