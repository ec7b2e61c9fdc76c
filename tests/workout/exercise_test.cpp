// Exercise records and the exercise database: the file's records and keys, the beat structure,
// the names built from a record, the token tables and the demo disc's database.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "animation/animdb.h"
#include "sound/game/sounddata.h"
#include "tests/support/gamedata_disc.h"
#include "tools/lib/exercise_text.h"
#include "workout/exercise.h"
#include "workout/exercisedb.h"

namespace {

// One beat at 128 beats a minute lasts 0.46875 s. Animation lengths below are given as multiples
// of it, so a clip of 4 * kBeat comes out as exactly 4 beats and a tempo of 128.
constexpr float kBeat = 60.0f / 128.0f;

// Animations: entry 0 is never an exercise's; Squats and Jumps have 4-beat starts and ends.
const std::vector<SkelAnimText> kAnims = {
    {"Placeholder", "Placeholder.anm", 1.0f},
    {"Squats_Start", "Squats_Start.anm", 4 * kBeat},
    {"Squats_Rep", "Squats_Rep.anm", 4 * kBeat},
    {"Squats_End", "Squats_End.anm", 4 * kBeat},
    {"IdleStandBreath", "IdleStandBreath.anm", 2.0f},
    {"TransStandKneel", "TransStandKneel.anm", 1.5f},
    {"Jumps_Start", "Jumps_Start.anm", 4 * kBeat},
    {"Jumps_Rep", "Jumps_Rep.anm", 2 * kBeat},
    {"Jumps_End", "Jumps_End.anm", 4 * kBeat},
    {"turnright", "turnright.anm", 1.0f},
    {"turnleft_to_idle", "turnleft_to_idle.anm", 1.25f},
    {"stepback_turnright", "stepback_turnright.anm", 1.5f},
    {"stepforward_turnleft_toidle", "stepforward_turnleft_toidle.anm", 1.5f},
    {"knee_turnleft", "knee_turnleft.anm", 1.0f},
    {"knee_turnright_toidle", "knee_turnright_toidle.anm", 1.0f},
    {"Zero_Start", "Zero_Start.anm", 0.0f},
    {"Zero_Rep", "Zero_Rep.anm", 0.0f},
    {"Zero_End", "Zero_End.anm", 0.0f},
};
// The gaps matter to the cue tests: there is no Squats_Form3, and Lunge_Setup has no Lunge_Short
// beside it. Adding either name would change what those tests expect to be missing.
const std::vector<std::string> kSpeech = {
    "Squats_Setup", "Squats_Short", "Squats_Rep1", "Squats_Rep2", "Squats_Rep3", "Squats_Rep4",
    "Squats_Form1", "Squats_Form2", "Squats_Form4", "Lunge_Setup", "Hi",         "SunSal_Setup",
    "SunSal_Short",
};

// Expected ids are looked up by name instead of written as numbers, so entries can be added to the
// lists above without touching the tests. The lookup reads the loaded tables, so it is called
// after Load.
int Anim(const char* name) { return CAnimDB::iGetAnimID(name); }
int Sound(const char* name) { return CQVZSoundData::iGetSoundID(name); }

// Fixture for tests that write their own tables. A test calls Load once, or calls Unload between
// loads, and then reads the records through Get or the static members of CExerciseDB.
class ExerciseFile : public GameDataDisc {
protected:
    // Takes the raw text of exercises.txt, for tests that care about its exact lines. The three
    // tables are written before Mount, and Init comes last because it resolves animation and cue
    // names against the other two.
    void Load(const std::string& exercises) {
        WriteGameData("skelAnims.txt", SkelAnimsText(kAnims));
        WriteGameData("SpeechHeader.txt", SpeechHeaderText(kSpeech));
        WriteGameData("exercises.txt", exercises);
        Mount();
        CExerciseDB::Init();
    }
    // Forgets the tables and the files read, so that the next Load reads the disc again.
    void Unload() {
        // This does not touch the errors or notices collected so far. Tests that compare the whole
        // notice text clear it themselves.
        CExerciseDB::Finish();
        CAnimDB::Finish();
        CPAKFileMgr::Init();
    }
    // Builds the file from key and value pairs, with the default record first. Each record is a
    // dash line followed by one line for each pair, which is what the line numbers in the refusal
    // tests count on.
    void Load(const ExerciseRecordText& defaults, const std::vector<ExerciseRecordText>& records) {
        Load(ExercisesText(defaults, records));
    }
    // A missing record fails the test without ending it. The caller then gets a blank record to
    // read, so one wrong index does not turn into a null dereference.
    CExercise& Get(int i) {
        CExercise* e = CExerciseDB::poGetExercise(i);
        EXPECT_NE(e, nullptr) << i;
        // Static because a reference to it is returned and has to outlive the call.
        static CExercise s_none;
        return e ? *e : s_none;
    }
};

// ---- Records of the file ---------------------------------------------------------------------

TEST_F(ExerciseFile, RecordsBeginAtLinesStartingWithADash) {
    // The first dash opens the default record, which is not counted as an exercise. So two dashes
    // give one exercise, three give two, and a lone default record gives none.
    const struct {
        const char* text;
        int records;
    } cases[] = {
        {"-\ndiff: low\n-\nexercise: A\n", 1},
        {"# heading\n-\n-\nexercise: A\n-\nexercise: B\n", 2},
        // A dash elsewhere in a line begins nothing.
        {"-\n# a - b\n-\nexercise: Step-Up\n -x\nfocus: core\n", 1},
        {"-\nexercise: default only\n", 0},
        {"exercise: no record at all\n", 0},
        {"", 0},
    };
    // Every case needs the Unload at the end, or the next Load would meet the tables and cached
    // files of the one before.
    for (const auto& c : cases) {
        Load(c.text);
        EXPECT_EQ(CExerciseDB::m_iNumExercises, c.records) << c.text;
        EXPECT_TRUE(errors.empty()) << c.text;
        Unload();
    }
    // The count alone would not show where the record ends. The focus line stands after " -x", so
    // reading core here proves that the indented dash did not cut the Step-Up record short.
    Load("-\n# a - b\n-\nexercise: Step-Up\n -x\nfocus: core\n");
    EXPECT_STREQ(Get(0).m_szName, "Step-Up");
    EXPECT_EQ(Get(0).m_eFocus, EXFOCUS_CORE);
}

// The replacement covers values of any key, not just names: the cue written with a slash is found
// in the speech table under its underscore name.
TEST_F(ExerciseFile, SlashesBecomeUnderscoresBeforeParsing) {
    Load({}, {{{"exercise:", "Push/Pull"}, {"setupcue:", "Squats/Setup"}}});
    EXPECT_STREQ(Get(0).m_szName, "Push_Pull");
    EXPECT_EQ(Get(0).m_iLongSetupCue, Sound("Squats_Setup"));
}

TEST_F(ExerciseFile, DefaultRecordIsCopiedIntoEveryRecord) {
    Load({{"diff:", "high"},
          {"appar:", "weights"},
          {"pose:", "kneeling"},
          {"rest:", "2"},
          {"tempo:", "8"},
          {"mirror:", "1"},
          {"timing:", "0.25"},
          {"focus2:", "core"},
          {"setupcue:", "Squats_Setup"}},
         {{{"exercise:", "Own Difficulty"}, {"diff:", "low"}, {"focus:", "cardio"}},
          {{"exercise:", "Bare"}, {"focus:", "cardio"}}});
    ASSERT_EQ(CExerciseDB::m_iNumExercises, 2);
    // The first record overrides one inherited value and the second overrides none, so the pair
    // shows both that a record's own key wins and that its change does not leak into the next
    // record. On the difficulty scale low is 1 and high is 5.
    const CExercise& own = Get(0);
    const CExercise& bare = Get(1);
    EXPECT_EQ(own.m_iDifficulty, 1);
    EXPECT_EQ(bare.m_iDifficulty, 5);
    for (const CExercise* e : {&own, &bare}) {
        EXPECT_EQ(e->m_iEquipment, EXEQUIP_WEIGHTS);
        EXPECT_EQ(e->m_ePose, EXPOSE_KNEELING);
        EXPECT_EQ(e->m_iRest, 2);
        EXPECT_EQ(e->m_iTempo, 8);
        EXPECT_TRUE(e->m_bMirror);
        EXPECT_FLOAT_EQ(e->m_fTiming, 0.25f);
        EXPECT_EQ(e->m_eFocus2, EXFOCUS_CORE);
        EXPECT_EQ(e->m_iLongSetupCue, Sound("Squats_Setup"));
        // No line names the short cue. It is derived from the default's Squats_Setup, and the
        // records inherit it along with the long one.
        EXPECT_EQ(e->m_iShortSetupCue, Sound("Squats_Short"));
    }
    EXPECT_STREQ(CExerciseDB::GetDefaultExercise()->m_szName, "default");
    EXPECT_EQ(CExerciseDB::GetDefaultExercise()->m_iDifficulty, 5);
    // The lookup by name ignores case and returns the very object that the index gives, not a
    // copy. Unknown names and indices on either side of the range give null.
    EXPECT_EQ(CExerciseDB::poGetExercise("BARE"), &Get(1));
    EXPECT_EQ(CExerciseDB::poGetExercise("Missing"), nullptr);
    EXPECT_EQ(CExerciseDB::poGetExercise(2), nullptr);
    EXPECT_EQ(CExerciseDB::poGetExercise(-1), nullptr);
}

TEST_F(ExerciseFile, KeysIgnoreCaseAndCommentsAndUnknownKeysAreSkipped) {
    // The first dash is an empty default record, so everything after the second belongs to
    // exercise 0. The lines mix upper case, leading blanks, a trailing comment, a commented-out
    // key, an unknown key, a key without a value and a carriage return.
    Load("-\n-\n"
         "  EXERCISE:   Wide  Squat   # the name ends before a hash\n"
         "# focus: back\n"
         "Focus: QUADS\n"
         "colour: blue\n"
         "sets:\n"
         "Rest: 6\r\n");
    const CExercise& e = Get(0);
    // Blanks are trimmed at both ends of the value, while the two spaces inside the name are kept.
    EXPECT_STREQ(e.m_szName, "Wide  Squat");
    EXPECT_EQ(e.m_eFocus, EXFOCUS_QUADS);
    EXPECT_EQ(e.m_iRest, 6);
    EXPECT_EQ(e.m_iSets, 1);  // a key without a value changes nothing: the sets are derived
}

// ---- Animations ------------------------------------------------------------------------------

TEST_F(ExerciseFile, AnimBaseGivesStartRepAndEndUnlessItIsAnIdleOrATransition) {
    Load({{"anim:", "Squats"}},
         {{{"exercise:", "Plain"}, {"anim:", "Squats"}},
          {{"exercise:", "Breathing"}, {"anim:", "idleStandBreath"}},
          {{"exercise:", "Kneel Down"}, {"anim:", "TRANSStandKneel"}},
          {{"exercise:", "Inherited"}}});
    // The default record takes only the repetition animation.
    EXPECT_EQ(CExerciseDB::GetDefaultExercise()->m_iRepAnim, Anim("Squats_Rep"));
    // -1 means that no animation was asked for. That differs from index 0, which a record gets
    // when it asked for one and the table did not hold it.
    EXPECT_EQ(CExerciseDB::GetDefaultExercise()->m_iStartAnim, -1);
    const CExercise& plain = Get(0);
    EXPECT_EQ(plain.m_iStartAnim, Anim("Squats_Start"));
    EXPECT_EQ(plain.m_iRepAnim, Anim("Squats_Rep"));
    EXPECT_EQ(plain.m_iEndAnim, Anim("Squats_End"));
    EXPECT_EQ(plain.m_ucMissingAnims, 0);
    // A base beginning with idle or trans, in any case, is itself the repetition animation, so no
    // "_Rep" is added to it.
    EXPECT_EQ(Get(1).m_iRepAnim, Anim("IdleStandBreath"));
    EXPECT_EQ(Get(2).m_iRepAnim, Anim("TransStandKneel"));
    // Their "_Start" and "_End" do not exist: index 0, marked, never named for playing.
    for (int i : {1, 2}) {
        EXPECT_EQ(Get(i).m_iStartAnim, 0);
        EXPECT_EQ(Get(i).m_iEndAnim, 0);
        // Index 0 is also a real table entry, the placeholder, so the number alone cannot say that
        // a clip is missing. These bits carry that, and szGetName returns null for a marked clip.
        EXPECT_EQ(Get(i).m_ucMissingAnims, CExercise::MISSING_START | CExercise::MISSING_END);
        EXPECT_EQ(Get(i).szGetName(2), nullptr);
        EXPECT_NE(Get(i).szGetName(3), nullptr);
        EXPECT_EQ(Get(i).szGetName(4), nullptr);
    }
    EXPECT_EQ(Get(3).m_iRepAnim, Anim("Squats_Rep"));
    // The record inherits the default's repetition clip but has no base of its own, so its start
    // stays unset. A record that wants a start and an end has to name its own "anim:".
    EXPECT_EQ(Get(3).m_iStartAnim, -1);
}

TEST_F(ExerciseFile, MissingAnimationsStayIndexZeroAndAreNeverPlayed) {
    // The base "Nothing" matches no clip, so all three lookups fail. Tempo and sets are given to
    // make the beat arithmetic run with nothing to measure.
    Load({{"tempo:", "4"}, {"sets:", "2"}}, {{{"exercise:", "Ghost"}, {"anim:", "Nothing"}}});
    const CExercise& e = Get(0);
    EXPECT_EQ(e.m_iStartAnim, 0);
    EXPECT_EQ(e.m_iRepAnim, 0);
    EXPECT_EQ(e.m_iEndAnim, 0);
    EXPECT_EQ(e.m_ucMissingAnims, CExercise::MISSING_START | CExercise::MISSING_REP | CExercise::MISSING_END);
    for (int variant : {2, 3, 4}) EXPECT_EQ(Get(0).szGetName(variant), nullptr) << variant;
    // Entry 0's length counts nowhere: no beats, and a duration from the reference tempo.
    EXPECT_EQ(e.m_iStartBeats, 0);
    EXPECT_EQ(e.m_iEndBeats, 0);
    EXPECT_TRUE(std::isfinite(e.fGetDuration()));
    // The trace holds the exercise's name at the end of a line, so a missing clip can be followed
    // back to its record.
    EXPECT_NE(trace.find("Ghost\n"), std::string::npos) << trace;
}

// ---- Cues ------------------------------------------------------------------------------------

TEST_F(ExerciseFile, SetupCuesAndTheShortForm) {
    // The short cue comes from replacing the "_Setup" ending with "_Short" and looking the result
    // up. A null in the table stands for an id of -1.
    const struct {
        const char* setup;
        const char* focus;
        const char* name;
        const char* longCue;   // null: not found
        const char* shortCue;  // null: not found
    } cases[] = {
        {"Squats_Setup", "cardio", "Squats", "Squats_Setup", "Squats_Short"},
        {"squats_setup", "cardio", "Squats", "Squats_Setup", "Squats_Short"},
        {"Lunge_Setup", "cardio", "Lunge", "Lunge_Setup", nullptr},  // no "_Short" form in the table
        {"Nope_Setup", "cardio", "Nope", nullptr, nullptr},
        {"Hi", "cardio", "Short Text", "Hi", "Hi"},  // too short to carry the suffix
        {"SunSal_Setup", "yoga", "Sun Salutation I", "SunSal_Setup", "SunSal_Setup"},
        {"SunSal_Setup", "yoga", "Tree", "SunSal_Setup", "SunSal_Short"},
    };
    std::vector<ExerciseRecordText> records;
    // Records are written in the order of the cases, so the exercise index and the case index are
    // the same in the loop below.
    for (const auto& c : cases) records.push_back({{"exercise:", c.name}, {"focus:", c.focus}, {"setupcue:", c.setup}});
    Load({}, records);
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        const auto& c = cases[i];
        EXPECT_EQ(Get(i).m_iLongSetupCue, c.longCue ? Sound(c.longCue) : -1) << c.name;
        EXPECT_EQ(Get(i).m_iShortSetupCue, c.shortCue ? Sound(c.shortCue) : -1) << c.name;
    }
    // Sound gives -1 for an unknown name too, so the comparisons above could agree on -1 without
    // any cue being found. This line rules that out for the first case.
    EXPECT_GE(Get(0).m_iShortSetupCue, 0);
}

