// Records kept as read while their owner is not installed.
#include "app/files/kept_records.h"

#include <cstring>
#include <iterator>
#include <list>
#include <map>
#include <new>
#include <vector>

#include "app/files/circuit_records.h"
#include "app/circuit/terminal.h"
#include "app/wires/wire.h"
#include "app/files/wire_record.h"
#include "gprim/core/depmgr.h"

// Record text is held for circuit parts that cannot be made at present and written back when the
// circuit is saved. An element's text lives in a hidden element that keeps its place in the
// window's child list, so the ordinary save path writes it. Group lines, leading blocks, model
// lines and wires belong to an entry per window in one static map, reached through find_window,
// which first drops the entries of destroyed windows. Wires hold weak links to their end elements
// and are merged with the real wires when an element's wires are written.
struct KeptData {
  std::string line;  // the element's own record
  std::vector<std::string> blocks;  // F blocks written after it
};

namespace {

struct KeptLine {
  // A later record with the same key replaces this line; an empty key never matches, so such
  // records simply add up.
  std::string key;
  std::string line;
  int rank = 0;
};

// Ends are weak links: a deleted element takes its kept wires with it.
struct KeptWire {
  WeakRef ends[2];
  int terminals[2];
  int positions[2];
  int letter;
  std::string line;
  KeptWire()
      : ends{{nullptr, nullptr}, {nullptr, nullptr}},
        terminals{0, 0},
        positions{0, 0},
        letter('U') {}
  // The weak cells are known by their address, so they must be taken out before this memory goes.
  ~KeptWire() {
    weak_remove(&ends[0]);
    weak_remove(&ends[1]);
  }
  // A copy would hold cells at addresses that were never registered.
  KeptWire(const KeptWire&) = delete;
  KeptWire& operator=(const KeptWire&) = delete;
};

struct KeptWindow {
  // This cell stays put as well, since entries of a std::map do not move when others are added or
  // erased.
  WeakRef window{nullptr, nullptr};
  std::vector<KeptLine> groups[RG_COUNT];
  std::vector<std::string> leading_blocks;
  std::vector<KeptLine> model_lines;
  std::list<KeptWire> wires;  // a list: the weak cells must not move
  KeptWindow() = default;
  ~KeptWindow() { weak_remove(&window); }
  KeptWindow(const KeptWindow&) = delete;
  KeptWindow& operator=(const KeptWindow&) = delete;
};

// One entry per window. The kept text of a window that was destroyed goes
// at the next look-up of any window, so circuits read one after another
// leave at most the last one's behind (a link to each window would cost
// an allocator block per circuit).
std::map<Area*, KeptWindow>& windows() {
  static std::map<Area*, KeptWindow> m;
  return m;
}

void drop_destroyed_windows() {
  auto& m = windows();
  for (auto it = m.begin(); it != m.end();)
    it = weak_get(&it->second.window) != it->first ? m.erase(it) : std::next(it);
}

KeptWindow* find_window(Area* window, bool make) {
  // Dropping first also keeps a new window that reuses the address of a destroyed one from finding
  // the old window's text.
  drop_destroyed_windows();
  auto& m = windows();
  auto it = m.find(window);
  if (it != m.end()) return &it->second;
  // Null is possible only when make is false; with make true there is an entry on every return.
  if (!make) return nullptr;
  KeptWindow& w = m[window];
  weak_add(&w.window, window);
  return &w;
}

int put(FILE* stream, const std::string& text) {
  return text.empty() || std::fwrite(text.data(), 1, text.size(), stream) == text.size();
}

// A kept line always ends a record: one cut off by the end of the file
// gets its CR LF.
int put_line(FILE* stream, const std::string& line) {
  if (!put(stream, line)) return 0;
  if (!line.empty() && line.back() != '\n' && line.back() != '\r') return put(stream, "\r\n");
  return 1;
}

int child_position(Area* area) {
  // Places count from 0. An element that is gone or has no parent gives -1, which write_kept_wire
  // takes as a missing end.
  if (!area || !area->parent) return -1;
  int i = 0;
  for (Area* a = area->parent->children; a; a = static_cast<Area*>(a->next), i++)
    if (a == area) return i;
  return -1;
}

int write_kept_wire(KeptWire& w, FILE* stream) {
  auto* e0 = static_cast<Element*>(weak_get(&w.ends[0]));
  auto* e1 = static_cast<Element*>(weak_get(&w.ends[1]));
  int p0 = child_position(e0), p1 = child_position(e1);
  if (p0 < 0 || p1 < 0 || e0->parent != e1->parent) return 1;  // an end is gone: so is the wire
  if (p0 == w.positions[0] && p1 == w.positions[1]) return put_line(stream, w.line);
  // The places changed: the same record with the new place numbers. The
  // line is letter, [colour,] place, terminal, place, terminal, path.
  const char* p = w.line.c_str() + 1;
  char* end = nullptr;
  long colour = 0;
  if (w.letter == 'U') colour = std::strtol(p, &end, 10), p = end;
  // Steps over place, terminal, place and terminal, leaving p at the space before the path. If the
  // ends moved from places 2 and 5 to 3 and 6, "W 2 1 5 0 ..." becomes "W 3 1 6 0 ..." with the
  // path unchanged.
  for (int i = 0; i < 4; i++) std::strtol(p, &end, 10), p = end;
  char head[96];
  if (w.letter == 'U')
    std::snprintf(head, sizeof head, "U %ld %d %d %d %d", colour, p0, w.terminals[0], p1,
                  w.terminals[1]);
  else std::snprintf(head, sizeof head, "W %d %d %d %d", p0, w.terminals[0], p1, w.terminals[1]);
  return put(stream, head) && put_line(stream, p);
}

void kept_destroy(Object* obj) {
  auto* k = static_cast<KeptElement*>(obj);
  // The kept text belongs to this element and goes before the base class destroys the rest.
  delete k->kept;
  k->kept = nullptr;
  element_destroy(obj);
}

int kept_save(Element* e, FILE* stream) {
  auto* k = static_cast<KeptElement*>(e);
  if (!k->kept) return 1;
  // The blocks follow the element's own line in the order they were added, as the file had them.
  if (!put_line(stream, k->kept->line)) return 0;
  for (const std::string& b : k->kept->blocks)
    if (!put(stream, b)) return 0;
  return 1;
}

void kept_draw(Area*, int) {}

void kept_class_init(ClassRec* rec) {
  // The base class fills in its methods first; the assignments below then override some of them,
  // so the order matters.
  element_class_init(rec);
  auto* c = static_cast<ElementClass*>(rec);
  rec->destroy = kept_destroy;
  // A copy would have no owner to give it meaning.
  rec->clone = method_no_clone;
  c->draw = kept_draw;
  c->save = kept_save;
}

}  // namespace

