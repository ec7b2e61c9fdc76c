/*
 * Loads an actor file through the animation library, builds renderer entities for its meshes and
 * keeps the two in step. bLoadActorFromDVD imports the actor and bSetUpActor makes its instance
 * and scene node, then BuildOldStyleGeomGroup creates a child node per library node and an entity
 * for those with a mesh. From then on Update advances the instance, has its meshes deformed and
 * copies the world matrices to the scene nodes. The attach, detach and drop methods act on the
 * instance's motion system. Most methods do nothing or give a default until a load has succeeded.
 */
#include "animation/animatedmodel.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "animation/core/box.h"
#include "animation/core/memoryfile.h"
#include "animation/import/importer.h"
#include "animation/library/actor.h"
#include "animation/library/actorinstance.h"
#include "animation/library/actormanager.h"
#include "animation/library/kinema.h"
#include "animation/library/material.h"
#include "animation/library/mesh.h"
#include "animation/library/motioninstance.h"
#include "animation/library/motionsystem.h"
#include "animation/library/pmorphmotion.h"
#include "animation/library/skeletalmotion.h"
#include "animation/library/softskin.h"
#include "animation/motioncontroller.h"
#include "animation/library/node.h"
#include "animation/nodequery.h"
#include "animation/library/submesh.h"
#include "animation/library/vertexlayer.h"
#include "foundation/error.h"
#include "foundation/memblock.h"
#include "foundation/mfile.h"
#include "foundation/pakfile.h"
#include "foundation/sfile.h"
#include "render/geometry/geomentity.h"
#include "render/geometry/simple.h"
#include "render/material/mat.h"
#include "render/material/matmgr.h"
#include "render/material/mattechnique.h"
#include "render/material/mattexunit.h"
#include "render/scene/scenenode.h"
#include "render/shader/shadermgr.h"
#include "render/texture/manager/texmgr.h"
#include "sdk/gx/gx.h"
#include "sdk/gx/gx_pool.h"

namespace {

constexpr int kLoadBlock = 2;  // the loose file's buffer

// Tries the part at each position of the text, ignoring case, so "Head_EyeLash" contains
// "eyelash". A null text contains nothing.
bool bContainsNoCase(const char* szText, const char* szPart) {
    if (!szText) return false;
    const size_t uiPart = std::strlen(szPart);
    for (const char* p = szText; *p; ++p)
        if (strncasecmp(p, szPart, uiPart) == 0) return true;
    return false;
}

// A library matrix as the renderer's: both keep the translation in elements 12 to 14 and the
// axes in the same places, so the sixteen floats are taken as they are.
MTH_CMat4x4 oRendererMatrix(const KCore::TMatrix<float>& m) {
    MTH_CMat4x4 o;
    std::memcpy(o.m, m.m, sizeof o.m);
    return o;
}

// A copy of the text in the current block (null when it cannot be had).
char* pszBlockCopy(const char* szText) {
    // The text must not be null. The length plus one takes the closing zero along, so the copy
    // needs no terminating of its own.
    const size_t uiLength = std::strlen(szText);
    char* p = static_cast<char*>(pTryAllocation(static_cast<int>(uiLength + 1)));
    if (p) std::memcpy(p, szText, uiLength + 1);
    return p;
}

// Tangents are taken when the file has them but are not computed when it lacks them. The two
// ignore lists are emptied so that no chunk or layer is left out.
void SetUpSettings(Kinema::Importer::ActorSettings& roSettings) {
    roSettings.mLoadMeshes = true;
    roSettings.mLoadCollisionMeshes = true;
    roSettings.mLoadStandardMaterialLayers = true;
    roSettings.mLoadSkinningInfo = true;
    roSettings.mLoadLimits = true;
    roSettings.mLoadActorInfo = true;
    roSettings.mLoadGeometryLODs = true;
    roSettings.mLoadSkeletalLODs = true;
    roSettings.mLoadMotionLODs = true;
    roSettings.mLoadTangents = true;
    roSettings.mAutoGenerateTangents = false;
    roSettings.mLoadMorphTargets = true;
    roSettings.mChunkIDsToIgnore.Clear(true);
    roSettings.mLayerIDsToIgnore.Clear(true);
    roSettings.mLayerConvertFunction = Kinema::Importer::StandardLayerConvert;
}

// A loose disc file read whole into block 2 and imported; null when it has no such file (the
// first flag says whether it had one, the second whether the importer read it).
Kinema::Actor* poImportLooseFile(Kinema::Importer& roImporter, const char* szPath,
                                 const Kinema::Importer::ActorSettings& roSettings, bool& rbFound, bool& rbImported) {
    CSFile oFile;
    rbFound = oFile.iOpen(szPath, "rb") != 0;
    if (!rbFound) return nullptr;
    const int iSize = oFile.iSize();
    // The push and the pop are a pair: the block chosen here must not stay current for the caller,
    // so no return may be put between them.
    MemBlockPush();
    MemBlockSet(kLoadBlock);
    // An empty file gets no buffer, which makes rbImported false below and leads to the notice.
    unsigned char* pucBuffer = iSize > 0 ? static_cast<unsigned char*>(pTryAllocation(iSize)) : nullptr;
    Kinema::Actor* poActor = nullptr;
    // A short read counts as a failure: the importer is not given a buffer that is filled in part.
    rbImported = pucBuffer && oFile.Read(iSize, pucBuffer) && oFile.uiGetReqReadBytes() == static_cast<unsigned int>(iSize);
    if (rbImported)
        poActor = roImporter.LoadActor(pucBuffer, static_cast<unsigned int>(iSize), &roSettings);
    else
        ERR_Notice("%s: the actor file cannot be read (%d bytes)", szPath, iSize);
    vFreeing(pucBuffer);
    MemBlockPop();
    oFile.Close();
    scr_printf("CAnimatedModel: direct Disk File found, saving %d bytes\n", iSize);
    return poActor;
}

Kinema::Actor* poImportArchiveFile(Kinema::Importer& roImporter, const char* szPath,
                                   const Kinema::Importer::ActorSettings& roSettings, bool& rbImported) {
    scr_printf("CAnimatedModel: direct Disk File not found, loading from disknodes or pakfiles...\n");
    CMFile* poFile = CPAKFileMgr::poLoad(szPath);
    // rbImported is left as the caller set it, so the caller has to start it at false.
    if (!poFile) return nullptr;
    KCore::MemoryFile oMemory;
    Kinema::Actor* poActor = nullptr;
    rbImported = oMemory.Open(static_cast<unsigned char*>(poFile->pGetPointer()), static_cast<unsigned int>(poFile->iSize()));
    if (rbImported) poActor = roImporter.LoadActor(&oMemory, &roSettings);
    // The memory file was opened on the pointer held by poFile, so it is closed first and poFile
    // after it.
    oMemory.Close();
    poFile->Close();
    return poActor;
}

// The library mesh of a node at a level, or null.
Kinema::Mesh* poMeshOf(Kinema::Node* poNode, unsigned int uiLOD) {
    return poNode->GetMesh(uiLOD).GetPointer();
}

}  // namespace

