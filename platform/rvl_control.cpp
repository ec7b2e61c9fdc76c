/*
 * Reads the four remotes once a step and keeps a current and a previous record per channel in
 * static arrays that the getters hand out. Step drives the work: KPADRead fills the records,
 * KindOfDevice probes the channel, and the change from the old kind to the new one decides what
 * counts as a connection or a loss. The wanted pointer state is kept apart from the actual one,
 * and ApplyDesiredDPD brings the two together. HOME presses are latched until
 * SetHomeInputProcessed clears them. Init has to run before Step, and it also gives the input
 * layer a table of these functions.
 */
#include "platform/rvl_control.h"

#include <cstring>

#include "foundation/peripheral.h"
#include "sdk/vi/vi.h"

long RVL_Control::s_a4lKindOfDevice[NB_CHANNELS];
long RVL_Control::s_a4lPreviousKindOfDevice[NB_CHANNELS];
long RVL_Control::s_a4uiLastProbe[NB_CHANNELS];
KPADStatus RVL_Control::s_a4sKPADStatus[NB_CHANNELS][KPAD_MAX_READ_BUFS];
KPADStatus RVL_Control::s_a4sPreviousKPADStatus[NB_CHANNELS];
// Volatile because ControlDpdCallback, which KPAD calls, writes it as well as the code here.
volatile unsigned int RVL_Control::s_a4sDPDCurrentState[NB_CHANNELS];
unsigned int RVL_Control::s_a4sDPDDesiredState[NB_CHANNELS];
unsigned int RVL_Control::s_a4sDPDDesiredStateBkp[NB_CHANNELS];
int RVL_Control::s_a4iConnected[NB_CHANNELS];
// Tick at which a remote was lost; 0 means no count is running, so no warning is given.
OSTick RVL_Control::s_a4iUnconnectedTime[NB_CHANNELS];
OSTick RVL_Control::s_a4iUnconnectedStickTime[NB_CHANNELS];
OSTime RVL_Control::s_a4iReconnectionTime[NB_CHANNELS];
unsigned int RVL_Control::s_uiHomeToDisplay[NB_CHANNELS];
unsigned char RVL_Control::sbLastDetectableDPD = 0;
unsigned int RVL_Control::s_uiWarnAboutDisconnection = 1;
unsigned int RVL_Control::s_uiWarnAboutStickLack = 1;
unsigned int RVL_Control::s_uiRemoveInputFromExtension = 0;
TControlConnectCallback RVL_Control::s_apcbConnectCallback = nullptr;

namespace {

bool s_bInitialised = false;
u32 s_auiProbeRetrace[RVL_Control::NB_CHANNELS];  // retrace count of each channel's last probe
u32 s_auiProbeType[RVL_Control::NB_CHANNELS];     // device kind of that probe

bool bValid(int iChannel) { return iChannel >= 0 && iChannel < RVL_Control::NB_CHANNELS; }
// Step asks this of both the present and the previous kind, so HOME is not recorded on the step
// where a kind has just become usable.
bool bUsable(long lKind) { return lKind != 255 && lKind != 253 && lKind != 252; }
// Only the difference of two ticks is converted, so a wrap of the tick counter between them does
// no harm.
u32 uiMsSince(OSTick uiTick) { return OSTicksToMilliseconds(OSGetTick() - uiTick); }

// A kind with no line here leaves the data format as it was. Step calls this only when the kind
// has changed.
void SetDataFormat(int iChannel, long lKind) {
    if (lKind == WPAD_DEV_REMOTE) WPADSetDataFormat(iChannel, WPAD_FMT_REMOTE);
    if (lKind == WPAD_DEV_STICK) WPADSetDataFormat(iChannel, WPAD_FMT_STICK);
    if (lKind == WPAD_DEV_CLASSIC) WPADSetDataFormat(iChannel, WPAD_FMT_CLASSIC);
}

// Calls the registered callback; the milliseconds it took.
u32 uiWarn(int iChannel, long lReason) {
    // The callback pointer is not tested here, so a caller has to check it first, as both calls in
    // Step do.
    const OSTick uiStart = OSGetTick();
    RVL_Control::s_apcbConnectCallback(iChannel, lReason, 1);
    return uiMsSince(uiStart);
}

// Switches the pointer towards the desired state unless it is already changing.
void ApplyDesiredDPD(int iChannel) {
    // State 2 means a change is still under way: nothing is sent then, and a later call tries
    // again once ControlDpdCallback has written 0 or 1. An absent remote is left alone too, as
    // Step sends the wanted state when it connects.
    const unsigned int uiDesired = RVL_Control::s_a4sDPDDesiredState[iChannel];
    if (uiDesired == RVL_Control::s_a4sDPDCurrentState[iChannel] ||
        RVL_Control::s_a4lKindOfDevice[iChannel] == WPAD_DEV_NOT_FOUND || RVL_Control::s_a4sDPDCurrentState[iChannel] == 2)
        return;
    if (uiDesired) {
        KPADEnableDPD(iChannel);
        RVL_Control::s_a4sDPDCurrentState[iChannel] = 1;
    } else {
        KPADDisableDPD(iChannel);
        RVL_Control::s_a4sDPDCurrentState[iChannel] = 0;
    }
}

// Walks T as a plain array of floats, so T must hold floats and nothing else; the bits of any
// other member would be added as if they were a float.
template <class T>
void AverageInto(T& oSum, const T& oValue) {
    float* pfSum = reinterpret_cast<float*>(&oSum);
    const float* pfValue = reinterpret_cast<const float*>(&oValue);
    for (size_t i = 0; i < sizeof(T) / sizeof(float); ++i) pfSum[i] += pfValue[i];
}

// Second half of the average: after AverageInto has summed n records into the first, this divides
// each float by n. Step calls it only with n of 1 or more.
template <class T>
void Divide(T& oSum, int n) {
    float* pfSum = reinterpret_cast<float*>(&oSum);
    for (size_t i = 0; i < sizeof(T) / sizeof(float); ++i) pfSum[i] /= static_cast<float>(n);
}

// The order of the entries has to match the members of IPT_RemoteSource. The first lambda drops
// the milliseconds that Step returns, and the getters return addresses into the static records.
const IPT_RemoteSource s_oSource = {
    [](int iMode) { RVL_Control::Step(iMode); },
    RVL_Control::lWhichDevice,
    [](int iChannel) { return &RVL_Control::sGetKPADStatus(iChannel); },
    [](int iChannel) { return &RVL_Control::sGetPreviousKPADStatus(iChannel); },
};

}  // namespace

