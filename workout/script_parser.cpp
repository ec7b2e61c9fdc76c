// Coach script parsing: tokens, statements, resources named, arguments, variables and error
// messages. Parsing reads text only; what a statement names is loaded by the resolve step its
// caller passes (the game's: script_load.cpp).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "foundation/error.h"
#include "workout/campath.h"
#include "workout/script.h"
#include "workout/script_words.h"

// Turns script text into statement records one token at a time and reports what it cannot read. A
// whole text runs through a loop that skips comments, parses one statement into a shared scratch
// record and hands it to the caller's store step; a single statement from code fills the caller's
// record directly. Either way the order is command, channel with its defaults, resource, resolve
// step, arguments, while a "set" goes from command to variable. The steps share static state,
// above all the current token, the end of the text and the line number, so two parses cannot be
// interleaved.
TScrInst CScript::m_aoScript[CScript::MAX_INST];
int CScript::m_iNumScriptInst = 0;
// Holds the last token read and is overwritten by the next read. GetErrorMsg quotes it and
// ReportAndRecover looks in it for ";", so a step that fails must do so before it reads past the
// offending token.
char CScript::m_szParsedToken[CScript::TOKEN_SIZE] = "";
int CScript::m_iParsedLine = 1;
// One past the last readable character. The token reader compares against it and does not look for
// a terminating zero, so it must be set before any token is read.
const char* CScript::m_pcDataEnd = nullptr;
int CScript::m_eParseError = SPE_NONE;
char CScript::m_pcFilename[CScript::TOKEN_SIZE] = "";
int CScript::m_iTotalErrors = 0;
// True for the text of a file, false for a statement from code. It decides in bParseVariable
// whether a ";" has to follow the values.
bool CScript::m_bSemiColonRequired = false;
unsigned int CScript::m_uiMemBlock = 3;
// ResetParseTimeVariables repeats these six starting values, so a changed default has to be
// changed in both places.
float CScript::m_fPTVarAnimBlendInTime = 0.3f;
float CScript::m_fPTVarAnimBlendOutTime = 0.3f;
float CScript::m_fPTVarTravSmoothInTime = 0.0f;
float CScript::m_fPTVarTravSmoothOutTime = 0.0f;
float CScript::m_fPTVarHudFadeInTime = 0.0f;
float CScript::m_fPTVarHudFadeOutTime = 0.0f;
// Lets iParseStatementText tell a failure recorded by bFail from a resolve step that merely
// returned false.
bool CScript::m_bErrorSetInStatement = false;