// The value is a stem to which the digits 1 to 4 are added, so "Squats_Rep" gives Squats_Rep1 to
// Squats_Rep4.
TEST_F(ExerciseFile, RepetitionAndFormCuesAreNumberedOneToFour) {
    Load({}, {{{"exercise:", "A"}, {"repcue:", "Squats_Rep"}, {"formcue:", "Squats_Form"}}});
    const CExercise& e = Get(0);
    const int rep[] = {Sound("Squats_Rep1"), Sound("Squats_Rep2"), Sound("Squats_Rep3"), Sound("Squats_Rep4")};
    // The third form cue is missing from the table and stays -1 in its own slot. The fourth does
    // not move up to fill the gap.
    const int form[] = {Sound("Squats_Form1"), Sound("Squats_Form2"), -1, Sound("Squats_Form4")};
    for (int i = 0; i < 4; ++i) {
        EXPECT_GE(rep[i], 0);
        EXPECT_EQ(e.m_aiRepCues[i], rep[i]) << i;
        EXPECT_EQ(e.m_aiFormCues[i], form[i]) << i;
    }
}

// ---- Dance steps and turns ---------------------------------------------------------------------

TEST_F(ExerciseFile, DanceSteps) {
    Load({{"dance:", "u u u"}},
         {{{"exercise:", "Steps"}, {"dance:", "u 0 rl"}},
          {{"exercise:", "Cleared"}, {"dance:", "none"}},
          {{"exercise:", "Inherited"}},
          {{"exercise:", "Empty Steps"}, {"dance:", "0 0  0"}},
          {{"exercise:", "All Ways"}, {"dance:", "UDLRx"}}});
    // Each step is a set of bits, one for each direction. "u" gives 1, "rl" gives two bits that
    // add up to 10, and a "0" holds its place as an empty step, so the third word lands in slot 2.
    const unsigned char expected[] = {1, 0, 10};
    const CExercise& steps = Get(0);
    EXPECT_TRUE(steps.m_bIsDance);
    for (int i = 0; i < CExercise::NUM_DANCE_STEPS; ++i)
        EXPECT_EQ(steps.m_aucDanceSteps[i], i < 3 ? expected[i] : 0) << i;
    EXPECT_FALSE(Get(1).m_bIsDance);
    // "none" has to clear the steps copied from the default record as well as the flag.
    for (unsigned char step : Get(1).m_aucDanceSteps) EXPECT_EQ(step, 0);
    EXPECT_TRUE(Get(2).m_bIsDance);
    EXPECT_EQ(Get(2).m_aucDanceSteps[2], 1);
    // Three steps were given, but all are empty, so the record does not count as a dance although
    // the default does.
    EXPECT_FALSE(Get(3).m_bIsDance);
    // All four directions together give 1 + 2 + 4 + 8 = 15. The letters ignore case and the
    // unknown x adds nothing.
    EXPECT_EQ(Get(4).m_aucDanceSteps[0], 15);
    // No record here sets a focus, so membership in the dance category follows from the steps
    // alone.
    EXPECT_TRUE(CExerciseDB::bIsInCategory(&Get(0), EXCAT_DANCE));
    EXPECT_FALSE(CExerciseDB::bIsInCategory(&Get(1), EXCAT_DANCE));
}

