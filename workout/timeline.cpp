/*
 * Draws a strip of exercise and rest segments that scrolls left past a fixed cursor, with the
 * current and next names, a song panel and a tutorial button. Segments are queued first;
 * AdvanceHud then moves the strip and picks the current segment, Update turns the positions and
 * states into fades and slides, and Render only reads the result. Within a frame Update should
 * follow AdvanceHud, because the name cross-fade is computed from the position of the segment
 * after the current one. Init has to come before the rest, as it loads the textures and empties
 * the list.
 */
#include "workout/timeline.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "foundation/dictionary.h"
#include "render/display/displaycontext.h"
#include "render/display/screenquad/screenquad.h"
#include "render/text/rasterfont.h"
#include "render/texture/manager/texmgr.h"
#include "workout/exercise.h"
#include "workout/exercisedb.h"

// The two dictionaries and the font are shared by all timelines and may stay null: names then fall
// back to the exercise's own name or "Rest", and text is left out.
DIC_NewDictionary* CTimeline::ms_poDictionary = nullptr;
DIC_NewDictionary* CTimeline::ms_poExerDictionary = nullptr;
CRasterFont* CTimeline::ms_poNameFont = nullptr;

namespace {

constexpr unsigned int kWhite = 0xFFFFFFu;
constexpr unsigned int kRestSentence = 60;
constexpr int kExerciseNameVariant = 9;

// Colours packed red in the lowest byte; one per strip layer.
constexpr unsigned int Rgb(unsigned int r, unsigned int g, unsigned int b) { return r | g << 8 | b << 16; }
// Index 0 to 2 is the strip layer in these four tables and in kLayerFiles, so reordering one means
// reordering the others.
constexpr unsigned int kCurrentColours[3] = {Rgb(191, 227, 247), Rgb(143, 221, 254), Rgb(176, 214, 238)};
constexpr unsigned int kOtherColours[3] = {Rgb(86, 68, 159), Rgb(143, 122, 191), Rgb(129, 111, 181)};
constexpr float kCurrentAlphas[3] = {0.66f, 0.67f, 0.57f};
constexpr float kOtherAlphas[3] = {0.62f, 0.57f, 0.67f};
// Slice widths in pixels, left to right, 17 in total. STRIPE_WIDTH is the room kept for them at
// the end of a segment, so the two must agree or the stripe leaves a gap or overlaps the next
// segment.
constexpr int kStripeSlices[10] = {1, 3, 2, 3, 2, 2, 1, 1, 1, 1};

// Drawn in this order, so 2.tga lies at the bottom and 1.tga on top.
constexpr const char* kLayerFiles[3] = {"data/gamedata/timeline/2.tga", "data/gamedata/timeline/3.tga",
                                        "data/gamedata/timeline/1.tga"};
// Picked by equipment code minus one: code 1 is the weights, code 5 the ball with weights.
constexpr const char* kEquipFiles[5] = {
    "data/gamedata/timeline/Equip_weights.tga", "data/gamedata/timeline/Equip_step.tga",
    "data/gamedata/timeline/Equip_ball.tga", "data/gamedata/timeline/Equip_step_weights.tga",
    "data/gamedata/timeline/Equip_ball_weights.tga"};

// A texture of the strip, box, arrows, panel or button: repeating, linear filters.
CTex* poLoadRepeating(const char* szName) {
    CTex* poTex = CTexMgr::poLoad(szName, true);
    if (poTex) {
        // Repeating is needed because the strip's U coordinate grows with the scroll and soon
        // leaves the range 0 to 1.
        poTex->m_eSWrapMode = poTex->m_eTWrapMode = E3D_WM_REPEAT;
        poTex->m_eMinFilter = E3D_MINF_LINEAR;
        poTex->m_eMagFilter = E3D_MAGF_LINEAR;
    }
    return poTex;
}

// A quad of a texture; a texture that did not load leaves the quad out.
void Quad(CTex* poTex, float fX0, float fY0, float fX1, float fY1, float fUA, float fVA, float fUB, float fVB,
          unsigned int uiColor, float fAlpha) {
    if (poTex) RenderQUAD(poTex, fX0, fY0, fX1, fY1, fUA, fVA, fUB, fVB, uiColor, fAlpha);
}

// pfRect is left, top, right, bottom. fGrow pushes the edges outwards by that many pixels, and
// bUpsideDown swaps the V coordinates so one arrow texture serves both arrows.
void Quad(CTex* poTex, const float* pfRect, float fGrow, bool bUpsideDown, float fAlpha) {
    const float fV0 = bUpsideDown ? 1.0f : 0.0f;
    Quad(poTex, pfRect[0] - fGrow, pfRect[1] - fGrow, pfRect[2] + fGrow, pfRect[3] + fGrow, 0.0f, fV0, 1.0f,
         1.0f - fV0, kWhite, fAlpha);
}

// Cuts towards zero to a whole pixel: 420.6 gives 420 and -3.7 gives -3.
float fTrunc(float f) { return static_cast<float>(static_cast<int>(f)); }

}  // namespace

