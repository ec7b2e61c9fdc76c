// Save-data flows: state machines that check (and on the first run create) the save data, save
// a slot, read a slot and free a slot. Each advances one step per Step call; whenever the player
// must be told something or must choose, it hands an error-screen record to the game's callback,
// which answers through ProcessCommand (at once or later). The game calls Step until it returns
// false, then Release. While a flow writes, reset and the HOME menu are held off.
//
// A screen without a choice (messages 1, 3, 4 and 6) ends its operation as failed once
// acknowledged (any ProcessCommand); the fatal screen (message 12) stays until the console is
// reset. An operation that fails says so: IsInitialized, bIsSaveOK, bIsLoadOK, bIsDeleteOK.
// Deleting after an unusable read frees that slot's entry alone and writes its file again as
// zeros of its size. The save and delete flows offer only going on when the save data cannot be
// used (message 2), since they cannot delete it.
//
// Interruptions: files are written whole or not at all (sdk/nand), the banner last of the save
// data. While the banner is missing, the boot flow keeps the files that are whole and the slot
// of every saved profile, and writes again those that an interruption or damage left without
// their size.
#pragma once
#include "platform/rvl_nandhelper.h"

// What a screen shows: a message (0-12), up to two choices (0-6) and a number.
struct RVL_tt_SavError {
    int iMessage;
    int iNbChoices;
    int aiChoices[2];
    int iValue;
};

enum EScreenID {
    NAND_SCREEN_NONE = 0,
    NAND_SCREEN_CONFIRM_DELETE = 6,   // message 7, choices 6 (no) and 5 (yes)
    NAND_SCREEN_WORKING = 9,          // no message
    NAND_SCREEN_LOADED = 10,          // message 10, choice 0
    NAND_SCREEN_SAVED = 11,           // message 9, choice 0
    NAND_SCREEN_DELETED = 12,         // message 8, choice 0
    NAND_SCREEN_NO_BLOCKS = 18,       // message 0, choices 1 and 3, value = user blocks
    NAND_SCREEN_UNUSABLE = 19,        // message 2, choices 2 and 4
    NAND_SCREEN_CORRUPT = 20,         // message 3
    NAND_SCREEN_ACCESS_FAILED = 21,   // message 4
    NAND_SCREEN_TOO_MANY_FILES = 22,  // message 5, choices 1 and 3
    NAND_SCREEN_OP_MAX_FILES = 23,    // message 6
    NAND_SCREEN_OP_NO_SPACE = 24,     // message 1
    NAND_SCREEN_FATAL = 25,           // message 12
};

// Choices.
enum {
    NAND_CHOICE_ACK = 0,
    NAND_CHOICE_CONTINUE = 1,
    NAND_CHOICE_CONTINUE_UNUSABLE = 2,
    NAND_CHOICE_LEAVE = 3,
    NAND_CHOICE_DELETE = 4,
    NAND_CHOICE_YES = 5,
    NAND_CHOICE_NO = 6,
};

// States shared by the flows.
enum {
    NAND_STATE_START = 0,
    NAND_STATE_CHECK = 1,
    NAND_STATE_NO_BLOCKS = 3,
    NAND_STATE_TOO_MANY_FILES = 4,
    NAND_STATE_ASK_DELETE = 11,
    NAND_STATE_READ = 12,
    NAND_STATE_WRITE_SLOT = 14,
    NAND_STATE_WRITE_INDEX = 16,
    NAND_STATE_DELIVER = 17,
    NAND_STATE_DELETE = 18,
    NAND_STATE_CONFIRM = 20,
    NAND_STATE_UNUSABLE = 22,
    NAND_STATE_CORRUPT = 23,
    NAND_STATE_OP_MAX_FILES = 24,
    NAND_STATE_OP_NO_SPACE = 25,
    NAND_STATE_ACCESS_FAILED = 27,
    NAND_STATE_VERIFIED = 28,
    NAND_STATE_CHECK_FILES = 29,
    NAND_STATE_END = 30,
    NAND_STATE_FATAL = 31,
};

class RVL_NandFlow {
public:
    virtual ~RVL_NandFlow() = default;
    virtual void Init(const char* szFileName);
    virtual bool Step() = 0;
    virtual void Release();
    virtual void ProcessCommand(int iChoice) = 0;
    virtual void SetScreen(EScreenID eScreen);

    static void SetNandFlowCallback(void (*pfCallback)(RVL_tt_SavError&)) { m_pfnNandFlowCallback = pfCallback; }
    static void SetNandHelper(RVL_NandHelper* poHelper) { ms_pNandHelper = poHelper; }
    static RVL_NandHelper* poGetNandHelper() { return ms_pNandHelper; }

    int iGetState() const { return m_iState; }
    EScreenID eGetScreen() const { return m_eScreen; }
    const char* szGetPath() const { return m_szPath; }

protected:
    enum EKind { FLOW_BOOT, FLOW_SAVE, FLOW_LOAD, FLOW_DELETE };
    explicit RVL_NandFlow(EKind eKind) : m_eKind(eKind) {}

