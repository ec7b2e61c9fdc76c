#include "workout/loadsave.h"

LoadSave* g_pLoadSave = nullptr;

bool LoadSave::bSaveGameProfile(TPlayerProfile*, unsigned char*, int) { return false; }

bool LoadSave::bReadGameProfile(const char*, unsigned char*, int) { return false; }

bool LoadSave::bDeleteGameProfile(const char*) { return false; }

int LoadSave::GetListOfProfiles(std::vector<std::string>& names) {
    names.clear();
    return 0;
}
