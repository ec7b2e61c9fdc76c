// Hooks the importer into the animation library: its start-up then creates the one importer and
// its shutdown deletes it; the default motion-event handler loads motions by name through it. The importer's messages can go to the debug sink (on with --trace).
#pragma once

namespace KCore {
class LogTarget;
}

namespace Kinema {

// Call before Kinema::Initializer::Init.
void InstallImporter();

// Registers with the core library's log manager (which owns it) a target that hands errors,
// warnings and information lines to the debug sink when one is set; null when the core library
// is not started.
KCore::LogTarget* AddDebugSinkLogTarget();

}  // namespace Kinema
