// The in-workout menu: the pages shown over the workout (pause options, the feel question, the
// results, the tutorial) and the answers the player gives on them.
// The pages are the generic objects of "InGame.mgb" (ePage's names) in the menu host's package;
// a shown page is pushed on the host's page stack. Until the pages' buttons answer through the
// pointer, a shown page is answered by the player of the tracker script
// (vision/tracker_script.h): the feel question with the script's
// next feel answer, every other page with its next option, each after the answer's delay
// (counted from when the page asks; showing or hiding a page starts the count again).
// Without a scripted answer the feel question gets 1, the pause page option 6 (resume) and the
// other pages option 0, after DEFAULT_DELAY.
#pragma once
#include <string>

struct TTrackerScript;
namespace sorvo {
class Package;
}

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

    static constexpr const char* PACKAGE = "InGame.mgb";
    static constexpr const char* BASE_PATH = "data\\menus\\common\\";

    // What the menu engine takes of its block with its render targets, background and panels
    // (about 1.7 MB) and "InGame.mgb" with its pages, with a margin.
    static constexpr unsigned int HOST_BYTES = 0x200000;

    // The menu engine's hooks point at the block and a menu host is made there (Finish destroys
    // it), its engine started in the block when none is there yet and the block has HOST_BYTES
    // free (else a notice, and the pages are off); no page, no answer; the script's answers
    // start again from the first. With a host that has an engine, "InGame.mgb" is loaded.
    static void Init(int iMemBlock);
    static void Finish();
    // Answers the shown page when its answer is due.
    static void Update(float fDeltaTime);
    static void Render() {}
    // Loads "InGame.mgb" when it is not loaded yet (a failed load is tried again at the next
    // page). A value of ePage whose generic object the package holds pushes its page and,
    // unless it is the tutorial, hides the virtual screen (without a menu engine such a value
    // counts as shown); others push nothing. In every case
    // the question state is 1 and the feel answer -1.
    static void ShowPage(int ePage);
    // Question state 0; the page popped; the virtual screen shows again with a burn-in sweep.
    static void HidePage();
    // The answers the pages' actions hand on.
    static void SetFeelQuestionResult(int iResult) { m_iFeelQuestionResult = iResult; }
    static void SetSelectedOption(int iOption) { m_iSelectedOption = iOption; }
    // The text is copied: the caller may free it at once. Null clears it.
    static void SetNewExerciseWOResults(const char* szText);
    // The generic object of the page, or null for a value of no page.
    static const char* szPageName(int ePage);

    // The script whose answers the pages get from the next Init; null for none. The script
    // stays the caller's.
    static void HostSetScript(const TTrackerScript* poScript);

    static int m_eQState;              // 1 while a page is up
    static int m_iFeelQuestionResult;  // 0 to 2, negative while unanswered
    static int m_iSelectedOption;      // the option chosen, -1 for none
    static int m_ePage;                // the page shown, PAGE_NONE for none
    static int m_iPagesShown;          // pages shown since Init
    static const char* m_szNewExerciseWOResults;  // null when unset; else m_oNewExercise's text
    static sorvo::Package* m_poPackage;           // the loaded "InGame.mgb", or null

private:
    static std::string m_oNewExercise;
};
