// PNG files of RGBA8 pictures.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

bool HostWritePng(const std::string& path, const uint8_t* rgba, int width, int height, std::string& error);
bool HostReadPng(const std::string& path, std::vector<uint8_t>& rgba, int& width, int& height, std::string& error);
// A PNG file's bytes in memory; pictures wider or taller than maxSide are refused undecoded.
bool HostDecodePng(const uint8_t* bytes, size_t size, int maxSide, std::vector<uint8_t>& rgba, int& width, int& height,
                   std::string& error);