// The pieces may stand anywhere in the name and in any case: "door_ALPHA_01" matches "_alpha_",
// while "door_alpha" does not, as it lacks the last underscore.
bool bTextureHasAlpha(const char* szName) {
    return bContainsNoCase(szName, "_alpha_") || bContainsNoCase(szName, "_wood_inl") ||
           bContainsNoCase(szName, "eyelash");
}

// The pieces lack some first and last letters of the words they come from, and still match because
// they are looked for anywhere: "Pool_water_layered" contains "ool_water_layere".
bool bIsWaterMaterial(const char* szName) {
    return bContainsNoCase(szName, "ambert170S") || bContainsNoCase(szName, "alls_layered_lamber") ||
           bContainsNoCase(szName, "ool_water_layere") || bContainsNoCase(szName, "ripple_layered_lamber");
}

// Gives the facing matrix a defined value until FaceTo first succeeds.
CAnimatedModel::CAnimatedModel() { m_oFacingMatrix.Identity(); }

CAnimatedModel::~CAnimatedModel() {
    // At the program's end the library may be gone, and the instance with its memory.
    if (!Kinema::gKinema) m_poActorInstance = nullptr;
    Reset();
}

// Brings the model back to having no actor, and may be called on an empty one, since deleting null
// does nothing. m_poSceneNode is not touched here: the two loading methods clear it themselves
// right after this call.
void CAnimatedModel::Reset() {
    delete m_poActorInstance;
    m_poActorInstance = nullptr;
    m_apoEntities.Reset();
    m_apoNodeSceneNodes.Reset();
    m_uiLODLevel = 0;
    m_oManualMorphs.Reset();
    m_oPingPong.Stop();
}

bool CAnimatedModel::bLoadActorFromDVD(const char* szPath, SceneNode* poParentNode) {
    Reset();
    m_poSceneNode = nullptr;
    if (!szPath || !Kinema::gKinema || !Kinema::gKinema->GetImporter()) {
        ERR_Notice("%s: the animation library is not started: the actor is not loaded", szPath ? szPath : "(null)");
        return false;
    }
    Kinema::Importer& roImporter = *Kinema::gKinema->GetImporter();
    Kinema::Importer::ActorSettings oSettings;
    SetUpSettings(oSettings);

    // Both start at false because the import functions can return early without setting bImported.
    bool bLoose = false, bImported = false;
    Kinema::Actor* poActor = poImportLooseFile(roImporter, szPath, oSettings, bLoose, bImported);
    // The archives are asked only when there is no loose file. A loose file that exists but cannot
    // be read does not fall back to them: the load fails.
    if (!bLoose) poActor = poImportArchiveFile(roImporter, szPath, oSettings, bImported);
    // A damaged file gives what could be read before the damage; an actor without nodes is none.
    if (poActor) {
        const Kinema::Importer::LoadReport& roReport = roImporter.GetLastLoadReport();
        const bool bEmpty = poActor->GetNumNodes() == 0;
        if (roReport.mResult == Kinema::Importer::LoadReport::RESULT_PARTIAL)
            ERR_Notice("%s: the actor file is damaged (%s)%s", szPath, roReport.mReason,
                       bEmpty ? "" : ": what could be read is used");
        // An actor without nodes has not been registered with the manager yet, so it is deleted
        // here and then handled like a failed load.
        if (bEmpty) {
            delete poActor;
            poActor = nullptr;
        }
    }
    if (!poActor) {
        // A file the importer refused (a bad header, an actor failing its structure check) is
        // told with the reason, in the same line.
        const Kinema::Importer::LoadReport& roReport = roImporter.GetLastLoadReport();
        // bImported must be tested first: if the importer was not run for this file, its last
        // report belongs to an earlier load and would give the wrong reason.
        if (bImported && roReport.mResult == Kinema::Importer::LoadReport::RESULT_REFUSED && roReport.mReason[0])
            ERR_Notice("%s: the actor cannot be loaded: %s", szPath, roReport.mReason);
        else
            ERR_Notice("%s: the actor cannot be loaded", szPath);
        return false;
    }
    return bSetUpActor(poActor, szPath, poParentNode);
}

