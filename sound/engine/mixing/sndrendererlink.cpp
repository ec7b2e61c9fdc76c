/*
 * Keeps one file-wide copy of the renderer's table; setting null zeroes it again.
 */
#include "sound/engine/mixing/sndrendererlink.h"

namespace {

SND_tdstRendererLink s_stLink = {};

}  // namespace

void SND_fn_vSetRendererLink(const SND_tdstRendererLink* pstLink) { s_stLink = pstLink ? *pstLink : SND_tdstRendererLink{}; }

const SND_tdstRendererLink& SND_Renderer() { return s_stLink; }