// ---- Set-up and segments ------------------------------------------------------------------------

void CTimeline::Init(CProfile* poProfile) {
    for (int i = 0; i < 3; ++i) m_apoLayers[i] = poLoadRepeating(kLayerFiles[i]);
    m_poMusicTex = poLoadRepeating("data/gamedata/timeline/music_hud.tga");
    m_poNameBoxTex = poLoadRepeating("data/gamedata/timeline/namebox.tga");
    m_poArrowTex = poLoadRepeating("data/gamedata/timeline/arrow.tga");
    m_poArrowSplashTex = poLoadRepeating("data/gamedata/timeline/arrow_splash.tga");
    m_poNameBoxSplashTex = poLoadRepeating("data/gamedata/timeline/namebox_splash.tga");
    for (int i = 0; i < 5; ++i) m_apoEquipTex[i] = CTexMgr::poLoad(kEquipFiles[i], true);
    m_poTutorialTex = poLoadRepeating("data/gamedata/timeline/tutorial.tga");

    m_poProfile = poProfile;
    m_iNumSegments = 0;
    m_fSegmentTime = 0.0f;
    // -1 means nothing has been queued; the first bAddSegment sets it to 0.
    m_iCurSegment = -1;
    m_fScrollU = 0.0f;
    m_fAlpha = 0.0f;
    m_iFadeState = HIDDEN;
    m_szMusicTrack[0] = '\0';
    m_iMusicState = MUSIC_PARKED;
    m_fMusicX = MUSIC_PARKED_X;
    m_fMusicTime = 0.0f;
    // 1 means the next segment is far off, so the current name stands at its place in full.
    m_fApproach = 1.0f;
    m_bSplash = false;
    m_fSplashTime = 1.0f;
    m_fSplash = 0.0f;
    m_iTutorialState = HIDDEN;
    m_fTutorialAlpha = 0.0f;
}

// Returns false for a null exercise or a full list. The name is looked up by the exercise's
// position in the database array, so the dictionary must keep the order of that array; the
// exercise's own name is passed as the fallback.
bool CTimeline::bAddExercise(CExercise* poExercise) {
    if (!poExercise || m_iNumSegments >= MAX_SEGMENTS) return false;
    const char* szOwn = poExercise->szGetName(kExerciseNameVariant);
    if (!szOwn) szOwn = "";
    const char* szName = szOwn;
    const long lIndex = CExerciseDB::m_poExercises ? poExercise - CExerciseDB::m_poExercises : -1;
    if (ms_poExerDictionary && lIndex >= 0 && lIndex < CExerciseDB::m_iNumExercises)
        szName = ms_poExerDictionary->szGetSentence(static_cast<unsigned int>(lIndex), szOwn);
    return bAddSegment(szName, poExercise->fGetDuration(), poExercise->m_iEquipment, false);
}

