// The coach script: the statement language of the coach's choreography (animations, speech,
// camera travels, music, screen fades, variables), parsed into instruction records that the
// runtime plays on fourteen channels.
//
// Statements reach the script as a whole ".mvs" file (Load, stored from slot 0) or one at a time
// (bScriptCmd, appended after the last statement or inserted at the execution point). Parsing
// reads text only and records the resources a statement names; the resolve step loads them
// (animations, lip-sync morphs, sound events, camera paths). Parse errors go back to the caller:
// in the game, in a file each error is shown and the load stops the program once the file has
// been read; from code the error stops the program at once. Tools parse without resolving.
// Statement text is never used as a format: callers that pass text from data pass "%s" and the
// text.
#pragma once

#include <cstdarg>

// Command codes (first word of a statement).
enum eScriptCommand : int {
    SCMD_NONE = 0,
    SCMD_START = 1,
    SCMD_STOP = 2,
    SCMD_PAUSE = 3,
    SCMD_CONTINUE = 4,
    SCMD_WAIT = 5,
    SCMD_SET = 6,
    SCMD_END = 7,
    SCMD_APPEND = 8,
    SCMD_NEXT = 9,
};

// Channel codes (second word).
enum eScriptChannel : int {
    SCH_TIMER = 0,  // only after "wait": a timed wait
    SCH_ANIMATION = 1,
    SCH_SPEECH = 2,
    SCH_TRAVELLING = 3,
    SCH_HUD = 4,
    SCH_AVATAR = 5,
    SCH_MUSIC = 6,
    SCH_VSCREEN = 7,
    SCH_FX = 8,
    SCH_AMBIENCE = 9,
    SCH_SOUNDFX = 10,
    SCH_ALL = 11,
    SCH_BEAT = 12,  // only after "wait"
    SCH_BAR = 13,   // only after "wait"
    SCH_COUNT = 14,
};

// Script variables ("set"), by id.
enum eScriptVariable : int {
    SVAR_COACH_BODY_LOOK_AT_CAMERA = 0,
    SVAR_COACH_HEAD_LOOK_AT_CAMERA = 1,
    SVAR_ANIMATION_BLEND_IN_TIME = 2,
    SVAR_ANIMATION_BLEND_OUT_TIME = 3,
    SVAR_ANIMATION_SOUND_AMPLITUDE = 4,
    SVAR_SPEECH_SOUND_AMPLITUDE = 5,
    SVAR_TRAVELLING_SMOOTH_IN_TIME = 6,
    SVAR_TRAVELLING_SMOOTH_OUT_TIME = 7,
    SVAR_MUSIC_SOUND_AMPLITUDE = 8,
    SVAR_HUD_FADE_IN_TIME = 9,
    SVAR_HUD_FADE_OUT_TIME = 10,
    SVAR_HUD_SOUND_AMPLITUDE = 11,
    SVAR_VSCREEN_SOUND_AMPLITUDE = 12,
    SVAR_AMBIENCE_SOUND_AMPLITUDE = 13,
    SVAR_MIX_SOUND_AMPLITUDE = 14,
    SVAR_AMPLITUDE_FADE_TIME = 15,
    SVAR_COACH_SMILE_WEIGHT = 16,
    SVAR_COACH_SAD_WEIGHT = 17,
    SVAR_COACH_ANGRY_WEIGHT = 18,
    SVAR_COACH_WEIGHT_CHANGE_TIME = 19,
    SVAR_AVATAR_ENABLED = 20,
    SVAR_VSCREEN_ENABLED = 21,
    SVAR_COACH_OPEN_WEIGHT = 22,
    SVAR_COACH_WINK_WEIGHT = 23,
    SVAR_COUNT = 24,
};

