// Command bindings (".bnd" batch files): "bind BUTTON COMMAND [FACTOR]" lines, then the queries.
#include "foundation/cmdbinder.h"
#include "tests/fuzz/fuzz_target.h"

FUZZ_DISC_SEEDS("data/others/debug/*.bnd");

FUZZ_TARGET(data, size) {
    FuzzDiscFile("fuzz.bnd", data, size);
    IPT_CommandBinder oBinder;
    oBinder.Init("fuzz.bnd", 0);
    for (int i = 0; i < oBinder.m_aoBindings.iGetNbElem(); ++i) {
        const char* szName = oBinder.m_aoBindings.poGetAt(i)->m_szName;
        oBinder.bCommand(szName);
        oBinder.fCommand(szName);
        oBinder.fFact(szName);
        oBinder.bJustPressed(szName);
    }
}
