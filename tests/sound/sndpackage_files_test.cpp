// Package files: the version test, the object table, objects shared between packages, the
// streamed-reference counting, nesting of huge-object packages and every damaged field refused
// with its reason and what the file had loaded undone.
#include <cstring>

#include "tests/sound/sndpackage_support.h"

namespace {

using IdList = SND_PackageManager::IdList;

// The three objects that sp::Sample(1) puts into a package: an object's identifier is its kind in
// the high bits joined with a number in the low ones.
constexpr uint32_t kData = so::kSoundDataKind | 1, kResource = so::kResourceKind | 1, kEvent = so::kEventKind | 1;

class SndPackageFiles : public SndPackageTest {};

// Bytes 0 and 3 are ignored, as the case with 0xFF and 0xEE loads. The middle two must be exactly
// 27 and 1: both a newer minor number and an older major one are refused.
TEST_F(SndPackageFiles, VersionBytesOneAndTwoDecide) {
    struct Case {
        uint8_t b0, major, minor, b3;
        int32_t result;
    };
    const Case cases[] = {{0, 27, 1, 0, 1}, {0xFF, 27, 1, 0xEE, 1}, {0, 27, 2, 0, 0}, {0, 26, 1, 0, 0}};
    for (const Case& c : cases) {
        sp::Package package = sp::Sample(1);
        package.versionByte0 = c.b0, package.major = c.major, package.minor = c.minor, package.versionByte3 = c.b3;
        Put("v.pk", sp::Write(package));
        IdList ids, streamed;
        Take();
        EXPECT_EQ(LoadFile("v.pk", ids, streamed), c.result) << int(c.major) << "." << int(c.minor);
        if (c.result) {
            // Identifiers are listed in the order of the object table. The caller keeps both
            // lists, since UnloadPackage needs them to know what to release.
            EXPECT_EQ(ids, (IdList{kData, kResource, kEvent}));
            Manager().UnloadPackage(ids, streamed);
        } else {
            EXPECT_EQ(Take(), Failure("v.pk", "Obsolete package file; ZORV's version and package's version doesn't match."));
            EXPECT_TRUE(ids.empty());
            EXPECT_EQ(LoadCount(kData), 0u);
        }
        // Holds on both paths: after the unload, and after a refusal that must have registered
        // nothing.
        EXPECT_EQ(Manager().GetNbStreamingInfos(), 0u);
    }
}

TEST_F(SndPackageFiles, AnEmptyTableGoesStraightToTheStreamedSection) {
    sp::Package package;
    package.streamed.push_back({0x50000009, "music.bin", 128, 64});
    sp::Layout layout;
    Put("empty.pk", sp::Write(package, &layout));
    // With no objects, the streamed section begins right behind the 64-byte header.
    EXPECT_EQ(layout.streamed, 64u);
    IdList ids, streamed;
    ASSERT_EQ(LoadFile("empty.pk", ids, streamed), 1);
    EXPECT_TRUE(ids.empty());
    EXPECT_EQ(streamed, IdList{0x50000009});
    EXPECT_EQ(SND_GetStreamedPackageFileName(0x50000009), "music.bin");
    EXPECT_EQ(SND_GetStreamedPackageFileOffset(0x50000009), 128u);
}

// Loading an object a second time just raises its count. Unloading the second package takes data
// object 1 from 2 back to 1, so the first package can go on using it.
TEST_F(SndPackageFiles, AnObjectAlreadyLoadedIsSkippedBySizeAndLoadedOnceMore) {
    Put("a.pk", sp::Write(sp::Sample(1)));
    sp::Package second = sp::Sample(1);
    // Its image would not build: it must not be read, only skipped by its size.
    std::memset(second.objects[0].image.data(), 0xAB, second.objects[0].image.size());
    second.objects.push_back({so::kEventKind | 7, so::Bao(so::kEventKind, so::EventBody(so::PlayEvent(7, kResource)))});
    Put("b.pk", sp::Write(second));
    IdList idsA, streamedA, idsB, streamedB;
    ASSERT_EQ(LoadFile("a.pk", idsA, streamedA), 1);
    ASSERT_EQ(LoadFile("b.pk", idsB, streamedB), 1) << Take();
    EXPECT_EQ(LoadCount(kData), 2u);
    EXPECT_EQ(LoadCount(so::kEventKind | 7), 1u);
    EXPECT_TRUE(SND_IsLoadedAtomicObject(so::kEventKind | 7, 0, 0));
    Manager().UnloadPackage(idsB, streamedB);
    EXPECT_EQ(LoadCount(kData), 1u);
    // UnloadPackage also empties the lists it is handed, so they can be used for another load.
    EXPECT_TRUE(idsB.empty() && streamedB.empty());
}

// Two counts run side by side, one per identifier and one per file name. The first package brings
// one.bin to 2; the second repeats 0x50000001 and brings that identifier to 2 and one.bin to 3.
// The name and offset of the first registration stay.
TEST_F(SndPackageFiles, StreamedReferencesAreCountedByIdentifierAndByFileName) {
    sp::Package first, second;
    first.streamed = {{0x50000001, "one.bin", 100, 10}, {0x50000002, "one.bin", 200, 20}};
    second.streamed = {{0x50000001, "two.bin", 300, 30}};
    Put("s1.pk", sp::Write(first));
    Put("s2.pk", sp::Write(second));
    IdList ids, streamed1, streamed2;
    ASSERT_EQ(LoadFile("s1.pk", ids, streamed1), 1);
    ASSERT_EQ(LoadFile("s2.pk", ids, streamed2), 1);
    // The second registration of 0x50000001 counts on the file it keeps, not on "two.bin".
    EXPECT_EQ(Manager().GetFileNameRefCount("one.bin"), 3u);
    EXPECT_EQ(Manager().GetFileNameRefCount("two.bin"), 0u);
    const SND_PackageManager::StreamingInfo* info = Manager().GetStreamingInfo(0x50000001);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->ulRefCount, 2u);
    EXPECT_EQ(SND_GetStreamedPackageFileName(0x50000001), "one.bin");
    EXPECT_EQ(SND_GetStreamedPackageFileOffset(0x50000001), 100u);
    // Each removal lowers both counts by one. The entry goes when its own count reaches 0, while
    // the file name is still held by 0x50000002 until the last removal.
    Manager().RemoveStreamingReference(0x50000001);
    EXPECT_EQ(Manager().GetStreamingInfo(0x50000001)->ulRefCount, 1u);
    EXPECT_EQ(Manager().GetFileNameRefCount("one.bin"), 2u);
    Manager().RemoveStreamingReference(0x50000001);
    EXPECT_EQ(Manager().GetStreamingInfo(0x50000001), nullptr);
    // An identifier that is no longer registered gives an empty name and offset 0 instead of an
    // error, so callers have to test for the empty name.
    EXPECT_EQ(SND_GetStreamedPackageFileName(0x50000001), "");
    EXPECT_EQ(SND_GetStreamedPackageFileOffset(0x50000001), 0u);
    EXPECT_EQ(Manager().GetFileNameRefCount("one.bin"), 1u);
    Manager().RemoveStreamingReference(0x50000002);
    EXPECT_EQ(Manager().GetFileNameRefCount("one.bin"), 0u);
    EXPECT_EQ(Manager().GetNbStreamingInfos(), 0u);
}

