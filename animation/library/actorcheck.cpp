/*
 * Decides whether the indices and counts inside an actor agree with each other.
 * CheckActorStructure builds a short-lived Checker that runs four passes in a fixed order: levels,
 * nodes, meshes, morph setups. The order matters, because a later pass indexes with what an
 * earlier one has proved, such as a node being present or having enough levels of detail. The
 * first broken rule formats its message into the caller's string, and its false travels straight
 * back up through the passes, so the rest of the actor is left unread.
 */
#include "animation/library/actorcheck.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "animation/library/actor.h"
#include "animation/library/mesh.h"
#include "animation/library/meshdeformer.h"
#include "animation/library/node.h"
#include "animation/library/nodegroup.h"
#include "animation/library/pmorphsetup.h"
#include "animation/library/pmorphtarget.h"
#include "animation/library/skinninglayer.h"
#include "animation/library/submesh.h"
#include "animation/library/vertexlayer.h"

namespace Kinema {

namespace {

// Bytes one attribute of a per-vertex layer type needs (0: not interpreted here).
unsigned int NeededAttributeSize(unsigned int type) {
    // A result of 0 makes CheckMesh compare just the layer's attribute count and skip its size and
    // data. The other sizes are minimums: a position layer with 16-byte attributes passes, one
    // with 8 fails. Original vertex numbers need 4 because CheckMesh reads them as unsigned int.
    switch (type) {
        case LAYERTYPE_POSITIONS:
        case LAYERTYPE_NORMALS: return 12;
        case LAYERTYPE_TANGENTS: return 16;
        case LAYERTYPE_UVCOORDS: return 8;
        case LAYERTYPE_ORGVTXNUMBERS: return 4;
        default: return 0;
    }
}

// The checks share one convention: true means go on, false means stop, and by the time false comes
// back the message has already been written.
class Checker {
public:
    // The node count is read once and serves as the limit for the node indices in all passes, so
    // nodes must not be added or removed during the run. A null reason is allowed and just drops
    // the message.
    Checker(Actor& actor, KCore::String* reason) : mActor(actor), mReason(reason), mNumNodes(actor.GetNumNodes()) {}

    // Keep CheckLevels first, since it proves that there is a material list and a morph setup
    // entry per level, and CheckNodes ahead of the other two, which call methods on nodes without
    // a null test.
    bool Run() { return CheckLevels() && CheckNodes() && CheckMeshes() && CheckMorphSetups(); }

private:
    // Returns false in every case, so that a check can end with return Fail(...). In the format
    // attribute the hidden this counts as argument 1, which makes the format argument 2 and the
    // first value argument 3.
    bool Fail(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        if (!mReason) return false;
        // vsnprintf cuts the message at 511 characters plus the terminator, so a long name out of
        // the actor shortens the text instead of overrunning the buffer. strlen then measures what
        // was really written.
        char text[512];
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        mReason->Copy(text, static_cast<unsigned int>(std::strlen(text)));
        return false;
    }
    // Needs a node that is present: CheckNodes tests for null before its first use, and
    // CheckMeshes runs after that pass has succeeded.
    const char* NodeName(unsigned int i) const { return mActor.GetNode(i)->GetName(); }

    bool CheckLevels() {
        const unsigned int lods = mActor.GetNumLODLevels();
        if (lods == 0) return Fail("the actor has no level of detail");
        // More lists than levels are accepted. Fewer are not, since CheckMesh and CheckMorphSetups
        // index by level with no test of their own.
        if (mActor.GetNumMaterialLists() < lods)
            return Fail("the actor has %u levels of detail but %u material lists", lods, mActor.GetNumMaterialLists());
        if (mActor.GetNumMorphSetupEntries() < lods)
            return Fail("the actor has %u levels of detail but %u morph setup entries", lods,
                        mActor.GetNumMorphSetupEntries());
        if (mActor.GetTransformData().GetNumTransforms() < mNumNodes)
            return Fail("the bind pose holds %u transforms for %u nodes", mActor.GetTransformData().GetNumTransforms(),
                        mNumNodes);
        return true;
    }

