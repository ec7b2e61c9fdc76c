/*
 * Binds command names to the buttons of one controller port and answers queries about them. Init
 * turns a line such as "bind a jump 0.5" into a record holding input index 7, the name, its CRC
 * and the factor 0.5. The state queries find the record by CRC and read the byte at its input
 * index in gaInput, for the port that Init stored, so Init has to run first.
 */
#include "foundation/cmdbinder.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>

#include "foundation/batchfile.h"
#include "foundation/crc.h"
#include "foundation/error.h"
#include "foundation/memblock.h"
#include "foundation/peripheral.h"
#include "foundation/stringutils.h"

IPT_CommandBinder goCmdBinder;

namespace {

constexpr int kTextBlock = 1;

// The button-name table, in lookup order.
const struct {
    int iInput;
    // Unused places are null, and the lookup skips them.
    const char* aszNames[6];
} kInputTable[] = {
    {3, {"dup"}},
    {4, {"ddown"}},
    {1, {"dleft"}},
    {2, {"dright"}},
    {5, {"triangle", "y", "2", "two"}},
    {6, {"circle", "x", "XB", "1", "one"}},
    {7, {"cross", "a"}},
    {8, {"square", "b", "XX"}},
    {9, {"l1", "ltrigger"}},
    {10, {"l2", "white", "ls"}},
    {11, {"l3", "lthumb"}},
    {12, {"r1", "z", "rtrigger", "-", "minus"}},
    {13, {"r2", "black", "rs", "c"}},
    {14, {"r3", "rthumb"}},
    {15, {"start", "+", "plus"}},
    {16, {"select", "back"}},
    {22, {"up", "lup"}},
    {23, {"down", "ldown"}},
    {20, {"left", "lleft"}},
    {21, {"right", "lright"}},
    {34, {"rup"}},
    {35, {"rdown"}},
    {32, {"rleft"}},
    {33, {"rright"}},
};

// CRC of the name in lower case, whatever its length.
unsigned int uiLowerCRC(const char* szName) {
    // The name goes through in pieces of up to 64 characters with the CRC carried over: 100
    // characters go as 64, then 36. Only A to Z are lowered.
    unsigned int uiCRC = 0;
    char acChunk[64];
    for (size_t n = std::strlen(szName); n > 0;) {
        const size_t k = n < sizeof acChunk ? n : sizeof acChunk;
        for (size_t i = 0; i < k; ++i) acChunk[i] = szName[i] >= 'A' && szName[i] <= 'Z' ? szName[i] - 'A' + 'a' : szName[i];
        uiCRC = uiContinueCRC(uiCRC, acChunk, k);
        szName += k;
        n -= k;
    }
    return uiCRC;
}

}  // namespace

const char* const gaszDebugCommands[DEBUG_COMMAND_COUNT] = {"FinishLoadingScreen", "ToggleShowCursor", "ToggleTutorial",
                                                            "ToggleMenuInGame"};

IPT_CommandBinder::IPT_CommandBinder() : m_aoBindings(0, 10) {}

IPT_CommandBinder::~IPT_CommandBinder() = default;

// Case is ignored, so "xb" gives 6; a name that is not in the table gives -1.
int IPT_CommandBinder::iInputOfButton(const char* szButton) {
    for (const auto& row : kInputTable)
        for (const char* szName : row.aszNames)
            if (szName && strcasecmp(szName, szButton) == 0) return row.iInput;
    return -1;
}

// The port is kept even when the file cannot be loaded. New bindings join those already held
// rather than replacing them.
void IPT_CommandBinder::Init(const char* szFile, int iPort) {
    m_iPort = iPort;
    const int iPrevious = MemBlockGet();
    MemBlockSet(kTextBlock);
    char* pcText = CBatchFile::pcLoadText(szFile);
    MemBlockSet(iPrevious);
    if (!pcText) return;

    TListOfWords oWords;
    TListOfWords* poWords = &oWords;
    char* p = pcText;
    while (*p) {
        char* szLine = szSkipBlanksMultiline(p);
        if (!*szLine) break;
        p = szSkipLine(szLine);
        if (CBatchFile::bIsComment(szLine)) continue;
        const bool bWords = ParsePhrase(szLine, poWords);
        if (!bWords || poWords->uiNbWords < 3 || strcasecmp(poWords->apszWords[0], "bind") != 0) {
            warning_expanded(ERR_FILE, __LINE__, "Invalid keyword (%s) reading command binding file %s",
                             bWords && poWords->uiNbWords > 0 ? poWords->apszWords[0] : "", szFile);
            continue;
        }
        TCommandProps oProps;
        std::memset(&oProps, 0, sizeof oProps);
        // An unknown button is stored as -1: the state queries then report nothing pressed, while
        // fFact still returns the factor.
        oProps.m_iInput = iInputOfButton(poWords->apszWords[1]);
        std::strncpy(oProps.m_szName, poWords->apszWords[2], TCommandProps::NAME_SIZE - 1);
        // The CRC covers the whole word, though m_szName keeps at most NAME_SIZE - 1 characters of
        // it, so a lookup needs the full name.
        oProps.m_uiCRC = uiLowerCRC(poWords->apszWords[2]);
        oProps.m_fFactor = poWords->uiNbWords > 3 ? static_cast<float>(std::atof(poWords->apszWords[3])) : 1.0f;
        m_aoBindings.iAdd(oProps);
    }

    MemBlockSet(kTextBlock);
    vFreeing(pcText);
    MemBlockSet(iPrevious);
}

// The search runs in file order and stops at the first match, so the earliest binding of a command
// wins.
const TCommandProps* IPT_CommandBinder::poFind(const char* szCommand) const {
    if (!szCommand) return nullptr;
    const unsigned int uiCRC = uiLowerCRC(szCommand);
    for (int i = 0; i < m_aoBindings.iGetNbElem(); ++i) {
        const TCommandProps* po = m_aoBindings.poGetAt(i);
        if (po->m_uiCRC == uiCRC) return po;
    }
    return nullptr;
}

// Gives the input's byte, 0 to 255, or -1 for an unbound command, an input outside the section or
// a bad port. Callers test for > 0, which treats -1 as not pressed.
int IPT_CommandBinder::iByte(const char* szCommand, int iSection) const {
    const TCommandProps* po = poFind(szCommand);
    if (!po || po->m_iInput < 0 || po->m_iInput >= IPT_Inputs::SECTION_SIZE || m_iPort < 0 ||
        m_iPort >= IPT_PeripheralControllerNGC::NB_SLOTS)
        return -1;
    const IPT_Inputs& oRec = gaInput[m_iPort];
    const unsigned char* pucSection = iSection == 0 ? oRec.m_aucDown : oRec.m_aucPressed;
    return pucSection[po->m_iInput];
}

bool IPT_CommandBinder::bCommand(const char* szCommand) const { return iByte(szCommand, 0) > 0; }

float IPT_CommandBinder::fCommand(const char* szCommand) const {
    const int iValue = iByte(szCommand, 0);
    // Scales the byte to 0..1: 255 gives 1.0 and 51 gives 0.2.
    return iValue > 0 ? static_cast<float>(iValue) / 255.0f : 0.0f;
}

float IPT_CommandBinder::fFact(const char* szCommand) const {
    const TCommandProps* po = poFind(szCommand);
    // 0 means no such binding; a binding written without a factor gives 1.
    return po ? po->m_fFactor : 0.0f;
}

bool IPT_CommandBinder::bJustPressed(const char* szCommand) const { return iByte(szCommand, 1) > 0; }
