// The item list that list boxes and combo boxes keep: texts with one
// pointer-sized value each, kept sorted when asked, and the searches of
// LB_FINDSTRING / CB_FINDSTRINGEXACT.
#pragma once
#include "platform/user_types.h"
#include <string>
#include <vector>

struct CtlItem {
  std::string text;
  LPARAM data = 0;
};

struct CtlItems {
  std::vector<CtlItem> items;
  int count() const { return (int)items.size(); }
  bool valid(int i) const { return i >= 0 && i < count(); }
  // Index of the new item; -2 (out of space) when memory ran out. Sorted
  // lists put it after the items that compare equal or less, without case.
  int add(const char* text, bool sorted);
  // At index (-1: the end); -1 when index lies past the end, -2 out of space.
  int insert(int index, const char* text);
  bool erase(int index);
  // The first item after `start` (wrapping; -1 searches from the top) that
  // begins with (or, exact, equals) the text without regard to case; -1 when none.
  int find(int start, const char* text, bool exact) const;
};

// What a list-box or combo-box message gives back for a text copy.
LRESULT ctl_item_text(const CtlItems& list, int index, LPARAM buffer);
