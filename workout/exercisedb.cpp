/*
 * Reads the exercise text file into one array of records, works out the beats, tempos, repetitions
 * and durations, and answers lookups by index, name or workout category. Init runs the stages in
 * order: each record starts as a copy of the default record at the head of the file and is changed
 * line by line, derived values follow, and the yoga pieces used by name are located last. The
 * table, its count, the default record and the yoga pointers are static state shared by all
 * callers. The pointers handed out lead into the array and end with Finish.
 */
#include "workout/exercisedb.h"

#include <strings.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "animation/animdb.h"
#include "foundation/error.h"
#include "foundation/pakfile.h"
#include "sound/game/musicmgr.h"
#include "sound/game/sounddata.h"
#include "workout/pose_anims.h"
#include "workout/profile.h"
#include "workout/workoutmgr.h"

CExercise* CExerciseDB::m_poExercises = nullptr;
int CExerciseDB::m_iNumExercises = 0;
// Filled from the first record of the file. LoadExercise_TXT copies it into each exercise before
// reading that exercise's lines, so a key left out there keeps the value given here.
CExercise CExerciseDB::g_default_ex;
// Like the two arrays below, points into m_poExercises and owns nothing; Clear nulls them together
// with the table.
CExercise* CExerciseDB::m_yoga_corpse = nullptr;
CExercise* CExerciseDB::m_yoga_sun_salutations[CExerciseDB::NUM_YOGA_SUN_SALUTATIONS] = {};
CExercise* CExerciseDB::m_yoga_sequences[CExerciseDB::NUM_YOGA_SEQUENCES] = {};

namespace {

const char kExercisePath[] = "data/gamedata/exercises.txt";
constexpr int kTokenSize = 80;  // tokens count up to their first 79 characters
constexpr int kLongValueSize = 256;
constexpr int kBeatsPerSet = 32;

// An exercise that gets m_bDoubleReps, matched by its whole name in any case. bRaiseDifficulty
// makes FixupDoubleReps set the double-rep difficulty one step above the normal one.
struct TDoubleRep {
    const char* szName;
    bool bRaiseDifficulty;
};
const TDoubleRep kDoubleReps[] = {
    {"A Step", false},        {"Across The Top", false}, {"Cross Country", true}, {"Double Heel Jacks", false},
    {"Double Lunges", false}, {"Fast Step Ups", true},   {"Grapevine", true},     {"Hamstring Curl", true},
    {"Heel Jacks", false},    {"Hops", false},           {"Hustle Up Back", true}, {"Knee Ups", false},
    {"Knee Ups Step", false}, {"Out Out In", false},     {"Shuffles", false},     {"Step Touch", false},
    {"Turnstep Step", false},
};

// Exercises whose repetitions fill whole sets, start and end included.
const char* const kGroupExercises[] = {"Jump Jacks", "Basic Step", "Jog In Place"};

const char* const kCooldownExcluded[] = {"Quad Stretch Left", "Quad Stretch Right", "Hamstring Stretch"};
// The flows, both Sun Salutations and Corpse are also fetched by name in InitializeExercises, so
// renaming one in the exercise file means changing it in both places.
const char* const kYogaExcluded[] = {"Yoga Flow 1",        "Yoga Flow 2", "Yoga Flow 3",
                                     "Yoga Flow 4",        "Sun Salutation II", "Sun Salutation III",
                                     "Corpse",             "Long Corpse", "Mountain Pose"};

// Takes the array by reference so that N is deduced; a plain pointer to names would not compile
// here.
template <size_t N>
bool bNameIn(const char* szName, const char* const (&aszNames)[N]) {
    for (const char* szEntry : aszNames)
        if (strcasecmp(szName, szEntry) == 0) return true;
    return false;
}

// The cast keeps bytes from 128 up as ordinary characters; where char is signed they would be
// negative and count as blanks. A '\r' is both blank and control, so CRLF line ends leave nothing
// in a value.
bool bIsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }
bool bIsControl(char c) { return static_cast<unsigned char>(c) < 32 || c == 127; }
// p[-1] is read only when p is past the start of the text. An indented '-' does not start a
// record.
bool bIsRecordLine(const char* pcText, const char* p) { return *p == '-' && (p == pcText || p[-1] == '\n'); }

// The next line's start, or pcEnd.
char* pcLineEnd(char* p, char* pcEnd) {
    // With p at pcEnd the length is 0, nothing is found and pcEnd comes back, so callers can step
    // to the end without a test of their own.
    char* pcFound = static_cast<char*>(std::memchr(p, '\n', pcEnd - p));
    return pcFound ? pcFound : pcEnd;
}
char* pcNextLine(char* p, char* pcEnd) {
    char* pcEndOfLine = pcLineEnd(p, pcEnd);
    return pcEndOfLine < pcEnd ? pcEndOfLine + 1 : pcEnd;
}

