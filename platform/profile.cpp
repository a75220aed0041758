// Profile (INI) files, read and written whole on each call.
#include "platform/profile.h"
#include "platform/kernel_files.h"
#include "platform/kernel_misc.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Reads and edits INI files behind the Win32 profile calls. Each call finds the file with
// profile_path, and load turns it into a Profile of Line records through parse_line; find_section
// and find_key then search it without regard to case. Readers copy the result out with copy_value
// or copy_list. Writers change the record list and save writes it all back, using each line's own
// text so that comments and spacing of untouched lines survive. The win.ini calls pass straight on
// to the private ones, and the directory set here holds for later calls.
std::string g_profile_dir;  // empty = the default

std::string default_profile_dir() {
  const char* v = getenv("VYR_PROFILE_DIR");
  if (v && *v) return v;
  v = getenv("XDG_CONFIG_HOME");
  if (v && *v) return std::string(v) + "/wvyr32";
  v = getenv("HOME");
  return std::string(v && *v ? v : "/tmp") + "/.config/wvyr32";
}

std::string profile_path(const char* file) {
  std::string name = file ? file : "";
  std::string path =
      name.find('/') != std::string::npos ? name : std::string(platform_profile_dir()) + "/" + name;
  char found[4096];
  // An existing file wins whatever its case; when there is none, the path as given is used, so a
  // write can create it.
  if (platform_find_nocase(path.c_str(), found, sizeof found)) return found;
  return path;
}

std::string trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t");
  return s.substr(a, b - a + 1);
}

// One line of the file as it was read, with what it means.
namespace {
struct Line {
  // save writes this and ignores the other fields, so a change must be made here too.
  std::string text;
  enum Kind { other, section, entry } kind = other;
  std::string name;  // section name or key
  std::string value;  // entry value (trimmed, quotes removed)
};
}  // namespace

namespace {
struct Profile {
  std::vector<Line> lines;
  // Set when at least one line ended in CR LF; save then ends each line that way.
  bool crlf = false;
};
}  // namespace

Line parse_line(const std::string& text) {
  Line l;
  l.text = text;
  std::string t = trim(text);
  if (t.empty() || t[0] == ';') return l;
  if (t[0] == '[') {
    size_t close = t.find(']');
    l.kind = Line::section;
    // A header without its closing bracket takes the rest of the line, so "[Main" names the
    // section Main.
    l.name = trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
    return l;
  }
  size_t eq = t.find('=');
  if (eq == std::string::npos) return l;
  l.kind = Line::entry;
  l.name = trim(t.substr(0, eq));
  l.value = trim(t.substr(eq + 1));
  // One matching pair of quotes comes off after trimming, so blanks inside it are kept; a lone
  // quote stays, as the test needs two characters.
  if (l.value.size() >= 2 && (l.value[0] == '"' || l.value[0] == '\'') &&
      l.value.back() == l.value[0])
    l.value = l.value.substr(1, l.value.size() - 2);
  return l;
}

// false when the file exists but cannot be read; a missing file is empty.
bool load(const std::string& path, Profile* p) {
  FILE* f = fopen(path.c_str(), "rb");
  // Missing is fine because the first write creates the file; another error makes a writer stop
  // instead of replacing content it could not read.
  if (!f) return errno == ENOENT || errno == ENOTDIR;
  std::string all;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) all.append(buf, n);
  bool ok = !ferror(f);
  fclose(f);
  if (!ok) return false;
  size_t i = 0;
  while (i < all.size()) {
    size_t j = all.find('\n', i);
    if (j == std::string::npos) j = all.size();
    std::string text = all.substr(i, j - i);
    if (!text.empty() && text.back() == '\r') {
      text.pop_back();
      p->crlf = true;
    }
    p->lines.push_back(parse_line(text));
    i = j + 1;
  }
  return true;
}

// Index of the first header of the section, or -1.
long find_section(const Profile& p, const char* section) {
  for (size_t i = 0; i < p.lines.size(); ++i)
    if (p.lines[i].kind == Line::section && strcasecmp(p.lines[i].name.c_str(), section) == 0)
      return (long)i;
  return -1;
}

// One past the last line of the section that begins at header.
size_t section_end(const Profile& p, size_t header) {
  size_t i = header + 1;
  while (i < p.lines.size() && p.lines[i].kind != Line::section) ++i;
  return i;
}

