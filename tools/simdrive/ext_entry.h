// What the driver's SPICE input and output share: an extension library of
// the data folder loaded through the program's extension host, one of its
// exported entries, and calls into it with the data folder as the working
// folder (where the resource streams find the library's data files).
#pragma once
#include <functional>
#include <string>

// The path made absolute against the working folder.
std::string simdrive_absolute(const std::string& path);

// Loads data_dir/base (once per entry asked for) and returns the exported
// entry's address; NULL with *why saying what is missing.
void* simdrive_extension_entry(const std::string& data_dir, const std::string& base,
                               const char* entry, std::string* why);

// Runs call with folder as the working folder and returns its result; a
// working folder that cannot be taken back is a line in *notes.
bool simdrive_in_folder(const std::string& folder, const std::function<bool()>& call,
                        std::string* notes);

// The messages an extension library gives while the driver calls it: the
// callback collects them, a line each, into the text the caller cleared.
std::string& simdrive_extension_messages();
void simdrive_keep_message(const char* text);