// What the game can use of the numbers of a record: an hour of exercise at the reference tempo
// is 7,680 beats, 240 sets of 32 beats; rests are counted in units of 15 s, at most an hour.
constexpr long kMaxSets = 240;
constexpr long kMaxBeats = 7680;
constexpr long kMaxRestUnits = 240;
constexpr double kMaxTiming = 3600.0;

// The first value of the record being parsed that the game cannot use: its line and what is
// wrong. Such a record is refused.
struct TRefusal {
    // Null while the record is acceptable. Otherwise a position inside the text buffer of
    // LoadAllExercises_TXT, which counts the line number from it before that buffer is deleted.
    const char* pcLine = nullptr;
    char szWhat[160] = "";
};
TRefusal s_oRefusal;

// Notes the first unusable value of the record.
void Refuse(const char* pcLine, const char* szKey, const char* szValue, const char* szRange) {
    // Only the first refusal is kept, and nothing withdraws it within the record: a later valid
    // line for the same key does not save the record.
    if (s_oRefusal.pcLine) return;
    s_oRefusal.pcLine = pcLine;
    std::snprintf(s_oRefusal.szWhat, sizeof s_oRefusal.szWhat, "%s %.40s is not %s", szKey, szValue, szRange);
}

// A whole decimal number from iLow to iHigh (a sign and digits, blanks neither before nor after).
bool bReadInteger(const char* szValue, long lLow, long lHigh, int* piOut) {
    char* pcEnd = nullptr;
    errno = 0;
    const long l = std::strtol(szValue, &pcEnd, 10);
    // Rejects text without digits, trailing characters ("12x" stops at 'x') and, through errno,
    // numbers too large for long, which strtol would otherwise return clamped. *piOut is written
    // only on success.
    if (pcEnd == szValue || *pcEnd || errno || l < lLow || l > lHigh) return false;
    *piOut = static_cast<int>(l);
    return true;
}

// Copies the run of characters above code 32 at p (its first 79) into szOut; returns the
// position after the run.
const char* pcReadToken(const char* p, const char* pcEnd, char (&szOut)[kTokenSize]) {
    int n = 0;
    // Characters beyond the 79th are skipped but not stored, so the returned position is past the
    // whole run even when the token was cut.
    for (; p < pcEnd && !bIsBlank(*p); ++p)
        if (n < kTokenSize - 1) szOut[n++] = *p;
    szOut[n] = '\0';
    return p;
}

// The rest of the line up to the first control character or '#', without trailing blanks, cut
// to iMax characters.
void ReadLongValue(const char* p, const char* pcEnd, char* szOut, int iMax) {
    // iMax does not count the terminator, so szOut needs iMax + 1 bytes. Single spaces inside the
    // value stay: "Knee Ups  # note" gives "Knee Ups".
    int n = 0;
    for (; p < pcEnd && !bIsControl(*p) && *p != '#'; ++p)
        if (n < iMax) szOut[n++] = *p;
    while (n > 0 && bIsBlank(szOut[n - 1])) --n;
    szOut[n] = '\0';
}

// Turns one base name into up to three animation indices by adding _Rep, _Start and _End. A base
// that begins with Idle or Trans is looked up unchanged for the repetition, while its start and
// end still get the suffixes.
void ApplyAnim(CExercise* poRecord, const char* szBase, bool bDefault) {
    char szName[kTokenSize + 16];
    const bool bWhole = strncasecmp(szBase, "Idle", 4) == 0 || strncasecmp(szBase, "Trans", 5) == 0;
    std::snprintf(szName, sizeof szName, bWhole ? "%s" : "%s_Rep", szBase);
    poRecord->m_iRepAnim = CAnimDB::iGetAnimID(szName);
    // The default record takes only the repetition animation; its index may stay negative and no
    // missing bits are set, so exercises do not inherit any bits from here.
    if (bDefault) return;
    std::snprintf(szName, sizeof szName, "%s_Start", szBase);
    poRecord->m_iStartAnim = CAnimDB::iGetAnimID(szName);
    std::snprintf(szName, sizeof szName, "%s_End", szBase);
    poRecord->m_iEndAnim = CAnimDB::iGetAnimID(szName);

    // An animation not found holds index 0 and is marked, so that it is never played.
    poRecord->m_ucMissingAnims = 0;
    int* const apiAnims[] = {&poRecord->m_iStartAnim, &poRecord->m_iRepAnim, &poRecord->m_iEndAnim};
    const int aiBits[] = {CExercise::MISSING_START, CExercise::MISSING_REP, CExercise::MISSING_END};
    for (int i = 0; i < 3; ++i) {
        if (*apiAnims[i] >= 0) continue;
        *apiAnims[i] = 0;
        // Index 0 alone cannot tell a missing animation from the entry at 0; the bit does, and
        // fAnimLength relies on it to give such an animation no length.
        poRecord->m_ucMissingAnims |= aiBits[i];
    }
    if (poRecord->m_ucMissingAnims) scr_printf("%s\n", poRecord->m_szName);
}

