// fctool anim mannequin: builds the procedural coach and lists it: nodes, meshes, materials and
// levels of detail, as text or as JSON (with one node's mesh arrays on request).
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "animation/core/box.h"
#include "animation/core/kstring.h"
#include "animation/library/actor.h"
#include "animation/library/actorcheck.h"
#include "animation/library/material.h"
#include "animation/library/mesh.h"
#include "animation/library/node.h"
#include "animation/library/skinninglayer.h"
#include "animation/library/submesh.h"
#include "animation/library/transformdata.h"
#include "animation/library/vertexlayer.h"
#include "tools/fctool/anim_command.h"
#include "tools/lib/anim/coach.h"
#include "tools/lib/anim/library_scope.h"

namespace cmd_anim_mannequin {

namespace {

// Builds the coach actor inside a library scope and lists its contents on standard output, as JSON
// or as plain text. RunMannequin parses the options, starts the library, builds the actor and
// checks the requested node name before handing over to one of the two printers. That check and
// both printers walk the same flat list of node, level and mesh made by Meshes, so they agree on
// which meshes exist and in what order. The entries hold plain pointers into the actor, which must
// therefore outlive the list.
struct MeshEntry {
    unsigned int node, lod;
    Kinema::Mesh* mesh;
};

// Ordered by node first and by level within a node. Levels where a node has no mesh are left out,
// so a node may appear several times or not at all.
std::vector<MeshEntry> Meshes(Kinema::Actor& actor) {
    std::vector<MeshEntry> meshes;
    for (unsigned int i = 0; i < actor.GetNumNodes(); ++i)
        for (unsigned int lod = 0; lod < actor.GetNumLODLevels(); ++lod)
            if (Kinema::Mesh* mesh = actor.GetNode(i)->GetMesh(lod).GetPointer()) meshes.push_back({i, lod, mesh});
    return meshes;
}

// Adds up the influences of each row in the skinning table; rows with 2, 1 and 3 influences give
// 6. A mesh without a skinning layer gives 0, because the loop condition tests the pointer before
// the row count is read.
unsigned long CountInfluences(Kinema::Mesh& mesh) {
    auto* skin = static_cast<Kinema::SkinningInfoVertexAttributeLayer*>(
        mesh.FindSharedVertexAttributeLayer(Kinema::SHAREDLAYERTYPE_SKINNINGINFO));
    unsigned long n = 0;
    for (unsigned int o = 0; skin && o < skin->GetArray2D().GetNumRows(); ++o) n += skin->GetNumInfluences(o);
    return n;
}

KCore::TAABB<float> Box(Kinema::Mesh& mesh) {
    KCore::TAABB<float> box;
    mesh.CalcAABB(&box, KCore::TMatrix<float>(), 1);
    return box;
}

// Every attribute of the first layer of a type, `count` floats each, as JSON numbers.
void PrintFloats(Kinema::Mesh& mesh, unsigned int type, unsigned int count) {
    // The cast is unchecked, so type must name a layer that stores plain attribute data. If the
    // mesh has no such layer, the output is an empty array, which keeps the JSON valid.
    const auto* layer = static_cast<Kinema::VertexAttributeLayerAbstractData*>(mesh.FindVertexAttributeLayer(type));
    const float* data = static_cast<const float*>(mesh.FindVertexData(type));
    std::printf("[");
    if (layer && data) {
        // The stride is counted in floats: a 16-byte attribute gives 4, so component 1 of vertex 2
        // is data[9]. count may be smaller than the stride, which skips the rest of each
        // attribute, but must not be larger, or reads would run into the next vertex and past the
        // end at the last one.
        const unsigned int stride = layer->GetAttributeSizeInBytes() / 4;
        for (unsigned int v = 0; v < mesh.GetNumVertices(); ++v)
            for (unsigned int c = 0; c < count; ++c)
                std::printf("%s%.9g", v || c ? "," : "", data[static_cast<size_t>(v) * stride + c]);
    }
    std::printf("]");
}

// A null meshNode means no mesh arrays are written. Numbers use nine significant digits, enough to
// read back the same float, whereas the text listing rounds to six.
void PrintJson(Kinema::Actor& actor, const char* meshNode) {
    const Kinema::LocalTransform* bind = actor.GetTransformData().GetOrgTransforms();
    std::printf("{\"nodes\":[");
    for (unsigned int i = 0; i < actor.GetNumNodes(); ++i) {
        const Kinema::Node* node = actor.GetNode(i);
        const Kinema::LocalTransform& t = bind[i];
        const int parent = node->GetParentIndex() == Kinema::Node::kNone ? -1 : static_cast<int>(node->GetParentIndex());
        std::printf("%s\n{\"index\":%u,\"name\":\"%s\",\"parent\":%d,\"pos\":[%.9g,%.9g,%.9g],\"rot\":[%.9g,%.9g,%.9g,%.9g]}",
                    i ? "," : "", i, node->GetName(), parent, t.mPosition.x, t.mPosition.y, t.mPosition.z, t.mRotation.x,
                    t.mRotation.y, t.mRotation.z, t.mRotation.w);
    }
    std::printf("],\n\"meshes\":[");
    // The range loop below has no index, so this flag decides whether a comma goes before an
    // entry.
    bool first = true;
    for (const MeshEntry& entry : Meshes(actor)) {
        Kinema::Mesh& mesh = *entry.mesh;
        const KCore::TAABB<float> box = Box(mesh);
        const char* name = actor.GetNode(entry.node)->GetName();
        std::printf("%s\n{\"node\":\"%s\",\"lod\":%u,\"vertices\":%u,\"triangles\":%u,\"influences\":%lu,"
                    "\"aabb\":[%.9g,%.9g,%.9g,%.9g,%.9g,%.9g]",
                    first ? "" : ",", name, entry.lod, mesh.GetNumVertices(), mesh.GetNumIndices() / 3,
                    CountInfluences(mesh), box.mMin.x, box.mMin.y, box.mMin.z, box.mMax.x, box.mMax.y, box.mMax.z);
        first = false;
        // The comparison is by name and the list has one entry per level, so the arrays are
        // written for each level at which the node has a mesh.
        if (meshNode && !std::strcmp(meshNode, name)) {
            std::printf(",\n\"positions\":");
            PrintFloats(mesh, Kinema::LAYERTYPE_POSITIONS, 3);
            std::printf(",\n\"normals\":");
            PrintFloats(mesh, Kinema::LAYERTYPE_NORMALS, 3);
            std::printf(",\n\"tangents\":");
            PrintFloats(mesh, Kinema::LAYERTYPE_TANGENTS, 4);
            std::printf(",\n\"indices\":[");
            for (unsigned int k = 0; k < mesh.GetNumIndices(); ++k) std::printf("%s%u", k ? "," : "", mesh.GetIndices()[k]);
            std::printf("]");
        }
        std::printf("}");
    }
    std::printf("]}\n");
}

void PrintText(Kinema::Actor& actor) {
    KCore::String reason;
    // The check only affects the first line: reason is printed when it fails, and the rest of the
    // listing follows either way.
    const bool sound = Kinema::CheckActorStructure(actor, &reason);
    std::printf("actor \"%s\": %u nodes, %u levels of detail, structure %s%s\n", actor.GetName(), actor.GetNumNodes(),
                actor.GetNumLODLevels(), sound ? "sound" : "faulty: ", sound ? "" : reason.AsChar());
    std::printf("nodes:\n");
    const Kinema::LocalTransform* bind = actor.GetTransformData().GetOrgTransforms();
    for (unsigned int i = 0; i < actor.GetNumNodes(); ++i) {
        const Kinema::Node* node = actor.GetNode(i);
        const Kinema::LocalTransform& t = bind[i];
        const int parent = node->GetParentIndex() == Kinema::Node::kNone ? -1 : static_cast<int>(node->GetParentIndex());
        std::printf("  %2u %-18s parent %2d  pos (%g, %g, %g)  rot (%g, %g, %g, %g)\n", i, node->GetName(), parent,
                    t.mPosition.x, t.mPosition.y, t.mPosition.z, t.mRotation.x, t.mRotation.y, t.mRotation.z,
                    t.mRotation.w);
    }
    std::printf("meshes:\n");
    for (const MeshEntry& entry : Meshes(actor)) {
        Kinema::Mesh& mesh = *entry.mesh;
        const KCore::TAABB<float> box = Box(mesh);
        std::printf("  %s level %u: %u vertices (%u original), %u triangles, %lu influences, box (%g, %g, %g) - (%g, %g, %g)\n",
                    actor.GetNode(entry.node)->GetName(), entry.lod, mesh.GetNumVertices(), mesh.GetNumOrgVertices(),
                    mesh.GetNumIndices() / 3, CountInfluences(mesh), box.mMin.x, box.mMin.y, box.mMin.z, box.mMax.x,
                    box.mMax.y, box.mMax.z);
        std::printf("    layers:");
        for (unsigned int l = 0; l < mesh.GetNumVertexAttributeLayers(); ++l)
            std::printf("%s %s", l ? "," : "", Kinema::GetVertexLayerTypeName(mesh.GetVertexAttributeLayer(l)->GetType()));
        std::printf("\n");
        for (unsigned int s = 0; s < mesh.GetNumSubMeshes(); ++s) {
            const Kinema::SubMesh* part = mesh.GetSubMesh(s);
            // Ranges print as start+count, so vertices 24+8 means vertices 24 to 31.
            std::printf("    sub-mesh %u: vertices %u+%u, indices %u+%u, material %u, %u bones\n", s,
                        part->GetStartVertex(), part->GetNumVertices(), part->GetStartIndex(), part->GetNumIndices(),
                        part->GetMaterial(), part->GetNumBones());
        }
    }
    std::printf("materials:\n");
    // Material numbers start again from 0 at each level, so a material is identified by level and
    // number together.
    for (unsigned int lod = 0; lod < actor.GetNumLODLevels(); ++lod)
        for (unsigned int m = 0; m < actor.GetNumMaterials(lod); ++m) {
            Kinema::Material* material = actor.GetMaterial(lod, m).GetPointer();
            std::printf("  level %u material %u: %s (%s)", lod, m, material->GetName(), material->GetTypeString());
            if (material->GetType() == Kinema::MATERIAL_STANDARD) {
                // The downcast relies on the type test above; materials of other types get only
                // their name and type string.
                const auto* standard = static_cast<Kinema::StandardMaterial*>(material);
                for (unsigned int l = 0; l < standard->GetNumLayers(); ++l)
                    std::printf(" %s", standard->GetLayer(l).GetFileName());
            }
            std::printf("\n");
        }
    std::printf("levels of detail: %u\n", actor.GetNumLODLevels());
}

int Usage() {
    std::fprintf(stderr, "usage: fctool anim mannequin [--json] [--mesh NODE]\n");
    return 2;
}

// Returns 2 for bad arguments or an unknown mesh node, 1 when the library or the coach fails, and
// 0 once the listing is printed.
int RunMannequin(int argc, char** argv) {
    bool json = false;
    const char* meshNode = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--json"))
            json = true;
        else if (!std::strcmp(argv[i], "--mesh") && i + 1 < argc)
            meshNode = argv[++i];
        else
            return Usage();
    }
    // Declared before the actor because locals are destroyed in reverse order: the actor is
    // deleted while the library scope still exists, on the early returns too.
    coach::LibraryScope library;
    if (!library.IsStarted()) {
        std::fprintf(stderr, "fctool anim mannequin: the animation library cannot be started\n");
        return 1;
    }
    std::unique_ptr<Kinema::Actor> actor(coach::BuildCoach());
    if (!actor) {
        std::fprintf(stderr, "fctool anim mannequin: the coach cannot be built\n");
        return 1;
    }
    // Checked before anything is printed, so a wrong name leaves standard output empty. A node
    // that exists but has no mesh at any level is refused as well, since only nodes in the mesh
    // list are compared.
    if (meshNode) {
        bool found = false;
        for (const MeshEntry& entry : Meshes(*actor)) found |= !std::strcmp(actor->GetNode(entry.node)->GetName(), meshNode);
        if (!found) {
            std::fprintf(stderr, "fctool anim mannequin: no mesh on a node named '%s'\n", meshNode);
            return 2;
        }
    }
    if (json)
        PrintJson(*actor, meshNode);
    else
        PrintText(*actor);
    return 0;
}

}  // namespace

FCTOOL_ANIM_COMMAND(mannequin, "mannequin", "[--json] [--mesh NODE]   list the procedural coach", RunMannequin);

}  // namespace cmd_anim_mannequin
