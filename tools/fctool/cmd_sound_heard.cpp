// fctool sound heard: the road as a player hears it, checked over a run's television sound and its
// timed trace (fitcoach --audio-wav WAV --trace-times); the coach's lines are named and worded by
// the disc's speech table and event list. Prints what it measured, then a line per fault; exit
// status 1 when there is one.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/pakfile.h"
#include "sound/game/sndbinevtlist.h"
#include "sound/game/sounddata.h"
#include "tools/fctool/sound_command.h"
#include "tools/lib/demo_disc.h"
#include "tools/lib/demo_sound.h"
#include "tools/lib/road_sound.h"
#include "tools/lib/tool_disc.h"
#include "tools/lib/wav_reader.h"

namespace cmd_sound_heard {

namespace {

// Builds three inputs, the WAV's samples, the parsed trace and a catalogue of sounds keyed by
// event ID, and hands them to road_sound::Check, whose report is printed as it comes. The
// recording and the trace are read before the disc is opened, so a bad file is reported without
// loading a catalogue. LoadCatalogue joins two tables by name: the speech table gives the wording
// and the event list gives the ID. Unusable input and a report with faults both end in status 1,
// wrong arguments in 2.
int Usage() {
    std::fprintf(stderr, "usage: fctool sound heard WAV TRACE [--disc DIR]\n");
    return 2;
}

// The speech table's lines (the coach's, with the demo disc's words and lengths) and the sounds
// the checks name.
bool LoadCatalogue(const char* dir, road_sound::Catalogue& sounds, std::string& error) {
    ToolGameDisc disc;
    if (!disc.Open(dir, error)) return false;
    CPAKFileMgr::AddPAKFile(DEMO_EVENT_ARCHIVE);
    CSndBinEvtList list;
    list.Init(DEMO_EVENT_LIST);
    for (int i = 0; i < CQVZSoundData::m_iSoundsCount; ++i) {
        const char* name = CQVZSoundData::m_aoSounds[i].m_szName;
        const long id = list.iGetAtomicID(name);
        // A speech table name that the event list does not know has no ID to be keyed by, so it is
        // left out of the catalogue.
        if (id == -1) continue;
        road_sound::Sound s;
        s.name = name;
        s.voice = true;
        s.text = demo_sound::SpeechWording(name);
        // The frame count becomes a double before the division, so fractions of a second survive:
        // half of kSpeechRate frames gives 0.5.
        s.phraseSeconds = static_cast<double>(demo_sound::PhraseFrames(s.text)) / demo_sound::kSpeechRate;
        s.lineSeconds = static_cast<double>(demo_sound::LineFrames(s.text)) / demo_sound::kSpeechRate;
        // Two names with the same ID share one entry, and the later one in the table replaces the
        // earlier.
        sounds[static_cast<uint32_t>(id)] = s;
    }
    for (const char* name : {"MENU_click", "BS_click", "FOL_Footstep"}) {
        const long id = list.iGetAtomicID(name);
        // Indexing creates the entry when the speech table made none, and only the name is set, so
        // a sound added here is not marked as a voice by this function.
        if (id != -1) sounds[static_cast<uint32_t>(id)].name = name;
    }
    // The error is set only when neither loop found an ID; one known sound is enough for the
    // checks to run.
    if (sounds.empty()) error = "the disc's speech table names no event of its event list";
    return !sounds.empty();
}

int RunSoundHeard(int argc, char** argv) {
    const char* dir = nullptr;
    std::vector<const char*> files;
    for (int i = 1; i < argc; ++i) {
        // A second --disc, or one without a value, falls through to the dash test and ends in the
        // usage text.
        if (!std::strcmp(argv[i], "--disc") && i + 1 < argc && !dir)
            dir = argv[++i];
        else if (argv[i][0] != '-')
            files.push_back(argv[i]);
        else
            return Usage();
    }
    // The two files are told apart by position alone: the first is the WAV, the second the trace.
    if (files.size() != 2) return Usage();
    WavSound wav;
    std::string error;
    if (!ReadWavFile(files[0], wav, error)) {
        std::fprintf(stderr, "fctool sound heard: %s: %s\n", files[0], error.c_str());
        return 1;
    }
    // Check receives the samples and the rate but not the channel count, so the stereo layout has
    // to be settled here.
    if (wav.channels != 2) {
        std::fprintf(stderr, "fctool sound heard: %s: %u channels; the television's sound is stereo\n", files[0], wav.channels);
        return 1;
    }
    std::FILE* in = std::fopen(files[1], "rb");
    if (!in) {
        std::fprintf(stderr, "fctool sound heard: cannot read %s\n", files[1]);
        return 1;
    }
    std::string text;
    char buffer[65536];
    // Each read appends only the n bytes it got, so a short last piece adds nothing stale from the
    // buffer.
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) text.append(buffer, n);
    std::fclose(in);
    std::vector<road_sound::TraceLine> trace;
    if (!road_sound::ParseTrace(text, trace)) {
        std::fprintf(stderr, "fctool sound heard: %s has no timed line (write it with fitcoach --trace-times)\n", files[1]);
        return 1;
    }
    road_sound::Catalogue sounds;
    if (!LoadCatalogue(dir, sounds, error)) {
        std::fprintf(stderr, "fctool sound heard: %s\n", error.c_str());
        return 1;
    }
    const road_sound::Report report = road_sound::Check(wav.samples, wav.rate, trace, sounds);
    for (const std::string& line : report.figures) std::printf("%s\n", line.c_str());
    for (const std::string& line : report.faults) std::printf("FAULT: %s\n", line.c_str());
    // The plural follows the count: "0 faults", "1 fault", "2 faults".
    std::printf("%zu fault%s\n", report.faults.size(), report.faults.size() == 1 ? "" : "s");
    return report.faults.empty() ? 0 : 1;
}

}  // namespace

FCTOOL_SOUND_COMMAND(heard, "heard",
                     "WAV TRACE [--disc DIR]   the road as heard: its lines over the bed, headroom, stereo, the music "
                     "at the cool-down, clicks, footfalls, the streak and equipment lines, over a run's --audio-wav "
                     "file and --trace-times trace",
                     RunSoundHeard);

}  // namespace cmd_sound_heard
