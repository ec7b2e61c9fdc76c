/*
 * Collects the files and sound events of a demo disc in memory and writes them to a folder.
 * BuildDemoDisc runs the registered writers on one DemoDisc, then makes the sound and the event
 * list from the events they added, and last hands the disc to WriteDemoDisc, which writes packed
 * archives or loose files. Sound has to come after the writers, because a later writer may still
 * add an event. A step that fails ends the build with false and a message in error.
 */
#include "tools/lib/demo_disc.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <sstream>

#include "tools/lib/demo_sound.h"
#include "tools/lib/event_list_writer.h"
#include "tools/lib/pak_writer.h"

namespace fs = std::filesystem;

void DemoDisc::Add(const std::string& archive, const std::string& path, std::vector<uint8_t> bytes) {
    m_files.push_back({archive, path, std::move(bytes)});
}

void DemoDisc::AddText(const std::string& archive, const std::string& path, const std::string& text) {
    Add(archive, path, std::vector<uint8_t>(text.begin(), text.end()));
}

const DemoDisc::File* DemoDisc::Find(const std::string& path) const {
    // Searched from the back so that the file added last wins when a path was added twice; the
    // archive is not compared.
    for (auto it = m_files.rbegin(); it != m_files.rend(); ++it)
        if (it->path == path) return &*it;
    return nullptr;
}

std::vector<std::string> DemoDisc::TableLines(const std::string& path) const {
    std::vector<std::string> lines;
    const File* file = Find(path);
    if (!file) return lines;
    std::istringstream in(std::string(file->bytes.begin(), file->bytes.end()));
    for (std::string line; std::getline(in, line);) {
        // An EOF line is skipped, not obeyed: lines after it are still returned.
        if (line.empty() || line.rfind("//", 0) == 0 || line == "EOF") continue;
        lines.push_back(line);
    }
    return lines;
}

DemoDisc::SoundEvent DemoDisc::Speech(const std::string& name, const std::string& archive, const std::string& text) {
    return {name, SoundEvent::SPEECH, archive, text, {}};
}
DemoDisc::SoundEvent DemoDisc::Effect(const std::string& name, const std::string& archive) {
    return {name, SoundEvent::EFFECT, archive, "", {}};
}
DemoDisc::SoundEvent DemoDisc::Loop(const std::string& name, const std::string& archive) {
    return {name, SoundEvent::LOOP, archive, "", {}};
}
DemoDisc::SoundEvent DemoDisc::Song(const std::string& name, const std::string& archive) {
    return {name, SoundEvent::SONG, archive, "", {}};
}
// The text field, which Speech fills with its text, here carries the name of the event to stop.
DemoDisc::SoundEvent DemoDisc::Stop(const std::string& name, const std::string& stopped, const std::string& archive) {
    return {name, SoundEvent::STOP, archive, stopped, {}};
}

void DemoDisc::AddSoundEvents(const std::vector<SoundEvent>& events) {
    for (const SoundEvent& e : events) {
        // An event is known by its name. Adding it again keeps the first kind and text and only
        // adds the archive: one effect added for archives a and b becomes a single event with
        // both.
        auto it = std::find_if(m_events.begin(), m_events.end(), [&](const SoundEvent& m) { return m.name == e.name; });
        if (it == m_events.end()) {
            it = m_events.insert(m_events.end(), e);
            it->archives.clear();
        }
        if (!e.archive.empty()) LoadSoundEventIn(e.name, e.archive);
    }
}

void DemoDisc::LoadSoundEventIn(const std::string& name, const std::string& archive) {
    for (SoundEvent& e : m_events)
        if (e.name == name && std::find(e.archives.begin(), e.archives.end(), archive) == e.archives.end())
            e.archives.push_back(archive);
}

uint32_t DemoDisc::SoundEventId(const std::string& name) const {
    const auto it = std::find_if(m_events.begin(), m_events.end(), [&](const SoundEvent& e) { return e.name == name; });
    // The id follows from the event's position, and 0 means unknown. AddSoundEvents only appends
    // or merges, so an id given out earlier stays the same as more events are added.
    return it == m_events.end() ? 0 : NumberedEventId(static_cast<size_t>(it - m_events.begin()));
}

std::vector<DemoDiscWriter>& DemoDiscWriters() {
    // Made on first use, since registrars in other source files may run before this file's statics
    // are set up.
    static std::vector<DemoDiscWriter> writers;
    return writers;
}

DemoDiscRegistrar::DemoDiscRegistrar(const DemoDiscWriter& writer) { DemoDiscWriters().push_back(writer); }

