/*
 * Prints the CRC of either a text given on the command line or the bytes of a file, in decimal or,
 * with --hex, as eight hexadecimal digits. Exactly one of the two sources must be named; the file
 * is fed through in pieces, the text in one call.
 */
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "foundation/crc.h"
#include "tools/fctool/command.h"
#include "tools/lib/tool_files.h"

namespace cmd_crc {

namespace {

int Usage() {
    std::fprintf(stderr, "usage: fctool crc [--hex] STRING | fctool crc [--hex] --file F\n");
    return 2;
}

// The CRC of a whole file, read in pieces.
bool FileCRC(const char* path, unsigned int& crc) {
    if (!CheckToolFileOrSay("crc", path)) return false;
    FILE* f = std::fopen(path, "rb");
    if (!f) {
        std::fprintf(stderr, "fctool crc: cannot open %s: %s\n", path, std::strerror(errno));
        return false;
    }
    // Each piece continues from the result of the one before, starting at zero, so an empty file
    // gives 0.
    crc = 0;
    unsigned char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) crc = uiContinueCRC(crc, buffer, n);
    // fread returns 0 both at the end of the file and on a failure; only ferror tells them apart.
    const bool ok = !std::ferror(f);
    if (!ok) std::fprintf(stderr, "fctool crc: cannot read %s\n", path);
    std::fclose(f);
    return ok;
}

int RunCrc(int argc, char** argv) {
    bool hex = false;
    const char* file = nullptr;
    const char* text = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--hex")) {
            hex = true;
        } else if (!std::strcmp(argv[i], "--file")) {
            if (++i >= argc || file || text) return Usage();
            file = argv[i];
        } else {
            if (file || text) return Usage();
            text = argv[i];
        }
    }
    // Tests the pointers and not the contents, so an empty string argument still counts as a text.
    if (!file && !text) return Usage();
    unsigned int crc = 0;
    if (file) {
        if (!FileCRC(file, crc)) return kToolFileRefused;
    } else {
        crc = uiGetCRC(text);
    }
    if (hex)
        std::printf("0x%08X\n", crc);
    else
        std::printf("%u\n", crc);
    return 0;
}

}  // namespace

FCTOOL_COMMAND(crc, "crc", "[--hex] STRING|--file F   print the CRC-32 of a text or of a file's bytes", RunCrc);

}  // namespace cmd_crc
