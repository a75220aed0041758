// The parts-bin picture compiler: turns the readable source of the bin
// buttons (data/bins/partbin.txt) into "partbin.b", the normal and the
// pressed bitmap of each button one after the other.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr int BINPICS_BUTTONS = 11;
constexpr int BINPICS_MAX_SIDE = 64;

// 1 with the file's bytes in *out; 0 with a message naming the line.
int binpics_compile(const std::string& source, std::vector<uint8_t>* out, std::string* error);