// Turns an imported actor into a drawable one. It resets the model itself, so it also works when
// it is not reached through bLoadActorFromDVD. The order matters: the instance gives the matrices
// and the scene node the parent that BuildOldStyleGeomGroup needs, and that method does nothing if
// either is missing.
bool CAnimatedModel::bSetUpActor(Kinema::Actor* poActor, const char* szPath, SceneNode* poParentNode) {
    Reset();
    m_poSceneNode = nullptr;
    if (!poActor || !szPath || !poParentNode || !Kinema::gKinema) {
        ERR_Notice("%s: the actor has no %s", szPath ? szPath : "(null)", poParentNode ? "data" : "scene node to hang on");
        return false;
    }
    Kinema::ActorManager* poManager = Kinema::gKinema->GetActorManager();
    poManager->RegisterMasterActor(poActor, 0);
    poActor->SetRepositioningNodeIndex(0xFFFFFFFFu);
    m_poActorInstance = poManager->CreateInstance(poActor, 0);
    if (!m_poActorInstance) {
        ERR_Notice("%s: the actor's instance cannot be made", szPath);
        return false;
    }
    m_poActorInstance->GetMotionSystem()->ReserveMotionInstances(RESERVED_MOTION_INSTANCES);

    // Both kinds of slash are accepted and the later one splits the path: "actors/men\coach.act"
    // gives the node name "coach.act" and the folder "actors/men". Without a slash the whole path
    // is the name and the folder stays empty.
    const char* szSlash = std::strrchr(szPath, '/');
    const char* szBackslash = std::strrchr(szPath, '\\');
    const char* szLast = szSlash > szBackslash ? szSlash : szBackslash;
    // A name longer than SCENE_NODE_NAME_LENGTH is cut by snprintf to fit.
    char szNodeName[SCENE_NODE_NAME_LENGTH + 1];
    std::snprintf(szNodeName, sizeof szNodeName, "%s", szLast ? szLast + 1 : szPath);
    m_poSceneNode = poParentNode->poCreateChildSceneNode(szNodeName, MTH_CPoint3(0.0f, 0.0f, 0.0f),
                                                         MTH_Quaternion::Unitary);

    char szFolder[CPAKFileMgr::UNIFIED_NAME_SIZE] = "";
    if (szLast) {
        const size_t uiLength = static_cast<size_t>(szLast - szPath);
        // A folder too long for the buffer is left empty instead of being cut, as a cut one would
        // name a different folder.
        if (uiLength < sizeof szFolder) {
            std::memcpy(szFolder, szPath, uiLength);
            szFolder[uiLength] = '\0';
        }
    }
    BuildOldStyleGeomGroup(szFolder);
    return true;
}