namespace {

constexpr const char* kAnimFolder = "data/actors/anims/";
constexpr const char* kLipSyncFolder = "data/actors/anims/lipsync/";
constexpr const char* kCameraFolder = "data/common/cameras/";

// Indexed by the error code, so the order must follow the enumeration. GetErrorMsg hands the same
// two strings, prefix and then token, to whichever text it picks, so a new text has to take them
// in that order.
const char* const kErrorTexts[SPE_COUNT] = {
    "",
    "%sInvalid command '%s'.\n",
    "%sInvalid channel'%s'.\n",
    "%sResource name '%s' must be between quotes \" \".\n",
    "%sResource %s not found.\n",
    "%sInvalid argument value '%s'.\n",
    "%sInvalid argument '%s'.\n",
    "%sInvalid variable value '%s'.\n",
    "%sInvalid variable '%s'.\n",
    "%sSemicolon ';' expected before '%s'.\n",
    "%sComma ',' expected before '%s'.\n",
    "%sAssignment symbol '=' expected before '%s'.\n",
    "%sToken '%s' is longer than 255 characters.\n",
    "%sResource path of %s is longer than the longest path allowed.\n",
    "%sScript full before '%s': at most 256 statements wait to be executed.\n",
    "%sQueue full before '%s': at most 256 statements wait on a channel.\n",
    "%sStatement '%s' is longer than 1023 characters.\n",
};

// An argument: its name, kind and range, and the integer or real slot it goes to.
struct TArgDef {
    const char* szName;
    eScrValueKind eKind;
    float fMin, fMax;
    // Counts in m_afArgs for the real kind and in m_aiArgs for the others. That is why "loops" and
    // "blend_in_time" can both have slot 0 without meeting.
    int iSlot;
};

// The slots have to agree with the defaults written by bParseChannel and with what StartAnimation
// reads: "speed = 2" puts 2 in real slot 2, which is the play speed there. The entry with a null
// name ends the search.
const TArgDef kAnimationArgs[] = {
    {"loops", SCR_KIND_LOOPS, 0, 65535, 0},      {"blend_in_time", SCR_KIND_REAL, 0, 3600, 0},
    {"blend_out_time", SCR_KIND_REAL, 0, 3600, 1}, {"mode", SCR_KIND_MODE, 0, 2, 1},
    {"speed", SCR_KIND_REAL, 0.001f, 100, 2},    {"weight", SCR_KIND_REAL, 0, 1, 3},
    {"mixing", SCR_KIND_FLAG, 0, 1, 3},          {"appar", SCR_KIND_INT, 0, 5, 4},
    {"mirror", SCR_KIND_INT, 0, 1, 5},           {nullptr, SCR_KIND_REAL, 0, 0, 0},
};
const TArgDef kTravellingArgs[] = {
    {"smooth_in_time", SCR_KIND_REAL, 0, 3600, 0}, {"smooth_out_time", SCR_KIND_REAL, 0, 3600, 1},
    {"loop_type", SCR_KIND_INT, 0, 1, 0},          {"crossfade", SCR_KIND_INT, 0, 1, 1},
    {nullptr, SCR_KIND_REAL, 0, 0, 0},
};
const TArgDef kSpeechArgs[] = {
    {"character", SCR_KIND_REAL, 0, 3600, 0}, {"feeling", SCR_KIND_REAL, 0, 3600, 1}, {nullptr, SCR_KIND_REAL, 0, 0, 0}};
const TArgDef kHudArgs[] = {
    {"fade_in_time", SCR_KIND_REAL, 0, 3600, 0}, {"fade_out_time", SCR_KIND_REAL, 0, 3600, 0}, {nullptr, SCR_KIND_REAL, 0, 0, 0}};
// The three colour words share integer slot 0, because ExecStart builds a single grey from that
// slot. When more than one is given, the last one read counts.
const TArgDef kFxArgs[] = {{"time", SCR_KIND_REAL, 0, 3600, 0}, {"r", SCR_KIND_INT, 0, 255, 0}, {"g", SCR_KIND_INT, 0, 255, 0},
                           {"b", SCR_KIND_INT, 0, 255, 0},      {nullptr, SCR_KIND_REAL, 0, 0, 0}};
const TArgDef kSmoothOutArgs[] = {{"smooth_out_time", SCR_KIND_REAL, 0, 3600, 1}, {nullptr, SCR_KIND_REAL, 0, 0, 0}};
const TArgDef kSmoothInArgs[] = {{"smooth_in_time", SCR_KIND_REAL, 0, 3600, 0}, {nullptr, SCR_KIND_REAL, 0, 0, 0}};

const char* const kModeWords[] = {"forward", "backward", "pingpong"};

// The record a statement is parsed into before it takes its place in the ring.
TScrInst s_oParsed;

bool bIsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Index of the word in the table (any case) from index 1, or -1.
template <size_t N>
int iLookUp(const char* const (&aszWords)[N], const char* szWord) {
    // The index found is used directly as the command or channel code, so a word table must keep
    // the order of its enumeration. Entry 0 is passed over and can never be the result.
    for (size_t i = 1; i < N; ++i)
        if (strcasecmp(aszWords[i], szWord) == 0) return static_cast<int>(i);
    return -1;
}

const TArgDef* poFindArg(const TArgDef* poTable, const char* szName) {
    // A null table gives null at once, the same as a name that is not in it.
    for (; poTable && poTable->szName; ++poTable)
        if (strcasecmp(poTable->szName, szName) == 0) return poTable;
    return nullptr;
}

// The leading number of the text, as the standard "%f" conversion reads it; false when there is
// none or it is not finite.
bool bReadNumber(const char* szText, float& fValue) {
    // "%f" also accepts "inf" and "nan", and a NaN would slip through the range test because its
    // comparisons are false. Text behind the number is ignored, so "2abc" reads as 2.
    return std::sscanf(szText, "%f", &fValue) == 1 && std::isfinite(fValue);
}

// Whether the number is a value of the kind within the inclusive range (not checked when both
// bounds are 0).
bool bValueFits(float fValue, eScrValueKind eKind, float fMin, float fMax) {
    if (eKind == SCR_KIND_FLAG && fValue != 0.0f && fValue != 1.0f) return false;
    if ((eKind == SCR_KIND_INT || eKind == SCR_KIND_LOOPS) && fValue - std::trunc(fValue) > 0.0f) return false;
    // Both bounds belong to the range. With 0.001 to 100 for "speed", 100 is accepted and 0 is
    // refused.
    if ((fMin != 0.0f || fMax != 0.0f) && (fValue < fMin || fValue > fMax)) return false;
    return true;
}

// szOut = prefix + name + suffix; false when that does not fit iSize bytes.
// A path that does not fit is cut to the buffer.
bool bComposePath(char* szOut, int iSize, const char* szPrefix, const char* szName, const char* szSuffix) {
    if (iSize <= 0) return false;
    const size_t uiRoom = static_cast<size_t>(iSize) - 1;
    size_t uiUsed = 0;
    bool bFits = true;
    for (const char* szPart : {szPrefix, szName, szSuffix}) {
        const size_t uiLength = std::strlen(szPart);
        // The used length never exceeds the room, so the subtraction cannot wrap. With 8 bytes for
        // "ab", "cdef" and "gh" the room is 7: 2, 4 and 1 characters are taken, which leaves
        // "abcdefg" and returns false.
        const size_t uiTaken = std::min(uiLength, uiRoom - uiUsed);
        std::memcpy(szOut + uiUsed, szPart, uiTaken);
        uiUsed += uiTaken;
        bFits = bFits && uiTaken == uiLength;
    }
    szOut[uiUsed] = '\0';
    return bFits;
}

void CopyParsedText(char* szOut, size_t size, const char* szText) { std::snprintf(szOut, size, "%s", szText); }

// The name between the token's quotes, both double or both single, into a buffer of the token's
// size; false for a token that is not quoted so (a quote alone, or no token, included).
bool bUnquote(const char* szToken, char (&szName)[CScript::TOKEN_SIZE]) {
    const size_t n = std::strlen(szToken);
    // The length test comes first: a lone quote would otherwise count as its own closing quote and
    // n - 2 would wrap. Two quotes with nothing between them are accepted and give an empty name.
    if (n < 2 || (szToken[0] != '"' && szToken[0] != '\'') || szToken[n - 1] != szToken[0]) return false;
    std::memcpy(szName, szToken + 1, n - 2);
    szName[n - 2] = '\0';
    return true;
}

// Reads the next token; tokens longer than fit are cut and flagged.
const char* pcReadToken(const char* pc, const char* pcEnd, char (&szToken)[CScript::TOKEN_SIZE], int& iLine,
                        bool& bTooLong) {
    bTooLong = false;
    // Line breaks are counted only while blanks before a token are skipped, so the line number is
    // that of the token just read.
    while (pc < pcEnd && bIsBlank(*pc)) {
        if (*pc == '\n') ++iLine;
        ++pc;
    }
    int n = 0;
    while (pc < pcEnd) {
        const char c = *pc++;
        // Characters that no longer fit are still consumed. Otherwise the next read would begin in
        // the middle of the long token.
        if (n < CScript::TOKEN_SIZE - 1)
            szToken[n++] = c;
        else
            bTooLong = true;
        // These two signs end the token they stand in, so "speed=1.5" is read as "speed", "=" and
        // "1.5" without needing blanks.
        if (c == '=' || c == ',' || pc >= pcEnd) break;
        // The next character is only looked at and stays for the following read. Quotes get no
        // special treatment, so a quoted name that contains a blank, ";", "=" or "," falls apart
        // here and is then refused by bUnquote.
        const char next = *pc;
        if (bIsBlank(next) || next == ';' || next == '=' || next == ',') break;
    }
    // An empty token means that only blanks were left before the end of the text; the callers test
    // its first character for this.
    szToken[n] = '\0';
    return pc;
}

}  // namespace