void RVL_Control::Init() {
    if (s_bInitialised) return;
    s_bInitialised = true;
    const OSTick uiNow = OSGetTick();
    for (int ch = 0; ch < NB_CHANNELS; ++ch) {
        KindOfDevice(ch);
        s_a4lKindOfDevice[ch] = WPAD_DEV_NOT_FOUND;
        s_a4lPreviousKindOfDevice[ch] = WPAD_DEV_NOT_FOUND;
        s_a4uiLastProbe[ch] = -1;
        s_a4iUnconnectedStickTime[ch] = 0;
        // The count starts now with no channel connected, so a remote that never appears is also
        // warned about after a second.
        s_a4iUnconnectedTime[ch] = uiNow;
        s_a4sDPDCurrentState[ch] = 0;
        s_a4sDPDDesiredState[ch] = 0;
        s_a4sDPDDesiredStateBkp[ch] = 0;
        KPADSetControlDpdCallback(ch, ControlDpdCallback);
    }
    KPADInit();
    for (int ch = 0; ch < NB_CHANNELS; ++ch) KPADSetConnectCallback(ch, ConnectCallback);
    while (WPADGetStatus() != WPAD_STATE_READY) VIWaitForRetrace();
    // Set last, after the wait for WPAD to be ready, so the input layer does not get these
    // functions before the library can serve them.
    IPT_SetRemoteSource(&s_oSource);
}

void RVL_Control::HostReset() {
    // Kinds, last probes, timers and pointer states are not cleared below because Init writes them
    // again; dropping this flag is what lets it run.
    s_bInitialised = false;
    std::memset(s_a4sKPADStatus, 0, sizeof s_a4sKPADStatus);
    std::memset(s_a4sPreviousKPADStatus, 0, sizeof s_a4sPreviousKPADStatus);
    for (int ch = 0; ch < NB_CHANNELS; ++ch) {
        s_a4iConnected[ch] = 0;
        s_a4iReconnectionTime[ch] = 0;
        s_uiHomeToDisplay[ch] = 0;
        s_auiProbeRetrace[ch] = 0;
        s_auiProbeType[ch] = 0;
    }
    sbLastDetectableDPD = 0;
    s_uiWarnAboutDisconnection = 1;
    s_uiWarnAboutStickLack = 1;
    s_uiRemoveInputFromExtension = 0;
    s_apcbConnectCallback = nullptr;
    IPT_SetRemoteSource(nullptr);
}

