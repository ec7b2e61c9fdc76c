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
void Store(void* context, const TScrInst&) { ++*static_cast<int*>(context); }
void Error(void*, const char* message) { std::snprintf(nullptr, 0, "%s", message); }
}  // namespace

FUZZ_TARGET(data, size) {
    int stored = 0;
    const CScript::TTextParse calls = {CScript::MAX_INST, nullptr, Store, Error, &stored};
    CScript::iParseText("fuzz.mvs", reinterpret_cast<const char*>(data), static_cast<int>(size), calls);
    TScrInst record;
    bool report = true;
    CScript::iParseStatementText(reinterpret_cast<const char*>(data), static_cast<int>(size), &record, nullptr, &report);
}