void CScript::ResetParseTimeVariables() {
    m_fPTVarAnimBlendInTime = 0.3f;
    m_fPTVarAnimBlendOutTime = 0.3f;
    m_fPTVarTravSmoothInTime = 0.0f;
    m_fPTVarTravSmoothOutTime = 0.0f;
    m_fPTVarHudFadeInTime = 0.0f;
    m_fPTVarHudFadeOutTime = 0.0f;
}

// Returning false lets a caller record the error and leave in one expression, as in "test ||
// bFail(code)".
bool CScript::bFail(int eError) {
    m_eParseError = eError;
    m_bErrorSetInStatement = true;
    return false;
}

// A token that was too long stays in m_szParsedToken in its cut form, so that the message can show
// how it begins.
bool CScript::ParseToken(const char** ppc) {
    bool bTooLong = false;
    *ppc = pcReadToken(*ppc, m_pcDataEnd, m_szParsedToken, m_iParsedLine, bTooLong);
    return !bTooLong || bFail(SPE_TOKEN_TOO_LONG);
}

// Looks ahead with its own position and line count and commits them only after a comment. The
// first token that is not a comment is therefore read again by the next ParseToken, and its line
// breaks are not counted twice.
void CScript::SkipComments(const char** ppc) {
    for (;;) {
        int iLine = m_iParsedLine;
        bool bTooLong = false;
        const char* pc = pcReadToken(*ppc, m_pcDataEnd, m_szParsedToken, iLine, bTooLong);
        if (m_szParsedToken[0] == '{') {
            // These characters bypass the token reader, so line breaks are counted by hand.
            // Without a closing brace the skipping runs to the end of the text.
            while (pc < m_pcDataEnd && *pc != '}') {
                if (*pc == '\n') ++iLine;
                ++pc;
            }
            if (pc < m_pcDataEnd) ++pc;
        } else if (m_szParsedToken[0] == '-' && m_szParsedToken[1] == '-') {
            while (pc < m_pcDataEnd && *pc != '\n') ++pc;
        } else {
            return;  // the position stays before the token
        }
        m_iParsedLine = iLine;
        *ppc = pc;
    }
}