TEST_F(ExerciseFile, TurnAndEquipmentSides) {
    Load({{"pose:", "standing"}, {"animfix:", "R"}, {"equipfix:", "L"}},
         {{{"exercise:", "Back Right"}, {"animfix:", "BR"}, {"equipfix:", "bl"}},
          {{"exercise:", "Unknown"}, {"animfix:", "Sideways"}, {"equipfix:", "Up"}},
          {{"exercise:", "Kneeling"}, {"pose:", "kneeling"}, {"animfix:", "L"}},
          {{"exercise:", "No Turn"}, {"animfix:", "None"}, {"equipfix:", "NONE"}}});
    const CExercise& br = Get(0);
    // The side picks a pair of clips: one that turns away at the start and one that turns back the
    // opposite way at the end. For BR that is a step back to the right and a step forward to the
    // left.
    EXPECT_EQ(br.m_iAnimFixSide, EXSIDE_BR);
    EXPECT_EQ(br.m_iAnimFixStart, Anim("stepback_turnright"));
    EXPECT_EQ(br.m_iAnimFixEnd, Anim("stepforward_turnleft_toidle"));
    EXPECT_EQ(br.m_iEquipFixSide, EXSIDE_BL);
    // Text outside the five keeps the default record's side.
    EXPECT_EQ(Get(1).m_iAnimFixSide, EXSIDE_R);
    EXPECT_EQ(Get(1).m_iAnimFixStart, Anim("turnright"));
    EXPECT_EQ(Get(1).m_iAnimFixEnd, Anim("turnleft_to_idle"));
    EXPECT_EQ(Get(1).m_iEquipFixSide, EXSIDE_L);
    // The pose is part of the choice: the same kind of turn uses the knee_ clips when the record
    // kneels, even though the default record is standing.
    EXPECT_EQ(Get(2).m_iAnimFixStart, Anim("knee_turnleft"));
    EXPECT_EQ(Get(2).m_iAnimFixEnd, Anim("knee_turnright_toidle"));
    EXPECT_EQ(Get(3).m_iAnimFixSide, EXSIDE_NONE);
    // An explicit none removes the inherited side. With no clip left, the index is -1 and the
    // duration below is 0.
    EXPECT_EQ(Get(3).m_iAnimFixStart, -1);
    EXPECT_EQ(Get(3).m_iEquipFixSide, EXSIDE_NONE);
    // The durations are the lengths of the two clips in kAnims: turnright lasts 1 s and
    // turnleft_to_idle 1.25 s.
    EXPECT_FLOAT_EQ(Get(1).fGetAnimFixStartDuration(), 1.0f);
    EXPECT_FLOAT_EQ(Get(1).fGetAnimFixEndDuration(), 1.25f);
    EXPECT_EQ(Get(3).fGetAnimFixStartDuration(), 0.0f);
}

// ---- Beats, repetitions and durations ------------------------------------------------------------

