// The demo disc: every piece of content registers a writer; `fctool demo-disc OUT` runs them
// in order and lays the files out in OUT.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class DemoDisc {
public:
    // Adds a file. archive names the archive the file belongs in (for example
    // "data/pak0.pak"); an empty archive puts the file loose on the disc.
    void Add(const std::string& archive, const std::string& path, std::vector<uint8_t> bytes);
    void AddText(const std::string& archive, const std::string& path, const std::string& text);

    struct File {
        std::string archive;
        std::string path;
        std::vector<uint8_t> bytes;
    };
    const std::vector<File>& Files() const { return m_files; }
    // What the disc starts with: "workout" (the default), "menus" or "intro".
    void SetStart(const std::string& start) { m_start = start; }
    const std::string& Start() const { return m_start; }
    // The file added last with that path, or null.
    const File* Find(const std::string& path) const;
    // The lines of a text file of the disc, without comments ("//") and the closing "EOF"; none
    // when there is no such file.
    std::vector<std::string> TableLines(const std::string& path) const;

    // Sound events the content plays. The disc's event list (DEMO_EVENT_LIST in
    // DEMO_EVENT_ARCHIVE) names each once, numbered in the order they were first added.
    void AddSoundEvents(const std::vector<std::string>& names);
    const std::vector<std::string>& SoundEvents() const { return m_events; }
    // The id the event list gives the event; 0 for a name not added.
    uint32_t SoundEventId(const std::string& name) const;

    // What a writer left out and why ("... is skipped: ..."); the disc is written without it.
    void Note(const std::string& text) { m_notes.push_back(text); }
    const std::vector<std::string>& Notes() const { return m_notes; }

private:
    std::vector<File> m_files;
    std::vector<std::string> m_notes;
    std::vector<std::string> m_events;
    std::string m_start = "workout";
};

constexpr const char* DEMO_EVENT_ARCHIVE = "data/pak0.pak";
constexpr const char* DEMO_EVENT_LIST = "data/sound/velmora.bdel";

struct DemoDiscWriter {
    const char* name;
    int order;  // lower first
    bool (*write)(DemoDisc& disc, std::string& error);
};

struct DemoDiscRegistrar {
    explicit DemoDiscRegistrar(const DemoDiscWriter& writer);
};
std::vector<DemoDiscWriter>& DemoDiscWriters();

// Lays the disc's files out in dir: loose files as they are, the others packed into their
// archives, or every file loose under its own path when loose. "$LANG$" in an archive's or a
// file's path stands for each language folder.
bool WriteDemoDisc(const DemoDisc& disc, const std::string& dir, std::string& error, bool loose = false);
// Runs every writer, adds the event list and writes the disc into dir, starting with start
// (DemoDisc::SetStart). Returns false with a message on failure.
bool BuildDemoDisc(const std::string& dir, std::string& error, bool loose = false, const std::string& start = "workout",
                   std::vector<std::string>* notes = nullptr);

#define DEMO_DISC_WRITER(ident, name, order, fn) static DemoDiscRegistrar demo_disc_writer_##ident({name, order, fn})
