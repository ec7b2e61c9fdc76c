/*
 * Starts the core first and stops it last; the library is not tried when the core fails.
 */
#include "tools/lib/anim/library_scope.h"

#include "animation/core/system.h"
#include "animation/library/kinema.h"

namespace coach {

LibraryScope::LibraryScope() {
    mOwnsCore = !KCore::gKCore;
    if (mOwnsCore && !KCore::Initializer::Init()) {
        // Ownership is dropped on failure, so the destructor won't shut down what never started.
        mOwnsCore = false;
        return;
    }
    mOwnsLibrary = !Kinema::gKinema;
    if (mOwnsLibrary && !Kinema::Initializer::Init()) mOwnsLibrary = false;
    mStarted = KCore::gKCore && Kinema::gKinema;
}

LibraryScope::~LibraryScope() {
    if (mOwnsLibrary) Kinema::Initializer::Shutdown();
    if (mOwnsCore) KCore::Initializer::Shutdown();
}

}  // namespace coach
