// What the driver's extension inputs and outputs share: paths made
// absolute, an entry point of an extension library of the data folder
// (loaded once), and a call made with the data folder as the working
// folder, where the resource streams find the library's data files.
#pragma once
#include <functional>
#include <string>

std::string simdrive_absolute(const std::string& path);

// The entry of the library base (e.g. "spicevyr") in data_dir, loading it
// on first use; null with *why saying why.
void* simdrive_extension_entry(const std::string& data_dir, const std::string& base,
                               const char* entry, std::string* why);

// Runs call with data_dir as the working folder and returns its result;
// a failure to return to the folder before is added to *notes.
int simdrive_in_folder(const std::string& data_dir, const std::function<int()>& call,
                       std::string* notes);
