// Animation files, the frame and the skeleton: headers, the chunk loop and what it skips, the
// load settings and their consistency step, the shared string buffer, the pre-pass runner, node
// and nodes chunks, byte orders, the writer's round trip of the coach's skeleton, and damaged
// files (every mutation, every truncation) ending partial or refused inside their image.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "animation/core/diskfile.h"
#include "animation/core/endian.h"
#include "animation/core/memoryfile.h"
#include "animation/import/chunkprocessor.h"
#include "animation/import/fileprocessor.h"
#include "animation/import/install.h"
#include "animation/import/shareddata.h"
#include "animation/library/node.h"
#include "animation/library/transformdata.h"
#include "foundation/error.h"
#include "tests/support/import_fixture.h"
#include "tools/lib/anim/animfile_mutations.h"
#include "tools/lib/anim/coach.h"

namespace {

using animfile::NodeRecord;
using animfile::Writer;
using fctest::ActorPtr;
using Kinema::Importer;
using KCore::Endian;
typedef KCore::TQuaternion<float> Quat;
typedef KCore::TVector3<float> Vec3;
// In a test body, Report:: finds this type, because lookup before :: ignores functions, while
// Report() calls the fixture's accessor for the outcome of the latest load. Importer:: and
// Importer() divide in the same way.
typedef Importer::LoadReport Report;

// Loops that take the file's order from here cover one order equal to the host's and one that
// needs swapping, whichever machine runs them.
const KCore::Endian::EEndianType kOrders[] = {Endian::ENDIAN_LITTLE, Endian::ENDIAN_BIG};

// The fixture supplies the loaders, the importer, the report and the log. The log collects
// messages across loads, so a test that loads several files clears it before looking for a text an
// earlier load may have left.
class AnimFileTest : public fctest::ImportTest {};

// Builds the eight header bytes: four of magic, then major, minor, byte order and byte 7. The last
// has a neutral name because an actor file reads it as the multiply order, while a motion file
// accepts whatever it holds. The magic must have at least four characters, since four are copied
// without looking for an end.
std::vector<uint8_t> Header(const char* magic, uint8_t major, uint8_t minor, uint8_t endian, uint8_t byte7) {
    std::vector<uint8_t> bytes(magic, magic + 4);
    bytes.insert(bytes.end(), {major, minor, endian, byte7});
    return bytes;
}

// The default parent 0xFFFFFFFF makes a root; another value is the index of a node earlier in the
// same file. The remaining fields keep the defaults of NodeRecord until a test sets them.
NodeRecord Node(const std::string& name, uint32_t parent = 0xFFFFFFFFu) {
    NodeRecord node;
    node.name = name;
    node.parent = parent;
    return node;
}

// ---- The importer -------------------------------------------------------------------------------

TEST_F(AnimFileTest, TheLibrarysStartUpMakesTheImporterWithEveryProcessorInTableOrder) {
    // Each pair is a chunk ID and a version, in order of registration rather than of ID: 50 comes
    // first and 100 to 102 come last. One ID can take several entries, as ID 0 does for versions
    // 1, 2 and 3, so a new processor changes both this table and the count.
    const unsigned int table[33][2] = {{50, 1}, {50, 2}, {0, 1},  {0, 2},  {0, 3},   {1, 1},   {2, 1},   {2, 2},  {2, 3},
                                       {3, 1},  {3, 2},  {4, 1},  {4, 2},  {5, 1},   {5, 2},   {6, 1},   {7, 1},  {7, 2},
                                       {8, 1},  {9, 1},  {10, 1}, {11, 1}, {12, 1},  {13, 1},  {14, 1},  {15, 1}, {200, 1},
                                       {201, 1}, {201, 2}, {202, 1}, {100, 1}, {101, 1}, {102, 1}};
    // Asserted rather than expected, because the loop below indexes processors up to 32 and would
    // run past the end of a shorter list.
    ASSERT_EQ(Importer().GetNumChunkProcessors(), 33u);
    for (unsigned int i = 0; i < 33; ++i) {
        EXPECT_EQ(Importer().GetChunkProcessor(i)->GetChunkID(), table[i][0]) << i;
        EXPECT_EQ(Importer().GetChunkProcessor(i)->GetVersion(), table[i][1]) << i;
        EXPECT_FALSE(Importer().GetChunkProcessor(i)->GetLogging());
    }
    EXPECT_TRUE(Importer().GetLogging());
    EXPECT_GT(fctest::KCoreCounter::Get().LiveInCategory(600), 33);
}

// Global because a sink is a plain function that receives the text and no context. CaptureSink
// appends, so the test empties this before it starts.
std::string g_sinkText;
void CaptureSink(const char* text) { g_sinkText += text; }

TEST_F(AnimFileTest, WithTheDebugSinkOnTheLibrarysWarningsAreShown) {
    ASSERT_NE(Kinema::AddDebugSinkLogTarget(), nullptr);
    const TDebugSink before = ERR_GetDebugSink();
    g_sinkText.clear();
    Writer w(animfile::FILE_ACTOR, Endian::ENDIAN_LITTLE);
    // Node 0 names node 3 as its parent. A parent has to come earlier, so the load ends with one
    // warning, at offset 8, where the first chunk follows the header.
    w.NodeChunk(1, Node("a", 3));
    LoadActor(w.GetFile().bytes);
    EXPECT_TRUE(g_sinkText.empty());  // no sink, nothing shown
    ERR_SetDebugSink(CaptureSink);
    LoadActor(w.GetFile().bytes);
    // The previous sink goes back before the text is compared, so whatever logs afterwards does
    // not reach g_sinkText.
    ERR_SetDebugSink(before);
    // The whole text is compared, so a second message during this load would also make the test
    // fail.
    EXPECT_EQ(g_sinkText,
              "Importer::ProcessChunk() - Damaged chunk (ID=0  Version=1) at offset 8: node 0 \"a\": parent index 3 "
              "does not name an earlier node; the load ends with what was read\n");
}

// ---- Byte order ---------------------------------------------------------------------------------

TEST_F(AnimFileTest, FieldsAreDecodedInTheFilesOrderWhateverTheHostsOrder) {
    // The four bytes differ, so a wrong order cannot give the right number: read from the front
    // they are 0x3F800001, read from the back 0x0100803F.
    const unsigned char bytes[4] = {0x3F, 0x80, 0x00, 0x01};
    EXPECT_EQ(Endian::ReadUInt32(bytes, Endian::ENDIAN_BIG), 0x3F800001u);
    EXPECT_EQ(Endian::ReadUInt32(bytes, Endian::ENDIAN_LITTLE), 0x0100803Fu);
    EXPECT_EQ(Endian::ReadUInt16(bytes, Endian::ENDIAN_BIG), 0x3F80u);
    unsigned char out[4];
    Endian::WriteFloat(out, 1.0f, Endian::ENDIAN_BIG);
    // 1.0f is 0x3F800000, with the high byte first in big-endian order. The comparison is by
    // length because a string comparison would stop at the first zero byte.
    EXPECT_EQ(std::memcmp(out, "\x3F\x80\x00\x00", 4), 0);
    Endian::WriteUInt16(out, 0x1234, Endian::ENDIAN_LITTLE);
    EXPECT_EQ(out[0], 0x34);

    // In place: values copied raw from a file of the host's order stay, the other order swaps.
    const Endian::EEndianType host = Endian::GetHostEndian();
    // Worked out at run time, so that the checks below hold on a host of either order.
    const Endian::EEndianType other = host == Endian::ENDIAN_LITTLE ? Endian::ENDIAN_BIG : Endian::ENDIAN_LITTLE;
    unsigned int words[2] = {0x11223344u, 0xAABBCCDDu};
    Endian::ConvertUnsignedInt32(words, host, 2);
    EXPECT_EQ(words[1], 0xAABBCCDDu);
    // Now both words are reversed byte by byte, 0x11223344 to 0x44332211. The argument is the
    // order the data is in, not the order wanted, which is why the call with the host's order left
    // them alone.
    Endian::ConvertUnsignedInt32(words, other, 2);
    EXPECT_EQ(words[0], 0x44332211u);
    EXPECT_EQ(words[1], 0xDDCCBBAAu);
    unsigned short halves[1] = {0x1234};
    Endian::ConvertUnsignedInt16(halves, other);
    EXPECT_EQ(halves[0], 0x3412);
    Vec3 v(1.0f, 2.0f, 3.0f);
    // Swapping is its own inverse, so two conversions must give back the first value. Between them
    // the components are byte-reversed floats with no useful value.
    Endian::ConvertVector3(&v, other);
    Endian::ConvertVector3(&v, other);
    EXPECT_EQ(v.z, 3.0f);
}

// ---- Headers ------------------------------------------------------------------------------------

struct HeaderCase {
    const char* label;
    std::vector<uint8_t> bytes;
    // Chooses the loader: LoadActor when true, LoadMotion when false.
    bool actor;
    const char* message;  // null: accepted
};

TEST_F(AnimFileTest, HeadersAreCheckedByteByByteWithThePartsTexts) {
    // The rows mostly depart from a valid header in one place. The version must be exactly 3.0, so
    // 3.1 is refused as well as 2.0 and 2.5. Byte order 2 is refused for both kinds, but byte 7
    // matters to actors alone: 2 is refused there, while a motion loads with 0xAB. Seven bytes are
    // one short of a header and give the read failure.
    const HeaderCase cases[] = {
        {"actor 3.0", Header("XAC ", 3, 0, 0, 1), true, nullptr},
        {"actor 3.1", Header("XAC ", 3, 1, 0, 1), true,
         "Actor file version is unsupported! Only v3.0 can be read, while the file contains v3.1"},
        {"actor 2.0", Header("XAC ", 2, 0, 0, 1), true,
         "Actor file version is unsupported! Only v3.0 can be read, while the file contains v2.0"},
        {"actor 2.5", Header("XAC ", 2, 5, 1, 1), true,
         "Actor file version is unsupported! Only v3.0 can be read, while the file contains v2.5"},
        {"actor endian 2", Header("XAC ", 3, 0, 2, 1), true, "Unsupported endian type used! (endian type = 2)"},
        {"actor order 2", Header("XAC ", 3, 0, 1, 2), true, "Unsupported multiply order used! (mulOrder = 2)"},
        {"actor magic", Header("XSM ", 3, 0, 0, 1), true, "The specified file is not a valid Kinema actor file!"},
        {"actor 7 bytes", std::vector<uint8_t>({'X', 'A', 'C', ' ', 3, 0, 0}), true,
         "Failed to read the actor file header!"},
        {"motion 3.0", Header("XSM ", 3, 0, 1, 0), false, nullptr},
        {"motion byte 7 anything", Header("XSM ", 3, 0, 0, 0xAB), false, nullptr},
        {"motion 3.1", Header("XSM ", 3, 1, 0, 0), false,
         "Motion file version is unsupported! Only v3.0 can be read, while the file contains v3.1"},
        {"motion 2.0", Header("XSM ", 2, 0, 0, 0), false,
         "Motion file version is unsupported! Only v3.0 can be read, while the file contains v2.0"},
        {"motion 2.5", Header("XSM ", 2, 5, 0, 0), false,
         "Motion file version is unsupported! Only v3.0 can be read, while the file contains v2.5"},
        {"motion endian 2", Header("XSM ", 3, 0, 2, 0), false, "Unsupported endian type used! (endian type = 2)"},
        {"motion magic", Header("XAC ", 3, 0, 0, 0), false, "The specified file is not a valid Kinema motion file!"},
        {"motion 7 bytes", std::vector<uint8_t>({'X', 'S', 'M', ' ', 3, 0, 0}), false,
         "Failed to read the motion file header!"},
        {"motion empty", {}, false, "Failed to read the motion file header!"},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Needed because rows share texts: the message of "actor endian 2" would otherwise satisfy
        // the log check of "motion endian 2" even if that load logged nothing.
        log.clear();
        // The loaders return different pointer types, so each arm reduces its result to a bool.
        // The loaded object is freed at the end of this statement; the report and log are still
        // there to check.
        const bool loaded = c.actor ? LoadActor(c.bytes) != nullptr : LoadMotion(c.bytes) != nullptr;
        EXPECT_EQ(loaded, c.message == nullptr);
        if (c.message) {
            EXPECT_EQ(Report().mResult, Report::RESULT_REFUSED);
            // The reason in the report and the line in the log must be the same text, so a change
            // of wording has to reach both.
            EXPECT_STREQ(Report().mReason, c.message);
            EXPECT_TRUE(Logged(c.message));
        } else {
            EXPECT_EQ(Report().mResult, Report::RESULT_COMPLETE);
        }
    }
}

// The morph loader wants its own magic, "XPM ", but shares the rest of the motion check: byte 7
// may be anything, here 7, and a wrong magic is refused with the motion file's text. A skeletal
// motion's magic is therefore refused here.
TEST_F(AnimFileTest, AMorphFileHeaderIsCheckedAsAMotionFile) {
    EXPECT_NE(LoadMorph(Header("XPM ", 3, 0, 0, 7)), nullptr);
    EXPECT_EQ(LoadMorph(Header("XSM ", 3, 0, 0, 0)), nullptr);
    EXPECT_STREQ(Report().mReason, "The specified file is not a valid Kinema motion file!");
}

TEST_F(AnimFileTest, AHeaderOnlyFileLoadsAnEmptyActorOrMotion) {
    // Eight bytes and no chunk: the chunk loop finds the end at once, which counts as a complete
    // load. The names, counts and times checked below are the ones the objects start with.
    ActorPtr actor = LoadActor(Header("XAC ", 3, 0, 1, 0));
    ASSERT_NE(actor, nullptr);
    EXPECT_STREQ(actor->GetName(), "Unnamed actor");
    EXPECT_EQ(actor->GetNumNodes(), 0u);
    // This comes from byte 7 of the header, which is 0 here.
    EXPECT_EQ(actor->GetMultiplicationOrder(), Kinema::Actor::SCALE_ROTATION_TRANSLATION);
    EXPECT_EQ(Report().mResult, Report::RESULT_COMPLETE);

    fctest::SkeletalMotionPtr motion = LoadMotion(Header("XSM ", 3, 0, 0, 0));
    ASSERT_NE(motion, nullptr);
    EXPECT_STREQ(motion->GetName(), "<Unknown>");
    EXPECT_EQ(motion->GetNumSubMotions(), 0u);
    EXPECT_EQ(motion->GetMaxTime(), 0.0f);

    fctest::PMorphMotionPtr morph = LoadMorph(Header("XPM ", 3, 0, 1, 0));
    ASSERT_NE(morph, nullptr);
    EXPECT_EQ(morph->GetNumSubMotions(), 0u);
    EXPECT_FALSE(morph->HasPhonemeInfluence());
}

TEST_F(AnimFileTest, OnlyAMemoryFileIsLoaded) {
    KCore::DiskFile disk;
    // The disk file was not opened and need not be: it is refused for its kind, at the pre-pass
    // step, which works on a memory image.
    EXPECT_EQ(Importer().LoadActor(&disk), nullptr);
    EXPECT_TRUE(Logged("Given file is not a memory file. Cannot process pre-passes."));
    EXPECT_EQ(Report().mResult, Report::RESULT_REFUSED);
}

TEST_F(AnimFileTest, AMotionFileThatCannotBeOpenedIsReported) {
    EXPECT_EQ(Importer().LoadSkeletalMotion("/nonexistent/folder/x.xsm"), nullptr);
    EXPECT_TRUE(Logged("- Trying to load skeletal motion from file '/nonexistent/folder/x.xsm'..."));
    EXPECT_TRUE(Logged("  + Failed open the file for skeletal motion!"));
    // No name: refused before any message prints it.
    log.clear();
    // The cast makes the null a path, so this call takes the same route as the one above.
    EXPECT_EQ(Importer().LoadSkeletalMotion(static_cast<const char*>(nullptr)), nullptr);
    EXPECT_EQ(Report().mResult, Report::RESULT_REFUSED);
    // The log was cleared after the first attempt, so its "Trying to load" line cannot be found
    // here.
    EXPECT_FALSE(LoggedContaining("Trying to load"));
    EXPECT_TRUE(Logged("  + Failed open the file for skeletal motion!"));
}

// ---- The chunk loop -----------------------------------------------------------------------------

TEST_F(AnimFileTest, AnUnknownChunkIsLoggedAndSkippedAndTheNextChunkRead) {
    Writer w(animfile::FILE_ACTOR, Endian::ENDIAN_LITTLE);
    // ID 7 is registered for versions 1 and 2, so version 3 has no processor. The loop can still
    // pass over the body, because the chunk's header gives its size of 5 bytes; the node chunk
    // behind it is then read from the right place.
    w.RawChunk(7, 3, 5, {1, 2, 3, 4, 5});
    w.NodeChunk(1, Node("after"));
    ActorPtr actor = LoadActor(w.GetFile().bytes);
    ASSERT_NE(actor, nullptr);
    EXPECT_TRUE(Logged("Importer::ProcessChunk() - Unknown chunk (ID=7  Size=5 bytes), skipping..."));
    ASSERT_EQ(actor->GetNumNodes(), 1u);
    EXPECT_STREQ(actor->GetNode(0)->GetName(), "after");
    EXPECT_EQ(Report().mResult, Report::RESULT_COMPLETE);
}

TEST_F(AnimFileTest, IgnoredChunkIDsAreSkippedWhateverTheirVersionWithoutAWord) {
    Writer w(animfile::FILE_ACTOR, Endian::ENDIAN_BIG);
    w.NodeChunk(1, Node("a"));
    w.NodeChunk(3, Node("b"));
    w.RawChunk(0, 9, 0, {});  // an unknown version of an ignored ID
    Importer::ActorSettings settings;
    // ID 0 is the node chunk. All three chunks carry it, so the actor stays empty. The ignore list
    // has to be consulted before a processor is looked up, or version 9 would log an unknown
    // chunk.
    settings.mChunkIDsToIgnore.Add(0);
    ActorPtr actor = LoadActor(w.GetFile().bytes, &settings);
    ASSERT_NE(actor, nullptr);
    EXPECT_EQ(actor->GetNumNodes(), 0u);
    // The front of the log is evaluated only if the check fails, when the log has at least one
    // line, so it is not read from an empty log.
    EXPECT_TRUE(log.empty()) << log.front();
    EXPECT_EQ(Report().mResult, Report::RESULT_COMPLETE);
}

TEST_F(AnimFileTest, ChunksOfAnotherFileKindAreSkipped) {
    Writer motionFile(animfile::FILE_MOTION, Endian::ENDIAN_LITTLE);
    // A node chunk of version 2 does have a processor, so this is not the unknown-chunk case: the
    // chunk is known but belongs to actors. It is logged with its offset, skipped by its size, and
    // the load still counts as complete.
    motionFile.NodeChunk(2, Node("stray"));
    animfile::SubMotionRecord sub;
    sub.name = "Long_Hips";
    motionFile.SubMotionChunk(sub);
    fctest::SkeletalMotionPtr motion = LoadMotion(motionFile.GetFile().bytes);
    ASSERT_NE(motion, nullptr);
    EXPECT_EQ(motion->GetNumSubMotions(), 1u);
    EXPECT_TRUE(LoggedContaining("Chunk (ID=0  Version=2) at offset 8 does not belong in this kind of file"));
    EXPECT_EQ(Report().mResult, Report::RESULT_COMPLETE);

    Writer actorFile(animfile::FILE_ACTOR, Endian::ENDIAN_LITTLE);
    // The mirror case: a sub-motion placed first in an actor file must not keep the node behind it
    // from loading.
    actorFile.SubMotionChunk(sub);
    actorFile.NodeChunk(1, Node("kept"));
    ActorPtr actor = LoadActor(actorFile.GetFile().bytes);
    ASSERT_NE(actor, nullptr);
    EXPECT_EQ(actor->GetNumNodes(), 1u);
    EXPECT_EQ(Report().mResult, Report::RESULT_COMPLETE);
}

TEST_F(AnimFileTest, WithoutMeshesTheSettingsLeaveSkinningAndMeshLevelsOut) {
    Importer::ActorSettings settings;
    settings.mLoadMeshes = false;
    Importer::ValidateActorSettings(&settings);
    EXPECT_FALSE(settings.mLoadSkinningInfo);
    // Geometry levels stay on as long as ordinary or collision meshes are loaded. Collision meshes
    // still are at this point; once they go off too, the second call clears the flag.
    EXPECT_TRUE(settings.mLoadGeometryLODs);
    settings.mLoadCollisionMeshes = false;
    Importer::ValidateActorSettings(&settings);
    EXPECT_FALSE(settings.mLoadGeometryLODs);

    // A skinning chunk of any body is passed over by its size.
    Writer w(animfile::FILE_ACTOR, Endian::ENDIAN_LITTLE);
    w.NodeChunk(1, Node("a"));
    // ID 2 version 3 has a processor, so it is the settings that keep the body from being read.
    // The node behind it, whose parent is node 0, shows that the loop resumed at the right byte.
    w.RawChunk(2, 3, 3, {0xFF, 0xFF, 0xFF});
    w.NodeChunk(1, Node("b", 0));
    Importer::ActorSettings noMeshes;
    noMeshes.mLoadMeshes = false;
    ActorPtr actor = LoadActor(w.GetFile().bytes, &noMeshes);
    ASSERT_NE(actor, nullptr);
    EXPECT_EQ(actor->GetNumNodes(), 2u);
    EXPECT_EQ(Report().mResult, Report::RESULT_COMPLETE);
}

// The first three fields go into the settings; the last two are the list, in order, and the
// tangent flag that ValidateActorSettings must leave.
struct LayerCase {
    std::vector<unsigned int> ignored;
    bool loadTangents, loadMeshes;
    std::vector<unsigned int> expectIgnored;
    bool expectTangents;
};

TEST_F(AnimFileTest, TheConsistencyStepKeepsPositionsNormalsAndOriginalsAndTiesTangentsToTheList) {
    // With meshes on, the first 0, 1 and 5 are taken out of the list, and layer 2 ends up listed
    // exactly when tangents are off. In row one the 2 stays, so the flag goes off; in row two the
    // flag is off, so a 2 is added; in row three it is there already and is not added twice. In
    // row five one 5 and the 1 go, leaving 5 and 3.
    const LayerCase cases[] = {
        {{0, 1, 2, 5}, true, true, {2}, false},
        {{}, false, true, {2}, false},
        {{2}, false, true, {2}, false},
        {{2}, true, false, {2}, true},  // without meshes the list does not matter
        {{5, 5, 1, 3}, true, true, {5, 3}, true},  // only the first of each goes
        {{}, false, false, {}, false},
    };
    for (const LayerCase& c : cases) {
        Importer::ActorSettings settings;
        for (unsigned int id : c.ignored) settings.mLayerIDsToIgnore.Add(id);
        settings.mLoadTangents = c.loadTangents;
        settings.mLoadMeshes = c.loadMeshes;
        Importer::ValidateActorSettings(&settings);
        std::vector<unsigned int> got;
        // Copied into a vector so that one comparison covers length, values and order, and a
        // failure prints both lists.
        for (unsigned int i = 0; i < settings.mLayerIDsToIgnore.GetLength(); ++i)
            got.push_back(settings.mLayerIDsToIgnore[i]);
        EXPECT_EQ(got, c.expectIgnored);
        EXPECT_EQ(settings.mLoadTangents, c.expectTangents);
    }
}

// The consistency step turns skinning off when meshes are off, as tested above. The caller still
// sees it on after the load, so the loader must validate a copy and settings can be reused for the
// next file.
TEST_F(AnimFileTest, TheCallersSettingsAreNeverChanged) {
    Importer::ActorSettings settings;
    settings.mLoadMeshes = false;
    settings.mLayerIDsToIgnore.Add(0);
    LoadActor(Header("XAC ", 3, 0, 0, 0), &settings);
    EXPECT_TRUE(settings.mLoadSkinningInfo);
    EXPECT_EQ(settings.mLayerIDsToIgnore.GetLength(), 1u);
}

TEST_F(AnimFileTest, StringsOfALoadShareOneBufferAndAreBoundedByTheBytesLeft) {
    KCore::Array<Kinema::SharedData*> shared(600);
    // ReadString keeps its text in this object, so the array must hold one before the first call.
    shared.Add(new Kinema::SharedHelperData());
    // Three records, each a 4-byte length and then characters without a terminator: 5 in
    // little-endian order, 6 in big-endian order, and a length that is 0xFFFFFFFF in both orders
    // with no byte after it.
    unsigned char bytes[] = {5, 0, 0, 0, 'f', 'i', 'r', 's', 't', 0, 0, 0, 6, 's', 'e', 'c', 'o', 'n', 'd',
                             0xFF, 0xFF, 0xFF, 0xFF};
    KCore::MemoryFile file;
    file.Open(bytes, sizeof bytes);
    const char* first = Kinema::SharedHelperData::ReadString(&file, shared, Endian::ENDIAN_LITTLE);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first, "first");
    const char* second = Kinema::SharedHelperData::ReadString(&file, shared, Endian::ENDIAN_BIG);
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(second, "second");
    // Both calls returned the same buffer, so the second read replaced the first text. A caller
    // that needs a string after the next ReadString must copy it first.
    EXPECT_EQ(first, second);
    EXPECT_STREQ(first, "second");
    // A length of 0xFFFFFFFF: nothing allocated, nothing read.
    EXPECT_EQ(Kinema::SharedHelperData::ReadString(&file, shared, Endian::ENDIAN_LITTLE), nullptr);
    file.Close();
    // The array holds plain pointers and the test made the object with new, so the test deletes
    // what is in it.
    for (unsigned int i = 0; i < shared.GetLength(); ++i) delete shared[i];
}

