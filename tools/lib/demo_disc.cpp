#include "tools/lib/demo_disc.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

void DemoDisc::Add(const std::string& archive, const std::string& path, std::vector<uint8_t> bytes) {
    m_files.push_back({archive, path, std::move(bytes)});
}

void DemoDisc::AddText(const std::string& archive, const std::string& path, const std::string& text) {
    Add(archive, path, std::vector<uint8_t>(text.begin(), text.end()));
}

std::vector<DemoDiscWriter>& DemoDiscWriters() {
    static std::vector<DemoDiscWriter> writers;
    return writers;
}

DemoDiscRegistrar::DemoDiscRegistrar(const DemoDiscWriter& writer) { DemoDiscWriters().push_back(writer); }

static bool WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes, std::string& error) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}

bool BuildDemoDisc(const std::string& dir, std::string& error) {
    std::vector<DemoDiscWriter> writers = DemoDiscWriters();
    std::stable_sort(writers.begin(), writers.end(),
                     [](const DemoDiscWriter& a, const DemoDiscWriter& b) { return a.order < b.order; });
    DemoDisc disc;
    for (const DemoDiscWriter& w : writers) {
        if (!w.write(disc, error)) {
            error = std::string(w.name) + ": " + error;
            return false;
        }
    }
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        error = "cannot create " + dir;
        return false;
    }
    // Until archives can be written, every file is laid out loose on the disc.
    for (const DemoDisc::File& f : disc.Files())
        if (!WriteFile(fs::path(dir) / f.path, f.bytes, error)) return false;
    return true;
}