// A rest has equipment code 0, which draws no icon. Zero or negative units are refused, so a rest
// cannot get an empty or negative width this way.
bool CTimeline::bAddRest(int iUnits) {
    if (iUnits <= 0 || m_iNumSegments >= MAX_SEGMENTS) return false;
    const char* szName = ms_poDictionary ? ms_poDictionary->szGetSentence(kRestSentence, "Rest") : "Rest";
    return bAddSegment(szName, REST_UNIT_SECONDS * static_cast<float>(iUnits), 0, true);
}

// Appends without checking for room; both callers test MAX_SEGMENTS first. A name longer than the
// buffer is cut and still terminated.
bool CTimeline::bAddSegment(const char* szName, float fDuration, int iEquipment, bool bRest) {
    TTimelineSegment& s = m_aoSegments[m_iNumSegments];
    std::snprintf(s.szName, sizeof s.szName, "%s", szName);
    s.fDuration = fDuration;
    s.iEquipment = iEquipment;
    // Width uses the same pixels per second as the scrolling in AdvanceHud, so a segment that
    // starts at the cursor has just passed it when its time is up.
    s.fWidth = PIXELS_PER_SECOND * fDuration;
    if (m_iNumSegments == 0) {
        // An empty list restarts at index 0, also after earlier segments have run out. The first
        // segment is placed on its own; later ones are chained to the right edge of the one
        // before.
        m_iCurSegment = 0;
        s.fX = bRest ? CURSOR_X : FIRST_EXERCISE_X;
    } else {
        const TTimelineSegment& p = m_aoSegments[m_iNumSegments - 1];
        s.fX = p.fX + p.fWidth;
    }
    ++m_iNumSegments;
    return true;
}

// Null before the first segment is queued and again once the index has run past the last one, so
// callers must test the result.
const TTimelineSegment* CTimeline::poCurrent() const {
    return m_iCurSegment >= 0 && m_iCurSegment < m_iNumSegments ? &m_aoSegments[m_iCurSegment] : nullptr;
}

const TTimelineSegment* CTimeline::poNext() const {
    return m_iCurSegment >= 0 && m_iCurSegment + 1 < m_iNumSegments ? &m_aoSegments[m_iCurSegment + 1] : nullptr;
}

// Only segment 0 carries a position of its own; the others follow from it. With segment 0 at 300
// and 200 wide, segment 1 lands at 500. Going left to right matters, since each step uses the
// position just written.
void CTimeline::Rechain() {
    for (int i = 1; i < m_iNumSegments; ++i) m_aoSegments[i].fX = m_aoSegments[i - 1].fX + m_aoSegments[i - 1].fWidth;
}

// The ranges overlap, hence memmove. The index drops with the list so that it still names the same
// segment, and the new first segment keeps its chained position, so the strip does not jump.
void CTimeline::DropFirstSegment() {
    std::memmove(&m_aoSegments[0], &m_aoSegments[1], sizeof(TTimelineSegment) * (MAX_SEGMENTS - 1));
    // AdvanceHud can get here with the list already empty, because its index stays past the end;
    // the clamp keeps the count from going negative.
    m_iNumSegments = std::max(m_iNumSegments - 1, 0);
    --m_iCurSegment;
}

// ---- Clock and realignment ----------------------------------------------------------------------

void CTimeline::AdvanceHud(float fDeltaTime) {
    m_fSegmentTime += fDeltaTime;
    m_fScrollU += SCROLL_U_PER_SECOND * fDeltaTime;
    // Moving segment 0 is enough, as Rechain pulls the others along.
    if (m_iNumSegments > 0) m_aoSegments[0].fX -= PIXELS_PER_SECOND * fDeltaTime;
    Rechain();
    if (m_iCurSegment < 0) return;
    // Past the last filled slot there is no segment left: its time is up at once.
    const TTimelineSegment* poCur = poCurrent();
    const float fDuration = poCur ? poCur->fDuration : 0.0f;
    // A time exactly equal to the duration does not switch yet, which lets ReinitExercise call in
    // with time 0 without moving on. At most one segment is finished per call.
    if (m_fSegmentTime <= fDuration) return;
    ++m_iCurSegment;
    // The excess is carried over: at 30.02 seconds into a 30 second segment, the next one starts
    // at 0.02.
    m_fSegmentTime -= fDuration;
    // One finished segment is kept left of the current one, so its tail can still be seen
    // scrolling away. Going from index 0 to 1 drops nothing; going from 1 to 2 drops the oldest
    // and leaves the index at 1.
    if (m_iCurSegment > 1) DropFirstSegment();
    m_bSplash = true;
    m_fSplashTime = 1.0f;
}