// ---- Pre-passes ---------------------------------------------------------------------------------

// Appends its letter to what it reads, or fails, or writes nothing.
class LetterPass : public Kinema::FileProcessorPass {
public:
    // FAIL returns false and writes nothing; SILENT also writes nothing but returns true, so the
    // runner has to tell "no output" from "failed".
    enum EMode { APPEND, FAIL, SILENT };
    LetterPass(unsigned int type, char letter, EMode mode = APPEND) : m_type(type), m_letter(letter), m_mode(mode) {}
    unsigned int GetType() const override { return m_type; }
    // The output is the whole input plus one letter, so the final text records which passes ran
    // and in what order.
    bool Process(PassInfo& info, unsigned int) override {
        if (m_mode == FAIL) return false;
        if (m_mode == SILENT) return true;
        // Copies from the start of the image, not from the current position, so it does not matter
        // where the input was left.
        info.mOutputFile->Write(info.mInputFile->GetMemoryStart(), info.mInputFile->GetFileSize());
        info.mOutputFile->Write(&m_letter, 1);
        return true;
    }

private:
    // Compared with the skip list of the settings. Several passes may share a type, as a and b do
    // below, and are then skipped together.
    unsigned int m_type;
    char m_letter;
    EMode m_mode;
};

// Takes the length from the file because the image has no terminator, and ignores the read
// position.
std::string Contents(const KCore::MemoryFile& file) {
    return std::string(reinterpret_cast<const char*>(file.GetMemoryStart()), file.GetFileSize());
}