// Walks the library's nodes in order. Each gets a child scene node, and one with a mesh at the
// instance's current level also gets an entity holding a geometry group per detail level.
// UpdateGeomGroup relies on this same order to find the scene nodes again.
void CAnimatedModel::BuildOldStyleGeomGroup(const char* szFolder) {
    if (!m_poActorInstance || !m_poSceneNode) return;
    Kinema::Actor* poActor = m_poActorInstance->GetActor();
    const unsigned int uiLOD = m_poActorInstance->GetLODLevel();
    const unsigned int uiLODs = poActor->GetNumLODLevels();
    const KCore::TMatrix<float>* poWorld = m_poActorInstance->GetTransformData().GetWorldMatrices();
    const MTH_CPoint3 oOrigin(0.0f, 0.0f, 0.0f);

    for (unsigned int n = 0; n < poActor->GetNumNodes(); ++n) {
        Kinema::Node* poNode = poActor->GetNode(n);
        const char* szName = poNode->GetName() ? poNode->GetName() : "";
        Kinema::Mesh* poMesh = poMeshOf(poNode, uiLOD);
        SceneNode* poChild = m_poSceneNode->poCreateChildSceneNode(szName, oOrigin, MTH_Quaternion::Unitary);
        if (!poChild) continue;
        // Without world matrices the child stays at the origin until an update places it.
        if (poWorld) poChild->TransformByMatrix(oRendererMatrix(poWorld[n]));
        // The test looks at the current level alone: a node whose mesh exists only at another
        // level gets a scene node but no entity.
        if (!poMesh) continue;

        GeomEntity* poEntity = GeomEntityManager::poCreateEmptyGeomEntity(szName);
        if (!poEntity) continue;
        for (unsigned int l = 0; l < uiLODs; ++l) {
            Kinema::Mesh* poLODMesh = poMeshOf(poNode, l);
            // A node may lack a mesh at this level; the counts of zero then give an empty group,
            // which still takes the level's place in the entity.
            const unsigned int uiSubMeshes = poLODMesh ? poLODMesh->GetNumSubMeshes() : 0;
            const unsigned int uiVertices = poLODMesh ? poLODMesh->GetNumVertices() : 0;
            GEOM_CompositeGeometry oGroup;
            // A level the 16-bit indices cannot reach stays empty, so the levels keep their numbers.
            const bool bTooBig = uiVertices > MAX_MESH_VERTICES;
            if (bTooBig)
                ERR_Notice("%s: the mesh of node %s has %u vertices at level %u, more than %u: not drawn",
                           poActor->GetName(), szName, uiVertices, l, MAX_MESH_VERTICES);
            if (!oGroup.Init("__", bTooBig ? 0 : static_cast<int>(uiSubMeshes), 0, 0, 0, 0, 0)) continue;
            if (!bTooBig && poLODMesh) {
                KCore::TAABB<float> oBox;
                poLODMesh->CalcAABB(&oBox, KCore::TMatrix<float>(), 1);
                // The group's box goes by axis, lowest then highest, whereas the library keeps the
                // three minimums together: a box from (-1, 0, -2) to (1, 3, 2) becomes -1, 1, 0,
                // 3, -2, 2.
                const float afBox[6] = {oBox.mMin.x, oBox.mMax.x, oBox.mMin.y, oBox.mMax.y, oBox.mMin.z, oBox.mMax.z};
                std::memcpy(oGroup.m_afBox, afBox, sizeof afBox);

                // The arrays belong to the whole mesh of this level. The parts made below are all
                // given the same ones and differ in their indices and material.
                float* pfPoints = reinterpret_cast<float*>(poLODMesh->GetOutPositions());
                float* pfNormals = reinterpret_cast<float*>(poLODMesh->GetOutNormals());
                float* pfUVs = static_cast<float*>(poLODMesh->FindVertexData(Kinema::LAYERTYPE_UVCOORDS, 0));
                // Null when the mesh has no second set of coordinates; that also decides below
                // whether a generated material can use a lightmap.
                float* pfUVs2 = static_cast<float*>(poLODMesh->FindVertexData(Kinema::LAYERTYPE_UVCOORDS, 1));
                float* pfTangents = static_cast<float*>(poLODMesh->FindVertexData(Kinema::LAYERTYPE_TANGENTS, 0));
                float* pfBitangents = static_cast<float*>(poLODMesh->FindVertexData(Kinema::LAYERTYPE_BITANGENTS, 0));
                const unsigned int* puiIndices = poLODMesh->GetIndices();
                // The materials come from the list of the level current during the build, not from
                // level l, so the levels of an entity share one list.
                const unsigned int uiMaterials = poActor->GetNumMaterials(uiLOD < poActor->GetNumMaterialLists() ? uiLOD : 0);
                for (unsigned int s = 0; s < uiSubMeshes; ++s) {
                    const Kinema::SubMesh* poSubMesh = poLODMesh->GetSubMesh(s);
                    GEOM_Simple* poPart = oGroup.poGetPart(static_cast<int>(s));
                    const unsigned int uiIndices = poSubMesh->GetNumIndices();
                    unsigned short* pusIndices =
                        uiIndices ? static_cast<unsigned short*>(pTryAllocation(static_cast<int>(uiIndices * 2))) : nullptr;
                    // With no memory for the indices this part is left without triangles and the
                    // other parts are still built.
                    if (uiIndices && !pusIndices) continue;
                    // Copies the submesh's own stretch of the index array: a start of 300 and a
                    // count of 6 take entries 300 to 305. The values stay vertex numbers of the
                    // whole mesh, matching the shared arrays, and fit in 16 bits because bigger
                    // meshes were turned away above.
                    for (unsigned int j = 0; j < uiIndices; ++j)
                        pusIndices[j] = static_cast<unsigned short>(puiIndices[poSubMesh->GetStartIndex() + j]);
                    poPart->Create_Triangles(static_cast<int>(uiVertices), 0x20132, pfPoints, pfUVs, pfUVs2, nullptr,
                                             pfNormals, static_cast<int>(uiIndices), pusIndices, 1, nullptr);
                    poPart->SetTangentAndBitangent(pfTangents, pfBitangents);

                    // A material index past the level's list gives no material (not drawn).
                    const unsigned int uiMaterial = poSubMesh->GetMaterial();
                    Kinema::Material* poMaterial = nullptr;
                    if (uiMaterial < uiMaterials && uiLOD < poActor->GetNumMaterialLists())
                        poMaterial = poActor->GetMaterial(uiLOD, uiMaterial).GetPointer();
                    // The part gets its own copy of the name instead of a pointer into the
                    // library's material.
                    if (poMaterial) poPart->m_szName = pszBlockCopy(poMaterial->GetName());
                    poPart->m_poMaterial = poMaterial ? LoadMaterialKNMtoCorvane(poMaterial, szFolder, pfUVs2 != nullptr)
                                                      : nullptr;
                }
            }
            // Compiled once its parts are filled, and before the entity takes it as its next
            // level.
            oGroup.Compile();
            GeomEntityManager::AddGeomGroupAsLOD(poEntity, &oGroup);
        }
        // The two lists grow together, so index i means the same mesh in both. Nodes without an
        // entity are in neither, which is why an index here is not a library node number.
        m_apoEntities.iAdd(poEntity);
        m_apoNodeSceneNodes.iAdd(poChild);
        poChild->AttachObject(poEntity);
    }
}