// Parse errors. Codes 1 to 11 are the language's own; 12 and up refuse what does not fit the
// script's fixed sizes.
enum eScriptParseError : int {
    SPE_NONE = 0,
    SPE_INVALID_COMMAND = 1,
    SPE_INVALID_CHANNEL = 2,
    SPE_RESOURCE_QUOTES = 3,
    SPE_RESOURCE_NOT_FOUND = 4,
    SPE_INVALID_ARG_VALUE = 5,
    SPE_INVALID_ARG = 6,
    SPE_INVALID_VAR_VALUE = 7,
    SPE_INVALID_VAR = 8,
    SPE_SEMICOLON_EXPECTED = 9,
    SPE_COMMA_EXPECTED = 10,
    SPE_ASSIGNMENT_EXPECTED = 11,
    SPE_TOKEN_TOO_LONG = 12,
    SPE_PATH_TOO_LONG = 13,
    SPE_SCRIPT_FULL = 14,
    SPE_QUEUE_FULL = 15,
    SPE_STATEMENT_TOO_LONG = 16,
    SPE_COUNT = 17,
};

// One parsed statement.
struct TScrInst {
    static constexpr int NUM_HANDLES = 8;
    static constexpr int NUM_ARGS = 10;
    static constexpr int NAME_SIZE = 256;

    int m_iCommand;
    int m_iChannel;  // 0 for "set" and "end"
    // 0: the main resource (animation, lip-sync morph, camera cache index, sound event, fade kind);
    // 1: the secondary one (voice event, "Stop_" event, ball animation at run time).
    int m_aiHandles[NUM_HANDLES];
    char m_szResource[NAME_SIZE];  // start and append: the resource as the statement names it, without quotes
    char m_szName[NAME_SIZE];  // resource name without quotes (speech: the lip-sync path)
    int m_aiArgs[NUM_ARGS];    // "set": slot 0 the variable, 1 to 7 integer and flag values
    float m_afArgs[NUM_ARGS];  // "set": 1 to 7 real values
    char m_szWaitTarget[NAME_SIZE];  // "wait animation": the animation waited for, empty for any
    float m_fQueuedTime;  // script time when bScriptCmd added it
    float m_fStartTime;   // -1 until the runtime executes it
};

// What the runtime tells an observer (see CScript::m_pfTrace), with the channel, the statement
// number and a value.
enum eScriptTrace : int {
    STRACE_EXEC = 0,       // the statement is executed
    STRACE_START = 1,      // the statement starts on its channel; value: the blend-in (animation)
                           // or smooth-in (travelling) time used
    STRACE_QUEUE = 2,      // the append waits behind what its channel plays; value: entries waiting
    STRACE_DROP = 3,       // a start dropped the channel's queued appends; value: how many
    STRACE_END = 4,        // the channel has finished the statement
    STRACE_WAIT_END = 5,   // the wait ends; value: time left over for what follows
    STRACE_INTERRUPT = 6,  // an insertion interrupts the wait; value: the time it still has to run
    STRACE_ABORT = 7,      // the wait is aborted
    STRACE_NO_SLOT = 8,    // the mixing animation has no slot and is not played
    STRACE_NO_CAMERA = 9,  // the travel's camera path is not in the scene's cache
};
typedef void (*TScriptTrace)(int eEvent, int iChannel, int iInst, float fValue);

class CScript {
public:
    static constexpr int MAX_INST = 256;  // the instruction ring
    static constexpr int TOKEN_SIZE = 256;
    static constexpr int STATEMENT_SIZE = 1024;
    static constexpr int ERROR_MSG_SIZE = 1024;  // buffer size GetErrorMsg writes into
    static constexpr int MAX_MIXING_ANIMS = 7;
    static constexpr int NUM_HANDLER_SLOTS = 8;
    static constexpr int NUM_AMPLITUDES = 9;  // one per sound line
    static constexpr int MORPH_SUFFIX_SIZE = 32;

    // ---- Life (runtime) ----
    static void Init(unsigned int uiMemBlock);
    static void Clear(bool bFull);
    static void Reinit(bool bFull);

    // ---- Running ----
    // One frame: starts the next queued statement of every idle channel, advances the wait and
    // executes statements until one waits or none is left. true while the script is busy
    // (waiting, or statements left to execute).
    static bool bUpdate(float dt);
    // Whether the channel plays something (see the channel tests in script_runtime.cpp).
    static bool bIsChannelPlaying(unsigned char channel);
    // Stops a wait on that channel (any wait for SCH_ALL); nothing else changes.
    static void AbortWaitCmd(unsigned char channel);
    // Empties the channel's queue (every queue for SCH_ALL); what plays goes on.
    static void ClearPending(unsigned char channel);
    static void SetMorphNameSuffix(const char* suffix);