// Restarts the current segment, or with bNext the following one if there is one, and puts its left
// edge on the cursor. With nothing queued it returns early and bShow has no effect.
void CTimeline::ReinitExercise(bool bNext, bool bShow) {
    m_fSegmentTime = 0.0f;
    AdvanceHud(0.0f);
    if (m_iCurSegment == -1) return;
    if (bNext && poNext()) ++m_iCurSegment;
    if (const TTimelineSegment* poCur = poCurrent()) {
        // The same shift goes to the whole strip, so the spacing holds: a segment 40 pixels left
        // of the cursor moves it all 40 to the right.
        const float fShift = CURSOR_X - poCur->fX;
        for (int i = 0; i < m_iNumSegments; ++i) m_aoSegments[i].fX += fShift;
    }
    AdvanceHud(0.0f);
    // Only the state is set; the fade goes on from the present m_fAlpha in Update.
    if (bShow) m_iFadeState = FADE_IN;
}

// ---- Per frame ----------------------------------------------------------------------------------

void CTimeline::Update(float fDeltaTime) {
    // While hidden, the song panel, splash and tutorial fade stand still too, and resume once a
    // fade-in starts.
    if (m_iFadeState == HIDDEN) return;
    if (m_iFadeState == FADE_IN) m_fAlpha += FADE_SPEED * fDeltaTime;
    if (m_iFadeState == FADE_OUT) m_fAlpha -= FADE_SPEED * fDeltaTime;
    // The comparison is strict so that a fade-in still at exactly 0, as after a zero time step, is
    // not taken for a finished fade-out.
    if (m_fAlpha < 0.0f) {
        m_fAlpha = 0.0f;
        m_iFadeState = HIDDEN;
    } else if (m_fAlpha > 1.0f) {
        m_fAlpha = 1.0f;
        m_iFadeState = SHOWN;
    }

    // The panel goes from parked to slide in, hold, slide out and back to parked. The display time
    // runs down only during the hold, so the slides come on top of it.
    switch (m_iMusicState) {
        case MUSIC_PARKED:
            m_fMusicTime = 0.0f;
            break;
        case MUSIC_SLIDE_IN:
            m_fMusicX += MUSIC_SPEED * fDeltaTime;
            if (m_fMusicX > 0.0f) {
                m_fMusicX = 0.0f;
                m_iMusicState = MUSIC_HOLD;
            }
            break;
        case MUSIC_HOLD:
            m_fMusicX = 0.0f;
            m_fMusicTime -= fDeltaTime;
            if (m_fMusicTime < 0.0f) m_iMusicState = MUSIC_SLIDE_OUT;
            break;
        case MUSIC_SLIDE_OUT:
            m_fMusicX -= MUSIC_SPEED * fDeltaTime;
            if (m_fMusicX < MUSIC_PARKED_X) {
                m_fMusicX = MUSIC_PARKED_X;
                m_iMusicState = MUSIC_PARKED;
            }
            break;
    }

    if (m_iCurSegment < MAX_SEGMENTS) {
        const TTimelineSegment* poNextSeg = poNext();
        // Distance from the cursor to the next segment as a share of APPROACH_RANGE, capped at 1:
        // a quarter of the range away gives 0.25, and at the cursor it is 0. Without a next
        // segment it stays 1, so the last name does not fade.
        m_fApproach = poNextSeg ? (std::min(poNextSeg->fX, CURSOR_X + APPROACH_RANGE) - CURSOR_X) / APPROACH_RANGE : 1.0f;
    }

    if (m_bSplash) {
        m_fSplashTime -= fDeltaTime;
        if (m_fSplashTime < 0.0f) {
            m_fSplashTime = 0.0f;
            m_bSplash = false;
        }
        // Copied after the clamp, so the last pass leaves exactly 0 and the ordinary box returns
        // to full strength.
        m_fSplash = m_fSplashTime;
    }

    switch (m_iTutorialState) {
        case HIDDEN:
            m_fTutorialAlpha = 0.0f;
            break;
        case SHOWN:
            m_fTutorialAlpha = 1.0f;
            break;
        case FADE_IN:
            m_fTutorialAlpha += FADE_SPEED * fDeltaTime;
            if (m_fTutorialAlpha >= 1.0f) {
                m_fTutorialAlpha = 1.0f;
                m_iTutorialState = SHOWN;
            }
            break;
        case FADE_OUT:
            m_fTutorialAlpha -= FADE_SPEED * fDeltaTime;
            if (m_fTutorialAlpha <= 0.0f) {
                m_fTutorialAlpha = 0.0f;
                m_iTutorialState = HIDDEN;
            }
            break;
    }
}