void RVL_Control::KindOfDevice(int iChannel) {
    if (!bValid(iChannel)) return;
    // Probes a channel at most once per retrace: further calls in the same retrace reuse the
    // stored result and type, so calling this several times a frame costs little.
    const u32 uiRetrace = VIGetRetraceCount();
    long lResult;
    if (uiRetrace == s_auiProbeRetrace[iChannel]) {
        lResult = s_a4uiLastProbe[iChannel];
    } else {
        s_auiProbeRetrace[iChannel] = uiRetrace;
        const OSTick uiStart = OSGetTick();
        u32 uiType = WPAD_DEV_NOT_FOUND;
        // A busy answer is retried for up to 1000 microseconds, then accepted as it is, so one
        // channel cannot hold up the frame for long.
        do {
            lResult = WPADProbe(iChannel, &uiType);
        } while (lResult == WPAD_ERR_BUSY && OSTicksToMicroseconds(OSGetTick() - uiStart) < 1000);
        s_a4uiLastProbe[iChannel] = lResult;
        s_auiProbeType[iChannel] = uiType;
    }
    // Transfer errors, invalid answers and a good probe of an unknown device are all treated as an
    // absent remote. Only the local result is changed: s_a4uiLastProbe keeps the raw one, which
    // HomeMenu reads.
    if (lResult == WPAD_ERR_TRANSFER || lResult == WPAD_ERR_INVALID ||
        (lResult == WPAD_ERR_NONE && s_auiProbeType[iChannel] == WPAD_DEV_UNKNOWN))
        lResult = WPAD_ERR_NO_CONTROLLER;
    // A result that is neither of these two, such as busy, leaves the kind as it was, so a short
    // spell of busy answers does not look like a disconnection.
    if (lResult == WPAD_ERR_NO_CONTROLLER)
        s_a4lKindOfDevice[iChannel] = WPAD_DEV_NOT_FOUND;
    else if (lResult == WPAD_ERR_NONE)
        s_a4lKindOfDevice[iChannel] = static_cast<long>(s_auiProbeType[iChannel]);
}

