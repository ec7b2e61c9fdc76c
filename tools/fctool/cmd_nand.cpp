// fctool nand: runs the game's save-data flows on a flash-storage folder, or lists one.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/main.h"
#include "platform/rvl_nandflow.h"
#include "sdk/nand/nand.h"
#include "tools/fctool/command.h"
#include "tools/lib/nand_runner.h"
#include "tools/lib/tool_disc.h"
#include "tools/lib/tool_files.h"

namespace cmd_nand {

namespace {

// Runs one save-data command against a folder standing in for flash storage, and reports through
// exit codes: 0 for success, 2 for a bad command line, and 1 or the file reader's own code for a
// failure. RunNand parses the options into one Options value and hands it to the chosen command.
// Commands that run flows build a Session on it, open the storage, run the boot flow and only then
// run their own flow, because finding a profile or a free slot uses the index held by the
// session's helper. The list command starts the storage itself and runs no flow, so it prints no
// screens and takes no answers.
const char kUsage[] =
    "boot DIR [--answer C]... [--quota B:F] [--fault SPEC]... [--disc DIR] | save DIR NAME FILE | "
    "read DIR NAME OUT | delete DIR NAME | list DIR\n"
    "      the game's save-data flows on a flash-storage folder (each screen is printed and answered by\n"
    "      the next --answer, else its first choice; flow options go with every command but list)";

int Usage() {
    std::fprintf(stderr, "usage: fctool nand %s\n", kUsage);
    return 2;
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "fctool nand: %s\n", message.c_str());
    return 1;
}

// Adapts malloc, which takes a size_t, to the unsigned int signature used for the allocation
// callback. It is installed together with std::free, and the two must stay a matching pair.
void* Alloc(unsigned int size) { return std::malloc(size); }

struct Options {
    // RunNand puts the command word in front after parsing, so args[0] is the command, args[1] the
    // folder, and the size checks in the commands count the command word too.
    std::vector<std::string> args;  // the command's own arguments
    std::vector<int> answers;
    const char* disc = nullptr;
    // -1 means no quota was given; quotaBlocks alone is tested for that, so both are set together
    // from one --quota value.
    long quotaBlocks = -1, quotaFiles = -1;
    std::vector<NANDHostFault> faults;
};

// Sorts the arguments after the command word into options and plain arguments, which may be mixed
// in any order. Repeated --answer and --fault values pile up in the order given, while a later
// --quota or --disc replaces the earlier one. On failure it returns false with the reason in
// error, and o may be partly filled.
bool ParseOptions(int argc, char** argv, Options& o, std::string& error) {
    for (int i = 2; i < argc; ++i) {
        const char* a = argv[i];
        // An option in last place has no value, so it matches none of the branches below and ends
        // in the unknown-option branch, whose message covers both cases.
        const bool hasValue = i + 1 < argc;
        if (!std::strcmp(a, "--answer") && hasValue) {
            char* end = nullptr;
            const long c = std::strtol(argv[++i], &end, 10);
            // Anything left after the digits makes *end non-zero, so "3x" is refused as well as 7
            // or -1.
            if (*end || c < 0 || c > 6) {
                error = std::string("--answer takes a choice from 0 to 6, not '") + argv[i] + "'";
                return false;
            }
            o.answers.push_back(static_cast<int>(c));
        } else if (!std::strcmp(a, "--quota") && hasValue) {
            if (!NANDHostParseQuota(argv[++i], o.quotaBlocks, o.quotaFiles)) {
                error = std::string("--quota takes BLOCKS:FILES, not '") + argv[i] + "'";
                return false;
            }
        } else if (!std::strcmp(a, "--fault") && hasValue) {
            NANDHostFault f{};
            if (!NANDHostParseFault(argv[++i], f)) {
                error = std::string("--fault takes RESULT@CALL[#N], not '") + argv[i] + "'";
                return false;
            }
            o.faults.push_back(f);
        } else if (!std::strcmp(a, "--disc") && hasValue) {
            o.disc = argv[++i];
        } else if (a[0] == '-' && a[1] == '-') {
            error = std::string("unknown option or missing value: ") + a;
            return false;
        } else {
            // A single leading dash does not make an option: "-x" lands here as a plain argument.
            o.args.push_back(a);
        }
    }
    return true;
}

// UTF-16 big-endian, up to a zero or the end, as UTF-8.
std::string FromUtf16Be(const unsigned char* p, int characters) {
    std::string out;
    for (int i = 0; i < characters; ++i) {
        // The high byte comes first, so the bytes 30 42 give 0x3042 whatever the byte order of the
        // host.
        const unsigned int c = static_cast<unsigned int>(p[2 * i]) << 8 | p[2 * i + 1];
        if (!c) break;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            // Two bytes carry 5 and 6 bits: 0xE9 becomes 0xC3 0xA9. The shift binds tighter than
            // the OR, so no parentheses are needed.
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            // Three bytes carry 4, 6 and 6 bits: 0x3042 becomes 0xE3 0x81 0x82.
            out += static_cast<char>(0xE0 | c >> 12);
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

bool WriteHostFile(const std::string& path, const void* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    // fclose stands first so that the file is closed even after a short write. Its result counts
    // too, since buffered data may only fail to reach the disk at that point.
    return std::fclose(f) == 0 && ok;
}

// The in-use entry of a name, or -1.
int FindProfile(RVL_NandHelper& helper, const std::string& name) {
    for (int i = 0; i < helper.iGetNbIndexEntries(); ++i) {
        // The in-use test comes first, so a name left in a free entry never matches. The
        // comparison is exact, including case.
        const TNandIndexEntry* e = helper.pGetIndexEntry(i);
        if (e->uiInUse() && name == e->szName) return i;
    }
    return -1;
}

// The storage with the options applied, the helper initialised and the save data booted.
class Session {
public:
    // Keeps a reference to the options, which must outlive the session. The answers are copied
    // into the runner here, before any flow starts.
    explicit Session(const Options& o) : m_options(o), m_runner(m_helper) {
        m_runner.print = true;
        m_runner.answers.assign(o.answers.begin(), o.answers.end());
    }

    // Must succeed before Boot or Run is called. The root folder, quota, faults and memory
    // callbacks are all set before Start, so they already apply while the storage starts and
    // during the boot flow. The first step that fails ends the work with its reason in error.
    bool Open(const std::string& dir, std::string& error) {
        if (!m_disc.Open(m_options.disc, error)) return false;
        if (!NANDHostSetRoot(dir, error)) return false;
        if (m_options.quotaBlocks >= 0) NANDHostSetQuota(m_options.quotaBlocks, m_options.quotaFiles);
        for (const NANDHostFault& f : m_options.faults) NANDHostScheduleFault(f);
        MAIN_RegisterNames();
        RVL_Nand::SetAllocCallback(Alloc);
        RVL_Nand::SetFreeCallback(std::free);
        if (RVL_Nand::Start() != NAND_CODE_OK || !m_helper.Init()) {
            error = "the flash storage cannot be started";
            return false;
        }
        return true;
    }

    // The boot flow; true when the save data was verified.
    bool Boot() {
        RVL_BootUpFlow flow;
        // A flow that stops early is reported, but the result still comes from the flow's own
        // state, so the printed line and the return value always agree.
        const bool ended = m_runner.Run(flow, nullptr);
        if (!ended) std::fprintf(stderr, "fctool nand: %s\n", m_runner.error.c_str());
        std::printf("%s\n", flow.IsInitialized() ? "initialised" : "not initialised");
        return flow.IsInitialized();
    }

    // Tells only whether the flow reached its end, not whether it did its job; callers must also
    // ask the flow, as with bIsSaveOK. The prepare function is passed on to the runner, and what
    // it captures must live until this returns.
    bool Run(RVL_NandFlow& flow, const char* fileName, const std::function<void()>& prepare = nullptr) {
        const bool ended = m_runner.Run(flow, fileName, prepare);
        if (!ended) std::fprintf(stderr, "fctool nand: %s\n", m_runner.error.c_str());
        return ended;
    }

    RVL_NandHelper& Helper() { return m_helper; }

private:
    const Options& m_options;
    ToolGameDisc m_disc;
    // Declared before the runner because members are built in declaration order and the runner is
    // constructed from the helper.
    RVL_NandHelper m_helper;
    NandFlowRunner m_runner;
};

int Boot(const Options& o) {
    if (o.args.size() != 2) return Usage();
    Session s(o);
    std::string error;
    if (!s.Open(o.args[1], error)) return Fail(error);
    return s.Boot() ? 0 : 1;
}

int Save(const Options& o) {
    if (o.args.size() != 4) return Usage();
    std::vector<uint8_t> data;
    if (!ReadToolFileOrSay("nand save", o.args[3], data)) return kToolFileRefused;
    if (!RVL_NandHelper::bNameFits(o.args[2].c_str()))
        return Fail("a profile name has at most " + std::to_string(NAND_PROFILE_NAME_MAX) + " characters; " + o.args[2] +
                    " has " + std::to_string(o.args[2].size()));
    const unsigned int size = RVL_NandHelper::uiSlotFileSize(0);
    // The size must match exactly, and this is checked before the session opens, so a wrong input
    // file never reaches the storage.
    if (data.size() != size)
        return Fail(o.args[3] + " is not a save file: it must be " + std::to_string(size) + " bytes");
    Session s(o);
    std::string error;
    if (!s.Open(o.args[1], error)) return Fail(error);
    if (!s.Boot()) return 1;
    const char* file = s.Helper().GetFilenameFromProfile(o.args[2].c_str());
    if (!file) return Fail("no free slot for " + o.args[2]);
    // Copied into a string of its own, so the name does not depend on the helper's memory while
    // the save flow runs.
    const std::string fileName = file;
    RVL_SaveFlow flow;
    if (!s.Run(flow, fileName.c_str(), [&] { s.Helper().AddData(data.data(), data.size()); }) || !flow.bIsSaveOK())
        return Fail("the save failed");
    std::printf("saved %s in %s\n", o.args[2].c_str(), fileName.c_str());
    return 0;
}

// Opens and boots the storage and finds the profile NAME (argument 2): its slot file's name, or
// the exit code.
int FindBootedProfile(Session& s, const Options& o, std::string& fileName) {
    std::string error;
    if (!s.Open(o.args[1], error)) return Fail(error);
    if (!s.Boot()) return 1;
    const int entry = FindProfile(s.Helper(), o.args[2]);
    if (entry < 0) return Fail("no profile named " + o.args[2]);
    fileName = s.Helper().pGetIndexEntry(entry)->szFileName;
    return 0;
}

int Read(const Options& o) {
    if (o.args.size() != 4) return Usage();
    Session s(o);
    std::string fileName;
    // Zero means found, so any other value is already the exit code to return.
    if (const int status = FindBootedProfile(s, o, fileName)) return status;
    // Sized in full beforehand because the load flow writes through the raw pointer given to
    // AddReadPointer.
    std::vector<unsigned char> data(RVL_NandHelper::uiSlotFileSize(0));
    RVL_LoadFlow flow;
    if (!s.Run(flow, fileName.c_str(), [&] { s.Helper().AddReadPointer(data.data(), data.size()); }) ||
        !flow.bIsLoadOK())
        return Fail("the read failed");
    if (!WriteHostFile(o.args[3], data.data(), data.size())) return Fail("cannot write " + o.args[3]);
    std::printf("read %s from %s\n", o.args[2].c_str(), fileName.c_str());
    return 0;
}

int Delete(const Options& o) {
    if (o.args.size() != 3) return Usage();
    Session s(o);
    std::string fileName;
    if (const int status = FindBootedProfile(s, o, fileName)) return status;
    RVL_DeleteFlow flow;
    if (!s.Run(flow, fileName.c_str()) || !flow.bIsDeleteOK()) return Fail("the deletion failed");
    std::printf("deleted %s (%s stays)\n", o.args[2].c_str(), fileName.c_str());
    return 0;
}

// Reads the folder through the storage without changing it.
int List(const Options& o) {
    if (o.args.size() != 2 || !o.answers.empty() || !o.faults.empty() || o.quotaBlocks >= 0) return Usage();
    std::string error;
    if (!NANDHostSetRoot(o.args[1], error)) return Fail(error);
    RVL_Nand::SetAllocCallback(Alloc);
    RVL_Nand::SetFreeCallback(std::free);
    if (RVL_Nand::Start() != NAND_CODE_OK) return Fail("the flash storage cannot be started");
    char home[NAND_MAX_PATH];
    RVL_Nand::GetHomeDirectory(home);
    const std::string dir = home;

    std::vector<NANDBanner> banner(1);
    unsigned long length = 0;
    // The length is checked before reading, so a file of another size is reported with its size
    // and never read into the fixed-size banner.
    if (RVL_Nand::iGetFileLength((dir + "/banner.bin").c_str(), &length) != NAND_CODE_OK)
        std::printf("banner: none\n");
    else if (length != sizeof(NANDBanner) ||
             RVL_Nand::ReadFile((dir + "/banner.bin").c_str(), banner.data(), sizeof(NANDBanner)) != NAND_CODE_OK)
        std::printf("banner: unusable (%lu bytes)\n", length);
    else
        std::printf("banner: title \"%s\" comment \"%s\"\n",
                    FromUtf16Be(banner[0].title, NAND_BANNER_TITLE_MAX).c_str(),
                    FromUtf16Be(banner[0].comment, NAND_BANNER_TITLE_MAX).c_str());

    RVL_NandHelper helper;
    helper.Init();
    const unsigned int indexSize = static_cast<unsigned int>(helper.iGetIndexSize());
    if (RVL_Nand::iGetFileLength((dir + "/index.dat").c_str(), &length) != NAND_CODE_OK)
        std::printf("index: none\n");
    else if (length != indexSize ||
             RVL_Nand::ReadFile((dir + "/index.dat").c_str(), helper.pGetIndex(), indexSize) != NAND_CODE_OK)
        std::printf("index: unusable (%lu bytes)\n", length);
    else
        for (int i = 0; i < helper.iGetNbIndexEntries(); ++i) {
            TNandIndexEntry* e = helper.pGetIndexEntry(i);
            // The names come from a file and may lack a closing zero, which the %s below needs.
            // Only the copy in memory is changed.
            e->szName[NAND_INDEX_NAME_SIZE - 1] = e->szFileName[NAND_INDEX_NAME_SIZE - 1] = '\0';
            std::printf("entry %d %s \"%s\" %s\n", i, e->uiInUse() ? "used" : "free", e->szName, e->szFileName);
        }

    u32 count = 0;
    NANDCommandBlock block;
    // Called first without a name buffer to learn the count, then again with a buffer sized from
    // it.
    if (NANDReadDirAsync(home, nullptr, &count, nullptr, &block) != NAND_RESULT_OK) return Fail("cannot list");
    // Room for the longest name plus its zero per entry; the extra byte keeps the buffer non-empty
    // when the count is 0.
    std::vector<char> names(count * (NAND_MAX_NAME + 1) + 1);
    NANDReadDirAsync(home, names.data(), &count, nullptr, &block);
    const char* name = names.data();
    // Names lie one after another, each ended by a zero: after "a.bin" the next one starts 6 bytes
    // on.
    for (u32 i = 0; i < count; ++i, name += std::strlen(name) + 1) {
        // No length can be had for a directory, so a failure here is how one is told from a file.
        if (RVL_Nand::iGetFileLength((dir + "/" + name).c_str(), &length) == NAND_CODE_OK)
            std::printf("file %s %lu\n", name, length);
        else
            std::printf("file %s (directory)\n", name);
    }
    return 0;
}

}  // namespace

static int RunNand(int argc, char** argv) {
    Options o;
    std::string error;
    if (argc < 2) return Usage();
    if (!ParseOptions(argc, argv, o, error)) {
        std::fprintf(stderr, "fctool nand: %s\n", error.c_str());
        return 2;
    }
    // Done after parsing, which starts at argv[2] and so never sees the command word.
    o.args.insert(o.args.begin(), argv[1]);
    const std::string command = argv[1];
    if (command == "boot") return Boot(o);
    if (command == "save") return Save(o);
    if (command == "read") return Read(o);
    if (command == "delete") return Delete(o);
    if (command == "list") return List(o);
    return Usage();
}

FCTOOL_COMMAND(nand, "nand", kUsage, RunNand);

}  // namespace cmd_nand
