/*
 * Drives a save-data flow from Init to Release with no player present. Run steps the flow, and the
 * flow reports its screens to the static OnScreen, which records each one, picks an answer and
 * feeds it to ProcessCommand. The callback carries no object, so s_current names the runner it
 * reaches: the newest one constructed takes over, and m_flow is set only while Run is active.
 */
#include "tools/lib/nand_runner.h"

#include <cstdio>

#include "sdk/os/alloc_scope.h"

namespace {
NandFlowRunner* s_current = nullptr;
constexpr int kMaxSteps = 10000;
}  // namespace

NandFlowRunner::NandFlowRunner(RVL_NandHelper& helper) {
    RVL_NandFlow::SetNandHelper(&helper);
    RVL_NandFlow::SetNandFlowCallback(OnScreen);
    s_current = this;
}

// A newer runner may have replaced this one in s_current, so the pointer is cleared only when it
// is still ours.
NandFlowRunner::~NandFlowRunner() {
    if (s_current == this) s_current = nullptr;
}

std::string NandScreenLine(const NandScreenSeen& seen) {
    HostAllocScope host;
    std::string line = "screen " + std::to_string(seen.screen) + " message " + std::to_string(seen.record.iMessage) +
                       " choices";
    for (int i = 0; i < seen.record.iNbChoices; ++i) line += " " + std::to_string(seen.record.aiChoices[i]);
    if (seen.record.iNbChoices == 0) line += " none";
    return line + " value " + std::to_string(seen.record.iValue);
}

void NandFlowRunner::OnScreen(RVL_tt_SavError& record) {
    NandFlowRunner* self = s_current;
    if (!self || !self->m_flow) return;
    HostAllocScope host;
    NandScreenSeen seen{self->m_flow->eGetScreen(), self->m_flow->iGetState(), record, 0};
    if (record.iNbChoices > 0) seen.answer = record.aiChoices[0];
    if (!self->answers.empty()) {
        seen.answer = self->answers.front();
        self->answers.pop_front();
    }
    self->screens.push_back(seen);
    if (self->print) {
        std::printf("%s\n", NandScreenLine(seen).c_str());
        std::fflush(stdout);
    }
    if (seen.screen == NAND_SCREEN_FATAL) return;  // stays until the console is reset
    // A screen without choices accepts whatever answer was picked, 0 or a scripted one; otherwise
    // the answer must be among the first iNbChoices entries.
    bool offered = record.iNbChoices == 0;
    for (int i = 0; i < record.iNbChoices; ++i) offered = offered || record.aiChoices[i] == seen.answer;
    if (!offered) {
        self->m_badAnswer = true;
        self->error = "answer " + std::to_string(seen.answer) + " is not a choice of screen " +
                      std::to_string(seen.screen);
        return;
    }
    self->m_flow->ProcessCommand(seen.answer);
}

bool NandFlowRunner::Run(RVL_NandFlow& flow, const char* fileName, const std::function<void()>& prepare) {
    // Set before Init, because OnScreen ignores a screen while m_flow is null.
    m_flow = &flow;
    m_badAnswer = false;
    error.clear();
    flow.Init(fileName);
    if (prepare) prepare();
    int steps = 0;
    bool ended = false;
    while (!m_badAnswer && flow.eGetScreen() != NAND_SCREEN_FATAL && steps++ < kMaxSteps)
        if (!flow.Step()) {
            ended = true;
            break;
        }
    flow.Release();
    m_flow = nullptr;
    // A message left by OnScreen about a bad answer is more exact and is kept.
    if (!ended && error.empty()) {
        HostAllocScope host;
        error = flow.eGetScreen() == NAND_SCREEN_FATAL ? "the storage failed for good (the console keeps this screen "
                                                          "until it is reset)"
                                                        : "the flow did not end";
    }
    return ended;
}