unsigned int RVL_Control::Step(int) {
    u32 uiMs = 0;
    // Copied before any probe of this step, so the comparison below sees the kind from the end of
    // the last step.
    for (int ch = 0; ch < NB_CHANNELS; ++ch) s_a4lPreviousKindOfDevice[ch] = s_a4lKindOfDevice[ch];
    for (int ch = 0; ch < NB_CHANNELS; ++ch) {
        KPADStatus* asStatus = s_a4sKPADStatus[ch];
        KPADStatus& sCur = asStatus[0];
        // Has to come before KPADRead, which overwrites record 0. The copy serves the HOME edge
        // and puts the record back when no sample arrives.
        s_a4sPreviousKPADStatus[ch] = sCur;
        const s32 n = KPADRead(ch, asStatus, KPAD_MAX_READ_BUFS);

        // 2. The frame's samples averaged into record 0.
        if (n > 1) {
            // With n = 3, records 1 and 2 are added to record 0 and the sums are divided by 3.
            // Buttons and the other members stay as record 0 has them.
            for (s32 i = 1; i < n; ++i) {
                AverageInto(sCur.acc, asStatus[i].acc);
                AverageInto(sCur.pos, asStatus[i].pos);
                sCur.dist += asStatus[i].dist;
            }
            Divide(sCur.acc, n);
            Divide(sCur.pos, n);
            sCur.dist /= static_cast<float>(n);
        }
        // The extension's acceleration is averaged only for a stick. The kind tested is still the
        // one from the last step, since the probe comes later.
        if (n >= 1 && s_a4lKindOfDevice[ch] == WPAD_DEV_STICK) {
            for (s32 i = 1; i < n; ++i) AverageInto(sCur.ex_acc, asStatus[i].ex_acc);
            Divide(sCur.ex_acc, n);
        }

        // 3. and 4. The device kind; a connection.
        KindOfDevice(ch);
        const long lKind = s_a4lKindOfDevice[ch];
        const long lPrevious = s_a4lPreviousKindOfDevice[ch];
        if (lPrevious == WPAD_DEV_NOT_FOUND && lKind != WPAD_DEV_NOT_FOUND) {
            if (s_a4sDPDDesiredState[ch])
                KPADEnableDPD(ch);
            else
                KPADDisableDPD(ch);
            // Set to 0 whichever call was made, so if the pointer is wanted, ApplyDesiredDPD sees
            // a difference and enables it again later in this step.
            s_a4sDPDCurrentState[ch] = 0;
            SetDataFormat(ch, lKind);
            if (s_uiWarnAboutDisconnection) {
                s_a4iConnected[ch] = 1;
                // Stops the loss count; the reconnection time then holds back the stick warning
                // for two seconds.
                s_a4iUnconnectedTime[ch] = 0;
                s_a4iReconnectionTime[ch] = OSGetTime();
            }
        } else if (lKind != lPrevious) {
            SetDataFormat(ch, lKind);
        }

        // 5. A remote gone for more than a second.
        const s8 cError = sCur.wpad_err;
        if (s_uiWarnAboutDisconnection) {
            // A loss starts the count only if the record's own error is none or busy.
            if (lPrevious != WPAD_DEV_NOT_FOUND && lKind == WPAD_DEV_NOT_FOUND &&
                (cError == WPAD_ERR_NONE || cError == WPAD_ERR_BUSY)) {
                s_a4iConnected[ch] = 0;
                s_a4iUnconnectedTime[ch] = OSGetTick();
            }
            // Once the second has passed this is true on every step, so the callback is called
            // each time until the remote returns or ResetUnconnectedTime sets the tick to 0.
            if (!s_a4iConnected[ch] && s_a4iUnconnectedTime[ch] != 0 && uiMsSince(s_a4iUnconnectedTime[ch]) > 1000 &&
                s_apcbConnectCallback)
                uiMs += uiWarn(ch, -1);
        }

        // 6. A stick extension missing.
        if (s_uiWarnAboutStickLack) {
            // The stick count starts at the first step that finds a remote without a stick, and a
            // stick or an unknown kind clears it. An absent remote leaves it unchanged.
            if (lKind == WPAD_DEV_STICK || lKind == WPAD_DEV_UNKNOWN)
                s_a4iUnconnectedStickTime[ch] = 0;
            else if (lKind != WPAD_DEV_NOT_FOUND && s_a4iUnconnectedStickTime[ch] == 0)
                s_a4iUnconnectedStickTime[ch] = OSGetTick();
            // Two delays must both have passed: 200 ms without the stick and 2000 ms since the
            // reconnection. A remote back for 1500 ms gives no warning even if its stick has been
            // missing for all of them.
            if (lKind != WPAD_DEV_STICK && lKind != WPAD_DEV_NOT_FOUND && cError != WPAD_ERR_BUSY &&
                s_a4iUnconnectedStickTime[ch] != 0 && uiMsSince(s_a4iUnconnectedStickTime[ch]) > 200 &&
                OSTicksToMilliseconds(OSGetTime() - s_a4iReconnectionTime[ch]) > 2000 && s_apcbConnectCallback)
                uiMs += uiWarn(ch, 0);
        }

        // 7. The pointer towards the wanted state.
        ApplyDesiredDPD(ch);

        // 8. No new sample: nothing changes.
        if (n == 0 && sCur.dev_type != WPAD_DEV_NOT_FOUND) sCur = s_a4sPreviousKPADStatus[ch];

        // 9. HOME newly held.
        if (bUsable(lKind) && bUsable(lPrevious) && (sCur.hold & WPAD_BUTTON_HOME) &&
            !(s_a4sPreviousKPADStatus[ch].hold & WPAD_BUTTON_HOME))
            s_uiHomeToDisplay[ch] = 1;

        // Done after the HOME test and on record 0 itself, so the next step's previous record
        // lacks Z and C as well.
        if (s_uiRemoveInputFromExtension) sCur.hold &= ~static_cast<u32>(WPAD_BUTTON_Z | WPAD_BUTTON_C);
    }
    return uiMs;
}

long RVL_Control::lWhichDevice(int iChannel) {
    return bValid(iChannel) ? s_a4lKindOfDevice[iChannel] : long{WPAD_DEV_NOT_FOUND};
}
// An invalid channel yields channel 0's record, not an error. The reference points at live storage
// that the next Step overwrites, so copy the record to keep it.
const KPADStatus& RVL_Control::sGetKPADStatus(int iChannel) { return s_a4sKPADStatus[bValid(iChannel) ? iChannel : 0][0]; }
const KPADStatus& RVL_Control::sGetPreviousKPADStatus(int iChannel) {
    return s_a4sPreviousKPADStatus[bValid(iChannel) ? iChannel : 0];
}
long RVL_Control::lGetLastProbe(int iChannel) { return bValid(iChannel) ? s_a4uiLastProbe[iChannel] : -1; }

// The previous record is cleared too, so a button still held down counts as newly pressed at the
// next sample.
void RVL_Control::CleanButtons(int iChannel) {
    for (int ch = 0; ch < NB_CHANNELS; ++ch) {
        if (iChannel != -1 && ch != iChannel) continue;
        for (KPADStatus& s : s_a4sKPADStatus[ch]) s.hold = 0;
        s_a4sPreviousKPADStatus[ch].hold = 0;
    }
}

