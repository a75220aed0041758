// The part-picture compiler: turns the readable source of the part terminal
// file (data/parts/wvyra.pa.txt) into the delivered "wvyra.pa".
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/instpics/tool_picture.h"

// The number of kinds the file holds, in kind order.
constexpr int PARTPICS_KINDS = 39;

// Compiles the source text. 1 with the file's bytes in *out; 0 with a
// message naming the line in *error.
int partpics_compile(const std::string& source, std::vector<uint8_t>* out, std::string* error);

// A terminal: its point in the rotation-0 picture and its side bit.
struct PartTerm {
  int x, y, side;
};
// Appends one kind's entry: its pictures for the rotations it has (the
// others are empty), their selection marks and the terminal tables. Also
// the form of an extension's symbol file.
void partpics_write_kind(std::vector<uint8_t>* out, const ToolPicture& pic,
                         const std::vector<PartTerm>& terminals, const bool rotations[4]);
