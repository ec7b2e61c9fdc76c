// The menu engine's file layer on any bytes: a buffered reader over a file in memory, its archive
// and both serializers reading values of every size, buffers and UTF-16 text whose lengths come
// from the file, until the archive is short. Nothing is read outside the file's image.
#include <cstdlib>
#include <vector>

#include "menu_engine/core/memory.h"
#include "menu_engine/loading/readers.h"
#include "tests/fuzz/fuzz_target.h"
#include "tools/lib/menu/mgb_writer.h"

namespace {

void* HeapAlloc(unsigned int size, const char*) { return std::malloc(size ? size : 1); }
void HeapFree(void* p) { std::free(p); }

}  // namespace

FUZZ_SEEDS(seeds) {
    std::vector<uint8_t> bytes;
    std::string names, error;
    if (menuwriter::BuildDemoPackage("minimal", bytes, names, error)) seeds.Add("minimal.mgb", bytes);
    seeds.Add("short.bin", {0x00, 0x00, 0x00, 0x03, 0xD8, 0x3D});
}

FUZZ_TARGET(data, size) {
    sorvo::AllocFunction previousAlloc = sorvo::g_pfnSorvoAlloc;
    sorvo::FreeFunction previousFree = sorvo::g_pfnSorvoFree;
    sorvo::g_pfnSorvoAlloc = HeapAlloc;
    sorvo::g_pfnSorvoFree = HeapFree;
    {
        sorvo::FileNameStd name;
        name.SetIdentifier("fuzz\\input.mgb");
        sorvo::FileReaderBuffered reader(new sorvo::FileReaderMemory(data, static_cast<unsigned int>(size)));
        sorvo::ReadFileArchive archive(&name, &reader);
        sorvo::BinaryReadSerializer big;
        sorvo::BinaryInvertReadSerializer little;
        big.SetArchive(&archive);
        little.SetArchive(&archive);
        if (archive.Open()) {
            for (int round = 0; round < 64 && !archive.IsShort(); ++round) {
                sorvo::ReadSerializer& serializer = round % 2 ? static_cast<sorvo::ReadSerializer&>(little) : big;
                unsigned int count = 0;
                unsigned char kind = 0;
                serializer >> kind >> count;
                count %= 64;
                if (kind % 3 == 0) {
                    std::vector<unsigned short> units(count);
                    serializer.ReadBuffer(units.data(), count);
                } else if (kind % 3 == 1) {
                    std::vector<char> text(count);
                    serializer.ReadBuffer(text.data(), count);
                } else {
                    int i = 0;
                    short s = 0;
                    float f = 0;
                    signed char c = 0;
                    serializer >> i >> s >> f >> c;
                }
            }
            archive.Close();
        }
    }
    sorvo::g_pfnSorvoAlloc = previousAlloc;
    sorvo::g_pfnSorvoFree = previousFree;
}