// Finds or makes the renderer's material for a library one. A material that the manager can load
// by this name and folder wins; otherwise one is put together from the texture layers. Null means
// the part is not drawn.
GEOM_Mat* CAnimatedModel::LoadMaterialKNMtoCorvane(Kinema::Material* poMaterial, const char* szFolder,
                                                   bool bHasSecondUVSet) {
    if (!poMaterial) return nullptr;
    const char* szName = poMaterial->GetName();
    if (GEOM_Mat* poLoaded = GEOM_MatMgr::poLoadMaterial(szName, szFolder, true, true)) return poLoaded;

    scr_printf("[%s/%s.mat] is missing.", szFolder, szName);
    // Only a standard material has texture layers.
    Kinema::StandardMaterial* poStandard = poMaterial->GetType() == Kinema::MATERIAL_STANDARD
                                               ? static_cast<Kinema::StandardMaterial*>(poMaterial)
                                               : nullptr;
    // Another kind of material counts as having no layers and ends in the null return below.
    const unsigned int uiLayers = poStandard ? poStandard->GetNumLayers() : 0;
    if (!uiLayers) {
        scr_printf("Loaded file has no material information and it won't be rendered.\n");
        return nullptr;
    }
    scr_printf("Generating material...\n");
    GEOM_Mat* poMat = GEOM_MatMgr::poCreateMaterial(szName, szFolder, false);
    GEOM_MatTechnique* poTechnique = poMat ? new GEOM_MatTechnique : nullptr;
    GEOM_MatPass* poPass = poTechnique ? new GEOM_MatPass : nullptr;
    // Covers the whole chain above: if the manager gives no material, the technique and the pass
    // are null too.
    if (!poPass) return nullptr;

    const bool bWater = bIsWaterMaterial(szName);
    bool bAlpha = false, bLayer0 = false, bLayer1 = false;
    for (unsigned int i = 0; i < uiLayers; ++i) {
        const char* szTexture = poStandard->GetLayer(i).GetFileName();
        char szTexturePath[CTexMgr::NAME_SIZE];
        std::snprintf(szTexturePath, sizeof szTexturePath, "%s/%s", szFolder, szTexture);
        scr_printf("\t\t -Texture unit %i: [%s] ", static_cast<int>(i), szTexture);
        // The test gets the path with its folder, so a folder name containing one of the pieces
        // marks its textures as well. A single match turns alpha on for the whole material.
        bAlpha |= bTextureHasAlpha(szTexturePath);
        bLayer0 |= i == 0;
        bLayer1 |= i == 1;
        GEOM_MatTexUnit* poUnit = new GEOM_MatTexUnit;
        if (!poUnit) break;
        poUnit->SetName(szTexture);
        poUnit->m_poTexture = CTexMgr::poLoad(szTexturePath);
        if (!poUnit->m_poTexture) {
            scr_printf("\t\t Can't find texture %s. Texture unit will be blank.\n", szTexturePath);
            ERR_Notice("%s: the texture is missing: a blank one is used", szTexturePath);
            poUnit->m_poTexture = CTexMgr::poCreate(szTexturePath, 8, 8, 9, 1);
            // A defined colour, white, rather than the cleared texture's transparent black.
            if (CTex* poTex = poUnit->m_poTexture) {
                // 8 by 8 pixels of 4 bytes are 256 bytes; with 0xFF in each, the alpha is full as
                // well, so the blank texture is opaque.
                if (unsigned char* pucPixels = poTex->pucLevel(0)) std::memset(pucPixels, 0xFF, 8 * 8 * 4);
                poTex->Invalidate();
            }
        }
        poPass->AddTexUnit(poUnit);
        scr_printf("\n");
    }

    // Water comes before everything else. Otherwise two layers, a second UV set and no alpha give
    // "lightmap", and the remaining cases "stdmap". Two layers with a second UV set, one of them
    // named "leaf_alpha_1", therefore use "stdmap", because the alpha rules the lightmap out.
    const char* szShader = nullptr;
    if (bLayer0 && !bWater && !(bLayer1 && bHasSecondUVSet && !bAlpha))
        szShader = "stdmap";
    else if (bLayer0 && bLayer1 && bHasSecondUVSet && !bWater)
        szShader = "lightmap";
    else if (bWater)
        szShader = "water";
    if (szShader) {
        poPass->m_poShader = GEOM_MatShaderMgr::poLoadShader(szShader);
        // If the shader cannot be loaded, the pass still carries the name that was asked for.
        poPass->SetShaderName(poPass->m_poShader ? poPass->m_poShader->szGetName() : szShader);
    }

    // These values are the same for each generated material; the library material's own colours
    // are not read.
    poPass->m_oAmbient = E3D_Color(60.0f / 255.0f, 50.0f / 255.0f, 40.0f / 255.0f, 1.0f);
    poPass->m_oDiffuse = E3D_Color(1.0f, 1.0f, 1.0f, 1.0f);
    poPass->m_oSpecular = E3D_Color(64.0f / 255.0f, 52.0f / 255.0f, 40.0f / 255.0f, 1.0f);
    poPass->m_fShininess = 70.0f;
    poPass->m_bLighting = true;
    poPass->m_iCullMode = 0;
    poTechnique->m_bCastsShadows = false;
    // The alpha test passes what is greater than 0, so fully transparent pixels are dropped and
    // the rest are blended.
    if (bAlpha) {
        poPass->m_eBlendMode = E3D_BM_ALPHA;
        poPass->m_bOpaque = false;
        poPass->m_iAlphaFunc = E3D_AF_GREATER;
        poPass->m_fAlphaRef = 0.0f;
    }
    // Comes after the general alpha settings because water has the last word on blending: with
    // alpha it also stops writing depth, so what lies behind the surface can still be drawn after
    // it; without alpha it is drawn as opaque.
    if (bWater) {
        if (bAlpha) {
            poPass->m_eBlendMode = E3D_BM_ALPHA;
            poPass->m_bOpaque = false;
            poPass->m_bDepthWrite = false;
        } else {
            poPass->m_eBlendMode = E3D_BM_COPY;
            poPass->m_bOpaque = true;
        }
    }
    poTechnique->AddPass(poPass);
    poMat->AddTechnique(poTechnique);
    return poMat;
}