TEST_F(AnimFileTest, PrePassesRewriteTheImageInListOrder) {
    unsigned char text[] = {'x', 'y'};
    KCore::MemoryFile caller;
    caller.Open(text, sizeof text);
    // Moved off 0 on purpose: a runner that rewound or copied the file would be noticed by the
    // position check below.
    caller.Seek(1);
    KCore::Array<Kinema::FileProcessorPass*> none(607);
    Kinema::FileProcessorPass::PassInfo same;
    // Input and output are one file here, so the image is rewritten in place. The same pass info
    // serves the three runs on caller in this test.
    same.mInputFile = same.mOutputFile = &caller;
    // No pass, one file: nothing moves.
    EXPECT_TRUE(Kinema::FileProcessor::ProcessPasses(none, same, 0, nullptr));
    EXPECT_EQ(caller.GetPos(), 1u);
    EXPECT_EQ(caller.GetMemoryStart(), text);

    // No pass, two files: a copy, at 0.
    KCore::MemoryFile out;
    out.Open();
    Kinema::FileProcessorPass::PassInfo two;
    two.mInputFile = &caller;
    two.mOutputFile = &out;
    EXPECT_TRUE(Kinema::FileProcessor::ProcessPasses(none, two, 0, nullptr));
    // The caller's file stands at 1, yet both bytes arrive: the copy covers the whole image.
    EXPECT_EQ(Contents(out), "xy");
    EXPECT_EQ(out.GetPos(), 0u);

    // A pass that writes nothing passes its input on; a skipped pass does not run; the next
    // enabled pass reads the previous one's output.
    LetterPass a(1, 'a'), silent(2, 's', LetterPass::SILENT), skipped(3, 'k'), b(1, 'b');
    // With type 3 skipped, the run goes "xy" to "xya" in a, stays "xya" through silent, and
    // becomes "xyab" in b.
    KCore::Array<Kinema::FileProcessorPass*> passes(607);
    for (Kinema::FileProcessorPass* p : {static_cast<Kinema::FileProcessorPass*>(&a), static_cast<Kinema::FileProcessorPass*>(&silent),
                                         static_cast<Kinema::FileProcessorPass*>(&skipped), static_cast<Kinema::FileProcessorPass*>(&b)})
        passes.Add(p);
    Kinema::FileProcessor::Settings skip3;
    skip3.mPassTypesToSkip.Add(3);
    EXPECT_TRUE(Kinema::FileProcessor::ProcessPasses(passes, same, 0, &skip3));
    // The pass info must still name the caller's file after the run, whatever files were used
    // between passes; the failing run below relies on it.
    EXPECT_EQ(same.mOutputFile, &caller);
    // The image has grown from 2 bytes to 4, so it no longer fits the text array the file was
    // opened on.
    EXPECT_EQ(Contents(caller), "xyab");
    EXPECT_EQ(caller.GetPos(), 0u);

    // A failing pass ends the run.
    LetterPass fail(4, 'f', LetterPass::FAIL);
    passes.Add(&fail);
    // The failing pass stands last, so four passes run before it, including the type 3 pass,
    // because null settings skip nothing. One false is enough to make the whole run false.
    EXPECT_FALSE(Kinema::FileProcessor::ProcessPasses(passes, same, 0, nullptr));
    EXPECT_EQ(same.mOutputFile, &caller);
    caller.Close();
    out.Close();
}