ElementClass KeptElement_class = {{{&Element_class, kept_class_init, sizeof(KeptElement),
                                    "KeptElement", nullptr, nullptr, nullptr, nullptr, 0},
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr},
                                  nullptr,
                                  nullptr,
                                  nullptr,
                                  nullptr,
                                  nullptr};

int is_kept_element(Object* obj) {
  return obj && obj->cls && cl_is_a(obj->cls, &KeptElement_class);
}

KeptElement* make_kept_element(Area* window, const std::string& line) {
  Rect r = {0, 0, 0, 0};
  auto* e = static_cast<KeptElement*>(create_element(&KeptElement_class, window, &r, nullptr, 0));
  if (!e) return nullptr;
  e->kept = new (std::nothrow) KeptData;
  // If the text cannot be allocated, kept is null and freeing the element is still valid, because
  // deleting a null pointer does nothing.
  if (!e->kept) {
    o_free(e);
    return nullptr;
  }
  e->kept->line = line;
  // Hidden and never hit: it only holds its place in the child list.
  e->flags &= ~(A_SENSITIVE | A_OVERLAY);
  a_append(e, window);
  return e;
}

int kept_element_letter(KeptElement* e) {
  // The letter is the first character of the kept line; 0 means that there is no text.
  return e->kept && !e->kept->line.empty() ? e->kept->line[0] : 0;
}

void kept_element_add_block(KeptElement* e, const std::string& block) {
  if (e->kept) e->kept->blocks.push_back(block);
}

void forget_kept_records(Area* window) {
  // Only the entry in the map goes. Kept elements are children of the window and stay there.
  auto& m = windows();
  auto it = m.find(window);
  if (it != m.end()) m.erase(it);
}

void keep_group_record(Area* window, int group, const std::string& key, const std::string& line,
                       int clear_first, int rank) {
  if (group < 0 || group >= RG_COUNT) return;
  KeptWindow* w = find_window(window, true);
  auto& lines = w->groups[group];
  // Clearing empties the whole group, so no search for the same key is needed afterwards.
  if (clear_first) {
    lines.clear();
  } else if (!key.empty()) {
    for (KeptLine& l : lines)
      if (l.key == key) {
        // Replacing in place keeps the position and rank of the first record; the rank passed in
        // is not used then.
        l.line = line;
        return;
      }
  }
  // The search runs back from the end past higher ranks only. With ranks 0, 1, 1, 3, a new 1 goes
  // just before the 3, so lines of equal rank keep their order of arrival.
  auto at = lines.end();
  while (at != lines.begin() && (at - 1)->rank > rank) --at;
  lines.insert(at, KeptLine{key, line, rank});
}

int write_kept_group(Area* window, int group, FILE* stream) {
  KeptWindow* w = find_window(window, false);
  // Having nothing to write counts as success, so a save does not stop here.
  if (!w || group < 0 || group >= RG_COUNT) return 1;
  for (const KeptLine& l : w->groups[group])
    if (!put_line(stream, l.line)) return 0;
  return 1;
}

