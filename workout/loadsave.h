// Stand-in until the game-side saving is built: no save system exists yet, so saving, reading,
// deleting and listing profiles fail as they do before the save data are verified.
#pragma once
#include <string>
#include <vector>

struct TPlayerProfile;

class LoadSave {
public:
    // pucData holds the profile's saved image of iSize bytes.
    bool bSaveGameProfile(TPlayerProfile* poProfile, unsigned char* pucData, int iSize);
    // Reads the saved image of the profile of that name into pucData (iSize bytes).
    bool bReadGameProfile(const char* szName, unsigned char* pucData, int iSize);
    bool bDeleteGameProfile(const char* szName);
    int GetListOfProfiles(std::vector<std::string>& names);
};

// Created at start-up; null until then.
extern LoadSave* g_pLoadSave;
