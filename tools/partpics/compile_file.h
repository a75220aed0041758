// The frame of the picture compilers' programs: TOOL SOURCE OUTPUT reads
// the source, compiles it and writes the bytes (nothing left on failure).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

typedef int (*SourceCompiler)(const std::string& source, std::vector<uint8_t>* out,
                              std::string* error);
// The program's exit status: 0 written, 1 failed, 2 wrong arguments.
int compile_file_main(const char* tool, int argc, char** argv, SourceCompiler compile);