    // ---- Parsing ----
    // The resolve step: loads what a parsed statement names and records the handles; false when a
    // resource is missing (the error set, or the missing animation's banner shown).
    typedef bool (*TResolve)(TScrInst* poInst);
    // The game's resolve step.
    static bool bResolveResource(TScrInst* poInst);

    // What parsing a script text does with its statements and errors.
    struct TTextParse {
        int iMaxStatements;  // further statements are refused (SPE_SCRIPT_FULL)
        TResolve pfResolve;  // null: nothing is loaded
        void (*pfStore)(void* pvContext, const TScrInst& roInst);  // each statement parsed
        void (*pfError)(void* pvContext, const char* szMessage);   // each error's message
        void* pvContext;
    };
    // Parses the text of a script file (named szFileName in messages) statement by statement; after
    // an error it resumes after the next ";". Returns the number of errors.
    static int iParseText(const char* szFileName, const char* pcText, int iSize, const TTextParse& roCalls);
    // Parses one statement given from code into the record: 1 when parsed, -1 for "end" (which is
    // ignored), 0 on an error (described by m_eParseError and m_szParsedToken; *pbReport false
    // when a missing animation has already shown its banner).
    static int iParseStatementText(const char* szText, int iLength, TScrInst* poInst, TResolve pfResolve,
                                   bool* pbReport);
    // The file a resource of the channel names: "data/actors/anims/" + name + suffix (animation),
    // "data/actors/anims/lipsync/" + name + suffix (speech), "data/common/cameras/" + name with
    // ".cam" added to a name without an extension (travelling); false when it does not fit iSize.
    static bool bResourcePath(int iChannel, const char* szName, const char* szSuffix, char* szOut, int iSize);

    // Replaces the whole script with the statements of a script file, then Reinit(bFullReinit).
    static void Load(const char* fileName, bool bFullReinit);
    // Formats one statement and adds it after the last statement (bInsert false) or at the
    // execution point (true). srcFile and srcLine name the caller in error messages. true when
    // the statement was added.
    static bool bScriptCmd(bool bInsert, const char* srcFile, int srcLine, const char* format, ...)
        __attribute__((format(printf, 4, 5)));

    // The message of m_eParseError into out (ERROR_MSG_SIZE bytes), with the position of the file
    // being loaded, or srcFile and srcLine when bUseGivenPosition.
    static void GetErrorMsg(char* out, bool bUseGivenPosition, const char* srcFile, int srcLine);

    // The record of statement number iInst (kept modulo the ring).
    static TScrInst* poGetInst(int iInst) { return &m_aoScript[((iInst % MAX_INST) + MAX_INST) % MAX_INST]; }

    // ---- Parser state ----
    static TScrInst m_aoScript[MAX_INST];
    static int m_iNumScriptInst;  // statements added since the last load or clear
    static char m_szParsedToken[TOKEN_SIZE];
    static int m_iParsedLine;
    static const char* m_pcDataEnd;
    static int m_eParseError;
    static char m_pcFilename[TOKEN_SIZE];
    static int m_iTotalErrors;
    static bool m_bSemiColonRequired;
    static unsigned int m_uiMemBlock;
    static float m_fPTVarAnimBlendInTime;
    static float m_fPTVarAnimBlendOutTime;
    static float m_fPTVarTravSmoothInTime;
    static float m_fPTVarTravSmoothOutTime;
    static float m_fPTVarHudFadeInTime;
    static float m_fPTVarHudFadeOutTime;

