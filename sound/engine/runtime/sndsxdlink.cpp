/*
 * Keeps the link table by value, so references from the getter see later sets.
 */
#include "sound/engine/runtime/sndsxdlink.h"

namespace {

SND_tdstSxdLink s_stLink = {};

}  // namespace

void SND_fn_vSetSxdLink(const SND_tdstSxdLink* pstLink) { s_stLink = pstLink ? *pstLink : SND_tdstSxdLink{}; }

const SND_tdstSxdLink& SND_Sxd() { return s_stLink; }