TEST_F(AnimFileTest, AFailingPrePassRefusesTheLoad) {
    LetterPass fail(4, 'f', LetterPass::FAIL);
    // The importer keeps the address of a local object, so the list has to be emptied before this
    // test returns. The checks in between are expectations, not assertions, so a failed one does
    // not jump over the clearing.
    Importer().RegisterPass(&fail);
    EXPECT_EQ(LoadActor(Header("XAC ", 3, 0, 0, 0)), nullptr);
    EXPECT_EQ(Report().mResult, Report::RESULT_REFUSED);
    Importer::ActorSettings settings;
    // Skipping type 4 lets the same header load, which shows that the refusal above came from the
    // pass and not from the bytes.
    settings.mFileProcessorSettings.mPassTypesToSkip.Add(4);
    EXPECT_NE(LoadActor(Header("XAC ", 3, 0, 0, 0), &settings), nullptr);
    Importer().GetPasses().Clear(true);
}

// ---- Skeleton -----------------------------------------------------------------------------------

TEST_F(AnimFileTest, ANodeChunkByHandLoadsItsNode) {
    // Node chunk version 1, little-endian: rotation (0, 0, 0, 1) as 0 0 0 -1, position (1, 2, 3),
    // motion LOD bits 5, no parent, name "hip".
    const std::vector<uint8_t> bytes = {
        'X', 'A', 'C', ' ', 3, 0, 0, 1,                                // header
        0, 0, 0, 0, 83, 0, 0, 0, 1, 0, 0, 0,                          // ID 0, size 83, version 1
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0x80, 0xBF,   // rotation (0, 0, 0, -1)
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0x80, 0x3F,   // scale rotation
        0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x40, 0x40,  // position
        0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x80, 0x3F,  // scale
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                           // reserved
        5, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF,                           // LOD bits, parent
        3, 0, 0, 0, 'h', 'i', 'p'};
    // The body adds up to its stated size: rotations 16 + 16, position and scale 12 + 12, reserved
    // 12, LOD bits and parent 8, name length 4 and name 3 make 83. A complete result needs all of
    // them read and no more.
    ActorPtr actor = LoadActor(bytes);
    ASSERT_NE(actor, nullptr);
    EXPECT_EQ(Report().mResult, Report::RESULT_COMPLETE);
    ASSERT_EQ(actor->GetNumNodes(), 1u);
    const Kinema::LocalTransform& bind = actor->GetTransformData().GetOrgTransforms()[0];
    // A quaternion and its negative are the same rotation; the loader keeps the one with w
    // positive, so the -1 in the file comes back as 1.
    EXPECT_EQ(bind.mRotation.w, 1.0f);
    EXPECT_EQ(bind.mPosition.y, 2.0f);
    EXPECT_EQ(actor->GetNode(0)->GetMotionLODLevelBits(), 5u);
    EXPECT_STREQ(actor->GetNode(0)->GetName(), "hip");
}

