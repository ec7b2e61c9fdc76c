// PAK archives: the whole load of an archive file from the disc (prefix, payload, descrambling,
// directory), then every file of it opened through the archive manager.
#include <cstdlib>
#include <string>

#include "foundation/pakfile.h"
#include "sdk/dvd/dvd.h"
#include "tests/fuzz/fuzz_target.h"
#include "tools/lib/pak_writer.h"

FUZZ_SEEDS(seeds) {
    // Sizes 3, 0 and 40: neither 3 nor 40 is a multiple of the 32 used for the aligned seed, and
    // the empty file sits between two with data.
    const std::vector<PakEntry> files = {{"data/a.txt", {'a', 'b', 'c'}}, {"data/gamedata/empty.ini", {}},
                                         {"data/b.bin", std::vector<uint8_t>(40, 7)}};
    std::string error;
    std::vector<uint8_t> bytes;
    PakOptions plain;
    if (BuildPak(files, plain, bytes, error)) seeds.Add("plain.pak", bytes);
    PakOptions scrambled;
    scrambled.scramble = true;
    if (BuildPak(files, scrambled, bytes, error)) seeds.Add("scrambled.pak", bytes);
    PakOptions aligned;
    aligned.minor = 1;
    aligned.alignment = 32;
    if (BuildPak(files, aligned, bytes, error)) seeds.Add("aligned.pak", bytes);
}


FUZZ_TARGET(data, size) {
    FuzzHostFile("fuzz.pak", data, size);
    std::string error;
    // AddPAKFile takes a name, so the input is first written to the host folder, which becomes the
    // disc root here. A failure is one of setup and not of the input, hence the abort.
    if (!DVDHostSetRoot(FuzzHostFolder(), error)) std::abort();
    CPAKFileMgr::m_bTryDiskFiles = false;
    if (!CPAKFileMgr::AddPAKFile("fuzz.pak")) return;
    const CPAKFile* archive = CPAKFileMgr::poGetPAKFile("fuzz.pak");
    for (int i = 0; archive && i < archive->iGetFileCount(); ++i) {
        // The name comes from the archive's own directory, so the input decides what is looked up.
        CMFile* openFile = CPAKFileMgr::poLoad(archive->szGetFileName(i));
        if (!openFile) continue;
        unsigned char aucBytes[16];
        // Asks for 16 bytes whatever the file's size: more than the 3 of a.txt, fewer than the 40
        // of b.bin.
        openFile->pcRead(sizeof aucBytes, reinterpret_cast<char*>(aucBytes));
        openFile->Seek(0, openFile->iSize());
        openFile->Close();
    }
}
