// The in-workout menu: the pages shown over the workout (pause options, the feel question, the
// results, the tutorial) and the answers the player gives on them.
// Stand-in until the game menus are built: no page is drawn. A shown page is answered by the
// player of the tracker script (vision/tracker_script.h): the feel question with the script's
// next feel answer, every other page with its next option, each after the answer's delay
// (counted from when the page asks; showing or hiding a page starts the count again).
// Without a scripted answer the feel question gets 1, the pause page option 6 (resume) and the
// other pages option 0, after DEFAULT_DELAY.
#pragma once

struct TTrackerScript;

class CMenuInGame {
public:
    enum ePage : int {
        PAGE_NONE = 0,
        STARTPAGEINGAME_OPTIONS = 1,
        FQ_INIT_WO = 2,
        FQ_FINISH_WO = 4,
        FNISH_WO_CONGRATULATIONS = 5,
        FNISH_WO_CONGRATULATIONSNEW = 6,
        FNISH_WO_YOGA = 8,
        FNISH_WO_ENDEARLY = 9,
        FNISH_WO_ENDEARLY2 = 10,
        RESULTS_PERFORMANCE = 11,
        TUTORIAL = 15,
    };
    // Options of the pause page.
    enum : int {
        OPTION_NEXT_SONG = 2,
        OPTION_PREVIOUS_SONG = 3,
        OPTION_END_WORKOUT = 5,
        OPTION_RESUME = 6,
        OPTION_TUTORIAL = 7,
    };
    static constexpr float DEFAULT_DELAY = 2.0f;

    // Stand-in for the set-up in its memory block: the menu engine's hooks point at the block and
    // a menu host without engine is made there (Finish destroys it); no page, no answer; the
    // script's answers start again from the first.
    static void Init(int iMemBlock);
    static void Finish();
    // Answers the shown page when its answer is due.
    static void Update(float fDeltaTime);
    static void Render() {}
    // Shows a page (a value of ePage; others show none) and, unless it is the tutorial, hides
    // the virtual screen; then the question state is 1 and the feel answer -1.
    static void ShowPage(int ePage);
    // Question state 0, no page; the virtual screen shows again with a burn-in sweep.
    static void HidePage();
    static void SetNewExerciseWOResults(const char* szText) { m_szNewExerciseWOResults = szText; }

    // The script whose answers the pages get from the next Init; null for none. The script
    // stays the caller's.
    static void HostSetScript(const TTrackerScript* poScript);

    static int m_eQState;              // 1 while a page is up
    static int m_iFeelQuestionResult;  // 0 to 2, negative while unanswered
    static int m_iSelectedOption;      // the option chosen, -1 for none
    static int m_ePage;                // the page shown, PAGE_NONE for none
    static int m_iPagesShown;          // pages shown since Init
    static const char* m_szNewExerciseWOResults;
};