    bool CheckNodes() {
        for (unsigned int i = 0; i < mNumNodes; ++i) {
            const Node* node = mActor.GetNode(i);
            if (!node) return Fail("node %u is missing", i);
            if (node->GetNodeIndex() != i)
                return Fail("node %u \"%s\" says it is node %u", i, NodeName(i), node->GetNodeIndex());
            const unsigned int parent = node->GetParentIndex();
            // Tested ahead of the order rule to give the clearer message: with 10 nodes, node 4
            // naming parent 12 is reported as beyond the nodes, though the next test would refuse
            // it too.
            if (parent != Node::kNone && parent >= mNumNodes)
                return Fail("node %u \"%s\": its parent %u is beyond the %u nodes", i, NodeName(i), parent, mNumNodes);
            // A node naming itself fails as well (4 >= 4). Parents strictly below their children
            // rule out cycles in the parent links and let a single pass in index order compute
            // world matrices, each from a parent already done.
            if (parent != Node::kNone && parent >= i)
                return Fail("node %u \"%s\": its parent %u does not come before it", i, NodeName(i), parent);
            for (unsigned int c = 0; c < node->GetNumChildNodes(); ++c)
                if (node->GetChildIndex(c) >= mNumNodes)
                    return Fail("node %u \"%s\": its child %u is beyond the %u nodes", i, NodeName(i),
                                node->GetChildIndex(c), mNumNodes);
            // The later passes ask a node for its meshes at each level of the actor. Extra levels
            // on a node are accepted.
            if (node->GetNumLODs() < mActor.GetNumLODLevels())
                return Fail("node %u \"%s\" has %u levels of detail, the actor %u", i, NodeName(i), node->GetNumLODs(),
                            mActor.GetNumLODLevels());
        }
        for (unsigned int r = 0; r < mActor.GetNumRootNodes(); ++r)
            if (mActor.GetRootNode(r) >= mNumNodes)
                return Fail("root node %u is beyond the %u nodes", mActor.GetRootNode(r), mNumNodes);
        const unsigned int repositioning = mActor.GetRepositioningNodeIndex();
        if (repositioning != Actor::kNone && repositioning >= mNumNodes)
            return Fail("the repositioning node %u is beyond the %u nodes", repositioning, mNumNodes);
        for (unsigned short g = 0; g < mActor.GetNumNodeGroups(); ++g) {
            const NodeGroup* group = mActor.GetNodeGroup(g);
            for (unsigned short k = 0; k < group->GetNumNodes(); ++k)
                if (group->GetNode(k) >= mNumNodes)
                    return Fail("node group \"%s\": node %u is beyond the %u nodes", group->GetName(), group->GetNode(k),
                                mNumNodes);
        }
        const unsigned short* sources = mActor.GetNodeMotionSources();
        // The table is optional: with a null pointer the loop body does not run and the pass
        // succeeds.
        for (unsigned int i = 0; sources && i < mNumNodes; ++i)
            if (sources[i] != 0xFFFF && sources[i] >= mNumNodes)  // 0xFFFF: none
                return Fail("the motion source of node %u is node %u, beyond the %u nodes", i, sources[i], mNumNodes);
        return true;
    }

    bool CheckMeshes() {
        for (unsigned int i = 0; i < mNumNodes; ++i) {
            Node* node = mActor.GetNode(i);
            for (unsigned int lod = 0; lod < mActor.GetNumLODLevels(); ++lod) {
                // Formatted once per node and level and handed down, so that the deeper checks can
                // start their messages with the place. A very long node name is cut to fit.
                char where[160];
                std::snprintf(where, sizeof where, "node %u \"%s\" level %u", i, NodeName(i), lod);
                if (!CheckSlot(node->GetMesh(lod).GetPointer(), node->GetMeshDeformerStack(lod).GetPointer(), where,
                               "mesh", lod) ||
                    !CheckSlot(node->GetCollisionMesh(lod).GetPointer(),
                               node->GetCollisionMeshDeformerStack(lod).GetPointer(), where, "collision mesh", lod))
                    return false;
            }
        }
        return true;
    }

    // An empty slot passes, and so does a mesh without a stack. The stack's mesh is compared by
    // pointer, so a stack bound to an identical copy of the mesh is refused.
    bool CheckSlot(Mesh* mesh, MeshDeformerStack* stack, const char* where, const char* what, unsigned int lod) {
        if (stack && !mesh) return Fail("%s: a deformer stack without a %s", where, what);
        if (stack && stack->GetMesh() != mesh) return Fail("%s: the deformer stack is bound to another %s", where, what);
        return !mesh || CheckMesh(*mesh, where, what, lod);
    }

