// The demo disc's sound content: the coach's wording, the length rule that makes a line as long
// with espeak-ng as with tones, and the objects and event-list entries the writer makes.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "sound/engine/data/sndatomic.h"
#include "sound/engine/mixing/snddecoder.h"
#include "sound/engine/mixing/sndsource.h"
#include "tests/support/test_support.h"
#include "tools/lib/demo_disc.h"
#include "tools/lib/anim/coach_motions.h"
#include "tools/lib/demo_sound.h"
#include "tools/lib/sample_writer.h"
#include "tools/lib/sound_objects.h"
#include "tools/lib/sound_objects_dump.h"
#include "tools/lib/speech_synth.h"

namespace {

namespace so = sound_objects;
namespace ds = demo_sound;

// PATH set to a folder for the test, put back after it.
class PathScope {
public:
    explicit PathScope(const std::string& path) {
        const char* old = std::getenv("PATH");
        // The value is copied into a string at once, because the pointer from getenv may no longer
        // hold after setenv changes the variable.
        m_old = old ? old : "";
        setenv("PATH", path.c_str(), 1);
    }
    ~PathScope() { setenv("PATH", m_old.c_str(), 1); }

private:
    std::string m_old;
};

// What the writer made of a small disc: its files by archive and path, notes and list.
struct Written {
    DemoDisc disc;
    // One entry for each event in id order: the entry of an event stands at the low 28 bits of its
    // id, less one.
    std::vector<EventListEntry> list;
    // A linear search by archive and by the file name that the object's id gives. Null means that
    // this archive has no such object, so a test asserts on the pointer before it reads through
    // it, or expects null where an object must be absent.
    const so::Bytes* File(const std::string& archive, uint32_t id) const {
        for (const DemoDisc::File& f : disc.Files())
            if (f.archive == archive && f.path == "data/sound/" + so::FileName(id)) return &f.bytes;
        return nullptr;
    }
    uint32_t Id(const std::string& name) const { return disc.SoundEventId(name); }
};

const char kExerciseArchive[] = "$LANG$/data/actors/anims/exercises/Squats.pak";

// The cache fctool demo-disc keeps beside itself: the build's demo disc has coded the catalogue's
// songs and spoken its lines into it already, and the tests' own go in once a build.
std::string SharedCache() { return std::string(FC_BINARY_DIR) + "/tools/sound-cache"; }

// The function returns void because ASSERT_TRUE needs that, and a failed assert leaves this
// function alone: the calling test goes on with whatever was written. The events are added in the
// same order on each call, so a name has the same id on every disc made here and objects of two
// discs can be compared by id.
void Write(Written& w, bool tones, const std::string& cache) {
    w.disc.AddSoundEvents({DemoDisc::Speech("Squats_Setup"), DemoDisc::Speech("ConvMiscMotiv_03"),
                           DemoDisc::Speech("DemoHello", "data/pak0.pak", "Hello there & welcome <back>."),
                           DemoDisc::Effect("FB_positive", "data/gamedata/gamedata.pak"),
                           DemoDisc::Loop("SND_SCENE0_BIRDS", "data/scenes/scene0/scene0.pak"),
                           DemoDisc::Song("DemoSong", "data/pak0.pak"),
                           DemoDisc::Stop("Stop_DemoSong", "DemoSong", "data/pak0.pak"),
                           DemoDisc::Song(ds::kMenuSong, ds::SongPackage(ds::kMenuSong))});
    // Only this line is claimed by an exercise. ConvMiscMotiv_03 stays unclaimed so that the tests
    // also see where the writer puts such a line. The claim has to be made before WriteDemoSound,
    // which places the objects.
    w.disc.LoadSoundEventIn("Squats_Setup", kExerciseArchive);
    DemoSoundOptions options;
    options.toneSpeech = tones;
    options.cacheDir = cache;
    std::string error;
    ASSERT_TRUE(WriteDemoSound(w.disc, options, w.list, error)) << error;
}

// The object's words are counted from the end of its 40-byte header: word 7 is read at byte 40 +
// 28 = 68. The object's kind lies inside the header, at byte 32, so the tests read it with GetWord
// directly.
uint32_t Word(const so::Bytes& image, size_t word) { return so::GetWord(image, 40 + 4 * word); }

// The resource's frames and its markers {name, seconds}.
std::pair<uint32_t, std::map<std::string, float>> Sample(const so::Bytes& resource) {
    std::map<std::string, float> markers;
    const uint32_t count = Word(resource, so::kSampleMarkerCount), at = Word(resource, so::kSampleMarkerOffset);
    // The data behind the resource starts after the header and 124 bytes of words, at byte 164.
    // Both the marker table's offset and the name offsets in it count from there. With a table at
    // offset 0, marker 1 has its name offset at byte 172 and its time at byte 176.
    const size_t extra = 40 + 124;
    for (uint32_t m = 0; m < count; ++m) {
        const uint32_t name = so::GetWord(resource, extra + at + 8 * m);
        const uint32_t bits = so::GetWord(resource, extra + at + 8 * m + 4);
        float seconds;
        // The time is stored as the bits of a float, so they are copied over and not converted as
        // a number.
        std::memcpy(&seconds, &bits, 4);
        // The name is read up to its terminating zero. Two markers of one name would leave a
        // single entry with the later time.
        markers[reinterpret_cast<const char*>(resource.data() + extra + name)] = seconds;
    }
    return {Word(resource, 24), markers};
}

TEST(DemoSoundWording, LinesHaveTheProjectsWordsByPrefixVariantOrName) {
    const struct {
        const char* name;
        const char* text;
    } cases[] = {
        {"JogInPlace_Setup", "Jog in place. Get ready."},
        {"JogInPlace_Short", "Jog in place."},
        {"StepTouch_Rep2", "Good, again."},
        {"StepTouch_Rep6", "Good, again."},  // the variants repeat
        {"Plank_Form1", "Watch your form."},
        {"ConvBreakWater_04", "Water break."},
        {"S_ConvErrorArmLeft_02", "Use your left arm."},
        {"LetsGo", "Let's go!"},
        {"ConvSomethingNew_01", "Conv something new 01."},  // no wording: the name's words
    };
    for (const auto& c : cases) EXPECT_EQ(ds::SpeechWording(c.name), c.text) << c.name;
}

// The pieces of equipment a line's words name: step 1, weights 2, ball 4 (the game's sets).
int PiecesNamed(const std::string& text) {
    // The search is for parts of words in lower case, so "Steps" counts as the step. A line with
    // "weights" and "ball" gives 2 | 4 = 6.
    std::string lower = text;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return (lower.find("step") != std::string::npos ? 1 : 0) | (lower.find("weight") != std::string::npos ? 2 : 0) |
           (lower.find("ball") != std::string::npos ? 4 : 0);
}

// A prefix can stand in several rows, and its wording must suit all of them. S_ConvEquipA has to
// name the weights in each of its rows, and its row from 0 to 2 rules out the step and the ball,
// so it can't mention the pieces already shown in the others. The rows of S_ConvEquipE have no
// piece in common, so its variants 01 and 02 can name none.
TEST(DemoSoundWording, EachEquipmentLineNamesWhatTheGameShowsWhenItSaysIt) {
    // The shown sets before and after each line in the game's equipment table: a line names
    // every piece brought in and nothing that is neither shown before nor after.
    const struct {
        const char* prefix;  // with every variant the game draws ("_01" to "_0N")
        // With 0 variants the prefix is already the full name. The sets before and after are sums
        // of the PiecesNamed bits, so 6 is weights and ball.
        int variants, before, after;
    } cases[] = {
        {"S_ConvEquipC", 3, 0, 1}, {"S_ConvEquipA", 3, 0, 2},    {"S_ConvEquipB", 3, 0, 4},
        {"S_ConvEquipA", 3, 1, 3}, {"S_ConvEquipC", 3, 2, 3},    {"S_ConvEquipB", 3, 2, 6},
        {"S_ConvEquipA", 3, 4, 6}, {"S_ConvEquipE", 2, 1, 0},    {"S_ConvEquipE", 2, 3, 1},
        {"S_ConvEquipE", 2, 6, 2}, {"S_ConvEquipE_03", 0, 0, 6}, {"S_ConvEquipE_04", 0, 0, 3},
        {"S_ConvEquipF_02", 0, 1, 4}, {"S_ConvEquipF_03", 0, 1, 6}, {"S_ConvEquipF_04", 0, 2, 1},
        {"S_ConvEquipF_05", 0, 2, 4}, {"S_ConvEquipF_06", 0, 1, 2}, {"S_ConvEquipF_07", 0, 4, 1},
        {"S_ConvEquipF_08", 0, 4, 2}, {"S_ConvEquipF_09", 0, 4, 3}, {"S_ConvEquipF_10", 0, 3, 4},
        {"S_ConvEquipF_11", 0, 6, 1},
    };
    for (const auto& c : cases) {
        // Three variants run v from 1 to 3 and give "_01" to "_03". With none, the loop runs once
        // with v at 0 and the name is the prefix alone.
        for (int v = c.variants ? 1 : 0; v <= c.variants; ++v) {
            char name[64];
            std::snprintf(name, sizeof name, v ? "%s_%02d" : "%s", c.prefix, v);
            const std::string text = ds::SpeechWording(name);
            const int named = PiecesNamed(text);
            // The pieces brought in are those in the second set but not in the first: from 2 to 6
            // that is 4, so the ball must be named. From 1 to 0 nothing is brought in and this
            // check asks for nothing.
            EXPECT_EQ(named & (c.after & ~c.before), c.after & ~c.before) << name << ": " << text;
            // A piece that was shown before may be named or left out. From 6 to 2 just the step,
            // bit 1, is ruled out.
            EXPECT_EQ(named & ~(c.before | c.after), 0) << name << ": " << text;
        }
    }
}

TEST(DemoSoundWording, TheStreakLinePraises) {
    // The game says a variant of this group as a streak rises and at the top streak.
    for (const char* name : {"S_ConvError_01", "S_ConvError_02", "S_ConvError_03"}) {
        std::string text = ds::SpeechWording(name);
        for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        bool praise = false;
        for (const char* word : {"great", "fantastic", "perfect", "excellent", "well done"})
            praise = praise || text.find(word) != std::string::npos;
        EXPECT_TRUE(praise) << name << ": " << text;
        // These too are found inside longer words, so a wording with "another" or "nothing" fails
        // on "not".
        for (const char* word : {"not", "again", "almost", "wrong"})
            EXPECT_EQ(text.find(word), std::string::npos) << name << ": " << text;
    }
}

// Markers and lengths can be worked out without running a speech program as long as this holds,
// and the comparison of spoken lines with tones below rests on it.
TEST(DemoSoundWording, ALinesLengthFollowsFromItsTextAlone) {
    for (const std::string text : {"Go.", "Jog in place. Get ready.", "Let's check in, and then we'll go on for a while."}) {
        const uint32_t phrase = ds::PhraseFrames(text), line = ds::LineFrames(text);
        // A line is its phrase and some silence after it, so it must be strictly longer.
        EXPECT_GT(line, phrase) << text;
        EXPECT_EQ(ds::ToneSpeech(text).size(), line) << text;
        // Speech shorter than the phrase is padded, longer is sped up: the same length.
        const std::vector<int16_t> shorter(phrase / 2, 1000), longer(phrase * 2, 1000);
        EXPECT_EQ(ds::FitSpeech(shorter, phrase).size(), line) << text;
        const std::vector<int16_t> fitted = ds::FitSpeech(longer, phrase);
        ASSERT_EQ(fitted.size(), line) << text;
        // The input is a constant 1000, so speeding it up leaves the value as it was, and the last
        // frame of the phrase shows whether speech reaches the end. The next frame is the first of
        // the silence.
        EXPECT_EQ(fitted[phrase - 1], 1000) << "the whole speech within the phrase";
        EXPECT_EQ(fitted[phrase], 0) << "silence after the phrase";
    }
    EXPECT_GT(ds::PhraseFrames("A much longer line of the coach."), ds::PhraseFrames("Short."));
}

// The small disc written once with tones for every test of the process that reads it unchanged.
const Written& Tones() {
    static Written s_tones;
    // Write returns nothing, so the comma gives the static its value, and the initialisation of a
    // function's static runs once. A failure in Write is reported in the test that calls Tones
    // first; later tests get the same disc without another try.
    static const bool s_written = (Write(s_tones, true, SharedCache()), true);
    (void)s_written;
    return s_tones;
}

// The disc's songs are events, each loaded by its package; the writer codes them as any song
// (the menu song's objects below).
TEST(DemoSoundSongs, TheMenuSongAndTheCatalogueAreEventsInTheirPackages) {
    DemoDisc disc;
    AddDemoSongEvents(disc);
    std::vector<std::string> names = {ds::kMenuSong};
    for (const ds::Song& s : ds::Songs()) names.push_back(s.name);
    // The equal count rules out extra events, and the loop below then finds each expected name.
    ASSERT_EQ(disc.SoundEvents().size(), names.size());
    for (const std::string& name : names) {
        // This must stop the test, because an id of 0 would turn the index below into 0xFFFFFFFF.
        ASSERT_NE(disc.SoundEventId(name), 0u) << name;
        // The low 28 bits of an id count the events from 1, so an id ending in 3 is the event at
        // index 2.
        const DemoDisc::SoundEvent& e = disc.SoundEvents()[(disc.SoundEventId(name) & 0x0FFFFFFF) - 1];
        EXPECT_EQ(e.name, name);
        EXPECT_EQ(e.kind, DemoDisc::SoundEvent::SONG) << name;
        EXPECT_EQ(e.archives, std::vector<std::string>{ds::SongPackage(name)}) << name;
    }
    EXPECT_EQ(ds::SongPackage(ds::kMenuSong), "$LANG$/data/sound/music/umbrella.pak");
    int styles[3] = {};
    // The style is used as an index, so a further style needs a larger array here. The three
    // checks together ask for at least ten songs.
    for (const ds::Song& s : ds::Songs()) ++styles[s.style];
    EXPECT_EQ(styles[0], 1);
    EXPECT_GE(styles[1], 6);
    EXPECT_GE(styles[2], 3);
}

TEST(DemoSoundWriter, EachEventHasItsObjectsInEveryArchiveThatLoadsIt) {
    const Written& w = Tones();
    const struct {
        const char* name;
        const char* archive;
        // Hardware stands for a zero in the resource's word 12, loop for a nonzero word 13.
        // Effects and ambient loops are hardware sounds here; speech and songs are not.
        bool hardware, loop;
    } cases[] = {
        {"Squats_Setup", kExerciseArchive, false, false},       // claimed by its exercise
        {"ConvMiscMotiv_03", ds::kSpeechArchive, false, false},  // unclaimed: the workout's language archive
        {"DemoHello", "data/pak0.pak", false, false},
        {"FB_positive", "data/gamedata/gamedata.pak", true, false},
        {"SND_SCENE0_BIRDS", "data/scenes/scene0/scene0.pak", true, true},
        {"DemoSong", "data/pak0.pak", false, true},
        {"Umbrella", "$LANG$/data/sound/music/umbrella.pak", false, true},
    };
    for (const auto& c : cases) {
        // The three objects of a sound share the low 28 bits and differ in the kind above them, so
        // the event's id is enough to find the other two.
        const uint32_t id = w.Id(c.name), resourceId = so::kResourceKind | (id & 0x0FFFFFFF),
                       dataId = so::kSoundDataKind | (id & 0x0FFFFFFF);
        const so::Bytes* event = w.File(c.archive, id);
        const so::Bytes* resource = w.File(c.archive, resourceId);
        const so::Bytes* data = w.File(c.archive, dataId);
        ASSERT_TRUE(event && resource && data) << c.name;
        EXPECT_EQ(so::GetWord(*event, 32), so::kEventKind) << c.name;
        EXPECT_EQ(Word(*event, 1), 1u) << c.name << ": a play event";
        // This check and the next follow the chain by which a sound is found: the event's word 2
        // names the resource, and the resource's word 7 names the sound data.
        EXPECT_EQ(Word(*event, 2), resourceId) << c.name;
        EXPECT_EQ(Word(*resource, 7), dataId) << c.name;
        EXPECT_EQ(Word(*resource, 12) == 0, c.hardware) << c.name;
        EXPECT_EQ(Word(*resource, 13) != 0, c.loop) << c.name;
        const EventListEntry& entry = w.list[(id & 0x0FFFFFFF) - 1];
        EXPECT_EQ(entry.name, c.name);
        // The order counts: the data comes before the resource that refers to it. The event itself
        // is not in its own list.
        EXPECT_EQ(entry.dependencies, (std::vector<uint32_t>{dataId, resourceId})) << c.name << ": in load order";
    }
    EXPECT_EQ(w.File(ds::kSpeechArchive, w.Id("Squats_Setup")), nullptr) << "a claimed line is not loaded twice";
    // Songs are Vorbis loops of whole bars after a bar of attack; speech is IMA at 22050 Hz.
    const so::Bytes* song = w.File("data/pak0.pak", so::kResourceKind | (w.Id("DemoSong") & 0x0FFFFFFF));
    // Word 14 is the coding, 4 for Vorbis and 3 for IMA. The loop above has already asserted that
    // the resources of DemoSong and DemoHello are there, so they are read without another check.
    EXPECT_EQ(Word(*song, 14), 4u);
    EXPECT_EQ(Word(*song, 16), static_cast<uint32_t>(std::lround(4 * ds::kBeatSeconds * ds::kSongRate)));
    // The whole song is 36 beats: the 4 of the attack, whose frames are in word 16, and a loop of
    // 32, which is eight bars of four.
    EXPECT_EQ(Word(*song, 24), static_cast<uint32_t>(std::lround(36 * ds::kBeatSeconds * ds::kSongRate)));
    EXPECT_EQ(Word(*song, 17), ds::kSongChannels) << "stereo";
    const so::Bytes* hello = w.File("data/pak0.pak", so::kResourceKind | (w.Id("DemoHello") & 0x0FFFFFFF));
    EXPECT_EQ(Word(*hello, 14), 3u);
    EXPECT_EQ(Word(*hello, 18), ds::kSpeechRate);

    // A stop names the event it stops and needs its objects, which go with it.
    const uint32_t stop = w.Id("Stop_DemoSong"), song_ = w.Id("DemoSong");
    const so::Bytes* stopEvent = w.File("data/pak0.pak", stop);
    ASSERT_NE(stopEvent, nullptr);
    // Word 1 tells a stop, 2, from a play, 1. In a stop, word 2 holds the id of an event and not
    // of a resource.
    EXPECT_EQ(Word(*stopEvent, 1), 2u);
    EXPECT_EQ(Word(*stopEvent, 2), song_);
    // The song's event comes last, after the data and the resource it needs, so the stop finds its
    // target complete.
    EXPECT_EQ(w.list[(stop & 0x0FFFFFFF) - 1].dependencies,
              (std::vector<uint32_t>{so::kSoundDataKind | (song_ & 0x0FFFFFFF), so::kResourceKind | (song_ & 0x0FFFFFFF), song_}));
    // The project settings.
    const so::Bytes* project = w.File("data/pak0.pak", so::kProjectId);
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(so::GetWord(*project, 32), so::kProjectKind);
}

// The footfall is a random resource over three footsteps on the mixer's voices, none twice in a
// row; its list entry loads each step before the random.
TEST(DemoSoundWriter, TheFootfallIsARandomOfThreeSteps) {
    // This disc has the footfall as its one event, apart from the disc that Tones shares.
    Written w;
    w.disc.AddSoundEvents({DemoDisc::Effect(coach::kFootfallEvent, "data/gamedata/gamedata.pak")});
    DemoSoundOptions options;
    options.toneSpeech = true;
    options.cacheDir = SharedCache();
    std::string error;
    ASSERT_TRUE(WriteDemoSound(w.disc, options, w.list, error)) << error;
    const uint32_t id = w.Id(coach::kFootfallEvent), resourceId = so::kResourceKind | (id & 0x0FFFFFFF);
    const so::Bytes* random = w.File("data/gamedata/gamedata.pak", resourceId);
    ASSERT_NE(random, nullptr);
    // Word 1 of a resource is its type: 4 here, and 1 for each of the steps below. In a random,
    // word 7 is the number of elements, where a sample has the id of its data.
    EXPECT_EQ(Word(*random, 1), 4u) << "a random";
    EXPECT_EQ(Word(*random, 7), 3u) << "of three";
    const std::vector<uint32_t>& deps = w.list[(id & 0x0FFFFFFF) - 1].dependencies;
    // Three pairs of data and resource, and the random itself at the end, make seven. Step k has
    // its data at 2k and its resource at 2k + 1, so step 1 is at 2 and 3.
    ASSERT_EQ(deps.size(), 7u);
    EXPECT_EQ(deps.back(), resourceId);
    std::set<std::vector<uint8_t>> steps;
    for (size_t k = 0; k < 3; ++k) {
        const so::Bytes* data = w.File("data/gamedata/gamedata.pak", deps[2 * k]);
        const so::Bytes* step = w.File("data/gamedata/gamedata.pak", deps[2 * k + 1]);
        ASSERT_TRUE(data && step) << k;
        // The elements follow the words at byte 164, 16 bytes apart, each starting with its
        // resource's id. Element 2 is read at 164 + 32 = 196.
        EXPECT_EQ(so::GetWord(*random, 40 + 124 + 16 * k), deps[2 * k + 1]) << k << ": the element's resource";
        EXPECT_EQ(Word(*step, 1), 1u) << k;
        EXPECT_EQ(Word(*step, 12), 0u) << k << ": on the mixer's voices";
        // The set keeps equal data once, so its size at the end is the number of different steps.
        steps.insert(*data);
    }
    EXPECT_EQ(steps.size(), 3u) << "three different steps";
}

TEST(DemoSoundWriter, SpeechAndTonesGiveEveryLineTheSameLengthAndEndOfPhrase) {
    const Written& tones = Tones();
    Written spoken;
    Write(spoken, false, SharedCache());
    const bool espeak = !speech_synth::FindEspeak().empty();
    // The disc has notes exactly when no espeak-ng is found, so the test runs on machines with and
    // without it. Without it both discs hold tones and the comparisons below still have to hold.
    EXPECT_EQ(spoken.disc.Notes().empty(), espeak) << (spoken.disc.Notes().empty() ? "" : spoken.disc.Notes()[0]);
    for (const char* name : {"Squats_Setup", "ConvMiscMotiv_03", "DemoHello"}) {
        const std::string archive = std::string(name) == "DemoHello" ? "data/pak0.pak"
                                    : std::string(name) == "Squats_Setup" ? kExerciseArchive
                                                                          : ds::kSpeechArchive;
        // The id comes from the tone disc but serves both, since Write adds the events in one
        // order.
        const uint32_t resourceId = so::kResourceKind | (tones.Id(name) & 0x0FFFFFFF);
        const auto a = Sample(*tones.File(archive, resourceId));
        const auto b = Sample(*spoken.File(archive, resourceId));
        EXPECT_EQ(a.first, b.first) << name;
        ASSERT_EQ(a.second.count(ds::kEndOfPhrase), 1u) << name;
        ASSERT_EQ(b.second.count(ds::kEndOfPhrase), 1u) << name;
        // The times are compared exactly: both follow from the text, and not from how long the
        // speech turned out.
        EXPECT_EQ(a.second.at(ds::kEndOfPhrase), b.second.at(ds::kEndOfPhrase)) << name;
        // The marker is in seconds, so the frame count is divided by the speech rate before the
        // two are compared.
        EXPECT_LT(a.second.at(ds::kEndOfPhrase), static_cast<float>(a.first) / ds::kSpeechRate) << name << ": inside the sample";
        EXPECT_GT(a.second.at(ds::kEndOfPhrase), 0.3f) << name;
    }
}

TEST(DemoSoundWriter, WithoutEspeakOrWhenItFailsTheLinesAreTonesAndTheDiscIsWritten) {
    TempDir dir;
    {
        // The folder is still empty, so a search of PATH finds no program. The block ends this
        // scope, and PATH is back before the second half sets it again.
        PathScope none(dir.Path());
        Written w;
        Write(w, false, SharedCache());
        // One note covers the whole disc, although it has three spoken lines. A program that fails
        // is noted for each line instead, as checked below.
        ASSERT_EQ(w.disc.Notes().size(), 1u);
        EXPECT_EQ(w.disc.Notes()[0], ds::kToneNotice);
    }
    // A program that answers its version but fails on every line.
    const std::string program = dir.Path() + "/espeak-ng";
    {
        // The block closes the stream, so the script is written out and no longer open for writing
        // when it is run.
        std::ofstream script(program);
        script << "#!/bin/sh\nif [ \"$1\" = --version ]; then echo 'eSpeak NG text-to-speech: 0.0-test'; exit 0; fi\nexit 1\n";
    }
    // A file made by a stream has no execute permission, and without it the script could not be
    // run as a program.
    chmod(program.c_str(), 0755);
    PathScope failing(dir.Path());
    Written w;
    Write(w, false, SharedCache());
    // One note each for Squats_Setup, ConvMiscMotiv_03 and DemoHello; the first is for the first
    // event added.
    ASSERT_EQ(w.disc.Notes().size(), 3u);
    EXPECT_EQ(w.disc.Notes()[0], "speech: espeak-ng failed on \"Squats. Get ready.\"; the line is tones");
    const Written& tones = Tones();
    const uint32_t resourceId = so::kResourceKind | (w.Id("Squats_Setup") & 0x0FFFFFFF);
    // The fallback must give the same resource, byte for byte, as a disc written with tones from
    // the start.
    EXPECT_EQ(*w.File(kExerciseArchive, resourceId), *tones.File(kExerciseArchive, resourceId));
}

// Vorbis bytes of the songs' channels through the engine's memory source and decoder, as the
// tools' decode does; the channels interleaved.
std::vector<int16_t> DecodeVorbis(const std::vector<uint8_t>& bytes, uint32_t rate, uint32_t channels = ds::kSongChannels) {
    // Each call loads its object under a new id, from 0x30000401 on, so two decodes in one process
    // never share one.
    static uint32_t loads = 0;
    // The inner block ends before EndDataSide, so the handle to the loaded object is released
    // while the data side still runs.
    sound_objects::StartDataSide(false);
    std::vector<int16_t> out;
    {
        const so::Bytes image = so::Bao(so::kSoundDataKind, bytes);
        SNDObjectHandle data = SND_LoadAtomicObject(0x30000400u + ++loads, image.data(), static_cast<uint32_t>(image.size()));
        _SND_tdstToolSourceFormat format = {};
        format.ulDataOrHeadKept = data.GetIndex();
        format.ulByteRate = 8000;
        format.ulDataSize = static_cast<uint32_t>(bytes.size());
        CSource* source = nullptr;
        TDecoder* decoder = nullptr;
        // These are EXPECT and not ASSERT because the function returns a value, which a fatal
        // gtest check does not allow.
        EXPECT_EQ(Create_SMemory(&source, format, SND_tdhToolResource()), 0);
        EXPECT_EQ(Create_TDecoder(&decoder, 4, {SND_C_TOOL_DATA_S16, channels, rate}, SND_tdhToolResource()), 0);
        EXPECT_EQ(decoder->AddChild(source), 0);
        // The limit ends the loop if the decoder never reports an end or an error.
        for (int i = 0; i < 100000; ++i) {
            std::vector<int16_t> buffer(512 * channels);
            _SND_tdstToolBufferSample pull = {512, buffer.data()};
            uint32_t count = 0;
            const int32_t status = decoder->GetDataSample(&pull, &count, nullptr);
            // The samples are kept before the status is looked at, because the pull that reports
            // the end can still deliver frames. The count is in frames, so it is multiplied by the
            // channels.
            out.insert(out.end(), buffer.begin(), buffer.begin() + count * channels);
            if (status == SND_C_TOOL_END_OF_DATA || status == SND_C_TOOL_ERROR) break;
        }
        // The objects go in the reverse of the order they were made: the decoder has the source as
        // its child.
        Destroy_TDecoder(&decoder);
        Destroy_Source(&source);
    }
    sound_objects::EndDataSide();
    return out;
}

TEST(DemoSoundSongs, TheLoopPartOfASongDecodesAlone) {
    const std::vector<int16_t> song = ds::SongSamples(3);
    const uint32_t attack = static_cast<uint32_t>(std::lround(4 * ds::kBeatSeconds * ds::kSongRate));
    const size_t channels = ds::kSongChannels;
    ASSERT_EQ(song.size(), channels * static_cast<size_t>(std::lround(36 * ds::kBeatSeconds * ds::kSongRate)));
    const sample_writer::Encoded e = sample_writer::EncodeSample(song, ds::kSongChannels, ds::kSongRate, 4, attack);
    ASSERT_FALSE(e.bytes.empty());
    EXPECT_EQ(e.loopFrames, attack);
    // Only the bytes from loopBytes on are decoded. A Vorbis decoder needs the stream's headers
    // first, so this works only if the loop part is a stream of its own and not the tail of the
    // attack's.
    const std::vector<int16_t> loop = DecodeVorbis(std::vector<uint8_t>(e.bytes.begin() + e.loopBytes, e.bytes.end()), ds::kSongRate);
    // The count must be exact, or the loop would drift from the beat at each repeat. It also keeps
    // the indices in the comparison below inside the song.
    ASSERT_EQ(loop.size(), song.size() - channels * attack);
    // The decoded loop is the song's from the bar after the attack, within the coding's error.
    double signal = 0, error = 0;
    for (size_t i = 0; i < loop.size(); ++i) {
        const double d = loop[i] - song[channels * attack + i];
        signal += static_cast<double>(song[channels * attack + i]) * song[channels * attack + i];
        error += d * d;
    }
    // Vorbis is lossy, so the samples can't be compared one by one. More than 10 dB means that the
    // error has less than a tenth of the song's energy, which a loop cut at the wrong place would
    // hardly reach.
    EXPECT_GT(10 * std::log10(signal / error), 10.0);
    EXPECT_EQ(DecodeVorbis(std::vector<uint8_t>(e.bytes.begin(), e.bytes.begin() + e.loopBytes), ds::kSongRate).size(),
              channels * attack)
        << "the attack alone";
}

TEST(DemoSoundSongs, ASongIsStereoWithItsChordsSpreadAndItsDrumsInTheMiddle) {
    const std::vector<int16_t> song = ds::SongSamples(3);
    ASSERT_EQ(ds::kSongChannels, 2u);
    // The bar is cut down to whole frames and not rounded, so the first span can't reach into the
    // bar where the chords start.
    const size_t bar = static_cast<size_t>(4 * ds::kBeatSeconds * ds::kSongRate);
    // The attack bar holds the drums alone; the bars after it the chords as well.
    double drumsApart = 0, chordsApart = 0, chords = 0;
    for (size_t i = 0; i < bar; ++i) drumsApart = std::max(drumsApart, std::fabs(song[2 * i] - song[2 * i + 1] * 1.0));
    for (size_t i = bar; i < 2 * bar; ++i) {
        const double d = song[2 * i] - song[2 * i + 1] * 1.0;
        chordsApart += d * d;
        chords += static_cast<double>(song[2 * i]) * song[2 * i];
    }
    // Exactly zero is asked for: the drums must have the same sample on both sides in every frame
    // of the attack.
    EXPECT_EQ(drumsApart, 0.0);
    // The energy of the difference is set against that of the left channel, and -40 dB is one
    // ten-thousandth of it. Equal channels would give minus infinity and fail.
    EXPECT_GT(10 * std::log10(chordsApart / chords), -40.0) << "left and right differ";
}

}  // namespace
