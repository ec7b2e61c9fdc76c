// The engine's error display: the category of every code, the display flags, assertions and the
// host reports, which never stop the program.
#include <string>

#include "sound/engine/data/snderr.h"
#include "tests/sound/sndfoundation_support.h"

namespace {

using SndErrors = SndFoundationTest;

// Each code goes through the plain display, which needs no flag set first, and the whole text is
// compared, so a changed prefix, separator or line end fails as surely as a wrong category.
TEST_F(SndErrors, EveryCodeShowsItsCategoryAndCodesOutsideTheTableShowUnknownError) {
    // The rows run by code except 18, a gap inside the range, which stands at the end with the
    // other codes that share the fallback text. 0x10000 is tried besides 0xFFFF because a lookup
    // that kept just the low 16 bits would take it for code 0 and show the fatal error text.
    const struct {
        uint32_t code;
        const char* category;
    } cases[] = {
        {0, "Sound Engine Fatal Error"},
        {1, "Cannot allocate main memory-block for sound engine"},
        {2, "Possible DeadLock with Sound Engine"},
        {3, "Detected Re-entrance in SoundLibrary"},
        {4, "Sound Engine cannot be used before initialization"},
        {5, "Sound Engine cannot be runned on this Machine. Missing component:"},
        {6, " text of the error # E_uwSndFatalError4"},
        {7, "Start of warning (this string should never be called)"},
        {8, "Warning: an error occured in SND library"},
        {9, "This sound file is obsolet"},
        {10, "Cannot allocate memory for sound data"},
        {11, "Cannot (re)allocate memory for sound data"},
        {12, "Cannot open file"},
        {13, "Error reading file"},
        {14, "INI file for Sound options cannot be found"},
        {15, "error while loading from script "},
        {16, "Cannot dynamically resolve function "},
        {17, "Cannot load DLL "},
        {19, "Missing Windows-Resource for Sound Library"},
        {20, "Resource has not been loaded"},
        {21, "Too many Events for SOUND3D "},
        {22, "Invalid type of Sound Event "},
        {23, "Too many Voices for SNDPLAY "},
        {24, "Invalid type of Sound Resource "},
        {25, "Too many Voices for SNDSEQ"},
        {26, "Too many Voices for SNDXD "},
        {27, "Too many Voices for SNDSwitch"},
        {28, "Too many Voices for SNDSplits"},
        {29, "Invalid dynamic parameters for resource "},
        {30, "Invalid static parameters for resource "},
        {31, "Multi-threading not allowed with SoundLibrary"},
        {32, "Problem with your sound card"},
        {33, "Cannot create Wave thread"},
        {34, "Cannot create thread"},
        {35, "Cannot create user bank"},
        {36, "Mixer : No mixer available"},
        {37, "Mixer : No mixer Id available"},
        {38, "Mixer : Open command"},
        {39, "Mixer : Getcaps command"},
        {40, "Mixer : close command"},
        {41, "Sound Event is in no sound bank"},
        {42, "Bank containing sound event is not loaded"},
        {18, "Unknown error"},
        {43, "Unknown error"},
        {0xFFFF, "Unknown error"},  // the table's end row is not a code
        {0x10000, "Unknown error"},
    };
    for (const auto& c : cases) {
        SND_fn_vDisplayError(c.code, "the detail");
        EXPECT_EQ(Take(), std::string("ERROR: ") + c.category + " -- the detail\n") << c.code;
    }
    // A null detail counts as an empty one: the separator and its trailing space stay.
    SND_fn_vDisplayError(12, nullptr);
    EXPECT_EQ(Take(), "ERROR: Cannot open file -- \n");
}

TEST_F(SndErrors, TheExtendedDisplayShowsEveryCodeOnceTheFlagsAreSet) {
    SND_fn_vInitErrorSnd(nullptr);
    // The expected category comes from the engine's own lookup, since the literal texts are
    // checked in the test above. What is tested here is that each code below the bound has its
    // flag set.
    for (uint32_t code = 0; code < SND_C_NB_DISPLAY_ERROR; ++code) {
        SND_fn_vDisplayErrorEx(code, "x");
        EXPECT_EQ(Take(), std::string("ERROR: ") + SND_fn_szGetErrorCategorySnd(code) + " -- x\n") << code;
    }
    SND_fn_vDesInitErrorSnd();
    SND_fn_vDisplayErrorEx(8, "still shown", 3);
    EXPECT_EQ(Take(), "ERROR: Warning: an error occured in SND library -- still shown\n") << "nothing clears a flag";
    // Codes beyond the flags show nothing at all here, where the plain display would answer
    // "Unknown error". 44 is an early one and 0xFFFFFFFF the largest.
    for (uint32_t code : {44u, 1000u, 0xFFFFFFFFu}) {
        SND_fn_vDisplayErrorEx(code, "x");
        EXPECT_EQ(Take(), "") << code << " has no flag";
    }
}

TEST_F(SndErrors, AssertionsAndHostReportsNameTheirPlaceAndTheProgramGoesOn) {
    _snd_assert(true, "sndvoice.cpp", 12);
    EXPECT_EQ(Take(), "");
    // The caller's file and line stand inside the message, while the place in brackets is the
    // reporter's own. No category and no " -- " appear in this form.
    _snd_assert(false, "sndvoice.cpp", 12);
    EXPECT_EQ(Take(), "ERROR: ASSERT: in file sndvoice.cpp at line 12;(file: snderr line: 218)\n");
    // The arguments are put into the format first and the place is added after. "ERROR: " shows
    // twice because the text passed in already begins with it.
    SND_vHostError("sndfile", 90, "ERROR: attempting to read from a %s file\n", "NULL");
    EXPECT_EQ(Take(), "ERROR: ERROR: attempting to read from a NULL file\n(file: sndfile line: 90)\n");
    // A text that fills the report keeps the report's bound and its end.
    SND_vHostError("f", 1, "%s", std::string(3000, 'a').c_str());
    const std::string text = Take();
    // The 3000 characters must be cut to the bound. The 8 bytes added to 1024 leave room for the 7
    // characters of "ERROR: " and one more, and the line end must survive the cut.
    EXPECT_LE(text.size(), 1024u + 8u);
    EXPECT_EQ(text.back(), '\n');
}

}  // namespace