void RVL_Control::ResetUnconnectedTime(int iChannel) {
    if (bValid(iChannel)) s_a4iUnconnectedTime[iChannel] = 0;
}
void RVL_Control::RegisterConnectCallback(TControlConnectCallback pfCallback) { s_apcbConnectCallback = pfCallback; }
void RVL_Control::Rumble(int iChannel, int bOn) { WPADControlMotor(iChannel, bOn ? 1 : 0); }

bool RVL_Control::bIsHomeJustPressed(int iChannel) { return bValid(iChannel) && s_uiHomeToDisplay[iChannel] != 0; }
// Tests whether HOME is held now, unlike the latch read by bIsAnyHomeJustPressed, so
// SetHomeInputProcessed does not affect it.
bool RVL_Control::bIsAnyHomePressed() {
    for (int ch = 0; ch < NB_CHANNELS; ++ch)
        if (s_a4lKindOfDevice[ch] != WPAD_DEV_NOT_FOUND && (s_a4sKPADStatus[ch][0].hold & WPAD_BUTTON_HOME)) return true;
    return false;
}
bool RVL_Control::bIsAnyHomeJustPressed() {
    for (unsigned int ui : s_uiHomeToDisplay)
        if (ui == 1) return true;
    return false;
}
void RVL_Control::SetHomeInputProcessed(int iChannel) {
    for (int ch = 0; ch < NB_CHANNELS; ++ch)
        if (iChannel == -1 || ch == iChannel) s_uiHomeToDisplay[ch] = 0;
}

// Only notes the wish; Step or UpdateDPDState carries it out. The unsigned compare also turns away
// negative channels, which convert to large numbers.
void RVL_Control::SetDPDState(unsigned int uiChannel, unsigned int uiState) {
    if (uiChannel < NB_CHANNELS) s_a4sDPDDesiredState[uiChannel] = uiState;
}
unsigned int RVL_Control::uiGetDPDState(unsigned int uiChannel) {
    if (uiChannel >= NB_CHANNELS) return 0;
    // Read once, since the callback may change it between two tests. During a change the wanted
    // state answers: current 2 with desired 1 gives 1, and current 2 with desired 0 gives 0.
    const unsigned int uiCurrent = s_a4sDPDCurrentState[uiChannel];
    return uiCurrent == 1 || (uiCurrent == 2 && s_a4sDPDDesiredState[uiChannel] == 1) ? 1 : 0;
}
void RVL_Control::UpdateDPDState(int iChannel) {
    if (bValid(iChannel)) ApplyDesiredDPD(iChannel);
}
// There is one backup per channel, so a second save before the restore replaces the first.
void RVL_Control::SaveDPDState() { std::memcpy(s_a4sDPDDesiredStateBkp, s_a4sDPDDesiredState, sizeof s_a4sDPDDesiredState); }
void RVL_Control::RestoreDPDState() {
    std::memcpy(s_a4sDPDDesiredState, s_a4sDPDDesiredStateBkp, sizeof s_a4sDPDDesiredState);
}
void RVL_Control::Disconnect(int iChannel) { WPADDisconnect(iChannel); }
void RVL_Control::WarnAboutDisconnection(unsigned int uiFlag) { s_uiWarnAboutDisconnection = uiFlag; }

void RVL_Control::ConnectCallback(s32 iChannel, s32 iReason) {
    if (s_apcbConnectCallback) s_apcbConnectCallback(iChannel, iReason, 0);
}
void RVL_Control::ControlDpdCallback(s32 iChannel, s32 iReason) {
    if (!bValid(iChannel)) return;
    // Reason 1 reads the real state back from WPAD; any other reason marks the channel as
    // changing, which holds ApplyDesiredDPD off.
    s_a4sDPDCurrentState[iChannel] = iReason == 1 ? (WPADIsDpdEnabled(iChannel) ? 1u : 0u) : 2u;
}

// One remembered answer serves all channels: with an invalid channel or a record in error, the
// result is that of the last good test, whichever channel it was for.
bool RVL_Control::bDetectableDPD(int iChannel) {
    if (bValid(iChannel) && s_a4sKPADStatus[iChannel][0].wpad_err == WPAD_ERR_NONE)
        sbLastDetectableDPD = s_a4sKPADStatus[iChannel][0].dpd_valid_fg > 0 ? 1 : 0;
    return sbLastDetectableDPD != 0;
}
void RVL_Control::SetDPDSensitivity(int, int) {}