// Looks up the long cue, then derives the short one by replacing the last six characters with
// _Short: a ten-character value keeps its first four. The long cue has to be stored first, since
// both the shared-cue case and the length test below use it.
void ApplySetupCue(CExercise* poRecord, const char* szCue) {
    poRecord->m_iLongSetupCue = CQVZSoundData::iGetSoundID(szCue);
    if (bUseLongSetupAsShortSetupCue(poRecord)) {
        poRecord->m_iShortSetupCue = poRecord->m_iLongSetupCue;
        return;
    }
    const size_t uiLength = std::strlen(szCue);
    if (poRecord->m_iLongSetupCue >= 0 && uiLength >= 6) {
        char szShort[kTokenSize + 8];
        std::snprintf(szShort, sizeof szShort, "%.*s_Short", static_cast<int>(uiLength - 6), szCue);
        poRecord->m_iShortSetupCue = CQVZSoundData::iGetSoundID(szShort);
    } else {
        // Not found, or too short to carry the six-character suffix: the value itself.
        poRecord->m_iShortSetupCue = CQVZSoundData::iGetSoundID(szCue);
    }
}

// Fills all four slots from one prefix by appending 1 to 4, so a value "Abc" looks up Abc1, Abc2,
// Abc3 and Abc4.
void ApplyCues(int (&aiCues)[CExercise::NUM_CUES], const char* szPrefix) {
    for (int i = 0; i < CExercise::NUM_CUES; ++i) {
        char szName[kTokenSize + 16];
        std::snprintf(szName, sizeof szName, "%s%d", szPrefix, i + 1);
        aiCues[i] = CQVZSoundData::iGetSoundID(szName);
    }
}