bool CScript::bParseCommand(const char** ppc, TScrInst* poInst) {
    if (!ParseToken(ppc)) return false;
    if (!m_szParsedToken[0]) {
        // The end of the text is a success here and the callers judge it: iParseText leaves its
        // loop, while iParseStatementText makes an error of it.
        poInst->m_iCommand = SCMD_NONE;
        return true;
    }
    const int iCommand = iLookUp(g_apszScrCommandWords, m_szParsedToken);
    if (iCommand < 0) return bFail(SPE_INVALID_COMMAND);
    poInst->m_iCommand = iCommand;
    return true;
}

bool CScript::bParseChannel(const char** ppc, TScrInst* poInst) {
    // Position and line are kept so that the word can be given back. In "wait 2.5" the word is no
    // channel, so the channel becomes the timer and bParseArgs reads "2.5" again as the duration.
    const char* pcWord = *ppc;
    const int iLine = m_iParsedLine;
    if (!ParseToken(ppc)) return false;
    const int iCommand = poInst->m_iCommand;
    int iChannel = iLookUp(g_apszScrChannelWords, m_szParsedToken);
    // The music signals can only be waited for; nothing can be started or stopped on them.
    if ((iChannel == SCH_BEAT || iChannel == SCH_BAR) && iCommand != SCMD_WAIT) return bFail(SPE_INVALID_CHANNEL);
    if (iChannel < 0) {
        if (iCommand != SCMD_WAIT) return bFail(SPE_INVALID_CHANNEL);
        // A timed wait: the word is its duration.
        iChannel = SCH_TIMER;
        *ppc = pcWord;
        m_iParsedLine = iLine;
    }
    poInst->m_iChannel = iChannel;

    // Defaults go in before the arguments are read, so an argument in the statement overwrites its
    // default. The times come from the parse-time variables as they are now, and a later "set"
    // does not reach back to this statement.
    const bool bStarts = iCommand == SCMD_START || iCommand == SCMD_APPEND;
    int* piArgs = poInst->m_aiArgs;
    float* pfArgs = poInst->m_afArgs;
    switch (iChannel) {
        case SCH_ANIMATION:
            if (bStarts) {
                piArgs[0] = 1;  // loops
                piArgs[1] = 0;  // forward
                piArgs[3] = piArgs[4] = piArgs[5] = 0;
                for (int i = 0; i < TScrInst::NUM_ARGS; ++i) pfArgs[i] = 0.0f;
                pfArgs[0] = m_fPTVarAnimBlendInTime;
                pfArgs[1] = m_fPTVarAnimBlendOutTime;
                pfArgs[2] = 1.0f;  // speed
                pfArgs[3] = 1.0f;  // weight
            } else if (iCommand == SCMD_WAIT) {
                // An empty target stands for a wait that names no animation. ExecWait then comes
                // to wait for the channel as a whole.
                poInst->m_szWaitTarget[0] = '\0';
            }
            break;
        case SCH_SPEECH:
            if (bStarts) {
                piArgs[0] = 1;
                pfArgs[1] = 0.0f;
            }
            break;
        case SCH_TRAVELLING:
            if (bStarts) {
                pfArgs[0] = m_fPTVarTravSmoothInTime;
                pfArgs[1] = m_fPTVarTravSmoothOutTime;
                piArgs[0] = 0;  // loop type
                piArgs[1] = 1;  // crossfade
            } else if (iCommand == SCMD_STOP || iCommand == SCMD_NEXT || iCommand == SCMD_PAUSE) {
                pfArgs[1] = m_fPTVarTravSmoothOutTime;
            } else if (iCommand == SCMD_CONTINUE) {
                pfArgs[0] = m_fPTVarTravSmoothInTime;
            }
            break;
        case SCH_HUD:
            if (bStarts) pfArgs[0] = m_fPTVarHudFadeInTime;
            break;
        case SCH_FX:
            for (int i = 0; i < TScrInst::NUM_ARGS; ++i) {
                piArgs[i] = 0;
                pfArgs[i] = 0.0f;
            }
            break;
        default:
            break;
    }
    return true;
}