TEST_F(AnimFileTest, NegativeWRotationsAreStoredWithWPositive) {
    for (animfile::EAxes axes : {animfile::AXES_AS_GIVEN, animfile::AXES_GAME}) {
        // The switch is not undone within the loop, so the case without conversion has to come
        // first in the list.
        if (axes == animfile::AXES_GAME) UseGameAxes();
        // -1 needs only the change of sign; -2 also needs scaling to unit length, and both must
        // end at (0, 0, 0, 1).
        for (float w : {-1.0f, -2.0f}) {
            // The writer is told to leave the axes alone, so the quaternion above reaches the file
            // unconverted and the conversion tested is the importer's.
            Writer v1(animfile::FILE_ACTOR, Endian::ENDIAN_LITTLE, animfile::AXES_AS_GIVEN);
            NodeRecord node = Node("n");
            node.rotation = Quat(0, 0, 0, w);
            v1.NodeChunk(1, node);
            Writer nodes(animfile::FILE_ACTOR, Endian::ENDIAN_BIG, animfile::AXES_AS_GIVEN);
            nodes.NodesChunk({node});
            for (const animfile::AnimFile* file : {&v1.GetFile(), &nodes.GetFile()}) {
                ActorPtr actor = LoadActor(file->bytes);
                ASSERT_NE(actor, nullptr);
                const Quat& q = actor->GetTransformData().GetOrgTransforms()[0].mRotation;
                // Negating a zero component gives -0, which compares equal to 0, so these checks
                // accept either sign.
                EXPECT_EQ(q.x, 0.0f);
                EXPECT_EQ(q.y, 0.0f);
                EXPECT_EQ(q.z, 0.0f);
                EXPECT_EQ(q.w, 1.0f) << "w " << w;
            }
        }
    }
}

// Scaling to unit length would divide by a length of 0 and give NaN in each component, which would
// then spread into whatever uses the pose. The loader has to catch this and store the identity.
TEST_F(AnimFileTest, AZeroRotationBecomesTheIdentity) {
    Writer w(animfile::FILE_ACTOR, Endian::ENDIAN_LITTLE, animfile::AXES_AS_GIVEN);
    NodeRecord node = Node("n");
    node.rotation = Quat(0, 0, 0, 0);
    w.NodeChunk(2, node);
    ActorPtr actor = LoadActor(w.GetFile().bytes);
    ASSERT_NE(actor, nullptr);
    const Quat& q = actor->GetTransformData().GetOrgTransforms()[0].mRotation;
    EXPECT_EQ(q.w, 1.0f);
    EXPECT_FALSE(std::isnan(q.x));
}