// An entity of -1 means the whole model. Other numbers must be valid list indices; -2, for
// example, ends in the notice.
void CAnimatedModel::GiveMaterial(GEOM_Mat* poMaterial, int iEntity) {
    if (iEntity == -1) {
        for (int i = 0; i < m_apoEntities.iGetNbElem(); ++i) (*m_apoEntities.poGetAt(i))->SetCascadedMaterial(poMaterial);
    } else if (GeomEntity* poEntity = poGetEntity(iEntity)) {
        poEntity->SetCascadedMaterial(poMaterial);
    } else {
        ERR_Notice("CAnimatedModel::SetMaterial: no entity %d (the model has %d)", iEntity, m_apoEntities.iGetNbElem());
    }
}

// The model, the instance and the entities each hold the level, so they are changed together.
// UpdateGeomGroup reads the instance's level, and drawing uses the entities'. The level is not
// checked here: SetMaterial does that before calling.
void CAnimatedModel::SwitchLOD(unsigned int uiLOD) {
    m_uiLODLevel = uiLOD;
    if (m_poActorInstance) m_poActorInstance->SetLODLevel(uiLOD);
    for (int i = 0; i < m_apoEntities.iGetNbElem(); ++i) (*m_apoEntities.poGetAt(i))->SetCurrentLOD(uiLOD);
}

// GiveMaterial takes no level, so another level is reached by switching to it for a moment. With 3
// levels and level 0 in use, iLOD 2 switches to 2, gives the material and switches back. iLOD -1,
// 0 or 5 gives it at level 0 directly. Without an instance the level count is 0, so no switch
// takes place.
void CAnimatedModel::SetMaterial(GEOM_Mat* poMaterial, int iLOD, int iEntity) {
    const unsigned int uiLODs = m_poActorInstance ? m_poActorInstance->GetActor()->GetNumLODLevels() : 0;
    const unsigned int uiKept = m_uiLODLevel;
    if (iLOD < 0 || static_cast<unsigned int>(iLOD) == uiKept || static_cast<unsigned int>(iLOD) >= uiLODs) {
        GiveMaterial(poMaterial, iEntity);
        return;
    }
    SwitchLOD(static_cast<unsigned int>(iLOD));
    GiveMaterial(poMaterial, iEntity);
    // Without this the model would go on being animated and drawn at the level meant only for the
    // material.
    SwitchLOD(uiKept);
}

// Loads the material by name and passes it on. When it cannot be loaded, the entities keep the
// material they have, as a null would otherwise be handed to them.
void CAnimatedModel::SetMaterial(const char* szName, const char* szFolder, int iLOD, int iEntity) {
    GEOM_Mat* poMaterial = GEOM_MatMgr::poLoadMaterial(szName, szFolder, true, true);
    if (!poMaterial) {
        warning_expanded(ERR_FILE, __LINE__, "SetMaterial: Could not load %s\\%s\n", szName, szFolder);
        return;
    }
    SetMaterial(poMaterial, iLOD, iEntity);
}

// The value goes to the model's whole list of entities; CActorMgr::Update sends its fade through
// here, so the actor fades as one.
void CAnimatedModel::SetShaderParameter(eShaderParamIndex eIndex, const MTH_CPoint4& roValue) {
    for (int i = 0; i < m_apoEntities.iGetNbElem(); ++i) (*m_apoEntities.poGetAt(i))->SetShaderParameter(eIndex, roValue);
}

void CAnimatedModel::SetRenderGroup(int iGroup) {
    for (int i = 0; i < m_apoEntities.iGetNbElem(); ++i) (*m_apoEntities.poGetAt(i))->SetCustomRenderGroup(iGroup);
}

// With bOnlyVisible false, entities whose rendering is switched off are drawn too.
void CAnimatedModel::Render(bool bOnlyVisible) {
    for (int i = 0; i < m_apoEntities.iGetNbElem(); ++i) {
        GeomEntity* poEntity = *m_apoEntities.poGetAt(i);
        if (bOnlyVisible && !poEntity->bIsRenderEnabled()) continue;
        poEntity->ForceRender();
    }
}

// Advances the actor by one frame. The steps depend on each other: the bones move first, the
// meshes are deformed from them, and the scene nodes then take the new matrices. Without an
// instance there is nothing to do, so a model that failed to load may be updated.
void CAnimatedModel::Update(float fDeltaT) {
    if (!m_poActorInstance) return;
    // The skinned vertices are only drawn: the graphics layer has what is pending skinned before
    // it reads vertex arrays, so that frames nobody draws leave the skinning out.
    GXHostSetArrayReadHook(Kinema::SoftSkinDeformer::SkinPending);
    // The coach's vertices are skinned on the rendering threads, in parts, whatever picture is
    // being drawn when they are first read (an offscreen one takes no workers); with one thread
    // they are skinned whole.
    Kinema::SoftSkinDeformer::SetParallelFor(gx::PoolThreadsUnboxed() > 1 ? gx::RunParallelUnboxed : nullptr);
    // The buffers stay locked until the deformers and the scene nodes are done; the unlock loop
    // below must run for the same entities.
    for (int i = 0; i < m_apoEntities.iGetNbElem(); ++i) (*m_apoEntities.poGetAt(i))->LockBuffers();
    m_poActorInstance->UpdateTransformations(fDeltaT, true);
    {
        // Skinning is deferred for as long as this object lives, so the braces limit it to this
        // one call.
        Kinema::SoftSkinDeferral oDeferral;
        m_poActorInstance->UpdateMeshDeformers(fDeltaT);
    }
    UpdateGeomGroup();
    for (int i = 0; i < m_apoEntities.iGetNbElem(); ++i) (*m_apoEntities.poGetAt(i))->UnlockBuffers();
    UpdateManualMorphs(fDeltaT);
    // Runs after the bones have moved, so a change of direction made here shows in the next
    // frame's transformations.
    m_oPingPong.Step(m_poActorInstance->GetMotionSystem());
}