TEST_F(ExerciseFile, RepetitionsFillTheSets) {
    // The default record's "anim:" gives only the repetition animation: each record names its own.
    Load({{"sets:", "2"}, {"tempo:", "4"}, {"focus:", "quads"}},
         {{{"exercise:", "Squats"}, {"anim:", "Squats"}},
          {{"exercise:", "jump jacks"}, {"anim:", "Squats"}},
          {{"exercise:", "Counted"}, {"anim:", "Squats"}, {"reps:", "5"}},
          {{"exercise:", "Jumps"}, {"anim:", "Jumps"}, {"tempo:", "2"}, {"sets:", "1"}}});
    const CExercise& squats = Get(0);
    EXPECT_EQ(squats.m_iStartBeats, 4);
    EXPECT_EQ(squats.m_iEndBeats, 4);
    EXPECT_FLOAT_EQ(squats.m_fStartTempo, 128.0f);
    EXPECT_FLOAT_EQ(squats.m_fRepTempo, 128.0f);
    // A set is 32 beats, so two sets are 64. The 4-beat start and 4-beat end come out of that
    // room, which leaves 56 beats, or 14 repetitions of 4 beats.
    EXPECT_EQ(squats.m_iReps, (64 - 8) / 4);
    // The 14 repetitions already cover both sets, so the count is folded to 1. Keeping 2 would
    // count the same work twice.
    EXPECT_EQ(squats.m_iSets, 1);
    // 14 * 4 + 8 = 64 beats, which is 30 s at 128 beats a minute.
    EXPECT_NEAR(squats.fGetDuration(), 16 * 4 * kBeat, 1e-4);  // two 32-beat sets
    const CExercise& group = Get(1);
    // This name, matched without regard to case, puts the start and end outside the sets. All 64
    // beats go to repetitions, giving 16, and the whole lasts 72 beats or 33.75 s.
    EXPECT_EQ(group.m_iReps, 64 / 4);
    EXPECT_NEAR(group.fGetDuration(), (4 + 64 + 4) * kBeat, 1e-4);
    const CExercise& counted = Get(2);
    // A count given in the file is kept, and the sets are then left at 2. The duration covers one
    // pass: 4 + 20 + 4 = 28 beats, not multiplied by the sets.
    EXPECT_EQ(counted.m_iReps, 5);
    EXPECT_EQ(counted.m_iSets, 2);
    EXPECT_NEAR(counted.fGetDuration(), (4 + 20 + 4) * kBeat, 1e-4);
    // One set of 32 beats less 8 for start and end leaves 24, or 12 repetitions of 2 beats. The
    // clip is also 2 beats long, so the tempo stays 128.
    EXPECT_EQ(Get(3).m_iReps, (32 - 8) / 2);
    EXPECT_FLOAT_EQ(Get(3).m_fRepTempo, 128.0f);
    EXPECT_EQ(trace.find("BAD!"), std::string::npos) << trace;
}

TEST_F(ExerciseFile, BeatStructuresThatDoNotFitTheBarsAreReported) {
    Load({{"sets:", "2"}},
         {{{"exercise:", "Odd"}, {"anim:", "Squats"}, {"tempo:", "5"}, {"focus:", "quads"}},
          {{"exercise:", "Long Cardio"}, {"anim:", "Squats"}, {"tempo:", "28"}, {"focus:", "cardio"}, {"sets:", "4"}}});
    // In the message bps, bpr and bpe are the beats of the start, of one repetition and of the
    // end.
    EXPECT_NE(trace.find("BAD! CExercise 'Odd' has bps=4 bpr=5 bpe=4\n"), std::string::npos) << trace;
    EXPECT_NE(trace.find("CARDIO BAD! CExercise 'Long Cardio' has bps=4 bpr=28 bpe=4\n"), std::string::npos)
        << trace;
    // The record is reported but still loaded. Integer division gives 11 repetitions, which fill
    // 55 of the 56 beats.
    EXPECT_EQ(Get(0).m_iReps, 56 / 5);
}

// A zero tempo, zero-length animations or no sets never divide by zero.
TEST_F(ExerciseFile, DegenerateBeatStructuresStayFinite) {
    // Each record takes away a different divisor or count: the beats of a repetition, the clip
    // lengths, the sets, and the clips altogether. The sets of 2 come from the default except
    // where a record sets 0.
    Load({{"sets:", "2"}},
         {{{"exercise:", "No Tempo"}, {"anim:", "Squats"}, {"tempo:", "0"}},
          {{"exercise:", "Zero Length"}, {"anim:", "Zero"}, {"tempo:", "4"}},
          {{"exercise:", "No Sets"}, {"anim:", "Squats"}, {"tempo:", "4"}, {"sets:", "0"}},
          {{"exercise:", "No Animation"}, {"tempo:", "4"}}});
    for (int i = 0; i < 4; ++i) {
        const CExercise& e = Get(i);
        EXPECT_TRUE(std::isfinite(e.fGetDuration())) << e.m_szName;
        EXPECT_GE(e.fGetDuration(), 0.0f) << e.m_szName;
        EXPECT_GE(e.m_iReps, 1) << e.m_szName;
        // A tempo is beats divided by clip length, so a clip of zero length is the case that could
        // give infinity here.
        EXPECT_TRUE(std::isfinite(e.m_fStartTempo) && std::isfinite(e.m_fRepTempo) && std::isfinite(e.m_fEndTempo));
    }
    // The repetition count never drops below 1, even with no beats to divide by. At 0 beats each,
    // that repetition adds nothing to the duration.
    EXPECT_EQ(Get(0).m_iReps, 1);
    EXPECT_NEAR(Get(0).fGetDuration(), 8 * kBeat, 1e-4);  // start and end only
    EXPECT_EQ(Get(1).m_iStartBeats, 0);
    // With no length to measure, the tempo is set to 0 instead of 4 beats divided by 0 s.
    EXPECT_EQ(Get(1).m_fRepTempo, 0.0f);
}

TEST_F(ExerciseFile, SetDurationFitsTheRepetitions) {
    Load({}, {{{"exercise:", "Squats"}, {"anim:", "Squats"}, {"tempo:", "4"}, {"reps:", "3"}}});
    CExercise& e = Get(0);
    // 30 s at 128 beats a minute is 64 beats. Less 8 for start and end, 56 beats hold 14
    // repetitions of 4, replacing the 3 from the file.
    e.SetDuration(30.0f);
    EXPECT_EQ(e.m_iReps, 14);
    EXPECT_NEAR(e.fGetDuration(), 30.0f, 1e-4);
    // Less than one repetition's room: one repetition and the shortest duration.
    e.SetDuration(1.0f);
    EXPECT_EQ(e.m_iReps, 1);
    // The shortest form is 4 + 4 + 4 = 12 beats, or 5.625 s, so the result can be longer than the
    // time asked for. A negative time ends at the same single repetition.
    EXPECT_NEAR(e.fGetDuration(), 12 * kBeat, 1e-4);
    e.SetDuration(-50.0f);
    EXPECT_EQ(e.m_iReps, 1);
}

