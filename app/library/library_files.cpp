// Library records into the bins and back: the inline library of circuit
// files, the bins' part library file and ".la" library files.
#include "app/library/library_files.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "app/circuit/component.h"
#include "app/circuit/element.h"
#include "app/files/app_message.h"
#include "app/files/circuit_records.h"
#include "app/files/file_dialog.h"
#include "app/files/kept_records.h"
#include "app/files/safe_write.h"
#include "app/library/library.h"
#include "app/models/model_library.h"
#include "gprim/area/cursor.h"
#include "gprim/files/resource.h"
#include "gprim/window/window.h"
#include "messages/wvyr_msg.h"

namespace {

DirSpec g_last_dir{};
Library* g_scratch = nullptr;  // the window a library text is being read into
bool g_need_end = false;  // a text without its "$" is cut short

void fail_detail(const char* text) { set_read_error_detail(text); }

// Elements of a text read into a hidden scratch column first, so that a
// text that fails half-way changes no bin.
struct Scratch {
  Library* lib = nullptr;
  Library* outer = nullptr;
  Scratch() {
    Rect r{0, 0, 78, 2000};
    // In the root when there is one (the tools read without one).
    lib = static_cast<Library*>(a_create(&Library_class, a_root_area(), &r));
    if (lib) {
      lib->flags |= A_OPAQUE;
      lib->next_bin = nullptr;
      lib->button = nullptr;
      lib->next_y = lib->rect.h;
    }
    outer = g_scratch;
    g_scratch = lib;
  }
  ~Scratch() {
    g_scratch = outer;
    if (lib) {
      forget_kept_records(lib);
      o_free(lib);
    }
  }
};

// The elements from the scratch column into their bins.
void distribute(Library* scratch, int all_in_first) {
  Library* first = get_first_library();
  while (Area* a = scratch->children) {
    if (!is_element(a)) {
      o_free(a);
      continue;
    }
    auto* e = static_cast<Element*>(a);
    Library* to = first;
    if (!all_in_first && is_component(e)) to = bin_of_kind(get_component_kind(e));
    if (is_kept_element(e)) {
      // A kept record stands hidden, in its place among the first's.
      Area* last = nullptr;
      for (Area* c = first->children; c; c = static_cast<Area*>(c->next)) last = c;
      library_move(e, first, last);
      continue;
    }
    add_to_library(to, e, nullptr);
  }
  move_leading_blocks(scratch, first);
}

void message_34() {
  const char* d = read_error_detail();
  app_message(MSGT_PROGRAM, MSG_READ_FAILED, MSGS_INFO, d && d[0] ? d : nullptr);
}

FILE* try_open(const DirSpec* dir, const char* name, FileSpec* found) {
  if (!dir || !dir->path[0]) return nullptr;
  fs_make_spec(found, dir, name);
  return fs_open(found, "rb");
}

// The reference's own file name with the extension "la".
bool library_file_name(const char* name, char* out, int size) {
  const char* base = name;
  for (const char* p = name; *p; p++)
    if (*p == '/' || *p == '\\' || *p == ':') base = p + 1;
  FileSpec spec{};
  if (std::strlen(base[0] ? base : DEFAULT_LIBRARY_NAME) >= sizeof spec.name) return false;
  std::snprintf(spec.name, sizeof spec.name, "%s", base[0] ? base : DEFAULT_LIBRARY_NAME);
  if (!fs_set_ext(&spec, "la")) return false;
  std::snprintf(out, size_t(size), "%s", spec.name);
  return true;
}

// Without bins (the tools, the record tests) the first library is a
// column of its own, freed with the root or at the end.
Library* ensure_first_library() {
  if (Library* first = get_first_library()) return first;
  Rect r{0, 0, 78, 2000};
  Area* root = a_root_area();
  auto* lib = static_cast<Library*>(a_create(&Library_class, root, &r));
  if (!lib) return nullptr;
  lib->flags |= A_OPAQUE;
  lib->next_bin = nullptr;
  lib->button = nullptr;
  lib->next_y = lib->rect.h;
  set_first_library(lib);
  if (!root) {
    static bool registered = false;
    if (!registered) {
      registered = true;
      std::atexit([] {
        Library* f = get_first_library();
        if (f && !f->parent) o_free(f);
      });
    }
  }
  return lib;
}

// The inline block must end with its "$": the circuit's records follow.
int inline_reader(FILE* stream) {
  if (!ensure_first_library()) {
    fail_detail("no memory for the first library");
    return 0;
  }
  g_need_end = true;
  int ok = read_library_records(stream, -1, 1, 1, nullptr, 1);
  g_need_end = false;
  return ok;
}

int first_library_writer(FILE* stream) {
  Library* first = get_first_library();
  if (!first) return std::fputs("$\r\n", stream) >= 0;
  return WriteWindowRecords(first, stream);
}

const LibraryRecordOwner kOwner = {inline_reader, load_library_file, first_library_writer};

}  // namespace

const LibraryRecordOwner library_inline_owner = {inline_reader, nullptr, first_library_writer};

Library* library_reading_window() { return g_scratch; }

