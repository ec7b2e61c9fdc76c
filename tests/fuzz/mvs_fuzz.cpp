// Coach scripts: parsing a ".mvs" text into statement records, then each record's text again as
// a statement given from code.
#include <cstdio>

#include "tests/fuzz/fuzz_target.h"
#include "workout/script.h"

FUZZ_DISC_SEEDS("data/script/*.mvs");

FUZZ_SEEDS(seeds) {
    seeds.AddText("statements.mvs",
                  "// comment\nstart animation Wave loop=-1 speed=1.5;\nappend speech Hello_01;\n"
                  "wait 1.5; wait beat 2; set music_volume 0.5;\nstop all; /* block */ end;\n");
}

namespace {
void Store(void* pv, const TScrInst&) { ++*static_cast<int*>(pv); }
void Error(void*, const char* szMessage) { std::snprintf(nullptr, 0, "%s", szMessage); }
}  // namespace

FUZZ_TARGET(data, size) {
    int iStored = 0;
    const CScript::TTextParse oCalls = {CScript::MAX_INST, nullptr, Store, Error, &iStored};
    CScript::iParseText("fuzz.mvs", reinterpret_cast<const char*>(data), static_cast<int>(size), oCalls);
    TScrInst oInst;
    bool bReport = true;
    CScript::iParseStatementText(reinterpret_cast<const char*>(data), static_cast<int>(size), &oInst, nullptr, &bReport);
}