TEST_F(AnimFileTest, BoxesUnpackCentreAndExtentsAndKeepElementFifteen) {
    NodeRecord node = Node("boxed");
    for (int i = 0; i < 16; ++i) node.box.mTransformation.m[i] = static_cast<float>(i) * 0.5f;
    // 5 is neither the 7.5 the loop would give nor the 1 of an ordinary matrix, so a loader that
    // reset or recomputed the element would be noticed.
    node.box.mTransformation.m[15] = 5.0f;
    node.box.mCenter = Vec3(10, 20, 30);
    node.box.mExtents = Vec3(1, 2, 3);
    // 3 is the version of the node chunk; 11 merely selects the nodes chunk, so both ways of
    // storing a box are covered.
    for (unsigned int version : {3u, 11u}) {
        Writer w(animfile::FILE_ACTOR, Endian::ENDIAN_BIG);
        if (version == 3)
            w.NodeChunk(3, node);
        else
            w.NodesChunk({node});
        UseGameAxes();  // boxes get no axis conversion
        ActorPtr actor = LoadActor(w.GetFile().bytes);
        ASSERT_NE(actor, nullptr);
        const KCore::TOBB<float>& box = actor->GetNode(0)->GetOBB();
        EXPECT_EQ(box.mTransformation.m[15], 5.0f);
        // The record had 1.5, 3.5, 5.5, 6, 6.5 and 7 in these places. They come back as 0, while
        // element 5 keeps its 2.5.
        for (int i : {3, 7, 11, 12, 13, 14}) EXPECT_EQ(box.mTransformation.m[i], 0.0f) << i;
        EXPECT_EQ(box.mTransformation.m[5], 2.5f);
        EXPECT_EQ(box.mCenter.y, 20.0f);
        EXPECT_EQ(box.mExtents.z, 3.0f);
    }
}

TEST_F(AnimFileTest, NodeChunksOfVersionOneKeepTheNodeDefaults) {
    Writer w(animfile::FILE_ACTOR, Endian::ENDIAN_LITTLE);
    NodeRecord node = Node("v1");
    node.flags = 0;  // not written by version 1
    // Version 1 has no place for this, the importance or the box either, so the values set here
    // must not show up in the first node.
    node.skeletalLODBits = 3;
    node.importance = 7.0f;
    w.NodeChunk(1, node);
    node.name = "v2";
    w.NodeChunk(2, node);
    ActorPtr actor = LoadActor(w.GetFile().bytes);
    ASSERT_EQ(actor->GetNumNodes(), 2u);
    const Kinema::Node* v1 = actor->GetNode(0);
    EXPECT_TRUE(v1->GetIncludeInBoundsCalc());
    EXPECT_EQ(v1->GetImportanceFactor(), 1.0f);
    EXPECT_EQ(v1->GetSkeletalLODLevelBits(), 0xFFFFFFFFu);
    // Compared with a default-constructed box, so the test follows the type if its default
    // changes.
    EXPECT_EQ(v1->GetOBB().mExtents.x, KCore::TOBB<float>().mExtents.x);
    // The same flags of 0 do arrive through version 2, so the first node's result comes from its
    // version and not from flags being ignored.
    EXPECT_FALSE(actor->GetNode(1)->GetIncludeInBoundsCalc());
}

TEST_F(AnimFileTest, RootsAreListedInFileOrderAndChildrenUnderTheirParents) {
    // By index: 0 root1, 1 child of 0, 2 root2, 3 child of 1, 4 child of 0. Roots are therefore 0
    // and 2, and the children of 0 are 1 and 4, which are not neighbours in the file.
    const std::vector<NodeRecord> nodes = {Node("root1"), Node("child", 0), Node("root2"), Node("grandchild", 1),
                                           Node("child2", 0)};
    Writer chunks(animfile::FILE_ACTOR, Endian::ENDIAN_LITTLE);
    for (const NodeRecord& n : nodes) chunks.NodeChunk(2, n);
    Writer one(animfile::FILE_ACTOR, Endian::ENDIAN_BIG);
    // The nodes chunk is given child counts, so they are filled in on a copy: two for node 0 and
    // one for node 1. They must agree with the parent indices in the list.
    std::vector<NodeRecord> counted = nodes;
    counted[0].numChildren = 2;
    counted[1].numChildren = 1;
    one.NodesChunk(counted);
    for (const animfile::AnimFile* file : {&chunks.GetFile(), &one.GetFile()}) {
        ActorPtr actor = LoadActor(file->bytes);
        ASSERT_EQ(actor->GetNumRootNodes(), 2u);
        EXPECT_EQ(actor->GetRootNode(0), 0u);
        EXPECT_EQ(actor->GetRootNode(1), 2u);
        const Kinema::Node* root = actor->GetNode(0);
        ASSERT_EQ(root->GetNumChildNodes(), 2u);
        EXPECT_EQ(root->GetChildIndex(0), 1u);
        EXPECT_EQ(root->GetChildIndex(1), 4u);
        EXPECT_EQ(actor->GetNode(3)->GetParentIndex(), 1u);
        EXPECT_EQ(actor->GetNode(4)->GetNodeIndex(), 4u);
        // Both local poses must have a transform for each node, whether nodes arrive one chunk at
        // a time or all in one.
        EXPECT_EQ(actor->GetLocalPose(0).GetNumTransforms(), 5u);
        EXPECT_EQ(actor->GetLocalPose(1).GetNumTransforms(), 5u);
        EXPECT_EQ(Report().mResult, Report::RESULT_COMPLETE);
    }
}

TEST_F(AnimFileTest, LODBitsAreStoredOnlyWhenTheSettingsSaySo) {
    NodeRecord node = Node("n");
    node.motionLODBits = 6;
    node.skeletalLODBits = 9;
    Writer v3(animfile::FILE_ACTOR, Endian::ENDIAN_LITTLE);
    v3.NodeChunk(3, node);
    Writer nodes(animfile::FILE_ACTOR, Endian::ENDIAN_LITTLE);
    nodes.NodesChunk({node});
    Importer::ActorSettings off;
    // With these two off, the bits in the file are read past but not stored, and the node keeps
    // its default of all bits set.
    off.mLoadMotionLODs = false;
    off.mLoadSkeletalLODs = false;
    for (const animfile::AnimFile* file : {&v3.GetFile(), &nodes.GetFile()}) {
        ActorPtr on = LoadActor(file->bytes);
        EXPECT_EQ(on->GetNode(0)->GetMotionLODLevelBits(), 6u);
        ActorPtr without = LoadActor(file->bytes, &off);
        EXPECT_EQ(without->GetNode(0)->GetMotionLODLevelBits(), 0xFFFFFFFFu);
        EXPECT_EQ(without->GetNode(0)->GetSkeletalLODLevelBits(), 0xFFFFFFFFu);
    }
    // The temporary actor lives until the end of this statement, long enough for the node to be
    // asked for its bits.
    EXPECT_EQ(LoadActor(nodes.GetFile().bytes)->GetNode(0)->GetSkeletalLODLevelBits(), 9u);
}

