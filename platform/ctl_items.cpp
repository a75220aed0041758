// The item list of list boxes and combo boxes.
#include "platform/ctl_items.h"
#include <cstring>
#include <new>
#include <strings.h>

int CtlItems::add(const char* text, bool sorted) {
  if (!text) text = "";
  int at = count();
  if (sorted) {
    at = 0;
    while (at < count() && strcasecmp(items[(size_t)at].text.c_str(), text) <= 0) at++;
  }
  return insert(at, text);
}

int CtlItems::insert(int index, const char* text) {
  if (index == -1) index = count();
  if (index < 0 || index > count()) return -1;
  try {
    items.insert(items.begin() + index, CtlItem{text ? text : "", 0});
  } catch (const std::bad_alloc&) {
    return -2;
  }
  return index;
}

bool CtlItems::erase(int index) {
  if (!valid(index)) return false;
  items.erase(items.begin() + index);
  return true;
}

int CtlItems::find(int start, const char* text, bool exact) const {
  if (!text || !count()) return -1;
  size_t n = strlen(text);
  int from = valid(start) ? start : -1;
  for (int k = 1; k <= count(); k++) {
    int i = (from + k) % count();
    const std::string& t = items[(size_t)i].text;
    bool hit = exact ? strcasecmp(t.c_str(), text) == 0 : strncasecmp(t.c_str(), text, n) == 0;
    if (hit) return i;
  }
  return -1;
}

LRESULT ctl_item_text(const CtlItems& list, int index, LPARAM buffer) {
  if (!list.valid(index) || !buffer) return -1;
  const std::string& t = list.items[(size_t)index].text;
  memcpy((char*)buffer, t.c_str(), t.size() + 1);
  return (LRESULT)t.size();
}
