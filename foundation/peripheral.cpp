/*
 * Turns the samples of a remote source into one input record per slot and runs the rumble motors.
 * Step is the periodic entry: it advances the source, rebuilds or holds each record, and then
 * updates that slot's rumble. A source must be set with IPT_SetRemoteSource and a record with
 * SetInput before a slot yields anything. PlayEffect only notes a request; UpdateEffects, reached
 * through Step, later switches the motor for it.
 */
#include "foundation/peripheral.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "foundation/deltatime.h"

IPT_PeripheralControllerNGC gPeriphController;
IPT_Inputs gaInput[IPT_PeripheralControllerNGC::NB_SLOTS];
IPT_Peripheral* gPeriph[IPT_PeripheralControllerNGC::NB_SLOTS];
IPT_PeripheralController::TPeripheralLink* IPT_PeripheralController::m_poPeripheralSet = nullptr;

namespace {

// Not owned. While it is null, Step does nothing and lKindOf reports that no device was found.
const IPT_RemoteSource* s_poSource = nullptr;

constexpr unsigned int kAnyButtonMask = 0x1FFF;
// Levels above the first constant switch the motor on at once, and levels below the second switch
// a running motor off. Those in between are approximated by pulses in UpdateEffects.
constexpr int kRumbleStart = 3600;
constexpr int kRumbleStop = 100;

// Input number and remote button of every mapped input.
const struct {
    int iInput;
    unsigned int uiButton;
} kButtonMap[] = {
    {1, WPAD_BUTTON_LEFT},  {2, WPAD_BUTTON_RIGHT}, {3, WPAD_BUTTON_UP},     {4, WPAD_BUTTON_DOWN},
    {5, WPAD_BUTTON_2},     {6, WPAD_BUTTON_1},     {7, WPAD_BUTTON_A},      {8, WPAD_BUTTON_B},
    {11, WPAD_BUTTON_Z},    {12, WPAD_BUTTON_MINUS}, {14, WPAD_BUTTON_C},    {15, WPAD_BUTTON_PLUS},
};

long lKindOf(int iChannel) { return s_poSource ? s_poSource->pfWhichDevice(iChannel) : long{WPAD_DEV_NOT_FOUND}; }

// An amount of 255 x v, limited to what a byte holds.
unsigned char ucAmount(float v) {
    const float f = 255.0f * v;
    // The fraction is cut off, so 0.5 gives 127. Negative values and values that are not numbers
    // fail both comparisons and give 0.
    return f >= 255.0f ? 255 : (f > 0.0f ? static_cast<unsigned char>(f) : 0);
}

void SetPointer(IPT_Inputs& oRec, float x, float y) {
    // The two floats are copied as bytes into all four sections, so the pointer reads the same
    // whichever section is consulted.
    for (unsigned char* pucSection : {oRec.m_aucDown, oRec.m_aucPressed, oRec.m_aucReleased, oRec.m_aucUp}) {
        std::memcpy(pucSection + IPT_INPUT_POINTER, &x, sizeof x);
        std::memcpy(pucSection + IPT_INPUT_POINTER + 4, &y, sizeof y);
    }
}

}  // namespace

void IPT_SetRemoteSource(const IPT_RemoteSource* poSource) { s_poSource = poSource; }

unsigned int IPT_uiRemoteButton(int iInput) {
    for (const auto& m : kButtonMap)
        if (m.iInput == iInput) return m.uiButton;
    // Zero marks an input without a button, such as 9, 10 or 13.
    return 0;
}

// ---- Rumble -----------------------------------------------------------------------------------

bool IPT_PeripheralNGC::bIsActive() {
    if (m_iPort == -1) return false;
    const long lKind = lKindOf(m_iPort);
    return lKind == WPAD_DEV_REMOTE || lKind == WPAD_DEV_STICK;
}

// Keeps m_bMotor in step with the command sent, because the other methods decide from that flag
// whether a switch is needed.
void IPT_PeripheralNGC::Motor(bool bOn) {
    WPADControlMotor(m_iPort, bOn ? 1 : 0);
    m_bMotor = bOn ? 1 : 0;
}

void IPT_PeripheralNGC::PlayEffect(IPT_EEffect eEffect, float fStrength, float fSeconds) {
    if (m_iPort == -1 || lKindOf(m_iPort) > WPAD_DEV_STICK) return;
    if (eEffect == IPT_EFFECT_STOP) {
        StopEffect();
        m_fTimeLeft = 0.0f;
        return;
    }
    // A request made while the motor is on is dropped, including its duration.
    if (m_bMotor) return;
    // 65535 x strength / 2, at most 40000 (a strength that is not a number counts as the most).
    float f = 65535.0f * fStrength * 0.5f;
    if (!(f <= 40000.0f)) f = 40000.0f;
    if (f < -2147483520.0f) f = -2147483520.0f;
    // Only the low 16 bits count, so a negative value wraps: -32 becomes 65504, which the next
    // line lowers to 40000.
    int v = static_cast<int>(static_cast<unsigned int>(static_cast<int>(f)) & 0xFFFFu);
    if (v > 40000) v = 40000;
    const int iLevel = v / 10;
    // Among the requests made between two updates the strongest level wins, while the duration is
    // that of the latest one.
    if (iLevel > m_iIntensity) m_iIntensity = iLevel;
    m_bRequested = 1;
    m_fTimeLeft = fSeconds;
}

