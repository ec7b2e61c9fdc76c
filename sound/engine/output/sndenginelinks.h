// The links between the engine's three libraries, filled when the engine starts: the runtime's
// table of the mixing side's entry points and the mixing side's table of the renderer's
// operations. The output links above both, so it fills them.
#pragma once

// Installs both tables; the second call changes nothing.
void SND_fn_vInstallEngineLinks();
