// Display lists: graphics commands recorded once and replayed with one call. A fixed table of
// list records, one static recording buffer and a small registry of vertex layouts, so that a list
// of a registered layout is drawn without describing its vertices again.
#pragma once
#include "sdk/gx/gx.h"

class GCNDL {
public:
    static constexpr int kMaxLists = 4096;
    static constexpr int kLayouts = 7;
    static constexpr unsigned int kBufferSize = 327680;
    static constexpr int kNoLayout = 8;  // vertex format of a list whose caller sets the descriptors

    GCNDL();
    // Lists belong to the memory block they were made in: a record never frees one.
    ~GCNDL();
    GCNDL(const GCNDL&) = delete;
    GCNDL& operator=(const GCNDL&) = delete;

    // The registry slot (0-6) whose attribute mask is iMask, or -1.
    static int iIsFormatDefined(int iMask);
    // Begins recording into this record, for vertices of the layout iMask.
    void Start(int iMask);
    // Ends recording; the list is copied into the current memory block. A list that did not fit
    // the recording buffer is dropped (warning) and false is returned: the caller draws that
    // geometry another way.
    bool End();
    // Replays the list, setting the layout's vertex descriptors first when another layout or
    // something else set them last.
    void Draw();
    // Forgets every record (their lists go with their memory blocks).
    static void Dispose();

    int m_iVtxFormat = kNoLayout;
    unsigned char* m_pucData = nullptr;
    unsigned int m_uiSize = 0;

    static unsigned int m_uiNbGCNDLs;
    static int m_iFormatMask[kLayouts];
    static int m_ngcVtxFormat[kLayouts];
    static GXVtxDescList m_ngcVCD[kLayouts][GX_MAX_VTXDESCLIST_SZ];
    static int m_ngcCurrentVtxFmt;
    static bool m_bForceClearVtxFmt;

private:
    static void RegisterLayouts();
    static void SetLayout(int iSlot);
};

extern GCNDL g_oGCNDL[GCNDL::kMaxLists];