long find_key(const Profile& p, long header, const char* key) {
  if (header < 0) return -1;
  size_t end = section_end(p, (size_t)header);
  for (size_t i = (size_t)header + 1; i < end; ++i)
    if (p.lines[i].kind == Line::entry && strcasecmp(p.lines[i].name.c_str(), key) == 0)
      return (long)i;
  return -1;
}

DWORD copy_value(const std::string& v, LPSTR buf, DWORD size) {
  // size must be at least 1, or size - 1 wraps around; the caller checks this. "abcdef" with size
  // 4 is cut to "abc" and gives 3.
  size_t n = v.size() < size - 1 ? v.size() : size - 1;
  memcpy(buf, v.data(), n);
  buf[n] = 0;
  return (DWORD)n;
}

DWORD copy_list(const std::vector<std::string>& names, LPSTR buf, DWORD size) {
  if (size < 2) {
    buf[0] = 0;
    return 0;
  }
  size_t pos = 0;
  for (const std::string& n : names) {
    // The 2 stands for this name's terminator and the final NUL. "ab" and "cd" with size 7 fit and
    // return 6; with size 6 the buffer holds "ab" and "c" and the result is 4.
    if (pos + n.size() + 2 > size) {
      // Cut: keep what fits, each piece terminated, then the final NUL.
      // pos may already be size - 1 when the previous name filled the
      // buffer but for the final NUL: then nothing more fits.
      size_t room = pos < size - 2 ? size - 2 - pos : 0;
      memcpy(buf + pos, n.data(), room);
      buf[size - 2] = 0;
      buf[size - 1] = 0;
      return size - 2;
    }
    memcpy(buf + pos, n.c_str(), n.size() + 1);
    pos += n.size() + 1;
  }
  buf[pos] = 0;
  return (DWORD)pos;
}

bool make_dirs(const std::string& dir) {
  if (dir.empty()) return true;
  struct stat st;
  if (stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  size_t slash = dir.rfind('/');
  // Parents come first, since mkdir makes one level only; slash > 0 stops at the root.
  if (slash != std::string::npos && slash > 0 && !make_dirs(dir.substr(0, slash))) return false;
  return mkdir(dir.c_str(), 0755) == 0 || errno == EEXIST;
}

bool save(const std::string& path, const Profile& p) {
  size_t slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "." : path.substr(0, slash);
  if (!make_dirs(dir)) return false;
  // The temporary file is in the same directory so rename can replace the target in one step;
  // until then the old file is untouched.
  std::string tmp = path + ".XXXXXX";
  std::vector<char> name(tmp.begin(), tmp.end());
  name.push_back(0);
  int fd = mkstemp(name.data());
  if (fd < 0) return false;
  struct stat st;
  // mkstemp gives 0600, so an existing file's mode is carried over and a new one gets 0644.
  fchmod(fd, stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644);
  std::string all;
  for (const Line& l : p.lines) all += l.text + (p.crlf ? "\r\n" : "\n");
  bool ok = true;
  for (size_t done = 0; done < all.size() && ok;) {
    ssize_t w = write(fd, all.data() + done, all.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) ok = false;
    else done += (size_t)w;
  }
  if (close(fd) != 0) ok = false;
  if (ok && rename(name.data(), path.c_str()) != 0) ok = false;
  if (!ok) unlink(name.data());
  return ok;
}

}  // namespace

void platform_set_profile_dir(const char* dir) { g_profile_dir = dir ? dir : ""; }