// Fades start from the alpha reached so far, so a change of mind midway does not jump. bImmediate
// counts only when switching off; it clears the alpha here as well, because Render may come before
// the next Update.
void CTimeline::TutorialButtonActive(bool bActive, bool bImmediate) {
    if (bActive) {
        m_iTutorialState = FADE_IN;
    } else if (bImmediate) {
        m_iTutorialState = HIDDEN;
        m_fTutorialAlpha = 0.0f;
    } else {
        m_iTutorialState = FADE_OUT;
    }
}

// A null name shows the panel without text. A panel on its way out turns round from where it is
// instead of starting again from the parked position.
void CTimeline::ShowMusicTrack(const char* szName, float fSeconds) {
    std::snprintf(m_szMusicTrack, sizeof m_szMusicTrack, "%s", szName ? szName : "");
    m_fMusicTime = fSeconds;
    // A panel already holding keeps holding, now for the new song.
    if (m_iMusicState != MUSIC_HOLD) m_iMusicState = MUSIC_SLIDE_IN;
}

// ---- Drawing ------------------------------------------------------------------------------------

void CTimeline::Render() {
    if (m_iFadeState == HIDDEN || !gDC) return;
    gDC->ResetContext();
    gDC->Enable(E3D_S_BLEND);
    gDC->BlendMode(E3D_BM_ALPHA);
    gDC->Enable(E3D_S_DEPTH_TEST);
    // The mask must be written whatever the depth buffer holds, so the test passes unconditionally
    // until RenderDepthMask changes it.
    gDC->DepthFunc(E3D_DF_ALWAYS);
    RenderDepthMask();
    // Segments wholly under the left box or right of the picture would leave no pixel.
    for (int i = 0; i < m_iNumSegments; ++i)
        if (m_aoSegments[i].fX < 640.0f && m_aoSegments[i].fX + m_aoSegments[i].fWidth > 150.0f) RenderSegment(i);
    // Undoes the state left by RenderDepthMask; from here on, what is drawn later lies on top.
    gDC->Disable(E3D_S_DEPTH_TEST);
    gDC->DepthFunc(E3D_DF_LEQUAL);
    gDC->Enable(E3D_S_DEPTH_WRITE);
    RenderBoxAndArrows();
    if (m_bSplash) RenderSplash();
    RenderNames();
    RenderTutorialButton();
}

// Depth only: the band the segments show in, then the box left of it where they vanish.
void CTimeline::RenderDepthMask() const {
    // The order counts: the second quad overwrites the depth of the band's left part. Alpha 0
    // keeps both out of the picture.
    RenderQUADZ(nullptr, 0.0f, 390.0f, 1280.0f, 460.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0, 0.0f, -0.1f);
    RenderQUADZ(nullptr, 0.0f, 383.0f, 150.0f, 457.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0, 0.0f, -1.0f);
    // Left set for RenderSegment. With depth writes off, the three layers of a segment do not
    // block each other under the LESS test.
    gDC->DepthFunc(E3D_DF_LESS);
    gDC->Disable(E3D_S_DEPTH_WRITE);
}