    // ---- Execution state (runtime) ----
    static int m_iCurInst;
    static int m_iInsertOffset;
    static int m_iScriptState;  // 0 running, 1 waiting
    static unsigned char m_ucWaitingChannel;
    static float m_fWaitTime;
    static float m_fWaitMaxTime;
    static float m_fGlobalTime;
    static float m_fScriptTime;
    static bool m_bLastUpdateReturnValue;
    static int m_hWaitingHandler;  // animation watched by the wait, -1 the whole channel
    static bool m_bCheckSignals;   // a beat or bar wait may end on the music signals now
    // What each channel plays. Animation: slot 0 the main animation, 1 to 7 the mixing ones;
    // speech: 0 the lip-sync morph, 1 the voice event, 3 a second morph; travelling: 0 the index
    // in the camera cache; music: 0 the event, 1 its stop event.
    static int m_aaiActiveHandlers[SCH_COUNT][NUM_HANDLER_SLOTS];
    static char m_aszAnimsNames[NUM_HANDLER_SLOTS][TScrInst::NAME_SIZE];
    static bool m_abChannelStarted[SCH_COUNT];  // since the last full reinitialisation
    static int m_iMaxMixingAnims;               // mixing slots in use
    // Statement numbers queued on each channel; the entry playing is m_aiCurPendingIdx (kept at
    // 0: finished entries leave the queue), the last m_aiPendingInstLast (-1: empty).
    static int m_aaiPendingInst[SCH_COUNT][MAX_INST];
    static int m_aiCurPendingIdx[SCH_COUNT];
    static int m_aiPendingInstLast[SCH_COUNT];

    // ---- Run-time variables ----
    static float m_afRTAmplitudes[NUM_AMPLITUDES];
    static float m_fRTVarAmplitudeFadeTime;
    static float m_fRTVarWeightChangeTime;
    static int m_iRTVarAvatarEnabled;
    static int m_iRTVarVScreenEnabled;
    static char m_szMorphNameSuffix[MORPH_SUFFIX_SIZE];

    // Told what the runtime does, when set (tools); null in the game.
    static TScriptTrace m_pfTrace;

    // ---- Parsing steps: each advances the position past what it read ----
    // Reads the next token into m_szParsedToken. false when it is longer than TOKEN_SIZE - 1.
    static bool ParseToken(const char** ppc);
    static void SkipComments(const char** ppc);
    static bool bParseCommand(const char** ppc, TScrInst* poInst);
    static bool bParseChannel(const char** ppc, TScrInst* poInst);
    static bool bParseResource(const char** ppc, TScrInst* poInst);
    static bool bParseArgs(const char** ppc, TScrInst* poInst);
    static bool bParseArgValues(const char** ppc, TScrInst* poInst);
    static bool bParseVariable(const char** ppc, TScrInst* poInst);
    static bool bParseVarValues(const char** ppc, TScrInst* poInst, int iVariable);

    // The game's report of a file's errors: each one on the debug console and the screen, then
    // the count, which stops the program.
    static void DisplayError(const char* szMessage);
    static void DisplayTotalErrors();

private:
    static bool bScriptCmdV(bool bInsert, const char* srcFile, int srcLine, const char* format, va_list ap);
    // Whether the position has reached the end of the text.
    static bool bFinished(const char* pc) { return pc >= m_pcDataEnd; }
    static bool bFail(int eError);
    // The parse-time variables at their defaults (start of a load, Clear).
    static void ResetParseTimeVariables();
    // One statement of text into the record, resolved by pfResolve when given; false on an error.
    static bool bParseStatement(const char** ppc, TScrInst* poInst, bool bFromFile, TResolve pfResolve);
    // Hands the current error's message to the caller, then skips to the next ";".
    static void ReportAndRecover(const char** ppc, const TTextParse& roCalls);
    // The queue limit of an append: the statements numbered from iFirst to iLast - 1 are to be
    // executed before it.
    static bool bQueueHasRoom(int iChannel, int iFirst, int iLast, bool bRuntimeQueues);
    // Number of the oldest statement the runtime still has to read.
    static int iOldestLiveInst();
    // Interrupts a wait for an insertion and returns the insertion position (runtime).
    static int iBeginInsert();

    // ---- Running a statement (by its number) ----
    static void ExecStart(int iInst);
    static void ExecStatement(int iInst);
    static void ExecAppend(int iInst);
    static void ExecWait(int iInst);
    static void ExecStop(int iInst);
    static void ExecPause(int iInst, bool bPause);
    static void ExecSet(int iInst);
    static void StartAnimation(int iInst);
    static void StartTravelling(int iInst);
    static void UpdatePending();
    // Accounts t to the wait; returns the time left over for the statements that follow.
    static float fUpdateWait(float t);
    static void EndWait(float fLeftOver);
    // The debug console's banner for an animation file that is not found.
    static void MissingAnimationBanner(const char* szPath);
    static void Trace(int eEvent, int iChannel, int iInst, float fValue = 0.0f);

    static bool m_bErrorSetInStatement;
};
