// Option tables and the four option sources.
#include "gprim/startup/options.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "gprim/core/internal_error.h"
#include "gprim/core/messages.h"
#include "gprim/misc/strings.h"
#include "gprim/files/resource.h"
#include "gprim/startup/startup.h"
#include "gprim/startup/stop.h"
#include "platform/kernel_misc.h"
#include "platform/profile.h"

// Turns option text from the environment, an options file, an INI section and the command line
// into values in variables. g_parse settles the directories and messages, then feeds in the
// sources one after another. The first three are split into words by opt_apply_text, while
// arguments go through opt_apply_args; both hand single options to opt_apply, which finds the
// table row and runs its parser on the row's target. A parser that takes a value overwrites the
// target, so the last source wins.
DirSpec g_config_dir;

namespace {

constexpr int MSG_ILLEGAL_OPTION = 2002;
constexpr int INI_VALUE_MAX = 256;  // characters of one [Options] value
constexpr size_t INI_KEYS_START = 2000;  // first size of the key list buffer

std::string& options_file_name() {
  static std::string name;
  return name;
}
bool options_file_set = false;

Option* find_option(Option* table, const char* name) {
  if (!table) return nullptr;
  for (Option* o = table; o->name; ++o)
    if (strcasecmp(o->name, name) == 0) return o;
  return nullptr;
}

}  // namespace

Option g_toolkit_options[] = {
    {"Tmp", nullptr, opt_directory, &fs_temp_dir},
    {"Config", nullptr, opt_config, &fs_config_dirs},
    {nullptr, nullptr, nullptr, nullptr},
};

// A null text gives 0 whatever the range. A text without digits also starts from 0 but is still
// clamped, so the range 1 to 200 gives 1.
int32_t opt_read_number(const char* text, int32_t lo, int32_t hi) {
  if (!text) return 0;
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  int64_t n = 0;
  // Digits beyond the range keep the number at its limit.
  for (; *p >= '0' && *p <= '9'; ++p) {
    n = n * 10 + (*p - '0');
    // The cap is one more than hi - lo, which keeps n * 10 within 64 bits. For int16, "-99999" is
    // held at 65536, negated and then raised to -32768.
    if (n > (int64_t)hi - (int64_t)lo + 1) n = (int64_t)hi - (int64_t)lo + 1;
  }
  if (negative) n = -n;
  if (n < lo) n = lo;
  if (n > hi) n = hi;
  return (int32_t)n;
}

// Only a bare option or "on" gives 1; "yes", "1" and the empty value of "name=" give 0.
int opt_flag(void* target, char* value) {
  *static_cast<int32_t*>(target) = (!value || strcasecmp(value, "on") == 0) ? 1 : 0;
  return 1;
}

int opt_string(void* target, char* value) {
  char* copy = strdup(value ? value : "");
  if (!copy) return 0;
  *static_cast<char**>(target) = copy;
  return 1;
}

int opt_int16(void* target, char* value) {
  if (value) *static_cast<int16_t*>(target) = (int16_t)opt_read_number(value, INT16_MIN, INT16_MAX);
  return 1;
}

int opt_int32(void* target, char* value) {
  if (value) *static_cast<int32_t*>(target) = opt_read_number(value, INT32_MIN, INT32_MAX);
  return 1;
}

int opt_directory(void* target, char* value) {
  if (!value) return 1;
  // Built aside, so that a value ds_make refuses leaves the target as it was.
  DirSpec made{};
  if (!ds_make(&made, value)) return 0;
  *static_cast<DirSpec*>(target) = made;
  return 1;
}

// Only the first entry is checked, yet the whole list is kept: "C:\a;D:\b" needs C:\a to exist and
// stores both. A list that fails the check still counts as applied, so no message appears.
int opt_config(void* target, char* value) {
  char** list = static_cast<char**>(target);
  std::string first = value ? value : "";
  size_t semi = first.find(';');
  if (semi != std::string::npos) first.resize(semi);
  DirSpec dir{};
  if (!first.empty() && first.size() < (size_t)FS_PATH_SIZE && fs_is_dir(first.c_str()) &&
      ds_make(&dir, first.c_str())) {
    char* copy = strdup(value);
    if (!copy) return 0;
    *list = copy;
    g_config_dir = dir;
    return 1;
  }
  *list = nullptr;
  return 1;
}

int opt_apply(const char* option, Option* app_table) {
  if (!option || !*option) return 0;
  std::string text = option;
  // Without an '=', the first ':' cuts, so "Tmp:C:\x" gives the name "Tmp" and the value "C:\x".
  size_t cut = text.find('=');
  if (cut == std::string::npos) cut = text.find(':');
  std::string name = text.substr(0, cut);
  // The parser gets a writable copy that lives only for the call, so it must duplicate text it
  // keeps. "Tmp=" passes an empty string, but "Tmp" passes null.
  std::vector<char> value;
  if (cut != std::string::npos) value.assign(text.begin() + (long)cut + 1, text.end());
  value.push_back('\0');
  Option* o = find_option(g_toolkit_options, name.c_str());
  if (!o) o = find_option(app_table, name.c_str());
  if (o && (!o->parser || o->parser(o->target, cut == std::string::npos ? nullptr : value.data())))
    return 1;
  show_message_id(MSG_ILLEGAL_OPTION, name.c_str());
  return 0;
}