TEST_F(ExerciseFile, RestsAndDoubleRepetitions) {
    Load({{"diff:", "medium"}},
         {{{"exercise:", "Chest Press"}, {"focus:", "chest"}, {"rest:", "0"}},
          {{"exercise:", "Run"}, {"focus:", "cardio"}, {"rest:", "0"}},
          {{"exercise:", "Long Rest"}, {"focus:", "cardio"}, {"rest:", "2"}},
          {{"exercise:", "GRAPEVINE"}, {"focus:", "cardio"}},
          {{"exercise:", "Hops"}, {"focus:", "cardio"}},
          {{"exercise:", "Cross Country"}, {"focus:", "cardio"}, {"diff:", "high"}}});
    // The rest is counted in units of 15 s. The file says 0, but the chest focus counts as
    // strength and raises it to 1, while the cardio record below keeps its 0.
    EXPECT_EQ(Get(0).m_iRest, 1);  // strength exercises rest at least 15 s
    EXPECT_FLOAT_EQ(Get(0).fGetRestTime(), 15.0f);
    EXPECT_EQ(Get(1).m_iRest, 0);
    EXPECT_EQ(Get(1).fGetRestTime(), 0.0f);
    EXPECT_FLOAT_EQ(Get(2).fGetRestTime(), 30.0f);
    EXPECT_FALSE(Get(0).m_bDoubleReps);
    EXPECT_EQ(Get(0).m_iDoubleRepSets, 1);
    EXPECT_EQ(Get(0).m_iDoubleRepDifficulty, 3);
    // The name decides this, again without regard to case. The record has the same focus as others
    // here and no key that asks for it.
    EXPECT_TRUE(Get(3).m_bDoubleReps);
    EXPECT_EQ(Get(3).m_iDoubleRepDifficulty, 4);  // raised
    EXPECT_TRUE(Get(4).m_bDoubleReps);
    EXPECT_EQ(Get(4).m_iDoubleRepDifficulty, 3);  // not raised
    // The difficulty scale ends at 5, so an exercise that is already high keeps its value.
    EXPECT_EQ(Get(5).m_iDoubleRepDifficulty, 5);  // 5 stays
}

// ---- Failures --------------------------------------------------------------------------------

TEST_F(ExerciseFile, MissingFileIsReported) {
    // The other two tables are present, so the single error expected below can only be about the
    // exercise table.
    WriteGameData("skelAnims.txt", SkelAnimsText(kAnims));
    WriteGameData("SpeechHeader.txt", SpeechHeaderText(kSpeech));
    Mount();
    CExerciseDB::Init();
    ASSERT_EQ(errors.size(), 1u);
    // rfind with position 0 asks whether the text starts with this. The source line number that
    // follows is left out, so edits to exercisedb.cpp do not break the test.
    EXPECT_EQ(errors[0].rfind("Can't load exercices file.\n(file: exercisedb.cpp line: ", 0), 0u) << errors[0];
    EXPECT_EQ(CExerciseDB::m_iNumExercises, 0);
    EXPECT_EQ(CExerciseDB::m_yoga_corpse, nullptr);
    // The user is told which file, before the error stops the program.
    EXPECT_EQ(notices, "data/gamedata/exercises.txt: the exercise table is missing\n");
}

// An empty file, or one without a record line, loads no exercise and says so in one line.
TEST_F(ExerciseFile, AnEmptyTableIsTold) {
    // The third text has only a default record and the second has no dash at all, so both count as
    // holding no exercise. An empty table is a notice, not an error.
    for (const char* text : {"", "exercise: No Dash\nsets: 2\n", "-\nsets: 2\n", "\x01\xff garbage"}) {
        // Unload also runs before the first Load, so the Finish calls have to work with nothing
        // loaded.
        Unload();
        notices.clear();
        Load(text);
        EXPECT_EQ(CExerciseDB::m_iNumExercises, 0);
        EXPECT_EQ(notices, "data/gamedata/exercises.txt: the exercise table holds no exercise\n") << text;
        EXPECT_TRUE(errors.empty());
    }
}

// A number the game cannot compute with refuses its record, named with its line and field; the
// other records load. Before, atoi wrapped and the beat arithmetic overflowed.
TEST_F(ExerciseFile, ARecordWithANumberTheGameCannotUseIsRefused) {
    // The values probe the reader from several sides: one past each limit, numbers too large for
    // an int, trailing letters, hexadecimal, and nan. The limit of 7680 equals 240 sets of 32
    // beats.
    const struct {
        const char* key;
        const char* value;
        const char* why;
    } cases[] = {
        {"sets:", "-1", "sets: -1 is not 0 to 240 sets"},
        {"sets:", "241", "sets: 241 is not 0 to 240 sets"},
        {"sets:", "99999999999999999999", "sets: 99999999999999999999 is not 0 to 240 sets"},
        {"reps:", "7681", "reps: 7681 is not 0 to 7680 repetitions"},
        {"reps:", "12x", "reps: 12x is not 0 to 7680 repetitions"},
        {"tempo:", "2147483648", "tempo: 2147483648 is not 0 to 7680 beats a repetition"},
        {"tempo:", "-4", "tempo: -4 is not 0 to 7680 beats a repetition"},
        {"rest:", "241", "rest: 241 is not 0 to 240 rests of 15 s"},
        {"rest:", "0x10", "rest: 0x10 is not 0 to 240 rests of 15 s"},
        {"timing:", "1e10", "timing: 1e10 is not a number from -3600 to 3600"},
        {"timing:", "nan", "timing: nan is not a number from -3600 to 3600"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.value);
        Unload();
        // The notice is compared as a whole below, so the text of the case before has to go first.
        notices.clear();
        Load({{"sets:", "2"}}, {{{"exercise:", "Before"}, {"anim:", "Squats"}, {"tempo:", "4"}},
                                {{"exercise:", "Bad"}, {"anim:", "Squats"}, {c.key, c.value}, {"tempo:", "4"}},
                                {{"exercise:", "After"}, {"anim:", "Squats"}, {"tempo:", "4"}}});
        ASSERT_EQ(CExerciseDB::m_iNumExercises, 2);
        EXPECT_STREQ(Get(0).m_szName, "Before");
        // The record after the refused one moves up to index 1. Indices count the accepted
        // exercises, not the records in the file.
        EXPECT_STREQ(Get(1).m_szName, "After");
        EXPECT_EQ(Get(1).m_iReps, (64 - 8) / 4);  // the refused record left nothing behind
        EXPECT_EQ(notices, std::string("data/gamedata/exercises.txt:10: exercise 'Bad' refused: ") + c.why + "\n");
        EXPECT_TRUE(errors.empty());
    }
    // The greatest values are used without overflow.
    Unload();
    notices.clear();
    Load({}, {{{"exercise:", "Longest"}, {"anim:", "Squats"}, {"sets:", "240"}, {"tempo:", "7680"}, {"rest:", "240"}}});
    ASSERT_EQ(CExerciseDB::m_iNumExercises, 1);
    // 240 sets are 7680 beats. Less 8 for start and end, 7672 beats do not hold one repetition of
    // 7680, so the count is raised from 0 to 1.
    EXPECT_EQ(Get(0).m_iReps, 1);
    EXPECT_FLOAT_EQ(Get(0).fGetRestTime(), 3600.0f);
    EXPECT_TRUE(notices.empty()) << notices;
}

// A refused default record gives way to the reset values, which every exercise then copies.
TEST_F(ExerciseFile, ARefusedDefaultRecordLeavesTheResetValues) {
    Load({{"sets:", "2"}, {"tempo:", "-1"}}, {{{"exercise:", "Squats"}, {"anim:", "Squats"}, {"reps:", "3"}}});
    ASSERT_EQ(CExerciseDB::m_iNumExercises, 1);
    // The valid "sets: 2" is dropped along with the bad tempo: a record is refused as a whole. The
    // exercise gives its own repetitions, so no sets are derived and the reset value of -1 shows
    // through.
    EXPECT_EQ(Get(0).m_iSets, -1);
    EXPECT_EQ(Get(0).m_iTempo, 0);
    EXPECT_EQ(notices, "data/gamedata/exercises.txt:3: the default record 'default' refused: tempo: -1 is not 0 to "
                       "7680 beats a repetition\n");
}

