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

    // A sound event the content plays, what it is and the archives that load its objects (its
    // event, resource and sound data as "data/sound/%08x.bao"). A speech line no archive claims
    // is loaded with the language archive of the workout.
    struct SoundEvent {
        enum Kind { SPEECH, EFFECT, LOOP, SONG, STOP };
        std::string name;
        Kind kind = EFFECT;
        std::string archive;  // "" for a speech line an archive claims later
        std::string text;     // SPEECH: the words ("" for the wording by the name); STOP: the event it stops
        std::vector<std::string> archives;  // filled from archive and LoadSoundEventIn
    };
    static SoundEvent Speech(const std::string& name, const std::string& archive = "", const std::string& text = "");
    static SoundEvent Effect(const std::string& name, const std::string& archive);
    static SoundEvent Loop(const std::string& name, const std::string& archive);
    static SoundEvent Song(const std::string& name, const std::string& archive);
    static SoundEvent Stop(const std::string& name, const std::string& stopped, const std::string& archive);
    // The disc's event list (DEMO_EVENT_LIST in DEMO_EVENT_ARCHIVE) names each event once,
    // numbered in the order they were first added; adding a name again adds its archive.
    void AddSoundEvents(const std::vector<SoundEvent>& events);
    // The event's objects also go into archive.
    void LoadSoundEventIn(const std::string& name, const std::string& archive);
    const std::vector<SoundEvent>& SoundEvents() const { return m_events; }
    std::vector<SoundEvent>& SoundEvents() { return m_events; }
    // The id the event list gives the event; 0 for a name not added.
    uint32_t SoundEventId(const std::string& name) const;

    // What a writer left out and why ("... is skipped: ..."); the disc is written without it.
    void Note(const std::string& text) { m_notes.push_back(text); }
    const std::vector<std::string>& Notes() const { return m_notes; }

private:
    std::vector<File> m_files;
    std::vector<std::string> m_notes;
    std::vector<SoundEvent> m_events;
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
// How the disc's sound is made: speech by espeak-ng when it is on PATH, or tones; the spoken
// lines and the coded songs kept in cacheDir ("" for none, build_cache.h).
struct DemoSoundOptions {
    bool toneSpeech = false;
    std::string cacheDir;
};
// The cache the tools keep beside the running program, in its build folder ("" when the program's
// path cannot be read): every demo disc a tool writes, its own included, shares it.
std::string DemoSoundCacheBesideProgram();
// Runs every writer, adds the sound objects and the event list and writes the disc into dir,
// starting with start (DemoDisc::SetStart), and the same disc loose into looseDir unless it is "".
// Returns false with a message on failure.
bool BuildDemoDisc(const std::string& dir, std::string& error, bool loose = false, const std::string& start = "workout",
                   std::vector<std::string>* notes = nullptr, const DemoSoundOptions& sound = DemoSoundOptions(),
                   const std::string& looseDir = "");

#define DEMO_DISC_WRITER(ident, name, order, fn) static DemoDiscRegistrar demo_disc_writer_##ident({name, order, fn})