// Objects and streamed references of the nested package join the lists of the outer one: three
// objects and two references from each make 6 and 4. One unload of the outer lists therefore
// releases both files.
TEST_F(SndPackageFiles, HugeObjectPackagesLoadNestedAndASelfReferenceIsRefused) {
    Put("big.pk", sp::Write(sp::Sample(2)));
    Put("outer.pk", sp::Write(sp::Sample(1, "big.pk")));
    IdList ids, streamed;
    ASSERT_EQ(LoadFile("outer.pk", ids, streamed), 1) << Take();
    EXPECT_EQ(ids.size(), 6u);
    EXPECT_EQ(streamed.size(), 4u);
    Manager().UnloadPackage(ids, streamed);

    Put("self.pk", sp::Write(sp::Sample(1, "self.pk")));
    Take();
    EXPECT_EQ(LoadFile("self.pk", ids, streamed), 0);
    const std::string trace = Take();
    // Two reports are expected: the inner one says why the nested open was refused, the outer one
    // that the package naming it failed as a result.
    EXPECT_NE(trace.find("The package is already being opened."), std::string::npos) << trace;
    EXPECT_NE(trace.find(Failure("self.pk", "Could not load huge objects package.")), std::string::npos) << trace;
    EXPECT_EQ(LoadCount(kData), 0u);
    EXPECT_EQ(Manager().GetNbStreamingInfos(), 0u);

    // A chain of five distinct files is one too deep.
    for (int i = 0; i < 5; ++i) {
        // Links chain0 to chain1 and so on up to chain4 to chain5, five nested loads below the
        // first file. No file repeats, so it is the depth limit that stops the load and not the
        // test for a package already open.
        sp::Package link;
        link.huge.push_back("chain" + std::to_string(i + 1) + ".pk");
        Put("chain" + std::to_string(i) + ".pk", sp::Write(link));
    }
    Put("chain5.pk", sp::Write(sp::Package()));
    EXPECT_EQ(LoadFile("chain0.pk", ids, streamed), 0);
    EXPECT_NE(Take().find("Huge objects packages are nested too deeply."), std::string::npos);
    // Started at chain2 the same files need three nested loads, which is allowed. It also shows
    // that the failed load left none of them marked as open.
    EXPECT_EQ(LoadFile("chain2.pk", ids, streamed), 1);
}