// Applies one data line [p, pcEnd) to the record.
void ApplyLine(CExercise* poRecord, const char* p, const char* pcEnd, bool bDefault) {
    while (p < pcEnd && bIsBlank(*p)) ++p;
    if (p >= pcEnd || *p == '#') return;
    char szKey[kTokenSize];
    p = pcReadToken(p, pcEnd, szKey);
    while (p < pcEnd && bIsBlank(*p)) ++p;
    char szValue[kTokenSize];
    // The returned position is dropped on purpose: p stays at the start of the value, so keys
    // whose value may contain spaces can read it again with ReadLongValue.
    pcReadToken(p, pcEnd, szValue);
    if (!szValue[0]) return;  // a key without a value changes nothing

    auto bKey = [&](const char* szName) { return strcasecmp(szKey, szName) == 0; };
    if (bKey("exercise:")) {
        // A name may contain spaces and is cut to 63 characters. The name tables above and
        // poGetExercise compare against this stored form, in which '/' has already become '_'.
        ReadLongValue(p, pcEnd, poRecord->m_szName, CExercise::NAME_SIZE - 1);
    } else if (bKey("anim:")) {
        ApplyAnim(poRecord, szValue, bDefault);
    } else if (bKey("setupcue:")) {
        ApplySetupCue(poRecord, szValue);
    } else if (bKey("repcue:")) {
        ApplyCues(poRecord->m_aiRepCues, szValue);
    } else if (bKey("formcue:")) {
        ApplyCues(poRecord->m_aiFormCues, szValue);
    } else if (bKey("diff:")) {
        poRecord->m_iDifficulty = iTokenToEnum(szValue, ENUM_DIFFICULTY);
    } else if (bKey("appar:")) {
        poRecord->m_iEquipment = iTokenToEnum(szValue, ENUM_EQUIPMENT);
    } else if (bKey("focus:")) {
        poRecord->m_eFocus = static_cast<eExFocus>(iTokenToEnum(szValue, ENUM_FOCUS));
    } else if (bKey("focus2:")) {
        poRecord->m_eFocus2 = static_cast<eExFocus>(iTokenToEnum(szValue, ENUM_FOCUS));
    } else if (bKey("mirror:")) {
        poRecord->m_bMirror = bTokenToBool(szValue);
    } else if (bKey("metacategory:")) {
        poRecord->m_iMetaCategory = iTokenToEnum(szValue, ENUM_METACATEGORY);
    } else if (bKey("pose:")) {
        poRecord->m_ePose = static_cast<eExPose>(iTokenToEnum(szValue, ENUM_POSE));
    } else if (bKey("sets:")) {
        // A number out of range leaves the field as it was, but the refusal it notes makes
        // LoadAllExercises_TXT drop the whole record.
        if (!bReadInteger(szValue, 0, kMaxSets, &poRecord->m_iSets)) Refuse(p, szKey, szValue, "0 to 240 sets");
    } else if (bKey("reps:")) {
        if (!bReadInteger(szValue, 0, kMaxBeats, &poRecord->m_iReps))
            Refuse(p, szKey, szValue, "0 to 7680 repetitions");
    } else if (bKey("saylongcue:")) {
        poRecord->m_bSayLongCue = bTokenToBool(szValue);
    } else if (bKey("rest:")) {
        if (!bReadInteger(szValue, 0, kMaxRestUnits, &poRecord->m_iRest))
            Refuse(p, szKey, szValue, "0 to 240 rests of 15 s");
    } else if (bKey("tempo:")) {
        if (!bReadInteger(szValue, 0, kMaxBeats, &poRecord->m_iTempo))
            Refuse(p, szKey, szValue, "0 to 7680 beats a repetition");
    } else if (bKey("timing:")) {
        const double d = std::atof(szValue);
        // atof also accepts texts such as "inf" and "nan"; isfinite keeps them out of the duration
        // arithmetic.
        if (std::isfinite(d) && std::fabs(d) <= kMaxTiming)
            poRecord->m_fTiming = static_cast<float>(d);
        else
            Refuse(p, szKey, szValue, "a number from -3600 to 3600");
    } else if (bKey("dance:")) {
        char szSteps[kLongValueSize];
        ReadLongValue(p, pcEnd, szSteps, kLongValueSize - 1);
        CExerciseDB::BuildDanceStepsFromString(poRecord, szSteps);
    } else if (bKey("animfix:")) {
        char szSide[kLongValueSize];
        ReadLongValue(p, pcEnd, szSide, kLongValueSize - 1);
        poRecord->m_iAnimFixSide = iSideFromText(szSide, poRecord->m_iAnimFixSide);
        // Each name is looked up before szGetName is called again, because both variants are built
        // in the same shared buffer.
        poRecord->m_iAnimFixStart = CAnimDB::iGetAnimID(poRecord->szGetName(12));
        poRecord->m_iAnimFixEnd = CAnimDB::iGetAnimID(poRecord->szGetName(13));
    } else if (bKey("equipfix:")) {
        char szSide[kLongValueSize];
        ReadLongValue(p, pcEnd, szSide, kLongValueSize - 1);
        poRecord->m_iEquipFixSide = iSideFromText(szSide, poRecord->m_iEquipFixSide);
    }
}

// Length of one of the record's animations; 0 for none and for one that was not found.
float fAnimLength(const CExercise* poExercise, int iAnim, int iMissingBit) {
    // Tests the missing bit as well as the index, since a missing animation carries index 0 and
    // would otherwise return the length of that entry.
    if (iAnim < 0 || (poExercise->m_ucMissingAnims & iMissingBit)) return 0.0f;
    return CAnimDB::fGetAnimDuration(iAnim);
}

// Beats of a length at the reference tempo, rounded half up. The animation table holds lengths
// of at most an hour.
int iLengthToBeats(float fLength) {
    // Written as a negated comparison so that a NaN length also gives 0 beats.
    if (!(fLength > 0.0f)) return 0;
    if (fLength > CAnimDB::MAX_DURATION) fLength = static_cast<float>(CAnimDB::MAX_DURATION);
    // 2 s gives 2 x 128 / 60 = 4.27, so 4 beats; 2.2 s gives 4.69, so 5. The cap above keeps the
    // conversion to int within range.
    const float fBeats = fLength * CExercise::REFERENCE_BPM / 60.0f;
    int iBeats = static_cast<int>(fBeats);
    if (fBeats - static_cast<float>(iBeats) >= 0.5f) ++iBeats;
    return iBeats;
}

}  // namespace

// The order matters: cue names are turned into sound IDs while records are parsed, so the sound
// table comes first. Postprocessing works on the finished table, and InitializeExercises stores
// pointers into it.
void CExerciseDB::Init() {
    CPoseAnims::Load();
    CQVZSoundData::Load();
    LoadAllExercises_TXT();
    PostprocessExercises();
    InitializeExercises();
}

// Only forgets the table and does not free it. Finish therefore deletes the array before calling
// this.
void CExerciseDB::Clear() {
    m_poExercises = nullptr;
    m_iNumExercises = 0;
    m_yoga_corpse = nullptr;
    for (CExercise*& poExercise : m_yoga_sun_salutations) poExercise = nullptr;
    for (CExercise*& poExercise : m_yoga_sequences) poExercise = nullptr;
}

