// The file dialogs' work on names: the filter pairs, matching names against
// a filter's patterns, the listing of a directory, and a typed name turned
// into a path.
#pragma once
#include <string>
#include <vector>

struct FileFilter {
  std::string label;  // "Circuits (*.ca4)"
  std::string patterns;  // "*.ca4;*.ca"
};
// The pairs of a filter block ("label\0patterns\0...\0\0"); a label without
// its patterns ends the list. NULL gives none.
std::vector<FileFilter> comdlg_parse_filter(const char* block);
// Whether a file name matches one of the ';'-separated patterns ('*' any
// run, '?' one character, letters compared without regard to case; "*.*"
// matches every name). Empty patterns match everything.
bool comdlg_name_matches(const std::string& name, const std::string& patterns);
// Whether a typed name holds a wildcard (then it is a pattern, not a name).
bool comdlg_is_pattern(const std::string& text);

struct DirListing {
  std::vector<std::string> dirs;  // ".." first unless at the root, then subdirectories
  std::vector<std::string> files;  // regular files matching the patterns
};
// Names beginning with '.' are left out; both lists are sorted without
// regard to case. An unreadable directory gives only "..".
DirListing comdlg_list_dir(const std::string& dir, const std::string& patterns);

// A typed name (absolute, or relative to `dir`) as a normal absolute path.
std::string comdlg_resolve(const std::string& dir, const std::string& typed);
// The path with ".ext" added when its last part has no extension (ext
// empty: unchanged).
std::string comdlg_add_extension(const std::string& path, const char* ext);
// Offsets of the name and of its extension (after the dot; the end when
// there is none) in a path.
void comdlg_name_offsets(const std::string& path, size_t* name, size_t* ext);