void IPT_PeripheralNGC::StopEffect() {
    const long lKind = lKindOf(m_iPort);
    if (m_iPort != -1 && (lKind == WPAD_DEV_REMOTE || lKind == WPAD_DEV_STICK)) Motor(false);
    m_iPrevIntensity = 0;
    m_iIntensity = 0;
    m_bRequested = 0;
    m_fTimeLeft = 0.0f;
}

void IPT_PeripheralNGC::UpdateEffects() {
    if (m_iPort == -1 || !m_bEffects || lKindOf(m_iPort) > WPAD_DEV_STICK) return;
    // A time of exactly -1 never runs down, so such an effect lasts until it is stopped.
    if (m_fTimeLeft != -1.0f) {
        m_fTimeLeft -= gfDeltaT;
        if (m_fTimeLeft < 0.0f) {
            StopEffect();
            m_fTimeLeft = 0.0f;
        }
    }
    // Without a new request the previous level carries on, which is how an effect outlasts the
    // update that started it.
    if (!m_bRequested) m_iIntensity = m_iPrevIntensity;
    const int i = m_iIntensity;
    if (i > kRumbleStart && !m_bMotor) {
        Motor(true);
    } else if (i < kRumbleStop && m_bMotor) {
        Motor(false);
    } else {
        // Middle levels add up until they pass 3600, which turns the motor on for one update.
        // Strength 0.2 gives level 655: the sum is 3275 after five updates and 3930 after the
        // sixth, so the motor runs in one update out of six.
        m_iAccumulator += i;
        if (m_iAccumulator > kRumbleStart) {
            m_iAccumulator = 0;
            if (!m_bMotor) Motor(true);
        } else if (m_bMotor) {
            Motor(false);
        }
    }
    m_iPrevIntensity = i;
    m_iIntensity = 0;
    m_bRequested = 0;
}

// ---- Controllers ------------------------------------------------------------------------------

void IPT_PeripheralController::Release() {
    // The set owns its peripherals as well as the links. The head moves on before anything is
    // deleted, so it never points at a freed link.
    while (m_poPeripheralSet) {
        TPeripheralLink* poLink = m_poPeripheralSet;
        m_poPeripheralSet = poLink->poNext;
        poLink->poPeripheral->Release();
        delete poLink->poPeripheral;
        delete poLink;
    }
}

IPT_PeripheralControllerNGC::IPT_PeripheralControllerNGC() {
    // Each slot uses two averagers, x at 2 * slot and y right after it.
    for (MTH_CAverager& o : m_oAvg) o.Init(0.0f, POINTER_WINDOW);
}

// Gives every peripheral its slot number as port and publishes its address in gPeriph. These
// pointers lead into this controller, so it must outlive their use.
void IPT_PeripheralControllerNGC::Initialize(void*) {
    for (int i = 0; i < NB_SLOTS; ++i) {
        m_aoPeripherals[i].m_iPort = i;
        m_aoPeripherals[i].m_poController = this;
        gPeriph[i] = &m_aoPeripherals[i];
    }
}

IPT_Peripheral* IPT_PeripheralControllerNGC::poGetPeripheral(int iSlot) {
    return (iSlot >= 0 && iSlot < NB_SLOTS) ? &m_aoPeripherals[iSlot] : nullptr;
}

IPT_Inputs* IPT_PeripheralControllerNGC::poGetInput(int iSlot) {
    return (iSlot >= 0 && iSlot < NB_SLOTS) ? m_apoInputs[iSlot] : nullptr;
}

// Only the pointer is kept, so the record must stay valid while it is set. Null makes Step pass
// over the slot.
void IPT_PeripheralControllerNGC::SetInput(int iSlot, IPT_Inputs* poInputs) {
    if (iSlot >= 0 && iSlot < NB_SLOTS) m_apoInputs[iSlot] = poInputs;
}

int IPT_PeripheralControllerNGC::iGetInputPort(int iSlot) const {
    return (iSlot >= 0 && iSlot < NB_SLOTS) ? m_aiPorts[iSlot] : -1;
}