void CExerciseDB::Finish() {
    delete[] m_poExercises;
    Clear();
}

void CExerciseDB::LoadAllExercises_TXT() {
    Clear();
    g_default_ex = CExercise();
    CMFile* poFile = CPAKFileMgr::poLoad(kExercisePath);
    if (!poFile) {
        ERR_Notice("%s: the exercise table is missing", kExercisePath);
        error_expanded(ERR_FILE, __LINE__, "Can't load exercices file.\n");
        return;
    }
    const int iSize = poFile->iSize();
    const char* pcImage = static_cast<const char*>(poFile->pGetPointer());

    // A record begins with a line whose first character is '-'; the first is the default record.
    int iRecordLines = 0;
    for (int i = 0; i < iSize; ++i)
        if (bIsRecordLine(pcImage, pcImage + i)) ++iRecordLines;
    // The default record uses one of the '-' lines. A file without any gives -1, and then the
    // loading loop below does not run at all.
    const int iCount = iRecordLines - 1;
    if (iCount > MAX_EXERCISES) {
        poFile->Close();
        error_expanded(ERR_FILE, __LINE__, "Too many exercises in %s: %d, at most %d.\n", kExercisePath, iCount,
                       MAX_EXERCISES);
        return;
    }
    if (iCount <= 0) ERR_Notice("%s: the exercise table holds no exercise", kExercisePath);

    CExercise* poRecords = iCount > 0 ? new CExercise[iCount] : nullptr;
    for (int i = 0; i < iCount; ++i) SetDefaultExercise(&poRecords[i]);

    // A terminated copy of the text, with every '/' made '_'.
    char* pcText = new char[iSize + 1];
    // The copy is needed because the text is changed below and has to outlive the closed file.
    // Replacing '/' by '_' keeps every length and line break, so line numbers counted in the copy
    // match the file.
    std::memcpy(pcText, pcImage, static_cast<size_t>(iSize));
    pcText[iSize] = '\0';
    poFile->Close();
    char* const pcEnd = pcText + iSize;
    for (char* p = pcText; p < pcEnd; ++p)
        if (*p == '/') *p = '_';

    char* pcCursor = pcText;
    while (pcCursor < pcEnd && !bIsRecordLine(pcText, pcCursor)) pcCursor = pcNextLine(pcCursor, pcEnd);
    // A record holding a value the game cannot use is refused: the default record then keeps the
    // reset values, an exercise is left out of the table.
    int iKept = 0;
    // Pass -1 reads the default record and must come first, since the later passes copy it. The
    // cursor moves on past a refused record too, so the next pass starts at the next '-' line.
    for (int i = -1; i < iCount; ++i) {
        s_oRefusal = TRefusal();
        // Writes to the first free slot, not to slot i: after a refusal iKept stays put and the
        // next record overwrites the refused one, so the kept exercises have no gaps between them.
        CExercise* poRecord = i < 0 ? &g_default_ex : &poRecords[iKept];
        LoadExercise_TXT(poRecord, &pcCursor, pcEnd);
        if (!s_oRefusal.pcLine) {
            iKept += i >= 0;
            continue;
        }
        int iLine = 1;
        for (const char* p = pcText; p < s_oRefusal.pcLine; ++p) iLine += *p == '\n';
        ERR_Notice("%s:%d: %s '%s' refused: %s", kExercisePath, iLine, i < 0 ? "the default record" : "exercise",
                   poRecord->m_szName, s_oRefusal.szWhat);
        if (i < 0) {
            g_default_ex = CExercise();
            SetDefaultExercise(&g_default_ex);
        } else {
            SetDefaultExercise(poRecord);
        }
    }
    delete[] pcText;

    // The table is published only after parsing ends. The early returns above leave it as Clear
    // set it: null, with a count of 0.
    m_poExercises = poRecords;
    m_iNumExercises = iKept;
}

// Reads one record starting at its '-' line and leaves the cursor on the next record's '-' line or
// at the end. Whether it is reading the default record is decided by address, so callers must pass
// g_default_ex itself and not a copy.
void CExerciseDB::LoadExercise_TXT(CExercise* poRecord, char** ppcCursor, char* pcEnd) {
    const bool bDefault = poRecord == &g_default_ex;
    if (!bDefault) *poRecord = g_default_ex;
    char* p = *ppcCursor;
    if (p >= pcEnd) return;
    p = pcNextLine(p, pcEnd);  // the '-' line
    // p is at the start of a line on each pass, so testing a single character is enough to find
    // the next record.
    while (p < pcEnd && *p != '-') {
        char* pcEndOfLine = pcLineEnd(p, pcEnd);
        ApplyLine(poRecord, p, pcEndOfLine, bDefault);
        p = pcEndOfLine < pcEnd ? pcEndOfLine + 1 : pcEnd;
    }
    *ppcCursor = p;
}