    // Path and saved states; every remote's pointer off.
    void InitCommon();
    // The remotes' pointers as they were at Init.
    void ReleaseCommon();
    void HoldOff();
    void RestoreResetAndHome();
    // The file and slot numbers of the file name; false when it is not a slot file name.
    bool bParseFileName(const char* szFileName);
    // "%s/%s" of the flow's path and a name (NAND_PATH_BUFFER bytes).
    void MakePath(char* szOut, const char* szName) const;
    void SetState(int iState);
    // The state and screen of a storage error: 4 corrupt, 5 unusable, 6 too many files, 7 no
    // space, 10 fatal, any other access failed.
    void SetErrorScreen(int iError);
    // The acknowledgement of an error screen ends the flow as failed.
    bool bEndOnAcknowledgement();
    // States 0, 1 and 2 lead to the flow's first working state; false in any other state.
    bool bStartSteps(int iFirstWork);
    // Writes the index in memory to "index.dat".
    bool bWriteIndex();
    // The question whether to delete unusable save data (screens 19 and 6); false on another
    // screen.
    bool bAnswerDeleteQuestion(int iChoice);

    static void (*m_pfnNandFlowCallback)(RVL_tt_SavError&);
    static RVL_NandHelper* ms_pNandHelper;

    EKind m_eKind;
    char m_szPath[NAND_MAX_PATH] = {};
    char m_szFileName[NAND_INDEX_NAME_SIZE] = {};
    int m_iSavedAvoidReset = 0;
    int m_iSavedHomeProhibited = 0;
    unsigned int m_auiSavedDPD[4] = {};
    int m_iState = NAND_STATE_END;
    int m_iPrevState = NAND_STATE_END;
    EScreenID m_eScreen = NAND_SCREEN_NONE;
    EScreenID m_ePrevScreen = NAND_SCREEN_NONE;
    int m_iFile = -1;
    int m_iSlot = -1;
    int m_iUserBlocks = 0;
};

class RVL_BootUpFlow : public RVL_NandFlow {
public:
    RVL_BootUpFlow() : RVL_NandFlow(FLOW_BOOT) {}
    void Init(const char* szFileName) override;
    bool Step() override;
    void ProcessCommand(int iChoice) override;
    // The save data was verified and found complete.
    virtual bool IsInitialized() const { return m_bInitialized; }

    int iGetRequiredFSBlocks() const { return m_iRequiredFSBlocks; }
    int iGetRequiredUserBlocks() const { return m_iUserBlocks; }
    int iGetRequiredFiles() const { return m_iRequiredFiles; }

private:
    // A storage error of the last call: its state and screen; true when there was one.
    bool bCheckWorstErrors();
    // What the first-run creation does with a file: keeps it, writes it where it is missing, or
    // writes it again at its size (over it, or after deleting a longer one).
    enum EMake { MAKE_KEEP, MAKE_WRITE, MAKE_OVERWRITE, MAKE_REPLACE };
    // Which files the creation keeps: the slot of a saved profile always (the checks that follow
    // judge it), another slot when it has its size, the index only when it was read.
    enum EKeep { KEEP_ALWAYS, KEEP_IF_WHOLE, KEEP_NEVER };

    void StepCheckBanner();
    void StepCheckFiles();
    void StepDeleteAll();
    // Makes what an interrupted or first creation lacks: slot files of zeros, the free index,
    // then the banner, asking the storage for the room of what is missing only.
    void CreateSaveData();
    // Reads an index of the right size (true in bKept); otherwise makes the index in memory
    // anew. False, with the error's screen, when the storage fails.
    bool bReadIndexToKeep(bool& bKept);
    // Calls visit(name, data, size, keep) for every slot file (zeros) and then the index; false
    // as soon as a visit is.
    template <typename Visit>
    bool bForEachSaveFile(bool bIndexKept, Visit visit);
    // What to do with the file at the path, and its size there (0 when missing). False, with the
    // error's screen, when the storage fails.
    bool bSurveyFile(const char* szPath, unsigned int uiSize, EKeep eKeep, EMake& eMake, unsigned int& uiFound);
    bool bMakeFile(const char* szName, const void* pvData, unsigned int uiSize, EKeep eKeep);

    int m_iRequiredFSBlocks = 0;
    int m_iRequiredFiles = 0;
    bool m_bInitialized = false;
};

class RVL_SaveFlow : public RVL_NandFlow {
public:
    RVL_SaveFlow() : RVL_NandFlow(FLOW_SAVE) {}
    void Init(const char* szFileName) override;
    bool Step() override;
    void ProcessCommand(int iChoice) override;
    bool bIsSaveOK() const { return m_bSaved; }

private:
    bool m_bSaved = false;
};

class RVL_LoadFlow : public RVL_NandFlow {
public:
    RVL_LoadFlow() : RVL_NandFlow(FLOW_LOAD) {}
    void Init(const char* szFileName) override;
    bool Step() override;
    void ProcessCommand(int iChoice) override;
    virtual bool bIsLoadOK() const { return m_bLoaded; }

private:
    bool m_bLoaded = false;
};

class RVL_DeleteFlow : public RVL_NandFlow {
public:
    RVL_DeleteFlow() : RVL_NandFlow(FLOW_DELETE) {}
    void Init(const char* szFileName) override;
    bool Step() override;
    void ProcessCommand(int iChoice) override;
    bool bIsDeleteOK() const { return m_bDeleted; }

private:
    bool m_bDeleted = false;
};
