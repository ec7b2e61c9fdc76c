// The game's save system: owns the save files' bookkeeping and the four save-data flows, runs a
// flow to its end whenever a profile is saved, read, deleted or listed, and shows the flows'
// screens itself: the message on a black screen in the player's language, its choices below,
// answered with the first remote (Up and Down choose, A answers).
//
// Messages come from "/data/system/nanddata/eu/0" ... "eu/5", "us/0" ... "us/2" + ".txt" by
// message language (a dictionary of numbered words): message m shows the five words from its
// base, each choice two words. A missing file stops the game; a word the file lacks is an empty
// line. Nothing works until BootUp has verified the save data.
#pragma once
#include <string>
#include <vector>

#include "foundation/dictionary.h"
#include "platform/rvl_nandflow.h"
#include "sound/game/sndmixer.h"

struct TPlayerProfile;

class LoadSave {
public:
    static constexpr int NB_LINES = 5;
    static constexpr int NB_CHOICE_LINES = 2;
    static constexpr int LINE_SIZE = 256;

    // Creates g_pLoadSave, installs its screen callback in the flows and loads the messages.
    static void InitLoadSaveSystem();
    // Loads the messages of the current message language.
    void Init();
    // Sets the save configuration, prepares the bookkeeping in memory block 1 and runs the boot
    // flow, which checks (on the first run creates) the save data.
    void BootUp();

    // Saves the image (iSize bytes) in the slot of the profile's name; the save's real result.
    bool bSaveGameProfile(TPlayerProfile* poProfile, unsigned char* pucData, int iSize);
    // Reads the saved image of that name into pucData; false for a name that is not saved.
    bool bReadGameProfile(const char* szName, unsigned char* pucData, int iSize);
    // Frees the slot of that name; false for a name that is not saved.
    bool bDeleteGameProfile(const char* szName);
    // The names of the saved profiles in index order; their number.
    int GetListOfProfiles(std::vector<std::string>& names);

    // While set, the screens bring every sound line down and give the levels back afterwards.
    void MuteSounds(bool bMute) { m_bMute = bMute; }
    bool bIsMuting() const { return m_bMute; }
    bool bIsShowingNANDError() const { return m_bShowingError; }
    bool bIsVerified() const { return m_bVerified; }

    // The flows' screen callback: done confirmations (messages 8, 9, 10) are answered at once;
    // any other screen stays in a frame loop of its own until it is answered (message 12 until
    // the console is reset).
    static void LoadSaveNandFlowCallback(RVL_tt_SavError& oRecord);
    void BuildScreen(const RVL_tt_SavError& oRecord);
    void ShowScreen();
    // One frame's answer of the first remote; true when A answered the screen. The running flow
    // gets the answer (the selected choice's number, 0 without a choice) once the screen closed.
    bool bProcessInputs();
    // The first of a choice's two words.
    static int iGetOptionTextRank(int iChoice);
    // The first of a message's five words; -1 for a message without text.
    static int iGetMessageTextRank(int iMessage);
    // The message file of a message language, without ".txt".
    static const char* szGetMessageFile(int eLanguage);

    // The message on screen (-1 for none) and the choice selected on it.
    int iGetShownMessage() const { return m_bShowingError ? m_iMessage : -1; }
    int iGetSelectedChoice() const { return m_iSelectedChoice; }
    const char* szGetLine(int i) const { return m_aszLines[i]; }
    const char* szGetChoiceLine(int iChoice, int iLine) const { return m_aaszChoiceLines[iChoice][iLine]; }

private:
    // Init with the file name, the prepare step (staging data, read destinations), Step to the
    // end, Release.
    template <typename Prepare>
    void RunFlow(RVL_NandFlow& oFlow, const char* szFileName, Prepare prepare);
    void ShowFlowScreen(const RVL_tt_SavError& oRecord);
    // A word of the messages, an empty text when the file lacks it, with "%d" shown as the value.
    void CopyWord(char* szOut, int iWord, int iValue) const;

    RVL_NandHelper m_oNandHelper;
    RVL_NandFlow* m_poRunningFlow = nullptr;
    RVL_BootUpFlow m_oBootFlow;
    RVL_SaveFlow m_oSaveFlow;
    RVL_LoadFlow m_oLoadFlow;
    RVL_DeleteFlow m_oDeleteFlow;
    DIC_Dictionary m_oMessages;
    char m_aszLines[NB_LINES][LINE_SIZE] = {};
    char m_aaszChoiceLines[2][NB_CHOICE_LINES][LINE_SIZE] = {};
    int m_aiChoices[2] = {};
    int m_iNbChoices = 0;
    int m_iSelectedChoice = 0;
    int m_iMessage = -1;
    int m_iAnswer = -1;  // for the running flow, -1 for none
    bool m_bShowingError = false;
    bool m_bMute = false;
    bool m_bVerified = false;
};

// Created at start-up; null until then.
extern LoadSave* g_pLoadSave;

// The sound-line levels kept while a system screen silences the sound (the home menu's handlers
// use the same store).
extern float gsfLines[SND_LINE_COUNT];