// Gives a record neutral values, with -1 for several that count as not set. Repetitions of -1 are
// below 1, so PostprocessExercises has FixupExerReps work them out.
void CExerciseDB::SetDefaultExercise(CExercise* poExercise) {
    std::snprintf(poExercise->m_szName, sizeof poExercise->m_szName, "default");
    poExercise->m_iStartAnim = -1;
    poExercise->m_iRepAnim = -1;
    poExercise->m_iEndAnim = -1;
    poExercise->m_iDifficulty = -1;
    poExercise->m_eFocus = EXFOCUS_NONE;
    poExercise->m_eFocus2 = EXFOCUS_NONE;
    poExercise->m_ePose = static_cast<eExPose>(-1);
    poExercise->m_iSets = -1;
    poExercise->m_iReps = -1;
    poExercise->m_iRest = -1;
    poExercise->m_iEquipment = EXEQUIP_NONE;
    poExercise->m_iMetaCategory = 0;
    poExercise->m_bSayLongCue = false;
    poExercise->m_bMirror = false;
    poExercise->m_bDoubleReps = false;
    poExercise->m_iStartBeats = 0;
    poExercise->m_iTempo = 0;
    poExercise->m_iEndBeats = 0;
    poExercise->m_fTiming = 0.0f;
    poExercise->m_bIsDance = false;
    poExercise->m_iDoubleRepSets = -1;
    poExercise->m_iDoubleRepDifficulty = -1;
    poExercise->m_iAnimFixSide = EXSIDE_NONE;
    poExercise->m_iEquipFixSide = EXSIDE_NONE;
    poExercise->m_ucMissingAnims = 0;
}

// Combines the letters of one step up to the next blank, in either case and any order: "ul" gives
// 1 + 8 = 9. Other characters add nothing.
int CExerciseDB::GetDanceValueFromString(const char* szStep) {
    int iMask = 0;
    for (const char* p = szStep; *p && !bIsBlank(*p); ++p) {
        switch (*p) {
            case 'u':
            case 'U':
                iMask |= 1;
                break;
            case 'r':
            case 'R':
                iMask |= 2;
                break;
            case 'd':
            case 'D':
                iMask |= 4;
                break;
            case 'l':
            case 'L':
                iMask |= 8;
                break;
            default:
                break;
        }
    }
    return iMask;
}

// Rebuilds the steps from blank-separated tokens, so "u 0 lr" stores 1, 0 and 10. Steps after the
// 32nd are ignored, and "None" clears the steps inherited from the default record. m_bIsDance is
// set only when at least one step is not empty.
void CExerciseDB::BuildDanceStepsFromString(CExercise* poExercise, const char* szSteps) {
    std::memset(poExercise->m_aucDanceSteps, 0, sizeof poExercise->m_aucDanceSteps);
    poExercise->m_bIsDance = false;
    if (strcasecmp(szSteps, "None") == 0) return;
    const char* p = szSteps;
    for (int i = 0; i < CExercise::NUM_DANCE_STEPS && *p; ++i) {
        // Only the one character is consumed, so "00" counts as two empty steps.
        if (*p == '0') {
            ++p;  // an empty step
        } else {
            const int iMask = GetDanceValueFromString(p);
            poExercise->m_aucDanceSteps[i] = static_cast<unsigned char>(iMask);
            if (iMask) poExercise->m_bIsDance = true;
            while (*p && !bIsBlank(*p)) ++p;
        }
        while (*p && bIsBlank(*p)) ++p;
    }
}

// Expects the caller to have set the plain values already, because an exercise outside the table
// is left untouched.
void CExerciseDB::FixupDoubleReps(CExercise* poExercise) {
    for (const TDoubleRep& roEntry : kDoubleReps) {
        if (strcasecmp(poExercise->m_szName, roEntry.szName) != 0) continue;
        poExercise->m_bDoubleReps = true;
        poExercise->m_iDoubleRepDifficulty = poExercise->m_iDifficulty;
        // Difficulties 1 to 4 go up by one; 5 is the top and stays, as does a value below 1.
        if (roEntry.bRaiseDifficulty && poExercise->m_iDifficulty >= 1 && poExercise->m_iDifficulty < 5)
            ++poExercise->m_iDoubleRepDifficulty;
        return;
    }
}

