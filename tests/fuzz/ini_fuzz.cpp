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
void Look(void* context, const char* section, const char* key, const char*) {
    CINIFile* ini = static_cast<CINIFile*>(context);
    ini->iGetInteger(section, key, 0);
    ini->bGetBool(section, key, false);
    ini->fGetFloat(section, key, 0.0f);
}
}  // namespace

FUZZ_TARGET(data, size) {
    CINIFile ini;
    ini.InitFromMemory(data, static_cast<unsigned int>(size));
    ini.VisitEntries(Look, &ini);
    ini.szGetString("General", "InitialState", nullptr);
}
