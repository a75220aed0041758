// The part-picture compiler: turns the readable source of the part terminal
// file (data/parts/wvyra.pa.txt) into the delivered "wvyra.pa".
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The number of kinds the file holds, in kind order.
constexpr int PARTPICS_KINDS = 39;

// Compiles the source text. 1 with the file's bytes in *out; 0 with a
// message naming the line in *error.
int partpics_compile(const std::string& source, std::vector<uint8_t>* out, std::string* error);