TEST_F(ExerciseFile, MoreThan550ExercisesAreRefused) {
    // The opening dash is the default record, which does not count towards the limit of 550.
    std::string text = "-\n";
    for (int i = 0; i < 550; ++i) text += "-\nexercise: E" + std::to_string(i) + "\n";
    Load(text);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(CExerciseDB::m_iNumExercises, 550);
    Unload();
    Load(text + "-\nexercise: One Too Many\n");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("Too many exercises in data/gamedata/exercises.txt: 551, at most 550.\n", 0), 0u)
        << errors[0];
    // One exercise too many empties the whole table. It does not keep the first 550, so even E0
    // cannot be found.
    EXPECT_EQ(CExerciseDB::m_iNumExercises, 0);
    EXPECT_EQ(CExerciseDB::poGetExercise("E0"), nullptr);
}

// ---- Names ---------------------------------------------------------------------------------------

TEST_F(ExerciseFile, NamesBuiltFromARecord) {
    Load({}, {{{"exercise:", "Lat Raise"},
               {"anim:", "Squats"},
               {"setupcue:", "Squats_Setup"},
               {"pose:", "standing"},
               {"animfix:", "R"}}});
    CExercise& e = Get(0);
    // Variants 2 to 4 name the clips, 5 and 6 the cues, and 10 to 13 the turn clips with and
    // without their folder. Numbers without a name, negative ones included, give null.
    const struct {
        int variant;
        const char* text;  // null: no name
    } cases[] = {
        {0, "LAT RAISE"},
        {1, nullptr},
        {2, "EXERCISES/SQUATS_START"},
        {3, "EXERCISES/SQUATS_REP"},
        {4, "EXERCISES/SQUATS_END"},
        {5, "SQUATS_SETUP"},
        {6, "SQUATS_SHORT"},
        {7, "C_LAT RAISE_P_02"},
        {8, "C_LAT RAISE_IS"},
        {9, "Lat Raise"},
        {10, "EXERTRANSITIONS/TURNRIGHT"},
        {11, "EXERTRANSITIONS/TURNLEFT_TO_IDLE"},
        {12, "TURNRIGHT"},
        {13, "TURNLEFT_TO_IDLE"},
        {14, nullptr},
        {-1, nullptr},
    };
    for (const auto& c : cases) {
        // The pointer leads into a buffer that the next call overwrites, so each name is compared
        // before another is asked for.
        const char* name = e.szGetName(c.variant);
        if (!c.text)
            EXPECT_EQ(name, nullptr) << c.variant;
        else
            EXPECT_STREQ(name, c.text) << c.variant;
    }
}

TEST(ExerciseNames, PosePrefixesTurnsAndCase) {
    // A bare record is enough here: the turn names are built from the pose and side fields alone,
    // without looking anything up in the animation table.
    CExercise e;
    std::strcpy(e.m_szName, "Caf\xe9 Squat");
    // Kneeling puts KNEE_ before the turn and sitting puts SIT_, while standing adds nothing. BL
    // has no turn name, so only the prefix is left, which is why the kneeling BL row gives a bare
    // KNEE_.
    const struct {
        eExPose pose;
        int side;
        const char* turn;  // variant 12
        const char* back;  // variant 13
    } cases[] = {
        {EXPOSE_STANDING, EXSIDE_R, "TURNRIGHT", "TURNLEFT_TO_IDLE"},
        {EXPOSE_KNEELING, EXSIDE_L, "KNEE_TURNLEFT", "KNEE_TURNRIGHT_TOIDLE"},
        {EXPOSE_SITTING, EXSIDE_BR, "SIT_STEPBACK_TURNRIGHT", "SIT_STEPFORWARD_TURNLEFT_TOIDLE"},
        {EXPOSE_STANDING, EXSIDE_BL, "", ""},
        {EXPOSE_BALLSIT, EXSIDE_NONE, "", ""},
        {EXPOSE_KNEELING, EXSIDE_BL, "KNEE_", "KNEE_"},
    };
    for (const auto& c : cases) {
        e.m_ePose = c.pose;
        e.m_iAnimFixSide = c.side;
        EXPECT_STREQ(e.szGetName(12), c.turn);
        EXPECT_STREQ(e.szGetName(13), c.back);
        // Both sides are compared as strings, so a side without a turn gives the folder part
        // alone, not null.
        EXPECT_EQ(std::string(e.szGetName(10)), std::string("EXERTRANSITIONS/") + c.turn);
    }
    // Bytes from 0x80 stay as they are; variant 9 keeps the case.
    EXPECT_STREQ(e.szGetName(0), "CAF\xe9 SQUAT");
    EXPECT_STREQ(e.szGetName(9), "Caf\xe9 Squat");
    // One shared buffer: two calls in a row return it holding the second text.
    char* first = e.szGetName(0);
    char* second = e.szGetName(9);
    EXPECT_EQ(first, second);
    EXPECT_STREQ(first, "Caf\xe9 Squat");
    // No tables loaded: no animation or cue to name.
    EXPECT_EQ(e.szGetName(3), nullptr);
    EXPECT_EQ(e.szGetName(5), nullptr);
}

TEST(ExerciseNames, ReplaceString) {
    // Only the first match is replaced, as "Left Lunge Left" shows. A search text of two
    // characters must begin within the last three characters of the source, so that " R" matches a
    // side marker at the end and not a word inside the name.
    const struct {
        const char* src;
        const char* find;
        const char* repl;
        const char* result;  // null: no replacement
    } cases[] = {
        {"Quad Stretch Left", "Left", "Right", "Quad Stretch Right"},
        {"Left Lunge Left", "Left", "Right", "Right Lunge Left"},
        {"Plank", "Left", "Right", nullptr},
        {"Lunge R", " R", " L", "Lunge L"},
        {"X RX", " R", " L", "X LX"},        // starts within the last three characters
        {"X RXY", " R", " L", nullptr},      // starts four before the end
        {"Lunge R Side", " R", " L", nullptr},
        {"Side R Lunge", " R ", " L ", "Side L Lunge"},  // three characters: anywhere
    };
    for (const auto& c : cases) {
        // Filled beforehand so that a result compared below must have been written by the call.
        char dst[CExercise::NAME_SIZE] = "untouched";
        char* out = szReplaceString(c.src, c.find, c.repl, dst);
        if (!c.result) {
            EXPECT_EQ(out, nullptr) << c.src;
        } else {
            EXPECT_EQ(out, dst) << c.src;
            EXPECT_STREQ(dst, c.result) << c.src;
        }
    }
    // The result is cut to the destination.
    char small[8];
    // "Stretch Right" needs 14 bytes with its terminator. The buffer has 8, so 7 characters and
    // the terminator fit.
    EXPECT_STREQ(szReplaceString("Stretch Left", "Left", "Right", small, sizeof small), "Stretch");
}

// ---- Tables ------------------------------------------------------------------------------------------