void CAnimatedModel::UpdateGeomGroup() {
    if (!m_poActorInstance) return;
    Kinema::Actor* poActor = m_poActorInstance->GetActor();
    const KCore::TMatrix<float>* poWorld = m_poActorInstance->GetTransformData().GetWorldMatrices();
    if (!poActor || !poWorld) return;
    const unsigned int uiLOD = m_poActorInstance->GetLODLevel();
    // k counts scene nodes and n library nodes, and k moves on only past a node with a mesh. If
    // nodes 0 and 2 have one and node 1 has none, list entries 0 and 1 take matrices 0 and 2. The
    // loop also ends when the list is used up.
    int k = 0;
    for (unsigned int n = 0; n < poActor->GetNumNodes() && k < m_apoNodeSceneNodes.iGetNbElem(); ++n) {
        if (!poMeshOf(poActor->GetNode(n), uiLOD)) continue;
        (*m_apoNodeSceneNodes.poGetAt(k++))->TransformByMatrix(oRendererMatrix(poWorld[n]));
    }
}

namespace {

// The library's playback record of the game's settings; loops and play mode are the caller's.
Kinema::PlayBackInfo oPlayBackRecord(const PBInfo& roInfo) {
    Kinema::PlayBackInfo oRecord;
    oRecord.mBlendInTime = roInfo.fBlendInTime;
    oRecord.mBlendOutTime = roInfo.fBlendOutTime;
    oRecord.mPlaySpeed = roInfo.fPlaySpeed;
    oRecord.mBlendMode = static_cast<unsigned int>(roInfo.iBlendMode);
    oRecord.mTargetWeight = roInfo.fWeight;
    oRecord.mMix = roInfo.bMix;
    // A motion that is not mixed holds its last frame when it ends; a mixed one does not.
    oRecord.mFreezeAtLastFrame = !roInfo.bMix;
    oRecord.mMirrorMotion = roInfo.bMirror;
    return oRecord;
}

// Removes at once every instance of the motion from the system.
void RemoveInstancesOf(Kinema::MotionSystem* poSystem, const Kinema::Motion* poMotion) {
    if (!poSystem || !poMotion) return;
    // Goes from the last to the first, so a removal does not shift the instances still to be
    // looked at. The count is read again in case a removal takes more than one away: if 5 become 3
    // at index 4, index 3 no longer exists and is skipped.
    for (unsigned int i = poSystem->GetNumMotionInstances(); i-- > 0;) {
        if (i >= poSystem->GetNumMotionInstances()) continue;
        Kinema::MotionInstance* poInst = poSystem->GetMotionInstance(i);
        if (poInst->GetMotion() == poMotion) poSystem->RemoveMotionInstance(poInst);
    }
}

}  // namespace

// Starts the controller's motion with the given settings, either by restarting the instance it
// already has or by having the motion system play a new one. The controller and the settings are
// required, and so is a loaded motion; without them nothing changes.
void CAnimatedModel::AttachMotionController(CMotionController* poController, const PBInfo* poInfo, bool bReuse) {
    if (!m_poActorInstance || !poController || !poInfo || !poController->poGetMotion()) return;
    Kinema::MotionSystem* poSystem = m_poActorInstance->GetMotionSystem();
    Kinema::PlayBackInfo oRecord = oPlayBackRecord(*poInfo);
    // Play mode 2 is not passed to the library: it plays the motion once forward, and m_oPingPong
    // handles the turning back and the number of loops.
    const bool bPingPong = poInfo->iPlayMode == 2;
    if (bPingPong) {
        oRecord.mNumLoops = 1;
        oRecord.mPlayMode = Kinema::PlayBackInfo::PLAYMODE_FORWARD;
    } else {
        // An ordinary motion ends a running ping-pong, even one that belongs to another
        // controller.
        m_oPingPong.Stop();
        oRecord.mNumLoops = static_cast<unsigned int>(poInfo->iNumLoops);
        oRecord.mPlayMode = static_cast<unsigned int>(poInfo->iPlayMode);
        poController->SetPlayMode(poInfo->iPlayMode);
    }
    // Only an instance of this model's motion system is started again: the controller's
    // instance may play on another actor.
    Kinema::MotionInstance* poInst = poController->poGetMotionInstance();
    if (bReuse && poInst && poSystem->HasMotionInstance(poInst)) {
        // Restarting in place avoids a second instance of the same motion. The weight is set last
        // and rises to its target over the blend-in time.
        poInst->Rewind();
        poInst->InitFromPlayBackInfo(oRecord);
        poInst->UnPause();
        poInst->SetActive(true);
        poInst->SetWeight(oRecord.mTargetWeight, oRecord.mBlendInTime);
    } else {
        poInst = poSystem->PlayMotion(poController->poGetMotion(), &oRecord);
        if (poInst) poInst->SetBlendMode(0);
        // Done even when PlayMotion gave null, so that the controller does not go on pointing at
        // its previous instance.
        poController->SetKNMMotionInstance(poInst, 0.0f);
    }
    // Must follow the branches above, since by now the controller has the instance that the
    // ping-pong is to drive.
    if (bPingPong) m_oPingPong.Start(poController, oRecord, poInfo->iNumLoops);
}

