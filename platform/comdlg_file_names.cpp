// Filters, patterns and listings of the file dialogs.
#include "platform/comdlg_file_names.h"
#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <system_error>
#include "platform/kernel_files.h"

namespace fs = std::filesystem;

// These functions do the text and directory work and keep no state between calls. A filter block
// becomes label and pattern pairs, and comdlg_list_dir passes one such pattern list to
// comdlg_name_matches for each regular file it meets. Paths are handled as text with '/'
// separators; only the listing reads the disk.
std::vector<FileFilter> comdlg_parse_filter(const char* block) {
  std::vector<FileFilter> out;
  if (!block) return out;
  const char* p = block;
  while (*p) {
    std::string label = p;
    p += label.size() + 1;
    // "Text\0*.txt\0\0" gives one pair: the label moves p by 5, the patterns by 6, and p then
    // stands on the closing NUL.
    if (!*p) break;
    std::string patterns = p;
    p += patterns.size() + 1;
    out.push_back({label, patterns});
  }
  return out;
}

namespace {

bool less_nocase(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower((unsigned char)x) < std::tolower((unsigned char)y);
  });
}

}  // namespace

bool comdlg_name_matches(const std::string& name, const std::string& patterns) {
  size_t start = 0;
  bool any = false;
  // With "*.ca4; *.ca" the first round ends at 5 and the next starts at 6; its leading space is
  // trimmed. Blank parts are skipped and do not count as patterns.
  while (start <= patterns.size()) {
    size_t end = patterns.find(';', start);
    if (end == std::string::npos) end = patterns.size();
    std::string pat = patterns.substr(start, end - start);
    pat.erase(0, pat.find_first_not_of(' '));
    while (!pat.empty() && pat.back() == ' ') pat.pop_back();
    if (!pat.empty()) {
      any = true;
      if (platform_wild_match(name.c_str(), pat.c_str())) return true;
    }
    start = end + 1;
  }
  return !any;
}

bool comdlg_is_pattern(const std::string& text) {
  return text.find_first_of("*?") != std::string::npos;
}

DirListing comdlg_list_dir(const std::string& dir, const std::string& patterns) {
  DirListing out;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.') continue;
    // Separate from ec, so that one entry that cannot be examined is skipped without ending the
    // loop.
    std::error_code ec2;
    if (it->is_directory(ec2)) out.dirs.push_back(name);
    else if (it->is_regular_file(ec2) && comdlg_name_matches(name, patterns))
      out.files.push_back(name);
  }
  std::sort(out.dirs.begin(), out.dirs.end(), less_nocase);
  std::sort(out.files.begin(), out.files.end(), less_nocase);
  // Added after sorting so that it stays first.
  if (fs::path(dir).lexically_normal() != fs::path("/")) out.dirs.insert(out.dirs.begin(), "..");
  return out;
}

std::string comdlg_resolve(const std::string& dir, const std::string& typed) {
  fs::path p(typed);
  if (!p.is_absolute()) p = fs::path(dir) / p;
  // Works on the text alone, without following symbolic links: "../c/" in "/a/b" gives "/a/c". The
  // loop below drops trailing slashes but keeps the root's.
  std::string s = p.lexically_normal().string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

std::string comdlg_add_extension(const std::string& path, const char* ext) {
  if (!ext || !*ext) return path;
  size_t name = path.rfind('/');
  name = name == std::string::npos ? 0 : name + 1;
  // Looks only at the last part, so "/x.d/report" still gets the extension, while a dot anywhere
  // in the name prevents it.
  if (path.find('.', name) != std::string::npos) return path;
  return path + "." + ext;
}

void comdlg_name_offsets(const std::string& path, size_t* name, size_t* ext) {
  size_t slash = path.rfind('/');
  *name = slash == std::string::npos ? 0 : slash + 1;
  // In "/home/a/x.ca4" the name is at 8 and the extension at 10. In "/a.d/x" the dot lies before
  // the name, so ext is the path's length, 6.
  size_t dot = path.rfind('.');
  *ext = dot == std::string::npos || dot < *name ? path.size() : dot + 1;
}