void CTimeline::RenderSegment(int i) const {
    const TTimelineSegment& s = m_aoSegments[i];
    const bool bCurrent = i == m_iCurSegment;
    const unsigned int* puiOwn = bCurrent ? kCurrentColours : kOtherColours;
    // The stripe leads into the segment on the right, so the one just before the current segment
    // mixes in the current colours; elsewhere the partner is the other set.
    const unsigned int* puiAlternate = i == m_iCurSegment - 1 ? kCurrentColours : kOtherColours;
    const float* pfAlphas = bCurrent ? kCurrentAlphas : kOtherAlphas;
    const float fBodyEnd = s.fX + s.fWidth - STRIPE_WIDTH;
    // U comes from the screen position, not from the segment's start, so the pattern runs on
    // unbroken across segment borders.
    const float fUStart = m_fScrollU + s.fX / TEXTURE_SPAN, fUEnd = m_fScrollU + fBodyEnd / TEXTURE_SPAN;
    const float fBottom = STRIP_TOP + STRIP_HEIGHT;
    for (int l = 0; l < 3; ++l)
        Quad(m_apoLayers[l], fTrunc(s.fX), STRIP_TOP, fTrunc(fBodyEnd), fBottom, fUStart, 0.0f, fUEnd, 1.0f,
             puiOwn[l], pfAlphas[l]);

    // The stripe: slices alternating with the neighbouring colours.
    float fLeft = fTrunc(fBodyEnd), fU = fUEnd;
    for (int k = 0; k < 10; ++k) {
        // Each slice starts on the pixel where the last one ended, so blended quads neither
        // overlap nor leave gaps. A body ending at 420.6 gives edges 420, 421, 424, 426 and so on
        // up to 437.
        const float fRight = fTrunc(fLeft + static_cast<float>(kStripeSlices[k]));
        const float fUR = fU + (fRight - fLeft) / TEXTURE_SPAN;
        const unsigned int* puiColours = k % 2 == 0 ? puiAlternate : puiOwn;
        for (int l = 0; l < 3; ++l)
            Quad(m_apoLayers[l], fLeft, STRIP_TOP, fRight, fBottom, fU, 0.0f, fUR, 1.0f, puiColours[l], pfAlphas[l]);
        fLeft = fRight;
        fU = fUR;
    }
}

void CTimeline::RenderBoxAndArrows() const {
    // The ordinary box gives way to the splash: at m_fSplash 0.75 it is drawn with alpha 0.25.
    const float fAlpha = 1.0f - m_fSplash;
    Quad(m_poNameBoxTex, NAME_BOX, 0.0f, false, fAlpha);
    Quad(m_poArrowTex, TOP_ARROW, 0.0f, false, fAlpha);
    Quad(m_poArrowTex, BOTTOM_ARROW, 0.0f, true, fAlpha);
}

void CTimeline::RenderSplash() const {
    // Three copies spread out while fading. With m_fSplash at 1 they are grown by 0, a half and
    // three quarters of SPLASH_GROWTH, with weights 1, 0.5 and 0.25; as it nears 0 they reach full
    // growth and vanish.
    for (float k : {1.0f, 0.5f, 0.25f}) {
        const float fGrow = SPLASH_GROWTH * (1.0f - k * m_fSplash);
        const float fAlpha = m_fAlpha * m_fSplash * k;
        Quad(m_poNameBoxSplashTex, NAME_BOX, fGrow, false, fAlpha);
        Quad(m_poArrowSplashTex, TOP_ARROW, fGrow, false, fAlpha);
        Quad(m_poArrowSplashTex, BOTTOM_ARROW, fGrow, true, fAlpha);
    }
}

