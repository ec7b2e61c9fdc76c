#include <cerrno>
#include <cstdio>
#include <cstring>

#include "foundation/crc.h"
#include "tools/fctool/command.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: fctool crc [--hex] STRING | fctool crc [--hex] --file F\n");
    return 2;
}

// The CRC of a whole file, read in pieces.
bool FileCRC(const char* szPath, unsigned int& uiCRC) {
    FILE* f = std::fopen(szPath, "rb");
    if (!f) {
        std::fprintf(stderr, "fctool crc: cannot open %s: %s\n", szPath, std::strerror(errno));
        return false;
    }
    uiCRC = 0;
    unsigned char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) uiCRC = uiContinueCRC(uiCRC, buffer, n);
    const bool ok = !std::ferror(f);
    if (!ok) std::fprintf(stderr, "fctool crc: cannot read %s\n", szPath);
    std::fclose(f);
    return ok;
}

int RunCrc(int argc, char** argv) {
    bool bHex = false;
    const char* szFile = nullptr;
    const char* szText = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--hex")) {
            bHex = true;
        } else if (!std::strcmp(argv[i], "--file")) {
            if (++i >= argc || szFile || szText) return Usage();
            szFile = argv[i];
        } else {
            if (szFile || szText) return Usage();
            szText = argv[i];
        }
    }
    if (!szFile && !szText) return Usage();
    unsigned int uiCRC = 0;
    if (szFile) {
        if (!FileCRC(szFile, uiCRC)) return 1;
    } else {
        uiCRC = uiGetCRC(szText);
    }
    if (bHex)
        std::printf("0x%08X\n", uiCRC);
    else
        std::printf("%u\n", uiCRC);
    return 0;
}

}  // namespace

FCTOOL_COMMAND(crc, "crc", "[--hex] STRING|--file F   print the CRC-32 of a text or of a file's bytes", RunCrc);