// ---- Byte orders and the writer -----------------------------------------------------------------

TEST_F(AnimFileTest, OneDescriptionInBothOrdersLoadsToEqualActors) {
    UseGameAxes();
    NodeRecord a = Node("a"), b = Node("b", 0);
    a.rotation = Quat(0.1f, -0.2f, 0.3f, 0.9f);
    // 3e7 is exactly representable as a float, so the equality at the end of the test is fair even
    // for so large a value.
    a.position = Vec3(1.5f, -2.25f, 3e7f);
    // Four different bytes: a forgotten swap would give 0x04030201 instead of passing unnoticed,
    // as a symmetric value would.
    a.motionLODBits = 0x01020304;
    b.flags = 0;
    b.importance = 0.25f;
    b.box.mCenter = Vec3(4, 5, 6);
    std::vector<ActorPtr> actors;
    for (Endian::EEndianType order : kOrders) {
        Writer w(animfile::FILE_ACTOR, order);
        w.NodeChunk(3, a);
        w.NodeChunk(2, b);
        actors.push_back(LoadActor(w.GetFile().bytes));
        ASSERT_NE(actors.back(), nullptr);
    }
    ASSERT_EQ(actors[0]->GetNumNodes(), actors[1]->GetNumNodes());
    const Kinema::LocalTransform* p = actors[0]->GetTransformData().GetOrgTransforms();
    const Kinema::LocalTransform* q = actors[1]->GetTransformData().GetOrgTransforms();
    // Compares bits, not values, so even 0 against -0 would count as a difference between the two
    // byte orders.
    EXPECT_EQ(std::memcmp(p, q, 2 * sizeof(Kinema::LocalTransform)), 0);
    for (unsigned int i = 0; i < 2; ++i) {
        const Kinema::Node* m = actors[0]->GetNode(i);
        const Kinema::Node* n = actors[1]->GetNode(i);
        EXPECT_STREQ(m->GetName(), n->GetName());
        EXPECT_EQ(m->GetMotionLODLevelBits(), n->GetMotionLODLevelBits());
        EXPECT_EQ(m->GetFlags(), n->GetFlags());
        EXPECT_EQ(std::memcmp(&m->GetOBB(), &n->GetOBB(), sizeof(KCore::TOBB<float>)), 0);
    }
    EXPECT_EQ(p[0].mPosition.z, 3e7f);
}

TEST_F(AnimFileTest, TheCoachsSkeletonComesBackAsWritten) {
    UseGameAxes();
    // One level and no morphs keep the built actor small; this test compares only nodes and their
    // bind transforms.
    coach::Options options;
    options.levels = 1;
    options.morphs = false;
    ActorPtr built(coach::BuildCoach(options));
    ASSERT_NE(built, nullptr);
    for (Endian::EEndianType order : kOrders) {
        // The file is written from the same built actor in each order, so a difference that shows
        // in one order alone points to byte swapping.
        ActorPtr loaded = LoadActor(animfile::WriteActorFile(*built, order).bytes);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(Report().mResult, Report::RESULT_COMPLETE) << Report().mReason;
        ASSERT_EQ(loaded->GetNumNodes(), built->GetNumNodes());
        EXPECT_EQ(loaded->GetNumRootNodes(), built->GetNumRootNodes());
        const Kinema::LocalTransform* want = built->GetTransformData().GetOrgTransforms();
        const Kinema::LocalTransform* got = loaded->GetTransformData().GetOrgTransforms();
        for (unsigned int i = 0; i < built->GetNumNodes(); ++i) {
            SCOPED_TRACE(built->GetNode(i)->GetName());
            EXPECT_STREQ(loaded->GetNode(i)->GetName(), built->GetNode(i)->GetName());
            EXPECT_EQ(loaded->GetNode(i)->GetParentIndex(), built->GetNode(i)->GetParentIndex());
            EXPECT_EQ(loaded->GetNode(i)->GetNumChildNodes(), built->GetNode(i)->GetNumChildNodes());
            EXPECT_EQ(loaded->GetNode(i)->GetFlags(), built->GetNode(i)->GetFlags());
            // Positions must come back exactly, even though the importer converts axes; the
            // rotations below get a tolerance because normalising them rounds.
            EXPECT_EQ(got[i].mPosition.x, want[i].mPosition.x);
            EXPECT_EQ(got[i].mPosition.y, want[i].mPosition.y);
            EXPECT_EQ(got[i].mPosition.z, want[i].mPosition.z);
            // The same rotation, normalised with w of at least 0.
            const float sign = want[i].mRotation.w < 0 ? -1.0f : 1.0f;
            // The loader stores w of at least 0, so a built rotation with negative w comes back
            // with all four parts negated. For example (0.5, 0.5, 0.5, -0.5) is expected as (-0.5,
            // -0.5, -0.5, 0.5).
            EXPECT_NEAR(got[i].mRotation.x, sign * want[i].mRotation.x, 1e-6f);
            EXPECT_NEAR(got[i].mRotation.y, sign * want[i].mRotation.y, 1e-6f);
            EXPECT_NEAR(got[i].mRotation.z, sign * want[i].mRotation.z, 1e-6f);
            EXPECT_NEAR(got[i].mRotation.w, sign * want[i].mRotation.w, 1e-6f);
        }
    }
}

// ---- Damaged files ------------------------------------------------------------------------------

struct DamagedCase {
    const char* label;
    std::vector<NodeRecord> chunks;  // node chunks (version 2), before the nodes chunk
    std::vector<NodeRecord> nodes;   // one nodes chunk when not empty
    // Nodes accepted before the fault. The actor must have exactly as many transforms.
    unsigned int nodesLeft;
    // Part of the reason, looked for inside the report's longer text, which also places the chunk.
    const char* reason;
};

TEST_F(AnimFileTest, SkeletonsThatDoNotHoldTogetherEndTheLoadWithTheNodesRead) {
    // A parent must have a smaller index than its child, so in the first row b fails although node
    // 2 would follow: the load stops there with a alone, and c is not read. In the third row the
    // fault lies inside one nodes chunk, and the two nodes before it are kept. The last row has
    // sound nodes but mixes the two chunk kinds.
    const DamagedCase cases[] = {
        {"parent later", {Node("a"), Node("b", 2), Node("c")}, {}, 1,
         "node 1 \"b\": parent index 2 does not name an earlier node"},
        {"parent itself", {Node("a", 0)}, {}, 0, "node 0 \"a\": parent index 0 does not name an earlier node"},
        {"nodes parent later", {}, {Node("a"), Node("b"), Node("c", 5)}, 2,
         "node 2 \"c\": parent index 5 does not name an earlier node"},
        {"nodes after node chunks", {Node("a")}, {Node("b")}, 1, "a nodes chunk follows 1 nodes"},
    };
    for (const DamagedCase& c : cases) {
        SCOPED_TRACE(c.label);
        Writer w(animfile::FILE_ACTOR, Endian::ENDIAN_LITTLE);
        for (const NodeRecord& n : c.chunks) w.NodeChunk(2, n);
        if (!c.nodes.empty()) w.NodesChunk(c.nodes);
        ActorPtr actor = LoadActor(w.GetFile().bytes);
        // Damage after a good header gives a partial result, not a refusal, so an actor is
        // returned even when it has no nodes.
        ASSERT_NE(actor, nullptr);
        EXPECT_EQ(actor->GetNumNodes(), c.nodesLeft);
        // No transform may be left over for a node that was turned down, or later code that walks
        // both lists by index would disagree about their length.
        EXPECT_EQ(actor->GetTransformData().GetNumTransforms(), c.nodesLeft);
        EXPECT_EQ(Report().mResult, Report::RESULT_PARTIAL);
        EXPECT_NE(std::string(Report().mReason).find(c.reason), std::string::npos) << Report().mReason;
        EXPECT_TRUE(LoggedContaining("Importer::ProcessChunk() - Damaged chunk (ID=")) << log.size();
    }
}

