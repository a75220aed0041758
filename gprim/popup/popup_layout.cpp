// Laying out and drawing toolkit popups: measuring the rows, the framed
// Menu area with its shadow, one MenuItem per shown row, colour swatches,
// and the scroll marks of long dynamic lists.
#include <algorithm>
#include <cstring>
#include <vector>

#include "gprim/core/internal_error.h"
#include "gprim/core/memory.h"
#include "gprim/core/object.h"
#include "gprim/draw/bitmap.h"
#include "gprim/draw/font.h"
#include "gprim/draw/port.h"
#include "gprim/popup/popup.h"
#include "gprim/window/keynames.h"

namespace {
constexpr const char* MODULE = "menu";
// add_rows repeats this width as the plain 2 in its x positions, and open_row as the 2 it adds to
// a submenu's y, so the three must change together.
constexpr int FRAME = 2;  // the frame grows the rows by this on each side
constexpr int SHADOW_W = 3, SHADOW_H = 2;
constexpr int MAX_LIST_ROWS = 4096;  // a list function that never ends stops here
constexpr int SWATCHES_PER_LINE = 16;

int background_colour = -1;
int disabled_colour = -1;

int line_height(Font* f) { return f->line_height > 0 ? f->line_height : f->height; }

int text_width(Font* f, const char* t) { return t ? f_text_width(f, t, int(strlen(t))) : 0; }

// Screen colours: 2, 16 or 256.
int screen_colours() {
  // The one is added because b_colours is taken as the highest colour index; without a screen
  // bitmap 16 colours are assumed.
  Bitmap* s = gb_screen_bitmap();
  return s ? b_colours(s) + 1 : 16;
}
// The lines the swatches take: 2 or 16 colours get a line each, 256 colours share 16 lines of 16.
// add_rows must split them the same way, or the rows would not fit the measured height.
int colour_lines() {
  int n = screen_colours();
  return n > SWATCHES_PER_LINE ? SWATCHES_PER_LINE : n;
}

// State bits are reset before the update function runs, so a state it wants to keep must be set
// again on every call. Static rows keep their flags and are not asked. The item is NULL while
// measuring, because none exists yet, and update functions must cope with that.
void update_row(MenuSpec* row, void* context, MenuItem* item) {
  if (row->flags & MF_ROW_STATIC) return;
  row->flags &= MF_ROW_STATE_CLEAR;
  if (row->update) row->update(row, context, item);
}

// The rows of a dynamic list, each with its cookie.
struct ListRow {
  MenuSpec row;
  // The cookie that produced this row, not the one returned for the next; menu_item_row passes it
  // back to get the same row again.
  int32_t cookie;
};
// Starts with cookie 0 and feeds each returned cookie into the next call until 0 comes back:
// answers 5, 9, 0 give three rows with cookies 0, 5 and 9. The test stands at the end of the loop,
// so there is at least one row.
std::vector<ListRow> list_rows(MenuSpec* list, void* context, int mode) {
  std::vector<ListRow> out;
  if (!list->sub.list) internal_error("dynamic list without list function", MODULE, __LINE__);
  int32_t cookie = 0;
  do {
    // The copy starts with the flags, command and context of the list row, and the list function
    // changes what differs. It carries no list function of its own.
    MenuSpec copy = *list;
    copy.text = "";
    copy.key = 0;
    copy.sub.list = nullptr;
    int32_t next = list->sub.list(&copy, context, cookie, mode);
    out.push_back({copy, cookie});
    cookie = next;
  } while (cookie != 0 && out.size() < size_t(MAX_LIST_ROWS));
  return out;
}

// The result points into buf, so buf must outlive it, and it needs at least two bytes for the
// arrow. NULL means nothing at the right edge, which text_width counts as 0.
const char* right_text(const MenuSpec* row, char* buf, int size) {
  int kind = menu_kind(row);
  if (kind == MK_SUBMENU) {
    buf[0] = char(MENU_GLYPH_ARROW);
    buf[1] = 0;
    return buf;
  }
  if ((kind == MK_COMMAND || kind == MK_LIST || kind == MK_STAY) && row->key) {
    snprintf(buf, size_t(size), "%s", ip_key_name(row->key));
    return buf;
  }
  return nullptr;
}

// Lines include the two scroll marks of a long list. The widths are in pixels, and the widest
// label and the widest right-hand text may come from different rows.
struct Measure {
  int lines = 0;
  int widest = 0;
  int right = 0;
};

// Must count lines just as add_rows later places them, because menu_layout fixes the height from
// this before any item exists. An included table adds to the same totals, under its own context
// when it has one.
void measure(MenuSpec* table, void* context, Font* font, Measure* m) {
  for (MenuSpec* row = table; row && menu_kind(row) != MK_END; row++) {
    int kind = menu_kind(row);
    update_row(row, context, nullptr);
    if (row->flags & MF_ROW_HIDDEN) continue;
    if (kind == MK_INCLUDE) {
      measure(row->sub.table, row->context ? row->context : context, font, m);
      continue;
    }
    if (kind == MK_COLOUR) {
      m->lines += colour_lines();
      continue;
    }
    if (kind == MK_LIST) {
      auto rows = list_rows(row, context, 1);
      int n = int(rows.size());
      // A positive msg limits the rows shown, and two more lines hold the marks: with msg 10, a
      // list of 30 rows takes 12 lines and one of 8 rows takes 8.
      m->lines += row->msg > 0 && row->msg < n ? row->msg + 2 : n;
      // Rows that start out of view are measured too, so the width still fits after scrolling.
      for (auto& r : rows) {
        m->widest = std::max(m->widest, text_width(font, r.row.text));
        char buf[64];
        m->right = std::max(m->right, text_width(font, right_text(&r.row, buf, sizeof buf)));
      }
      continue;
    }
    m->lines++;
    if (kind != MK_SEPARATOR) m->widest = std::max(m->widest, text_width(font, row->text));
    char buf[64];
    m->right = std::max(m->right, text_width(font, right_text(row, buf, sizeof buf)));
  }
}

Menu* menu_of(Area* item) {
  Area* p = item->parent;
  if (!p || !o_is_a(p, &Menu_class)) internal_error("popup row outside a Menu", MODULE, __LINE__);
  return static_cast<Menu*>(p);
}

// ---- Drawing ---------------------------------------------------------------------------
void item_draw(Area* a, int mode) {
  if (mode == 0) return;
  auto* item = static_cast<MenuItem*>(a);
  Menu* m = menu_of(a);
  Font* f = m->font;
  MenuSpec* row = item->spec;
  int kind = menu_kind(row);
  int h = a->rect.h, w = a->rect.w;
  a_paint(a, background_colour >= 0 ? pen_colour(background_colour) : PEN_BG);
  int mark_x = 2;
  // The margin for marks is the font width plus 4, the same amount menu_layout adds to the popup's
  // width.
  int text_x = (m->mflags & MENU_NO_MARKS) ? 2 : f->width + 4;
  int base = (h - f->height) / 2;
  if (kind == MK_SEPARATOR) {
    a_line(a, 0, h / 2, w - 1, h / 2, PEN_FG);
    return;
  }
  if (kind == MK_SCROLL_UP || kind == MK_SCROLL_DOWN) {
    char g = char(kind == MK_SCROLL_UP ? MENU_GLYPH_UP : MENU_GLYPH_DOWN);
    a_text(a, (w - f_char_width(f, g)) / 2, base, f, &g, 1, PEN_FG);
    return;
  }
  bool disabled = (row->flags & MF_ROW_DISABLED) != 0;
  int pen = disabled && disabled_colour >= 0 ? pen_colour(disabled_colour) : PEN_FG;
  char mark = 0;
  // The margin holds one mark, so a checked row hides its mark2, and mark2 hides mark3.
  if (row->flags & MF_ROW_CHECKED) mark = char(MENU_GLYPH_CHECK);
  else if (row->flags & MF_ROW_MARK2) mark = char(MENU_GLYPH_MARK2);
  else if (row->flags & MF_ROW_MARK3) mark = char(MENU_GLYPH_MARK3);
  if (kind == MK_COLOUR) {
    // One pixel stays free above and below, which keeps the colours of neighbouring lines apart.
    // For swatches the item's index is the colour, not a row number.
    Rect sw = {text_x - 2, 1, w - (text_x - 2), h - 2};
    a_fill_rect(a, &sw, pen_colour(item->index));
    if (mark) a_text(a, mark_x, base, f, &mark, 1, PEN_FG);
    return;
  }
  if (mark) a_text(a, mark_x, base, f, &mark, 1, pen);
  const char* text = row->text ? row->text : "";
  a_text(a, text_x, base, f, text, int(strlen(text)), pen);
  if (disabled && disabled_colour < 0) {
    int y = base + f->height / 2;
    a_line(a, text_x, y, text_x + text_width(f, text), y, PEN_FG);
  }
  char buf[64];
  if (const char* r = right_text(row, buf, sizeof buf)) {
    int rw = text_width(f, r);
    a_text(a, w - rw - 2, base, f, r, int(strlen(r)), pen);
  }
}

// Inverting twice restores the row, so the mode is not looked at; calls for on and off must
// alternate.
void item_highlight(Area* a, int) { a_invert(a); }

void item_class_init(ClassRec* rec) {
  area_class_init(rec);
  auto* c = static_cast<AreaClass*>(rec);
  c->draw = item_draw;
  c->highlight = item_highlight;
}

// y grows upwards, so the lower shadow lies at y 0 and the box above it. The right strip ends 2
// below the top of the box and the lower strip starts 3 from its left edge, which makes the shadow
// look shifted right and down.
void menu_draw(Area* a, int mode) {
  if (mode == 0) return;
  int w = a->rect.w - SHADOW_W, h = a->rect.h - SHADOW_H;
  Rect box = {0, SHADOW_H, w, h};
  a_fill_rect(a, &box, background_colour >= 0 ? pen_colour(background_colour) : PEN_BG);
  a_frame_rect(a, &box, PEN_FG);
  Rect right = {w, 0, SHADOW_W, h};
  Rect below = {SHADOW_W, 0, w, SHADOW_H};
  a_fill_rect(a, &right, pen_colour(0));
  a_fill_rect(a, &below, pen_colour(0));
}

// A submenu is a child of the popup's parent area, not of the popup, so it has to be freed here
// explicitly. Freeing one popup thus takes the whole cascade below it along.
void menu_destroy(Object* obj) {
  Menu* m = static_cast<Menu*>(obj);
  if (m->submenu) {
    Menu* sub = m->submenu;
    m->submenu = nullptr;
    o_free(sub);
  }
  // open_row and menu_popup free submenus directly, and open_row then tests the parent's pointer
  // to see whether a new one may open.
  if (m->parent_menu && m->parent_menu->submenu == m) m->parent_menu->submenu = nullptr;
  // The labels and nested tables of an owned table are freed one by one, so an update function
  // must allocate each of them separately.
  if (m->owned) {
    // A table made for this submenu: its labels and nested tables with it.
    for (MenuSpec* r = m->owned; menu_kind(r) != MK_END; r++) {
      mem_free(const_cast<char*>(r->text));
      if (menu_kind(r) == MK_SUBMENU && r->sub.table) mem_free(r->sub.table);
    }
    mem_free(m->owned);
  }
  mem_free(m->list);
  mem_free(m->rows);
  area_destroy(obj);
}

void menu_class_init(ClassRec* rec) {
  area_class_init(rec);
  rec->destroy = menu_destroy;
  static_cast<AreaClass*>(rec)->draw = menu_draw;
}

// ---- Rows ------------------------------------------------------------------------------
struct Builder {
  Menu* menu;
  Font* font;
  int y;  // top of the next row
  int width;  // row width
  int lh;
  // The number for the next item; while a colour row is being built it is the colour instead.
  int index = 0;
  int disabled;
  std::vector<ListRow> dyn;  // copies of dynamic rows, in order
  // Indices link the items to their copies, because both vectors may move their contents as they
  // grow.
  std::vector<std::pair<int, int>> dyn_items;  // (item slot, dyn index)
  std::vector<MenuItem*> items;
};

// Puts the item just below b.y but leaves b.y for the caller to step, since swatches share a line
// and list rows out of view share a slot.
MenuItem* add_item(Builder& b, MenuSpec* row, int x, int w) {
  Rect r = {x, b.y - b.lh, w, b.lh};
  auto* item = static_cast<MenuItem*>(a_create(&MenuPopupItem_class, b.menu, &r));
  if (!item) return nullptr;
  item->spec = row;
  item->index = int16_t(b.index);
  item->cookie = 0;
  item->flags &= ~A_HIDDEN;
  b.items.push_back(item);
  return item;
}

// Relies on the hidden bits that the updates in measure left, so measure must run first. On false
// the Menu is half built and menu_layout frees it.
bool add_rows(Builder& b, MenuSpec* table, void* context) {
  for (MenuSpec* row = table; row && menu_kind(row) != MK_END; row++) {
    int kind = menu_kind(row);
    if (row->flags & MF_ROW_HIDDEN) continue;
    if (kind == MK_INCLUDE) {
      if (!add_rows(b, row->sub.table, row->context ? row->context : context)) return false;
      continue;
    }
    if ((kind == MK_COMMAND || kind == MK_STAY) && !row->command) row->flags |= MF_ROW_DISABLED;
    if (b.disabled) row->flags |= MF_ROW_DISABLED;
    if (kind == MK_COLOUR) {
      int n = screen_colours();
      int per_line = n > SWATCHES_PER_LINE ? SWATCHES_PER_LINE : 1;
      for (int c = 0; c < n; c++) {
        int col = c % per_line;
        int x = 2 + b.width * col / per_line;
        // The width is the difference of two rounded edges, so the columns meet without gaps: 100
        // pixels over 16 columns give widths of 6 and 7 that add up to 100.
        int w = b.width * (col + 1) / per_line - b.width * col / per_line;
        b.index = c;
        MenuItem* item = add_item(b, row, x, w);
        if (!item) return false;
        if (col == per_line - 1) b.y -= b.lh;
      }
      continue;
    }
    if (kind == MK_LIST) {
      auto rows = list_rows(row, context, 1);
      int n = int(rows.size());
      int shown = row->msg > 0 && row->msg < n ? row->msg : n;
      Menu* m = b.menu;
      if (shown < n) {
        static MenuSpec up_row = {MK_SCROLL_UP, nullptr, 0,         0,
                                  nullptr,      nullptr, {nullptr}, nullptr};
        m->up_mark = add_item(b, &up_row, 2, b.width);
        if (!m->up_mark) return false;
        b.y -= b.lh;
      }
      int band_top = b.y;
      m->list =
          static_cast<MenuItem**>(mem_alloc(unsigned(sizeof(MenuItem*) * size_t(n)), "menu_list"));
      if (!m->list) return false;
      m->list_count = n;
      m->list_shown = shown;
      m->list_top = 0;
      for (int i = 0; i < n; i++) {
        // Rows past the shown ones wait hidden on the last slot of the band until place_list gives
        // them a place of their own.
        b.y = band_top - (i < shown ? i : shown - 1) * b.lh;
        b.dyn.push_back(rows[size_t(i)]);
        MenuItem* item = add_item(b, row, 2, b.width);
        if (!item) return false;
        item->cookie = rows[size_t(i)].cookie;
        // This pointer marks the item as dynamic: menu_refresh passes over it, menu_item_row looks
        // its row up again, and menu_popup copies the row before closing.
        item->parent_row = row;
        b.dyn_items.push_back({int(b.items.size()) - 1, int(b.dyn.size()) - 1});
        if (i >= shown) item->flags |= A_HIDDEN;
        m->list[i] = item;
        b.index++;
      }
      b.y = band_top - shown * b.lh;
      if (shown < n) {
        static MenuSpec down_row = {MK_SCROLL_DOWN, nullptr, 0,         0,
                                    nullptr,        nullptr, {nullptr}, nullptr};
        m->down_mark = add_item(b, &down_row, 2, b.width);
        if (!m->down_mark) return false;
        b.y -= b.lh;
      }
      continue;
    }
    MenuItem* item = add_item(b, row, 2, b.width);
    if (!item) return false;
    // The update may hide the row now that it has an item.
    update_row(row, context, item);
    // The update began from reset state bits, so both reasons for disabling are applied again.
    if (b.disabled) row->flags |= MF_ROW_DISABLED;
    if ((kind == MK_COMMAND || kind == MK_STAY) && !row->command) row->flags |= MF_ROW_DISABLED;
    if (row->flags & MF_ROW_HIDDEN) {
      // The item was the last one added, so the slots noted in dyn_items stay right. b.y has not
      // moved yet, and the next row takes this place.
      b.items.pop_back();
      o_free(item);
      continue;
    }
    // The state the row is first drawn in; menu_refresh compares against it to decide what to
    // redraw.
    item->shown_flags = int16_t(row->flags);
    b.index++;
    b.y -= b.lh;
  }
  return true;
}

// Places the shown rows of the long list between its marks.
void place_list(Menu* m) {
  if (!m->list || !m->up_mark) return;
  int lh = m->up_mark->rect.h;
  int band_top = m->up_mark->rect.y;
  for (int i = 0; i < m->list_count; i++) {
    MenuItem* item = m->list[i];
    // Slot in the band, counted from the top: with list_top 2 and 5 rows shown, rows 2 to 6 get
    // slots 0 to 4 and the others are hidden.
    int k = i - m->list_top;
    bool shown = k >= 0 && k < m->list_shown;
    if (shown) {
      item->rect.y = band_top - (k + 1) * lh;
      item->flags &= ~A_HIDDEN;
    } else {
      item->flags |= A_HIDDEN;
    }
  }
}
}  // namespace

