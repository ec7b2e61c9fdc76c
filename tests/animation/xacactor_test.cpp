// Actor files beyond the skeleton: the information chunk, node groups, limits, material
// information, motion sources, attachments, embedded levels of detail, standard materials with
// their layers and effect materials; and damaged or lying chunks ending the load, refused or
// dropped, inside their image.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "animation/core/endian.h"
#include "animation/library/material.h"
#include "animation/library/node.h"
#include "animation/library/nodeattribute.h"
#include "animation/library/nodegroup.h"
#include "animation/import/chunkprocessor.h"
#include "tests/support/import_fixture.h"
#include "tools/lib/anim/animfile_corpus.h"
#include "tools/lib/anim/animfile_mutations.h"
#include "tools/lib/anim/coach.h"

namespace {

using animfile::ActorInfoRecord;
using animfile::Color;
using animfile::FXMaterialRecord;
using animfile::LayerRecord;
using animfile::LimitRecord;
using animfile::NodeGroupRecord;
using animfile::NodeRecord;
using animfile::StdMaterialRecord;
using animfile::Writer;
using fctest::ActorPtr;
using Kinema::Importer;
using KCore::Endian;
typedef KCore::TVector3<float> Vec3;
// Before :: only types and namespaces are looked up, so Report::RESULT_PARTIAL means this typedef
// even inside a class that has a method called Report.
typedef Importer::LoadReport Report;

// Tests loop over both orders, so whichever order the machine uses, one of the two files needs its
// bytes swapped.
const Endian::EEndianType kOrders[] = {Endian::ENDIAN_LITTLE, Endian::ENDIAN_BIG};

class XacActorTest : public fctest::ImportTest {
protected:
    // A writer with a chain of `n` nodes "n0", "n1", ... (each the child of the one before).
    static Writer Skeleton(unsigned int n, Endian::EEndianType order = Endian::ENDIAN_LITTLE,
                           const std::string& prefix = "n") {
        // Vectors are written without an axis conversion, so the tests can expect the same numbers
        // back that they put into the records.
        Writer w(animfile::FILE_ACTOR, order, animfile::AXES_AS_GIVEN);
        for (unsigned int i = 0; i < n; ++i) {
            NodeRecord node;
            node.name = prefix + std::to_string(i);
            // 0xFFFFFFFF means no parent, which makes n0 the root. Every later node hangs from the
            // one before, so parents precede their children in the file.
            node.parent = i ? i - 1 : 0xFFFFFFFFu;
            w.NodeChunk(1, node);
        }
        return w;
    }
    // The cast is not checked, so call this only for an index known to hold a standard material.
    // It looks at the first level of detail only.
    static Kinema::StandardMaterial* Standard(Kinema::Actor& actor, unsigned int i) {
        return static_cast<Kinema::StandardMaterial*>(actor.GetMaterial(0, i).GetPointer());
    }
    static Kinema::FXMaterial* FX(Kinema::Actor& actor, unsigned int i) {
        return static_cast<Kinema::FXMaterial*>(actor.GetMaterial(0, i).GetPointer());
    }
};

// Everything but the name keeps the record's defaults, so a test sets just the fields it checks.
StdMaterialRecord Material(const std::string& name) {
    StdMaterialRecord m;
    m.name = name;
    return m;
}

// The material number says which material the layer belongs to, and it need not match the chunk
// that the layer is written in.
LayerRecord Layer(uint16_t material, const std::string& texture) {
    LayerRecord layer;
    layer.material = material;
    layer.texture = texture;
    return layer;
}

TEST_F(XacActorTest, TheInformationChunkNamesTheActorAndSetsRepositioning) {
    // The writer gets an offset of 12.5 in every case, but a version 1 chunk does not carry it, so
    // 0 is expected there. Node 3 is one past the last of three nodes: it turns into none with a
    // warning, while 0xFFFFFFFF already means none and logs nothing.
    struct Case {
        const char* label;
        unsigned int version;
        uint32_t mask, node;
        unsigned int expectedNode;
        float offset;
        bool warned;
    };
    const Case cases[] = {
        {"v1, position and scale", 1, 5, 2, 2, 0.0f, false},
        {"v2 with the retarget offset", 2, 2, 0xFFFFFFFFu, 0xFFFFFFFFu, 12.5f, false},
        {"a node the actor lacks becomes none", 2, 1, 3, 0xFFFFFFFFu, 12.5f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The log collects lines across loads, so a warning from an earlier case would otherwise
        // count for this one.
        log.clear();
        Writer w = Skeleton(3, Endian::ENDIAN_BIG);
        ActorInfoRecord info;
        info.repositioningMask = c.mask;
        info.repositioningNode = c.node;
        info.retargetRootOffset = 12.5f;
        info.name = "Nerya";
        w.ActorInfoChunk(c.version, info);
        ActorPtr actor = LoadActor(w.GetFile().bytes);
        ASSERT_NE(actor, nullptr);
        EXPECT_EQ(Report().mResult, Report::RESULT_COMPLETE) << Report().mReason;
        EXPECT_STREQ(actor->GetName(), "Nerya");
        EXPECT_EQ(actor->GetRepositioningMask(), c.mask);
        EXPECT_EQ(actor->GetRepositioningNodeIndex(), c.expectedNode);
        EXPECT_EQ(actor->GetRetargetRootOffset(), c.offset);
        EXPECT_EQ(LoggedContaining("repositioning node 3 is not a node"), c.warned);
    }
    // Without an information chunk the actor keeps its default name.
    ActorPtr unnamed = LoadActor(Skeleton(1).GetFile().bytes);
    EXPECT_STREQ(unnamed->GetName(), "Unnamed actor");
}

TEST_F(XacActorTest, NodeGroupsKeepTheirNodesAndAreEnabledUnlessDisabledOnDefault) {
    Writer w = Skeleton(4);
    // The flag in a record says disabled on default, the opposite of what IsEnabledOnDefault
    // returns: false for "fingers" means that it is enabled. A group without nodes is valid and is
    // kept.
    std::vector<NodeGroupRecord> groups(3);
    groups[0] = {"fingers", false, {1, 2, 3}};
    groups[1] = {"hidden", true, {0}};
    groups[2] = {"empty", false, {}};
    w.NodeGroupsChunk(groups, 4);
    w.RawChunk(10, 1, 0, {});  // no group count: the chunk is cut
    ActorPtr actor = LoadActor(w.GetFile().bytes);
    ASSERT_EQ(actor->GetNumNodeGroups(), 3u);
    const Kinema::NodeGroup* fingers = actor->GetNodeGroup(0);
    EXPECT_STREQ(fingers->GetName(), "fingers");
    EXPECT_TRUE(fingers->IsEnabledOnDefault());
    ASSERT_EQ(fingers->GetNumNodes(), 3u);
    EXPECT_EQ(fingers->GetNode(2), 3u);
    EXPECT_FALSE(actor->GetNodeGroup(1)->IsEnabledOnDefault());
    EXPECT_EQ(actor->GetNodeGroup(2)->GetNumNodes(), 0u);
    // The cut chunk ends the load, but the three groups read before it stay in the actor, which is
    // a partial result and not a refusal.
    EXPECT_EQ(Report().mResult, Report::RESULT_PARTIAL);
}

TEST_F(XacActorTest, ALimitIsANodeAttributeWithItsNineFlags) {
    for (Endian::EEndianType order : kOrders) {
        Writer w = Skeleton(2, order);
        LimitRecord limit;
        limit.translationMin = Vec3(-1, -2, -3);
        limit.translationMax = Vec3(1, 2, 3);
        limit.rotationMin = Vec3(-0.5f, -0.25f, 0);
        limit.rotationMax = Vec3(0.5f, 0.25f, 1);
        limit.scaleMin = Vec3(0.5f, 0.5f, 0.5f);
        limit.scaleMax = Vec3(2, 3, 4);
        limit.flags = 0x1A5;  // translation x, rotation x and z, scale x and z
        // The limit goes to the second node, so the check that node 0 has no attributes shows that
        // the index was used.
        limit.node = 1;
        w.LimitChunk(limit, 2);
        ActorPtr actor = LoadActor(w.GetFile().bytes);
        EXPECT_EQ(Report().mResult, Report::RESULT_COMPLETE) << Report().mReason;
        ASSERT_EQ(actor->GetNode(1)->GetNumAttributes(), 1u);
        EXPECT_EQ(actor->GetNode(0)->GetNumAttributes(), 0u);
        const auto* a = static_cast<const Kinema::NodeLimitAttribute*>(actor->GetNode(1)->GetAttribute(0));
        // 0x1A5 is 421, more than one byte can hold, so the comparison also fails if the ninth
        // flag is lost on the way.
        EXPECT_EQ(a->mFlags, 0x1A5);
        EXPECT_EQ(a->mTranslationMin, Vec3(-1, -2, -3));
        EXPECT_EQ(a->mRotationMax, Vec3(0.5f, 0.25f, 1));
        EXPECT_EQ(a->mScaleMax, Vec3(2, 3, 4));
    }
}

TEST_F(XacActorTest, ALimitOfANodeBeyondTheActorEndsTheLoad) {
    Writer w = Skeleton(7);
    LimitRecord limit;
    // Node 6 is the last valid index of seven nodes and 7 is the first invalid one. The limit on
    // node 0 and the name that follow are valid, but they come after the point where the load ends
    // and must leave no trace.
    limit.node = 6;
    w.LimitChunk(limit, 7);
    limit.node = 7;
    w.LimitChunk(limit, 7);
    limit.node = 0;
    w.LimitChunk(limit, 7);
    ActorInfoRecord info;
    info.name = "after";
    w.ActorInfoChunk(1, info);
    ActorPtr actor = LoadActor(w.GetFile().bytes);
    ASSERT_NE(actor, nullptr);
    EXPECT_EQ(Report().mResult, Report::RESULT_PARTIAL);
    // This is the ID of the chunk that ended the load. That it equals the last node's index is a
    // coincidence.
    EXPECT_EQ(Report().mChunkID, 6u);
    EXPECT_TRUE(Logged("ChunkProcessorXACLimit::Process: Could not get node by index."));
    EXPECT_EQ(actor->GetNode(6)->GetNumAttributes(), 1u);
    EXPECT_EQ(actor->GetNode(0)->GetNumAttributes(), 0u);
    EXPECT_STREQ(actor->GetName(), "Unnamed actor");
}

TEST_F(XacActorTest, ALimitAttributeHasItsTypeTextDefaultsAndClones) {
    Kinema::NodeLimitAttribute fresh;
    EXPECT_EQ(fresh.GetType(), 0x07000002u);
    EXPECT_STREQ(fresh.GetTypeString(), "NodeLimitAttribute");
    EXPECT_EQ(fresh.mTranslationMax, Vec3(0, 0, 0));
    EXPECT_EQ(fresh.mScaleMax, Vec3(1, 1, 1));
    EXPECT_EQ(fresh.mFlags, 0);
    // These values differ from the defaults checked above, so a Clone that only made a fresh
    // attribute would fail.
    fresh.mRotationMin = Vec3(-1, -2, -3);
    fresh.mScaleMin = Vec3(0.1f, 0.2f, 0.3f);
    fresh.mFlags = 0x101;
    // The caller owns the copy, and it is deleted at the end through the base class pointer.
    Kinema::NodeAttribute* copy = fresh.Clone();
    ASSERT_NE(copy, nullptr);
    const auto* limit = static_cast<const Kinema::NodeLimitAttribute*>(copy);
    EXPECT_EQ(copy->GetType(), 0x07000002u);
    EXPECT_EQ(limit->mRotationMin, Vec3(-1, -2, -3));
    EXPECT_EQ(limit->mScaleMin, Vec3(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(limit->mFlags, 0x101);
    delete copy;
}

TEST_F(XacActorTest, MotionSourcesAndAttachmentsFillTheirNodes) {
    Writer w = Skeleton(4, Endian::ENDIAN_BIG);
    w.MotionSourcesChunk({});  // the table made, every node its own source
    w.AttachmentNodesChunk({3, 1}, 4);
    ActorPtr actor = LoadActor(w.GetFile().bytes);
    ASSERT_NE(actor->GetNodeMotionSources(), nullptr);
    for (unsigned short i = 0; i < 4; ++i) EXPECT_EQ(actor->GetNodeMotionSources()[i], i);
    // A node starts with flags 1, and being an attachment adds 2, hence 3 for nodes 3 and 1.
    EXPECT_EQ(actor->GetNode(3)->GetFlags(), 3);
    EXPECT_EQ(actor->GetNode(1)->GetFlags(), 3);
    EXPECT_EQ(actor->GetNode(0)->GetFlags(), 1);

    Writer mirrored = Skeleton(4, Endian::ENDIAN_BIG);
    // 0xFFFF is accepted although it is no node's index, and it is stored as it is. Another value
    // outside the actor ends the load, as the next test shows.
    mirrored.MotionSourcesChunk({0, 2, 1, 0xFFFF});
    actor = LoadActor(mirrored.GetFile().bytes);
    const unsigned short expected[4] = {0, 2, 1, 0xFFFF};
    for (unsigned int i = 0; i < 4; ++i) EXPECT_EQ(actor->GetNodeMotionSources()[i], expected[i]);
    EXPECT_EQ(Report().mResult, Report::RESULT_COMPLETE) << Report().mReason;
}

// Node indices and counts beyond the actor end the load before anything is written.
TEST_F(XacActorTest, GroupSourceAndAttachmentIndicesAndCountsStayWithinTheNodes) {
    struct Case {
        const char* label;
        // A plain function pointer is enough, because the lambdas in the table capture nothing.
        void (*chunk)(Writer&);
        const char* reason;
    };
    // Each index case has one entry outside the three nodes, and each count case has one entry too
    // many. The group and attachment count cases repeat a valid index, so only the count can be
    // what is refused.
    const Case cases[] = {
        {"group node", [](Writer& w) { w.NodeGroupsChunk({{"g", false, {0, 3}}}, 3); },
         "a node group's node index 3 is not a node of the actor's 3"},
        {"group count", [](Writer& w) { w.NodeGroupsChunk({{"g", false, {0, 1, 2, 0}}}, 3); },
         "node group 0 \"g\": 4 nodes in an actor of 3"},
        {"source value", [](Writer& w) { w.MotionSourcesChunk({0, 1, 3}); },
         "motion source 3 (entry 2) is not a node of the actor's 3"},
        {"source count", [](Writer& w) { w.MotionSourcesChunk({0, 1, 2, 3}); },
         "motion source count 4 is above the actor's 3 nodes"},
        {"attachment", [](Writer& w) { w.AttachmentNodesChunk({2, 5}, 3); },
         "attachment node 5 (entry 1) is not a node of the actor's 3"},
        {"attachment count", [](Writer& w) { w.AttachmentNodesChunk({0, 1, 2, 2}, 3); },
         "attachment node count 4 is above the actor's 3 nodes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Writer w = Skeleton(3);
        c.chunk(w);
        ActorPtr actor = LoadActor(w.GetFile().bytes);
        ASSERT_NE(actor, nullptr);
        EXPECT_EQ(Report().mResult, Report::RESULT_PARTIAL);
        EXPECT_NE(std::string(Report().mReason).find(c.reason), std::string::npos) << Report().mReason;
        EXPECT_EQ(actor->GetNumNodeGroups(), 0u);
        // In the attachment case the first entry, node 2, is valid, and yet it must not be
        // flagged. The whole list is therefore checked before any node is changed.
        for (unsigned int i = 0; i < 3; ++i) EXPECT_EQ(actor->GetNode(i)->GetFlags() & 2, 0);
    }
}

TEST_F(XacActorTest, TheMaterialCountsOnlyMakeBoundedRoom) {
    // The file holds one material while its information chunk announces 3 or 4294967295. The
    // announced number must neither become the material count nor be reserved in full.
    for (uint32_t total : {3u, 0xFFFFFFFFu}) {
        Writer w = Skeleton(1);
        w.MaterialInfoChunk(total, total, 0);
        w.StdMaterialChunk(1, Material("skin"), 0);
        ActorPtr actor = LoadActor(w.GetFile().bytes);
        EXPECT_EQ(Report().mResult, Report::RESULT_COMPLETE) << Report().mReason;
        EXPECT_EQ(actor->GetNumMaterials(0), 1u);
    }
}

TEST_F(XacActorTest, LevelsOfDetailComeInFileOrderAndBadOnesAreLeftOut) {
    // A level is a whole actor file with its own header and byte order: these are little endian
    // inside a big endian outer file.
    const std::vector<uint8_t> level = Skeleton(3).GetFile().bytes;
    std::vector<uint8_t> refused = level;
    refused[5] = 1;  // version 3.1
    Writer nested = Skeleton(3);
    nested.MeshLODChunk(1, level);
    const std::vector<uint8_t> fewer = Skeleton(2).GetFile().bytes;
    struct Case {
        const char* label;
        std::vector<std::vector<uint8_t>> levels;
        unsigned int expectedLevels;
        unsigned int failures;
    };
    // The outer actor counts as a level itself, so two good levels make 3 and a single bad one
    // leaves 1. Each level left out logs one failure.
    const Case cases[] = {
        {"two levels", {level, level}, 3, 0},
        {"a refused header", {refused, level}, 2, 1},
        {"a level inside a level", {nested.GetFile().bytes}, 1, 1},
        {"another node count", {fewer}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        log.clear();
        Writer w = Skeleton(3, Endian::ENDIAN_BIG);
        // The numbers run downwards, 7 and then 6, so they match neither a level's position nor
        // the number of levels.
        for (size_t i = 0; i < c.levels.size(); ++i) w.MeshLODChunk(static_cast<uint32_t>(7 - i), c.levels[i]);
        // Written after the levels on purpose: the name "outer" shows that reading went on past a
        // level that failed.
        ActorInfoRecord info;
        info.name = "outer";
        w.ActorInfoChunk(1, info);
        ActorPtr actor = LoadActor(w.GetFile().bytes);
        ASSERT_NE(actor, nullptr);
        EXPECT_EQ(actor->GetNumLODLevels(), c.expectedLevels);
        size_t failures = 0;
        for (const std::string& line : log) failures += line == "LOD level loading failed!";
        EXPECT_EQ(failures, c.failures);
        EXPECT_STREQ(actor->GetName(), "outer");
        // A level that cannot be used is dropped without making the outer load partial.
        EXPECT_EQ(Report().mResult, Report::RESULT_COMPLETE) << Report().mReason;
    }
}

TEST_F(XacActorTest, StandardMaterialColoursAreOpaqueInBothOrders) {
    for (Endian::EEndianType order : kOrders) {
        StdMaterialRecord m = Material("outfit");
        // All four colours are written with an alpha of 0.5 and must come back with 1.
        // Transparency has its own field, the opacity, which keeps its 0.5.
        m.ambient = Color(0.1f, 0.2f, 0.3f, 0.5f);
        m.diffuse = Color(0.4f, 0.5f, 0.6f, 0.5f);
        m.specular = Color(0.7f, 0.8f, 0.9f, 0.5f);
        m.emissive = Color(0, 0, 0.25f, 0.5f);
        m.shine = 30.0f;
        m.shineStrength = 0.75f;
        m.opacity = 0.5f;
        m.ior = 1.25f;
        // Written as 2 and not 1, to show that any value other than zero counts as true.
        m.doubleSided = 2;
        m.wireframe = 0;
        Writer w = Skeleton(1, order);
        w.StdMaterialChunk(1, m, 0);
        ActorPtr actor = LoadActor(w.GetFile().bytes);
        ASSERT_EQ(actor->GetNumMaterials(0), 1u);
        Kinema::StandardMaterial* s = Standard(*actor, 0);
        EXPECT_STREQ(s->GetName(), "outfit");
        EXPECT_EQ(s->mAmbient, Color(0.1f, 0.2f, 0.3f, 1.0f));
        EXPECT_EQ(s->mDiffuse, Color(0.4f, 0.5f, 0.6f, 1.0f));
        EXPECT_EQ(s->mSpecular, Color(0.7f, 0.8f, 0.9f, 1.0f));
        EXPECT_EQ(s->mEmissive, Color(0, 0, 0.25f, 1.0f));
        EXPECT_EQ(s->mShine, 30.0f);
        EXPECT_EQ(s->mShineStrength, 0.75f);
        EXPECT_EQ(s->mOpacity, 0.5f);
        EXPECT_EQ(s->mIOR, 1.25f);
        EXPECT_TRUE(s->mDoubleSided);
        EXPECT_FALSE(s->mWireFrame);
    }
}

TEST_F(XacActorTest, LayersGoToTheMaterialOfTheirNumber) {
    for (bool loadLayers : {true, false}) {
        SCOPED_TRACE(loadLayers);
        Writer w = Skeleton(1);
        // Four materials without layers come first, so that the fifth can carry a layer meant for
        // one of them.
        for (unsigned int i = 0; i < 4; ++i) w.StdMaterialChunk(1, Material("m" + std::to_string(i)), i);
        StdMaterialRecord fifth = Material("m4");
        LayerRecord own = Layer(4, "own.tga");
        own.uOffset = 0.25f;
        own.vTiling = 2.0f;
        own.rotation = 1.5f;
        own.mapType = 3;
        own.extra = 7;
        // Of the three layers inside this chunk, the first belongs to the material itself, the
        // second goes back to m1, and the third names a material that does not exist and is
        // dropped.
        fifth.layers = {own, Layer(1, "other.tga"), Layer(9, "none.tga")};
        w.StdMaterialChunk(2, fifth, 4);
        LayerRecord first = Layer(0, "first.tga");
        first.extra = 9;
        // The same record is written in both chunk versions. Version 1 does not carry the extra
        // field, so the first copy reads back 0 and the second 9.
        w.StdMaterialLayerChunk(1, first, 5);
        w.StdMaterialLayerChunk(2, first, 5);
        // Only materials 0 to 4 exist at this point. The layer is dropped although a material 5
        // follows, so a layer must come after its material.
        w.StdMaterialLayerChunk(2, Layer(5, "nothing.tga"), 5);
        w.StdMaterialChunk(1, Material("after"), 5);
        Importer::ActorSettings settings;
        settings.mLoadStandardMaterialLayers = loadLayers;
        ActorPtr actor = LoadActor(w.GetFile().bytes, &settings);
        EXPECT_EQ(Report().mResult, Report::RESULT_COMPLETE) << Report().mReason;
        ASSERT_EQ(actor->GetNumMaterials(0), 6u);
        EXPECT_STREQ(Standard(*actor, 5)->GetName(), "after");
        // With layers switched off their data still has to be passed over correctly. All six
        // materials arrive, "after" among them, and none has a layer.
        if (!loadLayers) {
            for (unsigned int i = 0; i < 6; ++i) EXPECT_EQ(Standard(*actor, i)->GetNumLayers(), 0u);
            continue;
        }
        const Kinema::StandardMaterial* m4 = Standard(*actor, 4);
        ASSERT_EQ(m4->GetNumLayers(), 1u);
        const Kinema::StandardMaterialLayer& layer = m4->GetLayer(0);
        EXPECT_STREQ(layer.GetFileName(), "own.tga");
        EXPECT_EQ(layer.mUOffset, 0.25f);
        EXPECT_EQ(layer.mVTiling, 2.0f);
        EXPECT_EQ(layer.mRotationRadians, 1.5f);
        EXPECT_EQ(layer.mMapType, 3u);
        EXPECT_EQ(layer.mExtra, 7);
        ASSERT_EQ(Standard(*actor, 1)->GetNumLayers(), 1u);
        const Kinema::StandardMaterial* m0 = Standard(*actor, 0);
        ASSERT_EQ(m0->GetNumLayers(), 2u);
        EXPECT_STREQ(m0->GetLayer(0).GetFileName(), "first.tga");
        EXPECT_EQ(m0->GetLayer(0).mExtra, 0);  // layer version 1
        EXPECT_EQ(m0->GetLayer(1).mExtra, 9);
        // The second number counts the materials read so far. It is already 5 here, so m4 was
        // added to the actor before its own layers were handed out.
        EXPECT_TRUE(LoggedContaining("material 9 of 5 is not a standard material; layer 'none.tga' dropped"));
        EXPECT_TRUE(LoggedContaining("material 5 of 5 is not a standard material; layer 'nothing.tga' dropped"));
    }
}

TEST_F(XacActorTest, EffectMaterialsKeepTheirParametersByKind) {
    FXMaterialRecord v1;
    v1.name = "skin_fx";
    v1.effectFile = "skin.fx";
    v1.ints = {{"passes", 2}, {"mode", -3}};
    v1.colors = {{"tint", Color(0.5f, 0.25f, 1, 0.5f)}};
    v1.bitmaps = {{"diffuse", "skin.tga"}};
    // The second record repeats the first and adds the technique, floats, booleans and vectors,
    // which are expected back from the version 2 chunk.
    FXMaterialRecord v2 = v1;
    v2.name = "eyes_fx";
    v2.technique = "shiny";
    v2.floats = {{"gloss", 0.5f}};
    v2.bools = {{"wet", true}, {"dry", false}};
    v2.vectors = {{"light", Vec3(1, 2, 3)}};
    // An effect material without parameters. Written last, it is found only if the longer chunks
    // before it were read to their exact end.
    FXMaterialRecord empty;
    empty.name = "plain";
    for (Endian::EEndianType order : kOrders) {
        Writer w = Skeleton(1, order);
        w.FXMaterialChunk(1, v1);
        w.FXMaterialChunk(2, v2);
        w.FXMaterialChunk(1, empty);
        ActorPtr actor = LoadActor(w.GetFile().bytes);
        EXPECT_EQ(Report().mResult, Report::RESULT_COMPLETE) << Report().mReason;
        ASSERT_EQ(actor->GetNumMaterials(0), 3u);
        Kinema::FXMaterial* a = FX(*actor, 0);
        EXPECT_EQ(a->GetType(), Kinema::MATERIAL_FX);
        ASSERT_EQ(a->mIntParams.GetLength(), 2u);
        EXPECT_EQ(a->mIntParams[1].mValue, -3);
        EXPECT_EQ(a->mFloatParams.GetLength(), 0u);
        ASSERT_EQ(a->mColorParams.GetLength(), 1u);
        EXPECT_EQ(a->mColorParams[0].mValue, Color(0.5f, 0.25f, 1, 0.5f));
        // Bitmaps come back as string parameters that hold the file name.
        ASSERT_EQ(a->mStringParams.GetLength(), 1u);
        EXPECT_STREQ(a->mStringParams[0].mValue.AsChar(), "skin.tga");
        // 0xFFFFFFFF is the ID for none. An effect file was named, so its ID must differ, while no
        // technique was given for this material.
        EXPECT_NE(a->GetEffectFileID(), 0xFFFFFFFFu);
        EXPECT_EQ(a->GetShaderTechniqueID(), 0xFFFFFFFFu);
        Kinema::FXMaterial* b = FX(*actor, 1);
        EXPECT_STREQ(b->GetName(), "eyes_fx");
        ASSERT_EQ(b->mBoolParams.GetLength(), 2u);
        EXPECT_TRUE(b->mBoolParams[0].mValue);
        EXPECT_FALSE(b->mBoolParams[1].mValue);
        ASSERT_EQ(b->mVector3Params.GetLength(), 1u);
        EXPECT_EQ(b->mVector3Params[0].mValue, Vec3(1, 2, 3));
        EXPECT_EQ(b->mFloatParams[0].mValue, 0.5f);
        EXPECT_NE(b->GetShaderTechniqueID(), 0xFFFFFFFFu);
        EXPECT_STREQ(FX(*actor, 2)->GetName(), "plain");
    }
}

TEST_F(XacActorTest, EffectParameterCountsThatCannotFitEndTheLoad) {
    FXMaterialRecord m;
    m.name = "fx";
    m.ints = {{"a", 1}};
    Writer w = Skeleton(1);
    w.FXMaterialChunk(1, m);
    std::vector<uint8_t> bytes = w.GetFile().bytes;
    // The parameter counts start 12 bytes into the chunk and take 4 bytes each, so the third one,
    // the colours, is 8 bytes further on.
    const size_t counts = w.GetFile().chunks.back().offset + 12;
    Endian::WriteUInt32(&bytes[counts + 8], 1000000, Endian::ENDIAN_LITTLE);  // colours
    ActorPtr actor = LoadActor(bytes);
    EXPECT_EQ(Report().mResult, Report::RESULT_PARTIAL);
    // The sum is 1 integer at no less than 8 bytes plus 1000000 colours at no less than 20. The
    // chunk has 9 bytes left, so the count is refused before a parameter is read and no material
    // is added.
    EXPECT_NE(std::string(Report().mReason).find("need at least 20000008 bytes, 9 are left"), std::string::npos)
        << Report().mReason;
    EXPECT_EQ(actor->GetNumMaterials(0), 0u);
}

// The coach written with its details and levels and read back through the game's axis
// conversion (its meshes, skins and morph targets: xacmesh_coach_test).
TEST_F(XacActorTest, TheCoachWrittenWithItsDetailsReadsBackTheSame) {
    // Has to come before the loads below, which then convert the axes so that vectors can be
    // compared with the coach built in memory.
    UseGameAxes();
    ActorPtr built(coach::BuildCoach());
    ASSERT_NE(built, nullptr);
    // The expected values come from the built actor, not from constants, so a change to the coach
    // needs no change here, except for the level, group and flag values written out below.
    for (Endian::EEndianType order : kOrders) {
        ActorPtr actor = LoadActor(animfile::WriteActorFile(*built, order).bytes);
        ASSERT_NE(actor, nullptr);
        EXPECT_EQ(Report().mResult, Report::RESULT_COMPLETE) << Report().mReason;
        EXPECT_STREQ(actor->GetName(), built->GetName());
        EXPECT_EQ(actor->GetNumLODLevels(), 2u);
        for (unsigned int level = 0; level < 2; ++level) {
            // The counts are asserted before the loop, because an actor with fewer materials would
            // be read past its end.
            ASSERT_EQ(actor->GetNumMaterials(level), built->GetNumMaterials(level));
            for (unsigned int i = 0; i < built->GetNumMaterials(level); ++i) {
                const auto* a = static_cast<Kinema::StandardMaterial*>(actor->GetMaterial(level, i).GetPointer());
                const auto* b = static_cast<Kinema::StandardMaterial*>(built->GetMaterial(level, i).GetPointer());
                EXPECT_STREQ(a->GetName(), b->GetName());
                EXPECT_EQ(a->mDiffuse, b->mDiffuse);
                ASSERT_EQ(a->GetNumLayers(), b->GetNumLayers());
                for (unsigned int k = 0; k < a->GetNumLayers(); ++k) EXPECT_TRUE(a->GetLayer(k) == b->GetLayer(k));
            }
        }
        ASSERT_EQ(actor->GetNumNodeGroups(), 1u);
        EXPECT_STREQ(actor->GetNodeGroup(0)->GetName(), coach::kFingerGroup);
        EXPECT_EQ(actor->GetNodeGroup(0)->GetNumNodes(), 30u);
        for (unsigned int i = 0; i < built->GetNumNodes(); ++i) {
            EXPECT_EQ(actor->GetNodeMotionSources()[i], built->GetNodeMotionSources()[i]) << i;
            ASSERT_EQ(actor->GetNode(i)->GetNumAttributes(), built->GetNode(i)->GetNumAttributes()) << i;
            // Nodes without a limit have no attribute 0 to compare. The counts were asserted equal
            // just above, so both actors have one when this line is passed.
            if (!built->GetNode(i)->GetNumAttributes()) continue;
            const auto* a = static_cast<const Kinema::NodeLimitAttribute*>(actor->GetNode(i)->GetAttribute(0));
            const auto* b = static_cast<const Kinema::NodeLimitAttribute*>(built->GetNode(i)->GetAttribute(0));
            EXPECT_EQ(a->mFlags, 0x38);
            EXPECT_EQ(a->mRotationMin, b->mRotationMin);
            EXPECT_EQ(a->mRotationMax, b->mRotationMax);
        }
    }
}

// Every chunk the importer reads is in the corpus, so the fuzzer's seeds reach every processor.
TEST_F(XacActorTest, TheCorpusHoldsEveryChunkTheImporterReads) {
    // Keyed by ID and version together, since each version of a chunk has a processor of its own.
    std::set<std::pair<uint32_t, uint32_t>> written;
    for (const animfile::CorpusFile& file : animfile::AnimCorpus()) {
        std::vector<animfile::ChunkSpan> chunks;
        animfile::ListChunks(file.bytes, chunks);
        for (const animfile::ChunkSpan& chunk : chunks) written.insert({chunk.id, chunk.version});
    }
    // The exact count makes a new processor fail this test until the number here is raised, and
    // the loop below then asks for a corpus file that holds its chunk.
    ASSERT_EQ(Importer().GetNumChunkProcessors(), 33u);
    // Checked in one direction only: each processor needs a chunk in the corpus, but the corpus
    // may hold chunks that no processor reads.
    for (unsigned int i = 0; i < Importer().GetNumChunkProcessors(); ++i) {
        Kinema::ChunkProcessor* processor = Importer().GetChunkProcessor(i);
        EXPECT_TRUE(written.count({processor->GetChunkID(), processor->GetVersion()}))
            << processor->GetChunkID() << " " << processor->GetVersion();
    }
}

TEST_F(XacActorTest, EveryMutationOfAFullActorEndsAsExpectedInsideItsImage) {
    for (Endian::EEndianType order : kOrders) {
        // The file holds the chunk kinds tested above, in an order that loads fully: nodes before
        // whatever refers to them, and the material before its separate layer.
        Writer w = Skeleton(3, order);
        ActorInfoRecord info;
        info.name = "mutant";
        info.repositioningNode = 0;
        w.ActorInfoChunk(2, info);
        w.NodeGroupsChunk({{"g", true, {1, 2}}}, 3);
        LimitRecord limit;
        limit.node = 2;
        w.LimitChunk(limit, 3);
        w.MaterialInfoChunk(3, 2, 1);
        StdMaterialRecord m = Material("m");
        m.layers = {Layer(0, "a.tga")};
        w.StdMaterialChunk(2, m, 0);
        w.StdMaterialLayerChunk(2, Layer(0, "b.tga"), 1);
        FXMaterialRecord fx;
        fx.name = "fx";
        fx.floats = {{"f", 1.0f}};
        fx.bitmaps = {{"t", "t.tga"}};
        w.FXMaterialChunk(2, fx);
        w.MotionSourcesChunk({0, 2, 1});
        w.AttachmentNodesChunk({2}, 3);
        // The embedded level has the same three nodes as the outer actor. With another node count
        // it would be left out.
        w.MeshLODChunk(1, Skeleton(3, order).GetFile().bytes);
        const std::vector<animfile::Mutant> mutants = animfile::Mutations(w.GetFile());
        // Guards the loop below, which would pass without testing anything if the list of mutants
        // were empty.
        EXPECT_GT(mutants.size(), 100u);
        for (const animfile::Mutant& mutant : mutants) {
            SCOPED_TRACE(mutant.name);
            ActorPtr actor = LoadActor(mutant.bytes);
            // Some mutants change the bytes without making the file invalid. These must still load
            // completely, so refusing everything unusual would fail too.
            if (!mutant.damaged) {
                ASSERT_NE(actor, nullptr);
                EXPECT_EQ(Report().mResult, Report::RESULT_COMPLETE) << Report().mReason;
            } else {
                EXPECT_NE(Report().mResult, Report::RESULT_COMPLETE);
                // A damaged file may still give an actor with the part read before the damage.
                // There is no actor exactly when the result is a refusal.
                EXPECT_EQ(actor == nullptr, Report().mResult == Report::RESULT_REFUSED);
            }
        }
    }
}

}  // namespace