// The reverse of the last row above: once a nodes chunk has been read, the skeleton is closed, and
// a sound node chunk behind it ends the load. The two nodes already read stay.
TEST_F(AnimFileTest, NodeChunksMayNotFollowANodesChunk) {
    Writer w(animfile::FILE_ACTOR, Endian::ENDIAN_BIG);
    w.NodesChunk({Node("a"), Node("b", 0)});
    w.NodeChunk(1, Node("c"));
    ActorPtr actor = LoadActor(w.GetFile().bytes);
    EXPECT_EQ(actor->GetNumNodes(), 2u);
    EXPECT_EQ(Report().mResult, Report::RESULT_PARTIAL);
    EXPECT_EQ(Report().mChunkID, 0u);
    // The report points to the chunk that ended the load, the second one, not to the last one read
    // successfully.
    EXPECT_EQ(Report().mOffset, w.GetFile().chunks[1].offset);
}

TEST_F(AnimFileTest, ABodyReadToLessThanItsSizeEndsTheLoad) {
    Writer w(animfile::FILE_ACTOR, Endian::ENDIAN_LITTLE);
    w.NodeChunk(1, Node("a"));
    std::vector<uint8_t> bytes = w.GetFile().bytes;
    bytes.push_back(0);  // one byte more in the body, and the size says so
    // The first chunk's header starts at 8 with the ID, so its size stands at bytes 12 to 15. A
    // version 1 body is 80 bytes plus the name, 81 for "a", and the size now says 82.
    KCore::Endian::WriteUInt32(&bytes[12], static_cast<uint32_t>(w.GetFile().chunks[0].size + 1), Endian::ENDIAN_LITTLE);
    ActorPtr actor = LoadActor(bytes);
    // The node was complete before the extra byte was noticed, so it stays. What ends the load is
    // the disagreement: the size and the fields no longer match, so the start of the next chunk is
    // in doubt.
    EXPECT_EQ(actor->GetNumNodes(), 1u);
    EXPECT_EQ(Report().mResult, Report::RESULT_PARTIAL);
    EXPECT_STREQ(Report().mReason, "chunk 0 version 1 at offset 8: 81 of the body's 82 bytes were read");
}

TEST_F(AnimFileTest, EveryMutationOfASmallActorEndsAsExpectedInsideItsImage) {
    for (Endian::EEndianType order : kOrders) {
        Writer w(animfile::FILE_ACTOR, order);
        w.NodeChunk(1, Node("Long_Hips"));
        w.NodeChunk(3, Node("Long_Waist", 0));
        Writer nodes(animfile::FILE_ACTOR, order);
        std::vector<NodeRecord> records = {Node("Long_Hips"), Node("Long_Waist", 0), Node("mesh_body")};
        // Matches the one child listed, Long_Waist. The unaltered file has to be sound, or a
        // mutant not marked as damaged could not load completely.
        records[0].numChildren = 1;
        nodes.NodesChunk(records);
        for (const animfile::AnimFile* file : {&w.GetFile(), &nodes.GetFile()}) {
            const std::vector<animfile::Mutant> mutants = animfile::Mutations(*file);
            // Guards against an empty or very short list, with which the loop below would pass
            // without testing much.
            EXPECT_GT(mutants.size(), 20u);
            for (const animfile::Mutant& m : mutants) {
                SCOPED_TRACE(m.name);
                ActorPtr actor = LoadActor(m.bytes);
                // Some mutants are still valid files and must load completely, so the test also
                // catches a loader that refuses too much.
                if (!m.damaged) {
                    ASSERT_NE(actor, nullptr);
                    EXPECT_EQ(Report().mResult, Report::RESULT_COMPLETE) << Report().mReason;
                } else {
                    EXPECT_NE(Report().mResult, Report::RESULT_COMPLETE);
                    // A damaged file may end partial or refused, but the two signals must agree:
                    // no actor when refused, an actor when partial.
                    EXPECT_EQ(actor == nullptr, Report().mResult == Report::RESULT_REFUSED);
                }
            }
        }
    }
}

TEST_F(AnimFileTest, AnActorCutAtEveryByteLoadsWhatPrecedesTheCut) {
    Writer w(animfile::FILE_ACTOR, Endian::ENDIAN_BIG);
    w.NodeChunk(2, Node("Long_Hips"));
    // An unknown chunk in the middle, to show that a cut inside a body that is merely skipped also
    // counts as damage.
    w.RawChunk(7, 3, 2, {1, 2});
    w.NodeChunk(3, Node("Long_Waist", 0));
    Writer nodes(animfile::FILE_ACTOR, Endian::ENDIAN_LITTLE);
    nodes.NodesChunk({Node("a"), Node("b", 0), Node("c", 1)});
    for (const animfile::AnimFile* file : {&w.GetFile(), &nodes.GetFile()}) {
        for (size_t n = 0; n < file->bytes.size(); ++n) {
            SCOPED_TRACE(n);
            // The cut file gets a vector of exactly n bytes, so what followed the cut is not in
            // the image.
            ActorPtr actor = LoadActor(std::vector<uint8_t>(file->bytes.begin(), file->bytes.begin() + n));
            // Fewer than 8 bytes are no header, so nothing is loaded; 8 bytes exactly are an empty
            // actor.
            if (n < 8) {
                EXPECT_EQ(actor, nullptr);
                continue;
            }
            ASSERT_NE(actor, nullptr);
            bool atBoundary = n == 8;
            // A chunk is a 12-byte header and its body. The unknown chunk with its 2 bytes ends 14
            // after its offset: a cut there is indistinguishable from a shorter file and is
            // complete, while one at 12 or 13 is partial.
            for (const animfile::ChunkSpan& chunk : file->chunks) atBoundary |= chunk.offset + 12 + chunk.size == n;
            EXPECT_EQ(Report().mResult, atBoundary ? Report::RESULT_COMPLETE : Report::RESULT_PARTIAL);
            // The nodes of the chunks that end before the cut.
            unsigned int whole = 0;
            // Adds 1 for each node chunk that ends at or before the cut. The unknown chunk has ID
            // 7 and adds nothing.
            for (const animfile::ChunkSpan& chunk : file->chunks) whole += chunk.id == 0 && chunk.offset + 12 + chunk.size <= n;
            // Checked for the first file alone: there one chunk is one node. In the other file
            // three nodes share a chunk, and a cut inside it can leave the nodes already read, so
            // counting whole chunks would not give their number.
            if (file == &w.GetFile()) { EXPECT_EQ(actor->GetNumNodes(), whole); }
        }
    }
}

}  // namespace