// False has two causes: the path does not fit the buffer, or the channel has no resource folder.
bool CScript::bResourcePath(int iChannel, const char* szName, const char* szSuffix, char* szOut, int iSize) {
    switch (iChannel) {
        case SCH_ANIMATION: return bComposePath(szOut, iSize, kAnimFolder, szName, szSuffix);
        case SCH_SPEECH: return bComposePath(szOut, iSize, kLipSyncFolder, szName, szSuffix);
        case SCH_TRAVELLING: {
            // ".cam" is added to a name without an extension.
            if (!bComposePath(szOut, iSize, kCameraFolder, szName, "")) return false;
            const size_t iLength = std::strlen(szOut);
            // Looks for a dot four characters from the end, as in "intro.cam". For "intro" that
            // character is "n", so the path is built again with ".cam" added, which may fail where
            // the shorter one did fit.
            return iLength <= 4 || szOut[iLength - 4] == '.' || bComposePath(szOut, iSize, kCameraFolder, szName, ".cam");
        }
        default: return false;
    }
}

bool CScript::bParseResource(const char** ppc, TScrInst* poInst) {
    // Other commands name no resource, and no token is consumed for them.
    if (poInst->m_iCommand != SCMD_START && poInst->m_iCommand != SCMD_APPEND) return true;
    if (!ParseToken(ppc)) return false;
    char szName[TOKEN_SIZE];
    if (!bUnquote(m_szParsedToken, szName)) return bFail(SPE_RESOURCE_QUOTES);
    // Keeps the name as written, whatever the channel. m_szName takes the form the channel needs:
    // the bare name for animations and camera paths, the path with its folder for speech.
    CopyParsedText(poInst->m_szResource, sizeof poInst->m_szResource, szName);

    char szPath[TScrInst::NAME_SIZE];
    switch (poInst->m_iChannel) {
        case SCH_ANIMATION:
            // The path is built only to test its length. The record keeps the bare name, because
            // waits compare it with the name in the script.
            if (!bResourcePath(SCH_ANIMATION, szName, "", szPath, sizeof szPath)) return bFail(SPE_PATH_TOO_LONG);
            CopyParsedText(poInst->m_szName, sizeof poInst->m_szName, szName);
            return true;
        case SCH_SPEECH:
            if (!bResourcePath(SCH_SPEECH, szName, "", szPath, sizeof szPath)) return bFail(SPE_PATH_TOO_LONG);
            CopyParsedText(poInst->m_szName, sizeof poInst->m_szName, szPath);
            return true;
        case SCH_TRAVELLING:
            // A longer path would not fit the camera path's name and would never be found again.
            if (!bResourcePath(SCH_TRAVELLING, szName, "", szPath, sizeof szPath) ||
                std::strlen(szPath) >= static_cast<size_t>(CCamSequence::NAME_SIZE))
                return bFail(SPE_PATH_TOO_LONG);
            CopyParsedText(poInst->m_szName, sizeof poInst->m_szName, szName);
            return true;
        case SCH_MUSIC:
        case SCH_AMBIENCE:
        case SCH_SOUNDFX:
            return true;
        case SCH_FX:
            // The handle records the direction of the fade, 0 for fade_in and anything else for
            // fade_out when ExecStart reads it.
            if (strcasecmp(szName, "fade_in") == 0)
                poInst->m_aiHandles[0] = 0;
            else if (strcasecmp(szName, "fade_out") == 0)
                poInst->m_aiHandles[0] = 1;
            else
                return bFail(SPE_RESOURCE_NOT_FOUND);
            return true;
        default:
            return false;  // nothing to start on this channel
    }
}

