/*
 * Points the save-data layer at a folder, starts it on malloc and free, and drives its flows with
 * scripted answers. The public constructors meet in the one taking a folder, which sets the root
 * before starting the storage and initialising the helper. Run, Boot and Save share one runner
 * whose answers and screens are reset before each flow, so its record covers the latest flow
 * alone.
 */
#include "tests/support/nand_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/console.h"
#include "platform/rvl_control.h"
#include "sdk/os/alloc_scope.h"

namespace {
void* Alloc(unsigned int size) { return std::malloc(size); }
}  // namespace

NandFixture::NandFixture() : NandFixture(std::string()) {}

NandFixture::NandFixture(const std::string& folder) {
    // With an empty folder name the fixture owns a temporary folder that goes away with it; a
    // given folder leaves m_temp null and stays on disk.
    if (folder.empty()) m_temp.reset(new TempDir);
    m_path = folder.empty() ? m_temp->Path() : folder;
    Restart();
    RVL_Nand::SetAllocCallback(Alloc);
    RVL_Nand::SetFreeCallback(std::free);
    RVL_Nand::Start();
    helper.Init();
    // What an earlier test (a fatal screen) left behind.
    RVL_Reset::AvoidReset(0);
    RVL_Home::SetProhibited(0);
    for (int ch = 0; ch < 4; ++ch) {
        RVL_Control::SetDPDState(ch, 0);
        RVL_Control::UpdateDPDState(ch);
    }
}

void NandFixture::Restart() {
    std::string error;
    // A refused root ends the whole test process, not just the current test.
    if (!NANDHostSetRoot(m_path, error)) std::abort();
}

bool NandFixture::Exists(const std::string& name) const {
    HostAllocScope host;
    return std::filesystem::exists(*this / name);
}

void NandFixture::Write(const std::string& name, const std::string& bytes) const {
    HostAllocScope host;
    FILE* f = std::fopen((*this / name).c_str(), "wb");
    if (!f) std::abort();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

std::vector<int> NandFixture::Run(RVL_NandFlow& flow, const char* fileName, std::vector<int> answers) {
    runner.answers.assign(answers.begin(), answers.end());
    runner.screens.clear();
    runner.Run(flow, fileName);
    std::vector<int> shown;
    for (const NandScreenSeen& s : runner.screens) shown.push_back(s.screen);
    return shown;
}

std::vector<int> NandFixture::Boot(std::vector<int> answers) {
    RVL_BootUpFlow flow;
    return Run(flow, nullptr, answers);
}

bool NandFixture::Save(const std::string& name, const std::string& bytes, std::vector<int>* screens) {
    const char* file = helper.GetFilenameFromProfile(name.c_str());
    if (!file) return false;
    // The name is copied before the flow runs, so it no longer depends on the pointer the helper
    // returned.
    const std::string fileName = file;
    RVL_SaveFlow flow;
    runner.answers.clear();
    runner.screens.clear();
    // The data is handed over from a callback that the runner calls, so bytes must stay alive
    // until Run returns.
    runner.Run(flow, fileName.c_str(), [&] { helper.AddData(bytes.data(), bytes.size()); });
    if (screens)
        for (const NandScreenSeen& s : runner.screens) screens->push_back(s.screen);
    return flow.bIsSaveOK();
}

std::string NandFixture::IndexImage(const std::vector<std::pair<unsigned int, std::string>>& entries) {
    // Four entries of 132 bytes take 528 bytes; the remaining 16 stay zero.
    std::string image(544, '\0');
    for (int i = 0; i < 4; ++i) {
        char* e = &image[static_cast<size_t>(i) * 132];
        const unsigned int inUse = i < static_cast<int>(entries.size()) ? entries[i].first : 0;
        // Only the last byte of the entry's first four is set, which makes a big-endian number for
        // values up to 255.
        e[3] = static_cast<char>(inUse);
        // At most 63 characters are copied, so the 64-byte name field at offset 4 keeps a closing
        // zero. For entry 1, which starts at 132, the name begins at 136 and the file name at 200.
        if (i < static_cast<int>(entries.size())) entries[i].second.copy(e + 4, 63);
        const std::string file = "slot_0_" + std::to_string(i) + ".sav";
        file.copy(e + 68, file.size());
    }
    return image;
}

std::string SlotBytes(int seed) {
    std::string bytes(TEST_SLOT_SIZE, '\0');
    // Seed 250 gives 250, 0, 1 and so on. As 251 is prime, the pattern does not line up with
    // power-of-two blocks, so a misplaced block shows.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((seed + i) % 251);
    return bytes;
}