AreaClass Menu_class = {
    {&Area_class, menu_class_init, sizeof(Menu), "Menu", nullptr, nullptr, nullptr, nullptr, 0},
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr};
AreaClass MenuPopupItem_class = {{&Area_class, item_class_init, sizeof(MenuItem), "MenuItem",
                                  nullptr, nullptr, nullptr, nullptr, 0},
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr};

void menu_set_background(int colour) { background_colour = colour; }
void menu_set_disabled_colour(int colour) { disabled_colour = colour; }

// The Menu is shown as the last step, so a popup that fails halfway is freed without having been
// shown. min_width counts as a label width, and margins and right-hand text come on top of it.
Menu* menu_layout(Area* parent, int x, int y, int placement, MenuSpec* table, void* context,
                  int32_t tag, Font* font, int32_t flags, int min_width, int disabled) {
  if (!parent || !font) return nullptr;
  Measure m;
  m.widest = min_width;
  measure(table, context, font, &m);
  int cw = font->width;
  // With labels of 80, right-hand text of 24 and a font width of 8 this gives 80 + 4 + 24 + 8 + 8
  // = 124. item_draw then has the label from 12 to 92 and the right-hand text from 98, so a gap
  // remains between them.
  int width = m.widest + ((flags & MENU_NO_MARKS) ? 2 : 4) + m.right +
              ((flags & MENU_NO_MARKS) ? 0 : cw) + (m.right ? cw : 0);
  int lh = line_height(font);
  int height = lh * m.lines;
  Rect r = {x, y, width, height};
  // As y grows upwards, the default has the point at the lower left corner of the rows; taking the
  // height off y makes them hang beneath it.
  switch (placement) {
    case MENU_CENTRED:
      r.x -= width / 2;
      r.y -= height / 2;
      break;
    case MENU_HANG_RIGHT: r.y -= height; break;
    case MENU_HANG_LEFT:
      r.x -= width;
      r.y -= height;
      break;
    case MENU_STAND_LEFT: r.x -= width; break;
    default: break;
  }
  Rect outer = {r.x - FRAME, r.y - FRAME - SHADOW_H, width + 2 * FRAME + SHADOW_W,
                height + 2 * FRAME + SHADOW_H};
  Rect bounds = {0, 0, parent->rect.w, parent->rect.h};
  // The outer rect is constrained rather than the rows, so that frame and shadow count as well.
  r_constrain(&outer, &bounds);
  auto* menu = static_cast<Menu*>(a_create(&Menu_class, parent, &outer));
  if (!menu) return nullptr;
  menu->tag = tag;
  menu->font = font;
  menu->context = context;
  menu->mflags = flags;
  Builder b{menu, font, outer.h - FRAME, width, lh, 0, disabled, {}, {}, {}};
  if (!add_rows(b, table, context)) {
    o_free(menu);
    return nullptr;
  }
  // Dynamic rows point at copies the menu owns.
  if (!b.dyn.empty()) {
    menu->rows =
        static_cast<MenuSpec*>(mem_alloc(unsigned(sizeof(MenuSpec) * b.dyn.size()), "menu_rows"));
    if (!menu->rows) {
      o_free(menu);
      return nullptr;
    }
    menu->row_count = int32_t(b.dyn.size());
    for (size_t i = 0; i < b.dyn.size(); i++) menu->rows[i] = b.dyn[i].row;
    // Until here these items point at the list row of the caller's table. The array has its final
    // size, so pointers into it hold until menu_destroy.
    for (auto [slot, d] : b.dyn_items) {
      MenuItem* item = b.items[size_t(slot)];
      item->spec = &menu->rows[d];
      // The list function may have changed the flags since add_rows disabled the list row.
      if (disabled) item->spec->flags |= MF_ROW_DISABLED;
      item->shown_flags = int16_t(item->spec->flags);
    }
  }
  a_show(menu);
  return menu;
}