int kept_group_count(Area* window, int group) {
  KeptWindow* w = find_window(window, false);
  return w && group >= 0 && group < RG_COUNT ? int(w->groups[group].size()) : 0;
}

void keep_leading_block(Area* window, const std::string& block) {
  find_window(window, true)->leading_blocks.push_back(block);
}

void move_leading_blocks(Area* from, Area* to) {
  KeptWindow* f = find_window(from, false);
  if (!f || f->leading_blocks.empty() || from == to) return;
  // The blocks are taken out before the second look-up and then added behind those the target
  // already has.
  std::vector<std::string> blocks = std::move(f->leading_blocks);
  f->leading_blocks.clear();
  KeptWindow* t = find_window(to, true);
  if (!t) return;
  for (auto& b : blocks) t->leading_blocks.push_back(std::move(b));
}

int write_leading_blocks(Area* window, FILE* stream) {
  KeptWindow* w = find_window(window, false);
  if (!w) return 1;
  for (const std::string& b : w->leading_blocks)
    if (!put(stream, b)) return 0;
  return 1;
}

void keep_model_line(Area* window, const std::string& reference, const std::string& line) {
  KeptWindow* w = find_window(window, true);
  for (KeptLine& l : w->model_lines)
    if (l.key == reference) {
      l.line = line;
      return;
    }
  w->model_lines.push_back(KeptLine{reference, line, 0});
}

int write_kept_model_lines(Area* window, const std::string& written, FILE* stream) {
  KeptWindow* w = find_window(window, false);
  // Model lines are written only while the window still has kept elements or leading blocks.
  if (!w || !window_has_kept_elements(window)) return 1;
  for (const KeptLine& l : w->model_lines)
    if (written.find(l.key + "\n") == std::string::npos && !put_line(stream, l.line)) return 0;
  return 1;
}

int window_has_kept_elements(Area* window) {
  KeptWindow* w = find_window(window, false);
  // Leading blocks count too, even when no kept element is in the child list.
  if (w && !w->leading_blocks.empty()) return 1;
  for (Area* a = window->children; a; a = static_cast<Area*>(a->next))
    if (is_kept_element(a)) return 1;
  return 0;
}

void keep_wire(Area* window, Element* end0, int terminal0, Element* end1, int terminal1, int pos0,
               int pos1, int letter, const std::string& line) {
  KeptWindow* w = find_window(window, true);
  // The wire is built inside the list before its ends are linked, so that the weak cells are
  // registered at their final address.
  w->wires.emplace_back();
  KeptWire& k = w->wires.back();
  weak_add(&k.ends[0], end0);
  weak_add(&k.ends[1], end1);
  k.terminals[0] = terminal0;
  k.terminals[1] = terminal1;
  k.positions[0] = pos0;
  k.positions[1] = pos1;
  k.letter = letter;
  k.line = line;
}

int write_element_wires(Area* window, Element* element, FILE* stream) {
  KeptWindow* w = find_window(window, false);
  bool any = false;
  if (w)
    for (KeptWire& k : w->wires)
      if (weak_get(&k.ends[0]) == element) any = true;
  // Without kept wires starting at this element the ordinary writer does everything. A wire
  // belongs to the element at its first end, so it is written once.
  if (!any) return write_wire_records(element, stream);
  // Real and kept wires interleaved by terminal, as the file had them.
  std::vector<bool> done(w->wires.size(), false);
  for (Area* a = element->children; a; a = static_cast<Area*>(a->next)) {
    if (!is_terminal(a)) continue;
    auto* t = static_cast<Terminal*>(a);
    if (WireRec* own = own_wire(t)) {
      // The buffer grows with the wire: three segments give 64 + 72 = 136 bytes.
      std::vector<char> line(size_t(64 + 24 * wire_segment_count(own)));
      if (format_wire_record(own, line.data(), int(line.size())) &&
          std::fputs(line.data(), stream) < 0)
        return 0;
    }
    size_t i = 0;
    for (KeptWire& k : w->wires) {
      // Marking a wire as done keeps the last pass from writing it again.
      if (!done[i] && weak_get(&k.ends[0]) == element && k.terminals[0] == t->id) {
        done[i] = true;
        if (!write_kept_wire(k, stream)) return 0;
      }
      i++;
    }
  }
  // Writes the kept wires whose terminal number matched none of the element's present terminals,
  // so that they are not lost.
  size_t i = 0;
  for (KeptWire& k : w->wires) {
    if (!done[i] && weak_get(&k.ends[0]) == element && !write_kept_wire(k, stream)) return 0;
    i++;
  }
  // The stream's error flag also shows write failures from earlier calls.
  return std::ferror(stream) ? 0 : 1;
}

int kept_wire_count(Area* window) {
  // Wires whose ends were deleted are counted too, as they stay in the list until the window's
  // entry goes.
  KeptWindow* w = find_window(window, false);
  return w ? int(w->wires.size()) : 0;
}