const char* platform_profile_dir(void) {
  // Static so the pointer outlives the call; the next call overwrites the text, so a caller that
  // keeps it must copy it.
  static std::string current;
  current = g_profile_dir.empty() ? default_profile_dir() : g_profile_dir;
  while (current.size() > 1 && current.back() == '/') current.pop_back();
  return current.c_str();
}

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buf, DWORD size,
                               LPCSTR file) {
  if (!buf || size == 0) return 0;
  buf[0] = 0;
  if (!file) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  Profile p;
  // An unreadable file reads as an empty one, so a lookup by key gives the default.
  if (!load(profile_path(file), &p)) p.lines.clear();
  if (!section) {
    std::vector<std::string> names;
    for (const Line& l : p.lines) {
      if (l.kind != Line::section) continue;
      bool seen = false;
      for (const std::string& n : names) seen = seen || strcasecmp(n.c_str(), l.name.c_str()) == 0;
      if (!seen) names.push_back(l.name);
    }
    return copy_list(names, buf, size);
  }
  long header = find_section(p, section);
  if (!key) {
    std::vector<std::string> names;
    if (header >= 0) {
      size_t end = section_end(p, (size_t)header);
      for (size_t i = (size_t)header + 1; i < end; ++i)
        if (p.lines[i].kind == Line::entry) names.push_back(p.lines[i].name);
    }
    return copy_list(names, buf, size);
  }
  long at = find_key(p, header, key);
  // Also reached when the section is missing. A key present with an empty value is found and does
  // not give the default.
  if (at < 0) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return copy_value(def ? def : "", buf, size);
  }
  return copy_value(p.lines[(size_t)at].value, buf, size);
}

UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT def, LPCSTR file) {
  if (!section || !key) return (UINT)def;
  char buf[256];
  const char marker[] = "\x01";  // no value ever reads as this
  // Passing a marker as the default tells a missing key from one whose value is 0 or empty.
  GetPrivateProfileStringA(section, key, marker, buf, sizeof buf, file);
  if (strcmp(buf, marker) == 0) return (UINT)def;
  const char* s = buf;
  while (*s == ' ' || *s == '\t') ++s;
  bool neg = false;
  if (*s == '-' || *s == '+') neg = *s++ == '-';
  long long v = 0;
  // Stops at the first other character: "12abc" is 12 and "abc" is 0, not the default.
  while (*s >= '0' && *s <= '9') {
    v = v * 10 + (*s++ - '0');
    // Held at 32 bits so a long run of digits cannot overflow; "-1" becomes 0xFFFFFFFF on return.
    if (v > 0xFFFFFFFFLL) v = 0xFFFFFFFFLL;
  }
  return (UINT)(neg ? -v : v);
}

BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
  if (!file) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!section) return TRUE;  // a request to flush: nothing is cached
  // Every name and value is one line of the file: a line break would let a
  // value start a key or section of its own, and '=' in a key would split it.
  auto one_line = [](LPCSTR t) { return !t || !std::strpbrk(t, "\r\n"); };
  if (!one_line(section) || !one_line(key) || !one_line(value) || (key && std::strchr(key, '='))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string path = profile_path(file);
  Profile p;
  if (!load(path, &p)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  long header = find_section(p, section);
  if (!key) {
    if (header < 0) return TRUE;
    // Goes up to the next header, so comments and blank lines inside the section go as well.
    p.lines.erase(p.lines.begin() + header, p.lines.begin() + (long)section_end(p, (size_t)header));
  } else if (!value) {
    long at = find_key(p, header, key);
    if (at < 0) return TRUE;
    p.lines.erase(p.lines.begin() + at);
  } else {
    Line l = parse_line(std::string(key) + "=" + value);
    l.kind = Line::entry;
    long at = find_key(p, header, key);
    if (at >= 0) {
      p.lines[(size_t)at] = l;
    } else if (header >= 0) {
      // After the section's last entry, so blank lines before the next
      // section stay where they are.
      size_t end = section_end(p, (size_t)header);
      size_t pos = (size_t)header + 1;
      // With the header at 0, entries at 1 and 2, a blank at 3 and the next header at 4, pos ends
      // at 3.
      for (size_t i = pos; i < end; ++i)
        if (p.lines[i].kind == Line::entry) pos = i + 1;
      p.lines.insert(p.lines.begin() + (long)pos, l);
    } else {
      // Sets the new section apart with one blank line unless the file is empty or already ends
      // with one.
      if (!p.lines.empty() && !trim(p.lines.back().text).empty()) p.lines.push_back(parse_line(""));
      p.lines.push_back(parse_line("[" + std::string(section) + "]"));
      p.lines.push_back(l);
    }
  }
  if (!save(path, p)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return TRUE;
}

DWORD GetProfileStringA(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buf, DWORD size) {
  return GetPrivateProfileStringA(section, key, def, buf, size, "win.ini");
}

UINT GetProfileIntA(LPCSTR section, LPCSTR key, INT def) {
  return GetPrivateProfileIntA(section, key, def, "win.ini");
}

BOOL WriteProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value) {
  return WritePrivateProfileStringA(section, key, value, "win.ini");
}
