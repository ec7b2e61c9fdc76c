// Theme resources: each input is a theme record and its variable data over three silences,
// loaded, its playlist built and walked (past its end when it is short).
#include <vector>

#include "sound/engine/data/sndatomic.h"
#include "sound/engine/data/snderr.h"
#include "sound/engine/data/sndproject.h"
#include "sound/engine/runtime/sndtheme.h"
#include "sound/engine/runtime/sndsxdlink.h"
#include "tests/fuzz/fuzz_target.h"
#include "tools/lib/sound_engine_host.h"
#include "tools/lib/sound_objects.h"

namespace so = sound_objects;

FUZZ_SEEDS(seeds) {
    so::Theme loop;
    loop.parts = {{0x20000001}, {0x20000002}, {0x20000003}};
    loop.loopStart = 1;
    loop.loopCount = 2;
    loop.outroId = 0x20000003;
    seeds.Add("loop.bin", so::ResourceBody(so::ThemeResource(0x20000010, loop)));
    so::Theme groups;
    // The fourth part names 0x20000004, which the target doesn't load, so this playlist includes a
    // part whose resource is absent.
    groups.parts = {{0x20000001, true, false, 3}, {0x20000002, false, true}, {0x20000003, true, true, 2}, {0x20000004}};
    groups.loopCount = 0;
    groups.transition = 3;
    groups.trackMask = 5;
    seeds.Add("groups.bin", so::ResourceBody(so::ThemeResource(0x20000010, groups)));
}

FUZZ_TARGET(data, size) {
    if (size < 124) return;
    SND_fn_vInitErrorSnd(nullptr);
    if (!sound_engine_host::StartEngine(false)) return;
    std::string error;
    if (sound_engine_host::Start(so::Project(), error)) {
        for (uint32_t n = 1; n <= 3; ++n)
            sound_engine_host::Load(0x20000000 | n, so::Bao(so::kResourceKind, so::ResourceBody(so::SilenceResource(0x20000000 | n, 0.02f))));
        std::vector<uint8_t> body(data, data + size);
        // The id and kind words are overwritten so that every input is loaded as a theme under the
        // id looked up below.
        so::PutWord(body, 0, 0x20000010);
        so::PutWord(body, 4, 5);
        if (sound_engine_host::Load(0x20000010, so::Bao(so::kResourceKind, body))) {
            // Declared before the theme is built, so the scope covers its whole life, up to and
            // including the delete.
            SND_CApiLockScope api;
            CTheme* theme = ZorvExt::Memory::New<CTheme>(SND_fn_pGetBinRes(0x20000010));
            const CWaveMarkerParams none{-1, nullptr};
            CThemePart* part = theme->GetFirstPart();
            // The cap of 64 ends the walk for playlists that loop back and would never run out of
            // parts.
            for (uint32_t i = 0; part && i < 64; ++i) {
                theme->EffectiveTransition(-1, part, none);
                CThemePart* next = theme->GetNextPart(part);
                // When no next part is left, the walk moves to the outro once. If the current part
                // already is the outro, or there is none, `part` becomes null and the loop ends.
                part = next ? next : theme->GetOuttroPart() != part ? theme->GetOuttroPart() : nullptr;
            }
            float offset = 0;
            // Asks for the middle part: three parts give index 1, one part gives 0, and an empty
            // playlist also gives 0, which is then past its end.
            theme->GetPartFromIdx(theme->GetNbPart() / 2, offset);
            // Deleted while the engine still runs and the theme's record and silences are still
            // loaded.
            ZorvExt::Memory::Delete(theme);
        }
    }
    sound_engine_host::Stop();
    sound_engine_host::StopEngine();
}
