// The flash storage's save index ("index.dat"): entries read as the boot-up flow reads them,
// repaired, then profile names looked up and stored.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/rvl_nand.h"
#include "platform/rvl_nandhelper.h"
#include "tests/fuzz/fuzz_target.h"

FUZZ_SEEDS(seeds) {
    std::vector<uint8_t> index(NAND_INDEX_ENTRY_SIZE * 4, 0);
    index[3] = 1;
    // Both copies take the terminator along: "Anna" is 4 characters and 5 bytes, the long name 46
    // and 47. Entries 1 and 3 stay all zero.
    std::memcpy(&index[4], "Anna", 5);
    std::memcpy(&index[NAND_INDEX_ENTRY_SIZE * 2 + 4], "A name that fills the whole field of the entry", 47);
    seeds.Add("index.dat", index);
}

namespace {
// Narrows malloc's size_t parameter to the unsigned int that the callback type takes.
void* Alloc(unsigned int size) { return std::malloc(size); }
}  // namespace

FUZZ_TARGET(data, size) {
    RVL_Nand::SetAllocCallback(Alloc);
    RVL_Nand::SetFreeCallback(std::free);
    RVL_NandHelper helper;
    if (!helper.Init()) return;
    // A short input overwrites just the front of the index; a long one is cut at the index size.
    std::memcpy(static_cast<void*>(helper.pGetIndex()), data,
                std::min(size, static_cast<size_t>(helper.iGetIndexSize())));
    helper.RepairIndex();
    for (int i = 0; i <= helper.iGetNbIndexEntries(); ++i) helper.pGetIndexEntry(i);
    // The last name begins with the seed's whole 46-character name and runs on.
    for (const char* name : {"Anna", "", "A name that fills the whole field of the entry and more"})
        helper.GetFilenameFromProfile(name);
    helper.SetValid(0, 0, 1);
    helper.StoreIndexFilename(1, 0, "Bo");
    helper.InvalidateIndexFile();
}