TEST(ExerciseTokens, TablesIgnoreCaseAndUnknownTokensGiveMinusOne) {
    // Each type has its own table, so "cardio" is unknown as equipment. A token has to match a
    // whole entry: "front" and "front shoulder" are both listed, but "shoulder" alone is not.
    // Different tokens may share a value, as the two ballsit forms do.
    const struct {
        const char* token;
        eEnumType type;
        int value;
    } cases[] = {
        {"LOW", ENUM_DIFFICULTY, 1},
        {"mediumHigh", ENUM_DIFFICULTY, 4},
        {"high", ENUM_DIFFICULTY, 5},
        {"extreme", ENUM_DIFFICULTY, -1},
        {"none", ENUM_EQUIPMENT, 0},
        {"BallAndWeights", ENUM_EQUIPMENT, 5},
        {"stepandweights", ENUM_EQUIPMENT, 4},
        {"cardio", ENUM_EQUIPMENT, -1},
        {"front", ENUM_FOCUS, 4},
        {"FRONT SHOULDER", ENUM_FOCUS, 4},
        {"Medial Shoulder", ENUM_FOCUS, 5},
        {"rear", ENUM_FOCUS, 6},
        {"coolflex", ENUM_FOCUS, 18},
        {"Hamstrings", ENUM_FOCUS, 11},
        {"shoulder", ENUM_FOCUS, -1},
        {"", ENUM_FOCUS, -1},
        {"kneeling", ENUM_POSE, 0},
        {"STANDING", ENUM_POSE, 4},
        {"ballsitbands", ENUM_POSE, 2},
        {"ballsitweights", ENUM_POSE, 2},
        {"lying", ENUM_POSE, -1},
        {"none", ENUM_METACATEGORY, 0},
        {"Situps", ENUM_METACATEGORY, 3},
        {"lunges", ENUM_METACATEGORY, 2},
    };
    for (const auto& c : cases) EXPECT_EQ(iTokenToEnum(c.token, c.type), c.value) << c.token;
    EXPECT_EQ(iTokenToEnum(nullptr, ENUM_FOCUS), -1);
    // A type outside the known tables gives -1 like an unknown token does.
    EXPECT_EQ(iTokenToEnum("low", static_cast<eEnumType>(9)), -1);
    EXPECT_FALSE(bTokenToBool("0"));
    EXPECT_TRUE(bTokenToBool("2"));
    // The token is read as a number, so any nonzero number is true and a word is false.
    EXPECT_FALSE(bTokenToBool("yes"));
    EXPECT_EQ(range(7, 1, 5), 5);
    EXPECT_EQ(range(-3, 1, 5), 1);
    EXPECT_EQ(range(3, 1, 5), 3);
}

TEST(ExerciseTokens, FocusMaps) {
    // focus: category, goal area, body area, strength, no rest
    const struct {
        // Rows are in the order of the focus values, so a new focus needs its row at the matching
        // place. -1 means that the focus has no goal or no body area. No row is both a strength
        // exercise and one without rest.
        int category, goal, area;
        bool strength, noRest;
    } expected[EXFOCUS_COUNT] = {
        {2, 1, 0, false, true},   {4, 1, 2, true, false},   {5, 2, 1, true, false},   {6, 2, 1, true, false},
        {7, 2, 1, true, false},   {7, 2, 1, true, false},   {7, 2, 1, true, false},   {8, 2, 1, true, false},
        {9, 2, 1, true, false},   {10, 3, 2, true, false},  {3, 4, 3, true, false},   {3, 4, 3, true, false},
        {3, 4, 3, true, false},   {3, 4, 3, true, false},   {11, 5, -1, false, false}, {0, -1, 4, false, true},
        {0, -1, -1, false, false}, {12, -1, -1, false, false}, {12, -1, -1, false, false},
    };
    // One record serves every row, since both predicates are checked here by changing the focus
    // alone.
    CExercise e;
    for (int f = 0; f < EXFOCUS_COUNT; ++f) {
        const eExFocus focus = static_cast<eExFocus>(f);
        e.m_eFocus = focus;
        EXPECT_EQ(eFocusToAICategory(focus), expected[f].category) << f;
        EXPECT_EQ(eFocusToGoal(focus), expected[f].goal) << f;
        EXPECT_EQ(eFocusToArea(focus), expected[f].area) << f;
        EXPECT_EQ(bIsStrengthExercise(&e), expected[f].strength) << f;
        EXPECT_EQ(bIsNoRestExercise(&e), expected[f].noRest) << f;
    }
    EXPECT_EQ(eFocusToAICategory(EXFOCUS_NONE), EXCAT_NONE);
    // The goal of a category is a table of its own and can differ from that of a focus in it:
    // focus 17 maps to category 12 and has no goal, while category 12 has goal 1.
    const int goals[EXCAT_COUNT] = {1, -1, 1, 4, 1, 2, 2, 2, 2, 2, 3, 5, 1};
    for (int c = 0; c < EXCAT_COUNT; ++c) EXPECT_EQ(eAICategoryToGoal(static_cast<eExAICategory>(c)), goals[c]) << c;
}

TEST(ExerciseTokens, CategoryTests) {
    // The focus alone does not settle membership. Stretches are kept out of the cooldown category,
    // and the corpse, the yoga flow and the mountain pose out of yoga, by their names.
    const struct {
        const char* name;
        eExFocus focus;
        eExAICategory category;
        bool in;
    } cases[] = {
        {"Slow March", EXFOCUS_COOLDOWN, EXCAT_COOLDOWN, true},
        {"quad stretch left", EXFOCUS_COOLFLEX, EXCAT_COOLDOWN, false},
        {"Hamstring Stretch", EXFOCUS_COOLFLEX, EXCAT_COOLDOWN, false},
        {"Tree Pose", EXFOCUS_YOGA, EXCAT_YOGA, true},
        {"Sun Salutation I", EXFOCUS_YOGA, EXCAT_YOGA, true},
        {"CORPSE", EXFOCUS_YOGA, EXCAT_YOGA, false},
        {"Yoga Flow 3", EXFOCUS_YOGA, EXCAT_YOGA, false},
        {"Mountain Pose", EXFOCUS_YOGA, EXCAT_YOGA, false},
        {"Rear Fly", EXFOCUS_REAR_SHOULDER, EXCAT_SHOULDERS, true},
        {"Calf Raises", EXFOCUS_CALVES, EXCAT_LOWER_BODY, true},
        {"Bicep Curl", EXFOCUS_BICEP, EXCAT_BICEPS, true},
        {"Bicep Curl", EXFOCUS_BICEP, EXCAT_TRICEPS, false},
        {"Arm Circles", EXFOCUS_WARMFLEX, EXCAT_WARMUP, true},
    };
    CExercise e;
    for (const auto& c : cases) {
        std::strcpy(e.m_szName, c.name);
        e.m_eFocus = c.focus;
        EXPECT_EQ(CExerciseDB::bIsInCategory(&e, c.category), c.in) << c.name;
    }
    std::strcpy(e.m_szName, "Sun Salutation I");
    e.m_eFocus = EXFOCUS_YOGA;
    // The name and the yoga focus are both required. This is the rule that made the Sun Salutation
    // record keep its long cue in the setup cue test.
    EXPECT_TRUE(bUseLongSetupAsShortSetupCue(&e));
    e.m_eFocus = EXFOCUS_COOLFLEX;
    EXPECT_FALSE(bUseLongSetupAsShortSetupCue(&e));
}