// Derives whole beats for the start and end from their lengths, then the tempo at which each
// animation plays exactly those beats. A start of 2 s rounds to 4 beats and gets 4 x 60 / 2 = 120
// beats per minute. The repetition takes its beats from the file's tempo value instead.
void CExerciseDB::FixupExerBeats(CExercise* poExercise) {
    const float fStart = fAnimLength(poExercise, poExercise->m_iStartAnim, CExercise::MISSING_START);
    const float fRep = fAnimLength(poExercise, poExercise->m_iRepAnim, CExercise::MISSING_REP);
    const float fEnd = fAnimLength(poExercise, poExercise->m_iEndAnim, CExercise::MISSING_END);
    // A zero-length or missing animation has no beats and no tempo.
    poExercise->m_iStartBeats = iLengthToBeats(fStart);
    poExercise->m_fStartTempo = fStart > 0.0f ? static_cast<float>(poExercise->m_iStartBeats) * 60.0f / fStart : 0.0f;
    poExercise->m_iEndBeats = iLengthToBeats(fEnd);
    poExercise->m_fEndTempo = fEnd > 0.0f ? static_cast<float>(poExercise->m_iEndBeats) * 60.0f / fEnd : 0.0f;
    poExercise->m_fRepTempo = fRep > 0.0f ? static_cast<float>(poExercise->m_iTempo) * 60.0f / fRep : 0.0f;
}

// Turns a length given in sets into a repetition count and leaves m_iSets at 1. Needs the beats
// from FixupExerBeats. With 2 sets, 8 start beats, 8 end beats and 4 beats a repetition: (64 - 16)
// / 4 = 12 repetitions; a group exercise would get 64 / 4 = 16.
void CExerciseDB::FixupExerReps(CExercise* poExercise) {
    const bool bGroup = bNameIn(poExercise->m_szName, kGroupExercises);
    const int iStartBeats = poExercise->m_iStartBeats;
    const int iTempo = poExercise->m_iTempo;
    const int iEndBeats = poExercise->m_iEndBeats;
    int iTotal = poExercise->m_iSets * kBeatsPerSet;
    if (!bGroup) iTotal -= iStartBeats + iEndBeats;
    poExercise->m_iSets = 1;
    // Also keeps the division below from dividing by zero.
    if (iTempo < 1) {
        // No repetition structure: one pass.
        scr_printf("CExercise '%s' has no tempo\n", poExercise->m_szName);
        poExercise->m_iReps = 1;
        return;
    }
    poExercise->m_iReps = iTotal / iTempo;
    if (!bGroup) {
        // The division drops a remainder, so the total may miss a set boundary. With 5 beats in
        // the example above, 9 repetitions fill 45 + 16 = 61 beats, which is reported while the
        // count stays 9.
        if ((iTempo * poExercise->m_iReps + iStartBeats + iEndBeats) % kBeatsPerSet != 0)
            scr_printf("BAD! CExercise '%s' has bps=%d bpr=%d bpe=%d\n", poExercise->m_szName, iStartBeats, iTempo,
                       iEndBeats);
        if (poExercise->m_eFocus == EXFOCUS_CARDIO && iTempo + iStartBeats + iEndBeats > kBeatsPerSet)
            scr_printf("CARDIO BAD! CExercise '%s' has bps=%d bpr=%d bpe=%d\n", poExercise->m_szName, iStartBeats,
                       iTempo, iEndBeats);
    }
    // Start and end beats may use up the whole length, and a set count of 0 or -1 gives no
    // positive total; one repetition is the minimum.
    if (poExercise->m_iReps < 1) poExercise->m_iReps = 1;
}

// Completes each loaded record. The steps depend on each other: beats and tempos come before
// repetitions, and repetitions before the duration.
void CExerciseDB::PostprocessExercises() {
    const float fBPM = CQVZMusicMgr::fGetBPMs();
    for (int i = 0; i < m_iNumExercises; ++i) {
        CExercise* poExercise = &m_poExercises[i];
        if (bIsStrengthExercise(poExercise) && poExercise->m_iRest < 1) poExercise->m_iRest = 1;

        poExercise->m_bDoubleReps = false;
        poExercise->m_iDoubleRepSets = 1;
        poExercise->m_iDoubleRepDifficulty = poExercise->m_iDifficulty;
        FixupDoubleReps(poExercise);

        FixupExerBeats(poExercise);
        // A positive count from the file is kept as it is, together with its m_iSets; only a
        // missing or zero count is worked out from the sets.
        if (poExercise->m_iReps < 1) FixupExerReps(poExercise);

        // Times at the music's tempo.
        auto fTime = [&](int iAnim, float fTempo) {
            // Length x own tempo / music tempo equals beats x 60 / music tempo: a 2 s start of 4
            // beats takes 2 x 120 / 128 = 1.875 s at 128. Missing animations sit at index 0 and
            // give 0, as does a music tempo of 0.
            return iAnim > 0 && fBPM > 0.0f ? CAnimDB::fGetAnimDuration(iAnim) * fTempo / fBPM : 0.0f;
        };
        const float fStart = fTime(poExercise->m_iStartAnim, poExercise->m_fStartTempo);
        const float fRep = fTime(poExercise->m_iRepAnim, poExercise->m_fRepTempo);
        const float fEnd = fTime(poExercise->m_iEndAnim, poExercise->m_fEndTempo);
        // The turn animations are added at their own length and are not scaled to the music.
        float fFix = 0.0f;
        if (poExercise->m_iAnimFixStart > 0) fFix += CAnimDB::fGetAnimDuration(poExercise->m_iAnimFixStart);
        if (poExercise->m_iAnimFixEnd > 0) fFix += CAnimDB::fGetAnimDuration(poExercise->m_iAnimFixEnd);
        poExercise->SetDuration(fStart + static_cast<float>(poExercise->m_iReps) * fRep + fEnd + fFix);
    }
}

