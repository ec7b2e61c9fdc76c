// Command bindings (".bnd" batch files): "bind BUTTON COMMAND [FACTOR]" lines, then the queries.
#include "foundation/cmdbinder.h"
#include "tests/fuzz/fuzz_target.h"

FUZZ_DISC_SEEDS("data/others/debug/*.bnd");

FUZZ_TARGET(data, size) {
    FuzzDiscFile("fuzz.bnd", data, size);
    IPT_CommandBinder binder;
    binder.Init("fuzz.bnd", 0);
    for (int i = 0; i < binder.m_aoBindings.iGetNbElem(); ++i) {
        const char* name = binder.m_aoBindings.poGetAt(i)->m_szName;
        binder.bCommand(name);
        binder.fCommand(name);
        binder.fFact(name);
        binder.bJustPressed(name);
    }
}
