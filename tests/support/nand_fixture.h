// A flash-storage folder for the save-data tests: the storage started on a fresh folder, a
// save-file helper initialised with the game's configuration and a runner that answers the
// flows' screens from a script. Reset, HOME and the remotes' pointers start allowed and off.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "tests/support/test_support.h"
#include "tools/lib/nand_runner.h"

constexpr unsigned int TEST_SLOT_SIZE = 220064;

class NandFixture {
public:
    // On a fresh temporary folder, or on the given one.
    NandFixture();
    explicit NandFixture(const std::string& folder);
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }
    const std::string& Path() const { return m_path; }
    std::string Read(const std::string& name) const { return ReadFileText(*this / name); }
    void Write(const std::string& name, const std::string& bytes) const;
    bool Exists(const std::string& name) const;
    // Sets the folder again, as a new start of the program does.
    void Restart();

    // Runs a flow; the screens it showed, in order.
    std::vector<int> Run(RVL_NandFlow& flow, const char* fileName, std::vector<int> answers = {});
    std::vector<int> Boot(std::vector<int> answers = {});
    // Saves bytes (the slot's size) under a profile name; true when the save succeeded.
    bool Save(const std::string& name, const std::string& bytes, std::vector<int>* screens = nullptr);
    // The image of index.dat for four entries, each {in use, name}.
    static std::string IndexImage(const std::vector<std::pair<unsigned int, std::string>>& entries);

    RVL_NandHelper helper;
    NandFlowRunner runner{helper};

private:
    std::unique_ptr<TempDir> m_temp;
    std::string m_path;
};

// A slot's worth of bytes: seed, seed + 1, ... (mod 251).
std::string SlotBytes(int seed);