void opt_apply_text(const char* text, Option* app_table) {
  if (!text) return;
  const char* p = text;
  while (*p) {
    while (*p && std::isspace((unsigned char)*p)) ++p;
    const char* start = p;
    while (*p && !std::isspace((unsigned char)*p)) ++p;
    if (p == start) continue;
    std::string word(start, p);
    size_t skip = 0;
    while (skip < word.size() && (word[skip] == '-' || word[skip] == '/')) ++skip;
    word.erase(0, skip);
    // Done after the split, so the blank stays inside the word: "-Tmp=C:\my!dir" is applied as
    // "Tmp=C:\my dir".
    for (char& c : word)
      if (c == '!') c = ' ';
    if (!word.empty()) opt_apply(word.c_str(), app_table);
  }
}

void opt_apply_args(int argc, char** argv, Option* app_table) {
  for (int i = 1; i < argc && argv && argv[i]; ++i) {
    char* arg = argv[i];
    // Only '-' introduces a switch: an argument that starts with '/' is an
    // absolute path.
    if (arg[0] != '-') break;
    const char* p = arg;
    while (*p == '-') ++p;
    if (*p) opt_apply(p, app_table);
    // The emptied argument keeps its place in argv, so argc and later indexes still hold.
    arg[0] = '\0';
  }
}

std::string opt_ini_text(const char* ini_file) {
  std::string joined;
  if (!ini_file || !*ini_file) return joined;
  // The key list grows until it fits (the section is not cut).
  std::vector<char> keys(INI_KEYS_START);
  for (;;) {
    DWORD n =
        GetPrivateProfileStringA("Options", nullptr, "", keys.data(), (DWORD)keys.size(), ini_file);
    // A key list that was cut returns the buffer size less 2, so 1998 for 2000 leads to a doubled
    // buffer. Growth ends at the first size of 1 << 20 or more, which bounds the loop.
    if (n + 2 < keys.size() || keys.size() >= (1u << 20)) break;
    keys.assign(keys.size() * 2, '\0');
  }
  for (const char* k = keys.data(); *k; k += std::strlen(k) + 1) {
    char value[INI_VALUE_MAX + 1];
    GetPrivateProfileStringA("Options", k, "", value, sizeof value, ini_file);
    joined += k;
    joined += ':';
    joined += value;
    joined += ' ';
  }
  return joined;
}

std::string opt_file_text(const char* name) {
  std::string text;
  if (!name || !*name) return text;
  FILE* f = res_open(name);
  if (!f) return text;
  // An archive entry's stream ends with the entry, as a disk file does.
  char buf[4096];
  while (size_t got = std::fread(buf, 1, sizeof buf, f)) text.append(buf, got);
  res_close(f);
  return text;
}

// Null restores the default name, while an empty name counts as set and makes opt_file_text return
// nothing, so no options file is read.
void g_set_options_file(const char* name) {
  options_file_name() = name ? name : "";
  options_file_set = name != nullptr;
}

const char* g_options_file() { return options_file_set ? options_file_name().c_str() : nullptr; }

void g_parse(int argc, char** argv, Option* app_table) {
  // The program's directory is also the first configuration directory.
  char path[FS_PATH_SIZE] = "";
  DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
  // A result of 0 is a failure and one of the full buffer size a cut path; argv[0] then serves
  // instead.
  if ((n == 0 || n >= sizeof path) && argc > 0 && argv && argv[0]) fs_full_path(argv[0], path);
  char dir[FS_PATH_SIZE], name[FS_PATH_SIZE];
  if (path[0] && fs_split_path(path, dir, name)) ds_make(&fs_program_dir, dir);
  g_config_dir = fs_program_dir;
  fs_temp_dir_from_env();

  // The toolkit's messages: beside the program, else where data files are found.
  FileSpec spec{};
  fs_make_spec(&spec, &fs_program_dir, "env.msg");
  MsgTable table = fs_exists(&spec) ? m_load_spec(&spec) : nullptr;
  if (!table && fs_search(&spec, "env.msg")) table = m_load_spec(&spec);
  if (!table) fatal("No env message file located");
  if (toolkit_msgs) m_free(toolkit_msgs);
  toolkit_msgs = table;

  // Without a short name both the variable and the options file are skipped, even a file named
  // through g_set_options_file.
  const char* short_name = g_short_name();
  if (short_name && *short_name) {
    // 1. The environment variable named after the application (exact, else upper case).
    std::string var = short_name;
    const char* env = std::getenv(var.c_str());
    if (!env) {
      for (char& c : var) c = (char)std::toupper((unsigned char)c);
      env = std::getenv(var.c_str());
    }
    if (env) opt_apply_text(env, app_table);
    // 2. The options file.
    std::string file = g_options_file() ? g_options_file() : std::string(short_name) + ".opt";
    std::string text = opt_file_text(file.c_str());
    opt_apply_text(text.c_str(), app_table);
  }
  // 3. The [Options] section of the INI file.
  std::string ini = opt_ini_text(g_ini_file());
  opt_apply_text(ini.c_str(), app_table);
  // 4. The command line.
  opt_apply_args(argc, argv, app_table);
}
