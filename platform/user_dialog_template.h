// Reading a dialog template (DLGTEMPLATE, then one DLGITEMTEMPLATE per
// control) from its bytes, never past their end.
#pragma once
#include "platform/user_types.h"
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct DlgItemSpec {
  DWORD style = 0, ex_style = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  WORD id = 0;
  std::string class_name;  // the predefined classes by their names
  std::string title;  // empty for a title given by number
  bool title_is_number = false;
  WORD title_number = 0;
  std::vector<uint8_t> data;  // creation data, without its size word
};

struct DlgSpec {
  DWORD style = 0, ex_style = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  bool has_menu = false;
  std::string class_name;  // empty: the dialog class
  std::string title;
  WORD point_size = 0;  // with DS_SETFONT
  std::string face;
  std::vector<DlgItemSpec> items;
};

// False, with the reason, for a template that is damaged: a field, string
// or item that does not end inside `size` bytes, or a control class that is
// neither a predefined class number (0x80..0x85) nor a name. Strings are
// turned from UTF-16 into the program's character set.
bool dlg_parse_template(const void* tpl, size_t size, DlgSpec* out, std::string* why);
