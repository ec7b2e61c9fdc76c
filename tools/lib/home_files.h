// The home-button menu's files of the demo disc: the labels table "home.csv", the prohibited
// icon, the sound archive of the menu's effects, small placeholders for the layout archives, and
// the configuration (the save messages read its start after each screen).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr const char* HOME_FOLDER = "data/system/HomeButton2";
constexpr int HOME_ICON_SIZE = 56;

struct HomeFile {
    std::string name;  // in HOME_FOLDER
    std::vector<uint8_t> bytes;
};

// "home.csv": one row a message language (Windows-1252).
std::string HomeLabelTable();
// The prohibited sign (a red ring and bar over a house) as a 56 x 56 RGBA8 TPL file.
bool HomeIconTpl(std::vector<uint8_t>& out, std::string& error);
// "HomeButtonSe.arc": the menu's five effects in the voice mixer's ADPCM, in a PAK archive
// (sdk/hbm/hbm.h).
bool HomeSoundArchive(std::vector<uint8_t>& out, std::string& error);
// Every file of the folder. False with a message when one cannot be made.
bool HomeFiles(std::vector<HomeFile>& out, std::string& error);