// Ends at ";" or at the end of the text, so a statement from code may leave out the semicolon.
// Each pass consumes at least one token.
bool CScript::bParseArgs(const char** ppc, TScrInst* poInst) {
    for (;;) {
        if (!ParseToken(ppc)) return false;
        if (!m_szParsedToken[0] || std::strcmp(m_szParsedToken, ";") == 0) return true;
        if (!bParseArgValues(ppc, poInst)) return false;
    }
}

bool CScript::bParseArgValues(const char** ppc, TScrInst* poInst) {
    const int iCommand = poInst->m_iCommand;
    const int iChannel = poInst->m_iChannel;
    const bool bStarts = iCommand == SCMD_START || iCommand == SCMD_APPEND;

    if (iCommand == SCMD_WAIT) {
        if (iChannel == SCH_TIMER) {
            float fSeconds = 0.0f;
            // The duration is the token itself, without a name or "=". No range is checked here;
            // ExecWait turns a negative length into 0.
            if (!bReadNumber(m_szParsedToken, fSeconds)) return bFail(SPE_INVALID_ARG_VALUE);
            poInst->m_afArgs[0] = fSeconds;
            return true;
        }
        if (iChannel == SCH_ANIMATION) {
            return bUnquote(m_szParsedToken, poInst->m_szWaitTarget) || bFail(SPE_RESOURCE_QUOTES);
        }
        // The remaining waits take no arguments, so a further word before ";" is an error.
        return bFail(SPE_ASSIGNMENT_EXPECTED);
    }

    // The arguments this statement takes; null: every token is skipped.
    const TArgDef* poTable = nullptr;
    if (bStarts) {
        switch (iChannel) {
            case SCH_ANIMATION: poTable = kAnimationArgs; break;
            case SCH_TRAVELLING: poTable = kTravellingArgs; break;
            case SCH_SPEECH: poTable = kSpeechArgs; break;
            case SCH_HUD: poTable = kHudArgs; break;
            case SCH_FX: poTable = kFxArgs; break;
            default: break;
        }
    } else if (iChannel == SCH_TRAVELLING) {
        // Continuing eases the camera back in; stop, pause and next ease it out. Each accepts only
        // the time that goes with it.
        poTable = iCommand == SCMD_CONTINUE ? kSmoothInArgs : kSmoothOutArgs;
    }
    if (!poTable) return true;
    const TArgDef* poArg = poFindArg(poTable, m_szParsedToken);
    // With effects an unknown word is passed over, and its "=" and value then come through here as
    // further unknown words. On the other channels it is an error.
    if (!poArg) return bStarts && iChannel == SCH_FX ? true : bFail(SPE_INVALID_ARG);

    if (!ParseToken(ppc)) return false;
    if (std::strcmp(m_szParsedToken, "=") != 0) return bFail(SPE_ASSIGNMENT_EXPECTED);
    if (!ParseToken(ppc)) return false;

    // Must come before the number is read, since "forever" is none. It is stored as -1, which lies
    // outside the range a number may have.
    if (poArg->eKind == SCR_KIND_LOOPS && strcasecmp(m_szParsedToken, "forever") == 0) {
        poInst->m_aiArgs[poArg->iSlot] = -1;
        return true;
    }
    if (poArg->eKind == SCR_KIND_MODE) {
        // The index of the word is the stored mode, so "backward" gives 1. A number is not
        // accepted in place of the word.
        for (int i = 0; i < 3; ++i) {
            if (strcasecmp(m_szParsedToken, kModeWords[i]) == 0) {
                poInst->m_aiArgs[poArg->iSlot] = i;
                return true;
            }
        }
        return bFail(SPE_INVALID_ARG_VALUE);
    }
    float fValue = 0.0f;
    if (!bReadNumber(m_szParsedToken, fValue) || !bValueFits(fValue, poArg->eKind, poArg->fMin, poArg->fMax))
        return bFail(SPE_INVALID_ARG_VALUE);
    // Both kinds arrive as a float and part here. For the integer slots the value is cut toward
    // zero.
    if (poArg->eKind == SCR_KIND_REAL)
        poInst->m_afArgs[poArg->iSlot] = fValue;
    else
        poInst->m_aiArgs[poArg->iSlot] = static_cast<int>(std::trunc(fValue));
    return true;
}

