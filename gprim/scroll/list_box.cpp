// List boxes: sizing to the shown rows, selection by press, drawing of rows.
#include "gprim/scroll/list_box.h"

#include <cstring>

#include "gprim/area/event.h"
#include "gprim/core/internal_error.h"
#include "gprim/core/list.h"
#include "gprim/draw/font.h"

namespace {
constexpr const char* MODULE = "lbox";

ListBox* list_of(Area* node) { return static_cast<ListBox*>(node->parent); }
// The list's parent is its scroll pane, and the pane's parent is the area that the callbacks
// receive as owner.
Area* owner_of(ListBox* list) { return list->parent ? list->parent->parent : nullptr; }

// The selection is not stored in the list: it is the child whose normal is 0, found by walking the
// row areas.
ListBoxNode* selected_node(ListBox* list) {
  for (Area* a = list->children; a; a = static_cast<Area*>(a->next))
    if (!static_cast<ListBoxNode*>(a)->normal) return static_cast<ListBoxNode*>(a);
  return nullptr;
}

// Clearing the old row before marking the new one keeps at most one row selected. Just the two
// rows that change are redrawn, and selecting the same row again draws nothing.
void make_selected(ListBox* list, ListBoxNode* node) {
  ListBoxNode* old = selected_node(list);
  if (old == node) return;
  if (old) {
    old->normal = 1;
    a_draw(old);
  }
  node->normal = 0;
  a_draw(node);
}

int node_event(Area* area, Event* ev) {
  if (ev->type != E_LEFT_DOWN) return area_event(area, ev);
  auto* node = static_cast<ListBoxNode*>(area);
  ListBox* list = list_of(area);
  // Must be read before make_selected, which marks the row selected. A double click therefore
  // counts only on a row that was selected already; select is called for that press too, ahead of
  // double_click.
  bool was_selected = !node->normal;
  make_selected(list, node);
  if (list->select) list->select(owner_of(list), node->row);
  if (was_selected && ev->detail == 1 && list->double_click)
    list->double_click(owner_of(list), node->row);
  return 1;
}

void node_draw(Area* area, int) {
  auto* node = static_cast<ListBoxNode*>(area);
  ListBox* list = list_of(area);
  a_clear(area);
  char buffer[LISTBOX_ROW_TEXT];
  if (const char* text = listbox_row_text(list, node->row, buffer))
    a_text(area, 0, 0, list->font, text, (int)std::strlen(text), 0);
  // Inverting comes last so that it covers both background and text. A selected row without text
  // is still inverted.
  if (!node->normal) a_invert(area);
}

void node_highlight(Area* area, int) { a_frame(area, 3); }

void list_destroy(Object* obj) {
  auto* list = static_cast<ListBox*>(obj);
  if (list->owns_rows) l_free(list->rows);
  list->rows = nullptr;
  area_destroy(obj);
}

void list_draw(Area* area, int) { a_paint(area, 1); }

void node_class_init(ClassRec* rec) {
  area_class_init(rec);
  auto* c = static_cast<AreaClass*>(rec);
  rec->clone = method_no_clone;
  c->event = node_event;
  c->draw = node_draw;
  c->highlight = node_highlight;
}

// listbox_set_rows asks this twice for each row, once to count and once to build, so a filter must
// give the same answer both times or the height will not match the rows.
int shown(ListBox* list, ListNode* row) { return !list->filter || list->filter(list, row); }
}  // namespace

AreaClass ListBox_class = {{&Area_class, listbox_class_init, sizeof(ListBox), "ListBox", nullptr,
                            nullptr, nullptr, nullptr, 0},
                           nullptr,
                           nullptr,
                           nullptr,
                           nullptr,
                           nullptr,
                           nullptr,
                           nullptr};
AreaClass ListBoxNode_class = {{&Area_class, node_class_init, sizeof(ListBoxNode), "ListBoxNode",
                                nullptr, nullptr, nullptr, nullptr, 0},
                               nullptr,
                               nullptr,
                               nullptr,
                               nullptr,
                               nullptr,
                               nullptr,
                               nullptr};

void listbox_class_init(ClassRec* rec) {
  area_class_init(rec);
  auto* c = static_cast<AreaClass*>(rec);
  rec->destroy = list_destroy;
  rec->clone = method_no_clone;
  c->draw = list_draw;
}

const char* listbox_row_text(ListBox* list, ListNode* row, char (&buffer)[LISTBOX_ROW_TEXT]) {
  if (!list->row_text) return nullptr;
  // Leaves an empty text if the row function returns the buffer without writing to it.
  buffer[0] = 0;
  const char* text = list->row_text(buffer, LISTBOX_ROW_TEXT, row);
  if (!text) return nullptr;
  // Whatever the row function gave, what is drawn fits the buffer.
  if (text != buffer) {
    // strncpy adds no terminator when the text is too long, so the line after this block does: a
    // text of 100 characters is drawn as its first 83.
    std::strncpy(buffer, text, LISTBOX_ROW_TEXT - 1);
  }
  buffer[LISTBOX_ROW_TEXT - 1] = 0;
  return buffer;
}