namespace {

// The language folders that "$LANG$" stands for: every language the game can run in.
const char* const kLanguageFolders[] = {"es_eu", "en_eu", "fr_eu", "it_eu", "de_eu", "ho_eu", "es", "en", "fr"};
constexpr const char* kLanguageMark = "$LANG$";

std::string ForLanguage(const std::string& path, const std::string& folder) {
    std::string s = path;
    const size_t at = s.find(kLanguageMark);
    if (at != std::string::npos) s.replace(at, std::strlen(kLanguageMark), folder);
    return s;
}

// The language folders a path is written for: each one when it holds "$LANG$", else none.
std::vector<std::string> FoldersOf(const DemoDisc::File& f) {
    // The single empty folder makes the caller's loop run once for an unmarked file. A mark in
    // either the archive or the path is enough for nine copies; with a mark only in the path, all
    // nine land in the same archive.
    if (f.archive.find(kLanguageMark) == std::string::npos && f.path.find(kLanguageMark) == std::string::npos)
        return {""};
    return std::vector<std::string>(std::begin(kLanguageFolders), std::end(kLanguageFolders));
}

}  // namespace

bool WriteDemoDisc(const DemoDisc& disc, const std::string& dir, std::string& error, bool loose) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        error = "cannot create " + dir;
        return false;
    }
    // Archives in the order their first file was added, each with its files in adding order;
    // each archive's files are copied only while it is written.
    std::vector<std::pair<std::string, std::vector<std::pair<const DemoDisc::File*, std::string>>>> archives;
    // Maps an archive's name to its index in archives, which keeps the adding order that the map
    // alone would lose.
    std::map<std::string, size_t> archiveAt;
    for (const DemoDisc::File& f : disc.Files()) {
        for (const std::string& folder : FoldersOf(f)) {
            const std::string path = ForLanguage(f.path, folder);
            if (f.archive.empty() || loose) {
                if (!WriteBytesFile((fs::path(dir) / path).string(), f.bytes, error)) return false;
                continue;
            }
            const std::string archive = ForLanguage(f.archive, folder);
            auto it = archiveAt.find(archive);
            if (it == archiveAt.end()) {
                it = archiveAt.emplace(archive, archives.size()).first;
                archives.push_back({archive, {}});
            }
            archives[it->second].second.push_back({&f, path});
        }
    }
    // An archive with the same members as the one before (the same archive in another language
    // folder) is written with the bytes already built.
    const std::vector<std::pair<const DemoDisc::File*, std::string>>* last = nullptr;
    std::vector<uint8_t> bytes;
    for (const auto& a : archives) {
        // Equal lists mean the same files at the same paths, so the bytes already built fit. The
        // first file with a marked archive makes its nine archives in a row, which puts the alike
        // ones side by side; a mark in the paths as well makes the lists differ, and each archive
        // is built.
        if (!last || *last != a.second) {
            std::vector<PakEntry> entries;
            for (const auto& member : a.second) entries.push_back({member.second, member.first->bytes});
            bytes.clear();
            if (!BuildPak(entries, PakOptions(), bytes, error)) {
                error = a.first + ": " + error;
                return false;
            }
            last = &a.second;
        }
        if (!WriteBytesFile((fs::path(dir) / a.first).string(), bytes, error)) {
            error = a.first + ": " + error;
            return false;
        }
    }
    return true;
}

std::string DemoSoundCacheBesideProgram() {
    std::error_code ec;
    // On Linux this link names the running program. If it cannot be read the result is empty,
    // which build_cache takes as no cache.
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : (self.parent_path() / "sound-cache").string();
}

bool BuildDemoDisc(const std::string& dir, std::string& error, bool loose, const std::string& start,
                   std::vector<std::string>* notes, const DemoSoundOptions& sound, const std::string& looseDir) {
    std::vector<DemoDiscWriter> writers = DemoDiscWriters();
    // Registration order across source files is not fixed, so the order field decides; writers
    // with the same order stay as registered.
    std::stable_sort(writers.begin(), writers.end(),
                     [](const DemoDiscWriter& a, const DemoDiscWriter& b) { return a.order < b.order; });
    DemoDisc disc;
    disc.SetStart(start);
    for (const DemoDiscWriter& w : writers) {
        if (!w.write(disc, error)) {
            error = std::string(w.name) + ": " + error;
            return false;
        }
    }
    if (!disc.SoundEvents().empty()) {
        AddDemoSongEvents(disc);
        std::vector<EventListEntry> list;
        if (!WriteDemoSound(disc, sound, list, error)) {
            error = std::string("sound: ") + error;
            return false;
        }
        std::vector<uint8_t> events;
        if (!BuildEventList(list, events, error)) {
            error = std::string("event list: ") + error;
            return false;
        }
        disc.Add(DEMO_EVENT_ARCHIVE, DEMO_EVENT_LIST, std::move(events));
    }
    // Copied before writing, so the caller has the notes even when writing fails.
    if (notes) *notes = disc.Notes();
    if (!WriteDemoDisc(disc, dir, error, loose)) return false;
    return looseDir.empty() || WriteDemoDisc(disc, looseDir, error, true);
}