// The top row can go from 0 to list_count - list_shown: 30 rows with 10 shown stop at 20. Without
// marks the whole list is in view and nothing scrolls.
int menu_scroll(Menu* m, int dir) {
  if (!m->list || !m->up_mark) return 0;
  int top = m->list_top + (dir < 0 ? -1 : 1);
  if (top < 0 || top + m->list_shown > m->list_count) return 0;
  m->list_top = top;
  place_list(m);
  a_damage_all(m);
  return 1;
}

// Calls the list function with mode 0, where listing the rows used 1. The answer overwrites the
// copy the Menu owns, so the caller's table stays as it is and the result is gone once the Menu is
// freed.
MenuSpec* menu_item_row(MenuItem* item) {
  MenuSpec* list = item->parent_row;
  if (list && menu_kind(list) == MK_LIST && list->sub.list) {
    MenuSpec copy = *list;
    copy.text = "";
    copy.key = 0;
    copy.sub.list = nullptr;
    list->sub.list(&copy, menu_of(item)->context, item->cookie, 0);
    *item->spec = copy;
  }
  return item->spec;
}

void menu_refresh(Menu* m) {
  for (; m; m = m->submenu) {
    for (Area* a = m->children; a; a = static_cast<Area*>(a->next)) {
      auto* item = static_cast<MenuItem*>(a);
      MenuSpec* row = item->spec;
      int kind = menu_kind(row);
      if (kind == MK_SEPARATOR || kind >= MK_SCROLL_UP || item->parent_row) continue;
      update_row(row, m->context, item);
      if ((kind == MK_COMMAND || kind == MK_STAY) && !row->command) row->flags |= MF_ROW_DISABLED;
      // shown_flags is signed, so without the cast a set top bit would read back as a negative
      // number and the row would look changed on every refresh.
      if (row->flags != uint16_t(item->shown_flags)) {
        item->shown_flags = int16_t(row->flags);
        a_damage_all(item);
      }
    }
  }
}
