// Flash-storage primitives, save files and the save-data flows on prepared folders, with the
// screens answered from a script.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/error.h"
#include "platform/console.h"
#include "platform/rvl_control.h"
#include "sdk/nand/nand.h"
#include "sdk/tpl/tpl.h"
#include "tests/support/game_disc.h"
#include "tests/support/nand_fixture.h"
#include "tools/lib/tpl_writer.h"

namespace {

using Screens = std::vector<int>;

// Schedules one host fault written as result@operation, with #n for the nth such operation, so
// "maxblocks@write#2" lets the first write through and fails the second. The ASSERT leaves this
// helper alone, not the calling test: a misspelt fault marks the test failed, but its body still
// runs, with no fault scheduled.
void Fault(const char* fault) {
    NANDHostFault f;
    ASSERT_TRUE(NANDHostParseFault(fault, f)) << fault;
    NANDHostScheduleFault(f);
}

// Builds the path as the storage library sees it, under the home directory. The fixture's nand /
// "name" gives the host's path to the same file, which is why the tests pass Path() to RVL_Nand
// and the other form to std::remove.
std::string Path(const char* name) { return std::string(NAND_HOME_DIR) + "/" + name; }

// ---- Primitives ------------------------------------------------------------------------------

TEST(NandPrimitives, WriteCreatesAMissingFileAndOverwritesWithoutCreating) {
    NandFixture nand;
    ASSERT_EQ(RVL_Nand::WriteFile(Path("f.dat").c_str(), "first", 5), NAND_CODE_OK);
    EXPECT_EQ(nand.Read("f.dat"), "first");
    // The fault works as a tripwire. If WriteFile created the file again although it exists, the
    // create would report corrupt and the call would return 4 instead of NAND_CODE_OK.
    Fault("corrupt@create");  // a second write must not create
    EXPECT_EQ(RVL_Nand::WriteFile(Path("f.dat").c_str(), "again", 5), NAND_CODE_OK);
    EXPECT_EQ(nand.Read("f.dat"), "again");
}

// Each row injects one library result at one step of WriteFile and checks the code that comes
// back. Several results share a code: ecc and auth both become 5. Busy is no error to the caller,
// because the operation is tried again and ends with 0.
TEST(NandPrimitives, LibraryResultsBecomeResultCodes) {
    NandFixture nand;
    struct Case {
        const char* fault;
        int code;
    } cases[] = {
        {"corrupt@write", 4}, {"ecc@write", 5},      {"auth@write", 5},  {"maxblocks@write", 7}, {"maxfiles@write", 6},
        {"inuse@write", 8},   {"fatal@write", 10},   {"other@write", 3}, {"busy@write", 0},      {"corrupt@open", 4},
        {"fatal@close", 10},  {"maxfiles@create", 6}, {"busy@close", 0},
    };
    for (const Case& c : cases) {
        nand.Write("f.dat", "keep");
        // WriteFile creates a file when none is there, so the create row must start without one;
        // otherwise its fault would never be reached.
        if (std::strstr(c.fault, "create")) std::remove((nand / "f.dat").c_str());
        Fault(c.fault);
        EXPECT_EQ(RVL_Nand::WriteFile(Path("f.dat").c_str(), "changed", 7), c.code) << c.fault;
        // A failed write must leave the old bytes whole, and this holds for a failure in close as
        // well as in open or write: new content replaces the old once all steps have succeeded.
        // The create row has no old file to compare, and the busy rows end with the new bytes.
        if (c.code != 0 && !std::strstr(c.fault, "create")) {
            EXPECT_EQ(nand.Read("f.dat"), "keep") << c.fault;
        }
        // One fixture serves all rows, so a fault that did not fire must not stay scheduled for
        // the next row.
        NANDHostClearFaults();
    }
}

TEST(NandPrimitives, MissingFilesShortFilesAndSpace) {
    NandFixture nand;
    // Starts at 5, which is neither answer, so the check for 0 proves that the call stored a
    // result. A missing file is a successful query with the answer 0, while deleting or reading it
    // is an error with code 2.
    int exists = 5;
    EXPECT_EQ(RVL_Nand::bFileExists(Path("none.dat").c_str(), &exists), 0);
    EXPECT_EQ(exists, 0);
    EXPECT_EQ(RVL_Nand::DeleteUnit(Path("none.dat").c_str()), 2);
    char buf[8];
    EXPECT_EQ(RVL_Nand::ReadFile(Path("none.dat").c_str(), buf, 8), 2);
    nand.Write("short.dat", "abc");
    // The file holds 3 bytes and 8 are asked for. A short read is reported as code 5, the same
    // code a failed data check gives, so callers treat a file of the wrong length as unusable
    // data.
    EXPECT_EQ(RVL_Nand::ReadFile(Path("short.dat").c_str(), buf, 8), 5);
    EXPECT_EQ(RVL_Nand::bFileExists(Path("short.dat").c_str(), &exists), 0);
    EXPECT_EQ(exists, 1);
    unsigned long length = 0;
    EXPECT_EQ(RVL_Nand::iGetFileLength(Path("short.dat").c_str(), &length), 0);
    EXPECT_EQ(length, 3u);
    // The same file name exists under the home directory, but this path lies outside it and is
    // refused with 3.
    EXPECT_EQ(RVL_Nand::ReadFile("/elsewhere/short.dat", buf, 3), 3);
    int enough = 0;
    // Room for 10 blocks and 2 files. Asking for exactly that fits; one block more gives 7 and one
    // file more gives 6, so the code tells which of the two limits was hit.
    NANDHostSetQuota(10, 2);
    EXPECT_EQ(RVL_Nand::bIsThereEnoughSpace(10, 2, &enough), 0);
    EXPECT_EQ(enough, 1);
    EXPECT_EQ(RVL_Nand::bIsThereEnoughSpace(11, 2, &enough), 7);
    EXPECT_EQ(enough, 0);
    EXPECT_EQ(RVL_Nand::bIsThereEnoughSpace(10, 3, &enough), 6);
    EXPECT_EQ(RVL_Nand::bDirectoryExists(Path("sub").c_str(), &exists), 0);
    EXPECT_EQ(exists, 0);
    EXPECT_EQ(RVL_Nand::CreateDirectory(Path("sub").c_str()), 0);
    // Creating a directory that is already there gives its own code, 1, which a caller can tell
    // apart from a real failure.
    EXPECT_EQ(RVL_Nand::CreateDirectory(Path("sub").c_str()), 1);
    EXPECT_EQ(RVL_Nand::bDirectoryExists(Path("sub").c_str(), &exists), 0);
    EXPECT_EQ(exists, 1);
}

TEST(NandPrimitives, StartTwiceLeavesTheHomeDirectory) {
    NandFixture nand;
    // A marker path that Start() would overwrite if it set the home directory up again. The path
    // is static and outlives this fixture, so the last line puts it back; the checks between are
    // EXPECTs so that this line is reached even when one fails.
    std::strcpy(RVL_Nand::ms_szHomePath, "/elsewhere");
    EXPECT_EQ(RVL_Nand::Start(), 0);
    EXPECT_STREQ(RVL_Nand::ms_szHomePath, "/elsewhere");
    std::strcpy(RVL_Nand::ms_szHomePath, NAND_HOME_DIR);
}

// ---- Save files ------------------------------------------------------------------------------

TEST(NandHelper, DerivedValuesOfTheGameConfiguration) {
    NandFixture nand;
    // A slot file of 220064 bytes takes 13.4 blocks of 16384 bytes, rounded up to 14, and four
    // slots make 56. The index and the banner are not part of this number.
    EXPECT_EQ(nand.helper.iGetTotalRequiredFSBlocks(), 56);
    // Four entries of 132 bytes are 528, and 16 more bytes follow them, which gives 544. A change
    // to the entry layout moves this size, and an index of any other size is taken for damaged at
    // the next start.
    EXPECT_EQ(nand.helper.iGetIndexSize(), 544);
    EXPECT_EQ(nand.helper.iGetNbIndexEntries(), 4);
    EXPECT_EQ(nand.helper.iGetTotalSlots(), 4);
    EXPECT_EQ(nand.helper.iGetLargestFileSize(), 220064);
    EXPECT_EQ(RVL_NandHelper::CalcFSBlocks(61600), 4);
    // A user block is 8 file system blocks, so 61 blocks are 7.6 user blocks, rounded up to 8.
    // This is the number the space screen shows the player.
    EXPECT_EQ(RVL_NandHelper::CalcUserBlocks(61 * 16384), 8);
    RVL_BootUpFlow boot;
    boot.Init(nullptr);
    // The whole save data: 56 blocks for the slots, 1 for the index of 544 bytes and 4 for the
    // banner of 61600 bytes. The 6 files are four slots, the index and the banner.
    EXPECT_EQ(boot.iGetRequiredFSBlocks(), 61);
    EXPECT_EQ(boot.iGetRequiredUserBlocks(), 8);
    EXPECT_EQ(boot.iGetRequiredFiles(), 6);
    boot.Release();
}

// The check is asked for the full 61 blocks and 6 files each time. A banner already in the folder
// is taken off as 4 blocks and 1 file, so 57 and 5 are then just enough. The rows sit on both
// sides of each limit, and the last error tells blocks (7) from files (6).
TEST(NandHelper, SpaceCheckLeavesOutAnExistingBanner) {
    struct Case {
        bool banner;
        long blocks, files;
        bool enough;
        int error;
    } cases[] = {
        {true, 57, 5, true, 0}, {true, 56, 5, false, 7},  {true, 57, 4, false, 6},
        {false, 61, 6, true, 0}, {false, 60, 6, false, 7}, {false, 61, 5, false, 6},
    };
    for (const Case& c : cases) {
        NandFixture nand;
        if (c.banner) nand.Write("banner.bin", std::string(61600, 'b'));
        NANDHostSetQuota(c.blocks, c.files);
        EXPECT_EQ(nand.helper.CheckEnoughSpace(61, 6), c.enough) << c.banner << " " << c.blocks << ":" << c.files;
        EXPECT_EQ(nand.helper.GetNANDLastError(), c.error) << c.banner << " " << c.blocks << ":" << c.files;
    }
}

TEST(NandHelper, ReadPointersKeepTwoAndTakeConsecutivePieces) {
    NandFixture nand;
    nand.helper.ResetDummyData();
    ASSERT_TRUE(nand.helper.AddData("abcdefgh", 8));
    char first[3] = {}, second[5] = {}, third[2] = {'-', '-'};
    // Destinations are filled in the order they were added, each taking the bytes that follow the
    // previous one's: 3 bytes "abc", then 5 bytes "defgh". The list keeps two, so the third is
    // dropped without a word and its buffer stays as it was.
    nand.helper.AddReadPointer(first, 3);
    nand.helper.AddReadPointer(second, 5);
    nand.helper.AddReadPointer(third, 2);
    EXPECT_EQ(nand.helper.iGetNbReadPointers(), 2);
    nand.helper.FlushReadPointers();
    EXPECT_EQ(std::string(first, 3), "abc");
    EXPECT_EQ(std::string(second, 5), "defgh");
    EXPECT_EQ(std::string(third, 2), "--");
}

TEST(NandHelper, StagingRefusesBytesPastTheLargestFile) {
    NandFixture nand;
    nand.helper.ResetDummyData();
    const std::string slot = SlotBytes(1);
    ASSERT_TRUE(nand.helper.AddData(slot.data(), slot.size() - 1));
    // One byte is still free and two are offered. The refusal is all or nothing: the staged size
    // does not move, and a single byte still fits afterwards, which fills the buffer to exactly
    // 220064.
    EXPECT_FALSE(nand.helper.AddData("xy", 2));
    EXPECT_EQ(nand.helper.GetDummyDataSize(), slot.size() - 1);
    EXPECT_TRUE(nand.helper.AddData("x", 1));
    EXPECT_FALSE(nand.helper.AddData("x", 1));
    EXPECT_EQ(nand.helper.GetDummyDataSize(), slot.size());
}

// Looking a name up for saving also writes it into the free entry it is given, but the entry
// counts as taken once SetValid marks it. The test therefore marks each entry before it asks for
// the next name, as a finished save would.
TEST(NandHelper, ProfileNamesFindTheirEntryOrTakeTheFirstFreeOne) {
    NandFixture nand;
    nand.Boot();
    EXPECT_STREQ(nand.helper.GetFilenameFromProfile("Ann"), "slot_0_0.sav");
    nand.helper.SetValid(0, 0, 1);
    EXPECT_STREQ(nand.helper.GetFilenameFromProfile("Bob"), "slot_0_1.sav");
    EXPECT_STREQ(nand.helper.GetFilenameFromProfile("Ann"), "slot_0_0.sav");
    // A name of 63 characters fits its entry whole; a longer one is refused, never cut to share
    // the entry of the name it begins with.
    const std::string longest(63, 'L');
    nand.helper.SetValid(0, 1, 1);
    EXPECT_STREQ(nand.helper.GetFilenameFromProfile(longest.c_str()), "slot_0_2.sav");
    // The name is in the entry before the entry is marked in use. The field has 64 bytes, so 63
    // characters and the terminator fill it exactly.
    EXPECT_EQ(nand.helper.pGetIndexEntry(2)->szName, longest);
    nand.helper.SetValid(0, 2, 1);
    // All three names begin with the 63 characters stored in entry 2. If they were cut to fit,
    // they would find that entry and overwrite another profile's slot, so both lookups return null
    // instead, and entry 3 stays without a name.
    for (const std::string& tooLong : {longest + "1", longest + "2", std::string(100, 'L')}) {
        EXPECT_FALSE(RVL_NandHelper::bNameFits(tooLong.c_str())) << tooLong;
        EXPECT_EQ(nand.helper.GetFilenameFromProfile(tooLong.c_str()), nullptr) << tooLong;
        EXPECT_EQ(nand.helper.pszGetSavedFilename(tooLong.c_str()), nullptr) << tooLong;
    }
    EXPECT_STREQ(nand.helper.pGetIndexEntry(3)->szName, "");
    EXPECT_STREQ(nand.helper.pszGetSavedFilename(longest.c_str()), "slot_0_2.sav");
    // With the fourth entry taken there is no room for a new name, and the lookup returns null;
    // callers must check for that before they start a save.
    nand.helper.SetValid(0, 3, 1);
    EXPECT_EQ(nand.helper.GetFilenameFromProfile("Eve"), nullptr);
    // Clearing the mark also blanks the name, so the old name no longer finds this entry.
    nand.helper.SetValid(0, 1, 0);
    EXPECT_STREQ(nand.helper.pGetIndexEntry(1)->szName, "");
}

// ---- Boot-up flow ----------------------------------------------------------------------------

TEST(NandBootFlow, EmptyStorageGetsZeroSlotsAFreeIndexAndTheBanner) {
    NandFixture nand;
    // The title is set before the flow runs because the banner file is made during this first
    // start.
    RVL_NandName::SetGameNandBannerTitle(u"Kelvrin");
    RVL_BootUpFlow flow;
    EXPECT_EQ(nand.Run(flow, nullptr), Screens{});
    EXPECT_TRUE(flow.IsInitialized());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(nand.Read("slot_0_" + std::to_string(i) + ".sav"), std::string(220064, '\0')) << i;
    const std::string index = nand.Read("index.dat");
    EXPECT_EQ(index, NandFixture::IndexImage({}));
    EXPECT_EQ(index.substr(528), std::string(16, '\0'));
    const std::string banner = nand.Read("banner.bin");
    ASSERT_EQ(banner.size(), 61600u);
    EXPECT_EQ(banner.substr(0, 4), "FCBN");
    // The title starts at byte 32 as big-endian 16-bit characters, so "Ke" is 00 4B 00 65. The
    // length 4 is passed because the zero bytes would otherwise end the string at once.
    EXPECT_EQ(banner.substr(32, 4), std::string("\0K\0e", 4));
    // The next start finds everything in place.
    RVL_BootUpFlow again;
    EXPECT_EQ(nand.Run(again, nullptr), Screens{});
    EXPECT_TRUE(again.IsInitialized());
}

// The language's banner texture file.
std::string BannerTextureFile() {
    return "data/system/nanddata/nand_" + std::to_string(RVL_Messages::eGetLanguage()) + ".tpl";
}

// The notices of a boot-up that shows no screen.
std::string BootNotices(NandFixture& nand) {
    // The sink is a lambda without captures, which can still reach a static local. The text is
    // cleared on each call because it outlives the call, and the sink is taken out again before
    // returning so that later notices do not land here.
    static std::string s_notices;
    s_notices.clear();
    ERR_SetNoticeSink([](const char* line) { s_notices += line; });
    EXPECT_EQ(nand.Boot(), Screens{});
    ERR_SetNoticeSink(nullptr);
    return s_notices;
}

// Without its texture file the banner is still written, and the user is told which file is missing.
TEST(NandBootFlow, AMissingBannerTextureFileIsToldInOneLine) {
    TestDisc disc;
    NandFixture nand;
    EXPECT_EQ(BootNotices(nand), BannerTextureFile() +
                                     ": the banner textures are missing or damaged; saves get a banner without pictures\n");
    EXPECT_EQ(nand.Read("banner.bin").size(), 61600u);
}

TEST(NandBootFlow, TheBannerPicturesComeFromTheLanguagesTextureFile) {
    TestDisc disc;
    // Makes a plain picture: all bytes get the shade, then each fourth byte, the alpha, is set to
    // 255 so that the picture is opaque.
    auto picture = [](int width, int height, uint8_t shade) {
        TplPicture p;
        p.width = width;
        p.height = height;
        p.rgba.assign(static_cast<size_t>(width) * height * 4, shade);
        for (size_t i = 3; i < p.rgba.size(); i += 4) p.rgba[i] = 255;
        return p;
    };
    // A banner, two icons and between them one of the wrong size.
    std::vector<uint8_t> tpl;
    std::string error;
    // The third picture, texture 2, is 32x32 on purpose. It stands between two good icons so that
    // the test can see whether its place is kept or the later icon moves up.
    ASSERT_TRUE(BuildTpl({picture(192, 64, 10), picture(48, 48, 20), picture(32, 32, 30), picture(48, 48, 40)},
                         GX_TF_RGB5A3, tpl, error))
        << error;
    disc.Write(BannerTextureFile(), std::string(tpl.begin(), tpl.end()));
    NandFixture nand;
    EXPECT_EQ(BootNotices(nand), BannerTextureFile() + ": banner texture 2 is not 48x48 RGB5A3; its picture stays blank\n");
    // The expected texels are read from the same texture file through the TPL library, so the test
    // compares the banner with the encoded data and does not repeat the conversion to RGB5A3.
    TPLPalette palette;
    TPLHostInitPalette(&palette, tpl.data(), static_cast<u32>(tpl.size()));
    TPLBind(&palette);
    auto texels = [&](u32 id, size_t size) {
        return std::string(reinterpret_cast<const char*>(TPLGet(&palette, id)->textureHeader->data), size);
    };
    const std::string banner = nand.Read("banner.bin");
    ASSERT_EQ(banner.size(), 61600u);
    // The pictures follow a header of 160 bytes. The banner picture has 192 x 64 texels of 2
    // bytes, 24576 bytes, so the icons start at 160 + 24576 = 24736, each of 48 x 48 x 2 = 4608
    // bytes.
    EXPECT_EQ(banner.substr(160, 24576), texels(0, 24576));
    EXPECT_EQ(banner.substr(24736, 4608), texels(1, 4608));
    // The refused icon leaves its 4608 bytes zero, and texture 3 still goes to the third place.
    EXPECT_EQ(banner.substr(24736 + 4608, 4608), std::string(4608, '\0'));
    EXPECT_EQ(banner.substr(24736 + 2 * 4608, 4608), texels(3, 4608));
    // There are eight icon places: 160 + 24576 + 8 x 4608 = 61600. Three are used here, and the
    // other five must be zero.
    EXPECT_EQ(banner.substr(24736 + 3 * 4608), std::string(5 * 4608, '\0'));
    // Each icon has two bits, so 0x2A, binary 10 10 10, gives the value 2 to three icons. The
    // blank one in the middle is counted, since it keeps its place.
    EXPECT_EQ(banner.substr(8, 2), std::string("\x00\x2A", 2));  // icons 0 to 2 at speed 2
}

// A verified folder with two saved profiles.
void PrepareSaved(NandFixture& nand) {
    // Ann takes slot 0 and Bob slot 1, while slots 2 and 3 stay free and zero; many tests below
    // rely on this layout. A failed ASSERT returns from this helper but does not stop the calling
    // test.
    ASSERT_EQ(nand.Boot(), Screens{});
    ASSERT_TRUE(nand.Save("Ann", SlotBytes(1)));
    ASSERT_TRUE(nand.Save("Bob", SlotBytes(2)));
}

// In the answers, 2 goes on without save data, 4 asks for deletion, and 5 and 6 say yes and no on
// the confirmation, screen 6. Saying no leads back to screen 19. Unless the player confirms, index
// and slots keep their bytes and the flow does not count as initialized.
TEST(NandBootFlow, DamagedSaveDataAsksBeforeAnythingIsDeleted) {
    struct Case {
        const char* name;
        void (*damage)(NandFixture&);
        std::vector<int> answers;
        Screens screens;
        bool recreated;
    } cases[] = {
        {"index missing, go on", [](NandFixture& n) { std::remove((n / "index.dat").c_str()); }, {2}, {19}, false},
        {"index missing, delete, no, go on", [](NandFixture& n) { std::remove((n / "index.dat").c_str()); },
         {4, 6, 2}, {19, 6, 19}, false},
        {"index missing, delete, yes", [](NandFixture& n) { std::remove((n / "index.dat").c_str()); }, {4, 5},
         {19, 6}, true},
        {"index short", [](NandFixture& n) { n.Write("index.dat", std::string(543, '\0')); }, {2}, {19}, false},
        {"slot of wrong size, go on", [](NandFixture& n) { n.Write("slot_0_2.sav", "short"); }, {2}, {19}, false},
        {"slot of wrong size, delete, yes", [](NandFixture& n) { n.Write("slot_0_2.sav", "short"); }, {4, 5},
         {19, 6}, true},
        {"slot missing", [](NandFixture& n) { std::remove((n / "slot_0_3.sav").c_str()); }, {2}, {19}, false},
    };
    for (const Case& c : cases) {
        NandFixture nand;
        PrepareSaved(nand);
        c.damage(nand);
        // The damage may have removed the index. An empty string then stands for "no file", here
        // and in the comparison after the flow, so a flow that made a new index unasked would be
        // caught.
        const std::string index = nand.Exists("index.dat") ? nand.Read("index.dat") : "";
        const std::string slot0 = nand.Read("slot_0_0.sav");
        RVL_BootUpFlow flow;
        EXPECT_EQ(nand.Run(flow, nullptr, c.answers), c.screens) << c.name;
        EXPECT_EQ(flow.IsInitialized(), c.recreated) << c.name;
        if (c.recreated) {
            EXPECT_EQ(nand.Read("index.dat"), NandFixture::IndexImage({})) << c.name;
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(nand.Read("slot_0_" + std::to_string(i) + ".sav"), std::string(220064, '\0')) << c.name;
        } else {
            EXPECT_EQ(nand.Exists("index.dat") ? nand.Read("index.dat") : "", index) << c.name;
            EXPECT_EQ(nand.Read("slot_0_0.sav"), slot0) << c.name;
        }
    }
}

// The banner holds no player data, so the boot flow makes it again without a screen. Index and
// slots must come through byte for byte, unlike a damaged index or slot, which makes the flow ask.
TEST(NandBootFlow, ABannerOfTheWrongSizeIsRewrittenAloneAndTheProfilesStay) {
    for (const char* damage : {"short", "missing"}) {
        NandFixture nand;
        PrepareSaved(nand);
        if (!std::strcmp(damage, "short"))
            nand.Write("banner.bin", "100 bytes");
        else
            std::remove((nand / "banner.bin").c_str());
        const std::string index = nand.Read("index.dat");
        RVL_BootUpFlow flow;
        EXPECT_EQ(nand.Run(flow, nullptr), Screens{}) << damage;
        EXPECT_TRUE(flow.IsInitialized()) << damage;
        EXPECT_EQ(nand.Read("banner.bin").size(), 61600u) << damage;
        EXPECT_EQ(nand.Read("index.dat"), index) << damage;
        EXPECT_EQ(nand.Read("slot_0_0.sav"), SlotBytes(1)) << damage;
        EXPECT_EQ(nand.Read("slot_0_1.sav"), SlotBytes(2)) << damage;
    }
}

std::string SlotName(int i) { return "slot_0_" + std::to_string(i) + ".sav"; }

// A first start killed at each point leaves the files made before it whole (each is written
// whole or not at all) and a temporary of the one being written, which the next start removes.
// Folders that an earlier version left, with a file created empty, count among them.
TEST(NandBootFlow, AnInterruptedFirstStartEndsInACleanStartWithNoScreen) {
    const std::string zeros(TEST_SLOT_SIZE, '\0');
    const std::string freeIndex = NandFixture::IndexImage({});
    struct Case {
        const char* point;
        int wholeSlots;             // slots 0 .. wholeSlots - 1 made
        const char* partial;        // the file being written, or null
        bool index;                 // the index made
        const char* emptyFile;      // created empty by an earlier version, or null
    } cases[] = {
        {"before anything", 0, nullptr, false, nullptr},
        {"after slot 0 was made", 1, nullptr, false, nullptr},
        {"while slot 1 was written", 1, "slot_0_1.sav", false, nullptr},
        {"after slot 3 was made", 4, nullptr, false, nullptr},
        {"while the index was written", 4, "index.dat", false, nullptr},
        {"before the banner", 4, nullptr, true, nullptr},
        {"while the banner was written", 4, "banner.bin", true, nullptr},
        {"slot 1 created empty", 1, nullptr, false, "slot_0_1.sav"},
        {"the index created empty", 4, nullptr, false, "index.dat"},
    };
    for (const Case& c : cases) {
        NandFixture nand;
        for (int i = 0; i < c.wholeSlots; ++i) nand.Write(SlotName(i), zeros);
        if (c.index) nand.Write("index.dat", freeIndex);
        // A file being written exists under its name with ".~" in front until it is whole. The
        // 1000 bytes stand for a write that was cut off; the file under the real name is not there
        // yet.
        if (c.partial) nand.Write(std::string(".~") + c.partial, std::string(1000, 'p'));
        if (c.emptyFile) nand.Write(c.emptyFile, "");
        nand.Restart();
        // The first start completes the folder. The second shows that the result is accepted as
        // whole, again without a screen.
        for (const char* start : {"first", "second"}) {
            RVL_BootUpFlow flow;
            EXPECT_EQ(nand.Run(flow, nullptr), Screens{}) << c.point << ", " << start << " start";
            EXPECT_TRUE(flow.IsInitialized()) << c.point << ", " << start << " start";
        }
        for (int i = 0; i < 4; ++i) EXPECT_EQ(nand.Read(SlotName(i)), zeros) << c.point << " " << i;
        EXPECT_EQ(nand.Read("index.dat"), freeIndex) << c.point;
        EXPECT_EQ(nand.Read("banner.bin").size(), 61600u) << c.point;
        // Leftover temporaries would use up blocks and files of the storage, so none may remain
        // after the starts.
        for (const auto& entry : std::filesystem::directory_iterator(nand.Path()))
            EXPECT_NE(entry.path().filename().string().substr(0, 2), ".~") << c.point;
    }
}

// With the banner lost, what is whole and every saved profile's slot stays; a free slot left
// without its size is written again; the storage is asked only for the room of what is missing.
TEST(NandBootFlow, WithTheBannerLostOnlyWhatIsMissingOrUnusedAndDamagedIsWritten) {
    // The room is what the repair adds to the folder. The banner needs 4 blocks and 1 file. A
    // missing slot adds 14 blocks and a file; an empty one adds 14 blocks but no file, as it
    // exists. A slot of 20000 bytes already holds 2 blocks, so 12 are missing. One that is too
    // long already holds more than 14 and adds nothing, never a negative amount.
    struct Case {
        const char* name;
        void (*damage)(NandFixture&);
        long blocks, files;  // the room the storage has: just enough
    } cases[] = {
        {"banner only", [](NandFixture&) {}, 4, 1},
        {"a free slot missing", [](NandFixture& n) { std::remove((n / "slot_0_3.sav").c_str()); }, 4 + 14, 2},
        {"a free slot empty", [](NandFixture& n) { n.Write("slot_0_2.sav", ""); }, 4 + 14, 1},
        {"a free slot short", [](NandFixture& n) { n.Write("slot_0_2.sav", std::string(20000, 's')); }, 4 + 12, 1},
        {"a free slot too long", [](NandFixture& n) { n.Write("slot_0_3.sav", std::string(TEST_SLOT_SIZE + 40000, 'l')); },
         4, 1},
        {"the index empty", [](NandFixture& n) { n.Write("index.dat", ""); }, 4 + 1, 1},
    };
    // Each kind of damage is tried with one block too few, with one file too few and with exactly
    // enough. This pins the calculation from both sides: asking for too much would fail the last
    // room, asking for too little would fail the first two.
    struct Room {
        long lessBlocks, lessFiles;
        Screens screens;
    } rooms[] = {{1, 0, {NAND_SCREEN_NO_BLOCKS}}, {0, 1, {NAND_SCREEN_TOO_MANY_FILES}}, {0, 0, {}}};
    for (const Case& c : cases) {
        for (const Room& room : rooms) {
            NandFixture nand;
            PrepareSaved(nand);
            std::remove((nand / "banner.bin").c_str());
            c.damage(nand);
            const bool indexDamaged = nand.Read("index.dat").empty();
            const std::string slot3 = nand.Read("slot_0_3.sav");
            nand.Restart();
            // Set after the folder is prepared, so that the limits apply to the repair and not to
            // the saves that made the folder.
            NANDHostSetQuota(c.blocks - room.lessBlocks, c.files - room.lessFiles);
            RVL_BootUpFlow flow;
            EXPECT_EQ(nand.Run(flow, nullptr), room.screens) << c.name << " " << room.lessBlocks << room.lessFiles;
            if (!room.screens.empty()) {
                // Nothing was written.
                EXPECT_FALSE(nand.Exists("banner.bin")) << c.name;
                EXPECT_EQ(nand.Read("slot_0_3.sav"), slot3) << c.name;
                continue;
            }
            EXPECT_TRUE(flow.IsInitialized()) << c.name;
            EXPECT_EQ(nand.Read("banner.bin").size(), 61600u) << c.name;
            // Slots 2 and 3 belong to no profile, so they may be written again without asking; the
            // damaged one must be back at its full size in zeros.
            for (int i = 2; i < 4; ++i) EXPECT_EQ(nand.Read(SlotName(i)), std::string(TEST_SLOT_SIZE, '\0')) << c.name;
            EXPECT_EQ(nand.Read("slot_0_0.sav"), SlotBytes(1)) << c.name;
            EXPECT_EQ(nand.Read("slot_0_1.sav"), SlotBytes(2)) << c.name;
            // An index without its size holds no profile that could be kept.
            EXPECT_EQ(nand.Read("index.dat"),
                      indexDamaged ? NandFixture::IndexImage({}) : NandFixture::IndexImage({{1, "Ann"}, {1, "Bob"}}))
                << c.name;
        }
    }
}

// A saved profile's slot is never written over unasked: the check that follows asks.
TEST(NandBootFlow, WithTheBannerLostADamagedProfileIsAskedAbout) {
    NandFixture nand;
    PrepareSaved(nand);
    std::remove((nand / "banner.bin").c_str());
    nand.Write("slot_0_1.sav", "short");
    // Making the lost banner again does not hide the damaged slot: the flow still stops on the
    // unusable screen. The answer 2 goes on, and the short slot must stay as it is.
    EXPECT_EQ(nand.Boot({2}), Screens{NAND_SCREEN_UNUSABLE});
    EXPECT_EQ(nand.Read("slot_0_1.sav"), "short");
    EXPECT_EQ(nand.Read("slot_0_0.sav"), SlotBytes(1));
    EXPECT_EQ(nand.Read("index.dat"), NandFixture::IndexImage({{1, "Ann"}, {1, "Bob"}}));
}

// An empty folder needs 61 blocks and 6 files. The value shown is the whole need in user blocks,
// 8, and not what is lacking: 40 and 60 free blocks give the same number. For too few files it is
// 0.
TEST(NandBootFlow, TooLittleSpaceOrTooFewFilesAreShownBeforeAnythingIsWritten) {
    struct Case {
        long blocks, files;
        Screens screens;
        int message, value;
        bool initialised;
    } cases[] = {
        {40, 100, {18}, 0, 8, false},
        {60, 6, {18}, 0, 8, false},
        {100, 5, {22}, 5, 0, false},
        {61, 6, {}, -1, 0, true},
    };
    for (const Case& c : cases) {
        NandFixture nand;
        NANDHostSetQuota(c.blocks, c.files);
        RVL_BootUpFlow flow;
        EXPECT_EQ(nand.Run(flow, nullptr), c.screens) << c.blocks << ":" << c.files;
        EXPECT_EQ(flow.IsInitialized(), c.initialised);
        if (c.screens.empty()) continue;
        const NandScreenSeen& seen = nand.runner.screens[0];
        EXPECT_EQ(seen.record.iMessage, c.message);
        EXPECT_EQ(seen.record.iValue, c.value);
        EXPECT_EQ(seen.record.iNbChoices, 2);
        EXPECT_EQ(seen.record.aiChoices[0], 1);
        EXPECT_EQ(seen.record.aiChoices[1], 3);
        // The check for room comes before the first write, so a refused start leaves no half-made
        // save data behind.
        EXPECT_FALSE(nand.Exists("index.dat"));
        EXPECT_FALSE(nand.Exists("banner.bin"));
    }
}

TEST(NandBootFlow, ChoosingToLeaveReturnsToTheDataManager) {
    // Answer 3 ends the process, so the flow runs in the child process of a death test. The exit
    // code is what tells that the player is to be taken to the data manager.
    EXPECT_EXIT(
        {
            NandFixture nand;
            NANDHostSetQuota(40, 100);
            nand.Boot({3});
        },
        ::testing::ExitedWithCode(OS_EXIT_RETURN_TO_DATA_MANAGER), "");
}

TEST(NandBootFlow, WorstErrorsShowTheirScreens) {
    struct Case {
        const char* fault;
        int state;
        int screen;
        int message;
    } cases[] = {
        {"corrupt@open", 23, 20, 3}, {"other@open", 27, 21, 4},    {"auth@open", 22, 19, 2},
        {"maxblocks@open", 25, 24, 1}, {"maxfiles@open", 24, 23, 6}, {"fatal@open", 31, 25, 12},
        {"corrupt@write#3", 23, 20, 3}, {"fatal@length", 31, 25, 12},
    };
    for (const Case& c : cases) {
        NandFixture nand;
        // An empty folder has no file whose length could be asked for. The save data is made
        // first, so that the faulted start meets the length query.
        if (std::strstr(c.fault, "length")) {
            ASSERT_EQ(nand.Boot(), Screens{});
        }
        Fault(c.fault);
        RVL_BootUpFlow flow;
        EXPECT_EQ(nand.Run(flow, nullptr), Screens{c.screen}) << c.fault;
        ASSERT_EQ(nand.runner.screens.size(), 1u);
        EXPECT_EQ(nand.runner.screens[0].state, c.state) << c.fault;
        EXPECT_EQ(nand.runner.screens[0].record.iMessage, c.message) << c.fault;
        EXPECT_FALSE(flow.IsInitialized()) << c.fault;
        // Unlike the other error screens, this one has no way on. A command is ignored, and Step()
        // keeps returning true with state and screen unchanged, so a caller that waits for the
        // flow to end would wait for ever.
        if (c.screen == NAND_SCREEN_FATAL) {
            // The fatal screen stays until the console is reset.
            flow.ProcessCommand(0);
            for (int i = 0; i < 5; ++i) EXPECT_TRUE(flow.Step());
            EXPECT_EQ(flow.eGetScreen(), NAND_SCREEN_FATAL);
            EXPECT_EQ(flow.iGetState(), 31);
        } else {
            EXPECT_EQ(flow.iGetState(), NAND_STATE_END) << c.fault;
        }
    }
}

TEST(NandBootFlow, StoredTextsOfTheIndexAreBoundedAndItsFileNamesIgnored) {
    // The storage folder sits inside another temporary folder so that a path such as "../x" would
    // land in outer, where the last check can look for it.
    TempDir outer;
    NandFixture nand(outer / "nand");
    PrepareSaved(nand);
    // An entry is a 4-byte mark, 64 bytes of name and 64 bytes of file name, so the file name
    // starts at 68, and that of the second entry at 132 + 68. The second name fills its 64 bytes
    // and leaves no terminator; reading it must stop at 63 characters.
    std::string index = NandFixture::IndexImage({{1, "Ann"}, {1, std::string(64, 'N')}});
    std::memcpy(&index[68], "../x\0", 5);
    std::memcpy(&index[132 + 68], "/fitcoach/banner.bin", 20);
    nand.Write("index.dat", index);
    RVL_BootUpFlow flow;
    EXPECT_EQ(nand.Run(flow, nullptr), Screens{});
    EXPECT_TRUE(flow.IsInitialized());
    EXPECT_STREQ(nand.helper.pGetIndexEntry(0)->szFileName, "slot_0_0.sav");
    EXPECT_STREQ(nand.helper.pGetIndexEntry(1)->szFileName, "slot_0_1.sav");
    EXPECT_EQ(std::strlen(nand.helper.pGetIndexEntry(1)->szName), 63u);
    // The save must reach slot_0_0.sav although the stored file name was "../x": names are made
    // from the entry's position, not taken from the index.
    EXPECT_TRUE(nand.Save("Ann", SlotBytes(7)));
    EXPECT_EQ(nand.Read("slot_0_0.sav"), SlotBytes(7));
    EXPECT_EQ(nand.Read("banner.bin").size(), 61600u);
    EXPECT_FALSE(std::filesystem::exists(outer / "x"));
}

// ---- Save, load and delete flows -------------------------------------------------------------

TEST(NandSaveFlow, ASaveShowsNoScreenAndMarksItsEntry) {
    NandFixture nand;
    ASSERT_EQ(nand.Boot(), Screens{});
    Screens screens;
    ASSERT_TRUE(nand.Save("Ann", SlotBytes(1), &screens));
    EXPECT_EQ(screens, Screens{NAND_SCREEN_SAVED});  // the confirmation, acknowledged at once
    ASSERT_TRUE(nand.Save("Bob", SlotBytes(2)));
    EXPECT_EQ(nand.Read("index.dat"), NandFixture::IndexImage({{1, "Ann"}, {1, "Bob"}}));
    EXPECT_EQ(nand.Read("slot_0_0.sav"), SlotBytes(1));
    EXPECT_EQ(nand.Read("slot_0_1.sav"), SlotBytes(2));
    // Saving a known name again reuses its entry, so the slot changes and the index ends up with
    // the same bytes.
    ASSERT_TRUE(nand.Save("Ann", SlotBytes(3)));
    EXPECT_EQ(nand.Read("slot_0_0.sav"), SlotBytes(3));
    EXPECT_EQ(nand.Read("index.dat"), NandFixture::IndexImage({{1, "Ann"}, {1, "Bob"}}));
}

// A save writes the slot first and the index second. A fault without a number hits the slot write,
// so the slot keeps its old bytes. With #2 the slot has already been replaced when the index write
// fails, so its content is not checked. In both cases the index, in the file and in memory, must
// be as before.
TEST(NandSaveFlow, AFailedWriteKeepsTheOldSlotAndTheIndex) {
    struct Case {
        const char* fault;
        int screen;
        int state;
    } cases[] = {
        {"maxblocks@write", 24, 25}, {"maxfiles@write", 23, 24}, {"corrupt@write", 20, 23},
        {"auth@write", 19, 22},      {"inuse@write", 21, 27},    {"other@write", 21, 27},
        {"fatal@write", 25, 31},     {"maxblocks@write#2", 24, 25}, {"ecc@write#2", 19, 22},
        {"inuse@write#2", 21, 27},   {"corrupt@close", 20, 23},  {"other@open", 21, 27},
    };
    for (const Case& c : cases) {
        NandFixture nand;
        PrepareSaved(nand);
        const std::string index = nand.Read("index.dat");
        Fault(c.fault);
        Screens screens;
        EXPECT_FALSE(nand.Save("Cid", SlotBytes(9), &screens)) << c.fault;
        EXPECT_EQ(screens, Screens{c.screen}) << c.fault;
        EXPECT_EQ(nand.runner.screens[0].state, c.state) << c.fault;
        EXPECT_EQ(nand.Read("index.dat"), index) << c.fault;
        EXPECT_EQ(nand.helper.pGetIndexEntry(2)->uiInUse(), 0u) << c.fault;
        if (!std::strstr(c.fault, "#2")) {
            EXPECT_EQ(nand.Read("slot_0_2.sav"), std::string(220064, '\0')) << c.fault;
        }

        // A resave of a profile that fails keeps its bytes.
        NANDHostClearFaults();
        Fault(c.fault);
        EXPECT_FALSE(nand.Save("Ann", SlotBytes(9))) << c.fault;
        if (!std::strstr(c.fault, "#2")) {
            EXPECT_EQ(nand.Read("slot_0_0.sav"), SlotBytes(1)) << c.fault;
        }
        EXPECT_EQ(nand.helper.pGetIndexEntry(0)->uiInUse(), 1u) << c.fault;
        EXPECT_EQ(nand.Read("index.dat"), index) << c.fault;
    }
}

// Busy is answered at open, at two writes and at close. The operations are repeated without a
// screen, and the player sees the usual confirmation alone.
TEST(NandSaveFlow, ABusyStorageIsAskedAgain) {
    NandFixture nand;
    ASSERT_EQ(nand.Boot(), Screens{});
    Fault("busy@open");
    Fault("busy@write");
    Fault("busy@write#2");
    Fault("busy@close");
    Screens screens;
    EXPECT_TRUE(nand.Save("Ann", SlotBytes(4), &screens));
    EXPECT_EQ(screens, Screens{NAND_SCREEN_SAVED});
    EXPECT_EQ(nand.Read("slot_0_0.sav"), SlotBytes(4));
}

TEST(NandSaveFlow, NothingIsWrittenWithoutASlotOrWithDataOfAnotherSize) {
    NandFixture nand;
    PrepareSaved(nand);
    nand.Save("Cid", SlotBytes(3));
    nand.Save("Dan", SlotBytes(4));
    Screens screens;
    // Four profiles fill the index, so Eve gets no file name and no flow starts, which is why the
    // list of screens is empty.
    EXPECT_FALSE(nand.Save("Eve", SlotBytes(5), &screens));  // no free entry
    EXPECT_EQ(screens, Screens{});
    RVL_SaveFlow flow;
    // A slot is written at its full size of 220064 bytes or not at all. 1000 staged bytes are
    // refused before the file is opened for change, and a file name that belongs to no entry
    // creates nothing.
    const std::string half(1000, 'h');
    nand.runner.Run(flow, "slot_0_0.sav", [&] { nand.helper.AddData(half.data(), half.size()); });
    EXPECT_FALSE(flow.bIsSaveOK());
    EXPECT_EQ(nand.Read("slot_0_0.sav"), SlotBytes(1));
    nand.runner.Run(flow, "slot_0_9.sav", [&] { nand.helper.AddData(half.data(), half.size()); });
    EXPECT_FALSE(flow.bIsSaveOK());
    EXPECT_FALSE(nand.Exists("slot_0_9.sav"));
}

// Deleting clears the mark and the name in the index and leaves the slot's bytes on the storage.
// The entry is free at once, so the next new name takes slot 0 and not slot 2.
TEST(NandDeleteFlow, DeleteFreesTheEntryAndKeepsTheSlotFile) {
    NandFixture nand;
    PrepareSaved(nand);
    RVL_DeleteFlow flow;
    EXPECT_EQ(nand.Run(flow, "slot_0_0.sav"), Screens{NAND_SCREEN_DELETED});
    EXPECT_TRUE(flow.bIsDeleteOK());
    EXPECT_EQ(nand.Read("index.dat"), NandFixture::IndexImage({{0, ""}, {1, "Bob"}}));
    EXPECT_EQ(nand.Read("slot_0_0.sav"), SlotBytes(1));
    EXPECT_STREQ(nand.helper.GetFilenameFromProfile("Cid"), "slot_0_0.sav");
}

// The entry must be back in memory too when the index cannot be written. Otherwise the profile
// would vanish from the running game, and the next index write that succeeded would delete it
// after all.
TEST(NandDeleteFlow, AFailedIndexWriteKeepsTheEntry) {
    struct Case {
        const char* fault;
        int screen;
    } cases[] = {{"maxblocks@write", 24}, {"corrupt@write", 20}, {"inuse@write", 21}, {"other@close", 21}};
    for (const Case& c : cases) {
        NandFixture nand;
        PrepareSaved(nand);
        const std::string index = nand.Read("index.dat");
        Fault(c.fault);
        RVL_DeleteFlow flow;
        EXPECT_EQ(nand.Run(flow, "slot_0_0.sav"), Screens{c.screen}) << c.fault;
        EXPECT_FALSE(flow.bIsDeleteOK()) << c.fault;
        EXPECT_EQ(nand.Read("index.dat"), index) << c.fault;
        EXPECT_EQ(nand.helper.pGetIndexEntry(0)->uiInUse(), 1u) << c.fault;
        EXPECT_STREQ(nand.helper.pGetIndexEntry(0)->szName, "Ann") << c.fault;
    }
}

TEST(NandLoadFlow, ReadsASlotIntoItsDestinations) {
    NandFixture nand;
    PrepareSaved(nand);
    // The two pieces, 100 and 219964 bytes, add up to one slot. They are joined and compared in
    // full, so a gap or an overlap where they meet would show.
    std::string head(100, '\0'), rest(220064 - 100, '\0');
    RVL_LoadFlow flow;
    nand.runner.Run(flow, "slot_0_1.sav", [&] {
        nand.helper.AddReadPointer(&head[0], head.size());
        nand.helper.AddReadPointer(&rest[0], rest.size());
    });
    EXPECT_TRUE(flow.bIsLoadOK());
    EXPECT_EQ(head + rest, SlotBytes(2));
}

// Reads the second slot into out through the load flow, the screens answered in turn; the
// screens it showed.
Screens LoadSecondSlot(NandFixture& nand, RVL_LoadFlow& flow, std::string& out, const std::vector<int>& answers) {
    // The runner keeps answers and screens from earlier runs, so both are set afresh. The caller
    // must size out beforehand, since its size is the number of bytes asked for.
    nand.runner.answers.assign(answers.begin(), answers.end());
    nand.runner.screens.clear();
    nand.runner.Run(flow, "slot_0_1.sav", [&] { nand.helper.AddReadPointer(&out[0], out.size()); });
    Screens screens;
    for (const NandScreenSeen& seen : nand.runner.screens) screens.push_back(seen.screen);
    return screens;
}

TEST(NandLoadFlow, AnUnusableSlotAsksWhatToDo) {
    struct Case {
        const char* name;
        const char* fault;
        std::vector<int> answers;
        Screens screens;
        bool slotFreed;  // Bob's entry freed, Ann's kept
    } cases[] = {
        {"short slot, go on", nullptr, {2}, {19}, false},
        {"short slot, delete, yes", nullptr, {4, 5}, {19, 6, 12}, true},
        {"short slot, delete, no, go on", nullptr, {4, 6, 2}, {19, 6, 19}, false},
        {"data check", "ecc@read", {2}, {19}, false},
        {"corrupt", "corrupt@read", {}, {20}, false},
        {"access", "other@open", {}, {21}, false},
        {"fatal", "fatal@read", {}, {25}, false},
    };
    for (const Case& c : cases) {
        NandFixture nand;
        PrepareSaved(nand);
        if (!c.fault) nand.Write("slot_0_1.sav", "short");
        if (c.fault) Fault(c.fault);
        std::string out(220064, 'o');
        RVL_LoadFlow flow;
        EXPECT_EQ(LoadSecondSlot(nand, flow, out, c.answers), c.screens) << c.name;
        EXPECT_FALSE(flow.bIsLoadOK()) << c.name;
        // The destination keeps its filler after each kind of failure: bytes read are handed over
        // once the whole slot has been read, so a failed load never leaves the caller with half a
        // profile.
        EXPECT_EQ(out, std::string(220064, 'o')) << c.name;
        const std::string index =
            NandFixture::IndexImage(c.slotFreed ? std::vector<std::pair<unsigned int, std::string>>{{1, "Ann"}}
                                                : std::vector<std::pair<unsigned int, std::string>>{{1, "Ann"}, {1, "Bob"}});
        EXPECT_EQ(nand.Read("index.dat"), index) << c.name;
    }
}

// Giving up an unusable slot writes its file again at its size, so that no later start stops on
// it; a failure of that write is shown.
TEST(NandLoadFlow, AGivenUpSlotIsWrittenAgainSoTheNextStartIsClean) {
    // Giving up a slot first writes the index without the profile and then the slot in zeros. The
    // row with maxblocks@write#2 fails the second of these writes: the profile is already gone
    // from the index, and the screen for missing blocks takes the place of the confirmation.
    struct Case {
        const char* name;
        void (*damage)(NandFixture&);
        const char* fault;
        Screens screens;
        bool rewritten;
    } cases[] = {
        {"short", [](NandFixture& n) { n.Write("slot_0_1.sav", "short"); }, nullptr, {19, 6, 12}, true},
        {"missing", [](NandFixture& n) { std::remove((n / "slot_0_1.sav").c_str()); }, nullptr, {19, 6, 12}, true},
        {"unreadable", [](NandFixture&) {}, "ecc@read", {19, 6, 12}, true},
        {"short, rewrite fails", [](NandFixture& n) { n.Write("slot_0_1.sav", "short"); }, "maxblocks@write#2",
         {19, 6, 24}, false},
    };
    for (const Case& c : cases) {
        NandFixture nand;
        PrepareSaved(nand);
        c.damage(nand);
        if (c.fault) Fault(c.fault);
        std::string out(TEST_SLOT_SIZE, 'o');
        RVL_LoadFlow flow;
        EXPECT_EQ(LoadSecondSlot(nand, flow, out, {4, 5}), c.screens) << c.name;
        EXPECT_FALSE(flow.bIsLoadOK()) << c.name;
        EXPECT_EQ(nand.Read("index.dat"), NandFixture::IndexImage({{1, "Ann"}})) << c.name;
        EXPECT_EQ(nand.Read("slot_0_0.sav"), SlotBytes(1)) << c.name;
        if (!c.rewritten) continue;
        EXPECT_EQ(nand.Read("slot_0_1.sav"), std::string(TEST_SLOT_SIZE, '\0')) << c.name;
        // The rewritten slot is checked the way the player would meet it: a new start shows no
        // screen, and the freed entry is the first one given to a new name.
        nand.Restart();
        EXPECT_EQ(nand.Boot(), Screens{}) << c.name;
        EXPECT_STREQ(nand.helper.GetFilenameFromProfile("Cid"), "slot_0_1.sav") << c.name;
    }
}

// The save and delete flows cannot delete unusable save data: their message 2 offers going on
// alone, and going on ends the operation as failed.
TEST(NandSaveFlow, UnusableSaveDataDuringASaveOrADeleteOffersOnlyGoingOn) {
    for (const bool save : {true, false}) {
        NandFixture nand;
        PrepareSaved(nand);
        const std::string index = nand.Read("index.dat");
        // Auth and ecc are different library results but share result code 5, so both lead to the
        // screen for unusable save data.
        Fault(save ? "auth@write" : "ecc@write");
        RVL_SaveFlow saveFlow;
        RVL_DeleteFlow deleteFlow;
        // The cast gives both branches the common base type; without it the conditional would have
        // two unrelated class types and would not compile.
        RVL_NandFlow& flow = save ? static_cast<RVL_NandFlow&>(saveFlow) : deleteFlow;
        nand.runner.answers.clear();
        nand.runner.screens.clear();
        EXPECT_TRUE(nand.runner.Run(flow, "slot_0_0.sav", [&] {
            const std::string bytes = SlotBytes(5);
            nand.helper.AddData(bytes.data(), bytes.size());
        })) << nand.runner.error;
        ASSERT_EQ(nand.runner.screens.size(), 1u) << save;
        const NandScreenSeen& seen = nand.runner.screens[0];
        EXPECT_EQ(seen.screen, NAND_SCREEN_UNUSABLE) << save;
        EXPECT_EQ(seen.record.iNbChoices, 1) << save;
        EXPECT_EQ(seen.record.aiChoices[0], NAND_CHOICE_CONTINUE_UNUSABLE) << save;
        EXPECT_FALSE(save ? saveFlow.bIsSaveOK() : deleteFlow.bIsDeleteOK()) << save;
        EXPECT_EQ(nand.Read("index.dat"), index) << save;
        EXPECT_EQ(nand.Read("slot_0_0.sav"), SlotBytes(1)) << save;
        // "Delete the save data" is not a choice there.
        Fault(save ? "auth@write" : "ecc@write");
        // The runner checks a scripted answer against the choices the screen offers. The run stops
        // with an error when the answer is not among them, which proves that the choice is missing
        // and not merely ignored.
        nand.runner.answers = {NAND_CHOICE_DELETE};
        EXPECT_FALSE(nand.runner.Run(flow, "slot_0_0.sav", [&] {
            const std::string bytes = SlotBytes(5);
            nand.helper.AddData(bytes.data(), bytes.size());
        })) << save;
        EXPECT_NE(nand.runner.error.find("not a choice of screen 19"), std::string::npos) << nand.runner.error;
    }
}

// ---- Reset, HOME and pointers ----------------------------------------------------------------

struct Flags {
    int screen;
    bool avoidReset;
    int homeProhibited;
    unsigned int pointer0;
};
std::vector<Flags> g_flags;

// Takes the place of the runner's callback to note the holds at the moment a screen is shown, then
// passes the record on, because the runner must still see the screen to answer it. It is a plain
// function, so its results go into a global.
void RecordFlags(RVL_tt_SavError& record) {
    g_flags.push_back({0, RVL_Reset::bIsAvoidingReset(), RVL_Home::ms_iHomeProhibited,
                       RVL_Control::s_a4sDPDDesiredState[0]});
    NandFlowRunner::OnScreen(record);
}

// Reset and HOME are held off during writes. Which of them is released before a screen appears
// depends on the error, and once a flow has ended both must be free again and the pointers as they
// were before it.
TEST(NandFlowHolds, WritesHoldResetAndHomeOffAndEveryFlowGivesThemBack) {
    struct Case {
        const char* fault;
        bool avoidReset;  // while the screen is shown
        int home;
    } cases[] = {
        {nullptr, false, 0},            // saved: restored before the confirmation
        {"other@write", true, 1},       // access failed during a save: still held
        {"maxblocks@write", false, 0},  // not enough space: restored
        {"corrupt@write", true, 1},     // corrupt: held
        {"fatal@write", false, 1},      // fatal: reset lets the player out, HOME stays away
    };
    for (const Case& c : cases) {
        NandFixture nand;
        ASSERT_EQ(nand.Boot(), Screens{});
        // Pointers 0 and 2 on, as the remotes' steps would have made them.
        for (int ch : {0, 2}) {
            // Channels 0 and 2 are on and channel 1 stays off. The mixed pattern shows that each
            // pointer gets its own state back, and that they are not all simply switched on.
            RVL_Control::SetDPDState(ch, 1);
            RVL_Control::UpdateDPDState(ch);
        }
        g_flags.clear();
        RVL_NandFlow::SetNandFlowCallback(RecordFlags);
        if (c.fault) Fault(c.fault);
        nand.Save("Ann", SlotBytes(1));
        const char* name = c.fault ? c.fault : "success";
        ASSERT_EQ(g_flags.size(), 1u) << name;
        EXPECT_EQ(g_flags[0].avoidReset, c.avoidReset) << name;
        EXPECT_EQ(g_flags[0].homeProhibited, c.home) << name;
        EXPECT_EQ(g_flags[0].pointer0, 0u) << name;  // pointers off while a flow runs
        // The fatal screen never ends its flow, so there is no moment at which the holds would be
        // given back, and the check does not apply.
        if (!c.fault || std::strcmp(c.fault, "fatal@write")) {
            EXPECT_FALSE(RVL_Reset::bIsAvoidingReset()) << name;
            EXPECT_EQ(RVL_Home::ms_iHomeProhibited, 0) << name;
        }
        EXPECT_EQ(RVL_Control::s_a4sDPDDesiredState[0], 1u) << name;
        EXPECT_EQ(RVL_Control::s_a4sDPDDesiredState[1], 0u) << name;
        EXPECT_EQ(RVL_Control::s_a4sDPDDesiredState[2], 1u) << name;
        // The holds are static and the fatal row leaves HOME prohibited. They are released by
        // hand, and the runner's own callback is put back, so that the next row starts from a
        // known state.
        RVL_Reset::AvoidReset(0);
        RVL_Home::SetProhibited(0);
        RVL_NandFlow::SetNandFlowCallback(NandFlowRunner::OnScreen);
    }
}

struct ScreenFlags {
    int screen;
    bool resetAllowed;
    bool homeAllowed;
};
std::vector<ScreenFlags> g_screenFlags;
// The callback receives the record alone, which does not tell it the screen, so it asks this flow.
// It points to a local of the test's loop and must be set again before each run.
const RVL_NandFlow* g_flowShown = nullptr;

void RecordScreenFlags(RVL_tt_SavError& record) {
    g_screenFlags.push_back({g_flowShown->eGetScreen(), !RVL_Reset::bIsAvoidingReset(), RVL_Home::ms_iHomeProhibited == 0});
    NandFlowRunner::OnScreen(record);
}

TEST(NandFlowHolds, ResetAndHomeWhileEachScreenIsShown) {
    // The values index both kinds[] and flows[] below, so the order of all three must stay the
    // same.
    enum Kind { BOOT, SAVE, LOAD, REMOVE };
    // In these rows, corrupt storage (20) holds both off, and the fatal screen (25) allows reset
    // but not HOME. Failed access (21) holds both during boot, save and load, but not during a
    // delete. The other screens leave both free.
    struct Case {
        Kind flow;
        const char* fault;
        long quotaBlocks, quotaFiles;  // boot on an empty folder with that room (-1: none)
        std::vector<int> answers;
        int screen;
        bool resetAllowed, homeAllowed;
    } cases[] = {
        {BOOT, nullptr, 40, 100, {}, 18, true, true},
        {BOOT, nullptr, -1, -1, {2}, 19, true, true},  // a short slot
        {BOOT, nullptr, -1, -1, {4, 6, 2}, 6, true, true},
        {BOOT, "corrupt@open", -1, -1, {}, 20, false, false},
        {BOOT, "other@open", -1, -1, {}, 21, false, false},
        {BOOT, nullptr, 100, 5, {}, 22, true, true},
        {BOOT, "fatal@open", -1, -1, {}, 25, true, false},
        {LOAD, nullptr, -1, -1, {}, 10, true, true},
        {LOAD, "ecc@read", -1, -1, {2}, 19, true, true},
        {LOAD, "ecc@read", -1, -1, {4, 5}, 6, true, true},
        {LOAD, "ecc@read", -1, -1, {4, 5}, 12, true, true},
        {LOAD, "corrupt@read", -1, -1, {}, 20, false, false},
        {LOAD, "other@read", -1, -1, {}, 21, false, false},
        {LOAD, "fatal@read", -1, -1, {}, 25, true, false},
        {REMOVE, nullptr, -1, -1, {}, 12, true, true},
        {REMOVE, "ecc@write", -1, -1, {}, 19, true, true},
        {REMOVE, "corrupt@write", -1, -1, {}, 20, false, false},
        {REMOVE, "other@write", -1, -1, {}, 21, true, true},
        {REMOVE, "maxfiles@write", -1, -1, {}, 23, true, true},
        {REMOVE, "maxblocks@write", -1, -1, {}, 24, true, true},
        {REMOVE, "fatal@write", -1, -1, {}, 25, true, false},
        {SAVE, "auth@write", -1, -1, {}, 19, true, true},
        {SAVE, "other@write", -1, -1, {}, 21, false, false},
    };
    const char* const kinds[] = {"boot", "save", "load", "delete"};
    for (const Case& c : cases) {
        const std::string name = std::string(kinds[c.flow]) + " " + std::to_string(c.screen) + " " +
                                 (c.fault ? c.fault : "");
        NandFixture nand;
        if (c.flow != BOOT) PrepareSaved(nand);
        // Boot rows come in three kinds: with a quota, an empty folder with limited room; with a
        // fault, an empty folder that meets it; with neither, two saved profiles of which the
        // second slot is cut short.
        if (c.flow == BOOT && c.quotaBlocks < 0 && !c.fault) {
            PrepareSaved(nand);
            nand.Write("slot_0_1.sav", "short");
        }
        if (c.quotaBlocks >= 0) NANDHostSetQuota(c.quotaBlocks, c.quotaFiles);
        if (c.fault) Fault(c.fault);
        RVL_BootUpFlow boot;
        RVL_SaveFlow save;
        RVL_LoadFlow load;
        RVL_DeleteFlow deleting;
        RVL_NandFlow* flows[] = {&boot, &save, &load, &deleting};
        g_flowShown = flows[c.flow];
        g_screenFlags.clear();
        RVL_NandFlow::SetNandFlowCallback(RecordScreenFlags);
        nand.runner.answers.assign(c.answers.begin(), c.answers.end());
        // Declared outside the call because the load flow writes into this buffer while it runs,
        // after the lambda that registered it has returned.
        std::string out(TEST_SLOT_SIZE, 'o');
        const std::string bytes = SlotBytes(5);
        nand.runner.Run(*flows[c.flow], c.flow == BOOT ? nullptr : "slot_0_1.sav", [&] {
            if (c.flow == SAVE) nand.helper.AddData(bytes.data(), bytes.size());
            if (c.flow == LOAD) nand.helper.AddReadPointer(&out[0], out.size());
        });
        RVL_NandFlow::SetNandFlowCallback(NandFlowRunner::OnScreen);
        // A run may show several screens: the answers 4, 6, 2 give 19, 6, 19. The row is about one
        // of them, and if that one was shown more than once the last time counts. None at all
        // fails the test.
        const ScreenFlags* shown = nullptr;
        for (const ScreenFlags& f : g_screenFlags)
            if (f.screen == c.screen) shown = &f;
        ASSERT_NE(shown, nullptr) << name;
        EXPECT_EQ(shown->resetAllowed, c.resetAllowed) << name;
        EXPECT_EQ(shown->homeAllowed, c.homeAllowed) << name;
        if (c.screen == NAND_SCREEN_FATAL) continue;
        // Given back when the flow ends.
        EXPECT_FALSE(RVL_Reset::bIsAvoidingReset()) << name;
        EXPECT_EQ(RVL_Home::ms_iHomeProhibited, 0) << name;
    }
}

TEST(NandFlowHolds, APriorProhibitionIsWhatTheFlowsRestore) {
    NandFixture nand;
    // With HOME already prohibited, the flow must put back the value it found. A flow that simply
    // set 0 at its end would allow HOME against the wish of whoever prohibited it. The last line
    // clears the static for the tests that follow.
    RVL_Home::SetProhibited(1);
    ASSERT_EQ(nand.Boot(), Screens{});
    EXPECT_EQ(RVL_Home::ms_iHomeProhibited, 1);
    EXPECT_FALSE(RVL_Reset::bIsAvoidingReset());
    RVL_Home::SetProhibited(0);
}

}  // namespace
