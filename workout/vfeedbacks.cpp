// Stand-in until the arrows are built.
#include "workout/vfeedbacks.h"

void CVFeedbacks::SetError(eDefineNegFeedback eKind, bool bOn) {
    for (int i = 0; i < NEGFB_COUNT; ++i) m_abActive[i] = i == eKind && bOn;
}

void CVFeedbacks::ClearError() {
    for (bool& b : m_abActive) b = false;
}