// Rebuilds the record from nothing, comparing two samples to find presses and releases. The slot
// must have a record, which Step checks before calling.
void IPT_PeripheralControllerNGC::ReadRemote(int iSlot, const KPADStatus& sNow, const KPADStatus& sBefore) {
    IPT_Inputs& oRec = *m_apoInputs[iSlot];
    std::memset(&oRec, 0, sizeof oRec);
    // Each input ends up either down or up. Pressed and released are added only on a change, so a
    // button held in both samples is down but not pressed.
    auto set = [&](int iInput, bool bNow, bool bBefore) {
        if (bNow) {
            oRec.m_aucDown[iInput] = 1;
            if (!bBefore) oRec.m_aucPressed[iInput] = 1;
        } else {
            oRec.m_aucUp[iInput] = 1;
            if (bBefore) oRec.m_aucReleased[iInput] = 1;
        }
    };
    set(IPT_INPUT_ANY, (sNow.hold & kAnyButtonMask) != 0, (sBefore.hold & kAnyButtonMask) != 0);
    for (const auto& m : kButtonMap) set(m.iInput, (sNow.hold & m.uiButton) != 0, (sBefore.hold & m.uiButton) != 0);

    // The pointer, smoothed unless it jumped. A press takes it where the remote points: a click
    // made right after a quick move (a mouse's) lands where the player aimed, not where the
    // smoothed pointer still trails.
    const float fDt = gfDeltaT < POINTER_WINDOW ? gfDeltaT : POINTER_WINDOW;
    const float x = sNow.pos.x, y = sNow.pos.y;
    MTH_CAverager& oAvgX = m_oAvg[2 * iSlot];
    MTH_CAverager& oAvgY = m_oAvg[2 * iSlot + 1];
    float fX = oAvgX.fAverager(fDt, x, POINTER_WINDOW);
    float fY = oAvgY.fAverager(fDt, y, POINTER_WINDOW);
    if (oRec.m_aucPressed[IPT_INPUT_ANY] || std::sqrt((fX - x) * (fX - x) + (fY - y) * (fY - y)) > POINTER_JUMP) {
        // Restarting both averages at the raw position drops the old samples, which would
        // otherwise pull the pointer back in the following steps.
        oAvgX.Init(x, POINTER_WINDOW);
        oAvgY.Init(y, POINTER_WINDOW);
        fX = x;
        fY = y;
    }
    // The vertical axis is flipped for the pointer only; the amounts below use y with its original
    // sign.
    SetPointer(oRec, fX, -fY);

    // Amounts from the raw position.
    if (x > 0.0f)
        oRec.m_aucDown[IPT_INPUT_RIGHT_AMOUNT] = ucAmount(x);
    else
        oRec.m_aucDown[IPT_INPUT_LEFT_AMOUNT] = ucAmount(-x);
    // Only one side of each axis is written. The opposite amount stays 0 from the memset at the
    // start.
    if (y > 0.0f)
        oRec.m_aucDown[IPT_INPUT_UP_AMOUNT] = ucAmount(y);
    else
        oRec.m_aucDown[IPT_INPUT_DOWN_AMOUNT] = ucAmount(-y);
}

void IPT_PeripheralControllerNGC::Step() {
    if (!s_poSource) return;
    // The source advances once, before any slot is read, so all slots see samples of the same
    // step.
    s_poSource->pfStep(0);
    int iLastPort = -1;
    for (int i = 0; i < NB_SLOTS; ++i) {
        const int p = m_aiPorts[i];
        if (p == -1 || !m_apoInputs[i]) continue;
        const long lKind = s_poSource->pfWhichDevice(i);
        // A slot with the same port as the last one read gets a copy of its neighbour's record
        // instead of a second reading, and its own rumble is not updated.
        if (i > 0 && p == iLastPort) {
            if (m_apoInputs[i - 1]) std::memcpy(m_apoInputs[i], m_apoInputs[i - 1], sizeof(IPT_Inputs));
            continue;
        }
        iLastPort = p;
        const KPADStatus& sNow = *s_poSource->pfStatus(p);
        if (lKind == WPAD_DEV_UNKNOWN || lKind == WPAD_DEV_NOT_FOUND || lKind == WPAD_DEV_UNSUPPORTED ||
            (sNow.wpad_err != WPAD_ERR_NONE && sNow.wpad_err != WPAD_ERR_BUSY)) {
            // No good read: the held and up sections and the pointer stay, nothing is newly
            // pressed or released.
            IPT_Inputs& oRec = *m_apoInputs[i];
            // The pointer is saved first because clearing the pressed and released sections also
            // wipes their copies of it.
            float afPointer[2];
            std::memcpy(afPointer, oRec.m_aucDown + IPT_INPUT_POINTER, sizeof afPointer);
            std::memset(oRec.m_aucPressed, 0, IPT_Inputs::SECTION_SIZE);
            std::memset(oRec.m_aucReleased, 0, IPT_Inputs::SECTION_SIZE);
            SetPointer(oRec, afPointer[0], afPointer[1]);
        } else {
            ReadRemote(i, sNow, *s_poSource->pfPreviousStatus(p));
        }
        // Runs after a failed read too, as long as the device kind is right, so a timed effect
        // still comes to its end.
        if (lKind == WPAD_DEV_REMOTE || lKind == WPAD_DEV_STICK) m_aoPeripherals[i].UpdateEffects();
    }
}