// A null controller stops everything the model plays; otherwise just the instances of that
// controller's motion are stopped. The ping-pong is stopped first, or its next step could go on
// driving a motion that was told to end.
void CAnimatedModel::DetachMotionController(CMotionController* poController) {
    if (!m_poActorInstance) return;
    if (!poController || m_oPingPong.poGetController() == poController) m_oPingPong.Stop();
    Kinema::MotionSystem* poSystem = m_poActorInstance->GetMotionSystem();
    if (!poController)
        poSystem->StopAllMotions();
    else if (poController->poGetMotion())
        poSystem->StopAllMotions(poController->poGetMotion());
}

// A pose is played as a motion of one loop that is not mixed, at priority level 100. The new
// instance is handed to the controller.
void CAnimatedModel::AttachPoseController(CPoseController* poController, bool, bool) {
    if (!m_poActorInstance || !poController || !poController->poGetMotion()) return;
    Kinema::PlayBackInfo oRecord;
    oRecord.mNumLoops = 1;
    oRecord.mPriorityLevel = 100;
    oRecord.mMix = false;
    poController->SetKNMPoseInstance(m_poActorInstance->GetMotionSystem()->PlayMotion(poController->poGetMotion(), &oRecord),
                                     0.0f);
}

void CAnimatedModel::DetachPoseController(CPoseController* poController) {
    if (!m_poActorInstance) return;
    Kinema::MotionSystem* poSystem = m_poActorInstance->GetMotionSystem();
    // Poses and motions share one motion system, so a null controller here stops the playing
    // motions as well.
    if (!poController)
        poSystem->StopAllMotions();
    else if (poController->poGetMotion())
        poSystem->StopAllMotions(poController->poGetMotion());
}

// Takes the motion out at once, where DetachMotionController asks the system to stop it. Unlike
// there, a null controller does nothing. The ping-pong has to let go first so that it does not
// step an instance that is gone.
void CAnimatedModel::DropMotion(CMotionController* poController) {
    if (!m_poActorInstance || !poController) return;
    if (m_oPingPong.poGetController() == poController) m_oPingPong.Stop();
    RemoveInstancesOf(m_poActorInstance->GetMotionSystem(), poController->poGetMotion());
}

void CAnimatedModel::DropPose(CPoseController* poController) {
    if (!m_poActorInstance || !poController) return;
    RemoveInstancesOf(m_poActorInstance->GetMotionSystem(), poController->poGetMotion());
}

// Without such a node the result is the zero point, which looks the same as a bone at the origin.
// A caller that must tell them apart can use bGetBoneTransform, which reports failure.
MTH_CPoint3 CAnimatedModel::oGetBonePos(const char* szName) {
    MTH_CMat4x4 oMatrix;
    if (!bGetNodeMatrix(m_poActorInstance, szName, false, &oMatrix)) return MTH_CPoint3::roZero();
    return MTH_CPoint3(oMatrix.m[12], oMatrix.m[13], oMatrix.m[14]);
}

bool CAnimatedModel::bGetBoneTransform(const char* szName, MTH_CMat4x4* poMatrix, bool bLocal) {
    return bGetNodeMatrix(m_poActorInstance, szName, bLocal, poMatrix);
}

// On failure the position and the angles are left as they were.
bool CAnimatedModel::bGetBoneTransform(const char* szName, MTH_CPoint3* poPosition, MTH_CPoint3* poAngles, bool bLocal) {
    MTH_CMat4x4 oMatrix;
    if (!bGetNodeMatrix(m_poActorInstance, szName, bLocal, &oMatrix)) return false;
    MatrixToPosAngles(oMatrix, poPosition, poAngles);
    return true;
}

// Turns the actor's scene node toward a world position. When no facing can be worked out, the node
// and m_oFacingMatrix both keep their last values, so the two stay in agreement.
void CAnimatedModel::FaceTo(const MTH_CPoint3& roTarget) {
    if (!m_poSceneNode) return;
    MTH_CMat4x4 oFacing;
    if (!bFacingMatrix(m_poSceneNode->oGetWorldPosition(), roTarget, &oFacing)) return;
    m_oFacingMatrix = oFacing;
    // The four-float point serves as a carrier for the quaternion taken from the matrix, in the
    // order x, y, z, w.
    MTH_CPoint4 oRotation;
    oRotation.FromMatrix(oFacing);
    m_poSceneNode->SetOrientation(MTH_Quaternion(oRotation.x, oRotation.y, oRotation.z, oRotation.w));
}

MTH_CPoint3 CAnimatedModel::oGetPos() {
    return m_poSceneNode ? m_poSceneNode->oGetWorldPosition() : MTH_CPoint3::roZero();
}

// The index is a place in the entity list, not a library node number; one out of range gives null.
GeomEntity* CAnimatedModel::poGetEntity(int i) {
    return i >= 0 && i < m_apoEntities.iGetNbElem() ? *m_apoEntities.poGetAt(i) : nullptr;
}

// Takes the same index as poGetEntity: entry i is the node that entity i is attached to.
SceneNode* CAnimatedModel::poGetNodeSceneNode(int i) {
    return i >= 0 && i < m_apoNodeSceneNodes.iGetNbElem() ? *m_apoNodeSceneNodes.poGetAt(i) : nullptr;
}