bool CScript::bParseVariable(const char** ppc, TScrInst* poInst) {
    if (!ParseToken(ppc)) return false;
    int iVariable = -1;
    for (int i = 0; i < SVAR_COUNT && iVariable < 0; ++i)
        if (strcasecmp(g_aoScrVariables[i].szName, m_szParsedToken) == 0) iVariable = i;
    if (iVariable < 0) return bFail(SPE_INVALID_VAR);
    if (!ParseToken(ppc)) return false;
    if (std::strcmp(m_szParsedToken, "=") != 0) return bFail(SPE_ASSIGNMENT_EXPECTED);
    // A "set" has no channel, but ExecStatement ignores records whose channel is out of range, so
    // it gets 0. Integer slot 0 holds the variable and its values begin at slot 1 of the array for
    // their kind.
    poInst->m_iChannel = 0;
    poInst->m_aiArgs[0] = iVariable;
    if (!bParseVarValues(ppc, poInst, iVariable)) return false;
    // A statement sets one variable: in a file ";" must follow, from code the rest is ignored.
    if (!m_bSemiColonRequired) {
        bool bTooLong = false;
        *ppc = pcReadToken(*ppc, m_pcDataEnd, m_szParsedToken, m_iParsedLine, bTooLong);
        return true;
    }
    if (!ParseToken(ppc)) return false;
    return std::strcmp(m_szParsedToken, ";") == 0 || bFail(SPE_SEMICOLON_EXPECTED);
}

bool CScript::bParseVarValues(const char** ppc, TScrInst* poInst, int iVariable) {
    const TScrVariableWord& oVar = g_aoScrVariables[iVariable];
    // Values are separated by commas and go to slots 1, 2, 3 and so on. ExecSet relies on this
    // when it copies real slots 1 to 7 to the sound lines of the same numbers.
    for (int i = 0; i < oVar.iValues; ++i) {
        if (i > 0) {
            if (!ParseToken(ppc)) return false;
            if (std::strcmp(m_szParsedToken, ",") != 0) return bFail(SPE_COMMA_EXPECTED);
        }
        if (!ParseToken(ppc)) return false;
        float fValue = 0.0f;
        if (!bReadNumber(m_szParsedToken, fValue) || !bValueFits(fValue, oVar.eKind, oVar.fMin, oVar.fMax))
            return bFail(SPE_INVALID_VAR_VALUE);
        if (oVar.eKind == SCR_KIND_REAL)
            poInst->m_afArgs[1 + i] = fValue;
        else
            poInst->m_aiArgs[1 + i] = static_cast<int>(std::trunc(fValue));
    }
    // Parse-time variables act on the statements parsed after this one.
    const float fValue = poInst->m_afArgs[1];
    // These take effect now, not when the statement runs. After a blend-in time of 1, the next
    // animation started without one of its own gets 1 as its default.
    switch (iVariable) {
        case SVAR_ANIMATION_BLEND_IN_TIME: m_fPTVarAnimBlendInTime = fValue; break;
        case SVAR_ANIMATION_BLEND_OUT_TIME: m_fPTVarAnimBlendOutTime = fValue; break;
        case SVAR_TRAVELLING_SMOOTH_IN_TIME: m_fPTVarTravSmoothInTime = fValue; break;
        case SVAR_TRAVELLING_SMOOTH_OUT_TIME: m_fPTVarTravSmoothOutTime = fValue; break;
        case SVAR_HUD_FADE_IN_TIME: m_fPTVarHudFadeInTime = fValue; break;
        case SVAR_HUD_FADE_OUT_TIME: m_fPTVarHudFadeOutTime = fValue; break;
        default: break;
    }
    return true;
}

// The order matters: the resolve step sees the channel, the resource name and the defaults, but
// not yet the arguments. The first step that fails stops the rest.
bool CScript::bParseStatement(const char** ppc, TScrInst* poInst, bool bFromFile, TResolve pfResolve) {
    if (poInst->m_iCommand == SCMD_END) {
        if (!bFromFile) return true;
        if (!ParseToken(ppc)) return false;
        return std::strcmp(m_szParsedToken, ";") == 0 || bFail(SPE_SEMICOLON_EXPECTED);
    }
    if (poInst->m_iCommand == SCMD_SET) return bParseVariable(ppc, poInst);
    return bParseChannel(ppc, poInst) && bParseResource(ppc, poInst) && (!pfResolve || pfResolve(poInst)) &&
           bParseArgs(ppc, poInst);
}

