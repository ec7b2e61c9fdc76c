// Runs the save-data flows to their end with scripted answers to their screens, as the game's
// save system does with the player's (fctool nand and the tests).
#pragma once
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/rvl_nandflow.h"

struct NandScreenSeen {
    int screen;
    int state;  // the flow's state when the screen was shown
    RVL_tt_SavError record;
    int answer;
};

class NandFlowRunner {
public:
    // Installs the helper in the flows and this runner's screen callback.
    explicit NandFlowRunner(RVL_NandHelper& helper);
    ~NandFlowRunner();
    NandFlowRunner(const NandFlowRunner&) = delete;
    NandFlowRunner& operator=(const NandFlowRunner&) = delete;

    // Init with the file name, then prepare (staging data, read destinations), Step until the
    // flow ends, Release. Each screen is answered by the next scripted answer, else by its first
    // choice (0 when it has none). False when the flow stops on the fatal screen, an answer is
    // not one of the screen's choices or the flow does not end (error says which).
    bool Run(RVL_NandFlow& flow, const char* fileName, const std::function<void()>& prepare = nullptr);

    std::deque<int> answers;
    std::vector<NandScreenSeen> screens;  // every screen shown, in order
    bool print = false;                   // prints each screen as it is shown
    std::string error;

    // The flows' screen callback this runner installs.
    static void OnScreen(RVL_tt_SavError& record);

private:
    RVL_NandFlow* m_flow = nullptr;
    bool m_badAnswer = false;
};

// "screen S message M choices C1 C2 value V" ("choices none" without a choice).
std::string NandScreenLine(const NandScreenSeen& seen);