// The writer reports where each section begins, so the cases can aim at a field by name. Each one
// damages a fresh copy in a single place, either by cutting the file or by overwriting one
// little-endian word.
TEST_F(SndPackageFiles, EachDamagedFieldIsRefusedWithItsReasonAndUndone) {
    sp::Layout at;
    const so::Bytes good = sp::Write(sp::Sample(1, "big.pk"), &at);
    // An empty package that exists under the name stored in the good file, so a missing nested
    // file cannot be the cause of a refusal.
    Put("big.pk", sp::Write(sp::Package()));
    struct Case {
        const char* what;
        size_t field;  // SIZE_MAX: cut the file to `value` bytes
        uint32_t value;
        const char* reason;
    };
    // No real field can lie at this offset, so it can mark the cases that shorten the file.
    const size_t cut = SIZE_MAX;
    // A table entry is 8 bytes, identifier first and size at +4: 8 * 2 + 4 is the size of the
    // third object. A table of 20 bytes is refused because 20 is not a multiple of 8. The last
    // case claims two names where one is stored.
    const Case cases[] = {
        {"header cut", cut, 40, "Couldn't read package header."},
        {"table past the file", at.tableSize, 0x10000000, "Couldn't read package header baos."},
        {"table not whole entries", at.tableSize, 20, "Couldn't read package header baos."},
        {"object size past the file", at.table + 8 * 2 + 4, 0xFFFFFF00, "Could not load BAO from package."},
        {"object size cut short", at.table + 8 * 1 + 4, 100, "Could not load BAO from package."},
        {"objects cut", cut, static_cast<uint32_t>(at.streamed - 10), "Could not load BAO from package."},
        {"streamed header cut", cut, static_cast<uint32_t>(at.streamed + 4), "Could not load streamed package file header."},
        {"N past the file", at.streamed, 0x0FFFFFFF, "Could not load streamed package file header baos."},
        {"M past the file", at.streamed + 4, 0xFFFFFFF0, "Could not read streamed file names."},
        {"name offset outside the block", at.entries + 4, 12, "Could not read streamed file names."},
        {"huge header cut", cut, static_cast<uint32_t>(at.huge + 2), "Could not load streamed package file header."},
        {"L past the file", at.huge + 4, 0x7FFFFFFF, "Could not read huge objects package file names."},
        {"K beyond the names", at.huge, 2, "Could not read huge objects package file names."},
    };
    for (const Case& c : cases) {
        so::Bytes bytes = good;
        if (c.field == cut)
            bytes.resize(c.value);
        else
            sp::PutLE32(bytes, c.field, c.value);
        Put("bad.pk", bytes);
        IdList ids, streamed;
        Take();
        EXPECT_EQ(LoadFile("bad.pk", ids, streamed), 0) << c.what;
        const std::string trace = Take(), expected = Failure("bad.pk", c.reason);
        // Compares just the end of the trace, since a lower layer may report its own error before
        // the package's reason.
        EXPECT_TRUE(trace.size() >= expected.size() && trace.compare(trace.size() - expected.size(), expected.size(), expected) == 0)
            << c.what << ": " << trace;
        EXPECT_TRUE(ids.empty() && streamed.empty()) << c.what;
        // The counts are unsigned, so a sum of 0 means that none of the three objects stayed
        // loaded, however far the load had got.
        EXPECT_EQ(LoadCount(kData) + LoadCount(kResource) + LoadCount(kEvent), 0u) << c.what;
        EXPECT_EQ(Manager().GetNbStreamingInfos(), 0u) << c.what;
    }
    IdList ids, streamed;
    EXPECT_EQ(LoadFile("missing.pk", ids, streamed), 0);
    // A file that cannot be opened is reported in a different form from a damaged one: the problem
    // lies in opening it, not in its contents.
    EXPECT_NE(Take().find(Report(12, "Problem while opening the package file missing.pk.\nCouldn't open file.")),
              std::string::npos);
}

TEST_F(SndPackageFiles, AnObjectTheFactoryRefusesFailsThePackage) {
    // Two mismatches: first a valid event identifier over an image of kind 0x70000000, then a
    // sound data image under an identifier of kind 0x50000000, the one the streamed references
    // use.
    for (uint32_t badKind : {0x70000000u, 0x50000000u}) {
        sp::Package package = sp::Sample(1);
        if (badKind == 0x70000000u)
            package.objects.push_back({so::kEventKind | 9, so::Bao(0x70000000u, so::Bytes(8, 0))});
        else
            package.objects.push_back({0x50000009u, so::Bao(so::kSoundDataKind, so::Bytes(8, 0))});
        Put("f.pk", sp::Write(package));
        IdList ids, streamed;
        Take();
        EXPECT_EQ(LoadFile("f.pk", ids, streamed), 0);
        EXPECT_NE(Take().find(Failure("f.pk", "Could not load BAO from package.")), std::string::npos);
        // The refused object is the last in the table, so the sample's objects before it had been
        // loaded and must have been released again.
        EXPECT_EQ(LoadCount(kData) + LoadCount(kEvent) + LoadCount(so::kEventKind | 9), 0u);
    }
}

}  // namespace