// The buffer must hold ERROR_MSG_SIZE bytes. Without a current error it comes back as an empty
// string. A statement from code has no line in a script, so the caller may give its own position.
void CScript::GetErrorMsg(char* out, bool bUseGivenPosition, const char* srcFile, int srcLine) {
    if (!out) return;
    out[0] = '\0';
    if (m_eParseError <= SPE_NONE || m_eParseError >= SPE_COUNT) return;
    char szPrefix[TOKEN_SIZE + 64];
    std::snprintf(szPrefix, sizeof szPrefix, "Parse error in %s, line %d: ",
                  bUseGivenPosition ? (srcFile ? srcFile : "") : m_pcFilename,
                  bUseGivenPosition ? srcLine : m_iParsedLine);
    std::snprintf(out, ERROR_MSG_SIZE, kErrorTexts[m_eParseError], szPrefix, m_szParsedToken);
}

// If the token that failed is itself the ";", nothing more is skipped, so the statement after it
// is still parsed.
void CScript::ReportAndRecover(const char** ppc, const TTextParse& roCalls) {
    char szMessage[ERROR_MSG_SIZE];
    GetErrorMsg(szMessage, false, nullptr, 0);
    if (roCalls.pfError) roCalls.pfError(roCalls.pvContext, szMessage);
    // Resume after the next ";".
    while (std::strcmp(m_szParsedToken, ";") != 0 && !bFinished(*ppc)) {
        bool bTooLong = false;
        *ppc = pcReadToken(*ppc, m_pcDataEnd, m_szParsedToken, m_iParsedLine, bTooLong);
    }
}

// Returns the number of statements in error. A faulty statement costs only itself: it is reported,
// skipped up to its ";" and not stored.
int CScript::iParseText(const char* szFileName, const char* pcText, int iSize, const TTextParse& roCalls) {
    m_iParsedLine = 1;
    m_bSemiColonRequired = true;
    CopyParsedText(m_pcFilename, sizeof m_pcFilename, szFileName ? szFileName : "");
    ResetParseTimeVariables();
    int iStatements = 0;
    int iErrors = 0;
    const char* pc = pcText;
    // A null text or a size of 0 or less gives an end equal to the start, so nothing is read.
    m_pcDataEnd = pcText + (pcText && iSize > 0 ? iSize : 0);
    while (!bFinished(pc)) {
        SkipComments(&pc);
        // The scratch record is used again for each statement, so it is cleared to keep old
        // arguments and handles out of the next one.
        std::memset(&s_oParsed, 0, sizeof s_oParsed);
        m_bErrorSetInStatement = false;
        bool bParsed = bParseCommand(&pc, &s_oParsed);
        if (bParsed) {
            if (s_oParsed.m_iCommand == SCMD_NONE || bFinished(pc)) break;  // a last lone word is dropped
            // The limit is tested only once a command has been read, so blanks or comments after
            // the last statement that fits do not count as too many.
            bParsed = iStatements < roCalls.iMaxStatements ? bParseStatement(&pc, &s_oParsed, true, roCalls.pfResolve)
                                                           : bFail(SPE_SCRIPT_FULL);
        }
        if (!bParsed) {
            ReportAndRecover(&pc, roCalls);
            ++iErrors;
            continue;
        }
        // The record is passed by reference and overwritten in the next round, so the store step
        // must copy what it wants to keep.
        if (roCalls.pfStore) roCalls.pfStore(roCalls.pvContext, s_oParsed);
        ++iStatements;
        if (s_oParsed.m_iCommand == SCMD_END) break;  // the rest of the text is not read
    }
    return iErrors;
}

// Returns 1 for a parsed statement, 0 for a failure and -1 for "end", which is left to the caller.
int CScript::iParseStatementText(const char* szText, int iLength, TScrInst* poInst, TResolve pfResolve,
                                 bool* pbReport) {
    m_bSemiColonRequired = false;
    m_bErrorSetInStatement = false;
    std::memset(poInst, 0, sizeof *poInst);
    if (pbReport) *pbReport = true;
    const char* pc = szText;
    m_pcDataEnd = szText + iLength;
    SkipComments(&pc);
    if (!bParseCommand(&pc, poInst)) return 0;
    if (poInst->m_iCommand == SCMD_NONE) return bFail(SPE_INVALID_COMMAND);  // no statement at all
    if (poInst->m_iCommand == SCMD_END) return -1;
    if (poInst->m_iCommand == SCMD_SET) return bParseVariable(&pc, poInst);
    if (!bParseChannel(&pc, poInst)) return 0;
    if (!bParseResource(&pc, poInst) || (pfResolve && !pfResolve(poInst))) {
        // A missing animation has already shown its banner.
        if (pbReport) *pbReport = poInst->m_iChannel != SCH_ANIMATION || m_bErrorSetInStatement;
        return 0;
    }
    return bParseArgs(&pc, poInst);
}