ListBox* listbox_create(AreaClass* cls, Area* parent, const Rect* rect, ListRowTextFn row_text,
                        ListRowFn select, ListRowFn double_click, Font* font) {
  if (!o_valid(parent, &Area_class)) internal_error("", MODULE, 210);
  if (!cl_valid(cls, &ListBox_class)) internal_error("", MODULE, 211);
  // The pane is 8 larger than the rect each way, which leaves 4 around the rows: a rect of 100 by
  // 60 gives a pane of 108 by 68.
  Rect pr{rect->x, rect->y, rect->w + 8, rect->h + 8};
  ScrollPane* pane = spane_create(&ScrollPane_class, parent, &pr);
  if (!pane) return nullptr;
  Rect lr{0, 0, pr.w, pr.h};
  auto* list = static_cast<ListBox*>(a_create(cls, pane, &lr));
  if (!list) {
    o_free(pane);
    return nullptr;
  }
  list->flags |= A_OPAQUE;
  list->rows = nullptr;
  list->font = font;
  list->row_text = row_text;
  list->select = select;
  list->double_click = double_click;
  list->owns_rows = 0;
  // Creation sets no filter. One assigned later takes effect at the next listbox_set_rows.
  list->filter = nullptr;
  a_show(list);
  a_show(pane);
  return list;
}

int listbox_set_rows(ListBox* list, ListNode* rows, int owns) {
  // The list stays hidden while its rows are rebuilt, and is shown again at the end even if a row
  // area could not be made.
  a_hide(list);
  a_free(list);
  // Passing the current list again keeps it alive, so the same rows can be set anew after their
  // contents or the filter change.
  if (list->owns_rows && list->rows != rows) l_free(list->rows);
  list->rows = rows;
  list->owns_rows = owns;
  int count = 0;
  for (ListNode* r = rows; r; r = r->next) count += shown(list, r) ? 1 : 0;
  Area* pane = list->parent;
  // A list without a font gets a row height of 1, which also keeps the division below valid.
  int rh = list->font ? list->font->line_height : 1;
  int rw = pane->rect.w - 8;
  Rect lr{0, 0, pane->rect.w, pane->rect.h};
  // The list grows when its rows do not fit. With a pane 68 high and rows of 10, 6 fit; 9 rows
  // make the list 98 high at y -30, so its top meets the pane's top at 68.
  if ((pane->rect.h - 8) / rh < count) {
    lr.h = rh * count + 8;
    lr.y = pane->rect.h - lr.h;
  }
  a_shape(list, &lr);
  int i = 0, ok = 1;
  for (ListNode* r = rows; r; r = r->next) {
    if (!shown(list, r)) continue;
    // y grows upward, so the first row has the highest y. In a list 98 high with rows of 10, row 0
    // lies at 84 and row 8 at 4.
    Rect nr{4, lr.h - 4 - rh * (i + 1), rw, rh};
    auto* node = static_cast<ListBoxNode*>(a_create(&ListBoxNode_class, list, &nr));
    if (!node) {
      ok = 0;
      break;
    }
    // Rows run from the top: each new one goes behind the ones before.
    a_append(node, list);
    node->flags |= A_OPAQUE;
    node->flags &= ~A_HIDDEN;
    node->row = r;
    // New rows start unselected, so a caller that wants to keep the selection must call
    // listbox_select again.
    node->normal = 1;
    ++i;
  }
  // Comes after the list has its new shape, because the bars are computed from the list's rect.
  spane_update_bars(static_cast<ScrollPane*>(pane));
  a_show(list);
  return ok;
}

// The bar is made in area, not in the pane, and becomes the pane's sole bar: the second slot is
// cleared.
ScrollBox* listbox_add_vbar(ScrollPane* pane, Area* area, const Rect* rect) {
  ScrollBox* box = sbox_create(&ScrollBox_class, area, rect, SB_AXIS_V);
  if (!box) return nullptr;
  spane_set_bars(pane, box, nullptr);
  sbox_update(box);
  return box;
}

// Rows are matched by pointer. A row that the filter hides has no area, so the result is 0 and the
// selection stays. The select callback is not called, and nothing is scrolled.
int listbox_select(ListBox* list, ListNode* row) {
  for (Area* a = list->children; a; a = static_cast<Area*>(a->next)) {
    auto* node = static_cast<ListBoxNode*>(a);
    if (node->row != row) continue;
    make_selected(list, node);
    return 1;
  }
  return 0;
}

ListNode* listbox_selection(ListBox* list) {
  ListBoxNode* node = selected_node(list);
  return node ? node->row : nullptr;
}
