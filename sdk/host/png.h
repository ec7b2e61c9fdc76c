// PNG files of RGBA8 pictures.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

bool HostWritePng(const std::string& path, const uint8_t* rgba, int width, int height, std::string& error);
bool HostReadPng(const std::string& path, std::vector<uint8_t>& rgba, int& width, int& height, std::string& error);