int read_library_records(FILE* stream, int library, int reset, int place, const char* library_name,
                         int all_in_first) {
  t_shape_push(T_SHAPE_WAIT);
  struct Pop {
    ~Pop() { t_shape_pop(); }
  } pop;
  if (!prescan_models(stream, 0, library, library_name)) {
    fail_detail(model_error_detail());
    return 0;
  }
  if (!reset) return 1;
  Library* first = get_first_library();
  if (!first) {
    fail_detail("there are no parts bins to read the library into");
    return 0;
  }
  Scratch scratch;
  if (!scratch.lib) {
    fail_detail("no memory for the library");
    return 0;
  }
  for (;;) {
    long at = std::ftell(stream);
    int c = read_record_letter(stream);
    if (c == 0) {
      if (g_need_end) {
        fail_detail("the block of the record B \"$\" ends before its \"$\"");
        return 0;
      }
      break;
    }
    if (c == '$') {
      skip_line(stream);
      break;
    }
    if (c == 'P') {
      skip_line(stream);
      continue;
    }
    Element* e = nullptr;
    if (!read_element_record(scratch.lib, stream, c, &e, place, 0)) {
      const char* d = read_error_detail();
      if (!d || !d[0]) {
        char text[96];
        std::snprintf(text, sizeof text, "library record '%c' at byte %ld is bad", c, at);
        fail_detail(text);
      }
      return 0;
    }
    if (e) {
      // The reader makes elements frontmost: keep the order of the text.
      a_append(e, scratch.lib);
    }
  }
  // Read whole: the bins take what it holds.
  a_hide(first);
  empty_library(first);
  forget_kept_records(first);
  // Libraries the user declined to save lose the models nothing uses now,
  // and are read from their files again when next needed.
  discard_marked_libraries();
  for (Library* l = first->next_bin; l; l = l->next_bin) relayout_library(l);
  distribute(scratch.lib, all_in_first);
  for (Library* l = first; l; l = l->next_bin) relayout_library(l);
  // A first library of its own (no bins) stays out of sight.
  if (win_of(first)) a_show(first);
  return 1;
}

int read_library_elements(FILE* stream, int library, int place, const char* library_name) {
  return read_library_records(stream, library, 1, place, library_name, 1);
}

const DirSpec* last_library_directory() { return &g_last_dir; }
void set_last_library_directory(const DirSpec* dir) {
  if (dir) g_last_dir = *dir;
  else g_last_dir.path[0] = 0;
}

FILE* open_library_file(const FileSpec* circuit, const char* name, FileSpec* found) {
  FILE* f = circuit ? try_open(&circuit->dir, name, found) : nullptr;
  if (!f) f = try_open(&fs_program_dir, name, found);
  if (!f) f = try_open(&g_last_dir, name, found);
  if (f) return f;
  if (!g_last_dir.path[0]) g_last_dir = fs_program_dir;
  // Found nowhere: the user is asked for it.
  const char* title = program_msg(155);
  char shown[FS_PATH_SIZE + 64];
  std::snprintf(shown, sizeof shown, "%s %s", title ? title : "", name);
  FileSpec chosen{};
  if (!run_file_dialog_titled(FILE_DIALOG_OPEN, shown, 58, 153, &g_last_dir, name, &chosen))
    return nullptr;
  g_last_dir = chosen.dir;
  *found = chosen;
  return fs_open(found, "rb");
}

int load_library_file(const FileSpec* circuit, const char* name, int form) {
  char file[FS_PATH_SIZE];
  if (!library_file_name(name, file, sizeof file)) {
    fail_detail("the library name is too long");
    return 0;
  }
  FileSpec found{};
  FILE* f = open_library_file(circuit, file, &found);
  if (!f) {
    std::string d = std::string("the library file ") + file + " is not found";
    fail_detail(d.c_str());
    return 0;
  }
  char lib_name[FS_PATH_SIZE];
  std::snprintf(lib_name, sizeof lib_name, "%s", file);
  if (char* dot = std::strrchr(lib_name, '.')) *dot = 0;
  int ok = form == CIRCUIT_FORM_OLD_CA ? read_library_elements(f, -1, 1, lib_name)
                                       : read_library_records(f, -1, 0, 1, lib_name, 1);
  std::fclose(f);
  return ok;
}

int load_part_library(const char* name) {
  FILE* f = res_open(name);
  if (!f) return 0;
  set_read_error_detail(nullptr);
  int ok = read_library_records(f, -1, 1, 1, nullptr, 0);
  res_close(f);
  if (!ok) message_34();
  return ok;
}

int write_library_records(FILE* stream, int all_bins) {
  for (Library* l = get_first_library(); l; l = all_bins ? l->next_bin : nullptr)
    for (Area* a = l->children; a; a = static_cast<Area*>(a->next))
      if (is_element(a) && !save_element(static_cast<Element*>(a), stream)) return 0;
  return std::fputs("$\r\n", stream) >= 0 && !std::ferror(stream);
}

int save_library_file(const FileSpec* spec, int all_bins) {
  FileSpec target = *spec, temp{};
  FILE* f = open_file_via_temp(&target, "wb", nullptr, 0, &temp);
  if (!f) return 0;
  int ok = write_library_records(f, all_bins);
  return close_file_via_temp(&target, f, &temp, ok);
}

int read_library_file(const FileSpec* spec) {
  FILE* f = fs_open(spec, "rb");
  set_read_error_detail(nullptr);
  if (!f) {
    std::string d = std::string("the library file ") + spec->name + " cannot be opened";
    fail_detail(d.c_str());
    message_34();
    return 0;
  }
  int ok = read_library_records(f, -1, 1, 1, nullptr, 0);
  std::fclose(f);
  if (!ok) message_34();
  return ok;
}

void library_files_fill_services() { set_library_record_owner(&kOwner); }
