// The instruments' data files (exports and patterns): a whole text written
// through the backup-safe path, so that a failed write leaves the old file.
#pragma once
#include <string>

// 1 when the file now holds the text; 0 when it could not be written (the
// file layer has shown why).
int write_data_file(const char* path, const std::string& text);