    bool CheckMesh(Mesh& mesh, const char* where, const char* what, unsigned int lod) {
        const unsigned int numVertices = mesh.GetNumVertices();
        const unsigned int numOrg = mesh.GetNumOrgVertices();
        for (unsigned int l = 0; l < mesh.GetNumVertexAttributeLayers(); ++l) {
            VertexAttributeLayer* layer = mesh.GetVertexAttributeLayer(l);
            const char* name = GetVertexLayerTypeName(layer->GetType());
            // Applies to layers of all types, including those whose contents are not interpreted.
            if (layer->GetNumAttributes() != numVertices)
                return Fail("%s %s: layer %u (%s) holds %u attributes for %u vertices", where, what, l, name,
                            layer->GetNumAttributes(), numVertices);
            const unsigned int needed = NeededAttributeSize(layer->GetType());
            if (!needed) continue;
            // The attribute size is asked for after the class test, because the cast is valid for
            // abstract-data layers alone. A layer of another class gets size 0, which is below any
            // needed size and fails the next test.
            const unsigned int size =
                layer->IsAbstractDataClass()
                    ? static_cast<VertexAttributeLayerAbstractData*>(layer)->GetAttributeSizeInBytes()
                    : 0;
            if (size < needed || !layer->GetData())
                return Fail("%s %s: layer %u (%s) has %u-byte attributes, %u needed", where, what, l, name, size,
                            needed);
        }
        const unsigned int* orgNumbers = static_cast<const unsigned int*>(mesh.FindVertexData(LAYERTYPE_ORGVTXNUMBERS));
        if (orgNumbers) {
            // The layer loop has already refused numbers narrower than 4 bytes, so the stride is
            // at least 1. It counts unsigned ints: 12-byte attributes give 3, and the number of
            // vertex 5 is read from element 15.
            const unsigned int stride =
                static_cast<VertexAttributeLayerAbstractData*>(mesh.FindVertexAttributeLayer(LAYERTYPE_ORGVTXNUMBERS))
                    ->GetAttributeSizeInBytes() / 4;
            for (unsigned int v = 0; v < numVertices; ++v)
                if (orgNumbers[static_cast<size_t>(v) * stride] >= numOrg)
                    return Fail("%s %s: vertex %u comes from original vertex %u, beyond the %u", where, what, v,
                                orgNumbers[static_cast<size_t>(v) * stride], numOrg);
        }
        // Influences are kept per original vertex, so the original count is handed on and not the
        // vertex count. Shared layers of other types are passed over.
        for (unsigned int l = 0; l < mesh.GetNumSharedVertexAttributeLayers(); ++l) {
            VertexAttributeLayer* layer = mesh.GetSharedVertexAttributeLayer(l);
            if (layer->GetType() == SHAREDLAYERTYPE_SKINNINGINFO &&
                !CheckInfluences(*static_cast<SkinningInfoVertexAttributeLayer*>(layer), numOrg, where, what))
                return false;
        }
        const unsigned int* indices = mesh.GetIndices();
        // Has to precede the loop, which reads the array as soon as the count is above 0. A mesh
        // with neither indices nor an array passes.
        if (mesh.GetNumIndices() && !indices) return Fail("%s %s: %u indices without an index array", where, what, mesh.GetNumIndices());
        for (unsigned int k = 0; k < mesh.GetNumIndices(); ++k)
            if (indices[k] >= numVertices)
                return Fail("%s %s: index %u names vertex %u, beyond the %u vertices", where, what, k, indices[k],
                            numVertices);
        const unsigned int numMaterials = mActor.GetNumMaterials(lod);
        for (unsigned int s = 0; s < mesh.GetNumSubMeshes(); ++s) {
            const SubMesh* part = mesh.GetSubMesh(s);
            if (!part) return Fail("%s %s: sub-mesh %u is missing", where, what, s);
            // Both ends are summed in 64 bits: a start of 4294967295 with 2 vertices gives
            // 4294967297 and fails, where a 32-bit sum would wrap to 1 and pass. The ends are
            // exclusive, so a sub-mesh that stops exactly at the count is accepted.
            const unsigned long long vertexEnd = static_cast<unsigned long long>(part->GetStartVertex()) + part->GetNumVertices();
            const unsigned long long indexEnd = static_cast<unsigned long long>(part->GetStartIndex()) + part->GetNumIndices();
            if (vertexEnd > numVertices)
                return Fail("%s %s: sub-mesh %u covers vertices up to %llu, beyond the %u", where, what, s, vertexEnd,
                            numVertices);
            if (indexEnd > mesh.GetNumIndices())
                return Fail("%s %s: sub-mesh %u covers indices up to %llu, beyond the %u", where, what, s, indexEnd,
                            mesh.GetNumIndices());
            if (part->GetMaterial() != SubMesh::kNoMaterial && part->GetMaterial() >= numMaterials)
                return Fail("%s %s: sub-mesh %u uses material %u, the level has %u", where, what, s, part->GetMaterial(),
                            numMaterials);
            for (unsigned int b = 0; b < part->GetNumBones(); ++b)
                if (part->GetBone(b) >= mNumNodes)
                    return Fail("%s %s: sub-mesh %u names bone node %u, beyond the %u nodes", where, what, s,
                                part->GetBone(b), mNumNodes);
        }
        return true;
    }

