// INI files: parsing a copy of the bytes, lookups of every key found and of typed values.
#include "foundation/inifile.h"
#include "tests/fuzz/fuzz_target.h"

FUZZ_DISC_SEEDS("QVZ2.ini", "data/gamedata/*.ini", "data/others/*.ini");

FUZZ_SEEDS(seeds) {
    seeds.AddText("values.ini", "[General]\nSpeed = 0x1F\nScale = -2.5e3\nOn = True\n[General]\nSpeed = 3\n");
    seeds.AddText("unclosed.ini", "; comment\n[Unclosed\nKey=\t value \t\r\n[ab] c\nd=e");
}

namespace {
// Every key read back as each type.
void Look(void* pv, const char* szSection, const char* szKey, const char*) {
    CINIFile* poIni = static_cast<CINIFile*>(pv);
    poIni->iGetInteger(szSection, szKey, 0);
    poIni->bGetBool(szSection, szKey, false);
    poIni->fGetFloat(szSection, szKey, 0.0f);
}
}  // namespace

FUZZ_TARGET(data, size) {
    CINIFile ini;
    ini.InitFromMemory(data, static_cast<unsigned int>(size));
    ini.VisitEntries(Look, &ini);
    ini.szGetString("General", "InitialState", nullptr);
}