// The current name rises and fades out as the next segment nears the cursor; the next name
// rises into its place. Past the last segment there is no current name.
void CTimeline::RenderNames() const {
    CRasterFont* poPrevious = RASTER_poGetCurrentRasterFont();
    if (ms_poNameFont && ms_poNameFont->m_poTexture) {
        RASTER_SetFont(ms_poNameFont);
        RASTER_SetScaling(1.0f);
        // The height is read at scale 1, before TEXT_SCALE is set.
        const float fHalfCell = static_cast<float>(RASTER_iGetCurFontHeight()) / 2.0f;
        RASTER_SetScaling(TEXT_SCALE);
        const float a = m_fApproach;
        auto drawName = [&](const TTimelineSegment& s, float fCentreY, float fAlpha) {
            const float fX = NAME_CENTER_X - 100.0f, fY = fCentreY - fHalfCell;
            // A dark copy one pixel down and right is drawn first and serves as a shadow.
            RASTER_TextXY(fX + 1.0f, fY + 1.0f, s.szName, E3D_Color(0.3f, 0.3f, 0.3f, fAlpha), true, true);
            RASTER_TextXY(fX, fY, s.szName, E3D_Color(1.0f, 1.0f, 1.0f, fAlpha), true, true);
            // The range test guards the array index and leaves rests, with code 0, without an
            // icon.
            if (s.iEquipment >= 1 && s.iEquipment <= 5)
                Quad(m_apoEquipTex[s.iEquipment - 1], NAME_CENTER_X - 147.0f, fCentreY - ICON_SIZE / 2.0f,
                     NAME_CENTER_X - 147.0f + ICON_SIZE, fCentreY + ICON_SIZE / 2.0f, 0.0f, 0.0f, 1.0f, 1.0f, kWhite,
                     fAlpha);
        };
        // With an approach of 0.25 the current name is three quarters of NAME_SLIDE up at a
        // quarter of its alpha, and the next is a quarter below the centre at three quarters.
        if (const TTimelineSegment* poCur = poCurrent())
            drawName(*poCur, NAME_CENTER_Y - NAME_SLIDE * (1.0f - a), m_fAlpha * a);
        if (const TTimelineSegment* poNextSeg = poNext())
            drawName(*poNextSeg, NAME_CENTER_Y + NAME_SLIDE * a, m_fAlpha * (1.0f - a));
    }
    // Called before the font is put back, since the song title relies on the name font and scale
    // set above.
    RenderMusicPanel();
    RASTER_SetFont(poPrevious);
    RASTER_SetScaling(1.0f);
}

void CTimeline::RenderMusicPanel() const {
    Quad(m_poMusicTex, m_fMusicX, 90.0f, m_fMusicX + 288.0f, 154.0f, 0.0f, 0.0f, 1.0f, 1.0f, kWhite, 1.0f);
    if (m_szMusicTrack[0] && ms_poNameFont && ms_poNameFont->m_poTexture)
        RASTER_TextXY(m_fMusicX + 87.0f, 112.0f, m_szMusicTrack, E3D_Color(0.05f, 0.132f, 0.214f, 1.0f), true, true);
}

void CTimeline::RenderTutorialButton() const {
    // The size is read from the texture below, so a failed load must leave here.
    if (!m_poTutorialTex) return;
    const float fHalfW = static_cast<float>(m_poTutorialTex->usWidth()) / TUTORIAL_SCALE_X / 2.0f;
    const float fHalfH = static_cast<float>(m_poTutorialTex->usHeight()) / TUTORIAL_SCALE_Y / 2.0f;
    // Both fades are multiplied, so the button shows only as far as the timeline itself does.
    Quad(m_poTutorialTex, TUTORIAL_X - fHalfW, TUTORIAL_Y - fHalfH, TUTORIAL_X + fHalfW, TUTORIAL_Y + fHalfH, 0.0f,
         0.0f, 1.0f, 1.0f, kWhite, m_fAlpha * m_fTutorialAlpha);
}