    // Works from the outside in: the row count, then the span of each row, then the elements in
    // it. Each step reads through what the step before has proved.
    bool CheckInfluences(SkinningInfoVertexAttributeLayer& skin, unsigned int numOrg, const char* where,
                         const char* what) {
        KCore::Array2D<SkinInfluence>& table = skin.GetArray2D();
        if (table.GetNumRows() != numOrg)
            return Fail("%s %s: the skin influences have %u rows for %u original vertices", where, what,
                        table.GetNumRows(), numOrg);
        const unsigned long long elements = table.GetData().GetLength();
        for (unsigned int o = 0; o < numOrg; ++o) {
            const auto& entry = table.GetIndexTable()[o];
            // Summed in 64 bits for the same reason as the sub-mesh ends. With 100 elements, a row
            // starting at 98 with 2 influences passes (100) and one with 3 fails (101).
            if (static_cast<unsigned long long>(entry.mStartIndex) + entry.mNumElements > elements)
                return Fail("%s %s: the influences of original vertex %u lie outside their table", where, what, o);
            for (unsigned int k = 0; k < entry.mNumElements; ++k)
                if (table.GetElement(o, k).mNodeNr >= mNumNodes)
                    return Fail("%s %s: original vertex %u is influenced by node %u, beyond the %u nodes", where, what,
                                o, table.GetElement(o, k).mNodeNr, mNumNodes);
        }
        return true;
    }

    bool CheckMorphSetups() {
        for (unsigned int lod = 0; lod < mActor.GetNumLODLevels(); ++lod) {
            const PMorphSetup* setup = mActor.GetMorphSetup(lod).GetPointer();
            // A level without a setup is valid: null ends this loop before its first round.
            for (unsigned int t = 0; setup && t < setup->GetNumMorphTargets(); ++t) {
                const PMorphTarget* target = setup->GetMorphTarget(t);
                // The cast below holds for type 1, so the type is tested first; targets of other
                // types are passed over.
                if (target->GetType() == 1 &&
                    !CheckMorphTarget(*static_cast<const PMorphTargetStandard*>(target), lod))
                    return false;
            }
        }
        return true;
    }

    bool CheckMorphTarget(const PMorphTargetStandard& target, unsigned int lod) {
        const char* name = target.GetName();
        for (unsigned int d = 0; d < target.GetNumDeformDatas(); ++d) {
            const PMorphTargetStandard::DeformData* data = target.GetDeformData(d);
            if (data->mNodeIndex >= mNumNodes)
                return Fail("morph target \"%s\": deform data %u is for node %u, beyond the %u nodes", name, d,
                            data->mNodeIndex, mNumNodes);
            // Relies on the node index proved just above. The mesh is taken at the setup's own
            // level, so deform data that fits the node's mesh at level 0 can still fail at level
            // 1.
            const Mesh* mesh = mActor.GetNode(data->mNodeIndex)->GetMesh(lod).GetPointer();
            if (!mesh)
                return Fail("morph target \"%s\": deform data %u is for node %u, which has no mesh at level %u", name, d,
                            data->mNodeIndex, lod);
            // Delta vertex numbers are held against the full vertex count of the mesh, not its
            // count of original vertices.
            for (unsigned int r = 0; r < data->mNumVerts; ++r)
                if (data->mDeltas[r].mVertexNr >= mesh->GetNumVertices())
                    return Fail("morph target \"%s\": deform data %u moves vertex %u, beyond the %u vertices", name, d,
                                data->mDeltas[r].mVertexNr, mesh->GetNumVertices());
        }
        // Transformations name a node and no mesh, so the node index is all there is to compare.
        for (unsigned int k = 0; k < target.GetNumTransformations(); ++k)
            if (target.GetTransformation(k).mNodeIndex >= mNumNodes)
                return Fail("morph target \"%s\": transformation %u is for node %u, beyond the %u nodes", name, k,
                            target.GetTransformation(k).mNodeIndex, mNumNodes);
        return true;
    }

    Actor& mActor;
    KCore::String* mReason;
    const unsigned int mNumNodes;
};

}  // namespace

// The string is written on failure alone; after a success it still holds whatever the caller had
// in it.
bool CheckActorStructure(Actor& actor, KCore::String* reason) { return Checker(actor, reason).Run(); }

}  // namespace Kinema