// Searches by name in the loaded table; a piece that is absent or was refused leaves a null
// pointer, which users of these have to expect.
void CExerciseDB::InitializeExercises() {
    m_yoga_corpse = poGetExercise("Corpse");
    m_yoga_sun_salutations[0] = poGetExercise("Sun Salutation II");
    m_yoga_sun_salutations[1] = poGetExercise("Sun Salutation III");
    static const char* const kFlows[NUM_YOGA_SEQUENCES] = {"Yoga Flow 1", "Yoga Flow 2", "Yoga Flow 3", "Yoga Flow 4"};
    for (int i = 0; i < NUM_YOGA_SEQUENCES; ++i) m_yoga_sequences[i] = poGetExercise(kFlows[i]);
}

CExercise* CExerciseDB::poGetExercise(int iIndex) {
    return iIndex >= 0 && iIndex < m_iNumExercises ? &m_poExercises[iIndex] : nullptr;
}

// Linear search in file order, ignoring case; of two exercises with the same name only the first
// can be found this way.
CExercise* CExerciseDB::poGetExercise(const char* szName) {
    if (!szName) return nullptr;
    for (int i = 0; i < m_iNumExercises; ++i)
        if (strcasecmp(m_poExercises[i].m_szName, szName) == 0) return &m_poExercises[i];
    return nullptr;
}

// Collects, in table order, the exercises of a category that the profile has not excluded and has
// the equipment for. apoOut is not bounds-checked, so it needs room for every exercise in the
// table, at most MAX_EXERCISES. A null profile gives 0.
int CExerciseDB::GetExercises(eExAICategory eCategory, CExercise** apoOut, CProfile* poProfile) {
    int n = 0;
    for (int i = 0; poProfile && i < m_iNumExercises && i < MAX_EXERCISES; ++i) {
        CExercise* e = &m_poExercises[i];
        if (poProfile->bIsExcludedExercise(e) || !bUserHasRequiredEquipment(poProfile, e) ||
            !bIsInCategory(e, eCategory))
            continue;
        apoOut[n++] = e;
    }
    // The count is shared with the workout manager and is overwritten on each call, also with 0;
    // the range test keeps EXCAT_NONE from writing before the array.
    if (eCategory >= 0 && eCategory < EXCAT_COUNT) CWorkoutMgr::m_iNumPossibleExercisesPerCategory[eCategory] = n;
    return n;
}

// Categories that gather several focuses or leave out certain names are decided here; the rest
// follow eFocusToAICategory. The range tests rely on the order of eExFocus, so a value inserted
// between front and rear shoulder, or between glutes and calves, would join that category.
bool CExerciseDB::bIsInCategory(const CExercise* poExercise, eExAICategory eCategory) {
    const eExFocus eFocus = poExercise->m_eFocus;
    switch (eCategory) {
        case EXCAT_COOLDOWN:
            return (eFocus == EXFOCUS_COOLDOWN || eFocus == EXFOCUS_COOLFLEX) &&
                   !bNameIn(poExercise->m_szName, kCooldownExcluded);
        case EXCAT_YOGA:
            return eFocus == EXFOCUS_YOGA && !bNameIn(poExercise->m_szName, kYogaExcluded);
        case EXCAT_SHOULDERS:
            return eFocus >= EXFOCUS_FRONT_SHOULDER && eFocus <= EXFOCUS_REAR_SHOULDER;
        case EXCAT_LOWER_BODY:
            return eFocus >= EXFOCUS_GLUTES && eFocus <= EXFOCUS_CALVES;
        case EXCAT_DANCE:
            // Goes by the step data and not by the focus, so a dance exercise can also belong to
            // the category of its focus.
            return poExercise->m_bIsDance;
        default:
            return eFocusToAICategory(eFocus) == eCategory;
    }
}