TEST(ExerciseRecord, ConstructionValues) {
    // These are the values a record falls back to when neither it nor the default record gives a
    // key, so changing one changes such exercises throughout the table. Ids and sides begin at -1
    // for unset, while equipment begins at 0, which is none.
    const CExercise e;
    EXPECT_STREQ(e.m_szName, "default");
    EXPECT_EQ(e.m_iStartAnim, -1);
    EXPECT_EQ(e.m_aiFormCues[3], -1);
    EXPECT_EQ(e.m_iEquipment, 0);
    EXPECT_EQ(e.m_iBadMisses, 200);
    EXPECT_TRUE(e.m_bSyncMethod);
    EXPECT_TRUE(e.m_bCoachHead);
    EXPECT_FLOAT_EQ(e.m_afCamPos[1], -450.0f);
    EXPECT_FLOAT_EQ(e.m_afCamPos[2], 100.0f);
    EXPECT_FLOAT_EQ(e.m_fZoneSeparation, 0.5f);
    EXPECT_EQ(e.m_iZoneOrientation, 1);
    EXPECT_EQ(e.m_iAnimFixSide, -1);
    EXPECT_EQ(e.m_iEquipFixSide, -1);
}

// ---- The demo disc -----------------------------------------------------------------------------

class DemoDiscExercises : public GameDataDisc {};

TEST_F(DemoDiscExercises, LoadWithoutAnErrorAndCoverEveryKind) {
    MountDemoDisc();
    // The package has to be added before Init, which reads its tables from there. Without it the
    // rest of the test would have nothing to check, so a failure stops here.
    ASSERT_TRUE(CPAKFileMgr::AddPAKFile("data/gamedata/gamedata.pak"));
    CExerciseDB::Init();
    // The message is built only when the check fails, and then the list has a first entry.
    EXPECT_TRUE(errors.empty()) << errors[0];
    EXPECT_EQ(trace.find("BAD!"), std::string::npos) << trace;
    ASSERT_GT(CExerciseDB::m_iNumExercises, 0);
    bool poses[EXPOSE_COUNT] = {}, equipment[6] = {}, categories[EXCAT_COUNT] = {};
    for (int i = 0; i < CExerciseDB::m_iNumExercises; ++i) {
        CExercise& e = *CExerciseDB::poGetExercise(i);
        SCOPED_TRACE(e.m_szName);
        EXPECT_EQ(e.m_ucMissingAnims, 0);
        // Greater than 0 and not merely 0 or more, because index 0 is what a failed lookup leaves
        // behind.
        EXPECT_GT(e.m_iStartAnim, 0);
        EXPECT_GT(e.m_iRepAnim, 0);
        EXPECT_GT(e.m_iEndAnim, 0);
        EXPECT_GE(e.m_iLongSetupCue, 0);
        EXPECT_GE(e.m_iShortSetupCue, 0);
        for (int c = 0; c < CExercise::NUM_CUES; ++c) {
            EXPECT_GE(e.m_aiRepCues[c], 0);
            EXPECT_GE(e.m_aiFormCues[c], 0);
        }
        EXPECT_GE(e.m_iDifficulty, 1);
        EXPECT_GT(e.fGetDuration(), 0.0f);
        EXPECT_NE(e.m_eFocus, EXFOCUS_NONE);
        // A record without a turn side has no turn clips, so their ids are checked only when a
        // side is set.
        if (e.m_iAnimFixSide != EXSIDE_NONE) {
            EXPECT_GE(e.m_iAnimFixStart, 0);
            EXPECT_GE(e.m_iAnimFixEnd, 0);
        }
        // The value is used as an index on the next line, so a negative one has to end the test,
        // not just fail it.
        ASSERT_GE(e.m_ePose, 0);
        poses[e.m_ePose] = true;
        ASSERT_GE(e.m_iEquipment, 0);
        equipment[e.m_iEquipment] = true;
        // A category counts as covered only through an exercise that needs no equipment, so that a
        // user who owns none still finds something in each category.
        for (int c = 0; c < EXCAT_COUNT; ++c)
            if (e.m_iEquipment == EXEQUIP_NONE && CExerciseDB::bIsInCategory(&e, static_cast<eExAICategory>(c)))
                categories[c] = true;
    }
    // Pose 3 is left out, so the demo disc is not required to have an exercise for it.
    for (int p : {0, 1, 2, 4}) EXPECT_TRUE(poses[p]) << "pose " << p;
    for (int q = 0; q < 6; ++q) EXPECT_TRUE(equipment[q]) << "equipment " << q;
    for (int c = 0; c < EXCAT_COUNT; ++c) EXPECT_TRUE(categories[c]) << "category " << c;
    EXPECT_NE(CExerciseDB::m_yoga_corpse, nullptr);
    for (CExercise* e : CExerciseDB::m_yoga_sun_salutations) EXPECT_NE(e, nullptr);
    for (CExercise* e : CExerciseDB::m_yoga_sequences) EXPECT_NE(e, nullptr);
    for (const char* name : {"Jump Jacks", "Basic Step", "Jog In Place"}) {
        const CExercise* e = CExerciseDB::poGetExercise(name);
        ASSERT_NE(e, nullptr) << name;
        // These are group exercises like the jump jacks above: the start and end lie outside the
        // sets, so the repetitions alone make up 2 * 32 beats.
        EXPECT_EQ(e->m_iReps * e->m_iTempo, 64) << name;  // two whole sets
    }
    // The coach's own lines are in the speech table too.
    EXPECT_NE(CQVZSoundData::pcGetRndSpeechName("S_ConvErrorTooFast"), nullptr);
    EXPECT_GE(CQVZSoundData::iGetSoundID("LetsGo"), 0);
}

TEST(FctoolExercises, ListsTheDemoDiscAsTheGameReadsIt) {
    CommandResult r = RunCommand(std::string(FC_FCTOOL) + " exercises --disc " + DemoDiscPath());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("56 exercises, ", 0), 0u) << r.out.substr(0, 200);
    // The block runs from the quoted name to the next line that starts with a hash. If this is the
    // last exercise, find gives npos and substr takes the rest of the output.
    const size_t at = r.out.find("\"Jump Jacks\"\n");
    ASSERT_NE(at, std::string::npos);
    const std::string block = r.out.substr(at, r.out.find("\n#", at) - at);
    EXPECT_NE(block.find("beats start 4, per repetition 2, end 4; tempos 128.00 128.00 128.00 bpm"), std::string::npos)
        << block;
    // 32 repetitions of 2 beats are 64. With 4 beats before and 4 after, 72 beats at 0.46875 s
    // make 33.75 s.
    EXPECT_NE(block.find("sets 1, repetitions 32, rest 0 (0.0 s), duration 33.750 s"), std::string::npos) << block;
    // Cutting the block removed its last line break, so one is added back. The match then ends at
    // the end of the line and proves that no second category follows.
    EXPECT_NE((block + "\n").find("categories cardio\n"), std::string::npos) << block;
}

// Without a disc it reads the demo disc it writes itself (a run of its own: it writes a whole disc).
TEST(FctoolExercises, WithoutADiscListsTheDemoDiscItWrites) {
    // The listing of the given demo disc is the reference. The run without an option has to print
    // exactly the same text.
    const CommandResult r = RunCommand(std::string(FC_FCTOOL) + " exercises --disc " + DemoDiscPath());
    ASSERT_EQ(r.status, 0) << r.err;
    const CommandResult own = RunCommand(std::string(FC_FCTOOL) + " exercises");
    EXPECT_EQ(own.status, 0) << own.err;
    EXPECT_EQ(own.out, r.out);
}

TEST(FctoolExercises, AnEmptyDiscIsAnError) {
    TempDir dir;
    // The directory holds no files, so the tool fails with the same load error that the game
    // raises. The option without a path after it has to fail as well.
    const CommandResult r = RunCommand(std::string(FC_FCTOOL) + " exercises --disc " + dir.Path());
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("Can't load exercices file."), std::string::npos) << r.err;
    EXPECT_NE(RunCommand(std::string(FC_FCTOOL) + " exercises --disc").status, 0);
}

}  // namespace
